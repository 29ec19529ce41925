/*
 * Declares the record at the base of a library and the tags that describe how to create one.
 */
#pragma once
#include <exec/nodes.h>

namespace amiga {

struct Library {
  struct Node lib_Node;
  UBYTE lib_Flags;
  UBYTE lib_ABIVersion;
  UWORD lib_NegSize;
  UWORD lib_PosSize;
  UWORD lib_Version;
  UWORD lib_Revision;
  APTR lib_IdString;
  ULONG lib_Sum;
  UWORD lib_OpenCnt;
};

enum : UBYTE {
  LIBF_SUMMING = 1 << 0,
  LIBF_CHANGED = 1 << 1,
  LIBF_SUMUSED = 1 << 2,
  // Delayed expunge: marks a library asked to go while lib_OpenCnt was above zero, so its last
  // close can finish the job.
  LIBF_DELEXP = 1 << 3,
};

// Tags of CreateLibrary, as a library's resident tag gives them.
enum : ULONG {
  CLT_Dummy = 0x80000000u + 0x3000,
  CLT_Vector68K = CLT_Dummy + 1,
  CLT_InitData = CLT_Dummy + 2,
  CLT_Interfaces = CLT_Dummy + 3,
  CLT_DataSize = CLT_Dummy + 4,
  CLT_InitFunc = CLT_Dummy + 5,
  CLT_Seglist = CLT_Dummy + 6,
  CLT_NoLegacyIFace = CLT_Dummy + 7,
};

}  // namespace amiga
