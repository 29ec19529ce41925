#pragma once
#include <exec/types.h>

namespace amiga {

enum : ULONG {
  MEMF_ANY = 0,
  MEMF_PUBLIC = 1u << 0,
  MEMF_CLEAR = 1u << 16,
  MEMF_PRIVATE = 1u << 11,
  MEMF_SHARED = 1u << 12,
};

// Tags of AllocVecTags.
enum : ULONG {
  AVT_Dummy = 0x80000000u + 0x1000,
  AVT_Type = AVT_Dummy + 1,
  AVT_Contiguous = AVT_Dummy + 2,
  AVT_Alignment = AVT_Dummy + 4,
  AVT_ClearWithValue = AVT_Dummy + 6,
};

// Object types of AllocSysObject and the tags of a memory pool.
enum : ULONG {
  ASOT_MEMPOOL = 9,
};
enum : ULONG {
  ASO_Dummy = 0x80000000u + 0x2000,
  ASOPOOL_Dummy = ASO_Dummy + 0x200,
  ASOPOOL_MFlags = ASOPOOL_Dummy + 1,
  ASOPOOL_Puddle = ASOPOOL_Dummy + 2,
  ASOPOOL_Threshold = ASOPOOL_Dummy + 3,
  ASOPOOL_Protected = ASOPOOL_Dummy + 4,
};

}  // namespace amiga
