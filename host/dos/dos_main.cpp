// dos.library: the secondary error, error texts, examining objects, seglist queries,
// and the "main" interface.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <datatypes/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>

#include "dos/dos_private.h"
#include "exec/builtin.h"
#include "exec/exec_private.h"
#include "host/host.h"
#include "utility/tag_walk.h"

namespace host::detail {

// Fills dos.library's interface and supplies the parts that are not file input and output: the
// secondary error, error texts, examine records and seglist queries. Each thread has an error code
// of its own, starting at 0; failing calls store a dos code through the reference returned here,
// and IoErr reads it back. A successful examine or name query leaves the old code in place, so it
// tells something only after a failure. An examine record is allocated by exec and goes back
// through FreeDosObject.
LONG &ThreadIoErr() {
  thread_local LONG ioErr = 0;
  return ioErr;
}

// Only EACCES, EPERM and EBADF depend on writing: EACCES gives the write-protected code when it is
// true and the read-protected one otherwise. An errno not listed, such as EINVAL, ends as
// ERROR_OBJECT_WRONG_TYPE.
LONG ErrorFromErrno(int error, bool writing) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_OBJECT_NOT_FOUND;
    case EISDIR: return ERROR_OBJECT_WRONG_TYPE;
    case EACCES:
    case EPERM:
    case EBADF: return writing ? ERROR_WRITE_PROTECTED : ERROR_READ_PROTECTED;
    case EROFS: return ERROR_WRITE_PROTECTED;
    case ENOMEM: return ERROR_NO_FREE_STORE;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_OBJECT_EXISTS;
    case EBUSY:
    case ETXTBSY: return ERROR_OBJECT_IN_USE;
    case ESPIPE:
    case EOVERFLOW: return ERROR_SEEK_ERROR;
    default: return ERROR_OBJECT_WRONG_TYPE;
  }
}

namespace {

// Answers the code it replaces, so a caller can save the error, do other work and put it back.
LONG SetIoErr(Interface *, LONG code) {
  LONG old = ThreadIoErr();
  ThreadIoErr() = code;
  return old;
}

LONG IoErr(Interface *) { return ThreadIoErr(); }

const char *ErrorText(LONG code) {
  switch (code) {
    case ERROR_NO_FREE_STORE: return "not enough memory available";
    case ERROR_BAD_NUMBER: return "bad number";
    case ERROR_REQUIRED_ARG_MISSING: return "required argument missing";
    case ERROR_OBJECT_IN_USE: return "object in use";
    case ERROR_OBJECT_EXISTS: return "object already exists";
    case ERROR_DIR_NOT_FOUND: return "directory not found";
    case ERROR_OBJECT_NOT_FOUND: return "object not found";
    case ERROR_OBJECT_WRONG_TYPE: return "object wrong type";
    case ERROR_SEEK_ERROR: return "seek error";
    case ERROR_DISK_FULL: return "disk full";
    case ERROR_WRITE_PROTECTED: return "file is write protected";
    case ERROR_READ_PROTECTED: return "file is read protected";
    case ERROR_NOT_IMPLEMENTED: return "function not implemented";
    case DTERROR_UNKNOWN_DATATYPE: return "unknown data type";
    case DTERROR_COULDNT_SAVE: return "could not save";
    case DTERROR_COULDNT_OPEN: return "could not open";
    case DTERROR_COULDNT_SEND_MESSAGE: return "could not send message";
    case DTERROR_INVALID_DATA: return "invalid data";
    default: return nullptr;
  }
}

// The text of an error, after "header: " when a header is given; answers its length.
LONG Fault(Interface *, LONG code, CONST_STRPTR header, STRPTR buffer, LONG length) {
  if (!buffer || length <= 0) return 0;
  std::string text;
  // Code 0 leaves the text empty even when a header is given: the buffer gets just its terminator
  // and the answer is 0.
  if (code != 0) {
    const char *known = ErrorText(code);
    text = known ? known : "error " + std::to_string(code);
    if (header) text = std::string(header) + ": " + text;
  }
  // One byte is kept for the terminator: "disk full" with a length of 5 becomes "disk", and the
  // answer is 4, the length after cutting.
  size_t n = std::min(text.size(), static_cast<size_t>(length) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<LONG>(n);
}

// Protection bits as the platform keeps them: set bits forbid (read, write, execute, delete).
ULONG Protection(mode_t mode) {
  // Only the owner's mode bits count. A missing write bit forbids both write and delete, so mode
  // 0444 gives 5 for those plus 2 for execute, 7 in all.
  ULONG bits = 0;
  if (!(mode & S_IRUSR)) bits |= 1u << 3;
  if (!(mode & S_IWUSR)) bits |= (1u << 2) | (1u << 0);
  if (!(mode & S_IXUSR)) bits |= 1u << 1;
  return bits;
}

// The record comes from exec's AllocVec, so the allocation seam reaches it too.
ExamineData *ExamineObject(Interface *, const TagItem *tags) {
  struct stat st;
  std::string name;
  // A handle takes precedence: when both tags are present, the name tag is not looked at.
  if (const TagItem *t = FindTag(EX_FileHandleInput, tags)) {
    FileHandle *fh = HandleOf(static_cast<BPTR>(t->ti_Data));
    if (!fh) {
      ThreadIoErr() = ERROR_REQUIRED_ARG_MISSING;
      return nullptr;
    }
    if (!SyncHandle(fh)) return nullptr;  // the size must count what is still buffered
    if (fstat(fh->fd, &st) != 0) {
      ThreadIoErr() = ErrorFromErrno(errno, false);
      return nullptr;
    }
    name = fh->name;
  } else if (const TagItem *t = FindTag(EX_StringNameInput, tags)) {
    const char *path = reinterpret_cast<const char *>(t->ti_Data);
    if (!path || stat(path, &st) != 0) {
      // A null path never reaches stat, so errno is read only when stat has set it.
      ThreadIoErr() = path ? ErrorFromErrno(errno, false) : ERROR_REQUIRED_ARG_MISSING;
      return nullptr;
    }
    name = path;
  } else {
    ThreadIoErr() = ERROR_REQUIRED_ARG_MISSING;
    return nullptr;
  }
  size_t slash = name.rfind('/');
  // Keeps the last path component, so "art/pic.svg" becomes "pic.svg"; a name ending in a slash
  // stays whole, since cutting it would leave nothing.
  if (slash != std::string::npos && slash + 1 < name.size()) name.erase(0, slash + 1);

  // One block holds the record, the name right behind it and the terminator, so a single FreeVec
  // releases them together. MEMF_CLEAR keeps fields not set below at zero.
  auto *data = static_cast<ExamineData *>(
      host::Exec()->AllocVecTags(static_cast<ULONG>(sizeof(ExamineData) + name.size() + 1), AVT_Type, MEMF_CLEAR, TAG_END));
  if (!data) {
    ThreadIoErr() = ERROR_NO_FREE_STORE;
    return nullptr;
  }
  data->StructSize = sizeof(ExamineData);
  data->Type = S_ISDIR(st.st_mode) ? FSO_TYPE_DIRECTORY : FSO_TYPE_FILE;
  data->FileSize = static_cast<UQUAD>(st.st_size);
  data->ObjectID = static_cast<UQUAD>(st.st_ino);
  data->Protection = Protection(st.st_mode);
  data->Name = reinterpret_cast<STRPTR>(data + 1);
  std::memcpy(data->Name, name.c_str(), name.size() + 1);
  return data;
}

LONG NameFromFH(Interface *, BPTR file, STRPTR buffer, LONG length) {
  FileHandle *fh = HandleOf(file);
  // Unlike Fault, this never cuts the name: 8 characters need a length of 9, and with less the
  // buffer stays untouched.
  if (!fh || !buffer || length <= 0 || fh->name.size() >= static_cast<size_t>(length)) {
    ThreadIoErr() = ERROR_REQUIRED_ARG_MISSING;
    return FALSE;
  }
  std::memcpy(buffer, fh->name.c_str(), fh->name.size() + 1);
  return TRUE;
}

// An object of another type is reported in the debug output and not freed; a null one passes
// silently.
void FreeDosObject(Interface *, ULONG type, APTR object) {
  if (type == DOS_EXAMINEDATA) host::Exec()->FreeVec(object);
  else if (object) Debug("FreeDosObject: type %lu is not supported\n", static_cast<unsigned long>(type));
}

// Answers the number of tags it could answer.
LONG GetSegListInfo(Interface *, BPTR seglist, const TagItem *tags) {
  LoadedObject *object = LoadedObjectOf(seglist);
  LONG answered = 0;
  const TagItem *state = tags;
  while (const TagItem *t = NextTag(&state)) {
    if (t->ti_Tag == GSLI_ElfHandle) {
      // A null ti_Data skips the store but the tag still counts. Without a loaded object the
      // output is set to null and nothing is counted.
      if (auto *out = reinterpret_cast<APTR *>(t->ti_Data)) *out = object;
      answered += object != nullptr;
    } else if (t->ti_Tag == GSLI_Native) {
      if (auto *out = reinterpret_cast<APTR *>(t->ti_Data)) *out = object ? reinterpret_cast<APTR>(seglist) : nullptr;
      answered += object != nullptr;
    }
  }
  return answered;
}

}  // namespace
}  // namespace host::detail

namespace host {

Interface *MakeDosMain(Library *base) {
  using namespace detail;
  // The record starts zero-filled, so a slot without an assignment below stays null.
  auto *iface = NewInterface<DOSIFace>(base);
  iface->v_Open = Open;
  iface->v_Close = Close;
  iface->v_Read = Read;
  iface->v_Write = Write;
  iface->v_FlushFile = FlushFile;
  iface->v_ChangeFilePosition = ChangeFilePosition;
  iface->v_GetFilePosition = GetFilePosition;
  iface->v_ExamineObject = ExamineObject;
  iface->v_FreeDosObject = FreeDosObject;
  iface->v_SetIoErr = SetIoErr;
  iface->v_IoErr = IoErr;
  iface->v_Input = Input;
  iface->v_Output = Output;
  iface->v_Fault = Fault;
  iface->v_GetSegListInfo = GetSegListInfo;
  iface->v_NameFromFH = NameFromFH;
  return reinterpret_cast<Interface *>(iface);
}

}  // namespace host
