// Strokes in the records: the line style record, dashes cut as geometry, non-scaling
// strokes, and markers drawn at the vertices of a path.
#include <gtest/gtest.h>
#include <cmath>
#include "front/geometry.h"
#include "recorder.h"

using front_test::doc;
using front_test::Case;
using front_test::check;
using front_test::records_of;

namespace {


// The records with the line style record spelt out (the recorder knows it as "attr?").
struct StyleRecorder : front_test::Recorder {
  // Types other than the line style go to the base recorder and keep its spelling, so expected
  // strings here can be mixed with those of the other tests.
  void attr(const ddtAttr &r) override {
    if (r.ddta_Type != DDTAT_LINESTYLE) return Recorder::attr(r);
    float limit;
    // The miter limit travels as the bit pattern of a float in an integer field. Copying the bytes
    // recovers it, where a cast would convert the integer's value instead.
    std::memcpy(&limit, &r.ddta_Data2, sizeof limit);
    // The cap sits in the low byte of ddta_Data and the join in the bits above it. A round cap
    // with a bevel join is 1 + (2 << 8) = 513, written "style 1 2", followed by the limit.
    add("style " + std::to_string(r.ddta_Data & 0xff) + " " + std::to_string(r.ddta_Data >> 8) + " " +
        front_test::num(limit));
  }
};

// A failed read returns its message in place of the records, so the comparison in the test fails
// with the reason in view.
std::string styled(const std::string &svg) {
  StyleRecorder r;
  const front::Result result = front::read(svg.data(), svg.size(), front::Options(), r);
  return result.ok() ? r.records : "error: " + result.message;
}

}  // namespace

// The expected strings pin both the content of the style record and its place, after the size and
// before the colours. No record means the outline still has the style in force at the start: butt
// cap, miter join, limit 4.
TEST(Strokes, LineStyleRecordsWhenAnOutlineDiffersFromButtMiterFour) {
  // The tag is left open on purpose; each case supplies its last attributes and the closing "/>".
  const char *line = "<path d=\"M0 0H10\" stroke=\"red\" fill=\"none\" ";
  struct {
    const char *what;
    std::string attrs;
    std::string records;
  } cases[] = {
      {"the start: no record", "/>", "size 0 100 0 100; colours ff0000 none; M 0 0; L 10 0; E"},
      {"round cap, bevel join", "stroke-linecap=\"round\" stroke-linejoin=\"bevel\"/>",
       "size 0 100 0 100; style 1 2 4; colours ff0000 none; M 0 0; L 10 0; E"},
      {"square cap, round join, a limit", "style=\"stroke-linecap:square;stroke-linejoin:round;stroke-miterlimit:2\"/>",
       "size 0 100 0 100; style 2 1 2; colours ff0000 none; M 0 0; L 10 0; E"},
      {"a limit below 1 and unknown keywords are ignored",
       "stroke-miterlimit=\"0.5\" stroke-linecap=\"pointy\" stroke-linejoin=\"miter-clip\"/>",
       "size 0 100 0 100; colours ff0000 none; M 0 0; L 10 0; E"},
  };
  for (const auto &c : cases) EXPECT_EQ(styled(doc(line + c.attrs)), c.records) << c.what;
  // Inherited; sent once while it holds, again when it changes back; a fill alone sends none.
  EXPECT_EQ(styled(doc("<g stroke-linecap=\"round\" stroke=\"red\"><path d=\"M0 0H1\"/><path d=\"M0 0H2\"/>"
                       "<path d=\"M0 0H3\" stroke-linecap=\"butt\"/><rect width=\"1\" height=\"1\" stroke=\"none\""
                       " stroke-linejoin=\"round\"/></g>")),
            "size 0 100 0 100; style 1 0 4; nonzero; colours ff0000 000000; M 0 0; L 1 0; E; colours ff0000 000000; "
            "M 0 0; L 2 0; E; style 0 0 4; colours ff0000 000000; M 0 0; L 3 0; E; colours none 000000; M 0 0; L 1 0; "
            "L 1 1; L 0 1; Z; E");
}

// The path is 10 units long, so positions along it can be read straight off as x. With "3 2" the
// period is 5: dashes cover 0 to 3 and 5 to 8, and the last gap ends exactly at 10. An offset of 4
// starts one unit before the end of a gap, so the first dash begins at 1; -1 is the same place in
// the period.
TEST(Strokes, DashesAreCutFromThePath) {
  const std::string line = "<path d=\"M0 0H10\" stroke=\"red\" fill=\"none\" ";
  // With no fill there is one shape per case, and its colours come before the cut steps. The last
  // check below has a fill too and spells out its own records.
  const std::string head = "size 0 100 0 100; colours ff0000 none; ";
  // The odd list 1 1 2 runs as 1 1 2 1 1 2, so dash and gap swap roles on the second pass: dashes
  // at 0-1, 2-4, 5-6 and 8-9. A pathLength of 20 on 10 real units halves the pattern to 1.5 and 1.
  // Percentages resolve against sqrt((100² + 100²) / 2) = 100, so 3% is 3.
  check({
      {"dashes and gaps", doc(line + "stroke-dasharray=\"3 2\"/>"),
       head + "M 0 0; L 3 0; M 5 0; L 8 0; E"},
      {"an odd list is repeated", doc(line + "stroke-dasharray=\"3\"/>"), head + "M 0 0; L 3 0; M 6 0; L 9 0; E"},
      {"commas, spaces and units", doc(line + "stroke-dasharray=\"1px, 1 ,2\"/>"),
       head + "M 0 0; L 1 0; M 2 0; L 4 0; M 5 0; L 6 0; M 8 0; L 9 0; E"},
      {"an offset moves the pattern on", doc(line + "stroke-dasharray=\"3 2\" stroke-dashoffset=\"4\"/>"),
       head + "M 1 0; L 4 0; M 6 0; L 9 0; E"},
      {"a negative offset moves it back", doc(line + "stroke-dasharray=\"3 2\" stroke-dashoffset=\"-1\"/>"),
       head + "M 1 0; L 4 0; M 6 0; L 9 0; E"},
      {"percentages of the viewport's diagonal", doc(line + "stroke-dasharray=\"3% 2%\"/>"),
       head + "M 0 0; L 3 0; M 5 0; L 8 0; E"},
      {"pathLength scales the pattern", doc(line + "stroke-dasharray=\"3 2\" pathLength=\"20\"/>"),
       head + "M 0 0; L 1.5 0; M 2.5 0; L 4 0; M 5 0; L 6.5 0; M 7.5 0; L 9 0; E"},
      {"a negative length: solid", doc(line + "stroke-dasharray=\"3 -2\"/>"), head + "M 0 0; L 10 0; E"},
      {"all zero: solid", doc(line + "stroke-dasharray=\"0 0\"/>"), head + "M 0 0; L 10 0; E"},
      {"none: solid", doc(line + "stroke-dasharray=\"none\"/>"), head + "M 0 0; L 10 0; E"},
      {"a dash of no length is a point", doc(line + "stroke-dasharray=\"0 4\"/>"),
       head + "M 0 0; L 0 0; M 4 0; L 4 0; M 8 0; L 8 0; E"},
  });
  // A dash runs round a corner, and over the start of a closed subpath as one dash; the fill
  // takes the whole path.
  check({
      {"round a corner and over the start",
       doc("<path d=\"M0 0H4V4H0Z\" stroke=\"red\" stroke-dasharray=\"6 2\" stroke-dashoffset=\"2\"/>"),
       "size 0 100 0 100; nonzero; colours none 000000; M 0 0; L 4 0; L 4 4; L 0 4; Z; E; "
       "colours ff0000 none; M 4 2; L 4 4; L 0 4; M 0 2; L 0 0; L 4 0; E"},
  });
}

TEST(Strokes, DashedCurvesStayCurvesOfTheRightLength) {
  // A quarter circle of radius 10 (length 15.708) in dashes of 5: three curves and a bit.
  front::Path path = {{front::Step::move, {{10, 0}}},
                      {front::Step::curve, {{10, 5.5228}, {5.5228, 10}, {0, 10}}}};
  front::Path dashes;
  // The arguments after the pattern are the offset and the bound on the work. This pattern stays
  // far below 1000, while the 0.001 pattern at the end would need about 15.708 / 0.002 = 7854
  // dashes and is refused.
  ASSERT_TRUE(front::dash_path(path, {5, 5}, 0, 1000, dashes));
  // Dashes cover 0 to 5 and 10 to 15 of the length; the remaining 0.708 falls in a gap. The
  // assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(dashes.size(), 4u);  // M C M C
  EXPECT_EQ(dashes[1].kind, front::Step::curve);
  // Each dash 5 long: its end 5 / 10 radians round the circle from its start.
  auto on_circle = [](front::Point p, double radians) {
    // The tolerance leaves room for two approximations: a cubic is not an exact circle, and the
    // arc length is found numerically.
    EXPECT_NEAR(p.x, 10 * std::cos(radians), 0.02);
    EXPECT_NEAR(p.y, 10 * std::sin(radians), 0.02);
  };
  // A curve keeps its end in p[2], after two control points, while a move has its point in p[0].
  // The second dash starts at length 10, which is 1.0 radian, and ends at 15, which is 1.5.
  on_circle(dashes[1].p[2], 0.5);
  on_circle(dashes[2].p[0], 1.0);
  on_circle(dashes[3].p[2], 1.5);
  // Past the bound: refused, the outline solid.
  EXPECT_FALSE(front::dash_path(path, {0.001, 0.001}, 0, 1000, dashes));
}

TEST(Strokes, NonScalingStrokesKeepTheirWidthInTheDrawingsUnits) {
  // For scale(8, 2) the width takes the geometric mean of the factors: 2 * sqrt(8 * 2) = 8. The
  // pen carries what is left, 8 / 4 = 2 and 2 / 4 = 0.5. A rotation with an equal scale leaves
  // nothing over, so no pen is sent.
  check({
      {"scaled", doc("<path d=\"M0 0H1\" stroke=\"red\" stroke-width=\"2\" transform=\"scale(3)\"/>"),
       "size 0 100 0 100; width 6; nonzero; colours ff0000 000000; M 0 0; L 3 0; E"},
      {"not scaled", doc("<path d=\"M0 0H1\" stroke=\"red\" stroke-width=\"2\" transform=\"scale(3)\" "
                         "vector-effect=\"non-scaling-stroke\"/>"),
       "size 0 100 0 100; width 2; nonzero; colours ff0000 000000; M 0 0; L 3 0; E"},
      {"stretched: a pen of the transform's shape", doc("<path d=\"M0 0H1\" stroke=\"red\" stroke-width=\"2\" transform=\"scale(8, 2)\"/>"),
       "size 0 100 0 100; width 8; pen 2 0; pen 0 0.5; nonzero; colours ff0000 000000; M 0 0; L 8 0; E"},
      {"turned and scaled: round", doc("<path d=\"M0 0H1\" stroke=\"red\" stroke-width=\"2\" transform=\"rotate(90) scale(3)\"/>"),
       "size 0 100 0 100; width 6; nonzero; colours ff0000 000000; M 0 0; L 0 3; E"},
  });
}

TEST(Strokes, MarkersAreDrawnAtTheVerticesOfAPath) {
  // A marker of a unit square at its viewport's origin, 2 by 2 units of a stroke width of 1.
  const std::string marker = "<marker id=\"m\" markerWidth=\"2\" markerHeight=\"2\" ";
  // It begins with ">" because the marker tag above is left open, letting a case put refX, orient
  // or markerUnits in between.
  const std::string square = "><rect width=\"1\" height=\"1\" fill=\"blue\"/></marker>";
  const std::string path = "<path d=\"M10 10H20V30\" fill=\"none\" stroke=\"red\" ";
  // The path's own shape comes first and its markers follow. The vertices are (10,10), (20,10) and
  // (20,30).
  const std::string head = "size 0 100 0 100; colours ff0000 none; M 10 10; L 20 10; L 20 30; E; ";
  // Corners are given in drawing order, so a turned marker shows as a different sequence and not
  // just a moved box. The "nonzero" belongs to the first filled shape of a document; it then stays
  // in force, which is why further markers are written out below without it.
  auto at = [](const std::string &x, const std::string &y, const std::string &x2, const std::string &y2,
               const std::string &x3, const std::string &y3, const std::string &x4, const std::string &y4) {
    return "nonzero; colours none 0000ff; M " + x + " " + y + "; L " + x2 + " " + y2 + "; L " + x3 + " " + y3 +
           "; L " + x4 + " " + y4 + "; Z; E";
  };
  // With stroke width 2 the unit square becomes 2 by 2, and the reference point (1,1) lands on the
  // vertex: the corner is at 20 - 2, 30 - 2 = (18,28). With userSpaceOnUse a stroke width of 5
  // changes nothing. The viewBox of 10 mapped into 2 scales by 0.2, so a side of 5 becomes 1.
  check({
      {"start, mid and end", doc(marker + square + path + "marker-start=\"url(#m)\" marker-mid=\"url(#m)\" marker-end=\"url(#m)\"/>"),
       head + at("10", "10", "11", "10", "11", "11", "10", "11") + "; colours none 0000ff; M 20 10; L 21 10; L 21 11; L 20 11; Z; E"
              "; colours none 0000ff; M 20 30; L 21 30; L 21 31; L 20 31; Z; E"},
      {"the end alone, scaled by the stroke width, at refX/refY",
       doc(marker + "refX=\"1\" refY=\"1\"" + square + path + "stroke-width=\"2\" marker-end=\"url(#m)\"/>"),
       "size 0 100 0 100; width 2; colours ff0000 none; M 10 10; L 20 10; L 20 30; E; " +
           at("18", "28", "20", "28", "20", "30", "18", "30")},
      {"userSpaceOnUse, orient auto along the last segment (down: 90 degrees)",
       doc(marker + "markerUnits=\"userSpaceOnUse\" orient=\"auto\"" + square + path +
           "stroke-width=\"5\" marker-end=\"url(#m)\"/>"),
       "size 0 100 0 100; width 5; colours ff0000 none; M 10 10; L 20 10; L 20 30; E; " +
           at("20", "30", "20", "31", "19", "31", "19", "30")},
      {"auto-start-reverse turns the start round", doc(marker + "orient=\"auto-start-reverse\"" + square + path +
                                                       "marker-start=\"url(#m)\"/>"),
       head + at("10", "10", "9", "10", "9", "9", "10", "9")},
      {"an angle", doc(marker + "orient=\"90deg\"" + square + path + "marker-start=\"url(#m)\"/>"),
       head + at("10", "10", "10", "11", "9", "11", "9", "10")},
      {"a viewBox maps into markerWidth by markerHeight",
       doc(marker + "viewBox=\"0 0 10 10\"><rect width=\"5\" height=\"5\" fill=\"blue\"/></marker>" + path +
           "marker-start=\"url(#m)\"/>"),
       head + at("10", "10", "11", "10", "11", "11", "10", "11")},
      {"the marker shorthand in a sheet", doc("<style>path { marker: url(#m) }</style>" + marker + square +
                                              "<path d=\"M10 10H20\" fill=\"none\" stroke=\"red\"/>"),
       "size 0 100 0 100; colours ff0000 none; M 10 10; L 20 10; E; " + at("10", "10", "11", "10", "11", "11", "10", "11") +
           "; colours none 0000ff; M 20 10; L 21 10; L 21 11; L 20 11; Z; E"},
      {"no markers on a rect, nor from a reference to no marker",
       doc(marker + square + "<rect width=\"5\" height=\"5\" fill=\"none\" stroke=\"red\" marker-start=\"url(#m)\"/>" +
           path + "marker-start=\"url(#nothing)\"/>"),
       "size 0 100 0 100; colours ff0000 none; M 0 0; L 5 0; L 5 5; L 0 5; Z; E; colours ff0000 none; M 10 10; L 20 10; "
       "L 20 30; E"},
  });
}

TEST(Strokes, MarkerVerticesAndTheirDirections) {
  using front::Vertex;
  // An arc cut into several cubics is one segment: no mid vertex inside it.
  front::Path path;
  // The arc is a half circle from (0,0) to (0,20), more than one cubic can follow closely, so the
  // parsed path holds more steps than the data has segments.
  ASSERT_TRUE(front::parse_path_data("M0 0 A10 10 0 1 1 0 20 L 10 20 Z", path));
  std::vector<Vertex> v;
  front::marker_vertices(path, v);
  // Counting the arc's cubics separately would give more than four here, and a marker-mid would
  // appear in the middle of the curve.
  ASSERT_EQ(v.size(), 4u);  // start, end of the arc, end of the line, the close
  EXPECT_EQ(v[0].kind, Vertex::start);
  EXPECT_EQ(v[1].kind, Vertex::mid);
  EXPECT_EQ(v[3].kind, Vertex::end);
  EXPECT_NEAR(v[1].at.y, 20, 1e-9);
  // The close's vertex is the start's corner: the closing line in, the first segment out.
  EXPECT_NEAR(front::auto_angle(v[3]), front::auto_angle(v[0]), 1e-9);
  // A right turn from east to south bisects at 45 degrees.
  front::Path corner;
  ASSERT_TRUE(front::parse_path_data("M0 0H10V10", corner));
  // The vector still holds the four vertices of the first path. The count of three below therefore
  // also checks that the call replaces the contents; appending would give seven.
  front::marker_vertices(corner, v);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(front::auto_angle(v[0]), 0, 1e-9);
  // The mid vertex averages the directions in and out, (0 + 90) / 2. The two ends have a single
  // segment each and take its direction. Angles are in degrees, and positive turns towards +y,
  // which is down.
  EXPECT_NEAR(front::auto_angle(v[1]), 45, 1e-9);
  EXPECT_NEAR(front::auto_angle(v[2]), 90, 1e-9);
}

TEST(Strokes, MarkersThatDrawThemselvesAreRefused) {
  front_test::Recorder r;
  records_of(doc("<marker id=\"m\"><path d=\"M0 0H1\" stroke=\"red\" marker-end=\"url(#m)\"/></marker>"
                 "<path d=\"M0 0H10\" stroke=\"red\" marker-end=\"url(#m)\"/>"),
             &r);
  // The outer path starts the marker, whose own path asks for the same marker while it is still
  // being drawn. That inner request is refused and counted once, which also shows that the
  // recursion stops at the first level.
  EXPECT_EQ(r.diagnostics[front::Diagnostic::use_cycle], 1);
}

TEST(Strokes, AMarkerIsClippedToItsViewportUnlessItsOverflowIsVisible) {
  // A triangle reaching past a marker viewport of 10 by 10 at (20, 20).
  const std::string content = "markerWidth=\"10\" markerHeight=\"10\" markerUnits=\"userSpaceOnUse\">"
                              "<path d=\"M0 0L20 20L0 15z\" fill=\"green\"";
  // The path has no stroke, yet its end marker is still drawn. The end at (20,20) becomes the
  // origin of the marker's viewport.
  const std::string path = "<path d=\"M0 0L20 20\" marker-end=\"url(#m)\"/>";
  const std::string head = "size 0 100 0 100; nonzero; colours none 000000; M 0 0; L 20 20; E; ";
  // The triangle's edge y = x leaves the viewport at (10,10), and its lower edge lies wholly below
  // y = 10, so the cut leaves (0,0), (10,10), (0,10). Turned by 90 degrees, (x, y) goes to (-y,
  // x), which puts those corners at (20,20), (10,30) and (10,20).
  check({
      {"the fill cut to the viewport", doc("<marker id=\"m\" " + content + "/></marker>" + path),
       head + "colours none 008000; M 20 20; L 30 30; L 20 30; Z; E"},
      {"overflow visible: whole", doc("<marker id=\"m\" overflow=\"visible\" " + content + "/></marker>" + path),
       head + "colours none 008000; M 20 20; L 40 40; L 20 35; Z; E"},
      {"turned with orient: the viewport turns too",
       doc("<marker id=\"m\" orient=\"90\" " + content + "/></marker>" + path),
       head + "colours none 008000; M 20 20; L 10 30; L 10 20; Z; E"},
  });
  // An outline is not cut: drawn whole, and said to be.
  front_test::Recorder r;
  records_of(doc("<marker id=\"m\" " + content + " stroke=\"red\"/></marker>" + path), &r);
  EXPECT_EQ(r.diagnostics[front::Diagnostic::marker], 1);
  // A search is enough here, because the point is the outline: it is sent as a shape without fill
  // and keeps the corners (40,40) and (20,35), which lie outside the viewport.
  EXPECT_NE(r.records.find("colours ff0000 none; M 20 20; L 40 40; L 20 35; Z; E"), std::string::npos) << r.records;
}
