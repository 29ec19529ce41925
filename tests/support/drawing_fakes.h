// Recording fakes of the exec, graphics, layers, iffparse and newlib interfaces for tests of
// the drawing class, a library base that uses them, and drawings made by hand.
#pragma once
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "drawing.h"

namespace drawing_test {

// The fake interfaces and what was done through them. One is in use at a time (`fake`).
struct FakeSystem {
  FakeSystem();
  ~FakeSystem();
  FakeSystem(const FakeSystem &) = delete;
  FakeSystem &operator=(const FakeSystem &) = delete;

  ExecIFace exec{};
  GraphicsIFace gfx{};
  LayersIFace layers{};
  IFFParseIFace iffparse{};
  NewlibIFace newlib{};
  DOSIFace dos{};
  ClassBase base{};

  // Graphics, layers and iffparse calls as text, e.g. "AreaDraw 30,40" or "PushChunk ATTR".
  std::vector<std::string> calls;
  std::string debug;  // DebugPrintF output

  // exec: vectors handed out and not yet freed, sizes asked for, and a failing allocation.
  std::map<void *, ULONG> live;
  std::vector<ULONG> alloc_sizes;
  unsigned fail_alloc = 0;  // the Nth AllocVecTags from now fails (1 = the next); 0: none
  // exec pools: memory from AllocPooled not yet given back, and a pool to give a drawing.
  std::map<void *, ULONG> pooled;
  APTR pool() { return &pooled; }

  // graphics: the area vector list takes this many more vertices, then AreaDraw gives -1.
  long area_room = 1L << 30;
  // graphics: a vector list of this many vertices, emptied by AreaEnd (0: no such limit).
  long area_capacity = 0;
  long area_used = 0;

  // graphics/layers: regions made by NewRegion and not yet disposed of.
  std::set<Region *> regions;
  bool fail_new_region = false;

  // iffparse: the file written, failures, and chunks whose written size differs from the
  // size given to PushChunk.
  std::vector<UBYTE> file;
  bool fail_alloc_iff = false;
  bool fail_open = false;
  std::set<std::string> refused;  // chunk IDs whose PushChunk fails, e.g. "FORM"
  std::set<std::string> failed_writes;  // chunk IDs whose WriteChunkBytes fails (nothing written)
  std::set<std::string> failed_pops;    // chunk IDs whose PopChunk reports a failure
  std::vector<std::string> size_errors;

  // dos: what Write put on a file handle, the Write that fails (1 = the next; 0: none),
  // and whether FlushFile fails.
  std::string written;
  unsigned writes = 0;
  unsigned fail_write = 0;
  bool fail_flush = false;

  // Only the calls of the named functions (prefix match on the recorded text).
  std::vector<std::string> calls_of(std::initializer_list<const char *> names) const;
  void clear() { calls.clear(); debug.clear(); }

  struct Frame {
    LONG id, size;
    std::vector<UBYTE> bytes;
  };
  std::vector<Frame> stack;
  std::string write_stream;  // iff_Stream values seen by InitIFFasDOS
};
extern FakeSystem *fake;

std::string id_text(LONG id);

// A fake class whose instance data starts at the object, so that a DrawingData's address
// serves as the object for render() and write().
Class *fake_class();

// A RastPort with area buffers, as rendering gives the walker.
inline RastPort area_port() {
  static AreaInfo info;
  static TmpRas tmpras;
  RastPort rp{};
  rp.AreaInfo = &info;
  rp.TmpRas = &tmpras;
  return rp;
}

// A drawing built by hand, its records in test-owned storage.
struct TestDrawing {
  TestDrawing(IBox box, ddtHeader header);
  TestDrawing(const TestDrawing &) = delete;

  DrawingData data{};
  std::deque<DrawObject> nodes;
  std::deque<ddtAttr> attrs;
  std::deque<ddtPolygon> polys;

  Object *object() { return reinterpret_cast<Object *>(&data); }
  TestDrawing &attr(ULONG type, ULONG outline, ULONG fill);
  TestDrawing &colours(ULONG outline, ULONG fill) { return attr(DDTAT_COLOURS, outline, fill); }
  TestDrawing &step(ULONG type, float x = 0, float y = 0, float x2 = 0, float y2 = 0, float x3 = 0, float y3 = 0);
  TestDrawing &move(float x, float y) { return step(DDTP_MOVE, x, y); }
  TestDrawing &line(float x, float y) { return step(DDTP_LINE, x, y); }
  TestDrawing &curve(float x1, float y1, float x2, float y2, float x3, float y3) {
    return step(DDTP_CURVE, x1, y1, x2, y2, x3, y3);
  }
  TestDrawing &close() { return step(DDTP_CLOSE); }
  TestDrawing &end() { return step(DDTP_END); }

 private:
  void append(ULONG kind, APTR record);
};

// Colours of records made by hand: none, and 0xRRGGBB values.
constexpr ULONG NONE = DRAWING_NOCOLOUR;
constexpr ULONG BLACK = 0x000000, GREY = 0x808080, WHITE = 0xFFFFFF;
constexpr ULONG RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF;

// A float as a record's value holds it.
inline ULONG bits(float f) {
  ULONG b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// A shape: the rectangle from (x0, y0) to (x1, y1), closed.
inline void square(TestDrawing &d, float x0, float y0, float x1, float y1) {
  d.move(x0, y0).line(x1, y0).line(x1, y1).line(x0, y1).close().end();
}

// Saves d as a DR2D file through the class's write method, or as the faithful SVG, on a
// file handle the fake DOS takes.
inline ULONG save_dr2d(FakeSystem &sys, TestDrawing &d) {
  dtWrite msg = {DTM_WRITE, nullptr, (BPTR)0x1234, DTWM_IFF, nullptr};
  return write(&sys.base, fake_class(), d.object(), &msg);
}
inline ULONG save_svg_of(FakeSystem &sys, TestDrawing &d) { return save_svg(&sys.base, &d.data, true, (BPTR)0x1234); }

}  // namespace drawing_test
