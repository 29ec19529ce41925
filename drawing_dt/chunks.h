// The chunks of an IFF DR2D file as bytes: big-endian integers and IEEE floats, encoded
// into and decoded from plain buffers. Nothing here calls the platform.
#pragma once
#include <datatypes/drawingclass.h>
#include <libraries/iffparse.h>

struct DrawingData;

constexpr LONG ID_DR2D = MAKE_ID('D', 'R', '2', 'D');
constexpr LONG ID_NAME = MAKE_ID('N', 'A', 'M', 'E');
constexpr LONG ID_ANNO = MAKE_ID('A', 'N', 'N', 'O');
constexpr LONG ID_DRHD = MAKE_ID('D', 'R', 'H', 'D');
constexpr LONG ID_DASH = MAKE_ID('D', 'A', 'S', 'H');
constexpr LONG ID_CMAP = MAKE_ID('C', 'M', 'A', 'P');
constexpr LONG ID_ATTR = MAKE_ID('A', 'T', 'T', 'R');
constexpr LONG ID_CPLY = MAKE_ID('C', 'P', 'L', 'Y');
constexpr LONG ID_OPLY = MAKE_ID('O', 'P', 'L', 'Y');

// Chunk data sizes.
enum : ULONG {
  DR2D_DRHD_SIZE = 16,
  DR2D_DASH_SIZE = 4,
  DR2D_ATTR_SIZE = 14,
  DR2D_ENTRY_SIZE = 8,   // one point or indicator of CPLY/OPLY
  DR2D_POLY_HEADER = 2,  // NumPoints before the entries
};

// An entry whose first four bytes are these bits is an indicator, whatever they mean as a float.
constexpr ULONG DR2D_INDICATOR = 0xFFFFFFFFu;
enum : ULONG { DR2D_IND_SPLINE = 1, DR2D_IND_MOVETO = 2 };

// Big-endian fields.
void put_uword(UBYTE *p, UWORD v);
void put_ulong(UBYTE *p, ULONG v);
void put_ieee(UBYTE *p, float v);
UWORD get_uword(const UBYTE *p);
ULONG get_ulong(const UBYTE *p);
float get_ieee(const UBYTE *p);

// The byte at offset of data holding size bytes; bytes beyond the data read as 0.
UBYTE byte_at(const UBYTE *data, ULONG size, ULONG offset);

// DRHD: the bounds, XLeft, YTop, XRight, YBot.
void encode_drhd(UBYTE out[DR2D_DRHD_SIZE], const struct ddtHeader &bounds);
// Overwrites only the bytes that the chunk holds (up to 16); the rest of bounds stays.
void decode_drhd(const UBYTE *data, ULONG size, struct ddtHeader *bounds);

// DASH: one pattern without dash lengths.
struct Dr2dDash {
  UWORD DashID;
  UWORD NumDashes;
};
void encode_dash(UBYTE out[DR2D_DASH_SIZE], const Dr2dDash &dash);
Dr2dDash decode_dash(const UBYTE *data, ULONG size);

// ATTR.
struct Dr2dAttr {
  UBYTE FillType;     // 1: filled with FillValue; 0 or 2: no fill
  UBYTE JoinType;
  UBYTE DashPattern;  // non-zero: outlined with EdgeValue
  UBYTE ArrowHead;
  UWORD FillValue;    // CMAP index
  UWORD EdgeValue;    // CMAP index
  UWORD WhichLayer;
  float EdgeThick;
};
void encode_attr(UBYTE out[DR2D_ATTR_SIZE], const Dr2dAttr &attr);
Dr2dAttr decode_attr(const UBYTE *data, ULONG size);  // bytes beyond the data read as 0
// The ATTR saved for a colour record: colours looked up in the palette (a colour that is
// not in it as its nearest palette colour, saved_colour_index), index 0 and type 0 for an
// absent colour. Defined with the palette (model.cpp), so that the chunk code itself needs
// nothing of the drawing class.
struct ClassBase;
Dr2dAttr attr_for_colours(ClassBase *base, DrawingData *data, ULONG outline, ULONG fill);

// CMAP: entry index as the colour value 0xFFRRGGBB; bytes beyond the data count as 0.
ULONG cmap_colour(const UBYTE *data, ULONG size, ULONG index);

// CPLY and OPLY entries: a point or an indicator with its flags.
struct Dr2dEntry {
  bool indicator;
  ULONG flags;  // indicators only
  float x, y;   // points only
};
void encode_point(UBYTE out[DR2D_ENTRY_SIZE], float x, float y);
void encode_indicator(UBYTE out[DR2D_ENTRY_SIZE], ULONG flags);
Dr2dEntry decode_entry(const UBYTE in[DR2D_ENTRY_SIZE]);
// NumPoints and entry i of a chunk's data; missing bytes read as 0, so a missing entry is
// the point (0.0, 0.0).
UWORD poly_count(const UBYTE *data, ULONG size);
Dr2dEntry poly_entry(const UBYTE *data, ULONG size, ULONG index);

// A cursor over the chunks of one FORM DR2D held in memory.
struct Dr2dChunk {
  LONG id;
  ULONG size;         // as the chunk header gives it
  const UBYTE *data;
  ULONG available;    // bytes of data present in the file (less than size when cut short)
};
struct Dr2dReader {
  const UBYTE *file;
  ULONG end;       // where the FORM's contents end, within the file
  ULONG pos;
  ULONG formsize;  // the FORM's size field
};
// False when the bytes do not start with a FORM of type DR2D.
bool dr2d_open(Dr2dReader *reader, const UBYTE *file, ULONG size);
// The next chunk inside the FORM, pad bytes passed over; false at the end.
bool dr2d_next(Dr2dReader *reader, Dr2dChunk *chunk);
