/*
 * Wraps the datatypes calls that open, lay out, draw and save a drawing object, and parses sizes.
 * Each operation is a method message sent to the object, with a Canvas posing as the window it
 * draws into. A drawing is opened, laid out, then rendered or saved, as both use the box of its
 * last layout. One process-wide flag chooses classic or faithful behaviour.
 */
#include "drawing_object.h"
#include <datatypes/drawingclass.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Read when an object is opened, a canvas created and a picture laid out, so it has to be set
// before the first of these and left alone, or the steps would disagree.
static bool classic = false;

void set_classic(bool on) { classic = on; }
bool classic_drawing() { return classic; }

Object *open_drawing(Session &s, const Input &in, std::string &error) {
  // Cleared so that the code read after a failure is not left over from an earlier call.
  s.IDOS->SetIoErr(0);
  const ULONG faithful = classic ? FALSE : TRUE;
  Object *o = s.IDataTypes->NewDTObject(in.path().c_str(), DTA_Name, in.object_name(), DDTA_Faithful, faithful,
                                        TAG_END);
  if (!o) error = in.label() + ": " + error_text(s.IDOS->IoErr());
  return o;
}

Object *open_input(Session &s, Input &in, const std::string &arg, std::string &error) {
  return in.open(arg, error) ? open_drawing(s, in, error) : nullptr;
}

void for_each_record(Session &s, Object *o, const std::function<void(const ddtRecord &)> &visit) {
  // hook must stay the first member: the entry function gets a pointer to it and casts that back
  // to Reader to find visit.
  struct Reader {
    struct Hook hook;
    const std::function<void(const ddtRecord &)> *visit;
  } reader = {};
  reader.visit = &visit;
  reader.hook.h_Entry = [](APTR hook, APTR, APTR record) -> IPTR {
    (*static_cast<Reader *>(hook)->visit)(*static_cast<const ddtRecord *>(record));
    return 0;
  };
  struct ddtReadRecords msg = {DDTM_READRECORDS, &reader.hook};
  s.IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg));
}

void nominal_size(Session &s, Object *o, long &width, long &height) {
  IPTR w = 0, h = 0;
  s.IDataTypes->GetDTAttrs(o, DTA_NominalHoriz, &w, DTA_NominalVert, &h, TAG_END);
  // Narrowed to LONG before widening, so a negative size stored in the low 32 bits keeps its sign.
  width = (long)(LONG)w;
  height = (long)(LONG)h;
}

Canvas::~Canvas() {
  // The layer goes before the bitmap it draws into. Either may be null when create failed partway.
  if (layer) s.ILayers->DeleteLayer(layer);
  if (bitmap) s.IGraphics->FreeBitMap(bitmap);
}

bool Canvas::create(long width, long height, long rows, bool alpha) {
  this->height = height;
  this->rows = rows = (rows <= 0 || rows > height) ? height : rows;
  bitmap = s.IGraphics->AllocBitMap((ULONG)width, (ULONG)rows);
  if (!bitmap) return false;
  // The layer spans the whole picture though the bitmap may hold fewer rows, so coordinates stay
  // those of the picture in every band.
  struct Rectangle bounds = {0, 0, (WORD)(width - 1), (WORD)(height - 1)};
  layer = s.ILayers->CreateLayer(bitmap, &bounds);
  if (!layer) return false;
  if (!classic) {
    bitmap->Flags |= BMF_ANTIALIAS;
    if (alpha && !s.IGraphics->AddAlphaPlane(bitmap)) return false;
    // A faithful shape is filled by one AreaEnd with all its subpaths: room for big ones.
    constexpr WORD kVectors = 32767;
    // InitArea needs five bytes for each vertex.
    vectors.reset(new (std::nothrow) UBYTE[size_t(kVectors) * 5]);
    if (!vectors) return false;
    s.IGraphics->InitArea(&area, vectors.get(), kVectors);
    s.IGraphics->InitTmpRas(&tmpras, raster, sizeof raster);
    layer->rp->AreaInfo = &area;
    layer->rp->TmpRas = &tmpras;
  }
  window.Width = (WORD)width;
  window.Height = (WORD)height;
  window.RPort = layer->rp;
  window.WLayer = layer;
  ginfo.gi_Window = &window;
  ginfo.gi_RastPort = layer->rp;
  ginfo.gi_Layer = layer;
  ginfo.gi_Domain = {0, 0, (WORD)width, (WORD)height};
  return true;
}

bool Canvas::band(long top) {
  if (top < 0 || top >= height) return false;
  bitmap->TopRow = (LONG)top;
  // The last band may be shorter: height 250 with 100 rows gives bands of 100, 100 and 50, and a
  // top of 300 is refused.
  bitmap->Height = (ULONG)std::min(rows, height - top);
  return true;
}

void layout_picture(Session &s, Object *o, long width, long height, Canvas *canvas, bool initial, long left,
                    long top) {
  // Classic lays a 640 x 480 picture out into a box of 639 x 479.
  if (classic) layout_drawing(s, o, width - 1, height - 1, canvas, initial, left, top);
  else layout_drawing(s, o, width, height, canvas, initial, left, top);
}

void layout_drawing(Session &s, Object *o, long width, long height, Canvas *canvas, bool initial, long left,
                    long top) {
  s.IIntuition->SetAttrs(o, GA_Left, left, GA_Top, top, GA_Width, width, GA_Height, height, TAG_END);
  // Without a canvas the layout message carries an empty GadgetInfo, with no window or RastPort to
  // draw into.
  struct GadgetInfo none = {};
  struct gpLayout msg = {GM_LAYOUT, canvas ? &canvas->ginfo : &none, initial ? 1u : 0u};
  s.IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg));
}

RecordCounts count_records(Session &s, Object *o) {
  RecordCounts c;
  for_each_record(s, o, [&](const ddtRecord &r) {
    c.records++;
    if (r.ddtr_Attr && r.ddtr_Attr->ddta_Type == DDTAT_IMAGE) c.drawingSteps++;  // an image draws too
    if (!r.ddtr_Polygon) return;
    const ULONG type = r.ddtr_Polygon->ddtp_Type;
    if (type == DDTP_LINE || type == DDTP_CURVE) c.drawingSteps++;
    // A line chunk followed by a curve chunk gives 2 drawing steps and 11 outline pieces; other
    // polygon types add a piece but no step.
    c.outlinePieces += type == DDTP_CURVE ? 10 : 1;
  });
  return c;
}

void clear_canvas(Canvas &canvas) {
  struct BitMap *bm = canvas.bitmap;
  for (ULONG y = 0; y < bm->Height; y++) {
    ULONG *row = reinterpret_cast<ULONG *>(reinterpret_cast<UBYTE *>(bm->Pixels) + size_t(y) * bm->BytesPerRow);
    for (ULONG x = 0; x < bm->Width; x++) row[x] = 0xFFFFFFFF;
  }
  if (bm->Alpha) std::memset(bm->Alpha, 0, size_t(bm->Width) * bm->Height);
}

void render_drawing(Session &s, Object *o, Canvas &canvas) {
  struct gpRender msg = {GM_RENDER, &canvas.ginfo, canvas.layer->rp, GREDRAW_REDRAW};
  s.IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg));
}

// Sends a write method (DTM_WRITE or DDTM_WRITESVG) with a new file at path.
static bool write_with(Session &s, Object *o, ULONG method, const std::string &path) {
  BPTR fh = s.IDOS->Open(path.c_str(), MODE_NEWFILE);
  if (!fh) return false;
  struct dtWrite msg = {method, nullptr, fh, DTWM_IFF, nullptr};
  bool ok = s.IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg)) != 0;
  // Closed whether or not the method succeeded; a failed close also fails the save, as buffered
  // data may only be written then.
  if (!s.IDOS->Close(fh)) ok = false;
  return ok;
}

bool save_dr2d(Session &s, Object *o, const std::string &path) { return write_with(s, o, DTM_WRITE, path); }

bool save_svg(Session &s, Object *o, const std::string &path) { return write_with(s, o, DDTM_WRITESVG, path); }

bool parse_number(const std::string &text, long min, long max, long &value) {
  // Nine digits at most keep strtol within a 32-bit long, so the range check sees the true number.
  // Leading zeros count towards the nine, and value is untouched on failure.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v < min || v > max) return false;
  value = v;
  return true;
}

bool parse_size(const std::string &text, long &width, long &height) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long w, h;
  // Splitting at the first x leaves "2x3" as the height of "1x2x3", which the digits check
  // refuses. The results are set only when both parts are valid.
  if (!parse_number(text.substr(0, x), 1, 32767, w) || !parse_number(text.substr(x + 1), 1, 32767, h)) return false;
  width = w;
  height = h;
  return true;
}
