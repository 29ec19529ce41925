// Bytes as a file opened through datatypes: fed IFF DR2D files, so that the DR2D class and
// everything after a load (walk, render, save, load again) see damaged forms.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::DrawingRoundTrip(data, size);
  return 0;
}
