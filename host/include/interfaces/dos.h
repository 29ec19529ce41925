// dos.library's "main" interface.
#pragma once
#include <dos/dos.h>
#include <exec/interfaces.h>

namespace amiga {

struct DOSIFace {
  AMIGA_IFACE_BASE
  // Opens a file by name: MODE_OLDFILE reads an existing file, MODE_NEWFILE creates or truncates one for writing; 0 on failure (IoErr says why).
  AMIGA_IFACE_FN(BPTR, Open, (CONST_STRPTR name, LONG mode), (name, mode))
  // Writes out what is buffered and closes the file; FALSE when that failed (IoErr says why).
  AMIGA_IFACE_FN(LONG, Close, (BPTR file), (file))
  // Reads up to length bytes; returns how many were read, 0 at the end of the file, -1 on an error.
  AMIGA_IFACE_FN(LONG, Read, (BPTR file, APTR buffer, LONG length), (file, buffer, length))
  // Writes length bytes (buffered); returns how many were taken, -1 on an error.
  AMIGA_IFACE_FN(LONG, Write, (BPTR file, CONST_APTR buffer, LONG length), (file, buffer, length))
  // Writes out what is buffered for the file; FALSE when that failed.
  AMIGA_IFACE_FN(LONG, FlushFile, (BPTR file), (file))
  // Moves the file position (OFFSET_BEGINNING, OFFSET_CURRENT or OFFSET_END); FALSE on failure.
  AMIGA_IFACE_FN(LONG, ChangeFilePosition, (BPTR file, QUAD position, LONG mode), (file, position, mode))
  // The file position, or -1.
  AMIGA_IFACE_FN(QUAD, GetFilePosition, (BPTR file), (file))
  // Describes a file, given by name or handle in the tags (size, type, name); free the answer with FreeDosObject.
  AMIGA_IFACE_FN(struct ExamineData *, ExamineObject, (const struct TagItem *tags), (tags))
  // Frees an object that dos handed out (such as ExamineObject's answer), given its type.
  AMIGA_IFACE_FN(void, FreeDosObject, (ULONG type, APTR object), (type, object))
  // Sets this task's secondary error code and returns the previous one.
  AMIGA_IFACE_FN(LONG, SetIoErr, (LONG code), (code))
  // This task's secondary error code: why the last failed call failed (ERROR_..., DTERROR_...).
  AMIGA_IFACE_FN(LONG, IoErr, (), ())
  // The handle of the program's standard input.
  AMIGA_IFACE_FN(BPTR, Input, (), ())
  // The handle of the program's standard output.
  AMIGA_IFACE_FN(BPTR, Output, (), ())
  // Writes the text of an error code, after header, into buffer; returns its length.
  AMIGA_IFACE_FN(LONG, Fault, (LONG code, CONST_STRPTR header, STRPTR buffer, LONG length), (code, header, buffer, length))
  // Answers questions about a loaded segment list, asked in the tags (e.g. GSLI_ElfHandle).
  AMIGA_IFACE_FN(LONG, GetSegListInfo, (BPTR seglist, const struct TagItem *tags), (seglist, tags))
  // The name the file was opened by, into buffer (length bytes, NUL included); FALSE when
  // there is no such handle or the name does not fit.
  AMIGA_IFACE_FN(LONG, NameFromFH, (BPTR file, STRPTR buffer, LONG length), (file, buffer, length))

  template <class... A> struct ExamineData *ExamineObjectTags(A... tags) {
    amiga::TagArray t(tags...);
    return ExamineObject(t.items);
  }
  template <class... A> LONG GetSegListInfoTags(BPTR seglist, A... tags) {
    amiga::TagArray t(tags...);
    return GetSegListInfo(seglist, t.items);
  }
};

}  // namespace amiga
