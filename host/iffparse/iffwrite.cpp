// Writing IFF: chunks pushed and popped around their data. A size left open is patched
// when the chunk is popped, by going back in the stream; a size given up front bounds
// what may be written into the chunk and is checked when it is popped.
#include "iffparse/iffstate.h"

namespace iffp {

namespace {

constexpr LONG kNoLimit = 0x7fffffff;

// Bytes that still fit into every open chunk whose size was given.
LONG Room(const State *st) {
  LONG room = kNoLimit;
  for (const Context *c = st->top; c; c = c->parent)
    if (c->known && c->cn.cn_Size - c->cn.cn_Scan < room)
      room = c->cn.cn_Size - c->cn.cn_Scan;
  return room < 0 ? 0 : room;
}

// After a failed write the stream no longer holds what the contexts counted, so every
// later write fails too: a damaged file is never reported as written.
LONG WriteRaw(IFFHandle *iff, State *st, const void *buf, LONG n) {
  if (st->failed)
    return IFFERR_WRITE;
  LONG got = OpsOf(st)->write(iff, st, buf, n);
  if (got > 0)
    Consume(st, got);
  if (got == n)
    return 0;
  st->failed = true;
  return IFFERR_WRITE;
}

// Which chunk may be opened where: groups at the top, PROP only in a LIST,
// data only in a FORM or PROP, nothing inside a data chunk.
bool MayNest(const Context *parent, LONG id) {
  if (!parent)
    return IsGroup(id) && id != ID_PROP;
  if (!parent->group)
    return false;
  LONG pid = parent->cn.cn_ID;
  if (id == ID_PROP)
    return pid == ID_LIST;
  if (IsGroup(id))
    return pid != ID_PROP;
  return pid == ID_FORM || pid == ID_PROP;
}

// Fills in the size of a chunk opened with its size left open.
LONG PatchSize(IFFHandle *iff, State *st, const Context *c) {
  const StreamOps *ops = OpsOf(st);
  if (st->failed)
    return IFFERR_WRITE;
  LONG err = 0;
  if (st->base < 0 || !ops->seek(iff, st, st->base + c->sizeAt, OFFSET_BEGINNING)) {
    err = IFFERR_SEEK;  // a seek writes out what the stream buffered, and may fail doing so
  } else {
    UBYTE size[4];
    PutBE(size, (ULONG)c->cn.cn_Scan);
    if (ops->write(iff, st, size, 4) != 4)
      err = IFFERR_WRITE;
    if (!ops->seek(iff, st, st->base + st->pos, OFFSET_BEGINNING) && !err)
      err = IFFERR_SEEK;
  }
  if (err)
    st->failed = true;
  return err;
}

}  // namespace

LONG PushChunk(struct Interface *, IFFHandle *iff, LONG type, LONG id, LONG size) {
  if (!iff || !StateOf(iff)->open || !StateOf(iff)->writing)
    return IFFERR_NOSCOPE;
  State *st = StateOf(iff);
  Context *parent = st->top;
  bool group = IsGroup(id);
  if (!GoodID(id) || !MayNest(parent, id) || (group && !GoodType(id, type)))
    return IFFERR_SYNTAX;
  bool known = size != IFFSIZE_UNKNOWN;
  if (size < (group ? 4 : 0) && known)
    return IFFERR_SYNTAX;
  LONG header = group ? 12 : 8;
  LONG room = Room(st);
  if (header > room || (known && size > room - header))
    return IFFERR_SYNTAX;
  if (!known && st->base < 0)
    return IFFERR_SEEK;  // the size could never be filled in

  UBYTE bytes[12];
  PutBE(bytes, (ULONG)id);
  PutBE(bytes + 4, (ULONG)size);
  PutBE(bytes + 8, (ULONG)type);
  QUAD sizeAt = st->pos + 4;
  // Data chunks take the type of the FORM or PROP they stand in.
  LONG cnType = group ? type : parent->cn.cn_Type;
  if (!Push(iff, id, cnType, size, 0, group))
    return IFFERR_NOMEM;
  Context *c = st->top;
  c->sizeAt = sizeAt;
  c->known = known;
  // The ID and size belong to the enclosing chunks, the type to the new group.
  st->top = parent;
  LONG err = WriteRaw(iff, st, bytes, 8);
  st->top = c;
  if (!err && group)
    err = WriteRaw(iff, st, bytes + 8, 4);
  if (err)
    Pop(iff);
  return err;
}

LONG WriteChunkBytes(struct Interface *, IFFHandle *iff, CONST_APTR buf, LONG n) {
  if (!iff || !StateOf(iff)->open || !StateOf(iff)->writing)
    return IFFERR_NOSCOPE;
  State *st = StateOf(iff);
  if (!st->top)
    return IFFERR_EOC;
  if (n < 0 || (n > 0 && !buf))
    return IFFERR_SYNTAX;
  // A chunk of given size takes no more than that; the rest is not written.
  LONG room = Room(st);
  if (n > room)
    n = room;
  if (n == 0)
    return 0;
  LONG err = WriteRaw(iff, st, buf, n);
  return err ? err : n;
}

LONG PopChunk(struct Interface *, IFFHandle *iff) {
  if (!iff || !StateOf(iff)->open || !StateOf(iff)->writing)
    return IFFERR_NOSCOPE;
  State *st = StateOf(iff);
  Context *c = st->top;
  if (!c)
    return IFFERR_EOC;
  LONG written = c->cn.cn_Scan;
  LONG err = 0;
  if (!c->known) {
    err = PatchSize(iff, st, c);
    c->cn.cn_Size = written;
  } else if (written != c->cn.cn_Size) {
    err = IFFERR_MANGLED;
  }
  Pop(iff);
  // The pad byte after odd data is counted by the enclosing chunks only.
  if (written & 1) {
    static const UBYTE pad = 0;
    LONG padErr = WriteRaw(iff, st, &pad, 1);
    if (!err)
      err = padErr;
  }
  // The outermost chunk is whole: it goes out now, so that a failure to write it is this
  // call's, not only the stream's closer's (the stream's buffer takes in the size
  // patches, so nothing may have gone out before).
  if (!st->top && !err && !OpsOf(st)->flush(iff, st)) {
    st->failed = true;
    err = IFFERR_WRITE;
  }
  return err;
}

LONG CloseWriting(IFFHandle *iff) {
  LONG first = 0;
  while (StateOf(iff)->top) {
    LONG err = PopChunk(nullptr, iff);
    if (!first)
      first = err;
  }
  return first;
}

}  // namespace iffp
