// What this host offers beyond the platform API: starting it, finding libraries on disk,
// and the seams that tests use (debug output, unavailable libraries, failing allocations).
#pragma once
#include <string>
#include <vector>
#include <exec/interfaces.h>
#include <intuition/classes.h>

namespace amiga {
struct ExecIFace;
}  // namespace amiga

namespace host {

// Starts the host once and returns exec's "main" interface, the door to everything else.
amiga::ExecIFace *Exec();

// The folder that holds the "datatypes/" folder of loadable class libraries. By default:
// the lib folder of the install that the program was built against (see below) when it
// holds "datatypes/"; else the folder of the running program, or its "../lib" when that
// has no "datatypes/" folder.
void SetLibraryPath(const std::string &dir);
std::string LibraryPath();
// Gives the default above its install folder; dir must stay valid. An installed host
// calls it for every program built against it (host/installed.h).
void SetInstalledLibraryPath(const char *dir);

// Debug output of DebugPrintF: silent by default.
enum class DebugMode { Silent, Stderr, Capture };
void SetDebugMode(DebugMode mode);
DebugMode GetDebugMode();
std::string TakeCapturedDebug();  // what was captured since the last call

// Makes a platform library (by name, e.g. "graphics.library") fail to open, or open again.
void SetLibraryAvailable(const std::string &name, bool available);

// Asks the resident library of that name (e.g. "datatypes/svg.datatype") to expunge itself
// and unloads it when it did; false when it is not loaded or still open (it then goes
// away at its last close).
bool ExpungeLibrary(const std::string &name);
// Whether a library from disk of that name is loaded and resident now.
bool LibraryResident(const std::string &name);

// Makes the Nth allocation from now (1 = the next one) of exec's allocators fail
// (AllocVecTags, AllocSysObject, AllocPooled); 0 turns failing off.
void FailAllocation(unsigned nth);
// Number of exec allocations (vectors and pools) that are live now.
long LiveAllocations();

// Notifications (OM_NOTIFY) that datatype objects sent, recorded whether or not they
// reached a window. Each holds the tag items in order, without the closing TAG_END.
struct Notification {
  amiga::Object *object;
  std::vector<amiga::TagItem> tags;
  amiga::ULONG flags;  // opu_Flags
};
// Returns and forgets the notifications of one object (all objects when NULL), oldest
// first. A new object starts with none; only the most recent few thousand are kept.
std::vector<Notification> TakeNotifications(amiga::Object *object = nullptr);

// The folder that holds the clipboard units of iffparse (unit N is the file "N"). By
// default "$TMPDIR/amiga-clipboard-<uid>" ("/tmp" when TMPDIR is not set).
void SetClipboardPath(const std::string &dir);  // "" returns to the default
std::string ClipboardPath();

// The builtin libraries: each module of the host makes its library's "main" interface.
amiga::Interface *MakeExecMain(amiga::Library *base);
amiga::Interface *MakeDosMain(amiga::Library *base);
amiga::Interface *MakeUtilityMain(amiga::Library *base);
amiga::Interface *MakeIntuitionMain(amiga::Library *base);
amiga::Interface *MakeGraphicsMain(amiga::Library *base);
amiga::Interface *MakeLayersMain(amiga::Library *base);
amiga::Interface *MakeDataTypesMain(amiga::Library *base);
amiga::Interface *MakeIFFParseMain(amiga::Library *base);
amiga::Interface *MakeNewlibMain(amiga::Library *base);
amiga::Interface *MakeElfMain(amiga::Library *base);

}  // namespace host

// An install writes host/installed.h with its lib folder: a program built against the
// installed headers finds that install's class libraries by itself.
#if __has_include(<host/installed.h>)
#include <host/installed.h>
namespace host::detail {
inline const bool installedLibraryPathSet = (SetInstalledLibraryPath(DRAWDT_INSTALLED_LIBDIR), true);
}  // namespace host::detail
#endif
