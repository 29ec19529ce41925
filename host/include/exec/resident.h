/*
 * Describes the tag by which a loader recognises a module.
 */
#pragma once
#include <exec/types.h>

namespace amiga {

struct Resident {
  UWORD rt_MatchWord;
  // Points to this record itself, which tells a real tag from a chance match word.
  struct Resident *rt_MatchTag;
  APTR rt_EndSkip;
  UBYTE rt_Flags;
  UBYTE rt_Version;
  UBYTE rt_Type;
  BYTE rt_Pri;
  STRPTR rt_Name;
  STRPTR rt_IdString;
  APTR rt_Init;
};

enum : UWORD { RTC_MATCHWORD = 0x4AFC };
enum : UBYTE { RTF_COLDSTART = 1, RTF_AUTOINIT = 0x80, RTF_NATIVE = 0x20 };

}  // namespace amiga
