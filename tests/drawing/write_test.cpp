// DTM_WRITE against a recording iffparse that builds the file in memory.
#include <gtest/gtest.h>
#include "drawing_dr2d.h"
#include "drawing_fakes.h"

using drawing_test::entry_texts;
using drawing_test::fake_class;
using drawing_test::FakeSystem;
using drawing_test::SavedFile;
using drawing_test::TestDrawing;
using drawing_test::NONE;
using Bytes = std::vector<UBYTE>;
using Texts = std::vector<std::string>;

namespace {

// The handle 0x1234 belongs to no open file; the first test uses it to check that the message's
// handle reached the stream. The result is 1 for a drawing saved whole and 0 for a failure.
ULONG save(FakeSystem &sys, TestDrawing &d, ULONG mode = DTWM_IFF) {
  dtWrite msg = {DTM_WRITE, nullptr, (BPTR)0x1234, mode, nullptr};
  return write(&sys.base, fake_class(), d.object(), &msg);
}

// The expected bytes come from encode_drhd itself, so the tests check which box is saved, not how
// its numbers are encoded. Left and top are 0 wherever the drawing was laid out.
Bytes drhd_of(float w, float h) {
  UBYTE b[DR2D_DRHD_SIZE];
  encode_drhd(b, {0, 0, w, h});
  return Bytes(b, b + 16);
}

}  // namespace

TEST(Write, WritesHeaderChunksThenTheDrawingsChunks) {
  FakeSystem sys;
  // The first box is the layout, the second the drawing's own bounds: 320 / 160 and 200 / 100 give
  // a scale of 2, so (1,1) is saved as (2,2) and (4,4) as (8,8). The layout's offset of 5 must not
  // show in the points.
  TestDrawing d{{5, 5, 320, 200}, {0, 0, 160, 100}};
  d.data.dd_Name = const_cast<STRPTR>("ab");
  d.colours(0xFF0000FF, 0x00FF00).move(1, 1).line(2, 1).close();
  // Green was the fill above and is the outline here, so both use entry 0 and the palette needs
  // two entries, not three.
  d.colours(0x00FF00, NONE).move(3, 3).line(4, 4).end();
  EXPECT_EQ(save(sys, d), 1u);
  EXPECT_EQ(sys.write_stream, "1234");

  const SavedFile f = drawing_test::decode_saved(sys.file);
  ASSERT_TRUE(f.is_dr2d);
  EXPECT_EQ(f.formsize, sys.file.size() - 8);
  EXPECT_TRUE(sys.size_errors.empty());
  EXPECT_EQ(f.ids(), (Texts{"NAME", "ANNO", "DRHD", "DASH", "CMAP", "ATTR", "CPLY", "ATTR", "OPLY"}));
  EXPECT_EQ(f.find("NAME")->data, (Bytes{'a', 'b', 0}));
  const char anno[] = "Created by drawing.datatype";
  EXPECT_EQ(f.find("ANNO")->data, Bytes(anno, anno + 28));
  EXPECT_EQ(f.find("DRHD")->data, drhd_of(320, 200));  // the box, not the bounds
  EXPECT_EQ(f.find("DASH")->data, (Bytes{0, 1, 0, 0}));
  EXPECT_EQ(f.find("CMAP")->data, (Bytes{0, 0xFF, 0, 0, 0, 0xFF}));  // fill before outline
  EXPECT_EQ(f.find("ATTR")->data, (Bytes{1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0x3F, 0x80, 0, 0}));
  EXPECT_EQ(f.find("ATTR", 1)->data, (Bytes{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0}));
  EXPECT_EQ(entry_texts(*f.find("CPLY")), (Texts{"ind2", "(2,2)", "(4,2)"}));
  EXPECT_EQ(entry_texts(*f.find("OPLY")), (Texts{"ind2", "(6,6)", "(8,8)"}));
  EXPECT_EQ(sys.calls.back(), "FreeIFF");
  EXPECT_TRUE(sys.live.empty());
}

TEST(Write, OddSizesArePaddedAndANullNameIsOneZeroByte) {
  struct Case {
    STRPTR name;
    int colours;
    // A name takes its length plus a zero byte and a colour three bytes, so "odd" gives 4 and one
    // colour 3. Each row has one odd size of the two, which needs a pad byte that the chunk's own
    // size leaves out.
    ULONG name_size, cmap_size;
  } cases[] = {
      {nullptr, 0, 1, 0},
      {const_cast<STRPTR>("odd"), 1, 4, 3},
      {const_cast<STRPTR>("even"), 2, 5, 6},
  };
  for (const Case &c : cases) {
    FakeSystem sys;
    TestDrawing d{{0, 0, 10, 10}, {0, 0, 10, 10}};
    d.data.dd_Name = c.name;
    for (int i = 0; i < c.colours; i++) d.colours(NONE, 0x10 + i);
    save(sys, d);
    const SavedFile f = drawing_test::decode_saved(sys.file);
    EXPECT_EQ(f.formsize, sys.file.size() - 8);  // pad bytes counted in the FORM
    EXPECT_EQ(f.find("NAME")->size, c.name_size);
    EXPECT_EQ(f.find("CMAP")->size, c.cmap_size);
    EXPECT_EQ(f.ids().back(), c.colours ? "ATTR" : "CMAP");
  }
}

// The platform's palette keeps 256 colours, and a colour beyond them is saved as the nearest
// of those (index 0xFFFF, past the table, would read back black); a faithful palette keeps
// every colour. Grey i, then (1, 1, 0): nearest to grey 1.
TEST(Write, ThePaletteKeeps256ColoursOrAFaithfulDrawingsEveryColour) {
  struct Case {
    BOOL faithful;
    ULONG colours, cmap_size, last_index, approximated;
  } cases[] = {{FALSE, 257, 768, 1, 1}, {FALSE, 256, 768, 255, 0}, {TRUE, 1000, 3000, 999, 0}};
  for (const Case &c : cases) {
    FakeSystem sys;
    TestDrawing d{{0, 0, 10, 10}, {0, 0, 10, 10}};
    d.data.dd_Faithful = c.faithful;
    d.data.dd_Pool = sys.pool();
    // The old count must be replaced, not added to: the first row expects 1, not 8.
    d.data.dd_NumApproximated = 7;  // from an earlier save
    // Both multipliers are odd, so no two values of i used here give the same colour. At i = 256
    // the grey overflows: 256 * 0x010101 is 0x1010100, whose low 24 bits are 0x010100, the colour
    // a full palette must approximate.
    auto colour = [&](ULONG i) { return c.faithful ? i * 0x010203 & 0xFFFFFF : i * 0x010101 & 0xFFFFFF; };
    for (ULONG i = 0; i < c.colours; i++) d.colours(NONE, colour(i)).move(0, 0).line(1, 1).close();
    EXPECT_EQ(save(sys, d), 1u);
    const SavedFile f = drawing_test::decode_saved(sys.file);
    const auto &cmap = f.find("CMAP")->data;
    ASSERT_EQ(cmap.size(), c.cmap_size) << c.colours;
    for (ULONG i = 0; i + 1 < c.colours; i++) {
      ASSERT_EQ(decode_attr(f.find("ATTR", i)->data.data(), 14).FillValue, i) << c.colours;
      ASSERT_EQ(cmap_colour(cmap.data(), (ULONG)cmap.size(), i), 0xFF000000u | colour(i)) << i;
    }
    EXPECT_EQ(decode_attr(f.find("ATTR", c.colours - 1)->data.data(), 14).FillValue, c.last_index) << c.colours;
    EXPECT_EQ(d.data.dd_NumApproximated, c.approximated) << c.colours;
    EXPECT_EQ(d.data.dd_Approximated.cm_Size, 0u) << "the save's own map is given back";
  }
}

TEST(Write, FailuresGiveZeroAndAlwaysFreeTheHandle) {
  struct Case {
    const char *what;
    bool fail_alloc_iff, fail_open;
    const char *refused;
    unsigned fail_alloc;
    // The calls show what each failure has to undo: with no handle there is nothing to free, a
    // handle that did not open is freed but not closed, and an open one is closed before it is
    // freed.
    Texts iff_calls;
  } cases[] = {
      {"no handle", true, false, "", 0, {"AllocIFF"}},
      {"not opened", false, true, "", 0, {"AllocIFF", "InitIFFasDOS", "OpenIFF 1", "FreeIFF"}},
      {"no FORM", false, false, "FORM", 0, {"AllocIFF", "InitIFFasDOS", "OpenIFF 1", "CloseIFF", "FreeIFF"}},
      {"walker out of memory", false, false, "", 1,
       {"AllocIFF", "InitIFFasDOS", "OpenIFF 1", "CloseIFF", "FreeIFF"}},
  };
  for (const Case &c : cases) {
    FakeSystem sys;
    sys.fail_alloc_iff = c.fail_alloc_iff;
    sys.fail_open = c.fail_open;
    if (*c.refused) sys.refused = {c.refused};
    sys.fail_alloc = c.fail_alloc;
    TestDrawing d{{0, 0, 10, 10}, {0, 0, 10, 10}};
    d.move(1, 1).end();
    EXPECT_EQ(save(sys, d), 0u) << c.what;
    EXPECT_EQ(sys.calls_of({"AllocIFF", "InitIFFasDOS", "OpenIFF", "CloseIFF", "FreeIFF"}), c.iff_calls) << c.what;
    EXPECT_TRUE(sys.live.empty()) << c.what;
  }
}

TEST(Write, HeaderChunksThatCannotOpenAreLeftOutAndFailTheSave) {
  FakeSystem sys;
  sys.refused = {"NAME", "CMAP"};
  TestDrawing d{{0, 0, 10, 10}, {0, 0, 10, 10}};
  d.colours(NONE, 0x123456).move(1, 1).end();
  // A refused header chunk does not stop the save: the chunks after it are still written, and the
  // failure is reported in the result.
  EXPECT_EQ(save(sys, d), 0u);
  const SavedFile f = drawing_test::decode_saved(sys.file);
  EXPECT_EQ(f.ids(), (Texts{"ANNO", "DRHD", "DASH", "ATTR", "OPLY"}));
  EXPECT_EQ(d.data.dd_NumColours, 0);  // no CMAP, no palette
  EXPECT_EQ(decode_attr(f.find("ATTR")->data.data(), 14).FillValue, 0xFFFF);
}

TEST(Write, AnyChunkNotWrittenWholeFailsTheSave) {
  struct Case {
    const char *what;
    // These are the ids of the chunks whose data or closing fails. A row works only for a chunk
    // the drawing below produces: its open path gives an OPLY, but no CPLY.
    std::set<std::string> failed_writes, failed_pops;
  } cases[] = {
      {"NAME data", {"NAME"}, {}}, {"ANNO data", {"ANNO"}, {}}, {"DRHD data", {"DRHD"}, {}},
      {"DASH data", {"DASH"}, {}}, {"CMAP data", {"CMAP"}, {}}, {"ATTR data", {"ATTR"}, {}},
      {"OPLY data", {"OPLY"}, {}}, {"DASH closed", {}, {"DASH"}}, {"FORM size", {}, {"FORM"}},
  };
  for (const Case &c : cases) {
    FakeSystem sys;
    sys.failed_writes = c.failed_writes;
    sys.failed_pops = c.failed_pops;
    TestDrawing d{{0, 0, 10, 10}, {0, 0, 10, 10}};
    d.colours(NONE, 0x123456).move(1, 1).end();
    EXPECT_EQ(save(sys, d), 0u) << c.what;
    EXPECT_EQ(sys.calls_of({"CloseIFF", "FreeIFF"}), (Texts{"CloseIFF", "FreeIFF"})) << c.what;
    EXPECT_TRUE(sys.live.empty()) << c.what;
  }
}

TEST(Write, SavesAreRepeatableAndRawIsLikeIff) {
  // One drawing serves all three saves while each gets a new system, so anything a save left
  // behind in the drawing could change the next file.
  TestDrawing d{{0, 0, 64, 48}, {0, 0, 32, 24}};
  d.colours(0xFF, 0xFF00).move(1, 2).curve(3, 4, 5, 6, 7, 8).close().end();
  std::vector<Bytes> files;
  for (ULONG mode : {DTWM_IFF, DTWM_IFF, DTWM_RAW}) {
    FakeSystem sys;
    EXPECT_EQ(save(sys, d, mode), 1u);
    files.push_back(sys.file);
  }
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0], files[2]);
  // Still two after three saves: the palette is started afresh each time.
  EXPECT_EQ(d.data.dd_NumColours, 2);
}

TEST(Write, DrawingNeverLaidOutIsSavedAtItsOwnExtent) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 100.9f, 50}};
  d.move(10, 10).line(100, 50).end();
  save(sys, d);
  const SavedFile f = drawing_test::decode_saved(sys.file);
  // An empty layout falls back on the bounds, with 100.9 cut to 100.
  EXPECT_EQ(f.find("DRHD")->data, drhd_of(100, 50));
  // The points keep a scale of 1: scaling by 100 / 100.9 would have moved x = 100 to about 99.1.
  EXPECT_EQ(entry_texts(*f.find("OPLY")), (Texts{"ind2", "(10,10)", "(100,50)"}));
}
