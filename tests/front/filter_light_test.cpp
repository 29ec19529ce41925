// Light, noise and displacement primitives resolved into records: light positions and
// heights in drawing units (through the transform, or as shares of the bounding box), the
// noise's own units as a matrix, the displacement's channels and map.
#include <gtest/gtest.h>
#include <string>
#include "recorder.h"

using front_test::doc;
using front_test::check;
using front_test::kSize;

namespace {

// A case that uses this must define a filter with the id f. The default region adds a tenth of the
// box on each side, so 10 by 20 gives (-1 -2) to (11 22).
const std::string kRectElement = "<rect width=\"10\" height=\"20\" filter=\"url(#f)\"/>";
// The fill rule is left out, so the cases put "nonzero; " in front. The points hold only without a
// transform; cases that have one spell out their own.
const std::string kRect = "colours none 000000; M 0 0; L 10 0; L 10 20; L 0 20; Z; E";
// The filter is left open for its primitives and end tag. Its region follows the element's
// transform: 50 by 40 becomes 100 by 80 under scale(2), and x 0 to 50 becomes 5 to 55 under
// translate(5 0).
const std::string kUserRegion = "<filter id=\"f\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"50\" height=\"40\">";

}  // namespace

// Noise keeps its frequencies and tile in its own units and puts the transform into the matrix:
// translate(5 0) shows as the matrix's last pair, (5 0), while the tile stays at 0 0 50 40. In box
// units the matrix holds the box's sides, 10 and 20.
TEST(FilterLights, RecordsOfLightNoiseAndDisplacement) {
  // The number after "values" counts the numbers that follow, written in pairs with a 0 to fill up
  // an odd count: 15 values make eight pairs. Lengths and positions are scaled, angles and
  // exponents are not: under scale(2) the light's z of 3 becomes 6 and the kernel's 1.5 becomes 3,
  // but the cone stays at 30. In a box of 20 by 20, the shares 0.5, 0.25 and 0.5 give a light at
  // 10, 5 and height 10. A displacement of 4 under scale(2 1) becomes (8 4).
  check({
      {"a point light in shares of the bounding box, its height by the box's mean side; the exponent kept "
       "within 128",
       doc("<filter id=\"f\" primitiveUnits=\"objectBoundingBox\"><feSpecularLighting surfaceScale=\"5\" "
           "specularConstant=\"2\" specularExponent=\"200\" lighting-color=\"#f00\">"
           "<fePointLight x=\"0.5\" y=\"0.25\" z=\"0.5\"/></feSpecularLighting></filter>"
           "<rect width=\"20\" height=\"20\" filter=\"url(#f)\"/>"),
       kSize + "filter 1; (-2 -2); (22 22); primitive 16 mode 1 linear in 0 0 values 15; (-2 -2); (22 22); "
               "(5 2); (128 1); (0 0); (0 0); (10 5); (10 0); content; nonzero; colours none 000000; M 0 0; "
               "L 20 0; L 20 20; L 0 20; Z; E; group end"},
      {"a spot light and its kernel unit through a transform; white light by default",
       doc(kUserRegion + "<feDiffuseLighting kernelUnitLength=\"1.5\"><feSpotLight x=\"1\" y=\"2\" z=\"3\" "
           "pointsAtX=\"4\" pointsAtY=\"5\" specularExponent=\"2\" limitingConeAngle=\"30\"/>"
           "</feDiffuseLighting></filter><rect width=\"10\" height=\"20\" filter=\"url(#f)\" transform=\"scale(2)\"/>"),
       kSize + "filter 1; (0 0); (100 80); primitive 15 mode 2 linear in 0 0 values 20; (0 0); (100 80); (1 1); "
               "(0 1); (1 1); (3 3); (2 4); (6 8); (10 0); (2 30); content; nonzero; colours none 000000; "
               "M 0 0; L 20 0; L 20 40; L 0 40; Z; E; group end"},
      {"a distant light; a spot light without a cone has one of 90 degrees",
       doc("<filter id=\"f\"><feDiffuseLighting diffuseConstant=\"0.5\"><feDistantLight azimuth=\"45\" "
           "elevation=\"60\"/><fePointLight/></feDiffuseLighting></filter>" + kRectElement),
       kSize + "filter 1; (-1 -2); (11 22); primitive 15 mode 0 linear in 0 0 values 14; (-1 -2); (11 22); "
               "(1 0.5); (0 1); (1 1); (0 0); (45 60); content; nonzero; " + kRect + "; group end"},
      {"lighting without a light is clear",
       doc("<filter id=\"f\"><feSpecularLighting/></filter>" + kRectElement),
       kSize + "filter 1; (-1 -2); (11 22); primitive 3 mode 0 linear in 0 0 values 8; (-1 -2); (11 22); (0 0); "
               "(0 0); content; nonzero; " + kRect + "; group end"},
      {"fractal noise: its units' matrix, frequencies, octaves, the seed cut to a whole number, its tile",
       doc(kUserRegion + "<feTurbulence type=\"fractalNoise\" baseFrequency=\"0.25 0.5\" numOctaves=\"3\" "
           "seed=\"2.7\" stitchTiles=\"stitch\"/></filter>"
           "<rect width=\"10\" height=\"20\" filter=\"url(#f)\" transform=\"translate(5 0)\"/>"),
       kSize + "filter 1; (5 0); (55 40); primitive 14 mode 1 linear in 0 0 values 19; (5 0); (55 40); (1 0); "
               "(0 1); (5 0); (0.25 0.5); (3 2); (1 0); (0 50); (40 0); content; nonzero; colours none 000000; "
               "M 5 0; L 15 0; L 15 20; L 5 20; Z; E; group end"},
      {"turbulence in shares of the bounding box",
       doc("<filter id=\"f\" primitiveUnits=\"objectBoundingBox\"><feTurbulence baseFrequency=\"2\"/></filter>" +
           kRectElement),
       kSize + "filter 1; (-1 -2); (11 22); primitive 14 mode 0 linear in 0 0 values 19; (-1 -2); (11 22); "
               "(10 0); (0 20); (0 0); (2 2); (1 0); (0 -0.1); (-0.1 1.2); (1.2 0); content; nonzero; " + kRect +
               "; group end"},
      {"a displacement: channels, the map as the second input, the scale in drawing units",
       doc("<filter id=\"f\"><feDisplacementMap in2=\"SourceAlpha\" scale=\"4\" xChannelSelector=\"R\" "
           "yChannelSelector=\"G\"/></filter><rect width=\"10\" height=\"20\" filter=\"url(#f)\" "
           "transform=\"scale(2 1)\"/>"),
       kSize + "filter 1; (-2 -2); (22 22); primitive 17 mode 16 linear in 0 2 values 6; (-2 -2); (22 22); (8 4); "
               "content; nonzero; colours none 000000; M 0 0; L 20 0; L 20 20; L 0 20; Z; E; group end"},
  });
}
