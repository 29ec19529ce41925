#pragma once
#include <exec/types.h>

namespace amiga {

struct IFFHandle {
  IPTR iff_Stream;  // a DOS file handle, or a clipboard handle
  ULONG iff_Flags;
  LONG iff_Depth;   // number of contexts on the stack
  APTR iff_Private; // the host's state of the handle
};

enum : ULONG { IFFF_READ = 0, IFFF_WRITE = 1, IFFF_RWBITS = 1 };

struct ContextNode {
  LONG cn_ID;
  LONG cn_Type;  // the form type of the context it stands in
  LONG cn_Size;
  LONG cn_Scan;  // bytes read or written so far
};

struct ClipboardHandle {
  APTR cbh_Private;
  ULONG cbh_Unit;
};

enum : LONG { IFFSIZE_UNKNOWN = -1 };
enum : LONG { IFFPARSE_SCAN = 0, IFFPARSE_STEP = 1, IFFPARSE_RAWSTEP = 2 };
enum : LONG {
  IFFERR_EOF = -1,
  IFFERR_EOC = -2,
  IFFERR_NOSCOPE = -3,
  IFFERR_NOMEM = -4,
  IFFERR_READ = -5,
  IFFERR_WRITE = -6,
  IFFERR_SEEK = -7,
  IFFERR_MANGLED = -8,
  IFFERR_SYNTAX = -9,
  IFFERR_NOTIFF = -10,
  IFFERR_NOHOOK = -11,
};

constexpr LONG MAKE_ID(char a, char b, char c, char d) {
  return (LONG)(((ULONG)(UBYTE)a << 24) | ((ULONG)(UBYTE)b << 16) | ((ULONG)(UBYTE)c << 8) | (ULONG)(UBYTE)d);
}
constexpr LONG ID_FORM = MAKE_ID('F', 'O', 'R', 'M');
constexpr LONG ID_LIST = MAKE_ID('L', 'I', 'S', 'T');
constexpr LONG ID_CAT = MAKE_ID('C', 'A', 'T', ' ');
constexpr LONG ID_PROP = MAKE_ID('P', 'R', 'O', 'P');
constexpr LONG ID_NULL = MAKE_ID(' ', ' ', ' ', ' ');

}  // namespace amiga
