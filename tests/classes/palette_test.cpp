// Colours through a DR2D save and load: a faithful drawing keeps every colour it uses; the
// platform's palette keeps 256 and saves the others as the nearest of those, and the class
// tells how many it did so (DDTA_ColoursApproximated).
#include <string>
#include "fixture.h"

namespace {

// Distinct colours: multiplying by an odd number permutes the 24-bit values.
ULONG colour(ULONG i) { return (i * 0x010203u + 0x123456u) & 0xFFFFFFu; }

std::string hex(ULONG c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06x", (unsigned)(c & 0xFFFFFF));
  return buf;
}

// shapes triangles, each filled with colour(2i) and outlined with colour(2i + 1); the last
// is filled with extra and outlined with colour(1) instead when extra is given.
std::string colourful(ULONG shapes, ULONG extra = DRAWING_NOCOLOUR) {
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
  for (ULONG i = 0; i < shapes; i++) {
    const bool last = i + 1 == shapes && extra != DRAWING_NOCOLOUR;
    svg += "<path d='M1 1 L9 1 L9 9 Z' fill='" + hex(last ? extra : colour(2 * i)) + "' stroke='" +
           hex(colour(last ? 1 : 2 * i + 1)) + "'/>";
  }
  return svg + "</svg>";
}

class Palette : public Classes {
 protected:
  // The colour records' (outline, fill) pairs, without the top byte.
  std::vector<std::pair<ULONG, ULONG>> colours(Object *o) {
    std::vector<std::pair<ULONG, ULONG>> out;
    eachRecord(o, [&](const ddtRecord &r) {
      const ddtAttr *a = r.ddtr_Attr;
      if (a && a->ddta_Type == DDTAT_COLOURS) out.push_back({a->ddta_Data & 0xFFFFFF, a->ddta_Data2 & 0xFFFFFF});
    });
    return out;
  }

  // Saves o as DR2D and loads the file again, faithful or not; nullptr when that failed.
  Object *throughDr2d(Object *o, bool faithful) {
    const std::string name = tempFile("", ".dr2d");
    BPTR fh = IDOS->Open(name.c_str(), MODE_NEWFILE);
    EXPECT_NE(fh, 0);
    struct dtWrite msg = {DTM_WRITE, nullptr, fh, DTWM_IFF, nullptr};
    EXPECT_EQ(IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg)), 1u);
    EXPECT_NE(IDOS->Close(fh), 0);
    Object *back = IDataTypes->NewDTObject(name.c_str(), DDTA_Faithful, faithful, TAG_END);
    EXPECT_NE(back, nullptr);
    if (back) {
      EXPECT_STREQ(OCLASS(back)->cl_ID, "dr2d.datatype");
    }
    return back;
  }

  ULONG approximated(Object *o) {
    IPTR n = 12345;
    EXPECT_EQ(IIntuition->GetAttr(DDTA_ColoursApproximated, o, &n), 1u);
    return (ULONG)n;
  }
};

}  // namespace

TEST_F(Palette, AFaithfulDrawingOf1200ColoursKeepsEveryOne) {
  Object *o = IDataTypes->NewDTObject(tempFile(colourful(600)).c_str(), DDTA_Faithful, TRUE, TAG_END);
  ASSERT_NE(o, nullptr);
  const auto original = colours(o);
  ASSERT_EQ(original.size(), 600u);
  Object *back = throughDr2d(o, true);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(approximated(o), 0u);
  EXPECT_TRUE(colours(back) == original);
  IDataTypes->DisposeDTObject(o);
  IDataTypes->DisposeDTObject(back);
}

// 128 shapes give 256 colours; the last shape's fill, a 257th, is nearly the first fill.
TEST_F(Palette, ThePlatformsPaletteSavesThe257thColourAsItsNearest) {
  const ULONG near_first = colour(0) ^ 0x000101;
  Object *o = IDataTypes->NewDTObject(tempFile(colourful(129, near_first)).c_str(), TAG_END);
  ASSERT_NE(o, nullptr);
  Object *back = throughDr2d(o, false);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(approximated(o), 1u);
  auto expected = colours(o);
  expected.back().second = colour(0);  // not black: the nearest colour the palette holds
  EXPECT_TRUE(colours(back) == expected);
  EXPECT_EQ(records(o)->dd_NumColours, 256);

  // A second save finds the same palette and counts again, from 0.
  Object *again = throughDr2d(o, false);
  EXPECT_EQ(approximated(o), 1u);
  for (Object *x : {o, back, again}) IDataTypes->DisposeDTObject(x);
}
