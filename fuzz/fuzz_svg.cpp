// Bytes as a file opened through datatypes: fed SVG documents, so that the SVG class and
// everything after a load (walk, render, save, load again) see what both of its readings
// make: libsvgtiny's (the platform's drawing) and the front end's (the faithful drawing).
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::DrawingRoundTrip(data, size, false);
  fuzz::DrawingRoundTrip(data, size, true);
  return 0;
}
