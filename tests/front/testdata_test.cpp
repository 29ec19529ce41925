// Real documents: libsvgtiny's test drawings and its fuzzing finds, read whole.
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "recorder.h"
extern "C" {
#include <svgtiny.h>
}

namespace {

std::string slurp(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Checks the shape of the record stream as it arrives: one size record first, every
// coordinate finite, and every shape's steps ending with END before the next shape.
struct Checker : front::Sink {
  int sizes = 0, shapes = 0;
  bool in_shape = false;
  bool stepped = false;  // a step of the shape has come
  std::vector<std::string> faults;
  std::vector<std::pair<ULONG, ULONG>> colours;  // stroke, fill of each shape
  std::vector<std::vector<float>> points;        // the coordinates of each shape

  void size(const ddtSize &r) override {
    if (sizes++ || shapes) faults.push_back("size record not first or not alone");
    if (!std::isfinite(r.ddts_Right) || !std::isfinite(r.ddts_Bottom)) faults.push_back("size not finite");
  }
  void attr(const ddtAttr &r) override {
    // A shape's gradients follow its colours, before its steps.
    const bool gradient = r.ddta_Type >= DDTAT_GRADIENT && r.ddta_Type <= DDTAT_GRADIENTSTOP;
    if (in_shape && (stepped || !gradient)) faults.push_back("attribute inside a shape");
    if (!in_shape && gradient) faults.push_back("gradient outside a shape");
    if (r.ddta_Type == DDTAT_COLOURS) {
      in_shape = true;
      stepped = false;
      shapes++;
      colours.push_back({r.ddta_Data, r.ddta_Data2});
      points.emplace_back();
    }
  }
  void poly(const ddtPolygon &r) override {
    if (!in_shape) faults.push_back("step outside a shape");
    stepped = true;
    if (r.ddtp_Type == DDTP_END) {
      in_shape = false;
      return;
    }
    const int n = r.ddtp_Type == DDTP_CURVE ? 6 : r.ddtp_Type == DDTP_CLOSE ? 0 : 2;
    const float v[6] = {r.ddtp_PosX, r.ddtp_PosY, r.ddtp_PosX2, r.ddtp_PosY2, r.ddtp_PosX3, r.ddtp_PosY3};
    for (int i = 0; i < n; i++) {
      if (!std::isfinite(v[i])) faults.push_back("coordinate not finite");
      if (!points.empty()) points.back().push_back(v[i]);
    }
  }
  void diagnostic(front::Diagnostic, const char *) override {}
};

TEST(TestData, EveryDocumentGivesWellFormedRecords) {
  size_t files = 0;
  for (const char *folder : {"data", "ns-afl-svg"}) {
    const std::filesystem::path dir = std::filesystem::path(DRAWDT_TESTDATA) / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
      const std::string bytes = slurp(entry.path());
      Checker c;
      const front::Result r = front::read(bytes.data(), bytes.size(), front::Options(), c);
      files++;
      if (!r.ok()) {
        EXPECT_FALSE(r.message.empty()) << entry.path();
        continue;
      }
      EXPECT_EQ(c.sizes, 1) << entry.path();
      EXPECT_FALSE(c.in_shape) << entry.path() << ": the last shape has no END";
      EXPECT_TRUE(c.faults.empty()) << entry.path() << ": " << c.faults.front();
    }
  }
  if (files == 0) GTEST_SKIP() << "no test data under " << DRAWDT_TESTDATA;
}

TEST(TestData, TheTigerAsLibsvgtinyReadsIt) {
  // The tiger uses only what both readers read alike (groups, transforms, style attributes,
  // paths): the same shapes, colours and points.
  const std::string bytes = slurp(std::filesystem::path(DRAWDT_TESTDATA) / "data" / "tiger.svg");
  if (bytes.empty()) GTEST_SKIP() << "no tiger.svg";
  Checker ours;
  ASSERT_TRUE(front::read(bytes.data(), bytes.size(), front::Options(), ours).ok());
  svgtiny_diagram *d = svgtiny_create();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(svgtiny_parse(d, bytes.data(), bytes.size(), "", 1000, 1000), svgtiny_OK);
  ASSERT_EQ(static_cast<unsigned>(ours.shapes), d->shape_count);
  for (unsigned i = 0; i < d->shape_count; i++) {
    const svgtiny_shape &s = d->shape[i];
    EXPECT_EQ(ours.colours[i].first, static_cast<ULONG>(s.stroke)) << "shape " << i;
    EXPECT_EQ(ours.colours[i].second, static_cast<ULONG>(s.fill)) << "shape " << i;
    std::vector<float> theirs;
    for (unsigned j = 0; j < s.path_length;) {
      const int code = static_cast<int>(s.path[j]);
      const unsigned n = code == svgtiny_PATH_BEZIER ? 6 : code == svgtiny_PATH_CLOSE ? 0 : 2;
      for (unsigned k = 1; k <= n; k++) theirs.push_back(s.path[j + k]);
      j += n + 1;
    }
    ASSERT_EQ(ours.points[i].size(), theirs.size()) << "shape " << i;
    for (size_t k = 0; k < theirs.size(); k++) ASSERT_NEAR(ours.points[i][k], theirs[k], 1e-3) << "shape " << i;
  }
  svgtiny_free(d);
}

}  // namespace
