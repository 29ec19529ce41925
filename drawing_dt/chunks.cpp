// DR2D chunk layouts: encoding and decoding of fields, chunks and point entries.
#include "chunks.h"
#include <bit>

// Turns the bytes of a FORM into fields and back one byte at a time, so neither the processor's
// byte order nor the alignment of a buffer matters. Encoders and decoders rest on the put and get
// helpers, and fixed-size chunks are decoded from a local buffer of full size, so a short chunk is
// not read past its end. To walk a file, dr2d_open sets the cursor and dr2d_next then moves it;
// the chunks it hands out point into the caller's bytes, which must outlive them.
void put_uword(UBYTE *p, UWORD v) {
  p[0] = v >> 8;
  p[1] = v & 0xff;
}

void put_ulong(UBYTE *p, ULONG v) {
  p[0] = v >> 24;
  p[1] = (v >> 16) & 0xff;
  p[2] = (v >> 8) & 0xff;
  p[3] = v & 0xff;
}

// The bits are moved, not the value converted: 1.0f is written as 3F 80 00 00.
void put_ieee(UBYTE *p, float v) { put_ulong(p, std::bit_cast<ULONG>(v)); }

UWORD get_uword(const UBYTE *p) { return (UWORD)(p[0] << 8 | p[1]); }

// Widening to ULONG comes before the shift: as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit.
ULONG get_ulong(const UBYTE *p) { return (ULONG)p[0] << 24 | (ULONG)p[1] << 16 | (ULONG)p[2] << 8 | p[3]; }

float get_ieee(const UBYTE *p) { return std::bit_cast<float>(get_ulong(p)); }

UBYTE byte_at(const UBYTE *data, ULONG size, ULONG offset) { return offset < size ? data[offset] : 0; }

// Copies up to n bytes of a chunk's data into a buffer of n bytes, zero beyond the data.
static void copy_zero_padded(UBYTE *out, ULONG n, const UBYTE *data, ULONG size) {
  for (ULONG i = 0; i < n; i++) out[i] = byte_at(data, size, i);
}

void encode_drhd(UBYTE out[DR2D_DRHD_SIZE], const struct ddtHeader &bounds) {
  put_ieee(out, bounds.ddth_XLeft);
  put_ieee(out + 4, bounds.ddth_YTop);
  put_ieee(out + 8, bounds.ddth_XRight);
  put_ieee(out + 12, bounds.ddth_YBot);
}

void decode_drhd(const UBYTE *data, ULONG size, struct ddtHeader *bounds) {
  UBYTE bytes[DR2D_DRHD_SIZE];
  // Starting from the old bounds as bytes lets a short chunk replace only a part: with size 8,
  // XLeft and YTop change and the other two come back unchanged.
  encode_drhd(bytes, *bounds);
  for (ULONG i = 0; i < size && i < DR2D_DRHD_SIZE; i++) bytes[i] = data[i];
  bounds->ddth_XLeft = get_ieee(bytes);
  bounds->ddth_YTop = get_ieee(bytes + 4);
  bounds->ddth_XRight = get_ieee(bytes + 8);
  bounds->ddth_YBot = get_ieee(bytes + 12);
}

void encode_dash(UBYTE out[DR2D_DASH_SIZE], const Dr2dDash &dash) {
  put_uword(out, dash.DashID);
  put_uword(out + 2, dash.NumDashes);
}

Dr2dDash decode_dash(const UBYTE *data, ULONG size) {
  UBYTE b[DR2D_DASH_SIZE];
  copy_zero_padded(b, sizeof b, data, size);
  return {get_uword(b), get_uword(b + 2)};
}

void encode_attr(UBYTE out[DR2D_ATTR_SIZE], const Dr2dAttr &attr) {
  out[0] = attr.FillType;
  out[1] = attr.JoinType;
  out[2] = attr.DashPattern;
  out[3] = attr.ArrowHead;
  put_uword(out + 4, attr.FillValue);
  put_uword(out + 6, attr.EdgeValue);
  put_uword(out + 8, attr.WhichLayer);
  // Byte 10 is no multiple of four, so the fields are placed one by one rather than by copying the
  // struct.
  put_ieee(out + 10, attr.EdgeThick);
}

Dr2dAttr decode_attr(const UBYTE *data, ULONG size) {
  UBYTE b[DR2D_ATTR_SIZE];
  copy_zero_padded(b, sizeof b, data, size);
  return {b[0], b[1], b[2], b[3], get_uword(b + 4), get_uword(b + 6), get_uword(b + 8), get_ieee(b + 10)};
}

ULONG cmap_colour(const UBYTE *data, ULONG size, ULONG index) {
  const ULONG at = index * 3;  // index is a UWORD in practice: no overflow
  // Index 2 reads bytes 6, 7 and 8; if the chunk holds only 8 bytes, blue becomes 0.
  return 0xFF000000u | (ULONG)byte_at(data, size, at) << 16 | (ULONG)byte_at(data, size, at + 1) << 8 |
         byte_at(data, size, at + 2);
}

void encode_point(UBYTE out[DR2D_ENTRY_SIZE], float x, float y) {
  put_ieee(out, x);
  put_ieee(out + 4, y);
}

void encode_indicator(UBYTE out[DR2D_ENTRY_SIZE], ULONG flags) {
  put_ulong(out, DR2D_INDICATOR);
  put_ulong(out + 4, flags);
}

Dr2dEntry decode_entry(const UBYTE in[DR2D_ENTRY_SIZE]) {
  // Tested as raw bits, because as a float this pattern is a NaN and would compare unequal even to
  // itself.
  if (get_ulong(in) == DR2D_INDICATOR) return {true, get_ulong(in + 4), 0.0f, 0.0f};
  return {false, 0, get_ieee(in), get_ieee(in + 4)};
}

UWORD poly_count(const UBYTE *data, ULONG size) {
  return (UWORD)(byte_at(data, size, 0) << 8 | byte_at(data, size, 1));
}

Dr2dEntry poly_entry(const UBYTE *data, ULONG size, ULONG index) {
  UBYTE b[DR2D_ENTRY_SIZE];
  // Formed in 64 bits, since a large index times 8 would wrap in a ULONG and land back inside the
  // data. Entry 3 starts at 2 + 3 * 8 = 26.
  const unsigned long long at = DR2D_POLY_HEADER + (unsigned long long)index * DR2D_ENTRY_SIZE;
  for (ULONG i = 0; i < DR2D_ENTRY_SIZE; i++) b[i] = at + i < size ? data[at + i] : 0;
  return decode_entry(b);
}

bool dr2d_open(Dr2dReader *reader, const UBYTE *file, ULONG size) {
  if (size < 12 || (LONG)get_ulong(file) != ID_FORM || (LONG)get_ulong(file + 8) != ID_DR2D) return false;
  reader->file = file;
  reader->formsize = get_ulong(file + 4);
  // The size field counts from byte 8, after the ID and the field itself. The sum needs 64 bits
  // for sizes near the ULONG limit, and the end is then held to the bytes present.
  const unsigned long long end = 8ull + reader->formsize;
  reader->end = end < size ? (ULONG)end : size;
  reader->pos = 12;
  return true;
}

bool dr2d_next(Dr2dReader *reader, Dr2dChunk *chunk) {
  // The first test guards the unsigned subtraction: a FORM size of 0 puts end at 8 while pos
  // starts at 12.
  if (reader->pos >= reader->end || reader->end - reader->pos < 8) return false;
  const UBYTE *head = reader->file + reader->pos;
  chunk->id = (LONG)get_ulong(head);
  chunk->size = get_ulong(head + 4);
  chunk->data = head + 8;
  const ULONG room = reader->end - reader->pos - 8;
  chunk->available = chunk->size < room ? chunk->size : room;
  // Odd data is followed by a pad byte: a chunk at 12 with size 5 leads to 12 + 8 + 5 + 1 = 26.
  // The step is at least 8 or goes to the end, so a walk finishes.
  const unsigned long long next = reader->pos + 8ull + chunk->size + (chunk->size & 1);
  reader->pos = next < reader->end ? (ULONG)next : reader->end;
  return true;
}
