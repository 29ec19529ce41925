// Opening the "main" interface of a builtin library for a test.
#pragma once
#include <host/host.h>
#include <interfaces/exec.h>

template <class IFace> IFace *OpenMain(const char *name) {
  ExecIFace *exec = host::Exec();
  struct Library *lib = exec->OpenLibrary(name, 0);
  return lib ? reinterpret_cast<IFace *>(exec->GetInterface(lib, "main", 1, nullptr)) : nullptr;
}
