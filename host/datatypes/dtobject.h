// The private instance data of "datatypesclass" and what datatypes.library shares with it.
#pragma once
#include <datatypes/datatypesclass.h>
#include <exec/libraries.h>

namespace amiga {
struct DOSIFace;
struct IFFParseIFace;
}  // namespace amiga

namespace host::dt {

// How the source handle that datatypes.library opened for an object is closed.
enum class SourceKind : ULONG {
  None,
  DosFile,  // a DOS file handle
  IffFile,  // an IFF handle open for reading on a DOS file
  IffClip,  // an IFF handle open for reading on a clipboard unit
};

struct DTObjectData {
  struct DTSpecialInfo si;  // the gadget's SpecialInfo points here
  ULONG sourceType;
  IPTR handle;
  STRPTR name;
  LONG nominalHoriz;
  LONG nominalVert;
  struct IBox domain;
  BOOL domainSet;  // a GM_LAYOUT has set the domain
  // Set by NewDTObject: the source it opened and the class library it opened.
  SourceKind ownedKind;
  IPTR ownedHandle;
  struct Library *classLibrary;
  char *ownedName;  // the copy of the file name that NewDTObject gave as DTA_Name
};

// The datatypesclass part of an object, or NULL when o is not a datatype object.
DTObjectData *DataOf(Object *o);

// Closes a source handle of the given kind.
void CloseSource(SourceKind kind, IPTR handle);

// The platform libraries that datatypes.library uses, opened on first use (NULL when
// they cannot be opened).
DOSIFace *Dos();
IFFParseIFace *IFFParse();

}  // namespace host::dt
