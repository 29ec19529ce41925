// The conversion of libsvgtiny's shapes into drawing records, with the superclass
// replaced by a recorder of the messages it receives.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include <datatypes/drawingclass.h>
#include "class.h"
extern "C" {
#include <svgtiny.h>
}

namespace {

// Feeds hand-made libsvgtiny diagrams to convert_diagram and compares the messages it sends to its
// superclass. Converter puts record_super behind IDoSuperMethodA, where each message is flattened
// into a Sent and added to the shared list sent; convert wraps the shapes in a diagram and starts
// the conversion. SetUp empties the list before a test but convert does not, so a test that
// converts twice must clear it in between.
struct Sent {
  ULONG method, type;
  float v[6];
};
std::vector<Sent> sent;

IPTR record_super(struct Interface *, Class *, Object *, Msg msg) {
  // Values that a message does not use stay zero, so a test can compare all six without knowing
  // the method.
  Sent s = {msg->MethodID, 0, {}};
  if (msg->MethodID == DDTM_SETSIZE) {
    auto *m = reinterpret_cast<ddtSize *>(msg);
    s.v[0] = m->ddts_Left, s.v[1] = m->ddts_Right, s.v[2] = m->ddts_Top, s.v[3] = m->ddts_Bottom;
  } else if (msg->MethodID == DDTM_ADDATTR) {
    auto *m = reinterpret_cast<ddtAttr *>(msg);
    s.type = m->ddta_Type;
    // A line width travels as the bits of a float in an integer field, so it is copied and not
    // converted: 3.0 would otherwise read as 1077936128.
    if (m->ddta_Type == DDTAT_LINEWIDTH) std::memcpy(&s.v[0], &m->ddta_Data, sizeof(float)), s.v[1] = (float)m->ddta_Data2;
    else s.v[0] = (float)m->ddta_Data, s.v[1] = (float)m->ddta_Data2;
  } else if (msg->MethodID == DDTM_ADDPOLY) {
    auto *m = reinterpret_cast<ddtPolygon *>(msg);
    s.type = m->ddtp_Type;
    // Close and end steps leave v at zero, whatever their coordinates hold.
    if (m->ddtp_Type == DDTP_MOVE || m->ddtp_Type == DDTP_LINE) s.v[0] = m->ddtp_PosX, s.v[1] = m->ddtp_PosY;
    // Relies on the six coordinates lying one after another in the message, starting at ddtp_PosX.
    if (m->ddtp_Type == DDTP_CURVE)
      for (int i = 0; i < 6; i++) s.v[i] = (&m->ddtp_PosX)[i];
  }
  sent.push_back(s);
  return 0;
}

struct Converter : ::testing::Test {
  IntuitionIFace intuition = {};
  ClassBase base = {};
  IClass cl = {};
  void SetUp() override {
    sent.clear();
    intuition.v_IDoSuperMethodA = record_super;
    base.IIntuition = &intuition;
  }
  void convert(std::vector<svgtiny_shape> shapes, int width = 200, int height = 100, bool widths = false) {
    svgtiny_diagram d = {};
    d.width = width;
    d.height = height;
    d.shape = shapes.data();
    d.shape_count = (unsigned)shapes.size();
    // The object may be null here because record_super does not look at it.
    convert_diagram(&base, &cl, nullptr, &d, widths);
  }
};

svgtiny_shape shape(std::vector<float> &path, svgtiny_colour fill, svgtiny_colour stroke) {
  svgtiny_shape s = {};
  // The shape borrows the path, so the vector must outlive the conversion. An empty vector gives a
  // null path, which is how a text shape looks.
  s.path = path.empty() ? nullptr : path.data();
  s.path_length = (unsigned)path.size();
  s.fill = fill;
  s.stroke = stroke;
  // The zero left by the initialiser would mean fully transparent.
  s.fill_opacity = s.stroke_opacity = 1.0f;
  return s;
}

TEST_F(Converter, SizeThenAttributeAndStepsOfEachShape) {
  // In a path 0 is a move and 2 a line, with two floats each, 3 a curve with six, and 1 a close
  // with none. This one is a move to (10,10), lines to (20,10) and (20,20), and a close.
  std::vector<float> square = {0, 10, 10, 2, 20, 10, 2, 20, 20, 1};
  std::vector<float> curve = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8};
  convert({shape(square, 0xff0000, svgtiny_TRANSPARENT), shape(curve, svgtiny_TRANSPARENT, 0x00ff00)});

  const std::vector<Sent> expected = {
      {DDTM_SETSIZE, 0, {0, 200, 0, 100}},
      {DDTM_ADDATTR, DDTAT_COLOURS, {(float)DRAWING_NOCOLOUR, (float)0xff0000}},
      {DDTM_ADDPOLY, DDTP_MOVE, {10, 10}},
      {DDTM_ADDPOLY, DDTP_LINE, {20, 10}},
      {DDTM_ADDPOLY, DDTP_LINE, {20, 20}},
      {DDTM_ADDPOLY, DDTP_CLOSE, {}},
      {DDTM_ADDPOLY, DDTP_END, {}},
      {DDTM_ADDATTR, DDTAT_COLOURS, {(float)0x00ff00, (float)DRAWING_NOCOLOUR}},
      {DDTM_ADDPOLY, DDTP_MOVE, {1, 2}},
      {DDTM_ADDPOLY, DDTP_CURVE, {3, 4, 5, 6, 7, 8}},
      {DDTM_ADDPOLY, DDTP_END, {}},
  };
  ASSERT_EQ(sent.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].method, expected[i].method);
    EXPECT_EQ(sent[i].type, expected[i].type);
    for (int k = 0; k < 6; k++) EXPECT_EQ(sent[i].v[k], expected[i].v[k]);
  }
}

TEST_F(Converter, TextShapeGivesOnlyItsAttributeAndEmptyPathOnlyItsEnd) {
  std::vector<float> none;
  std::vector<float> empty = {0};
  svgtiny_shape text = shape(none, 0x123456, svgtiny_TRANSPARENT);
  svgtiny_shape emptyPath = shape(empty, 0, 0);
  // A length of zero with a path that is not null sets the empty path apart from the text shape.
  emptyPath.path_length = 0;
  convert({text, emptyPath});
  // The size, one attribute for each shape, and the end of the empty path.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1].method, (ULONG)DDTM_ADDATTR);
  EXPECT_EQ(sent[2].method, (ULONG)DDTM_ADDATTR);
  EXPECT_EQ(sent[3].type, (ULONG)DDTP_END);
}

TEST_F(Converter, CodesOutsideTheCommandsSkipOneFloatEach) {
  // 7, -1, NaN and 3.9e9 are no commands; 2.7 truncates to a line; a move cut short by the
  // end of the path is passed over one float at a time.
  std::vector<float> path = {7, -1, NAN, 3.9e9f, 0, 1, 1, 2.7f, 5, 5, 0, 9};
  convert({shape(path, 0, 0)});
  std::vector<ULONG> types;
  // Starts after the size and the colours, so sent[3] below is the line step.
  for (size_t i = 2; i < sent.size(); i++) types.push_back(sent[i].type);
  EXPECT_EQ(types, (std::vector<ULONG>{DDTP_MOVE, DDTP_LINE, DDTP_END}));
  EXPECT_EQ(sent[3].v[0], 5.0f);
}

TEST_F(Converter, AFaithfulDrawingGetsAWidthRecordWheneverTheStrokeWidthChanges) {
  std::vector<float> path = {0, 1, 1, 2, 5, 5};
  std::vector<svgtiny_shape> shapes(4, shape(path, 0xff0000, 0x0000ff));
  // The first shape's width of 1 needs no record, being what a walk starts with; 3 is sent once
  // for two shapes, then 0.
  const float widths[] = {1, 3, 3, 0};
  for (int i = 0; i < 4; i++) shapes[i].stroke_width_exact = widths[i];
  // Opacities change on the last shape only: one record, before its colours. The third
  // shape is filled by parity, the others by libsvgtiny's default, nonzero, where a walk
  // starts even-odd: a fill rule record before the first colours and wherever it changes.
  shapes[2].fill_rule = svgtiny_FILL_EVENODD;
  shapes[3].fill_opacity = 0.5f;
  shapes[3].stroke_opacity = 0.0f;
  for (bool faithful : {true, false}) {
    SCOPED_TRACE(faithful);
    sent.clear();
    convert(shapes, 200, 100, faithful);
    std::vector<std::pair<ULONG, float>> attrs;  // type and, for a width, the width
    // Colours are reduced to 0, as their order among the other records is what counts. For opacity
    // the second value is kept, where the fill's 0.5 arrives as 128.
    for (const Sent &s : sent)
      if (s.method == DDTM_ADDATTR)
        attrs.push_back({s.type, s.type == DDTAT_LINEWIDTH || s.type == DDTAT_FILLRULE ? s.v[0]
                                 : s.type == DDTAT_OPACITY                          ? s.v[1]
                                                                                    : 0.0f});
    using A = std::vector<std::pair<ULONG, float>>;
    const A colours = {{DDTAT_COLOURS, 0}, {DDTAT_COLOURS, 0}, {DDTAT_COLOURS, 0}, {DDTAT_COLOURS, 0}};
    const A faithfulAttrs = {{DDTAT_FILLRULE, DDTFR_NONZERO}, {DDTAT_COLOURS, 0},
                             {DDTAT_LINEWIDTH, 3},           {DDTAT_COLOURS, 0},
                             {DDTAT_FILLRULE, DDTFR_EVENODD}, {DDTAT_COLOURS, 0},
                             {DDTAT_LINEWIDTH, 0},           {DDTAT_OPACITY, 128},
                             {DDTAT_FILLRULE, DDTFR_NONZERO}, {DDTAT_COLOURS, 0}};
    EXPECT_EQ(attrs, faithful ? faithfulAttrs : colours);
  }
  // The list now holds the run that was not faithful: one size, then colours, move, line and end
  // for each of four shapes, 17 in all.
  EXPECT_EQ(sent.size(), 1u + 4 * 4);  // the platform's records only
}

}  // namespace
