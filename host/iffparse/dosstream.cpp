// The DOS stream of an IFF handle: iff_Stream is a dos file handle, reached through
// dos.library, which is held open while the handle is open. Buffering is the file
// handle's.
#include <host/host.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>

#include "iffparse/iffstate.h"

namespace iffp {

namespace {

BPTR FileOf(const IFFHandle *iff) { return (BPTR)iff->iff_Stream; }

void DropDos(State *st) {
  ExecIFace *exec = host::Exec();
  if (st->dos)
    exec->DropInterface(reinterpret_cast<struct Interface *>(st->dos));
  if (st->dosBase)
    exec->CloseLibrary(st->dosBase);
  st->dos = nullptr;
  st->dosBase = nullptr;
}

LONG Open(IFFHandle *iff, State *st, bool write) {
  if (!FileOf(iff))
    return write ? IFFERR_WRITE : IFFERR_READ;
  ExecIFace *exec = host::Exec();
  st->dosBase = exec->OpenLibrary("dos.library", 0);
  if (st->dosBase)
    st->dos = reinterpret_cast<DOSIFace *>(exec->GetInterface(st->dosBase, "main", 1, nullptr));
  if (!st->dos) {
    DropDos(st);
    return IFFERR_NOHOOK;
  }
  return 0;
}

// The file handle is the caller's and stays open; what it buffered is written out, so a
// failure shows here and not only at the caller's Close.
LONG Close(IFFHandle *iff, State *st, bool write, bool commit) {
  LONG err = 0;
  if (write && commit && st->dos && !st->dos->FlushFile(FileOf(iff)))
    err = IFFERR_WRITE;
  DropDos(st);
  return err;
}

LONG Read(IFFHandle *iff, State *st, APTR buf, LONG n) { return st->dos->Read(FileOf(iff), buf, n); }

LONG Write(IFFHandle *iff, State *st, CONST_APTR buf, LONG n) { return st->dos->Write(FileOf(iff), buf, n); }

bool Seek(IFFHandle *iff, State *st, QUAD pos, LONG mode) {
  return st->dos->ChangeFilePosition(FileOf(iff), pos, mode) != 0;
}

QUAD Tell(IFFHandle *iff, State *st) { return st->dos->GetFilePosition(FileOf(iff)); }

bool Flush(IFFHandle *iff, State *st) { return st->dos->FlushFile(FileOf(iff)) != 0; }

const StreamOps kDos = {Open, Close, Read, Write, Seek, Tell, Flush};

}  // namespace

const StreamOps *DosStream() { return &kDos; }

}  // namespace iffp
