// Bytes as a file opened through datatypes: fed SVG documents, so that the SVG class and
// everything after a load (walk, render, save, load again) see what libsvgtiny makes.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::DrawingRoundTrip(data, size);
  return 0;
}
