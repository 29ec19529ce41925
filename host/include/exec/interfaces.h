// Interfaces: a record of data followed by the function vectors of a library.
//
// An interface record is laid out as InterfaceData followed by one function pointer per
// slot, in the order of the library's vector table. The typed interface records of the
// libraries (interfaces/*.h) declare their slots with AMIGA_IFACE_FN, which also gives a
// member function of the same name, so that code reads "IGraphics->Draw(rp, x, y)".
#pragma once
#include <exec/libraries.h>
#include <utility/tagitem.h>

namespace amiga {

struct Interface;

struct InterfaceData {
  struct Node Link;
  struct Library *LibBase;
  ULONG RefCount;
  ULONG Version;
  ULONG Flags;
  ULONG CheckSum;
  ULONG PositiveSize;
  ULONG NegativeSize;
  APTR IExecPrivate;
  APTR EnvironmentVector;
  ULONG Reserved[4];
};

struct Interface {
  struct InterfaceData Data;
};

#define AMIGA_IFACE_TAIL(...) __VA_OPT__(, ) __VA_ARGS__
// One vector slot (v_NAME) and its calling member function (NAME).
#define AMIGA_IFACE_FN(ret, name, params, args)                        \
  ret (*v_##name)(::amiga::Interface * Self AMIGA_IFACE_TAIL params);    \
  ret name params { return v_##name(reinterpret_cast<::amiga::Interface *>(this) AMIGA_IFACE_TAIL args); }

// The four slots every interface starts with.
#define AMIGA_IFACE_BASE                                   \
  struct InterfaceData Data;                               \
  AMIGA_IFACE_FN(ULONG, Obtain, (), ())                    \
  AMIGA_IFACE_FN(ULONG, Release, (), ())                   \
  AMIGA_IFACE_FN(void, Expunge, (), ())                    \
  AMIGA_IFACE_FN(struct Interface *, Clone, (), ())

// Tags of MakeInterface, as a library's interface list gives them.
enum : ULONG {
  MIT_Dummy = 0x80000000u + 0x4000,
  MIT_Name = MIT_Dummy + 1,
  MIT_VectorTable = MIT_Dummy + 2,
  MIT_DataSize = MIT_Dummy + 3,
  MIT_Flags = MIT_Dummy + 4,
  MIT_Version = MIT_Dummy + 5,
};

// The manager interface ("__library") every library has.
struct LibraryManagerInterface {
  AMIGA_IFACE_BASE
  AMIGA_IFACE_FN(struct Library *, Open, (ULONG version), (version))
  AMIGA_IFACE_FN(APTR, Close, (), ())
  AMIGA_IFACE_FN(APTR, LibExpunge, (), ())
  AMIGA_IFACE_FN(struct Interface *, GetInterface, (CONST_STRPTR name, ULONG version, struct TagItem *tags), (name, version, tags))
};

}  // namespace amiga
