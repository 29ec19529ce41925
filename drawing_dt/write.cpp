// DTM_WRITE: the drawing as an IFF DR2D file on the message's file handle. The FORM and the
// header chunks are written here, the ATTR, CPLY and OPLY chunks by the walker.
#include <initializer_list>
#include "chunks.h"
#include "drawing.h"
#include "geometry.h"
#include "bands.h"
#include "paint.h"

namespace {

const char ANNOTATION[] = "Created by drawing.datatype";  // 27 characters and the zero: 28 bytes

// Writes one chunk of the given bytes; false when it could not be opened or written whole.
bool write_chunk(ClassBase *base, IFFHandle *iff, LONG id, LONG size, const void *bytes, LONG length) {
  if (base->IIFFParse->PushChunk(iff, 0, id, size) != 0) return false;
  bool written = length <= 0 || base->IIFFParse->WriteChunkBytes(iff, bytes, length) == length;
  return base->IIFFParse->PopChunk(iff) == 0 && written;
}

// The colours that stand for the gradients in force, once their records have been read:
// the bands' colours of a fill, and the average of each (an outline's, and a fill's that
// costs too much to cut).
void add_gradient_colours(ClassBase *base, DrawingData *data, const PaintRecords &paints) {
  if (const Gradient *g = paints.fill(); g && g->num_stops)
    band_colours(*g, [&](ULONG argb) { addcolour(base, data, rgb_of(argb)); });
  for (const Gradient *g : {paints.fill(), paints.outline()})
    if (g && g->num_stops) addcolour(base, data, rgb_of(g->average()));
}

// The palette gets the colours of the colour records, in order of first use, fill first (and
// in a faithful drawing those that stand for its gradients). The content of patterns gives
// none in the platform's drawing, which never saves it, and its colours in a faithful one,
// which saves the tiles of filled shapes; the pictures of image primitives, which are not
// saved, give none.
void fill_palette(ClassBase *base, DrawingData *data) {
  PaintRecords paints;
  bool reading = false;  // a gradient's records
  ULONG patterns = 0;    // patterns open
  ULONG pictures = 0;    // image primitives' pictures open: not saved either
  for (MinNode *node = base->IExec->GetHead(&data->dd_Objects); node; node = base->IExec->GetSucc(node)) {
    const auto *obj = reinterpret_cast<const DrawObject *>(node);
    if (obj->do_Kind != DRAWOBJ_ATTR) continue;
    const auto *attr = static_cast<const ddtAttr *>(obj->do_Data);
    if (attr->ddta_Type == DDTAT_PATTERN) patterns++;
    if (attr->ddta_Type == DDTAT_PATTERNEND && patterns) patterns--;
    if (attr->ddta_Type == DDTAT_FILTERIMAGE) pictures++;
    if (attr->ddta_Type == DDTAT_FILTERIMAGEEND && pictures) pictures--;
    if (pictures || (!data->dd_Faithful && (patterns || attr->ddta_Type == DDTAT_PATTERNEND))) continue;
    if (data->dd_Faithful) {
      const bool gradient = paints.take(*attr);
      if (reading && !gradient) add_gradient_colours(base, data, paints);
      reading = gradient;
    }
    if (attr->ddta_Type != DDTAT_COLOURS) continue;
    if (attr->ddta_Data2 != DRAWING_NOCOLOUR) addcolour(base, data, attr->ddta_Data2);
    if (attr->ddta_Data != DRAWING_NOCOLOUR) addcolour(base, data, attr->ddta_Data);
  }
  if (reading) add_gradient_colours(base, data, paints);
}

// DDTA_Approximated: "2 gradients as their average colour, 1 group's opacity folded into
// its shapes", or NULL.
void append(char *&at, const char *end, const char *text) {
  while (*text && at < end) *at++ = *text++;
}

void count_text(char *&at, const char *end, ULONG n, const char *one, const char *many) {
  char digits[12];
  int k = 0;
  for (ULONG v = n; k == 0 || v; v /= 10) digits[k++] = char('0' + v % 10);
  while (k && at < end) *at++ = digits[--k];
  append(at, end, n == 1 ? one : many);
}

void describe_approximations(DrawingData *data) {
  char *at = data->dd_ApproximatedText, *const end = at + sizeof data->dd_ApproximatedText - 1;
  const ULONG gradients = data->dd_GradientsApproximated, groups = data->dd_GroupsFolded;
  if (gradients && data->dd_ShapesBanded)
    count_text(at, end, gradients, " gradient as bands of colour", " gradients as bands of colour");
  else if (gradients)
    count_text(at, end, gradients, " gradient as its average colour", " gradients as their average colours");
  if (gradients && groups) append(at, end, ", ");
  if (groups) count_text(at, end, groups, " group's opacity folded into its shapes", " groups' opacity folded into their shapes");
  const ULONG patterns = data->dd_PatternsApproximated;
  if ((gradients || groups) && patterns) append(at, end, ", ");
  if (patterns) count_text(at, end, patterns, " pattern as its average colour", " patterns as their average colours");
  const ULONG filters = data->dd_FiltersLeftOut;
  if ((gradients || groups || patterns) && filters) append(at, end, ", ");
  if (filters) count_text(at, end, filters, " filter left out", " filters left out");
  const ULONG masks = data->dd_MasksLeft, outlines = data->dd_OutlinesUnclipped;
  if ((gradients || groups || patterns || filters) && masks) append(at, end, ", ");
  if (masks) count_text(at, end, masks, " mask left out", " masks left out");
  if ((gradients || groups || patterns || filters || masks) && outlines) append(at, end, ", ");
  if (outlines) count_text(at, end, outlines, " outline not cut to its clip", " outlines not cut to their clips");
  if (const ULONG images = data->dd_ImagesApproximated) {
    if (at != data->dd_ApproximatedText) append(at, end, ", ");
    count_text(at, end, images, " image as a rectangle of its average colour", " images as rectangles of their average colours");
  }
  *at = 0;
  data->dd_ApproximatedNote = at != data->dd_ApproximatedText ? data->dd_ApproximatedText : nullptr;
}

// Chunks that cannot be opened are left out and the others still written; false when any
// chunk is missing or incomplete, so that the save reports its failure.
bool write_headers(ClassBase *base, DrawingData *data, IFFHandle *iff) {
  // A drawing without a name gets an empty NAME (its zero byte alone), so that every save
  // has the same chunks in the same order.
  const char *name = data->dd_Name ? data->dd_Name : "";
  bool written = write_chunk(base, iff, ID_NAME, IFFSIZE_UNKNOWN, name, (LONG)INewlib->strlen(name) + 1);
  written = write_chunk(base, iff, ID_ANNO, sizeof ANNOTATION, ANNOTATION, sizeof ANNOTATION) && written;

  const SaveFrame frame = save_frame(data);
  UBYTE drhd[DR2D_DRHD_SIZE];
  encode_drhd(drhd, {0.0f, 0.0f, frame.width, frame.height});
  written = write_chunk(base, iff, ID_DRHD, DR2D_DRHD_SIZE, drhd, sizeof drhd) && written;

  UBYTE dash[DR2D_DASH_SIZE];
  encode_dash(dash, {1, 0});  // pattern 1 without dashes: a solid outline
  written = write_chunk(base, iff, ID_DASH, IFFSIZE_UNKNOWN, dash, sizeof dash) && written;

  // The palette is filled only when CMAP opens.
  if (base->IIFFParse->PushChunk(iff, 0, ID_CMAP, IFFSIZE_UNKNOWN) != 0) return false;
  fill_palette(base, data);
  // The first 256 entries, then those of a faithful palette beyond them.
  const LONG colours = saved_colours(data);
  const LONG first = (colours < DRAWING_MAXCOLOURS ? colours : DRAWING_MAXCOLOURS) * 3, more = colours * 3 - first;
  if (first > 0 && base->IIFFParse->WriteChunkBytes(iff, data->dd_Palette, first) != first) written = false;
  if (more > 0 && base->IIFFParse->WriteChunkBytes(iff, data->dd_MoreColours, more) != more) written = false;
  return base->IIFFParse->PopChunk(iff) == 0 && written;
}

}  // namespace

ULONG write(ClassBase *base, Class *cl, Object *o, struct dtWrite *msg) {
  DrawingData *data = drawing_data(cl, o);
  IFFParseIFace *iffparse = base->IIFFParse;
  IFFHandle *iff = iffparse->AllocIFF();
  if (!iff) return 0;
  iff->iff_Stream = (IPTR)msg->dtw_FileHandle;
  iffparse->InitIFFasDOS(iff);
  if (iffparse->OpenIFF(iff, IFFF_WRITE) != 0) {
    iffparse->FreeIFF(iff);
    return 0;
  }

  // The save fails when any part of the file could not be written, its last part being
  // the FORM's size, written when the FORM is closed.
  ULONG result = 0;
  data->dd_NumApproximated = 0;
  data->dd_GradientsApproximated = data->dd_GroupsFolded = data->dd_ShapesBanded = data->dd_PatternsApproximated = 0;
  data->dd_FiltersLeftOut = 0;
  data->dd_MasksLeft = data->dd_OutlinesUnclipped = 0;
  data->dd_ImagesApproximated = 0;
  if (iffparse->PushChunk(iff, ID_DR2D, ID_FORM, IFFSIZE_UNKNOWN) == 0) {
    const bool headers = write_headers(base, data, iff);
    result = render_object(base, data, nullptr, iff) && headers ? 1 : 0;
    if (iffparse->PopChunk(iff) != 0) result = 0;
  }
  forget_approximations(base, data);
  describe_approximations(data);
  iffparse->CloseIFF(iff);
  iffparse->FreeIFF(iff);
  return result;
}
