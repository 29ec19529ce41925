// The walker in save mode: entries and chunks, the point limit, failures.
#include <gtest/gtest.h>
#include <functional>
#include "drawing_dr2d.h"
#include "drawing_fakes.h"

using drawing_test::entry_texts;
using drawing_test::FakeSystem;
using drawing_test::SavedFile;
using drawing_test::TestDrawing;
using drawing_test::NONE;
using Texts = std::vector<std::string>;

namespace {

// Runs the walker inside a FORM on the fake writer and returns the file and the result.
SavedFile save_walk(FakeSystem &sys, TestDrawing &d, LONG *result = nullptr) {
  // A null RastPort together with an IFF handle puts the walker in save mode. The FORM has to be
  // open before the walk, because the walker pushes its chunks inside it, and popped again before
  // the bytes are decoded.
  IFFHandle iff{};
  sys.iffparse.PushChunk(&iff, ID_DR2D, ID_FORM, IFFSIZE_UNKNOWN);
  const LONG r = render_object(&sys.base, &d.data, nullptr, &iff);
  if (result) *result = r;
  sys.iffparse.PopChunk(&iff);
  return drawing_test::decode_saved(sys.file);
}

// Each chunk as its ID followed by its entries.
std::vector<Texts> chunk_texts(const SavedFile &f) {
  std::vector<Texts> out;
  for (const auto &c : f.chunks) {
    Texts t = {c.id};
    // Only polygon chunks hold entries that can be listed. An ATTR is reduced to its ID, so cases
    // compare the order of chunks without fixing the contents of the colours.
    if (c.id == "CPLY" || c.id == "OPLY")
      for (const std::string &e : entry_texts(c)) t.push_back(e);
    out.push_back(t);
  }
  return out;
}

}  // namespace

// A polygon entry is a point or an indicator: ind2 precedes a run of line points, ind1 the four
// points of a curve, whose first repeats the point the pen stands at. In the first case 200/100
// and 150/50 give scales 2 and 3, so (1,2) is saved as (2,6). The close adds no point, it only
// makes the chunk a CPLY.
TEST(SaveWalk, StepsBecomeEntriesAndChunks) {
  struct Case {
    const char *what;
    IBox box;
    std::function<void(TestDrawing &)> build;
    std::vector<Texts> chunks;
  } cases[] = {
      {"scaled 2 by 3, closed", {0, 0, 200, 150}, [](TestDrawing &d) { d.move(1, 2).line(3, 4).close(); },
       {{"CPLY", "ind2", "(2,6)", "(6,12)"}}},
      {"curve from the current point", {0, 0, 100, 50},
       [](TestDrawing &d) { d.move(1, 1).curve(2, 2, 3, 3, 4, 4).close(); },
       {{"CPLY", "ind2", "(1,1)", "ind1", "(1,1)", "(2,2)", "(3,3)", "(4,4)"}}},
      {"open path, then close and end", {0, 0, 100, 50},
       [](TestDrawing &d) { d.move(1, 1).line(2, 2).end().move(3, 3).line(4, 4).close().end(); },
       {{"OPLY", "ind2", "(1,1)", "(2,2)"}, {"CPLY", "ind2", "(3,3)", "(4,4)"}}},
      {"never ended", {0, 0, 100, 50}, [](TestDrawing &d) { d.move(1, 1).line(2, 2); },
       {{"OPLY", "ind2", "(1,1)", "(2,2)"}}},
      {"colours do not end a chunk; unknown records are not saved", {0, 0, 100, 50},
       [](TestDrawing &d) { d.move(1, 1).colours(NONE, NONE).attr(1, 0, 0).step(3, 9, 9).line(2, 2).end(); },
       {{"ATTR"}, {"OPLY", "ind2", "(1,1)", "(2,2)"}}},
      {"a curve after an end starts at the end's point", {0, 0, 100, 50},
       [](TestDrawing &d) { d.move(1, 1).line(2, 2).end().curve(3, 3, 4, 4, 5, 5).end(); },
       {{"OPLY", "ind2", "(1,1)", "(2,2)"}, {"OPLY", "ind1", "(2,2)", "(3,3)", "(4,4)", "(5,5)"}}},
      {"empty drawing", {0, 0, 100, 50}, [](TestDrawing &) {}, {}},
  };
  for (const Case &c : cases) {
    FakeSystem sys;
    TestDrawing d{c.box, {0, 0, 100, 50}};
    c.build(d);
    LONG result = 0;
    const SavedFile f = save_walk(sys, d, &result);
    EXPECT_EQ(result, 1) << c.what;
    EXPECT_EQ(chunk_texts(f), c.chunks) << c.what;
    EXPECT_TRUE(sys.live.empty()) << c.what;
  }
}

TEST(SaveWalk, LongPathIsSplitIntoChunksWithoutLosingAPoint) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 50}, {0, 0, 100, 50}};
  d.move(0, 0);
  // At scale 1 the coordinates are saved unchanged, and x grows by one each step, so a lost or
  // repeated point can be told by its x alone.
  for (int i = 1; i <= 3000; i++) d.line((float)i, 0);
  d.end().move(7, 7).line(8, 8).end();  // records after the long path are saved too
  LONG result = 0;
  const SavedFile f = save_walk(sys, d, &result);
  EXPECT_EQ(result, 1);

  std::vector<float> xs;
  size_t opened = 0;
  for (const auto &c : f.chunks) {
    ASSERT_EQ(c.id, "OPLY");
    const UWORD n = poly_count(c.data.data(), (ULONG)c.data.size());
    EXPECT_LE(n, 2043);
    // Two bytes of count, then eight for each entry. Indicators are counted as entries too, so
    // they use up part of the limit of 2043.
    EXPECT_EQ(c.size, 2u + 8u * n);
    const Texts t = entry_texts(c);
    // The first chunk has no predecessor, and the one at (7,7) is a path of its own; the long path
    // stays at y 0 and cannot contain that point. The increment makes `opened` one more than this
    // chunk's index, so the previous chunk is at `opened - 2`.
    if (opened++ == 0 || t[1] == "(7,7)") continue;
    // A continuation starts again where the previous chunk ended.
    EXPECT_EQ(t[0], "ind2");
    EXPECT_EQ(t[1], entry_texts(f.chunks[opened - 2]).back());
  }
  for (const auto &c : f.chunks)
    for (ULONG i = 0; i < poly_count(c.data.data(), (ULONG)c.data.size()); i++) {
      const Dr2dEntry e = poly_entry(c.data.data(), (ULONG)c.data.size(), i);
      // Skipping an x equal to the last one drops the point repeated at each split, so the joined
      // chunks should give 0 to 3000 once each, then 7 and 8.
      if (!e.indicator && (xs.empty() || xs.back() != e.x)) xs.push_back(e.x);
    }
  ASSERT_EQ(xs.size(), 3001u + 2u);
  for (int i = 0; i <= 3000; i++) ASSERT_EQ(xs[i], (float)i);
  // 3001 points do not fit in one chunk of 2043 entries, so the long path takes at least two and
  // the short path one more.
  EXPECT_GE(f.chunks.size(), 3u);
  EXPECT_EQ(entry_texts(f.chunks.back()), (Texts{"ind2", "(7,7)", "(8,8)"}));
}

// A reader closes a CPLY to the first point of that same chunk, which after a split is no longer
// the subpath's start. Both parts are therefore OPLY, and the closing line is saved as a real
// point. The start (5,5) is the only point off y 1, so it cannot be mistaken for another.
TEST(SaveWalk, SplitClosedPathDrawsItsClosingLineOut) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 50}, {0, 0, 100, 50}};
  d.move(5, 5);
  for (int i = 1; i <= 2100; i++) d.line((float)i, 1);
  d.close().end();
  const SavedFile f = save_walk(sys, d);
  ASSERT_EQ(f.ids(), (Texts{"OPLY", "OPLY"}));
  const Texts last = entry_texts(f.chunks[1]);
  EXPECT_EQ(last.front(), "ind2");
  EXPECT_EQ(last.back(), "(5,5)");  // the line back to the subpath's start
  EXPECT_EQ(last[last.size() - 2], "(2100,1)");
}

TEST(SaveWalk, AFaithfulShapeKeepsItsHolesInItsChunk) {
  // An outline of 2100 points with a hole after it: readers fill a chunk by parity alone,
  // so the hole must share the outline's chunk (the platform's save splits it at 2039).
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 50}, {0, 0, 100, 50}};
  d.data.dd_Faithful = TRUE;
  d.colours(DRAWING_NOCOLOUR, 0xFF0000);
  d.move(0, 0);
  // Dividing by 21 spreads the 2100 points over x 0 to 100, the width of the drawing.
  for (int i = 1; i <= 2100; i++) d.line(float(i) / 21.0f, 0);
  d.line(100, 50).line(0, 50).close();
  d.move(40, 20).line(60, 20).line(60, 30).line(40, 30).close().end();
  LONG result = 0;
  const SavedFile f = save_walk(sys, d, &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(f.ids(), (Texts{"ATTR", "CPLY"}));
  const Texts t = entry_texts(f.chunks[1]);
  // The outline has 1 + 2100 + 2 = 2103 points, with one indicator before and one closing point
  // after. The hole adds an indicator, four points and its closing point.
  EXPECT_EQ(t.size(), 1u + 2103u + 1u + 6u) << "the outline, its closing point, then the hole";
  EXPECT_EQ((Texts(t.end() - 6, t.end())), (Texts{"ind2", "(40,20)", "(60,20)", "(60,30)", "(40,30)", "(40,20)"}));
}

// Each set names the chunk IDs whose push, write or pop fails. A refused chunk is absent from the
// file, a failed write leaves its ID without entries, and a failed pop leaves the contents
// readable; in each case the result is 0.
TEST(SaveWalk, ChunksNotWrittenWholeAreLeftOutAndFailTheSave) {
  struct Case {
    const char *what;
    std::set<std::string> refused, failed_writes, failed_pops;
    std::vector<Texts> chunks;
  } cases[] = {
      {"refused", {"ATTR", "CPLY"}, {}, {}, {{"OPLY", "ind2", "(3,3)"}}},
      {"a write fails", {}, {"CPLY"}, {}, {{"ATTR"}, {"CPLY"}, {"OPLY", "ind2", "(3,3)"}}},
      {"a close fails", {}, {}, {"ATTR"}, {{"ATTR"}, {"CPLY", "ind2", "(1,1)", "(2,2)"}, {"OPLY", "ind2", "(3,3)"}}},
      {"only the last chunk fails", {}, {"OPLY"}, {},
       {{"ATTR"}, {"CPLY", "ind2", "(1,1)", "(2,2)"}, {"OPLY"}}},
  };
  for (const Case &c : cases) {
    FakeSystem sys;
    sys.refused = c.refused;
    sys.failed_writes = c.failed_writes;
    sys.failed_pops = c.failed_pops;
    TestDrawing d{{0, 0, 100, 50}, {0, 0, 100, 50}};
    d.colours(NONE, 0xFF).move(1, 1).line(2, 2).close().move(3, 3).end();
    LONG result = 1;
    const SavedFile f = save_walk(sys, d, &result);
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(chunk_texts(f), c.chunks) << c.what;  // the walk goes on after a failure
    EXPECT_TRUE(sys.live.empty()) << c.what;
  }
}

// Unlike a failed chunk, a failed allocation stops the walk. `fail` is the number of the
// allocation that fails, counted from 1. With 3, the closed path at (1,1) is already written when
// the second colours record fails, so the pending (2,2) and the later line to (3,3) never reach
// the file.
TEST(SaveWalk, OutOfMemoryEndsTheSaveWithZero) {
  struct Case {
    unsigned fail;
    std::vector<Texts> chunks;
  } cases[] = {
      {1, {}},                          // the point buffer: nothing written
      {3, {{"ATTR"}, {"CPLY", "ind2", "(1,1)"}}},  // the second ATTR block: pending entries dropped
  };
  for (const Case &c : cases) {
    FakeSystem sys;
    sys.fail_alloc = c.fail;
    TestDrawing d{{0, 0, 100, 50}, {0, 0, 100, 50}};
    d.colours(NONE, NONE).move(1, 1).close().move(2, 2).colours(NONE, NONE).line(3, 3).end();
    LONG result = 1;
    const SavedFile f = save_walk(sys, d, &result);
    EXPECT_EQ(result, 0) << c.fail;
    EXPECT_EQ(chunk_texts(f), c.chunks) << c.fail;
    EXPECT_TRUE(sys.live.empty()) << c.fail;
  }
}
