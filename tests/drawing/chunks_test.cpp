// DR2D chunk layouts, byte for byte.
#include <gtest/gtest.h>
#include <cmath>
#include "chunks.h"
#include "drawing.h"
#include "drawing_dr2d.h"

using Bytes = std::vector<UBYTE>;

// With neither colour the type and index fields all stay zero, yet the thickness in the last four
// bytes is still written: 0x3F800000 is 1.0, high byte first.
TEST(Chunks, AttrWithNeitherColourIsTenZeroBytesAndEdgeThickOne) {
  DrawingData data{};
  UBYTE out[DR2D_ATTR_SIZE];
  encode_attr(out, attr_for_colours(nullptr, &data, DRAWING_NOCOLOUR, DRAWING_NOCOLOUR));
  EXPECT_EQ(Bytes(out, out + 14), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0x00, 0x00}));
}

// A drawing without a pool: the classic palette needs no memory of its own.
TEST(Chunks, AttrIndicesComeFromThePaletteAndMissingColoursAreTheNearest) {
  DrawingData empty{};
  UBYTE none[DR2D_ATTR_SIZE];
  // The outline still counts as present (byte 2 is 1), but its index in bytes 6 and 7 is 0xFFFF,
  // which no palette entry answers to.
  encode_attr(none, attr_for_colours(nullptr, &empty, 0x778899, DRAWING_NOCOLOUR));
  EXPECT_EQ(Bytes(none, none + 14), (Bytes{0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x3F, 0x80, 0, 0}))
      << "an empty palette has no nearest colour";

  // The colours get indices 0 and 1 in the order they are added; the expected bytes below depend
  // on it.
  DrawingData data{};
  addcolour(nullptr, &data, 0x112233);
  addcolour(nullptr, &data, 0x445566);
  // In the expected bytes, byte 0 tells whether there is a fill and byte 2 whether there is an
  // outline; bytes 4-5 hold the fill's index and 6-7 the outline's. The first row finds 0xFF445566
  // at index 1, so the top byte does not take part in the match. For 0x778899 each channel is 51
  // away from 0x445566 but 102 from 0x112233, hence index 1. 0x20000000 is not the no-colour
  // value, so it is matched as a colour.
  struct Case {
    ULONG outline, fill;
    Bytes bytes;
  } cases[] = {
      {0xFF445566, 0x112233, {1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0x3F, 0x80, 0, 0}},
      {DRAWING_NOCOLOUR, 0x445566, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x3F, 0x80, 0, 0}},
      {0x112233, DRAWING_NOCOLOUR, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0}},
      {0x778899, 0xABCDEF, {1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0x3F, 0x80, 0, 0}},  // nearest: 0x445566
      {0x20000000, 0x102234, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0}},  // nearest: 0x112233
  };
  for (const Case &c : cases) {
    UBYTE out[DR2D_ATTR_SIZE];
    encode_attr(out, attr_for_colours(nullptr, &data, c.outline, c.fill));
    EXPECT_EQ(Bytes(out, out + 14), c.bytes) << std::hex << c.outline << " " << c.fill;
  }
}

TEST(Chunks, AttrDecodesFieldsAndReadsMissingBytesAsZero) {
  // Each field has a value of its own, so a swapped field or byte order shows up. The last four
  // bytes, 0x40000000, are 2.0.
  const UBYTE bytes[14] = {1, 2, 3, 4, 0x01, 0x02, 0xFF, 0xFE, 0x00, 0x07, 0x40, 0x00, 0x00, 0x00};
  const Dr2dAttr a = decode_attr(bytes, 14);
  EXPECT_EQ(a.FillType, 1);
  EXPECT_EQ(a.JoinType, 2);
  EXPECT_EQ(a.DashPattern, 3);
  EXPECT_EQ(a.ArrowHead, 4);
  EXPECT_EQ(a.FillValue, 0x0102);
  EXPECT_EQ(a.EdgeValue, 0xFFFE);
  EXPECT_EQ(a.WhichLayer, 7);
  EXPECT_EQ(a.EdgeThick, 2.0f);

  // Five bytes end after the high byte of FillValue; the low one reads as zero, which makes
  // 0x0100.
  const Dr2dAttr shortAttr = decode_attr(bytes, 5);  // FillValue cut in half
  EXPECT_EQ(shortAttr.FillType, 1);
  EXPECT_EQ(shortAttr.FillValue, 0x0100);
  EXPECT_EQ(shortAttr.EdgeValue, 0);
  EXPECT_EQ(shortAttr.EdgeThick, 0.0f);
}

TEST(Chunks, DrhdRoundTripsAndAShortChunkOverwritesOnlyItsBytes) {
  UBYTE out[DR2D_DRHD_SIZE];
  encode_drhd(out, {0.0f, 0.0f, 320.0f, 200.0f});
  // 320 is 0x43A00000 and 200 is 0x43480000, stored high byte first.
  EXPECT_EQ(Bytes(out, out + 16), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x43, 0xA0, 0, 0, 0x43, 0x48, 0, 0}));

  // The header is filled beforehand so that bytes the chunk does not reach can be seen to keep
  // their old values.
  ddtHeader h = {0.0f, 0.0f, 100.0f, 100.0f};
  const UBYTE file[] = {0x41, 0x28, 0, 0, 0x3F, 0x80, 0, 0, 0x43};  // 10.5, 1.0, one byte of XRight
  decode_drhd(file, sizeof file, &h);
  EXPECT_EQ(h.ddth_XLeft, 10.5f);
  EXPECT_EQ(h.ddth_YTop, 1.0f);
  EXPECT_EQ(h.ddth_XRight, 400.0f);  // 100.0 is 0x42C80000; its first byte became 0x43
  EXPECT_EQ(h.ddth_YBot, 100.0f);
}

TEST(Chunks, DashIsPatternOneWithoutDashes) {
  UBYTE out[DR2D_DASH_SIZE];
  encode_dash(out, {1, 0});
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0, 1, 0, 0}));
  // Given only three of the four bytes, decoding still finds DashID, which lies in the first two.
  const Dr2dDash d = decode_dash(out, 3);
  EXPECT_EQ(d.DashID, 1);
  EXPECT_EQ(d.NumDashes, 0);
}

TEST(Chunks, CmapEntriesWithBytesOutsideTheDataReadAsZero) {
  // Seven bytes: two whole entries and the first byte of a third. Index 2 therefore keeps its red,
  // 0xAA, and reads green and blue as zero.
  const UBYTE cmap[] = {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80, 0xAA};
  struct Case {
    ULONG index, colour;
  } cases[] = {
      {0, 0xFF102030}, {1, 0xFFFF0080}, {2, 0xFFAA0000},  // partly outside
      {3, 0xFF000000}, {0xFFFF, 0xFF000000},            // wholly outside: black
  };
  for (const Case &c : cases) EXPECT_EQ(cmap_colour(cmap, sizeof cmap, c.index), c.colour) << c.index;
}

TEST(Chunks, EntriesAreIndicatorsByTheirBitsNotTheirFloat) {
  UBYTE e[DR2D_ENTRY_SIZE];
  encode_indicator(e, DR2D_IND_MOVETO);
  // An indicator is four 0xFF bytes followed by its flags. Read as a float those four bytes are a
  // NaN, which equals nothing, so the test has to be on the bits.
  EXPECT_EQ(Bytes(e, e + 8), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2}));
  Dr2dEntry d = decode_entry(e);
  EXPECT_TRUE(d.indicator);
  EXPECT_EQ(d.flags, 2u);

  encode_point(e, 2.0f, -6.5f);
  // 2.0 is 0x40000000 and -6.5 is 0xC0D00000; x comes first.
  EXPECT_EQ(Bytes(e, e + 8), (Bytes{0x40, 0, 0, 0, 0xC0, 0xD0, 0, 0}));
  d = decode_entry(e);
  EXPECT_FALSE(d.indicator);
  EXPECT_EQ(d.x, 2.0f);
  EXPECT_EQ(d.y, -6.5f);

  // Other NaN patterns are points whose x is NaN, not indicators.
  const UBYTE nan_point[8] = {0x7F, 0xC0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE};
  d = decode_entry(nan_point);
  EXPECT_FALSE(d.indicator);
  EXPECT_TRUE(std::isnan(d.x));
}

TEST(Chunks, PolyEntriesBeyondTheChunkArePointsAtZero) {
  // NumPoints 3, but the data holds one entry and half of the next.
  const UBYTE poly[] = {0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0x3F, 0x80, 0, 0};
  // The count is what the chunk states, not what its data can hold, so a loop up to it relies on
  // poly_entry coping with indices past the end.
  EXPECT_EQ(poly_count(poly, sizeof poly), 3);
  EXPECT_TRUE(poly_entry(poly, sizeof poly, 0).indicator);
  // Entry i starts at byte 2 + 8 * i. Entry 1 starts at 10 and the data ends at 14, so x is there
  // and y reads as zero; entry 2 would start at 18.
  const Dr2dEntry half = poly_entry(poly, sizeof poly, 1);
  EXPECT_FALSE(half.indicator);
  EXPECT_EQ(half.x, 1.0f);
  EXPECT_EQ(half.y, 0.0f);
  const Dr2dEntry missing = poly_entry(poly, sizeof poly, 2);
  EXPECT_FALSE(missing.indicator);
  EXPECT_EQ(missing.x, 0.0f);
  // One byte cannot hold the two-byte count, so there are no entries.
  EXPECT_EQ(poly_count(poly, 1), 0);
}

TEST(Chunks, ReaderWalksChunksPassingPadBytesAndStopsAtTheFormEnd) {
  // The size 28 is 4 for the type, 12 for NAME (8 of header, 3 of data, 1 of padding) and 12 for
  // DASH. The FORM thus ends at byte 36, just before the X bytes.
  const Bytes file = {'F', 'O', 'R', 'M', 0, 0, 0, 28, 'D', 'R', '2', 'D',
                      'N', 'A', 'M', 'E', 0, 0, 0, 3,  'a', 'b', 0,   0,  // pad byte
                      'D', 'A', 'S', 'H', 0, 0, 0, 4,  0,   1,   0,   0,
                      'X', 'X', 'X', 'X'};  // beyond the FORM
  const drawing_test::SavedFile f = drawing_test::decode_saved(file);
  ASSERT_TRUE(f.is_dr2d);
  EXPECT_EQ(f.formsize, 28u);
  EXPECT_EQ(f.ids(), (std::vector<std::string>{"NAME", "DASH"}));
  // The zero here is the third data byte; the pad byte after it is not part of the chunk.
  EXPECT_EQ(f.find("NAME")->data, (Bytes{'a', 'b', 0}));
  EXPECT_EQ(f.find("DASH")->data, (Bytes{0, 1, 0, 0}));

  const Bytes cut = {'F', 'O', 'R', 'M', 0, 0, 0, 40, 'D', 'R', '2', 'D', 'C', 'M', 'A', 'P', 0, 0, 0, 9, 1, 2};
  const drawing_test::SavedFile g = drawing_test::decode_saved(cut);
  ASSERT_EQ(g.chunks.size(), 1u);
  // A chunk cut off by the end of the file is still delivered: size keeps the 9 its header states,
  // while data holds just the 2 bytes present.
  EXPECT_EQ(g.chunks[0].size, 9u);
  EXPECT_EQ(g.chunks[0].data, (Bytes{1, 2}));

  const Bytes ilbm = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'};
  EXPECT_FALSE(drawing_test::decode_saved(ilbm).is_dr2d);
}
