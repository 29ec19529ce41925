// The private state behind an IFFHandle: the stream it works on, the stack of open
// contexts and the registered stop chunks. Shared by the reader, the writer and the
// handle functions of iffparse.library.
#pragma once
#include <dos/dos.h>
#include <interfaces/iffparse.h>

namespace amiga {
struct DOSIFace;
}  // namespace amiga

namespace iffp {

// One open chunk. The ContextNode comes first: CurrentChunk hands out its address.
struct Context {
  ContextNode cn;     // cn_Scan counts the data bytes read or written inside the chunk
  Context *parent;
  QUAD sizeAt;        // writing: offset of the size field from the start of the output
  bool group;         // FORM, LIST, CAT or PROP
  bool known;         // writing: the size was given at PushChunk
};

enum class Kind : UBYTE { None, Dos, Clip };

struct State;

// How a handle reaches its stream. read/write return bytes moved or -1;
// seek takes a dos OFFSET_ mode and returns false on failure.
struct StreamOps {
  LONG (*open)(IFFHandle *iff, State *st, bool write);  // 0 or an IFFERR code
  // Ends the stream's use; a write is made final (flushed, or committed) only when commit
  // is set. 0, or IFFERR_WRITE when the written data did not all get out.
  LONG (*close)(IFFHandle *iff, State *st, bool write, bool commit);
  LONG (*read)(IFFHandle *iff, State *st, APTR buf, LONG n);
  LONG (*write)(IFFHandle *iff, State *st, CONST_APTR buf, LONG n);
  bool (*seek)(IFFHandle *iff, State *st, QUAD pos, LONG mode);
  QUAD (*tell)(IFFHandle *iff, State *st);
  // Writes out what the stream buffered; false when it did not all get out.
  bool (*flush)(IFFHandle *iff, State *st);
};

struct State {
  Kind kind;
  bool open;
  bool writing;
  bool started;        // reading: the outermost header has been read
  bool failed;         // writing: a write or a size patch failed; nothing more is written
  LONG error;          // reading: the result that ended the walk, repeated afterwards
  Context *top;
  QUAD base;           // writing: stream position at OpenIFF, -1 when it is unknown
  QUAD pos;            // bytes read or written since OpenIFF
  LONG *stops;         // pairs of (type, id)
  LONG numStops, maxStops;
  struct Library *dosBase;  // dos.library while a DOS stream is open
  DOSIFace *dos;
};

inline State *StateOf(const IFFHandle *iff) { return static_cast<State *>(iff->iff_Private); }

const StreamOps *DosStream();
const StreamOps *ClipStream();
inline const StreamOps *OpsOf(const State *st) {
  return st->kind == Kind::Dos ? DosStream() : st->kind == Kind::Clip ? ClipStream() : nullptr;
}

// IDs: four printable ASCII characters without a leading space, or four spaces.
bool GoodID(LONG id);
bool IsGroup(LONG id);  // FORM, LIST, CAT or PROP
// A valid type for a group chunk of this ID.
bool GoodType(LONG id, LONG type);

ULONG GetBE(const UBYTE *p);
void PutBE(UBYTE *p, ULONG v);

// Context stack. Push returns false when out of memory.
bool Push(IFFHandle *iff, LONG id, LONG type, LONG size, LONG scan, bool group);
void Pop(IFFHandle *iff);
// Counts n bytes moved as part of every open context.
void Consume(State *st, LONG n);

// Reading and writing sides of a close: pop what the writer left open (0 or the first
// error), drop contexts.
LONG CloseWriting(IFFHandle *iff);
void DropContexts(IFFHandle *iff);

// The library's functions, as they stand in the interface.
LONG PushChunk(struct Interface *Self, IFFHandle *iff, LONG type, LONG id, LONG size);
LONG PopChunk(struct Interface *Self, IFFHandle *iff);
LONG CloseIFF(struct Interface *Self, IFFHandle *iff);
LONG WriteChunkBytes(struct Interface *Self, IFFHandle *iff, CONST_APTR buf, LONG n);
LONG ReadChunkBytes(struct Interface *Self, IFFHandle *iff, APTR buf, LONG n);
LONG ParseIFF(struct Interface *Self, IFFHandle *iff, LONG control);
ClipboardHandle *OpenClipboard(struct Interface *Self, LONG unit);
void CloseClipboard(struct Interface *Self, ClipboardHandle *clip);

}  // namespace iffp
