/*
 * Gives file code its shared DOS values: truth values, open modes, seek origins, error codes, and
 * the tags, object types and record used to examine files.
 */
#pragma once
#include <exec/types.h>

namespace amiga {

// DOSTRUE has all bits set, so compare with DOSFALSE or DOSTRUE, not with TRUE, which is 1.
enum : LONG { DOSFALSE = 0, DOSTRUE = -1 };
enum : LONG { MODE_OLDFILE = 1005, MODE_NEWFILE = 1006, MODE_READWRITE = 1004 };
// Origins of a seek; zero means the current position, not the start.
enum : LONG { OFFSET_BEGINNING = -1, OFFSET_CURRENT = 0, OFFSET_END = 1 };

// Secondary error numbers.
enum : LONG {
  ERROR_NO_FREE_STORE = 103,
  ERROR_OBJECT_IN_USE = 202,
  ERROR_OBJECT_EXISTS = 203,
  ERROR_DIR_NOT_FOUND = 204,
  ERROR_OBJECT_NOT_FOUND = 205,
  ERROR_OBJECT_TOO_LARGE = 207,
  ERROR_BAD_NUMBER = 115,
  ERROR_REQUIRED_ARG_MISSING = 116,
  ERROR_OBJECT_WRONG_TYPE = 212,
  ERROR_DISK_FULL = 221,
  ERROR_READ_PROTECTED = 224,
  ERROR_WRITE_PROTECTED = 223,
  ERROR_SEEK_ERROR = 219,
  ERROR_NOT_IMPLEMENTED = 236,
};

// Tags of ExamineObject.
enum : ULONG {
  EX_Dummy = 0x80000000u + 0x5000,
  EX_StringNameInput = EX_Dummy + 1,
  EX_FileHandleInput = EX_Dummy + 2,
  EX_FileLockInput = EX_Dummy + 3,
};

// Object types of AllocDosObject/FreeDosObject.
enum : ULONG { DOS_FILEHANDLE = 0, DOS_EXAMINEDATA = 12 };

// ExamineData Type values.
enum : ULONG { FSO_TYPE_FILE = 1, FSO_TYPE_DIRECTORY = 2 };

// FileSize has 64 bits, so sizes of 4 GB and more fit; a ULONG would wrap.
struct ExamineData {
  ULONG StructSize;
  ULONG Type;
  UQUAD FileSize;
  UQUAD ObjectID;
  ULONG Protection;
  STRPTR Name;
};

// Tags of GetSegListInfo.
enum : ULONG {
  GSLI_Dummy = 0x80000000u + 0x6000,
  GSLI_ElfHandle = GSLI_Dummy + 1,
  GSLI_Native = GSLI_Dummy + 2,
};

}  // namespace amiga
