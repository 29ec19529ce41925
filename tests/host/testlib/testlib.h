// The "main" interface of the test library that the exec loader tests open.
#pragma once
#include <exec/interfaces.h>

struct TestLibIFace {
  AMIGA_IFACE_BASE
  AMIGA_IFACE_FN(LONG, Twice, (LONG x), (x))
  // The ELF handle that dos gave for the library's own seglist.
  AMIGA_IFACE_FN(APTR, ElfHandle, (), ())
};
