// The clipboard of this host: unit N is the file "N" in a host folder. Reading takes
// the unit's file as it is; writing goes to a new file that replaces the unit's content
// when the IFF handle is closed, so a reader never sees half a clip.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <host/host.h>
#include <interfaces/exec.h>

#include "iffparse/iffstate.h"

namespace {

std::mutex gPathLock;
std::string gPath;

std::string DefaultPath() {
  const char *tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  return dir + "/amiga-clipboard-" + std::to_string(getuid());
}

// Creates dir and its missing parents.
bool MakeFolder(const std::string &dir) {
  for (size_t i = 1; i <= dir.size(); i++) {
    if (i < dir.size() && dir[i] != '/')
      continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  struct stat sb;
  return stat(dir.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

struct ClipUnit {
  FILE *fp;
  bool writing;
  char path[PATH_MAX];  // the unit's file
  char temp[PATH_MAX];  // the file being written
};

struct ClipBlock {
  ClipboardHandle handle;
  ClipUnit unit;
};

ClipUnit *UnitOf(const IFFHandle *iff) {
  auto *clip = reinterpret_cast<ClipboardHandle *>(iff->iff_Stream);
  return clip ? static_cast<ClipUnit *>(clip->cbh_Private) : nullptr;
}

// Ends a read or write; a write replaces the unit's file only when it is to be committed
// and all of it got out. False when a write to be committed did not.
bool Finish(ClipUnit *u, bool commit) {
  if (!u->fp)
    return true;
  bool ok = !std::ferror(u->fp);
  ok = std::fclose(u->fp) == 0 && ok;
  u->fp = nullptr;
  if (u->writing) {
    ok = commit && ok && std::rename(u->temp, u->path) == 0;
    if (!ok)
      unlink(u->temp);
    u->writing = false;
    return ok || !commit;
  }
  return true;
}

LONG Open(IFFHandle *iff, iffp::State *, bool write) {
  ClipUnit *u = UnitOf(iff);
  if (!u || u->fp)
    return write ? IFFERR_WRITE : IFFERR_READ;
  if (!write) {
    u->fp = std::fopen(u->path, "rb");  // an empty unit reads as an empty stream
    return 0;
  }
  // OpenClipboard left room for the suffix.
  size_t len = std::strlen(u->path);
  std::memcpy(u->temp, u->path, len);
  std::memcpy(u->temp + len, ".XXXXXX", 8);
  int fd = mkstemp(u->temp);
  if (fd < 0)
    return IFFERR_WRITE;
  u->fp = fdopen(fd, "wb");
  if (!u->fp) {
    close(fd);
    unlink(u->temp);
    return IFFERR_WRITE;
  }
  u->writing = true;
  return 0;
}

LONG Close(IFFHandle *iff, iffp::State *, bool, bool commit) {
  ClipUnit *u = UnitOf(iff);
  return u && !Finish(u, commit) ? IFFERR_WRITE : 0;
}

LONG Read(IFFHandle *iff, iffp::State *, APTR buf, LONG n) {
  ClipUnit *u = UnitOf(iff);
  if (!u->fp)
    return 0;
  size_t got = std::fread(buf, 1, (size_t)n, u->fp);
  return got == 0 && std::ferror(u->fp) ? -1 : (LONG)got;
}

LONG Write(IFFHandle *iff, iffp::State *, CONST_APTR buf, LONG n) {
  ClipUnit *u = UnitOf(iff);
  size_t put = std::fwrite(buf, 1, (size_t)n, u->fp);
  return put == 0 && n > 0 ? -1 : (LONG)put;
}

bool Seek(IFFHandle *iff, iffp::State *, QUAD pos, LONG mode) {
  ClipUnit *u = UnitOf(iff);
  return u->fp && fseeko(u->fp, (off_t)pos, mode == OFFSET_BEGINNING ? SEEK_SET : SEEK_CUR) == 0;
}

QUAD Tell(IFFHandle *iff, iffp::State *) {
  ClipUnit *u = UnitOf(iff);
  return u->fp ? (QUAD)ftello(u->fp) : -1;
}

bool Flush(IFFHandle *iff, iffp::State *) {
  ClipUnit *u = UnitOf(iff);
  return u->fp && std::fflush(u->fp) == 0;
}

const iffp::StreamOps kClip = {Open, Close, Read, Write, Seek, Tell, Flush};

}  // namespace

namespace iffp {

const StreamOps *ClipStream() { return &kClip; }

ClipboardHandle *OpenClipboard(struct Interface *, LONG unit) {
  if (unit < 0 || unit > 255)
    return nullptr;
  std::string dir = host::ClipboardPath();
  if (!MakeFolder(dir))
    return nullptr;
  std::string path = dir + "/" + std::to_string(unit);
  if (path.size() + 8 >= PATH_MAX)
    return nullptr;
  auto *block = static_cast<ClipBlock *>(host::Exec()->AllocVecTags(sizeof(ClipBlock), AVT_ClearWithValue, 0, TAG_END));
  if (!block)
    return nullptr;
  block->handle.cbh_Private = &block->unit;
  block->handle.cbh_Unit = (ULONG)unit;
  std::snprintf(block->unit.path, sizeof block->unit.path, "%s", path.c_str());
  return &block->handle;
}

void CloseClipboard(struct Interface *, ClipboardHandle *clip) {
  if (!clip)
    return;
  // A write still open when the unit is closed is thrown away.
  Finish(static_cast<ClipUnit *>(clip->cbh_Private), false);
  host::Exec()->FreeVec(clip);
}

}  // namespace iffp

namespace host {

void SetClipboardPath(const std::string &dir) {
  std::lock_guard<std::mutex> hold(gPathLock);
  gPath = dir;
}

std::string ClipboardPath() {
  std::lock_guard<std::mutex> hold(gPathLock);
  return gPath.empty() ? DefaultPath() : gPath;
}

}  // namespace host
