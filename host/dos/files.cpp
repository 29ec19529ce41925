// dos.library: buffered file handles over the host's files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <new>

#include "dos/dos_private.h"

namespace host::detail {
namespace {

constexpr ULONG kHandleMagic = 0x46484e44;  // "FHND"
constexpr size_t kBufferSize = 8192;

// fdPos: where the descriptor stands when known (a file just opened: 0), else -1.
FileHandle *NewHandle(int fd, bool ownsFd, bool unbuffered, bool readOnly, const char *name, off_t fdPos) {
  auto *fh = new (std::nothrow)
      FileHandle{kHandleMagic, fd, ownsFd, unbuffered, readOnly, name, nullptr, 0, 0, 0, 0, fdPos};
  if (!fh) return nullptr;
  fh->buffer = new (std::nothrow) char[kBufferSize];
  if (!fh->buffer) {
    delete fh;
    return nullptr;
  }
  return fh;
}

void DeleteHandle(FileHandle *fh) {
  fh->magic = 0;
  delete[] fh->buffer;
  delete fh;
}

// Writes size bytes; returns how many went out, fewer only on an error (IoErr set).
size_t WriteAll(FileHandle *fh, const char *data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fh->fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ThreadIoErr() = ErrorFromErrno(n < 0 ? errno : ENOSPC, true);
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (fh->fdPos >= 0) fh->fdPos += static_cast<off_t>(done);
  return done;
}

// The offset is remembered only for descriptors of our own: stdin and stdout may be
// moved by others.
void KnowFdPos(FileHandle *fh, off_t at) { fh->fdPos = fh->ownsFd ? at : -1; }

// Moves the descriptor; false (IoErr set) when it cannot be moved there.
bool SeekFd(FileHandle *fh, off_t offset, int whence) {
  off_t at = ::lseek(fh->fd, offset, whence);
  KnowFdPos(fh, at);
  if (at >= 0) return true;
  ThreadIoErr() = ERROR_SEEK_ERROR;
  return false;
}

// The descriptor's offset, asked of the system only when not known; -1 on a pipe.
off_t FdPos(FileHandle *fh) {
  if (fh->fdPos >= 0) return fh->fdPos;
  off_t at = ::lseek(fh->fd, 0, SEEK_CUR);
  KnowFdPos(fh, at);
  return at;
}

// Reads until size bytes came or the end of the file; -1 on an error.
ssize_t ReadAll(FileHandle *fh, char *data, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fh->fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ThreadIoErr() = ErrorFromErrno(errno, false);
      fh->fdPos = -1;
      return got ? static_cast<ssize_t>(got) : -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (fh->fdPos >= 0) fh->fdPos += static_cast<off_t>(got);
  return static_cast<ssize_t>(got);
}

}  // namespace

FileHandle *HandleOf(BPTR file) {
  auto *fh = reinterpret_cast<FileHandle *>(file);
  return fh && fh->magic == kHandleMagic ? fh : nullptr;
}

bool SyncHandle(FileHandle *fh) {
  if (fh->writeLen) {
    size_t done = WriteAll(fh, fh->buffer, fh->writeLen);
    if (done < fh->writeLen) {
      // What could not be written stays buffered: a later flush or Close tries it again
      // and fails again, so the loss is never reported as success.
      std::memmove(fh->buffer, fh->buffer + done, fh->writeLen - done);
      fh->writeLen -= done;
      fh->writePos = fh->writePos > done ? fh->writePos - done : 0;
      return false;
    }
    // The whole window is out; the position may lie inside it after a seek back.
    const size_t behind = fh->writeLen - fh->writePos;
    fh->writeLen = fh->writePos = 0;
    if (behind && !SeekFd(fh, -static_cast<off_t>(behind), SEEK_CUR)) return false;
  }
  if (fh->readPos < fh->readLen) {  // give back what was read ahead (fails harmlessly on pipes)
    ::lseek(fh->fd, -static_cast<off_t>(fh->readLen - fh->readPos), SEEK_CUR);
    fh->fdPos = -1;
  }
  fh->readPos = fh->readLen = 0;
  return true;
}

BPTR Open(Interface *, CONST_STRPTR name, LONG mode) {
  int flags;
  switch (mode) {
    case MODE_OLDFILE: flags = O_RDONLY; break;  // an existing file, to be read
    case MODE_NEWFILE: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case MODE_READWRITE: flags = O_RDWR | O_CREAT; break;
    default: ThreadIoErr() = ERROR_BAD_NUMBER; return 0;
  }
  if (!name) {
    ThreadIoErr() = ERROR_REQUIRED_ARG_MISSING;
    return 0;
  }
  bool writing = mode != MODE_OLDFILE;
  int fd = ::open(name, flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    ThreadIoErr() = ErrorFromErrno(errno, writing);
    return 0;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    ThreadIoErr() = ERROR_OBJECT_WRONG_TYPE;
    return 0;
  }
  // Only a regular file is known to start at 0; a device or a pipe is asked when it matters.
  FileHandle *fh = NewHandle(fd, true, false, !writing, name, S_ISREG(st.st_mode) ? 0 : -1);
  if (!fh) {
    ::close(fd);
    ThreadIoErr() = ERROR_NO_FREE_STORE;
    return 0;
  }
  return reinterpret_cast<BPTR>(fh);
}

LONG Close(Interface *, BPTR file) {
  if (!file) return DOSTRUE;
  FileHandle *fh = HandleOf(file);
  if (!fh) return DOSFALSE;
  bool ok = SyncHandle(fh);
  if (!fh->ownsFd) return ok ? DOSTRUE : DOSFALSE;  // stdin and stdout stay
  if (::close(fh->fd) != 0 && ok) {
    ThreadIoErr() = ErrorFromErrno(errno, true);
    ok = false;
  }
  DeleteHandle(fh);
  return ok ? DOSTRUE : DOSFALSE;
}

LONG Read(Interface *, BPTR file, APTR buffer, LONG length) {
  FileHandle *fh = HandleOf(file);
  if (!fh || length < 0 || (!buffer && length)) return -1;
  if (fh->writeLen && !SyncHandle(fh)) return -1;
  char *out = static_cast<char *>(buffer);
  size_t want = static_cast<size_t>(length);
  size_t got = std::min(want, fh->readLen - fh->readPos);
  std::memcpy(out, fh->buffer + fh->readPos, got);
  fh->readPos += got;
  if (got == want) return static_cast<LONG>(got);

  // The buffer is used up: large requests go straight to the file, small ones refill it.
  if (want - got >= kBufferSize) {
    ssize_t n = ReadAll(fh, out + got, want - got);
    if (n < 0) return got ? static_cast<LONG>(got) : -1;
    return static_cast<LONG>(got + static_cast<size_t>(n));
  }
  ssize_t n = ReadAll(fh, fh->buffer, kBufferSize);
  if (n < 0) return got ? static_cast<LONG>(got) : -1;
  fh->readPos = 0;
  fh->readLen = static_cast<size_t>(n);
  size_t more = std::min(want - got, fh->readLen);
  std::memcpy(out + got, fh->buffer, more);
  fh->readPos = more;
  return static_cast<LONG>(got + more);
}

LONG Write(Interface *, BPTR file, CONST_APTR buffer, LONG length) {
  FileHandle *fh = HandleOf(file);
  if (!fh || length < 0 || (!buffer && length)) return -1;
  if (fh->readOnly) {
    ThreadIoErr() = ERROR_WRITE_PROTECTED;
    return -1;
  }
  if (fh->readLen) SyncHandle(fh);  // drops the read-ahead; nothing is pending
  size_t size = static_cast<size_t>(length);
  const char *data = static_cast<const char *>(buffer);
  if (fh->unbuffered || size >= kBufferSize) {
    if (!SyncHandle(fh)) return -1;
    size_t done = WriteAll(fh, data, size);
    return done == size ? length : done ? static_cast<LONG>(done) : -1;
  }
  if (fh->writePos + size > kBufferSize && !SyncHandle(fh)) return -1;
  std::memcpy(fh->buffer + fh->writePos, data, size);
  fh->writePos += size;
  fh->writeLen = std::max(fh->writeLen, fh->writePos);
  return length;
}

LONG FlushFile(Interface *, BPTR file) {
  FileHandle *fh = HandleOf(file);
  return fh && SyncHandle(fh) ? DOSTRUE : DOSFALSE;
}

QUAD GetFilePosition(Interface *, BPTR file) {
  FileHandle *fh = HandleOf(file);
  if (!fh) return -1;
  off_t offset = FdPos(fh);
  if (offset < 0) {
    ThreadIoErr() = ERROR_SEEK_ERROR;
    return -1;
  }
  return static_cast<QUAD>(offset) - static_cast<QUAD>(fh->readLen - fh->readPos) +
         static_cast<QUAD>(fh->writePos);
}

LONG ChangeFilePosition(Interface *self, BPTR file, QUAD position, LONG mode) {
  FileHandle *fh = HandleOf(file);
  if (!fh) return DOSFALSE;
  if (mode != OFFSET_BEGINNING && mode != OFFSET_CURRENT && mode != OFFSET_END) {
    ThreadIoErr() = ERROR_BAD_NUMBER;
    return DOSFALSE;
  }
  QUAD target = position;
  if (mode == OFFSET_CURRENT) {
    QUAD current = GetFilePosition(self, file);
    if (current < 0) return DOSFALSE;
    target += current;
  }
  // A place inside the window not yet written is reached by moving within the buffer.
  if (mode != OFFSET_END && fh->writeLen) {
    const off_t start = FdPos(fh);
    if (start >= 0 && target >= start && target <= start + static_cast<QUAD>(fh->writeLen)) {
      fh->writePos = static_cast<size_t>(target - start);
      return DOSTRUE;
    }
  }
  if (!SyncHandle(fh)) return DOSFALSE;
  if (mode == OFFSET_END) {
    struct stat st;
    if (fstat(fh->fd, &st) != 0) {
      ThreadIoErr() = ERROR_SEEK_ERROR;
      return DOSFALSE;
    }
    target += st.st_size;
  }
  if (target < 0) {
    ThreadIoErr() = ERROR_SEEK_ERROR;
    return DOSFALSE;
  }
  if (target == fh->fdPos) return DOSTRUE;
  return SeekFd(fh, static_cast<off_t>(target), SEEK_SET) ? DOSTRUE : DOSFALSE;
}

BPTR Input(Interface *) {
  static FileHandle *in = NewHandle(STDIN_FILENO, false, false, true, "stdin", -1);
  return reinterpret_cast<BPTR>(in);
}

BPTR Output(Interface *) {
  static FileHandle *out = NewHandle(STDOUT_FILENO, false, true, false, "stdout", -1);
  return reinterpret_cast<BPTR>(out);
}

}  // namespace host::detail
