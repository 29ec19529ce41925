// dos.library's internal parts, shared between its source files.
#pragma once
#include <string>

#include <dos/dos.h>
#include <exec/interfaces.h>

namespace host::detail {

// A buffered file handle; a BPTR of dos points to one. The buffer holds either data
// read ahead (readPos..readLen) or data not yet written (writeLen), never both.
struct FileHandle {
  ULONG magic;
  int fd;
  bool ownsFd;      // false for the handles over stdin and stdout
  bool unbuffered;  // writes go out at once (stdout)
  bool readOnly;    // opened to be read (MODE_OLDFILE): writes are refused
  std::string name;
  char *buffer;
  size_t readPos, readLen, writeLen;
};

FileHandle *HandleOf(BPTR file);
// Writes out pending data and drops data read ahead, so the descriptor's offset is the
// handle's position; false (IoErr set) when writing failed.
bool SyncHandle(FileHandle *fh);

// The calling thread's secondary error.
LONG &ThreadIoErr();
// The dos error for an errno value; writing tells which protection error applies.
LONG ErrorFromErrno(int error, bool writing);

BPTR Open(struct Interface *, CONST_STRPTR name, LONG mode);
LONG Close(struct Interface *, BPTR file);
LONG Read(struct Interface *, BPTR file, APTR buffer, LONG length);
LONG Write(struct Interface *, BPTR file, CONST_APTR buffer, LONG length);
LONG FlushFile(struct Interface *, BPTR file);
LONG ChangeFilePosition(struct Interface *, BPTR file, QUAD position, LONG mode);
QUAD GetFilePosition(struct Interface *, BPTR file);
BPTR Input(struct Interface *);
BPTR Output(struct Interface *);

}  // namespace host::detail
