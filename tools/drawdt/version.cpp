// drawdt --version: the tool's version, and each class library's id string as the
// library itself reports it.
#include <cstdio>
#include <host/host.h>
#include <interfaces/exec.h>
#include <string>
#include "commands.h"

int print_version() {
  std::printf("drawdt %s\n", DRAWDT_VERSION);
  ExecIFace *exec = host::Exec();
  int status = 0;
  for (const char *name : {"datatypes/drawing.datatype", "datatypes/svg.datatype", "datatypes/dr2d.datatype"}) {
    struct Library *lib = exec->OpenLibrary(name, 53);
    if (!lib) {
      status = fail(std::string(name) + ": cannot open version 53 in " + host::LibraryPath());
      continue;
    }
    std::string id = lib->lib_IdString ? static_cast<const char *>(lib->lib_IdString) : "";
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    std::printf("%s\n", id.c_str());
    exec->CloseLibrary(lib);
  }
  return status;
}
