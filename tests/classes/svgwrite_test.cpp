// Drawings written as SVG through the class interface and read back by svg.datatype.
#include <algorithm>
#include <fstream>
#include <sstream>
#include "fixture.h"

namespace {

// Shapes whose coordinates are no short decimals (a rotation), curves, negative and tiny
// numbers, an outline-only shape with two subpaths, and a filled shape with one.
const char kDrawing[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'>"
    "<g transform='rotate(17) translate(3.3 -0.7)'>"
    "<path d='M10 10 L120.1 10 C130 40 110 60 90.75 80 Z' fill='#8040c0' stroke='#102030'/></g>"
    "<path d='M0.001 -5 L299.999 199.5 M5 5 L6 6 Z' fill='none' stroke='#00ff00'/>"
    "<path d='M1e-3 2 L3 4' fill='#0000ff'/>"
    "</svg>";

class SvgWrite : public Classes {
 protected:
  // Every record as text, floats exactly (hex) and colours without their top byte.
  std::vector<std::string> exactRecords(Object *o) {
    std::vector<std::string> lines;
    eachRecord(o, [&](const ddtRecord &r) {
      char buf[200];
      if (const ddtAttr *a = r.ddtr_Attr) {
        auto colour = [&](ULONG c) { return c == DRAWING_NOCOLOUR || a->ddta_Type != DDTAT_COLOURS ? c : c & 0xFFFFFF; };
        std::snprintf(buf, sizeof buf, "attr %u %x %x", a->ddta_Type, colour(a->ddta_Data), colour(a->ddta_Data2));
      } else {
        const ddtPolygon *p = r.ddtr_Polygon;
        std::snprintf(buf, sizeof buf, "step %u %a %a", p->ddtp_Type, p->ddtp_PosX, p->ddtp_PosY);
        if (p->ddtp_Type == DDTP_CURVE)
          std::snprintf(buf + std::strlen(buf), sizeof buf - std::strlen(buf), " %a %a %a %a", p->ddtp_PosX2,
                        p->ddtp_PosY2, p->ddtp_PosX3, p->ddtp_PosY3);
        if (p->ddtp_Type == DDTP_CLOSE || p->ddtp_Type == DDTP_END) std::snprintf(buf, sizeof buf, "step %u", p->ddtp_Type);
      }
      lines.push_back(buf);
    });
    return lines;
  }

  // Writes o with method (DTM_WRITE or DDTM_WRITESVG) to a new file and returns its name.
  std::string writeFile(Object *o, ULONG method, const char *suffix) {
    std::string name = tempFile("", suffix);
    BPTR fh = IDOS->Open(name.c_str(), MODE_NEWFILE);
    EXPECT_NE(fh, 0);
    struct dtWrite msg = {method, nullptr, fh, DTWM_IFF, nullptr};
    EXPECT_EQ(IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg)), 1u);
    EXPECT_NE(IDOS->Close(fh), 0);
    return name;
  }

  static std::string contents(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Object *open(const std::string &name, bool faithful = false) {
    Object *o = IDataTypes->NewDTObject(name.c_str(), DDTA_Faithful, faithful, TAG_END);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
};

}  // namespace

TEST_F(SvgWrite, SvgReadBackGivesTheSameRecords) {
  Object *original = open(tempFile(kDrawing));
  ASSERT_NE(original, nullptr);
  const std::string svg = writeFile(original, DDTM_WRITESVG, ".svg");
  EXPECT_NE(contents(svg).find("width=\"300\" height=\"200\" viewBox=\"0 0 300 200\""), std::string::npos);
  Object *back = open(svg);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(OCLASS(back)->cl_ID, "svg.datatype");
  EXPECT_EQ(exactRecords(back), exactRecords(original));

  // DTM_WRITE still saves DR2D; that drawing, written as SVG, reads back as itself too,
  // its colours aside from their top byte.
  const std::string dr2d = writeFile(original, DTM_WRITE, ".dr2d");
  EXPECT_EQ(contents(dr2d).substr(8, 4), "DR2D");
  Object *fromDr2d = open(dr2d);
  ASSERT_NE(fromDr2d, nullptr);
  Object *dr2dBack = open(writeFile(fromDr2d, DDTM_WRITESVG, ".svg"));
  ASSERT_NE(dr2dBack, nullptr);
  EXPECT_EQ(exactRecords(dr2dBack), exactRecords(fromDr2d));

  for (Object *o : {original, back, fromDr2d, dr2dBack}) IDataTypes->DisposeDTObject(o);
}

TEST_F(SvgWrite, ClassicShapeWithTwoClosedPartsReadsBackAsTwoShapes) {
  Object *o = open(tempFile("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                            "<path d='M0 0 L10 0 L10 10 Z M2 2 L4 2 L4 4 Z' fill='#ff0000' stroke='#0000ff'/></svg>"));
  ASSERT_NE(o, nullptr);
  Object *back = open(writeFile(o, DDTM_WRITESVG, ".svg"));
  ASSERT_NE(back, nullptr);
  const std::vector<std::string> expected = {
      "attr 0 ff ff0000",      "step 2 0x0p+0 0x0p+0", "step 0 0x1.4p+3 0x0p+0", "step 0 0x1.4p+3 0x1.4p+3",
      "step 4",                "step 8",               "attr 0 1000000 ff0000",  "step 2 0x1p+1 0x1p+1",
      "step 0 0x1p+2 0x1p+1",  "step 0 0x1p+2 0x1p+2", "step 4",                 "step 8"};
  EXPECT_EQ(exactRecords(back), expected);
  IDataTypes->DisposeDTObject(o);
  IDataTypes->DisposeDTObject(back);
}

TEST_F(SvgWrite, FaithfulDrawingReadsBackWithItsHolesWidthsAndOpacities) {
  const std::string file = tempFile(
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
      "<path d='M0 0 L30 0 L30 30 Z M5 5 L10 5 L10 10 Z' fill='#ff0000' stroke='#0000ff' stroke-width='3'/>"
      "<path d='M1 1 C2 2 3 3 4.5 4.25' fill='none' stroke='#000000' opacity='0.3'/>"
      "<path d='M7 7 L9 9' fill='none' stroke='#00ff00' stroke-width='5' fill-opacity='0.5'/></svg>");
  Object *o = open(file, true);
  ASSERT_NE(o, nullptr);
  const std::string svg = writeFile(o, DDTM_WRITESVG, ".svg");
  const std::string doc = contents(svg);
  EXPECT_NE(doc.find("stroke-width=\"3\" d=\"M 0 0 L 30 0 L 30 30 Z M 5 5 L 10 5 L 10 10 Z\""), std::string::npos)
      << doc;
  // The opacity of a part that is not drawn (these paths have no fill) is not sent, nor written.
  EXPECT_NE(doc.find("stroke=\"#000000\" stroke-width=\"1\" stroke-opacity=\"0.3019608\" d=\"M 1 1"), std::string::npos)
      << doc;
  Object *back = open(svg, true);
  ASSERT_NE(back, nullptr);
  const auto records = exactRecords(back);
  EXPECT_EQ(records, exactRecords(o));
  EXPECT_EQ(std::count(records.begin(), records.end(), "attr 1 40400000 0"), 1);  // the width 3
  EXPECT_EQ(std::count(records.begin(), records.end(), "attr 2 4d ff"), 1);       // 0.3 of 255, 77
  EXPECT_EQ(std::count(records.begin(), records.end(), "attr 2 ff ff"), 1);
  IDataTypes->DisposeDTObject(o);
  IDataTypes->DisposeDTObject(back);
}

// Drawings made record by record, written as SVG and read back faithfully: the same records,
// at any magnitude, and the bounds (0, 0) to the drawing's extent. Bounds that start
// elsewhere move the coordinates by their left and top edges (chosen here so that the moved
// numbers are exact).
TEST_F(SvgWrite, AwkwardDrawingsReadBackAsThemselves) {
  struct Case {
    const char *what;
    ddtSize bounds;  // left, right, top, bottom
    float a, b, c;   // coordinates inside the bounds, from the left and top edges
  } cases[] = {
      {"fractional size", {DDTM_SETSIZE, 0, 117.7f, 0, 33.3f}, 0.1f, 117.7f, 33.3f},
      {"under one unit", {DDTM_SETSIZE, 0, 0.5f, 0, 0.25f}, 0.1f, 0.2f, 0.0625f},
      {"tiny", {DDTM_SETSIZE, 0, 1e-20f, 0, 3e-20f}, 5e-21f, 1e-20f, 2.5e-20f},
      {"huge", {DDTM_SETSIZE, 0, 3e9f, 0, 2e9f}, 1.5e9f, 2999999900.0f, 1.0f},
      {"near the largest float", {DDTM_SETSIZE, 0, 3e38f, 0, 3e38f}, 1e38f, 2.5e38f, 0.5f},
      {"negative bounds", {DDTM_SETSIZE, -50, 50, -20, 30}, 0.5f, 99.5f, 50},
      {"no size", {DDTM_SETSIZE, 0, 0, 0, 0}, 1, 2, 3},
      {"a line across", {DDTM_SETSIZE, 0, 20, 0, 0}, 1, 20, 0},
  };
  ClassLibrary svg = classLibrary("datatypes/svg.datatype");
  ASSERT_NE(svg.cl, nullptr);
  for (const Case &c : cases) {
    Object *o = IIntuition->NewObject(svg.cl, nullptr, DTA_SourceType, DTST_RAM, DDTA_Faithful, TRUE, TAG_END);
    ASSERT_NE(o, nullptr);
    auto send = [&](void *msg) { IIntuition->IDoMethodA(o, static_cast<Msg>(msg)); };
    ddtSize size = c.bounds;
    send(&size);
    const float x = c.bounds.ddts_Left, y = c.bounds.ddts_Top;
    auto step = [&](ULONG type, float x1 = 0, float y1 = 0, float x2 = 0, float y2 = 0, float x3 = 0, float y3 = 0) {
      ddtPolygon p = {DDTM_ADDPOLY, type, x + x1, y + y1, x + x2, y + y2, x + x3, y + y3};
      send(&p);
    };
    ddtAttr filled = {DDTM_ADDATTR, DDTAT_COLOURS, 0x102030, 0xa0b0c0};
    send(&filled);
    step(DDTP_MOVE, c.a, c.c);
    step(DDTP_LINE, c.b, c.a);
    step(DDTP_CURVE, c.a, c.b, c.c, c.a, c.b, c.c);
    step(DDTP_CLOSE);
    step(DDTP_END);
    ddtAttr outlined = {DDTM_ADDATTR, DDTAT_COLOURS, 0x00ff00, DRAWING_NOCOLOUR};
    send(&outlined);
    step(DDTP_MOVE, c.c, c.b);
    step(DDTP_LINE, c.a, c.a);
    step(DDTP_END);

    const std::string file = writeFile(o, DDTM_WRITESVG, ".svg");
    Object *back = open(file, true);
    ASSERT_NE(back, nullptr) << c.what;

    // The drawing as it should read back: at the origin, with its extent as its bounds.
    Object *expected = IIntuition->NewObject(svg.cl, nullptr, DTA_SourceType, DTST_RAM, TAG_END);
    ASSERT_NE(expected, nullptr);
    eachRecord(o, [&](const ddtRecord &r) {
      if (const ddtAttr *a = r.ddtr_Attr) {
        ddtAttr copy = *a;
        IIntuition->IDoMethodA(expected, reinterpret_cast<Msg>(&copy));
        return;
      }
      ddtPolygon p = *r.ddtr_Polygon;
      p.ddtp_PosX -= x, p.ddtp_PosX2 -= x, p.ddtp_PosX3 -= x;
      p.ddtp_PosY -= y, p.ddtp_PosY2 -= y, p.ddtp_PosY3 -= y;
      IIntuition->IDoMethodA(expected, reinterpret_cast<Msg>(&p));
    });
    EXPECT_EQ(exactRecords(back), exactRecords(expected)) << c.what << "\n" << contents(file);
    IPTR header = 0;
    IIntuition->GetAttr(DDTA_Header, back, &header);
    const ddtHeader &h = *reinterpret_cast<const ddtHeader *>(header);
    char got[120], want[120];
    std::snprintf(got, sizeof got, "%a %a %a %a", h.ddth_XLeft, h.ddth_YTop, h.ddth_XRight, h.ddth_YBot);
    std::snprintf(want, sizeof want, "%a %a %a %a", 0.0, 0.0, c.bounds.ddts_Right - x, c.bounds.ddts_Bottom - y);
    EXPECT_STREQ(got, want) << c.what << "\n" << contents(file);
    IDataTypes->DisposeDTObject(back);
    IIntuition->DisposeObject(o);
    IIntuition->DisposeObject(expected);
  }
}

TEST_F(SvgWrite, AFailingHandleGivesZero) {
  Object *o = open(tempFile(kDrawing));
  ASSERT_NE(o, nullptr);
  BPTR fh = IDOS->Open("/dev/full", MODE_NEWFILE);
  ASSERT_NE(fh, 0);
  struct dtWrite msg = {DDTM_WRITESVG, nullptr, fh, DTWM_IFF, nullptr};
  EXPECT_EQ(IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg)), 0u);
  IDOS->Close(fh);
  IDataTypes->DisposeDTObject(o);
}

// Light, noise and displacement primitives written as SVG read back into the same records:
// each light kind, a kernel unit, stitched fractal noise and a displacement by its result.
TEST_F(SvgWrite, LightNoiseAndDisplacementReadBackAsThemselves) {
  Object *o = open(
      tempFile("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
               "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='100' height='100'>"
               "<feTurbulence type='fractalNoise' baseFrequency='0.25 0.5' numOctaves='3' seed='7' "
               "stitchTiles='stitch' result='noise'/>"
               "<feDiffuseLighting in='SourceGraphic' surfaceScale='2' diffuseConstant='0.5' "
               "lighting-color='#ff8000' kernelUnitLength='2 3'><fePointLight x='10' y='20' z='30'/>"
               "</feDiffuseLighting>"
               "<feSpecularLighting in='SourceAlpha' specularConstant='1.5' specularExponent='4'>"
               "<feSpotLight x='1' y='2' z='3' pointsAtX='4' pointsAtY='5' pointsAtZ='6' specularExponent='2' "
               "limitingConeAngle='30'/></feSpecularLighting>"
               "<feDiffuseLighting><feDistantLight azimuth='45' elevation='60'/></feDiffuseLighting>"
               "<feSpecularLighting><feSpotLight x='1'/></feSpecularLighting>"
               "<feDisplacementMap in='SourceGraphic' in2='noise' scale='8' xChannelSelector='G' "
               "yChannelSelector='B'/></filter>"
               "<rect width='40' height='30' fill='#102030' filter='url(#f)'/></svg>"),
      true);
  ASSERT_NE(o, nullptr);
  const std::string svg = writeFile(o, DDTM_WRITESVG, ".svg");
  const std::string doc = contents(svg);
  EXPECT_NE(doc.find("<feSpotLight x=\"1\" y=\"2\" z=\"3\" pointsAtX=\"4\" pointsAtY=\"5\" pointsAtZ=\"6\" "
                     "specularExponent=\"2\" limitingConeAngle=\"30\"/>"),
            std::string::npos)
      << doc;
  Object *back = open(svg, true);
  ASSERT_NE(back, nullptr);
  const auto records = exactRecords(back);
  EXPECT_EQ(records, exactRecords(o)) << doc;
  // Six primitives: the records carry them (a filter of none would have none).
  EXPECT_EQ(std::count(records.begin(), records.end(), "attr 23 6 0"), 1) << doc;
  IDataTypes->DisposeDTObject(o);
  IDataTypes->DisposeDTObject(back);
}
