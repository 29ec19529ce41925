// elf.library's "main" interface.
#pragma once
#include <exec/interfaces.h>

namespace amiga {

typedef APTR Elf32_Handle;

struct ElfIFace {
  AMIGA_IFACE_BASE
  // The name of the shared object behind an ELF handle.
  AMIGA_IFACE_FN(CONST_STRPTR, GetElfName, (Elf32_Handle handle), (handle))
};

}  // namespace amiga
