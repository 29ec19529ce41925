// Shared by the host's builtin libraries: making a "main" interface record.
#pragma once
#include <cstdlib>
#include <new>

#include <exec/interfaces.h>

namespace host::detail {

// Reference counting of an interface, for the Obtain and Release slots.
ULONG InterfaceObtain(struct Interface *self);
ULONG InterfaceRelease(struct Interface *self);

// A zero-filled interface record of type T belonging to base, with the counting
// Obtain/Release slots set. It lives as long as the process, as builtin libraries do.
template <class T> T *NewInterface(struct Library *base) {
  void *mem = std::calloc(1, sizeof(T));
  if (!mem) throw std::bad_alloc();
  T *iface = static_cast<T *>(mem);
  iface->Data.LibBase = base;
  iface->Data.Version = 1;
  iface->v_Obtain = InterfaceObtain;
  iface->v_Release = InterfaceRelease;
  return iface;
}

}  // namespace host::detail
