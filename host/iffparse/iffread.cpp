// Reading IFF: the walk over nested FORM, LIST, CAT and PROP contexts that stops at
// registered chunks, and reading the data of the chunk the walk stands in. Every read
// stays inside the chunks that are open, so damaged sizes end the walk with an error
// and every step consumes stream bytes or leaves a context: the walk always ends.
#include "iffparse/iffstate.h"

namespace iffp {

namespace {

constexpr LONG kLargestGroup = 0x7ffffffe;  // even, and a LONG

// Reads up to n bytes, fewer only at the end of the stream; -1 on a read error.
LONG ReadFully(IFFHandle *iff, State *st, void *buf, LONG n) {
  LONG total = 0;
  while (total < n) {
    LONG got = OpsOf(st)->read(iff, st, static_cast<UBYTE *>(buf) + total, n - total);
    if (got < 0)
      return -1;
    if (got == 0)
      break;
    total += got;
  }
  Consume(st, total);
  return total;
}

// Passes over n bytes, by seeking or, where the stream cannot seek, by reading. The last
// byte is always read: a seek goes past the end of a file without a word, and a stream
// that ends before the bytes passed over is as damaged as one that ends inside a header.
LONG Skip(IFFHandle *iff, State *st, LONG n) {
  if (n <= 0)
    return 0;
  if (n > 1 && OpsOf(st)->seek(iff, st, n - 1, OFFSET_CURRENT)) {
    Consume(st, n - 1);
    n = 1;
  }
  UBYTE scratch[4096];
  while (n > 0) {
    LONG part = n < (LONG)sizeof scratch ? n : (LONG)sizeof scratch;
    LONG got = ReadFully(iff, st, scratch, part);
    if (got < 0)
      return IFFERR_READ;
    if (got < part)
      return IFFERR_MANGLED;
    n -= got;
  }
  return 0;
}

bool IsStop(const State *st, LONG type, LONG id) {
  for (LONG i = 0; i < st->numStops; i++)
    if (st->stops[2 * i] == type && st->stops[2 * i + 1] == id)
      return true;
  return false;
}

// Leaves the top context: passes over the rest of its data and, after odd data,
// the pad byte where the enclosing chunk holds it.
LONG Leave(IFFHandle *iff, State *st) {
  Context *c = st->top;
  LONG err = Skip(iff, st, c->cn.cn_Size - c->cn.cn_Scan);
  bool odd = c->cn.cn_Size & 1;
  Pop(iff);
  Context *p = st->top;
  if (!err && odd && p && p->cn.cn_Scan < p->cn.cn_Size)
    err = Skip(iff, st, 1);
  return err;
}

// The first header of the stream: a FORM, LIST or CAT.
LONG EnterOutermost(IFFHandle *iff, State *st) {
  UBYTE h[12];
  LONG got = ReadFully(iff, st, h, 12);
  if (got < 0)
    return IFFERR_READ;
  if (got == 0)
    return IFFERR_EOF;
  LONG id = (LONG)GetBE(h);
  if (got < 4 || !IsGroup(id) || id == ID_PROP)
    return IFFERR_NOTIFF;
  if (got < 12)
    return IFFERR_MANGLED;
  // A size beyond what a LONG holds (0xFFFFFFFF from a writer that never filled it in)
  // is taken as "to the end of the stream": the chunks are read until the stream ends,
  // like those of a group whose size is merely a little too large.
  ULONG declared = GetBE(h + 4);
  LONG size = declared > kLargestGroup ? kLargestGroup : (LONG)declared, type = (LONG)GetBE(h + 8);
  if (size < 4)
    return IFFERR_MANGLED;
  if (!GoodType(id, type))
    return IFFERR_SYNTAX;
  return Push(iff, id, type, size, 4, true) ? 0 : IFFERR_NOMEM;
}

// Reads the header of the next chunk inside the group on top and enters it.
LONG EnterNext(IFFHandle *iff, State *st, bool *stop) {
  Context *g = st->top;
  LONG left = g->cn.cn_Size - g->cn.cn_Scan;
  UBYTE h[12];
  LONG got = ReadFully(iff, st, h, 8);
  if (got < 0)
    return IFFERR_READ;
  if (got < 8)
    return IFFERR_MANGLED;  // the stream ends before its chunks do
  LONG id = (LONG)GetBE(h), size = (LONG)GetBE(h + 4);
  if (!GoodID(id))
    return IFFERR_SYNTAX;
  if (size < 0 || size > left - 8)
    return IFFERR_MANGLED;
  LONG gid = g->cn.cn_ID;
  if (!IsGroup(id)) {
    // Data chunks stand in a FORM or PROP only.
    if (gid != ID_FORM && gid != ID_PROP)
      return IFFERR_SYNTAX;
    if (!Push(iff, id, g->cn.cn_Type, size, 0, false))
      return IFFERR_NOMEM;
    *stop = IsStop(st, g->cn.cn_Type, id);
    return 0;
  }
  if (gid == ID_PROP || (id == ID_PROP && gid != ID_LIST))
    return IFFERR_SYNTAX;
  if (size < 4)
    return IFFERR_MANGLED;
  got = ReadFully(iff, st, h + 8, 4);
  if (got < 0)
    return IFFERR_READ;
  if (got < 4)
    return IFFERR_MANGLED;
  LONG type = (LONG)GetBE(h + 8);
  if (!GoodType(id, type))
    return IFFERR_SYNTAX;
  if (!Push(iff, id, type, size, 4, true))
    return IFFERR_NOMEM;
  *stop = IsStop(st, type, id);
  return 0;
}

// One move of the walk: 0 when a chunk was entered (stop tells whether it is
// registered), 1 when a context was left, or an IFFERR code.
LONG Move(IFFHandle *iff, State *st, bool *stop) {
  *stop = false;
  Context *top = st->top;
  if (!top) {
    if (st->started)
      return IFFERR_EOF;
    st->started = true;
    LONG err = EnterOutermost(iff, st);
    *stop = !err && IsStop(st, st->top->cn.cn_Type, st->top->cn.cn_ID);
    return err;
  }
  LONG left = top->cn.cn_Size - top->cn.cn_Scan;
  if (!top->group || left <= 0) {
    bool outermost = !top->parent;
    LONG err = Leave(iff, st);
    if (err)
      return err;
    return outermost ? IFFERR_EOF : 1;
  }
  if (left < 8)
    return IFFERR_MANGLED;  // bytes left over that cannot hold a chunk
  return EnterNext(iff, st, stop);
}

}  // namespace

LONG ParseIFF(struct Interface *, IFFHandle *iff, LONG control) {
  if (!iff || !StateOf(iff)->open || StateOf(iff)->writing)
    return IFFERR_NOSCOPE;
  State *st = StateOf(iff);
  if (st->error)
    return st->error;
  bool step = control != IFFPARSE_SCAN;
  for (;;) {
    bool stop;
    LONG r = Move(iff, st, &stop);
    if (r < 0) {
      st->error = r;
      return r;
    }
    if (r == 0 && (stop || step))
      return 0;
    if (r == 1 && step)
      return IFFERR_EOC;
  }
}

LONG ReadChunkBytes(struct Interface *, IFFHandle *iff, APTR buf, LONG n) {
  if (!iff || !StateOf(iff)->open || StateOf(iff)->writing)
    return IFFERR_NOSCOPE;
  State *st = StateOf(iff);
  Context *c = st->top;
  if (!c)
    return IFFERR_EOC;
  if (n < 0 || (n > 0 && !buf))
    return IFFERR_SYNTAX;
  LONG left = c->cn.cn_Size - c->cn.cn_Scan;
  if (n > left)
    n = left;
  if (n <= 0)
    return 0;
  LONG got = ReadFully(iff, st, buf, n);
  return got < 0 ? IFFERR_READ : got;
}

}  // namespace iffp
