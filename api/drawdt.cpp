// Opening and closing drawings, what they tell of themselves, and the errors of the API.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <new>
#include <datatypes/drawingclass.h>
#include <host/host.h>
#include "drawing.h"

// Opens a drawing from a path or from bytes and answers questions about it until it is closed.
// Both ways in allocate a drawdt_drawing, set what its source needs and hand it to open_object,
// which finds the class folder, opens the session, makes the object and copies its size and bounds
// into plain fields. On failure open_object disposes of the drawing and nulls the caller's
// pointer. Errors go through fail, which keeps one message per thread beside the returned code.
// The process-wide library_lock guards making and disposing of objects.
#define DRAWDT_EXPORT extern "C" __attribute__((visibility("default")))

namespace drawdt_api {

namespace {
thread_local std::string lastError;

bool has_classes(const std::string &dir) {
  // One readable class file stands for the whole folder.
  return access((dir + "/datatypes/drawing.datatype").c_str(), R_OK) == 0;
}

// The folder of the class libraries: the one beside this library (its install's lib/, or
// the build folder), else the host's own choice beside the program. Empty, with the
// folders looked in, when neither has them.
struct Folder {
  std::string path, looked;
};
const Folder &library_folder() {
  // The static is initialised once, even when threads race, so the host's path is set at most
  // once, and before open_object opens a session.
  static const Folder folder = [] {
    Folder f;
    Dl_info info = {};
    char real[PATH_MAX];
    // The address of this very function tells which loaded file holds it. realpath then follows
    // links, so a library reached through a link is searched for where it really lies:
    // /opt/a/lib/x.so gives /opt/a/lib.
    if (dladdr(reinterpret_cast<void *>(&library_folder), &info) && info.dli_fname &&
        realpath(info.dli_fname, real)) {
      std::string dir = real;
      dir.erase(dir.rfind('/'));
      if (has_classes(dir)) f.path = dir;
      else f.looked = dir + "/datatypes";
    }
    if (f.path.empty()) {
      const std::string programs = host::LibraryPath();
      if (has_classes(programs)) f.path = programs;
      else f.looked += (f.looked.empty() ? "" : " and ") + programs + "/datatypes";
    }
    if (!f.path.empty()) host::SetLibraryPath(f.path);
    return f;
  }();
  return folder;
}

// The API's code for a secondary error of datatypes or dos.
int code_of(long ioErr) {
  switch (ioErr) {
    case ERROR_OBJECT_NOT_FOUND: return DRAWDT_ERROR_NOT_FOUND;
    case ERROR_READ_PROTECTED:
    case ERROR_OBJECT_WRONG_TYPE: return DRAWDT_ERROR_READ;
    case ERROR_NO_FREE_STORE: return DRAWDT_ERROR_MEMORY;
    case DTERROR_UNKNOWN_DATATYPE: return DRAWDT_ERROR_KIND;
    // Also takes in an error of 0, when the object could not be made but no reason was left.
    default: return DRAWDT_ERROR_INVALID;
  }
}

// Takes the library lock itself, and that mutex is not recursive, so callers must have released
// it. It also serves half-opened drawings, whose object is still null.
void dispose(drawdt_drawing *d) {
  {
    std::lock_guard<std::mutex> guard(library_lock());
    // The object goes before the session, since disposing of it calls through the session's
    // libraries; the memory file behind it is closed last.
    if (d->o) d->s.IDataTypes->DisposeDTObject(d->o);
    d->s.close();
  }
  if (d->memoryFile >= 0) close(d->memoryFile);
  delete d;
}

// Makes the object from the file at path (a file name or a memory file's /proc name).
int open_object(const std::string &path, const char *label, int mode, drawdt_drawing **out) {
  if (mode != DRAWDT_DEFAULT && mode != DRAWDT_CLASSIC) {
    dispose(*out);
    *out = nullptr;
    return fail(DRAWDT_ERROR_ARGUMENT, "unknown mode " + std::to_string(mode));
  }
  const Folder &folder = library_folder();
  if (folder.path.empty()) {
    dispose(*out);
    *out = nullptr;
    return fail(DRAWDT_ERROR_LIBRARY, "no class libraries in " + folder.looked);
  }
  auto *d = *out;
  d->classic = mode == DRAWDT_CLASSIC;
  std::string error;
  bool opened;
  {
    std::lock_guard<std::mutex> guard(library_lock());
    opened = d->s.open(error);
    if (opened) {
      // Cleared so that an error read after a failed NewDTObject is not one left by an earlier
      // call.
      d->s.IDOS->SetIoErr(0);
      d->o = d->s.IDataTypes->NewDTObject(path.c_str(), DTA_Name, d->name.c_str(), DDTA_Faithful,
                                          d->classic ? FALSE : TRUE, TAG_END);
    }
  }
  if (!d->o) {
    // Read before dispose, which closes the session and frees d.
    const long ioErr = opened ? d->s.IDOS->IoErr() : 0;
    *out = nullptr;
    dispose(d);
    if (!opened) return fail(DRAWDT_ERROR_LIBRARY, error + " (class libraries in " + folder.path + ")");
    const int code = code_of(ioErr);
    std::string why = drawdt_strerror(code);
    // Only codes that fell to the default without being plain bad data get their number added, as
    // the words alone would hide them.
    if (code == DRAWDT_ERROR_INVALID && ioErr != DTERROR_INVALID_DATA && ioErr != DTERROR_COULDNT_OPEN)
      why += " (error " + std::to_string(ioErr) + ")";
    return fail(code, std::string(label) + ": " + why);
  }
  IPTR w = 0, h = 0, header = 0;
  d->s.IDataTypes->GetDTAttrs(d->o, DTA_NominalHoriz, &w, DTA_NominalVert, &h, TAG_END);
  d->s.IIntuition->GetAttr(DDTA_Header, d->o, &header);
  // Narrowed to a signed 32-bit value first, so a negative size becomes 0, which means no size of
  // its own.
  d->nominalWidth = std::max(0, (int)(LONG)w);
  d->nominalHeight = std::max(0, (int)(LONG)h);
  // Without a header the bounds keep their initial zeros.
  if (const auto *bounds = reinterpret_cast<const ddtHeader *>(header)) {
    d->left = bounds->ddth_XLeft, d->top = bounds->ddth_YTop;
    d->right = bounds->ddth_XRight, d->bottom = bounds->ddth_YBot;
  }
  return DRAWDT_OK;
}

}  // namespace

int fail(int code, const std::string &message) {
  // Successful calls never clear the message, so it only means something after a failing return.
  lastError = message;
  return code;
}

std::mutex &library_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace drawdt_api

using namespace drawdt_api;

DRAWDT_EXPORT const char *drawdt_strerror(int error) {
  switch (error) {
    case DRAWDT_OK: return "no error";
    case DRAWDT_ERROR_ARGUMENT: return "invalid argument";
    case DRAWDT_ERROR_MEMORY: return "out of memory";
    case DRAWDT_ERROR_NOT_FOUND: return "no such file";
    case DRAWDT_ERROR_READ: return "cannot be read";
    case DRAWDT_ERROR_KIND: return "unknown kind of file (neither SVG nor DR2D)";
    case DRAWDT_ERROR_INVALID: return "not a readable drawing";
    case DRAWDT_ERROR_WRITE: return "cannot be written";
    case DRAWDT_ERROR_LIBRARY: return "the class libraries cannot be found";
    default: return "unknown error";
  }
}

DRAWDT_EXPORT const char *drawdt_last_error(void) { return lastError.c_str(); }

DRAWDT_EXPORT const char *drawdt_library_folder(void) { return library_folder().path.c_str(); }

DRAWDT_EXPORT int drawdt_open_file(const char *path, int mode, drawdt_drawing **drawing) {
  if (drawing) *drawing = nullptr;
  if (!path) return fail(DRAWDT_ERROR_ARGUMENT, "no file name");
  if (!drawing) return fail(DRAWDT_ERROR_ARGUMENT, "no place for the drawing");
  auto *d = new (std::nothrow) drawdt_drawing;
  if (!d) return fail(DRAWDT_ERROR_MEMORY, std::string(path) + ": out of memory");
  // The object is named after the file, not the path as given (saved DR2D keeps the name).
  const std::string full = path;
  // "art/kite.svg" has its last slash at 3, so the name starts at 4: "kite.svg". It must be set
  // before open_object, which passes its pointer on.
  d->name = full.substr(full.rfind('/') == std::string::npos ? 0 : full.rfind('/') + 1);
  *drawing = d;
  return open_object(full, path, mode, drawing);
}

DRAWDT_EXPORT int drawdt_open_memory(const void *bytes, size_t size, int mode, drawdt_drawing **drawing) {
  if (drawing) *drawing = nullptr;
  if (!bytes && size) return fail(DRAWDT_ERROR_ARGUMENT, "no bytes");
  if (!drawing) return fail(DRAWDT_ERROR_ARGUMENT, "no place for the drawing");
  auto *d = new (std::nothrow) drawdt_drawing;
  if (!d) return fail(DRAWDT_ERROR_MEMORY, "out of memory");
  // The bytes as a file that datatypes can open: an anonymous memory file.
  d->memoryFile = memfd_create("drawdt", MFD_CLOEXEC);
  // A write may take only part of the bytes, so the loop goes on from done. An interrupted write
  // is retried; a result of 0 counts as failure, or the loop might never end. Size 0 leaves an
  // empty file.
  for (size_t done = 0; d->memoryFile >= 0 && done < size;) {
    const ssize_t n = write(d->memoryFile, static_cast<const char *>(bytes) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(d->memoryFile);
      d->memoryFile = -1;
      break;
    }
    done += size_t(n);
  }
  if (d->memoryFile < 0) {
    delete d;
    return fail(DRAWDT_ERROR_MEMORY, "cannot hold the drawing in memory");
  }
  *drawing = d;
  // Opening the /proc name gives a fresh file position at the start, although the writes left this
  // descriptor at the end.
  return open_object("/proc/self/fd/" + std::to_string(d->memoryFile), "memory", mode, drawing);
}

DRAWDT_EXPORT void drawdt_close(drawdt_drawing *drawing) {
  // The drawing's own lock is not taken, so no other call on it may still be running.
  if (drawing) dispose(drawing);
}

DRAWDT_EXPORT void drawdt_bounds(const drawdt_drawing *d, float *left, float *top, float *right, float *bottom) {
  // Each output may be null and is then skipped; a null drawing gives zeros.
  if (left) *left = d ? d->left : 0;
  if (top) *top = d ? d->top : 0;
  if (right) *right = d ? d->right : 0;
  if (bottom) *bottom = d ? d->bottom : 0;
}

DRAWDT_EXPORT void drawdt_size(const drawdt_drawing *d, float *width, float *height) {
  if (width) *width = d ? d->right - d->left : 0;
  if (height) *height = d ? d->bottom - d->top : 0;
}

DRAWDT_EXPORT void drawdt_pixel_size(const drawdt_drawing *d, int *width, int *height) {
  if (width) *width = d ? d->nominalWidth : 0;
  if (height) *height = d ? d->nominalHeight : 0;
}

DRAWDT_EXPORT const char *drawdt_not_drawn(const drawdt_drawing *d) {
  if (!d) return nullptr;
  // Starts at 0, so an attribute that is not filled in reads as NULL.
  IPTR text = 0;
  d->s.IIntuition->GetAttr(DDTA_NotDrawn, d->o, &text);
  return reinterpret_cast<const char *>(text);
}

DRAWDT_EXPORT int drawdt_cut_short(const drawdt_drawing *d) {
  if (!d) return 0;
  IPTR cut = 0;
  d->s.IIntuition->GetAttr(DDTA_CutShort, d->o, &cut);
  return cut ? 1 : 0;
}
