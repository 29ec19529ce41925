// Filter primitives for tests of a RastPort's filter.
#pragma once
#include <graphics/filter.h>

#include <vector>

namespace graphics_test {

// A primitive over the whole of a 40 by 40 picture (in the program's units); it points at
// values, which must outlive it.
inline amiga::FilterPrimitive Primitive(amiga::ULONG kind, const std::vector<float> &values, amiga::ULONG mode = 0,
                                        amiga::ULONG in = amiga::FPI_PREVIOUS, amiga::ULONG in2 = amiga::FPI_PREVIOUS,
                                        amiga::ULONG flags = 0) {
  amiga::FilterPrimitive p = {};
  p.fp_Kind = kind;
  p.fp_Mode = mode;
  p.fp_Flags = flags;
  p.fp_In = in;
  p.fp_In2 = in2;
  p.fp_Region[2] = p.fp_Region[3] = 40;
  p.fp_Values = values.data();
  p.fp_NumValues = amiga::ULONG(values.size());
  return p;
}

}  // namespace graphics_test
