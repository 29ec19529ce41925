// What svg.datatype makes of documents, through the libsvgtiny we build.
#include "fixture.h"
#include <cmath>
#include <fstream>

namespace {

// A shape as the records give it: its colours and its steps.
struct Step {
  ULONG type;
  float v[6];
};
struct Shape {
  ULONG stroke = 0, fill = 0;
  std::vector<Step> steps;
};

class SvgDocuments : public Classes {
 protected:
  ClassLibrary svg;
  void SetUp() override {
    Classes::SetUp();
    svg = classLibrary("datatypes/svg.datatype");
    ASSERT_NE(svg.cl, nullptr);
  }

  // Loads a document; the object, or nullptr with IoErr() saying why.
  Object *open(const std::string &document) {
    std::string file = tempFile(document);
    BPTR handle = IDOS->Open(file.c_str(), MODE_OLDFILE);
    IDOS->SetIoErr(0);
    Object *o = IIntuition->NewObject(svg.cl, nullptr, DTA_SourceType, DTST_FILE, DTA_Handle, handle, TAG_END);
    IDOS->Close(handle);
    return o;
  }

  // Loads a document and gives its shapes, one for each colour record.
  std::vector<Shape> shapes(const std::string &document) {
    std::vector<Shape> out;
    Object *o = open(document);
    EXPECT_NE(o, nullptr) << "error " << IDOS->IoErr();
    if (!o) return out;
    DrawingData *d = records(o);
    for (MinNode *n = IExec->GetHead(&d->dd_Objects); n; n = IExec->GetSucc(n)) {
      auto *node = reinterpret_cast<DrawObject *>(n);
      if (node->do_Kind == DRAWOBJ_ATTR) {
        auto *a = static_cast<ddtAttr *>(node->do_Data);
        if (a->ddta_Type != DDTAT_COLOURS) continue;
        out.push_back({a->ddta_Data, a->ddta_Data2, {}});
      } else if (!out.empty()) {
        auto *p = static_cast<ddtPolygon *>(node->do_Data);
        Step s = {p->ddtp_Type, {p->ddtp_PosX, p->ddtp_PosY, p->ddtp_PosX2, p->ddtp_PosY2, p->ddtp_PosX3, p->ddtp_PosY3}};
        out.back().steps.push_back(s);
      }
    }
    IIntuition->DisposeObject(o);
    return out;
  }

  static std::string doc(const std::string &body, const std::string &prolog = "") {
    return prolog +
           "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
           "width='100' height='100'>" +
           body + "</svg>";
  }
};

// Steps as text, "M x y", "L x y", "C ...", "Z", "E", with the numbers exactly as floats.
std::string stepText(const Shape &s) {
  std::string out;
  char buf[200];
  for (const Step &st : s.steps) {
    switch (st.type) {
      case DDTP_MOVE: std::snprintf(buf, sizeof buf, "M%.9g,%.9g ", st.v[0], st.v[1]); break;
      case DDTP_LINE: std::snprintf(buf, sizeof buf, "L%.9g,%.9g ", st.v[0], st.v[1]); break;
      case DDTP_CURVE:
        std::snprintf(buf, sizeof buf, "C%.9g,%.9g,%.9g,%.9g,%.9g,%.9g ", st.v[0], st.v[1], st.v[2], st.v[3],
                      st.v[4], st.v[5]);
        break;
      case DDTP_CLOSE: std::snprintf(buf, sizeof buf, "Z "); break;
      default: std::snprintf(buf, sizeof buf, "E"); break;
    }
    out += buf;
  }
  return out;
}

TEST_F(SvgDocuments, NumbersInEveryNotationAreReadExactly) {
  struct Row {
    const char *element, *steps;
  } rows[] = {
      // exponents, signs run together, a second point starting a number, commas
      {"<path d='M1e2-.5e-1 L.5.5 3,4 H7 V9 C1 2 3 4 5 6 Z'/>",
       "M100,-0.0500000007 L0.5,0.5 L3,4 L7,4 L7,9 C1,2,3,4,5,6 Z E"},
      // relative commands, repeated arguments without the letter, white space of every kind
      {"<path d=' m 1 1\t2 2\n l1,1 h-1 v-1 z '/>", "M1,1 L3,3 L4,4 L3,4 L3,3 Z E"},
      // quadratic curves become cubic ones
      {"<path d='M0 0 Q3 3 6 0'/>", "M0,0 C2,2,4,2,6,0 E"},
      // a command short of its arguments ends the path where it stands
      {"<path d='M1 2 L3 4 L5'/>", "M1,2 L3,4 E"},
      {"<polygon points='1,2 3-4 5e0 6'/>", "M1,2 L3,-4 L5,6 Z E"},
      {"<polyline points='1 2 3 4 5'/>", "M1,2 L3,4 E"},
      // transforms in a list, with and without white space and commas
      {"<rect x='1' y='1' width='1' height='1' transform='translate(10) scale(2,3)'/>",
       "M12,3 L14,3 L14,6 L12,6 Z E"},
      {"<rect width='1' height='1' transform=' matrix( 1 0 0 1 5 5 )translate( 1 , 2 )'/>",
       "M6,7 L7,7 L7,8 L6,8 Z E"},
      // an unknown transform ends the list; those before it stand
      {"<rect width='1' height='1' transform='translate(5) bogus(1) translate(5)'/>", "M5,0 L6,0 L6,1 L5,1 Z E"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.element);
    auto s = shapes(doc(row.element));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(stepText(s[0]), row.steps);
  }
}

TEST_F(SvgDocuments, LongPathsAndPointListsLoadWhole) {
  const int n = 50000;
  std::string d = "M0 0", points;
  for (int i = 1; i <= n; i++) {
    d += " L" + std::to_string(i % 97) + "," + std::to_string(i % 89) + ".5";
    points += std::to_string(i) + " " + std::to_string(-i) + " ";
  }
  auto s = shapes(doc("<path d='" + d + "'/><polyline points='" + points + "'/>"));
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(s[0].steps.size(), (size_t)n + 2);
  EXPECT_EQ(s[0].steps[n].v[0], (float)(n % 97));
  EXPECT_EQ(s[0].steps[n].v[1], (float)(n % 89) + 0.5f);
  ASSERT_EQ(s[1].steps.size(), (size_t)n + 1);
  EXPECT_EQ(s[1].steps[n - 1].v[1], (float)-n);
}

// The point of a cubic curve at t = 0.5.
void midpoint(float x0, float y0, const Step &c, double *x, double *y) {
  *x = (x0 + 3 * c.v[0] + 3 * c.v[2] + c.v[4]) / 8;
  *y = (y0 + 3 * c.v[1] + 3 * c.v[3] + c.v[5]) / 8;
}

TEST_F(SvgDocuments, ArcsBecomeCurvesOnTheirEllipse) {
  struct Row {
    const char *d;
    unsigned curves;
    double cx, cy, rx, ry;  // the ellipse every curve point lies on (axis-aligned)
    float endX, endY;       // where the first curve ends
  } rows[] = {
      {"M10 50 A40 40 0 0 1 90 50", 2, 50, 50, 40, 40, 50, 10},   // half a circle, clockwise on the page
      {"M10 50 A40 40 0 0 0 90 50", 2, 50, 50, 40, 40, 50, 90},   // the other way round
      {"M50 10 A40 40 0 1 0 90 50", 3, 50, 50, 40, 40, 10, 50},   // the large arc: three quarters
      {"M0 0 A1 1 0 0 1 20 0", 2, 10, 0, 10, 10, 10, -10},        // radii too small are scaled up
      {"M0 0 A1 1 0 0 7 20 0", 2, 10, 0, 10, 10, 10, -10},        // a flag of 7 counts as 1
      {"M0 0 a20 10 0 0 1 40 0", 2, 20, 0, 20, 10, 20, -10},      // relative, an ellipse
      {"M10 50 A40 40 0 0 1 90 50 A40 40 0 0 1 10 50", 4, 50, 50, 40, 40, 50, 10},  // a whole circle
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.d);
    auto s = shapes(doc(std::string("<path fill='none' stroke='black' d='") + row.d + "'/>"));
    ASSERT_EQ(s.size(), 1u);
    const auto &st = s[0].steps;
    ASSERT_EQ(st.size(), row.curves + 2);
    EXPECT_NEAR(st[1].v[4], row.endX, 1e-3);
    EXPECT_NEAR(st[1].v[5], row.endY, 1e-3);
    float x0 = st[0].v[0], y0 = st[0].v[1];
    for (unsigned i = 1; i <= row.curves; i++) {
      ASSERT_EQ(st[i].type, (ULONG)DDTP_CURVE);
      double mx, my;
      midpoint(x0, y0, st[i], &mx, &my);
      double e = std::hypot((mx - row.cx) / row.rx, (my - row.cy) / row.ry);
      EXPECT_NEAR(e, 1.0, 1e-3) << "curve " << i;
      x0 = st[i].v[4], y0 = st[i].v[5];
    }
  }
}

TEST_F(SvgDocuments, DegenerateArcsAreLinesOrNothing) {
  struct Row {
    const char *d, *steps;
  } rows[] = {
      {"M0 0 A0 5 0 0 1 10 10", "M0,0 L10,10 E"},         // a zero radius is a line
      {"M0 0 A5 0 0 0 1 10 10", "M0,0 L10,10 E"},
      {"M5 5 A3 3 0 0 1 5 5 L9 9", "M5,5 L9,9 E"},        // ending where it starts: left out
      {"M0 0 Anan 5 0 0 1 10 10", "M0,0 L10,10 E"},       // a radius that is no number
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.d);
    auto s = shapes(doc(std::string("<path d='") + row.d + "'/>"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(stepText(s[0]), row.steps);
  }
}

TEST_F(SvgDocuments, SwitchDrawsItsFirstChildWhoseConditionsHold) {
  // As Adobe Illustrator writes its files.
  auto s = shapes(doc(
      "<switch><foreignObject requiredExtensions='http://ns.adobe.com/AdobeIllustrator/10.0/'>"
      "<rect width='5' height='5' fill='#ff0000'/></foreignObject>"
      "<g fill='#0000ff'><rect width='1' height='1'/><rect width='2' height='2'/></g>"
      "<rect width='3' height='3' fill='#00ff00'/></switch>"));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].fill, 0x0000ffu);
  EXPECT_EQ(s[1].fill, 0x0000ffu);

  struct Row {
    const char *conditions;
    ULONG drawn;  // the first rect's colour when it is chosen, else the second's
  } rows[] = {
      {"", 0xff0000},
      {"systemLanguage='en'", 0xff0000},
      {"systemLanguage='EN-gb'", 0xff0000},
      {"systemLanguage='fr, en-US'", 0xff0000},
      {"systemLanguage='de'", 0x00ff00},
      {"systemLanguage='eng'", 0x00ff00},
      {"systemLanguage=''", 0x00ff00},
      {"requiredFeatures='http://www.w3.org/TR/SVG11/feature#Shape'", 0xff0000},
      {"requiredExtensions=''", 0x00ff00},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.conditions);
    s = shapes(doc(std::string("<switch stroke='#123456'>\n <rect width='1' height='1' fill='#ff0000' ") +
                   row.conditions + "/>\n <rect width='1' height='1' fill='#00ff00'/></switch>"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].fill, row.drawn);
    EXPECT_EQ(s[0].stroke, 0x123456u);  // the switch's own paint is inherited
  }

  // No child qualifies: nothing is drawn, and what follows the switch is.
  s = shapes(doc("<switch><rect width='1' height='1' requiredExtensions='x'/></switch>"
                 "<rect width='1' height='1' fill='#00ff00'/>"));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].fill, 0x00ff00u);
}

}  // namespace
