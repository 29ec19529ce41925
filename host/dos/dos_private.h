// dos.library's internal parts, shared between its source files.
#pragma once
#include <sys/types.h>

#include <string>

#include <dos/dos.h>
#include <exec/interfaces.h>

namespace host::detail {

// A buffered file handle; a BPTR of dos points to one. The buffer holds either data
// read ahead (readPos..readLen) or data not yet written, never both. Data not yet written
// is a window of the file starting at the descriptor's offset: writeLen bytes, with the
// handle's position at writePos inside it, so a seek back into the window (as IFF writing
// does to fill in a chunk's size) and forward again costs no system call.
struct FileHandle {
  ULONG magic;
  int fd;
  bool ownsFd;      // false for the handles over stdin and stdout
  bool unbuffered;  // writes go out at once (stdout)
  bool readOnly;    // opened to be read (MODE_OLDFILE): writes are refused
  std::string name;
  char *buffer;
  size_t readPos, readLen, writeLen, writePos;
  off_t fdPos;  // the descriptor's offset as last known, -1 when not known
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
