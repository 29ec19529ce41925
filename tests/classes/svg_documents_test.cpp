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

class SvgDocuments : public SvgClass {
 protected:

  // Loads a document; the object, or nullptr with IoErr() saying why.
  Object *open(const std::string &document, bool faithful = false) {
    std::string file = tempFile(document);
    BPTR handle = IDOS->Open(file.c_str(), MODE_OLDFILE);
    IDOS->SetIoErr(0);
    Object *o = IIntuition->NewObject(svg.cl, nullptr, DTA_SourceType, DTST_FILE, DTA_Handle, handle, DDTA_Faithful,
                                      faithful, TAG_END);
    IDOS->Close(handle);
    return o;
  }

  // Loads a document and gives its shapes, one for each colour record.
  std::vector<Shape> shapes(const std::string &document) {
    std::vector<Shape> out;
    Object *o = open(document);
    EXPECT_NE(o, nullptr) << "error " << IDOS->IoErr();
    if (!o) return out;
    eachRecord(o, [&](const ddtRecord &r) {
      if (const ddtAttr *a = r.ddtr_Attr) {
        if (a->ddta_Type == DDTAT_COLOURS) out.push_back({a->ddta_Data, a->ddta_Data2, {}});
      } else if (!out.empty()) {
        const ddtPolygon *p = r.ddtr_Polygon;
        Step s = {p->ddtp_Type, {p->ddtp_PosX, p->ddtp_PosY, p->ddtp_PosX2, p->ddtp_PosY2, p->ddtp_PosX3, p->ddtp_PosY3}};
        out.back().steps.push_back(s);
      }
    });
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
      // the shortest lists still have room for the polygon's close
      {"<polygon points='1-2'/>", "M1,-2 Z E"},
      {"<polygon points=''/>", "Z E"},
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
      {"M0 0 A1 1 0 0120 0", 2, 10, 0, 10, 10, 10, -10},          // flags with nothing after them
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

TEST_F(SvgDocuments, ArcFlagsAreOneCharacterEach) {
  // The circle as minifiers write it: two half circles, flags run into the numbers after them.
  auto s = shapes(doc("<path d='M12 2a10 10 0 110 20 10 10 0 010-20z'/>"));
  ASSERT_EQ(s.size(), 1u);
  const auto &st = s[0].steps;
  ASSERT_EQ(st.size(), 7u);  // move, four quarter curves, close, end
  EXPECT_NEAR(st[2].v[4], 12, 1e-4);
  EXPECT_NEAR(st[2].v[5], 22, 1e-4);
  EXPECT_NEAR(st[4].v[4], 12, 1e-4);
  EXPECT_NEAR(st[4].v[5], 2, 1e-4);
  float x0 = 12, y0 = 2;
  for (int i = 1; i <= 4; i++) {
    ASSERT_EQ(st[i].type, (ULONG)DDTP_CURVE);
    double mx, my;
    midpoint(x0, y0, st[i], &mx, &my);
    EXPECT_NEAR(std::hypot(mx - 12, my - 12), 10, 1e-3) << "curve " << i;
    x0 = st[i].v[4], y0 = st[i].v[5];
  }
  EXPECT_EQ(st[5].type, (ULONG)DDTP_CLOSE);

  // Flags 1 and 1, then the end point 90 90.
  s = shapes(doc("<path fill='none' stroke='#000' d='M0 0 A20 20 0 1190 90'/>"));
  ASSERT_EQ(s.size(), 1u);
  ASSERT_GE(s[0].steps.size(), 3u);
  const Step &last = s[0].steps[s[0].steps.size() - 2];
  EXPECT_EQ(last.type, (ULONG)DDTP_CURVE);
  EXPECT_NEAR(last.v[4], 90, 1e-3);
  EXPECT_NEAR(last.v[5], 90, 1e-3);

  // A flag other than 0 or 1 is an error in the path data: the path ends there.
  struct Row {
    const char *d, *steps;
  } rows[] = {
      {"M0 0 L5 5 A1 1 0 0 7 20 0 L9 9", "M0,0 L5,5 E"},
      {"M0 0 L5 5 A1 1 0 2 1 20 0", "M0,0 L5,5 E"},
      {"M0 0 L5 5 a1 1 0 1-1 20 0", "M0,0 L5,5 E"},
      {"M0 0 L5 5 A1 1 0 0 1 5 5 1 1 0 0 .5 7 7", "M0,0 L5,5 E"},  // a repeated arc's flag
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.d);
    s = shapes(doc(std::string("<path d='") + row.d + "'/>"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(stepText(s[0]), row.steps);
  }
}

TEST_F(SvgDocuments, NonFiniteResultsDropThePathAndNothingElse) {
  struct Row {
    const char *what, *body;
  } rows[] = {
      {"a coordinate beyond the float range", "<path d='M 1e39 10 L5 5'/>"},
      {"a transformation that overflows", "<rect width='1e38' height='1' transform='scale(1e10)'/>"},
      {"a nested viewBox whose scale overflows",
       "<svg width='10' height='10' viewBox='0 0 1e-38 1e-38'><rect width='1' height='1'/></svg>"},
      {"a nested viewBox of no size", "<svg width='10' height='10' viewBox='0 0 0 0'><rect width='1' height='1'/></svg>"},
      {"a nested viewBox of negative size",
       "<svg width='10' height='10' viewBox='0 0 -5 5'><rect width='1' height='1'/></svg>"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    auto s = shapes(doc(std::string(row.body) + "<path d='M1 1 L2 2'/>"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(stepText(s[0]), "M1,1 L2,2 E");
  }
  // On the outermost <svg> too, and a size out of range is no size.
  EXPECT_TRUE(shapes("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 0 0'>"
                     "<rect width='1' height='1'/></svg>").empty());
  Object *o = open("<svg xmlns='http://www.w3.org/2000/svg' width='1e39' height='3e9'/>");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(records(o)->dd_Header.ddth_XRight, 1000.0f);  // infinite: as if not given
  EXPECT_GT(records(o)->dd_Header.ddth_YBot, 2e9f);       // too large for an int: held, not negative
  IIntuition->DisposeObject(o);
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

// Signed area of a shape's outline, its curves taken by their end points.
double signedArea(const Shape &s) {
  double area = 0, x0 = 0, y0 = 0, px = 0, py = 0;
  auto edge = [&](double x, double y) {
    area += px * y - x * py;
    px = x, py = y;
  };
  for (const Step &st : s.steps) {
    if (st.type == DDTP_MOVE) {
      edge(x0, y0);  // closes the subpath before
      x0 = px = st.v[0], y0 = py = st.v[1];
    } else if (st.type == DDTP_LINE) {
      edge(st.v[0], st.v[1]);
    } else if (st.type == DDTP_CURVE) {
      edge(st.v[4], st.v[5]);
    }
  }
  edge(x0, y0);
  return area / 2;
}

int red(ULONG c) { return (c >> 16) & 0xff; }
int blue(ULONG c) { return c & 0xff; }

const char kStops[] =
    "<linearGradient id='stops'><stop offset='0' stop-color='#ff0000'/>"
    "<stop offset='1' style='stop-color:#0000ff'/></linearGradient>";

TEST_F(SvgDocuments, LinearGradientInheritedThroughHrefIsBandsThatTileTheShape) {
  struct Row {
    const char *what, *gradient, *shape;
    double area;
  } rows[] = {
      {"user space, inherited stops",
       "<linearGradient id='g' xlink:href='#stops' x1='0' y1='0' x2='100' y2='0' gradientUnits='userSpaceOnUse'/>",
       "<rect width='100' height='50' fill='url(#g)'/>", 5000},
      {"bounding box, slanted, through two references",
       "<linearGradient id='h' xlink:href='#stops' x2='1' y2='1'/><linearGradient id='g' xlink:href='#h'/>",
       "<polygon points='10,10 90,20 60,90 40,40' fill='url(#g)'/>", 0},
      {"a shape with a hole",
       "<linearGradient id='g' href='#stops' gradientTransform='rotate(30)'/>",
       "<path fill-rule='evenodd' d='M0 0 H100 V100 H0 Z M25 25 V75 H75 V25 Z' fill='url(#g)'/>", 7500},
      {"curves", "<linearGradient id='g' xlink:href='#stops'/>",
       "<circle cx='50' cy='50' r='40' fill='url(#g)'/>", M_PI * 1600},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    auto s = shapes(doc(std::string("<defs>") + kStops + row.gradient + "</defs>" + row.shape));
    ASSERT_GT(s.size(), 20u);  // bands, not one colour
    ASSERT_LE(s.size(), 256u);
    double area = 0;
    for (size_t i = 0; i < s.size(); i++) {
      area += signedArea(s[i]);
      EXPECT_EQ(s[i].stroke, 0x1000000u);
      EXPECT_EQ(s[i].fill & 0x00ff00, 0u);  // only red and blue mixed
      if (i > 0) {  // from red to blue, one small step at a time
        EXPECT_LE(red(s[i].fill), red(s[i - 1].fill));
        EXPECT_GE(blue(s[i].fill), blue(s[i - 1].fill));
        EXPECT_LE(red(s[i - 1].fill) - red(s[i].fill), 3);
      }
    }
    EXPECT_GE(red(s.front().fill), 0xc0);
    EXPECT_GE(blue(s.back().fill), 0xc0);
    // The bands cover the shape once: together they have its area (each band keeps the
    // shape's turning, so a hole counts against it).
    if (row.area == 0) {
      Shape polygon = {0, 0, {{DDTP_MOVE, {10, 10}}, {DDTP_LINE, {90, 20}}, {DDTP_LINE, {60, 90}}, {DDTP_LINE, {40, 40}}}};
      EXPECT_NEAR(std::fabs(area), std::fabs(signedArea(polygon)), 1.0);
    } else {
      EXPECT_NEAR(std::fabs(area), row.area, row.area * 0.01);
    }
  }
}

TEST_F(SvgDocuments, RadialGradientIsDrawnFromTheOutsideIn) {
  for (const char *units : {"cx='50' cy='50' r='40' fx='30' gradientUnits='userSpaceOnUse'", "fx='0.3' r='0.4'"}) {
    SCOPED_TRACE(units);
    auto s = shapes(doc(std::string("<defs><radialGradient id='g' ") + units +
                        "><stop offset='0' stop-color='#000000'/><stop offset='1' stop-color='#ffffff'/>"
                        "</radialGradient></defs><rect width='100' height='100' fill='url(#g)'/>"));
    ASSERT_GT(s.size(), 20u);
    ASSERT_LE(s.size(), 256u);
    // First the whole shape in the outer colour, then ever smaller circles, darker.
    EXPECT_EQ(s[0].fill, 0xffffffu);
    EXPECT_NEAR(signedArea(s[0]), 10000, 1);
    double last = std::fabs(signedArea(s[0]));
    for (size_t i = 1; i < s.size(); i++) {
      double a = std::fabs(signedArea(s[i]));
      EXPECT_LT(a, last);
      EXPECT_LE(s[i].fill & 0xff, s[i - 1].fill & 0xff);
      last = a;
      for (const Step &st : s[i].steps) {  // inside the circle around the centre
        if (st.type == DDTP_MOVE || st.type == DDTP_LINE) {
          EXPECT_LE(std::hypot(st.v[0] - 50, st.v[1] - 50), 40.01);
        }
      }
    }
    EXPECT_NEAR(std::fabs(signedArea(s[1])), M_PI * 1600, 20);  // a polygon close to the circle
    EXPECT_LE(s.back().fill & 0xff, 2u);
    // The innermost circle is around the focus, left of the centre.
    double sx = 0;
    int n = 0;
    for (const Step &st : s.back().steps)
      if (st.type == DDTP_LINE) sx += st.v[0], n++;
    EXPECT_NEAR(sx / n, 30, 1);
  }
}

TEST_F(SvgDocuments, GradientsThatCannotBeDrawnFallBackToAColour) {
  struct Row {
    const char *what, *body;
    ULONG fill, stroke;
  } rows[] = {
      {"a stroke: the colour half way", "<rect width='9' height='9' fill='none' stroke='url(#stops)'/>", 0x1000000,
       0x800080},
      {"a gradient vector of no length: the last stop",
       "<linearGradient id='z' xlink:href='#stops' x2='0'/><rect width='9' height='9' fill='url(#z)'/>", 0x0000ff,
       0x1000000},
      {"a radius of zero: the last stop",
       "<radialGradient id='z' xlink:href='#stops' r='0'/><rect width='9' height='9' fill='url(#z)'/>", 0x0000ff,
       0x1000000},
      {"a transform that cannot be inverted: the colour half way",
       "<linearGradient id='z' xlink:href='#stops' gradientTransform='scale(0)'/>"
       "<rect width='9' height='9' fill='url(#z)'/>",
       0x800080, 0x1000000},
      {"one stop: its colour", "<linearGradient id='z'><stop stop-color='#00ff00'/></linearGradient>"
       "<rect width='9' height='9' fill='url(#z)'/>", 0x00ff00, 0x1000000},
      {"references in a circle are not followed round",
       "<linearGradient id='a' xlink:href='#b'/><linearGradient id='b' xlink:href='#a'>"
       "<stop offset='0' stop-color='#00ff00'/></linearGradient><rect width='9' height='9' fill='url(#a)'/>",
       0x00ff00, 0x1000000},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    auto s = shapes(doc(std::string(kStops) + row.body));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].fill, row.fill);
    EXPECT_EQ(s[0].stroke, row.stroke);
    EXPECT_FALSE(s[0].steps.empty());
  }
}

TEST_F(SvgDocuments, BandsMoreTransparentThanOpaqueAreLeftOut) {
  // A linear gradient fading in from the left: only the right half is drawn.
  auto s = shapes(doc(
      "<linearGradient id='g'><stop offset='0' stop-color='#000000' stop-opacity='0'/>"
      "<stop offset='1' style='stop-color:#000000;stop-opacity:1'/></linearGradient>"
      "<rect width='100' height='10' fill='url(#g)'/>"));
  ASSERT_FALSE(s.empty());
  double area = 0;
  for (const Shape &sh : s) {
    area += std::fabs(signedArea(sh));
    for (const Step &st : sh.steps) {
      if (st.type == DDTP_MOVE || st.type == DDTP_LINE) {
        EXPECT_GE(st.v[0], 49.0f);
      }
    }
  }
  EXPECT_NEAR(area, 500, 10);

  // A radial glow that fades out: the clear outside is left out, the inside drawn.
  s = shapes(doc(
      "<radialGradient id='g'><stop offset='0' stop-color='#ffff00'/>"
      "<stop offset='1' stop-color='#ffff00' stop-opacity='0'/></radialGradient>"
      "<rect width='100' height='100' fill='url(#g)'/>"));
  ASSERT_FALSE(s.empty());
  for (const Shape &sh : s) {
    EXPECT_EQ(sh.fill, 0xffff00u);
    EXPECT_LT(std::fabs(signedArea(sh)), M_PI * 25 * 25 + 1);  // within half the radius
  }
}

TEST_F(SvgDocuments, GradientBandsAreBoundedWhateverTheExtent) {
  // A path far wider than its gradient vector, and one with very many points.
  std::string many = "M0 0";
  for (int i = 0; i < 40000; i++) many += " L" + std::to_string(i % 100) + " " + std::to_string(i % 7 * 10);
  for (const std::string &d : {std::string("M0 0 L3e21 0 L3e21 10 Z"), std::string("M0 0 L1e5 0 L1e5 10 Z"), many}) {
    auto s = shapes(doc(
        "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='1'><stop stop-color='#000000'/>"
        "<stop offset='1' stop-color='#ffffff'/></linearGradient><path fill='url(#g)' d='" + d + "'/>"));
    ASSERT_FALSE(s.empty());
    EXPECT_LE(s.size(), 256u);
    size_t points = 0;
    for (const Shape &sh : s) points += sh.steps.size();
    EXPECT_LE(points, 4200000u);
  }
}

TEST_F(SvgDocuments, NestingBeyondTheLimitIsRefusedCleanly) {
  struct Row {
    int depth;
    bool loads;
  } rows[] = {{1000, true}, {1023, true}, {1025, false}, {100000, false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.depth);
    std::string body;
    for (int i = 0; i < row.depth - 1; i++) body += "<g>";  // the root is one level
    body += "<rect width='1' height='1'/>";
    for (int i = 0; i < row.depth - 1; i++) body += "</g>";
    if (row.loads) {
      auto s = shapes(doc(body));
      EXPECT_EQ(s.size(), 1u);
    } else {
      EXPECT_EQ(open(doc(body)), nullptr);
      EXPECT_EQ(IDOS->IoErr(), DTERROR_COULDNT_OPEN);
    }
  }
}

TEST_F(SvgDocuments, EntitiesAreBoundedAndNeverReadFromOutside) {
  // Internal entities work as before.
  auto s = shapes(doc("<rect width='1' height='1' fill='&c;'/><text>&c;&c;</text>",
                      "<!DOCTYPE svg [<!ENTITY c '#ff0000'>]>"));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].fill, 0xff0000u);

  // Entities that expand exponentially: refused.
  std::string laughs = "<!DOCTYPE svg [<!ENTITY l0 'lol'>";
  for (int i = 1; i <= 9; i++) {
    laughs += "<!ENTITY l" + std::to_string(i) + " '";
    for (int j = 0; j < 10; j++) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "'>";
  }
  laughs += "]>";
  EXPECT_EQ(open(doc("<text>&l9;</text>", laughs)), nullptr);
  EXPECT_EQ(IDOS->IoErr(), DTERROR_COULDNT_OPEN);

  // A file the document names, as an entity or as its DTD, is never read.
  std::string rect = tempFile("<rect width='5' height='5'/>", ".xml");
  std::string dtd = tempFile("<!ENTITY e \"<rect width='7' height='7'/>\">", ".dtd");
  for (const std::string &prolog : {"<!DOCTYPE svg [<!ENTITY e SYSTEM '" + rect + "'>]>",
                                    "<!DOCTYPE svg SYSTEM '" + dtd + "'>"}) {
    SCOPED_TRACE(prolog);
    Object *o = open(doc("<g>&e;</g>", prolog));
    if (o) {
      EXPECT_TRUE(recordLines(o).empty());
      IIntuition->DisposeObject(o);
    }
  }
}

}  // namespace

TEST_F(SvgDocuments, AbsoluteUnitsAreCssPixelsAt96ToTheInch) {
  // Every absolute unit of a one-inch square, and a shape's length in those units.
  for (const char *inch : {"1in", "2.54cm", "25.4mm", "72pt", "6pc", "96px", "96"}) {
    SCOPED_TRACE(inch);
    const std::string size = std::string("width='") + inch + "' height='" + inch + "'";
    Object *o = open("<svg xmlns='http://www.w3.org/2000/svg' " + size + "><rect " + size + "/></svg>");
    ASSERT_NE(o, nullptr);
    const ddtHeader &h = records(o)->dd_Header;
    EXPECT_EQ(h.ddth_XRight, 96.0f);
    EXPECT_EQ(h.ddth_YBot, 96.0f);
    auto lines = recordLines(o);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "line 96 96"), lines.end());
    IIntuition->DisposeObject(o);
  }
}

// The attribute records of one type, as "data data2" in hexadecimal, in order.
std::vector<std::string> attrsOfType(const std::vector<std::string> &lines, int type) {
  std::vector<std::string> out;
  const std::string prefix = "attr " + std::to_string(type) + " ";
  for (const std::string &l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
  return out;
}

std::string hexBits(float f) {
  ULONG b;
  std::memcpy(&b, &f, sizeof b);
  char buf[20];
  std::snprintf(buf, sizeof buf, "%x 0", b);
  return buf;
}

TEST_F(SvgDocuments, StrokeWidthsAreExactAndKeptByRotations) {
  Object *o = open(doc("<path stroke='#000' stroke-width='1.755' d='M0 0 L9 9'/>"
                       "<path stroke='#000' style='stroke-width:0.5' transform='rotate(90) scale(3)' d='M0 0 L9 9'/>"
                       "<path stroke='#000' stroke-width='2' transform='scale(4,1)' d='M0 0 L9 9'/>"),
                   true);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(attrsOfType(recordLines(o), DDTAT_LINEWIDTH),
            (std::vector<std::string>{hexBits(1.755f), hexBits(1.5f), hexBits(4.0f)}));
  IIntuition->DisposeObject(o);
}

TEST_F(SvgDocuments, OpacitiesMultiplyDownTheTreeIntoOpacityRecords) {
  const std::string body =
      // fill-opacity alone, and opacity in a style beside fill-opacity (not read inside it)
      "<rect width='1' height='1' fill-opacity='0.5'/>"
      "<rect width='1' height='1' stroke='#000' style='fill-opacity:1;opacity:0.5;stroke-opacity:0.5'/>"
      // nested groups multiply; a property set on a group is inherited
      "<g opacity='0.5' stroke-opacity='0.2'><g style='opacity:0.5'>"
      "<rect width='1' height='1' stroke='#000' fill-opacity='0.8'/></g></g>"
      // back outside: opaque again; out-of-range values are clamped
      "<rect width='1' height='1' opacity='7'/><rect width='1' height='1' opacity='-1'/>";
  Object *o = open(doc(body), true);
  ASSERT_NE(o, nullptr);
  // A part that is not drawn (no outline) keeps the opacity in force, and a shape clear
  // all through is not sent at all. A translucent shape with both a fill and an outline is
  // a group of its own, so that the fill does not show through the outline; groups nest.
  EXPECT_EQ(attrsOfType(recordLines(o), DDTAT_OPACITY), (std::vector<std::string>{"ff 80", "80 ff", "33 cc", "33 ff"}));
  EXPECT_EQ(attrsOfType(recordLines(o), DDTAT_GROUP), (std::vector<std::string>{"80 0", "80 0", "80 0"}));
  EXPECT_EQ(attrsOfType(recordLines(o), DDTAT_GROUPEND).size(), 3u);
  EXPECT_EQ(attrsOfType(recordLines(o), DDTAT_COLOURS).size(), 4u);
  IIntuition->DisposeObject(o);
  // The platform's drawing gets none.
  o = open(doc(body));
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(attrsOfType(recordLines(o), DDTAT_OPACITY).empty());
  IIntuition->DisposeObject(o);
}

TEST_F(SvgDocuments, GradientsAreRingsInThePlatformsDrawingAndRecordsInTheFaithfulOne) {
  // The faithful drawing keeps a gradient as its records, after the average of its stops as
  // the colour that stands in for it, and does not list it as not drawn.
  Object *o = open(doc("<linearGradient id='g'><stop offset='0' stop-color='#000000' stop-opacity='0.1'/>"
                       "<stop offset='1' stop-color='#ffffff'/></linearGradient>"
                       "<rect width='100' height='10' fill='url(#g)'/>"),
                   true);
  ASSERT_NE(o, nullptr);
  auto lines = recordLines(o);
  EXPECT_TRUE(attrsOfType(lines, DDTAT_OPACITY).empty());
  EXPECT_EQ(attrsOfType(lines, DDTAT_COLOURS), (std::vector<std::string>{"1000000 808080"}));
  EXPECT_EQ(attrsOfType(lines, DDTAT_GRADIENT), (std::vector<std::string>{"0 2"}));
  EXPECT_EQ(attrsOfType(lines, DDTAT_GRADIENTSTOP), (std::vector<std::string>{"0 1a000000", "3f800000 ffffffff"}));
  IPTR text = 0;
  ASSERT_TRUE(IIntuition->GetAttr(DDTA_NotDrawn, o, &text));
  EXPECT_EQ(reinterpret_cast<const char *>(text), nullptr);
  IIntuition->DisposeObject(o);

  // The platform's drawing: a radial one is bands, each one circle.
  Object *r = open(doc("<radialGradient id='g'><stop offset='0' stop-color='#ff0000'/>"
                       "<stop offset='1' stop-color='#0000ff' stop-opacity='0.5'/></radialGradient>"
                       "<rect width='100' height='100' fill='url(#g)'/>"));
  ASSERT_NE(r, nullptr);
  std::vector<int> moves;  // subpaths of each shape
  for (const std::string &l : recordLines(r)) {
    if (l.rfind("attr 0 ", 0) == 0) moves.push_back(0);
    else if (l.rfind("move", 0) == 0 && !moves.empty()) moves.back()++;
  }
  IIntuition->DisposeObject(r);
  ASSERT_GE(moves.size(), 8u);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), 1), (long)moves.size());
}

TEST_F(SvgDocuments, AFaithfulDrawingsBoundsAreTheDocumentsSizeUnrounded) {
  const std::string document = "<svg xmlns='http://www.w3.org/2000/svg' width='117.745' height='10.5pt'/>";
  for (bool faithful : {true, false}) {
    Object *o = open(document, faithful);
    ASSERT_NE(o, nullptr);
    const ddtHeader &h = records(o)->dd_Header;
    EXPECT_EQ(h.ddth_XRight, faithful ? 117.745f : 117.0f);
    EXPECT_EQ(h.ddth_YBot, faithful ? 10.5f * (96.0f / 72.0f) : 14.0f);
    IIntuition->DisposeObject(o);
  }
}

TEST_F(SvgDocuments, ANestedSvgIsAViewportOfItsOwn) {
  struct Row {
    const char *svg, *steps;
  } rows[] = {
      // placed at x, y; its viewBox scaled to fit its size, centred (20 by 10 into 10 by 10: 0.5, down 2.5)
      {"<svg x='10' y='20' width='10' height='10' viewBox='0 0 20 10'><rect width='20' height='10'/></svg>",
       "M10,22.5 L20,22.5 L20,27.5 L10,27.5 Z E"},
      // stretched, and aligned to the end with slice
      {"<svg width='10' height='10' viewBox='0 0 20 10' preserveAspectRatio='none'><rect width='20' height='10'/>"
       "</svg>",
       "M0,0 L10,0 L10,10 L0,10 Z E"},
      {"<svg width='10' height='10' viewBox='10 0 20 10' preserveAspectRatio='xMaxYMax slice'>"
       "<rect x='10' width='20' height='10'/></svg>",
       "M-10,0 L10,0 L10,10 L-10,10 Z E"},
      // inside a group's transform; without a viewBox only moved; percentages of its own size
      {"<g transform='scale(2)'><svg x='1' y='1' width='5' height='5'><rect width='50%' height='1'/></svg></g>",
       "M2,2 L7,2 L7,4 L2,4 Z E"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.svg);
    auto s = shapes(doc(row.svg));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(stepText(s[0]), row.steps);
  }
  // No size: nothing drawn.
  EXPECT_TRUE(shapes(doc("<svg width='0' height='10'><rect width='1' height='1'/></svg>")).empty());
}

TEST_F(SvgDocuments, AGradientsStopsCarryTheirOpacityAndTheShapesOpacityAppliesOnce) {
  // A stroke fading out: its stops say how opaque it is where, the outline's opacity stays
  // whole; the fill's own opacity is sent once, not times the gradient's.
  Object *o = open(doc("<linearGradient id='s'><stop stop-color='#00ff00'/>"
                       "<stop offset='1' stop-color='#00ff00' stop-opacity='0'/></linearGradient>"
                       "<linearGradient id='f'><stop stop-color='#000000'/><stop offset='1' stop-color='#ffffff'/>"
                       "</linearGradient>"
                       "<path stroke='url(#s)' fill='none' d='M0 0 L10 10'/>"
                       "<rect width='10' height='10' fill='url(#f)' fill-opacity='0.5'/>"),
                   true);
  ASSERT_NE(o, nullptr);
  auto lines = recordLines(o);
  EXPECT_EQ(attrsOfType(lines, DDTAT_OPACITY), (std::vector<std::string>{"ff 80"}));
  EXPECT_EQ(attrsOfType(lines, DDTAT_GRADIENTSTOP),
            (std::vector<std::string>{"0 ff00ff00", "3f800000 ff00", "0 ff000000", "3f800000 ffffffff"}));
  IIntuition->DisposeObject(o);
}

TEST_F(SvgDocuments, LengthsAndOpacitiesFollowTheNumberGrammar) {
  // Exponents in every form, in the size, in coordinates and in lengths with units.
  Object *o = open("<svg xmlns='http://www.w3.org/2000/svg' width='2e2' height='1E2'/>");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(records(o)->dd_Header.ddth_XRight, 200.0f);
  EXPECT_EQ(records(o)->dd_Header.ddth_YBot, 100.0f);
  IIntuition->DisposeObject(o);
  struct Row {
    const char *element, *steps;
  } rows[] = {
      {"<rect x='5e1' y='1e+1' width='1e1' height='2E0'/>", "M50,10 L60,10 L60,12 L50,12 Z E"},
      {"<rect width='1E-3' height='0000000000000000000000000000000010'/>", "M0,0 L0.00100000005,0 L0.00100000005,10 L0,10 Z E"},
      {"<rect width='1e0in' height='5e-1%'/>", "M0,0 L96,0 L96,0.5 L0,0.5 Z E"},
      {"<circle cx='+1e1' cy='10.' r='.5e1' fill='none' stroke='#000'/>", ""},
      // an e that no digit follows belongs to the unit
      {"<rect width='2em' height='2ex'/>", "M0,0 L40,0 L40,20 L0,20 Z E"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.element);
    auto s = shapes(doc(row.element));
    ASSERT_EQ(s.size(), 1u);
    if (*row.steps) EXPECT_EQ(stepText(s[0]), row.steps);
    else EXPECT_EQ(stepText(s[0]).substr(0, 7), "M15,10 ");  // the circle starts at cx + r
  }

  o = open(doc("<path stroke='#000' stroke-width='1e1' d='M0 0 L9 9'/>"
               "<path stroke='#000' style='stroke-width:2.5E-1' d='M0 0 L9 9'/>"),
           true);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(attrsOfType(recordLines(o), DDTAT_LINEWIDTH), (std::vector<std::string>{hexBits(10), hexBits(0.25f)}));
  IIntuition->DisposeObject(o);

  // Opacities: exponents, percentages, leading zeros of any count.
  // Every rect outlined, so that both halves of each record are read; a fill that comes out
  // clear is not drawn (its colour none), and one past 100% is opaque.
  o = open(doc("<g stroke='#000'><rect width='1' height='1' fill-opacity='50%'/>"
               "<rect width='1' height='1' style='fill-opacity: 25%'/>"
               "<rect width='1' height='1' opacity='0000000000000000000000000000000000000.5'/>"
               "<rect width='1' height='1' stroke-opacity='1e-1'/>"
               "<rect width='1' height='1' fill-opacity='0.00000000000000000000000000000000000000000000002'/>"
               "<rect width='1' height='1' fill-opacity='250%'/></g>"),
           true);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(attrsOfType(recordLines(o), DDTAT_OPACITY),
            (std::vector<std::string>{"ff 80", "ff 40", "ff ff", "1a ff", "ff ff"}));
  // The third, with a fill and an outline, is a group half opaque.
  EXPECT_EQ(attrsOfType(recordLines(o), DDTAT_GROUP), (std::vector<std::string>{"80 0"}));
  EXPECT_EQ(attrsOfType(recordLines(o), DDTAT_COLOURS)[4], "0 1000000");
  IIntuition->DisposeObject(o);
}

TEST_F(SvgDocuments, WhatIsNotDrawnIsSaidInOneLineAndListedInTheDebugOutput) {
  const std::string body =
      "<defs><pattern id='p' width='1' height='1'/><clipPath id='c'><rect width='1' height='1'/></clipPath>"
      "<filter id='f'><feBlend mode='hue' in2='SourceGraphic'/></filter>"
      "<text>inside defs: not read</text></defs>"
      "<text id='t1'>a</text><text>b</text><g><text>c</text></g>"
      "<rect width='1' height='1' fill='url(#p)'/>"
      "<rect width='1' height='1' clip-path='url(#c)'/><g style='fill:red; clip-path : url(#c)'/>"
      "<rect width='1' height='1' clip-path='none'/>"
      "<g mask='url(#m)' filter='url(#f)'><path d='M0 0 L1 1' style='marker-end:url(#e)'/></g>"
      "<image id='photo' width='1' height='1'/><use xlink:href='#t1'/>";
  for (bool faithful : {false, true}) {
    SCOPED_TRACE(faithful);
    host::TakeCapturedDebug();
    Object *o = open(doc(body), faithful);
    ASSERT_NE(o, nullptr);
    IPTR text = 0;
    ASSERT_TRUE(IIntuition->GetAttr(DDTA_NotDrawn, o, &text));
    ASSERT_NE(text, 0u);
    const std::string debug = host::TakeCapturedDebug();
    size_t lines = 0;
    for (size_t at = 0; (at = debug.find("not drawn: ", at)) != std::string::npos; at++) lines++;
    if (faithful) {
      // The faithful drawing draws the text (and the use of one) and clip paths, and a
      // marker or mask that names no element is none; each diagnostic names the element or
      // says why.
      EXPECT_STREQ(reinterpret_cast<const char *>(text), "1 image, 1 pattern, 1 filter");
      for (const char *line : {"[svg.dt] not drawn: pattern (", "[svg.dt] not drawn: image <image id=\"photo\">: an image without a source\n",
                               "[svg.dt] not drawn: filter <g> <feBlend> mode\n"})
        EXPECT_NE(debug.find(line), std::string::npos) << line;
      EXPECT_EQ(debug.find("not drawn: text"), std::string::npos);
      EXPECT_EQ(debug.find("not drawn: clip path"), std::string::npos);
      EXPECT_EQ(lines, 3u);
      IIntuition->DisposeObject(o);
      continue;
    }
    EXPECT_STREQ(reinterpret_cast<const char *>(text),
                 "3 text elements, 1 pattern, 2 clip paths, 1 mask, 1 filter, 1 image, 1 marker, 1 use element");
    for (const char *line : {"[svg.dt] not drawn: text element <text id=\"t1\">\n", "[svg.dt] not drawn: text element <text>\n",
                             "[svg.dt] not drawn: pattern <rect>\n", "[svg.dt] not drawn: clip path <g>\n",
                             "[svg.dt] not drawn: image <image id=\"photo\">\n", "[svg.dt] not drawn: marker <path>\n",
                             "[svg.dt] not drawn: use element <use>\n"})
      EXPECT_NE(debug.find(line), std::string::npos) << line;
    EXPECT_EQ(lines, 11u);
    IIntuition->DisposeObject(o);
  }
  // One of a kind is said in the singular; a document drawn whole says nothing.
  Object *o = open(doc("<text>x</text>"));
  ASSERT_NE(o, nullptr);
  IPTR text = 0;
  IIntuition->GetAttr(DDTA_NotDrawn, o, &text);
  EXPECT_STREQ(reinterpret_cast<const char *>(text), "1 text element");
  IIntuition->DisposeObject(o);
  o = open(doc("<rect width='1' height='1' clip-path='none'/>"));
  ASSERT_NE(o, nullptr);
  text = 1;
  IIntuition->GetAttr(DDTA_NotDrawn, o, &text);
  EXPECT_EQ(text, 0u);
  IIntuition->DisposeObject(o);
}

TEST_F(SvgDocuments, APaintThatGivesNothingToDrawFallsBackToItsColour) {
  struct Row {
    const char *paint;
    ULONG fill;
  } rows[] = {
      {"fill='url(#p) green'", 0x008000},
      {"style='fill: url(#missing) #0000ff ;stroke:none'", 0x0000ff},
      {"fill='url(#p) none'", 0x1000000},
      {"fill='url(#p)'", 0x1000000},                   // no fallback: nothing, as before
      {"fill='url(#g) green'", 0xff0000},              // a gradient of one stop is drawn as it
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.paint);
    auto s = shapes(doc(std::string("<pattern id='p' width='1' height='1'/><linearGradient id='g'>"
                                    "<stop stop-color='#ff0000'/></linearGradient><rect width='1' height='1' ") +
                        row.paint + "/>"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].fill, row.fill);
  }
}

TEST_F(SvgDocuments, AFaithfulDrawingSaysEachShapesFillRuleWhenItChanges) {
  const std::string body =
      "<rect width='1' height='1'/><rect width='1' height='1'/>"
      "<g fill-rule='evenodd'><rect width='1' height='1'/><rect width='1' height='1' fill-rule='inherit'/>"
      "<rect width='1' height='1' style='fill-rule: nonzero'/></g>"
      "<path fill-rule='evenodd' d='M10 10 H90 V90 H10 Z M30 30 H70 V70 H30 Z'/>";
  Object *o = open(doc(body), true);
  ASSERT_NE(o, nullptr);
  auto lines = recordLines(o);
  EXPECT_EQ(attrsOfType(lines, DDTAT_FILLRULE), (std::vector<std::string>{"1 0", "0 0", "1 0", "0 0"}));
  // Each comes before the colours of the shape it is for: the first before the first shape.
  auto first = std::find(lines.begin(), lines.end(), "attr 3 1 0");
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(first + 1, std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("attr 0 ", 0) == 0; }));
  IIntuition->DisposeObject(o);
  // The platform's drawing gets none.
  o = open(doc(body));
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(attrsOfType(recordLines(o), DDTAT_FILLRULE).empty());
  IIntuition->DisposeObject(o);
}

TEST_F(SvgDocuments, AFaithfulDrawingIsSizedByItsViewBoxAndKeepsItsProportions) {
  struct Row {
    const char *svg;
    float width, height;  // the bounds
    float cx, cy, rx, ry;  // where the circle of centre 100,50 and radius 50 lands
  } rows[] = {
      {"viewBox='0 0 200 100'", 200, 100, 100, 50, 50, 50},
      {"width='100%' height='100%' viewBox='0 0 200 100'", 200, 100, 100, 50, 50, 50},
      {"width='400' viewBox='0 0 200 100'", 400, 200, 200, 100, 100, 100},
      {"height='50%' width='400' viewBox='0 0 200 100'", 400, 200, 200, 100, 100, 100},
      {"height='50' viewBox='0 0 200 100'", 100, 50, 50, 25, 25, 25},
      {"width='400' height='400' viewBox='0 0 200 100'", 400, 400, 200, 200, 100, 100},
      {"width='400' height='400' viewBox='0 0 200 100' preserveAspectRatio='xMidYMin'", 400, 400, 200, 100, 100, 100},
      {"width='400' height='400' viewBox='0 0 200 100' preserveAspectRatio='xMinYMax slice'", 400, 400, 400, 200, 200, 200},
      {"width='400' height='400' viewBox='0 0 200 100' preserveAspectRatio='xMaxYMid slice'", 400, 400, 0, 200, 200, 200},
      {"width='400' height='400' viewBox='0 0 200 100' preserveAspectRatio='none'", 400, 400, 200, 200, 100, 200},
      {"width='40' height='20' viewBox='50 0 200 100'", 40, 20, 10, 10, 10, 10},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.svg);
    Object *o = open(std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + row.svg +
                         "><circle cx='100' cy='50' r='50'/></svg>",
                     true);
    ASSERT_NE(o, nullptr);
    const ddtHeader &h = records(o)->dd_Header;
    EXPECT_EQ(h.ddth_XRight, row.width);
    EXPECT_EQ(h.ddth_YBot, row.height);
    IPTR w = 0, hh = 0;
    IDataTypes->GetDTAttrs(o, DTA_NominalHoriz, &w, DTA_NominalVert, &hh, TAG_END);
    EXPECT_EQ(w, (IPTR)row.width);
    EXPECT_EQ(hh, (IPTR)row.height);
    // The four quarters' end points lie on the ellipse of that centre and those radii.
    int ends = 0;
    for (const std::string &l : recordLines(o)) {
      float v[6];
      if (std::sscanf(l.c_str(), "curve %g %g %g %g %g %g", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) continue;
      EXPECT_NEAR(std::hypot((v[4] - row.cx) / row.rx, (v[5] - row.cy) / row.ry), 1.0, 1e-4) << l;
      ends++;
    }
    EXPECT_EQ(ends, 4);
    IIntuition->DisposeObject(o);
  }
  // A viewBox of no size draws nothing.
  Object *o = open("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 0 5'>"
                   "<rect width='1' height='1'/></svg>",
                   true);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(attrsOfType(recordLines(o), 0).empty());
  IIntuition->DisposeObject(o);
  // The platform's drawing stretches the viewBox over the viewport of 1000 by 1000, as before.
  o = open("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><circle cx='100' cy='50' r='50'/></svg>");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(records(o)->dd_Header.ddth_XRight, 1000.0f);
  EXPECT_EQ(records(o)->dd_Header.ddth_YBot, 1000.0f);
  auto lines = recordLines(o);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "move 750 500"), lines.end());
  IIntuition->DisposeObject(o);
}
