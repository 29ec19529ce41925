// The libraries that datatypes.library itself calls, and closing an object's source.
#include <mutex>

#include <host/host.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>
#include <interfaces/iffparse.h>

#include "datatypes/dtobject.h"

namespace host::dt {

namespace {

// Opens a library's "main" interface once and keeps it; a failed open is tried again
// on the next use, since a library may be unavailable only for a while.
template <class IFace> IFace *Open(const char *name, IFace *&slot) {
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  if (slot) return slot;
  ExecIFace *exec = host::Exec();
  struct Library *lib = exec->OpenLibrary(name, 0);
  if (!lib) return nullptr;
  slot = reinterpret_cast<IFace *>(exec->GetInterface(lib, "main", 1, nullptr));
  if (!slot) exec->CloseLibrary(lib);
  return slot;
}

DOSIFace *dosIFace;
IFFParseIFace *iffIFace;

}  // namespace

DOSIFace *Dos() { return Open("dos.library", dosIFace); }
IFFParseIFace *IFFParse() { return Open("iffparse.library", iffIFace); }

void CloseSource(SourceKind kind, IPTR handle) {
  if (!handle) return;
  switch (kind) {
    case SourceKind::DosFile:
      Dos()->Close(handle);
      break;
    case SourceKind::IffFile:
    case SourceKind::IffClip: {
      auto *iff = reinterpret_cast<struct IFFHandle *>(handle);
      IFFParse()->CloseIFF(iff);
      if (kind == SourceKind::IffFile) Dos()->Close(iff->iff_Stream);
      else IFFParse()->CloseClipboard(reinterpret_cast<struct ClipboardHandle *>(iff->iff_Stream));
      IFFParse()->FreeIFF(iff);
      break;
    }
    case SourceKind::None:
      break;
  }
}

}  // namespace host::dt
