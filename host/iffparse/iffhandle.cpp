// iffparse.library on this host: the handle (allocation, opening and closing, stop
// chunks, the context stack) and the library's interface. Reading and writing live
// in iffread.cpp and iffwrite.cpp, the streams in dosstream.cpp and clipboard.cpp.
#include <host/host.h>
#include <interfaces/exec.h>

#include "exec/builtin.h"
#include "iffparse/iffstate.h"

namespace iffp {

namespace {

// The handle and its private state come as one zero-filled block.
struct HandleBlock {
  IFFHandle handle;
  State state;
};

APTR AllocClear(ULONG size) { return host::Exec()->AllocVecTags(size, AVT_ClearWithValue, 0, TAG_END); }

}  // namespace

bool GoodID(LONG id) {
  if (id == ID_NULL)
    return true;
  for (int shift = 24; shift >= 0; shift -= 8) {
    UBYTE c = (UBYTE)((ULONG)id >> shift);
    if (c < 0x20 || c > 0x7e)
      return false;
  }
  return ((ULONG)id >> 24) != ' ';
}

bool IsGroup(LONG id) { return id == ID_FORM || id == ID_LIST || id == ID_CAT || id == ID_PROP; }

bool GoodType(LONG id, LONG type) {
  if (!GoodID(type) || IsGroup(type))
    return false;
  // LIST and CAT may leave their type blank; a FORM or PROP must name one.
  return type != ID_NULL || id == ID_LIST || id == ID_CAT;
}

ULONG GetBE(const UBYTE *p) { return (ULONG)p[0] << 24 | (ULONG)p[1] << 16 | (ULONG)p[2] << 8 | p[3]; }

void PutBE(UBYTE *p, ULONG v) {
  p[0] = (UBYTE)(v >> 24);
  p[1] = (UBYTE)(v >> 16);
  p[2] = (UBYTE)(v >> 8);
  p[3] = (UBYTE)v;
}

bool Push(IFFHandle *iff, LONG id, LONG type, LONG size, LONG scan, bool group) {
  State *st = StateOf(iff);
  auto *c = static_cast<Context *>(AllocClear(sizeof(Context)));
  if (!c)
    return false;
  c->cn.cn_ID = id;
  c->cn.cn_Type = type;
  c->cn.cn_Size = size;
  c->cn.cn_Scan = scan;
  c->parent = st->top;
  c->group = group;
  st->top = c;
  iff->iff_Depth++;
  return true;
}

void Pop(IFFHandle *iff) {
  State *st = StateOf(iff);
  Context *c = st->top;
  if (!c)
    return;
  st->top = c->parent;
  iff->iff_Depth--;
  host::Exec()->FreeVec(c);
}

void Consume(State *st, LONG n) {
  st->pos += n;
  for (Context *c = st->top; c; c = c->parent)
    c->cn.cn_Scan += n;
}

void DropContexts(IFFHandle *iff) {
  while (StateOf(iff)->top)
    Pop(iff);
}

namespace {

IFFHandle *AllocIFF(struct Interface *) {
  auto *block = static_cast<HandleBlock *>(AllocClear(sizeof(HandleBlock)));
  if (!block)
    return nullptr;
  block->handle.iff_Private = &block->state;
  return &block->handle;
}

void ClearStops(State *st) {
  if (st->stops)
    host::Exec()->FreeVec(st->stops);
  st->stops = nullptr;
  st->numStops = st->maxStops = 0;
}

}  // namespace

// The platform's CloseIFF returns nothing; this host's also answers whether everything
// written since OpenIFF got out: chunks still open are closed, and the stream is flushed
// (a clip is committed only then). 0, or the first IFFERR code.
LONG CloseIFF(struct Interface *, IFFHandle *iff) {
  if (!iff)
    return 0;
  State *st = StateOf(iff);
  LONG err = 0;
  if (st->open) {
    if (st->writing)
      err = CloseWriting(iff);
    if (st->failed && !err)
      err = IFFERR_WRITE;
    DropContexts(iff);
    LONG closeErr = OpsOf(st)->close(iff, st, st->writing, st->writing && !err);
    if (!err)
      err = closeErr;
    st->open = false;
    st->failed = false;
  }
  // Stop chunks belong to one parse, like the contexts.
  ClearStops(st);
  return err;
}

namespace {

void FreeIFF(struct Interface *self, IFFHandle *iff) {
  if (!iff)
    return;
  CloseIFF(self, iff);
  host::Exec()->FreeVec(iff);  // the handle starts its block
}

void InitIFFasDOS(struct Interface *, IFFHandle *iff) {
  if (iff && !StateOf(iff)->open)
    StateOf(iff)->kind = Kind::Dos;
}

void InitIFFasClip(struct Interface *, IFFHandle *iff) {
  if (iff && !StateOf(iff)->open)
    StateOf(iff)->kind = Kind::Clip;
}

LONG OpenIFF(struct Interface *, IFFHandle *iff, LONG rwMode) {
  if (!iff)
    return IFFERR_NOSCOPE;
  State *st = StateOf(iff);
  if (st->open)
    return IFFERR_NOSCOPE;
  const StreamOps *ops = OpsOf(st);
  if (!ops)
    return IFFERR_NOHOOK;
  bool write = (rwMode & IFFF_RWBITS) == IFFF_WRITE;
  if (LONG err = ops->open(iff, st, write))
    return err;
  st->open = true;
  st->writing = write;
  st->started = false;
  st->failed = false;
  st->error = 0;
  st->pos = 0;
  st->base = write ? ops->tell(iff, st) : 0;
  iff->iff_Flags = (iff->iff_Flags & ~IFFF_RWBITS) | (write ? IFFF_WRITE : IFFF_READ);
  iff->iff_Depth = 0;
  return 0;
}

LONG StopChunk(struct Interface *, IFFHandle *iff, LONG type, LONG id) {
  if (!iff)
    return IFFERR_NOSCOPE;
  State *st = StateOf(iff);
  for (LONG i = 0; i < st->numStops; i++)
    if (st->stops[2 * i] == type && st->stops[2 * i + 1] == id)
      return 0;
  if (st->numStops == st->maxStops) {
    LONG more = st->maxStops ? st->maxStops * 2 : 8;
    auto *grown = static_cast<LONG *>(AllocClear((ULONG)(more * 2 * sizeof(LONG))));
    if (!grown)
      return IFFERR_NOMEM;
    for (LONG i = 0; i < 2 * st->numStops; i++)
      grown[i] = st->stops[i];
    if (st->stops)
      host::Exec()->FreeVec(st->stops);
    st->stops = grown;
    st->maxStops = more;
  }
  st->stops[2 * st->numStops] = type;
  st->stops[2 * st->numStops + 1] = id;
  st->numStops++;
  return 0;
}

ContextNode *CurrentChunk(struct Interface *, const IFFHandle *iff) {
  if (!iff || !StateOf(iff)->top)
    return nullptr;
  return &StateOf(iff)->top->cn;
}

ContextNode *ParentChunk(struct Interface *, const ContextNode *cn) {
  if (!cn)
    return nullptr;
  // cn is the first member of its Context.
  Context *parent = reinterpret_cast<const Context *>(cn)->parent;
  return parent ? &parent->cn : nullptr;
}

void Expunge(struct Interface *) {}
struct Interface *Clone(struct Interface *) { return nullptr; }

}  // namespace
}  // namespace iffp

namespace host {

struct Interface *MakeIFFParseMain(struct Library *base) {
  auto *i = detail::NewInterface<IFFParseIFace>(base);
  i->v_Expunge = iffp::Expunge;
  i->v_Clone = iffp::Clone;
  i->v_AllocIFF = iffp::AllocIFF;
  i->v_FreeIFF = iffp::FreeIFF;
  i->v_InitIFFasDOS = iffp::InitIFFasDOS;
  i->v_InitIFFasClip = iffp::InitIFFasClip;
  i->v_OpenIFF = iffp::OpenIFF;
  i->v_CloseIFF = iffp::CloseIFF;
  i->v_PushChunk = iffp::PushChunk;
  i->v_PopChunk = iffp::PopChunk;
  i->v_WriteChunkBytes = iffp::WriteChunkBytes;
  i->v_ReadChunkBytes = iffp::ReadChunkBytes;
  i->v_StopChunk = iffp::StopChunk;
  i->v_ParseIFF = iffp::ParseIFF;
  i->v_CurrentChunk = iffp::CurrentChunk;
  i->v_ParentChunk = iffp::ParentChunk;
  i->v_OpenClipboard = iffp::OpenClipboard;
  i->v_CloseClipboard = iffp::CloseClipboard;
  return reinterpret_cast<struct Interface *>(i);
}

}  // namespace host
