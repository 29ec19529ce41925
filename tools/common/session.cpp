/*
 * Opens the seven libraries a tool calls and fills the Session's pointers with the "main"
 * interface of each, all through IExec, which is fetched first. Every pair obtained is pushed onto
 * libs_, and close() pops from its end, so one routine serves a failed open, an explicit call and
 * the destructor. error_text() stands apart and uses no Session state.
 */
#include "session.h"
#include <datatypes/datatypes.h>
#include <dos/dos.h>
#include <host/host.h>

bool Session::open(std::string &error) {
  IExec = host::Exec();
  struct Need {
    const char *name;
    struct Interface **iface;
  } needs[] = {
      {"dos.library", reinterpret_cast<struct Interface **>(&IDOS)},
      {"utility.library", reinterpret_cast<struct Interface **>(&IUtility)},
      {"intuition.library", reinterpret_cast<struct Interface **>(&IIntuition)},
      {"graphics.library", reinterpret_cast<struct Interface **>(&IGraphics)},
      {"layers.library", reinterpret_cast<struct Interface **>(&ILayers)},
      {"datatypes.library", reinterpret_cast<struct Interface **>(&IDataTypes)},
      {"iffparse.library", reinterpret_cast<struct Interface **>(&IIFFParse)},
  };
  for (const Need &n : needs) {
    struct Library *lib = IExec->OpenLibrary(n.name, 52);
    struct Interface *iface = lib ? IExec->GetInterface(lib, "main", 1, nullptr) : nullptr;
    // This pair is not in libs_ yet, so its library is closed here and close() undoes the earlier
    // ones: if graphics.library fails, three pairs are released.
    if (!iface) {
      if (lib) IExec->CloseLibrary(lib);
      error = std::string("cannot open ") + n.name;
      close();
      return false;
    }
    *n.iface = iface;
    libs_[count_++] = {lib, iface};
  }
  return true;
}

// A second call finds count_ at 0 and releases nothing.
void Session::close() {
  while (count_ > 0) {
    Opened &o = libs_[--count_];
    // The interface came from the library, so it is dropped before its base is closed.
    IExec->DropInterface(o.iface);
    IExec->CloseLibrary(o.base);
  }
  IDOS = nullptr;
  IUtility = nullptr;
  IIntuition = nullptr;
  IGraphics = nullptr;
  ILayers = nullptr;
  IDataTypes = nullptr;
  IIFFParse = nullptr;
}

std::string error_text(long code) {
  switch (code) {
    case ERROR_NO_FREE_STORE: return "out of memory";
    case ERROR_OBJECT_NOT_FOUND: return "object not found";
    case ERROR_OBJECT_WRONG_TYPE: return "not a file";
    case ERROR_OBJECT_TOO_LARGE: return "too large to read";
    case ERROR_READ_PROTECTED: return "file is read protected";
    case ERROR_WRITE_PROTECTED: return "file is write protected";
    case ERROR_DISK_FULL: return "disk is full";
    case DTERROR_UNKNOWN_DATATYPE: return "unknown kind of file (neither SVG nor DR2D)";
    case DTERROR_COULDNT_SAVE: return "could not save";
    case DTERROR_COULDNT_OPEN: return "not a readable SVG document";
    case DTERROR_INVALID_DATA: return "invalid data";
    case 0: return "unknown error";
    default: return "error " + std::to_string(code);
  }
}
