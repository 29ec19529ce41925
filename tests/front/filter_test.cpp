// Filters resolved into records: the region from the content's bounding box or user units,
// primitives' subregions and lengths in drawing units, inputs by name, and what is not
// built drawn as it is and said.
#include <gtest/gtest.h>
#include <string>
#include "recorder.h"

using front_test::doc;
using front_test::check;
using front_test::kSize;
using front_test::records_of;

namespace {

// Checks filters by exact text: a small SVG document goes in, the records it makes come out as one
// string, and that string is compared whole, so a change of order or of one number fails. The
// first test is a table of documents with the records expected of them. The second also reads the
// counts of diagnostics, which gather in a Recorder, so each document there gets a new one. This
// string is how the plain black 10 by 20 rectangle below is recorded, so the two must be changed
// together.
const std::string kRect = "colours none 000000; M 0 0; L 10 0; L 10 20; L 0 20; Z; E";
// Points at the id f, so a document using it has to define a filter of that name. Rows that need a
// transform, paint or opacity write a rectangle of their own.
const std::string kRectElement = "<rect width=\"10\" height=\"20\" filter=\"url(#f)\"/>";

}  // namespace

// In each row the number after "values" counts the four of the subregion too: a blur has 4 + 2 =
// 6, the convolution 4 + 12 = 16, ending in its matrix 1 2 3. Inputs are numbers: 0 where none is
// named, 1 SourceGraphic, 2 SourceAlpha, 254 and 255 the background and its opacity, and 3 onwards
// the results in order. Floods made for FillPaint and StrokePaint come first and take 3 and 4, so
// the offset after them, no longer the first primitive, must name the source as 1.
TEST(Filters, RecordsAroundTheContent) {
  check({
      {"a blur over the bounding box widened by a tenth each way",
       doc("<filter id=\"f\"><feGaussianBlur stdDeviation=\"2 3\"/></filter>" + kRectElement),
       kSize + "filter 1; (-1 -2); (11 22); primitive 1 mode 0 linear in 0 0 values 6; (-1 -2); (11 22); (2 3); "
               "content; nonzero; " + kRect + "; group end"},
      {"user units, a transform scaling the region and the deviation, sRGB",
       doc("<filter id=\"f\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"50\" height=\"40\" "
           "color-interpolation-filters=\"sRGB\"><feOffset dx=\"1\" dy=\"-2\"/></filter>"
           "<rect width=\"10\" height=\"20\" filter=\"url(#f)\" transform=\"scale(2 1)\"/>"),
       kSize + "filter 1; (0 0); (100 40); primitive 2 mode 0 srgb in 0 0 values 6; (0 0); (100 40); (2 -2); "
               "content; nonzero; colours none 000000; M 0 0; L 20 0; L 20 20; L 0 20; Z; E; group end"},
      {"a subregion of its own, inputs by name and the source's opacity",
       doc("<filter id=\"f\"><feFlood result=\"a\" flood-color=\"red\" x=\"2\" width=\"4\"/>"
           "<feComposite in=\"a\" in2=\"SourceAlpha\" operator=\"in\"/></filter>" + kRectElement),
       kSize + "filter 2; (-1 -2); (11 22); primitive 3 mode 0 linear in 0 0 values 8; (2 -2); (6 22); (1 0); (0 1); "
               "primitive 6 mode 1 linear in 3 2 values 4; (-1 -2); (11 22); content; nonzero; " + kRect + "; group end"},
      {"a convolution: its matrix, target, divisor by the kernel's sum, edges, opacity kept",
       doc("<filter id=\"f\"><feConvolveMatrix order=\"3 1\" kernelMatrix=\"1 2 3\" targetX=\"0\" edgeMode=\"wrap\" "
           "preserveAlpha=\"true\" bias=\"0.5\" kernelUnitLength=\"2\"/></filter>" + kRectElement),
       kSize + "filter 1; (-1 -2); (11 22); primitive 13 mode 1 linear in 0 0 values 16; (-1 -2); (11 22); (3 1); "
               "(0 0); (6 0.5); (1 2); (2 1); (2 3); content; nonzero; " + kRect + "; group end"},
      {"a convolution in error (a kernel of the wrong size) gives a clear result",
       doc("<filter id=\"f\"><feConvolveMatrix kernelMatrix=\"1 2 3\"/></filter>" + kRectElement),
       kSize + "filter 1; (-1 -2); (11 22); primitive 3 mode 0 linear in 0 0 values 8; (-1 -2); (11 22); (0 0); "
               "(0 0); content; nonzero; " + kRect + "; group end"},
      {"what lies under the filter, and its opacity",
       doc("<filter id=\"f\"><feOffset in=\"BackgroundImage\"/><feBlend in=\"BackgroundAlpha\" in2=\"SourceGraphic\"/>"
           "</filter>" + kRectElement),
       kSize + "filter 2; (-1 -2); (11 22); primitive 2 mode 0 linear in 254 0 values 6; (-1 -2); (11 22); (0 0); "
               "primitive 5 mode 0 linear in 255 1 values 4; (-1 -2); (11 22); content; nonzero; " + kRect +
               "; group end"},
      {"a filter that names nothing is ignored",
       doc("<rect width=\"10\" height=\"20\" filter=\"url(#none)\"/>"), kSize + "nonzero; " + kRect},
      {"a filter without primitives leaves the element out", doc("<filter id=\"f\"/>" + kRectElement),
       "size 0 100 0 100"},
      {"primitives through href",
       doc("<filter id=\"g\"><feOffset dx=\"3\"/></filter><filter id=\"f\" xlink:href=\"#g\" "
           "filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>" + kRectElement),
       kSize + "filter 1; (0 0); (10 10); primitive 2 mode 0 linear in 0 0 values 6; (0 0); (10 10); (3 0); "
               "content; nonzero; " + kRect + "; group end"},
      {"a filtered shape's opacity is a group around the filter",
       doc("<filter id=\"f\"><feOffset dx=\"3\"/></filter>"
           "<rect width=\"10\" height=\"20\" opacity=\"0.5\" filter=\"url(#f)\"/>"),
       "size 0 100 0 100; group 128; filter 1; (-1 -2); (11 22); primitive 2 mode 0 linear in 0 0 values 6; "
       "(-1 -2); (11 22); (3 0); content; nonzero; " + kRect + "; group end; group end"},
      {"the element's fill and stroke as floods over the region, before the filter's own primitives",
       doc("<filter id=\"f\"><feOffset dx=\"1\"/><feComposite in=\"FillPaint\" in2=\"StrokePaint\"/></filter>"
           "<rect width=\"10\" height=\"20\" fill=\"#ff0000\" fill-opacity=\"0.5\" stroke=\"none\" "
           "filter=\"url(#f)\"/>"),
       kSize + "filter 4; (-1 -2); (11 22); primitive 3 mode 0 srgb in 1 0 values 8; (-1 -2); (11 22); (1 0); (0 0.5); "
               "primitive 3 mode 0 srgb in 1 0 values 8; (-1 -2); (11 22); (0 0); (0 0); "
               "primitive 2 mode 0 linear in 1 0 values 6; (-1 -2); (11 22); (1 0); "
               "primitive 6 mode 0 linear in 3 4 values 4; (-1 -2); (11 22); content; "
               "opacity 255 128; nonzero; colours none ff0000; M 0 0; L 10 0; L 10 20; L 0 20; Z; E; group end"},
  });
}

// An unsupported filter must not take its element with it: the shape is still recorded, and the
// diagnostic tells the caller that the filter was left out.
TEST(Filters, WhatIsNotBuiltIsDrawnAndSaid) {
  // A list of one, so that another unsupported primitive is one more line. Each entry must define
  // the id f, which kRectElement refers to.
  const std::string unbuilt[] = {
      "<filter id=\"f\"><feBlend mode=\"hue\" in2=\"SourceGraphic\"/></filter>",
  };
  for (const std::string &f : unbuilt) {
    front_test::Recorder r;
    // The expected text has no filter, content or group end, so the records are the same as for a
    // rectangle without a filter; a filter half written before it was given up would show here.
    EXPECT_EQ(records_of(doc(f + kRectElement), &r), kSize + "nonzero; " + kRect) << f;
    // Exactly one: a filter given up must be reported, and not once for each thing wrong in it.
    EXPECT_EQ(r.diagnostics[front::Diagnostic::filter], 1) << f;
  }
  // The paint of a gradient as a filter's input.
  for (const char *in : {"FillPaint", "StrokePaint"}) {
    front_test::Recorder r;
    // The records are not compared here, only the report. Both fill and stroke use the gradient,
    // so either input name meets a paint that one flood colour cannot stand for, unlike the plain
    // colours in the table above.
    records_of(doc(std::string("<linearGradient id=\"g\"><stop stop-color=\"red\"/></linearGradient>"
                               "<filter id=\"f\"><feOffset in=\"") + in + "\"/></filter>"
                   "<rect width=\"10\" height=\"20\" fill=\"url(#g)\" stroke=\"url(#g)\" filter=\"url(#f)\"/>"),
               &r);
    EXPECT_EQ(r.diagnostics[front::Diagnostic::filter], 1) << in;
  }
  // The opposite case: a filter that is built must leave no report, or the counts of 1 above would
  // prove little.
  front_test::Recorder drawn;
  records_of(doc("<filter id=\"f\"><feOffset/></filter>" + kRectElement), &drawn);
  // Asks with count because indexing would add the missing key with a 0; this way the test shows
  // that no such entry was ever made.
  EXPECT_EQ(drawn.diagnostics.count(front::Diagnostic::filter), 0u);
}
