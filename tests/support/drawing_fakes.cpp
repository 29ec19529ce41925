// The recording fakes of drawing_fakes.h, and the runtime interface global of the class code.
#include "drawing_fakes.h"
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "chunks.h"

// Stands in for the system interfaces with functions that work on the FakeSystem that fake points
// to. Its constructor fills the interface tables, hangs them on base and sets the two globals, so
// that class code calling through base lands here. Calls leave text in calls for tests to compare,
// and switches set beforehand make chosen calls fail. Saved data takes two paths: the iffparse
// fakes nest chunks on stack until the outermost goes to file, while DOS writes collect in
// written. TestDrawing links hand-made records into a list in the order they are added.
struct NewlibIFace *INewlib;

namespace drawing_test {

// Null while no FakeSystem exists. The fakes use it unchecked, and destroying a FakeSystem clears
// it even if another one has been made since, so their lifetimes must not overlap.
FakeSystem *fake;

namespace {

// Text beyond 255 characters is cut off.
std::string format(const char *fmt, ...) {
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  return text;
}

void record(const std::string &call) { fake->calls.push_back(call); }

// ---- exec ----

APTR alloc_vec(Interface *, ULONG size, const TagItem *tags) {
  // Noted before the failure check, so a refused request is in the list too.
  fake->alloc_sizes.push_back(size);
  // A countdown: with 2, the next call succeeds and leaves 1, the one after it reaches 0 and
  // fails, and later calls succeed again.
  if (fake->fail_alloc && --fake->fail_alloc == 0) return nullptr;
  int fill = 0xA5;  // not cleared unless asked: catches reliance on zeroed memory
  for (const TagItem *t = tags; t && t->ti_Tag != TAG_DONE; t++)
    if (t->ti_Tag == AVT_ClearWithValue) fill = (int)t->ti_Data;
  // A request for no bytes still gets an address of its own, which live needs as a key.
  void *mem = std::malloc(size ? size : 1);
  std::memset(mem, fill, size);
  fake->live[mem] = size;
  return mem;
}

void free_vec(Interface *, APTR mem) {
  if (!mem) return;
  if (!fake->live.erase(mem)) fake->calls.push_back("FreeVec of unknown memory");
  std::free(mem);
}

// A pool's memory comes cleared; what is not given back goes with the FakeSystem.
APTR alloc_pooled(Interface *, APTR, ULONG size) {
  void *mem = std::calloc(1, size ? size : 1);
  fake->pooled[mem] = size;
  return mem;
}

void free_pooled(Interface *, APTR, APTR mem, ULONG size) {
  auto it = fake->pooled.find(mem);
  // The size must be the one asked for: 16 bytes given back as 12 are reported as well.
  if (it == fake->pooled.end() || it->second != size) fake->calls.push_back("FreePooled of unknown memory");
  // Dropped even when the size is wrong, or the destructor would free the memory a second time.
  if (it != fake->pooled.end()) fake->pooled.erase(it);
  std::free(mem);
}

// The end of a list is a node without a successor. In an empty list the head points at mlh_Tail,
// which read as a node has the null mlh_Tail as its successor, so the answer is null.
MinNode *get_head(Interface *, MinList *list) { return list->mlh_Head->mln_Succ ? list->mlh_Head : nullptr; }
// The last node's successor is that end marker, which must not be handed out as a node.
MinNode *get_succ(Interface *, MinNode *node) { return node->mln_Succ->mln_Succ ? node->mln_Succ : nullptr; }

void new_min_list(Interface *, MinList *list) {
  // The head and tail fields double as nodes: mlh_Head leads to the address of mlh_Tail and
  // mlh_TailPred back to that of mlh_Head. This lets add_tail do without a case for the empty
  // list.
  list->mlh_Head = reinterpret_cast<MinNode *>(&list->mlh_Tail);
  list->mlh_Tail = nullptr;
  list->mlh_TailPred = reinterpret_cast<MinNode *>(&list->mlh_Head);
}

void add_tail(Interface *, MinList *list, MinNode *node) {
  MinNode *tail = reinterpret_cast<MinNode *>(&list->mlh_Tail);
  node->mln_Succ = tail;
  node->mln_Pred = list->mlh_TailPred;
  // In an empty list mlh_TailPred is the address of mlh_Head, so this sets the head. It has to
  // come before mlh_TailPred is moved on to the new node.
  list->mlh_TailPred->mln_Succ = node;
  list->mlh_TailPred = node;
}

void vdebug(Interface *, CONST_STRPTR fmt, va_list ap) {
  char text[256];
  vsnprintf(text, sizeof text, fmt, ap);
  fake->debug += text;
}

// ---- graphics ----

void set_rp_attrs(Interface *, RastPort *rp, const TagItem *tags) {
  for (const TagItem *t = tags; t->ti_Tag != TAG_DONE; t++) {
    if (t->ti_Tag == RPTAG_APenColor) {
      rp->APenColor = (ULONG)t->ti_Data;
      record(format("APen %lx", (unsigned long)t->ti_Data));
    } else if (t->ti_Tag == RPTAG_OPenColor) {
      rp->OPenColor = (ULONG)t->ti_Data;
      rp->Flags |= AREAOUTLINE;  // as the platform does: an outline colour outlines fills
      record(format("OPen %lx", (unsigned long)t->ti_Data));
    } else if (t->ti_Tag == RPTAG_PenOpacity) {
      // Opacity and fill rule are recorded but not kept in the RastPort.
      record(format("Opacity %lu", (unsigned long)t->ti_Data));
    } else if (t->ti_Tag == RPTAG_FillRule) {
      record(format("FillRule %lu", (unsigned long)t->ti_Data));
    } else {
      // A tag without a case of its own still leaves a line, so an unexpected attribute shows up
      // when calls are compared.
      record(format("SetRPAttrs tag %lx", (unsigned long)t->ti_Tag));
    }
  }
}

// Answers nothing (what a RastPort reaches is left unknown, so every shape is drawn) and
// records nothing.
void get_rp_attrs(Interface *, RastPort *, const TagItem *) {}

void move(Interface *, RastPort *rp, WORD x, WORD y) { record(format("Move %d,%d", x, y)); }
void draw(Interface *, RastPort *rp, WORD x, WORD y) { record(format("Draw %d,%d", x, y)); }
void rect_fill(Interface *, RastPort *rp, WORD x0, WORD y0, WORD x1, WORD y1) {
  record(format("RectFill %d,%d %d,%d pen %x", x0, y0, x1, y1, rp->APenColor));
}
// Two limits can refuse a vertex. With area_capacity 4, the fifth vertex since the last AreaEnd
// gets -1; with area_room 2, two vertices are taken and later ones get -1, AreaEnd or not. The
// call is recorded before either check, so refused vertices appear in calls.
LONG area_vertex(RastPort *rp, const char *name, WORD x, WORD y) {
  record(format("%s %d,%d", name, x, y));
  if (!rp->AreaInfo || !rp->TmpRas) record("no area buffers");
  if (fake->area_capacity && fake->area_used >= fake->area_capacity) return -1;
  fake->area_used++;
  return fake->area_room-- > 0 ? 0 : -1;
}
LONG area_move(Interface *, RastPort *rp, WORD x, WORD y) { return area_vertex(rp, "AreaMove", x, y); }
LONG area_draw(Interface *, RastPort *rp, WORD x, WORD y) { return area_vertex(rp, "AreaDraw", x, y); }
// Float vertices as text with up to three decimals: "AreaDrawF 10.25,20".
LONG area_vertex_f(RastPort *rp, const char *name, float x, float y) {
  // Rounding hides small float errors: 10.2504 is recorded as 10.25. The limits of area_vertex do
  // not apply to float vertices.
  record(format("%s %g,%g", name, std::round(x * 1000.0f) / 1000.0, std::round(y * 1000.0f) / 1000.0));
  if (!rp->AreaInfo || !rp->TmpRas) record("no area buffers");
  return 0;
}
LONG area_move_f(Interface *, RastPort *rp, float x, float y) { return area_vertex_f(rp, "AreaMoveF", x, y); }
LONG area_draw_f(Interface *, RastPort *rp, float x, float y) { return area_vertex_f(rp, "AreaDrawF", x, y); }
LONG area_end(Interface *, RastPort *rp) {
  // The flag comes from setting an outline pen. set_rp_attrs does not clear it, so a plain fill
  // afterwards depends on the caller doing so.
  record(rp->Flags & AREAOUTLINE ? "AreaEnd outlined" : "AreaEnd");
  fake->area_used = 0;
  return 0;
}
void init_area(Interface *, AreaInfo *ai, APTR buffer, WORD max) {
  record(format("InitArea %d", max));
  ai->VctrTbl = ai->VctrPtr = static_cast<WORD *>(buffer);
  ai->MaxCount = max;
}
TmpRas *init_tmpras(Interface *, TmpRas *tr, APTR buffer, LONG size) {
  record(format("InitTmpRas %ld", (long)size));
  tr->RasPtr = static_cast<BYTE *>(buffer);
  tr->Size = size;
  return tr;
}
Region *new_region(Interface *) {
  if (fake->fail_new_region) {
    // Begins like the text of a success, so calls_of({"NewRegion"}) finds both.
    record("NewRegion failed");
    return nullptr;
  }
  auto *r = new Region{};
  fake->regions.insert(r);
  record("NewRegion");
  return r;
}
BOOL or_rect_region(Interface *, Region *r, const Rectangle *rect) {
  record(format("OrRectRegion %d,%d %d,%d", rect->MinX, rect->MinY, rect->MaxX, rect->MaxY));
  r->bounds = *rect;
  return TRUE;
}
void dispose_region(Interface *, Region *r) {
  // Erasing tells regions made by new_region from others, and keeps the destructor from deleting
  // this one again.
  record(fake->regions.erase(r) ? "DisposeRegion new" : "DisposeRegion other");
  delete r;
}

// ---- layers ----

Region *install_clip_region(Interface *, Layer *layer, Region *region) {
  // "other" is a region that new_region did not make, such as one the layer had before.
  record(region == nullptr ? "InstallClipRegion none"
         : fake->regions.count(region) ? "InstallClipRegion new" : "InstallClipRegion other");
  // Handed back so that the caller can reinstall it when done.
  Region *old = layer->ClipRegion;
  layer->ClipRegion = region;
  return old;
}

// ---- iffparse: a small writer that builds the file in memory ----

IFFHandle *alloc_iff(Interface *) {
  record("AllocIFF");
  return fake->fail_alloc_iff ? nullptr : new IFFHandle{};
}
void free_iff(Interface *, IFFHandle *iff) {
  record("FreeIFF");
  delete iff;
}
void init_iff_as_dos(Interface *, IFFHandle *iff) {
  record("InitIFFasDOS");
  // In hexadecimal without a prefix: a stream of 0x1234 reads "1234".
  fake->write_stream = format("%lx", (unsigned long)iff->iff_Stream);
}
LONG open_iff(Interface *, IFFHandle *iff, LONG mode) {
  record(format("OpenIFF %ld", (long)mode));
  return fake->fail_open ? IFFERR_NOMEM : 0;
}
LONG close_iff(Interface *, IFFHandle *) {
  record("CloseIFF");
  return 0;
}
LONG push_chunk(Interface *, IFFHandle *, LONG type, LONG id, LONG size) {
  record("PushChunk " + id_text(id));
  // A refused chunk gets no frame, so a PopChunk for it would close the chunk around it instead.
  if (fake->refused.count(id_text(id))) return IFFERR_NOMEM;
  FakeSystem::Frame f{id, size, {}};
  // A form type is the first four bytes of the contents and counts in the chunk's size.
  if (type) f.bytes = {UBYTE(type >> 24), UBYTE(type >> 16), UBYTE(type >> 8), UBYTE(type)};
  fake->stack.push_back(f);
  return 0;
}
LONG write_chunk_bytes(Interface *, IFFHandle *, CONST_APTR buf, LONG n) {
  record(format("WriteChunkBytes %ld", (long)n));
  if (fake->failed_writes.count(id_text(fake->stack.back().id))) return IFFERR_WRITE;
  auto *b = static_cast<const UBYTE *>(buf);
  fake->stack.back().bytes.insert(fake->stack.back().bytes.end(), b, b + n);
  return n;
}
LONG pop_chunk(Interface *, IFFHandle *) {
  record("PopChunk");
  // Copied and taken off first, so that the back of the stack is then the enclosing chunk.
  FakeSystem::Frame f = fake->stack.back();
  const bool fails = fake->failed_pops.count(id_text(f.id)) > 0;
  fake->stack.pop_back();
  const ULONG n = (ULONG)f.bytes.size();
  // A wrong size is noted rather than returned as an error; the header below gets the true count.
  if (f.size != IFFSIZE_UNKNOWN && (ULONG)f.size != n) fake->size_errors.push_back(id_text(f.id));
  // A finished chunk becomes part of the one around it, and the outermost goes to the file.
  std::vector<UBYTE> &out = fake->stack.empty() ? fake->file : fake->stack.back().bytes;
  UBYTE head[8];
  put_ulong(head, (ULONG)f.id);
  put_ulong(head + 4, n);
  out.insert(out.end(), head, head + 8);
  out.insert(out.end(), f.bytes.begin(), f.bytes.end());
  // The pad byte is left out of the chunk's own size but counts in its parent's: 3 bytes of data
  // are stored with size 3 and take up 8 + 3 + 1 = 12.
  if (n & 1) out.push_back(0);
  // A failing pop has still stored its chunk, so tests must look at the result and not at the
  // file.
  return fails ? IFFERR_SEEK : 0;
}

double fake_pow(Interface *, double x, double y) { return std::pow(x, y); }
size_t fake_strlen(Interface *, const char *s) { return std::strlen(s); }

// ---- dos ----

LONG dos_write(Interface *, BPTR, CONST_APTR buffer, LONG length) {
  fake->writes++;
  // Counts down as fail_alloc does. The failed Write adds nothing to written but is counted in
  // writes.
  if (fake->fail_write && --fake->fail_write == 0) return -1;
  fake->written.append(static_cast<const char *>(buffer), (size_t)length);
  return length;
}

LONG dos_flush(Interface *, BPTR) { return fake->fail_flush ? DOSFALSE : DOSTRUE; }

}  // namespace

std::string id_text(LONG id) {
  // The highest byte comes first: 0x464F524D gives "FORM".
  const ULONG v = (ULONG)id;
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Entries not set here stay null from the initialisers in the header, so class code that starts to
// call another function needs a fake and a line here.
FakeSystem::FakeSystem() {
  exec.v_AllocVecTagList = alloc_vec;
  exec.v_FreeVec = free_vec;
  exec.v_AllocPooled = alloc_pooled;
  exec.v_FreePooled = free_pooled;
  exec.v_GetHead = get_head;
  exec.v_GetSucc = get_succ;
  exec.v_NewMinList = new_min_list;
  exec.v_AddTail = add_tail;
  exec.v_VDebugPrintF = vdebug;
  gfx.v_SetRPAttrsA = set_rp_attrs;
  gfx.v_GetRPAttrsA = get_rp_attrs;
  gfx.v_Move = move;
  gfx.v_Draw = draw;
  gfx.v_RectFill = rect_fill;
  gfx.v_AreaMove = area_move;
  gfx.v_AreaDraw = area_draw;
  gfx.v_AreaEnd = area_end;
  gfx.v_AreaMoveF = area_move_f;
  gfx.v_AreaDrawF = area_draw_f;
  gfx.v_InitArea = init_area;
  gfx.v_InitTmpRas = init_tmpras;
  gfx.v_NewRegion = new_region;
  gfx.v_OrRectRegion = or_rect_region;
  gfx.v_DisposeRegion = dispose_region;
  layers.v_InstallClipRegion = install_clip_region;
  iffparse.v_AllocIFF = alloc_iff;
  iffparse.v_FreeIFF = free_iff;
  iffparse.v_InitIFFasDOS = init_iff_as_dos;
  iffparse.v_OpenIFF = open_iff;
  iffparse.v_CloseIFF = close_iff;
  iffparse.v_PushChunk = push_chunk;
  iffparse.v_PopChunk = pop_chunk;
  iffparse.v_WriteChunkBytes = write_chunk_bytes;
  newlib.v_pow = fake_pow;
  newlib.v_strlen = fake_strlen;
  dos.v_Write = dos_write;
  dos.v_FlushFile = dos_flush;
  base.IExec = &exec;
  base.IGraphics = &gfx;
  base.ILayers = &layers;
  base.IIFFParse = &iffparse;
  base.IDOS = &dos;
  INewlib = &newlib;
  fake = this;
}

FakeSystem::~FakeSystem() {
  // Leftover memory is released without a complaint; a test for leaks has to look at live itself,
  // before this runs.
  for (auto &[mem, size] : live) std::free(mem);
  for (auto &[mem, size] : pooled) std::free(mem);
  for (Region *r : regions) delete r;
  fake = nullptr;
  INewlib = nullptr;
}

std::vector<std::string> FakeSystem::calls_of(std::initializer_list<const char *> names) const {
  std::vector<std::string> out;
  for (const std::string &c : calls)
    for (const char *n : names)
      if (c.rfind(n, 0) == 0) {
        out.push_back(c);
        break;
      }
  return out;
}

Class *fake_class() {
  static IClass cl{};  // cl_InstOffset 0: the instance data is the object itself
  return &cl;
}

TestDrawing::TestDrawing(IBox box, ddtHeader header) {
  data.dd_Box = box;
  data.dd_Header = header;
  // The list must be valid before the first append links a node into it.
  new_min_list(nullptr, &data.dd_Objects);
}

void TestDrawing::append(ULONG kind, APTR record) {
  // The list holds addresses of nodes and each node that of its record. Deques keep these valid as
  // they grow at the end, where a vector could move its elements.
  nodes.push_back(DrawObject{{}, kind, record});
  add_tail(nullptr, &data.dd_Objects, &nodes.back().do_Node);
}

TestDrawing &TestDrawing::attr(ULONG type, ULONG outline, ULONG fill) {
  attrs.push_back({DDTM_ADDATTR, type, outline, fill});
  append(DRAWOBJ_ATTR, &attrs.back());
  return *this;
}

TestDrawing &TestDrawing::step(ULONG type, float x, float y, float x2, float y2, float x3, float y3) {
  polys.push_back({DDTM_ADDPOLY, type, x, y, x2, y2, x3, y3});
  append(DRAWOBJ_POLY, &polys.back());
  return *this;
}

}  // namespace drawing_test
