// elf.library: questions about the shared objects behind loaded libraries.
#include <interfaces/elf.h>

#include "exec/builtin.h"
#include "exec/exec_private.h"
#include "host/host.h"

namespace {
CONST_STRPTR GetElfName(Interface *, Elf32_Handle handle) {
  host::detail::LoadedObject *object = host::detail::LoadedObjectOfHandle(handle);
  return object ? object->path.c_str() : nullptr;
}
}  // namespace

namespace host {

Interface *MakeElfMain(Library *base) {
  auto *iface = detail::NewInterface<ElfIFace>(base);
  iface->v_GetElfName = GetElfName;
  return reinterpret_cast<Interface *>(iface);
}

}  // namespace host
