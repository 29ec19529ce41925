// dr2d.datatype's class: the chunks of an IFF DR2D form become the records of the
// drawing class. A damaged file is no error: the drawing keeps what was read.
#include "class.h"
#include <cstring>
#include <loader.h>
#include <chunks.h>
#include <datatypes/drawingclass.h>

namespace {

// The state of one load.
struct Load {
  ClassBase *base;
  Class *cl;
  Object *o;
  struct IFFHandle *iff;
  struct ddtHeader bounds = {0.0f, 0.0f, 100.0f, 100.0f};
  UBYTE *colours = nullptr;  // the last CMAP read
  ULONG numColourBytes = 0;
  bool lost = false;  // a chunk was passed over for want of memory
  struct ddtAttr attr = {DDTM_ADDATTR, DDTAT_COLOURS, DRAWING_NOCOLOUR, DRAWING_NOCOLOUR};
  // A faithful drawing: line widths from EdgeThick, and no step that repeats the pen.
  bool faithful = false;
  float width = 1.0f;  // the line width in force, a hairline at the start

  void send(void *msg) { base->IIntuition->IDoSuperMethodA(cl, o, static_cast<Msg>(msg)); }
  APTR alloc(ULONG size) { return base->IExec->AllocVecTags(size, AVT_ClearWithValue, 0, TAG_END); }
  void step(ULONG type, const Dr2dEntry *p = nullptr, const Dr2dEntry *c1 = nullptr, const Dr2dEntry *c2 = nullptr);
  UBYTE *readData(ULONG want, ULONG *got);

  void drhd();
  void cmap(ULONG size);
  void attrChunk();
  void poly(bool closed, ULONG size);
};

void Load::step(ULONG type, const Dr2dEntry *p, const Dr2dEntry *c1, const Dr2dEntry *c2) {
  struct ddtPolygon msg = {DDTM_ADDPOLY, type, 0, 0, 0, 0, 0, 0};
  if (type == DDTP_CURVE) {
    msg.ddtp_PosX = c1->x;
    msg.ddtp_PosY = c1->y;
    msg.ddtp_PosX2 = c2->x;
    msg.ddtp_PosY2 = c2->y;
    msg.ddtp_PosX3 = p->x;
    msg.ddtp_PosY3 = p->y;
  } else if (p) {
    msg.ddtp_PosX = p->x;
    msg.ddtp_PosY = p->y;
  }
  send(&msg);
}

// Reads up to want bytes of the current chunk into a zero-filled block of its own (at
// least one byte), and sets got to the bytes read. The block grows with what the file
// really holds, so a chunk that claims more than the file has costs no more than it
// holds. NULL when memory runs out (the load has then lost data).
UBYTE *Load::readData(ULONG want, ULONG *got) {
  constexpr ULONG FIRST_BLOCK = 16384;  // every chunk this system writes fits
  ULONG size = want < FIRST_BLOCK ? want : FIRST_BLOCK;
  auto *block = static_cast<UBYTE *>(alloc(size ? size : 1));
  LONG n = block ? base->IIFFParse->ReadChunkBytes(iff, block, (LONG)size) : 0;
  *got = n > 0 ? (ULONG)n : 0;
  while (block && *got == size && size < want) {
    const ULONG larger = want - size < size ? want : size * 2;
    auto *grown = static_cast<UBYTE *>(alloc(larger));
    if (grown) {
      base->IExec->CopyMem(block, grown, size);
      n = base->IIFFParse->ReadChunkBytes(iff, grown + size, (LONG)(larger - size));
      *got += n > 0 ? (ULONG)n : 0;
    }
    base->IExec->FreeVec(block);
    block = grown;
    size = larger;
  }
  if (!block) lost = true;
  return block;
}

void Load::drhd() {
  UBYTE bytes[DR2D_DRHD_SIZE];
  LONG got = base->IIFFParse->ReadChunkBytes(iff, bytes, sizeof bytes);
  if (got < 0) got = 0;
  decode_drhd(bytes, (ULONG)got, &bounds);
  struct ddtSize size = {DDTM_SETSIZE, bounds.ddth_XLeft, bounds.ddth_XRight, bounds.ddth_YTop, bounds.ddth_YBot};
  send(&size);
}

// An ATTR names an entry by a UWORD: bytes beyond the 65536th entry are never looked at.
constexpr ULONG CMAP_MAX_BYTES = 65536 * 3;

void Load::cmap(ULONG size) {
  // A table that cannot be had passes the chunk over (the earlier table stays), and the
  // load will fail: the drawing would lack the colours.
  ULONG got = 0;
  UBYTE *table = readData(size < CMAP_MAX_BYTES ? size : CMAP_MAX_BYTES, &got);
  if (!table) return;
  if (colours) base->IExec->FreeVec(colours);
  colours = table;
  numColourBytes = got;
}

void Load::attrChunk() {
  if (!colours) return;  // no palette yet: the chunk is passed over
  UBYTE bytes[16];
  LONG got = base->IIFFParse->ReadChunkBytes(iff, bytes, sizeof bytes);
  if (got < 8) return;  // too short to hold the colour fields
  Dr2dAttr a = decode_attr(bytes, (ULONG)got);
  if (faithful && (ULONG)got >= DR2D_ATTR_SIZE && a.EdgeThick != width) {
    width = a.EdgeThick;
    struct ddtAttr line = {DDTM_ADDATTR, DDTAT_LINEWIDTH, 0, 0};
    std::memcpy(&line.ddta_Data, &width, sizeof width);
    send(&line);
  }
  attr.ddta_Data = a.DashPattern ? cmap_colour(colours, numColourBytes, a.EdgeValue) : DRAWING_NOCOLOUR;
  if (a.FillType == 1) attr.ddta_Data2 = cmap_colour(colours, numColourBytes, a.FillValue);
  else if (a.FillType == 0 || a.FillType == 2) attr.ddta_Data2 = DRAWING_NOCOLOUR;
  send(&attr);
}

// Entry i of a point buffer that holds NumPoints entries.
static Dr2dEntry entry_at(const UBYTE *entries, ULONG i) { return decode_entry(entries + i * DR2D_ENTRY_SIZE); }

void Load::poly(bool closed, ULONG size) {
  UBYTE countBytes[2] = {0, 0};
  const LONG gotCount = base->IIFFParse->ReadChunkBytes(iff, countBytes, 2);
  ULONG count = gotCount == 2 ? get_uword(countBytes) : 0;
  // Only the entries that the chunk's data holds are converted: a NumPoints beyond them
  // makes no points, so a few damaged bytes never become thousands of steps.
  const ULONG held = size > DR2D_POLY_HEADER ? (size - DR2D_POLY_HEADER) / DR2D_ENTRY_SIZE : 0;
  if (count > held) count = held;
  UBYTE *entries = nullptr;
  if (count) {
    ULONG got = 0;
    entries = readData(count * DR2D_ENTRY_SIZE, &got);
    if (!entries) return;  // no buffer: the chunk is passed over, and the load will fail
    count = got / DR2D_ENTRY_SIZE;  // the file may end inside the chunk
  }

  // Where the pen stands, where its subpath began and whether it has drawn since.
  bool fresh = true, drawn = false;
  Dr2dEntry pen = {}, start = {};
  auto at = [](const Dr2dEntry &a, const Dr2dEntry &b) { return a.x == b.x && a.y == b.y; };
  auto moveOrLine = [&](const Dr2dEntry &p) {
    step(fresh ? DDTP_MOVE : DDTP_LINE, &p);
    if (fresh) start = p;
    else drawn = true;
    fresh = false;
    pen = p;
  };
  ULONG i = 0;
  while (i < count) {
    Dr2dEntry e = entry_at(entries, i);
    if (!e.indicator) {
      moveOrLine(e);
      i += 1;
    } else if (e.flags == DR2D_IND_MOVETO) {
      if (i + 1 >= count) break;  // the point it announces is missing: the entries end here
      Dr2dEntry p = entry_at(entries, i + 1);
      // A faithful save ends each closed subpath back at its start before the next one.
      if (faithful && drawn && at(pen, start)) step(DDTP_CLOSE);
      step(DDTP_MOVE, &p);
      fresh = drawn = false;
      pen = start = p;
      i += 2;
    } else if (e.flags == DR2D_IND_SPLINE) {
      if (i + 4 >= count) break;
      Dr2dEntry p0 = entry_at(entries, i + 1), c1 = entry_at(entries, i + 2),
                c2 = entry_at(entries, i + 3), p3 = entry_at(entries, i + 4);
      // The curve starts where the pen stands: a faithful drawing gets no line to there.
      if (fresh || !faithful || !at(pen, p0)) moveOrLine(p0);
      step(DDTP_CURVE, &p3, &c1, &c2);
      drawn = true;
      pen = p3;
      i += 5;
    } else {
      i += 1;  // an indicator of no known kind is passed over alone
    }
  }
  if (entries) base->IExec->FreeVec(entries);
  if (closed) step(DDTP_CLOSE);
  step(DDTP_END);
}

// After a scan that ended with an error: whether it was the source that ran out. The
// chunk or group the scan stopped in still claims bytes, and not one more can be read
// (a damaged chunk size, by contrast, stops the scan with bytes still there).
bool sourceEndedEarly(Load &ld) {
  struct IFFParseIFace *iffparse = ld.base->IIFFParse;
  const struct ContextNode *cn = iffparse->CurrentChunk(ld.iff);
  if (!cn || cn->cn_Scan >= cn->cn_Size) return false;
  UBYTE probe;
  return iffparse->ReadChunkBytes(ld.iff, &probe, 1) == 0;
}

// Scans the IFF handle; returns the load's error number (0: the object stays).
LONG load(Load &ld) {
  ClassBase *base = ld.base;
  const LONG stops[] = {ID_DRHD, ID_ATTR, ID_CPLY, ID_OPLY, ID_CMAP};
  for (LONG id : stops) {
    const LONG rc = base->IIFFParse->StopChunk(ld.iff, ID_DR2D, id);
    if (rc == IFFERR_NOMEM) return ERROR_NO_FREE_STORE;
    if (rc != 0) return DTERROR_INVALID_DATA;
  }

  LONG rc = 0;
  while (!ld.lost) {
    rc = base->IIFFParse->ParseIFF(ld.iff, IFFPARSE_SCAN);
    if (rc == IFFERR_EOC) continue;
    if (rc == IFFERR_NOMEM) ld.lost = true;  // the rest of the file could not be read
    if (rc != 0) break;
    struct ContextNode *cn = base->IIFFParse->CurrentChunk(ld.iff);
    if (!cn || cn->cn_Type != ID_DR2D) continue;
    switch (cn->cn_ID) {
      case ID_DRHD: ld.drhd(); break;
      case ID_CMAP: ld.cmap((ULONG)cn->cn_Size); break;
      case ID_ATTR: ld.attrChunk(); break;
      case ID_CPLY: ld.poly(true, (ULONG)cn->cn_Size); break;
      case ID_OPLY: ld.poly(false, (ULONG)cn->cn_Size); break;
    }
  }
  if (ld.colours) base->IExec->FreeVec(ld.colours);
  // The drawing keeps what was read either way; it says when its source ended too soon.
  if (!ld.lost && rc != IFFERR_EOF && sourceEndedEarly(ld)) {
    struct TagItem tags[] = {{DDTA_CutShort, TRUE}, {TAG_END, 0}};
    struct opSet set = {OM_SET, tags, nullptr};
    ld.send(&set);
  }

  auto extent = [](float from, float to) {
    float d = to - from;
    if (!(d > -2147483648.0f && d < 2147483648.0f)) return 0L;  // NaN or beyond a LONG
    long v = (long)d;
    return v < 0 ? -v : v;
  };
  LONG error = frame::setNominalSize(base, ld.o, extent(ld.bounds.ddth_XLeft, ld.bounds.ddth_XRight),
                                     extent(ld.bounds.ddth_YTop, ld.bounds.ddth_YBot));
  return error ? error : ld.lost ? ERROR_NO_FREE_STORE : 0;
}

}  // namespace

IPTR ClassDispatch(Class *cl, Object *o, Msg msg) {
  auto *base = reinterpret_cast<ClassBase *>(cl->cl_UserData);
  if (msg->MethodID == OM_NEW)
    return frame::newLoadedObject(base, cl, o, msg, true, [&](Object *obj, IPTR handle) {
      Load ld{base, cl, obj, reinterpret_cast<struct IFFHandle *>(handle)};
      ld.faithful = frame::faithful(base, cl, obj);
      return load(ld);
    });
  return base->IIntuition->IDoSuperMethodA(cl, o, msg);
}
