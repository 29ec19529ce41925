// NewDTObject: opening a source, recognising what it holds, and creating an object of
// the class library that reads it.
#include <cstring>
#include <cstdlib>

#include <host/host.h>
#include <interfaces/dos.h>
#include <interfaces/dtclass.h>
#include <interfaces/exec.h>
#include <interfaces/iffparse.h>

#include "datatypes/dtobject.h"
#include "datatypes/recognise.h"
#include "intuition/objects.h"
#include "utility/tag_walk.h"

namespace host::dt {

namespace {

constexpr LONG ID_DR2D = MAKE_ID('D', 'R', '2', 'D');

// A source opened for a new object: what it is, its handle, and who reads it.
struct Source {
  SourceKind kind = SourceKind::None;
  IPTR handle = 0;
  const char *classLibrary = nullptr;
};

// Recognises an open file from its start: kRecogniseBytes at first, and more as long as
// all that was read is prologue and comments. ERROR_NO_FREE_STORE in *err when the
// buffer cannot grow.
ContentKind RecogniseFile(BPTR fh, LONG *err) {
  size_t size = kRecogniseBytes, have = 0;
  auto *buf = static_cast<UBYTE *>(std::malloc(size));
  ContentKind kind = ContentKind::Unknown;
  while (buf) {
    bool end = false;
    while (have < size) {
      LONG n = Dos()->Read(fh, buf + have, static_cast<LONG>(size - have));
      if (n <= 0) {
        end = true;
        break;
      }
      have += static_cast<size_t>(n);
    }
    kind = RecogniseContent(buf, have);
    if (kind != ContentKind::NeedMore) break;
    kind = ContentKind::Unknown;
    if (end || size > (1u << 30)) break;
    size *= 2;
    auto *bigger = static_cast<UBYTE *>(std::realloc(buf, size));
    if (!bigger) std::free(buf);
    buf = bigger;
  }
  if (!buf) *err = ERROR_NO_FREE_STORE;
  std::free(buf);
  return kind;
}

// An IFF handle open for reading on the file.
LONG OpenIFFOnFile(BPTR fh, Source &src) {
  IFFParseIFace *iffparse = IFFParse();
  struct IFFHandle *iff = iffparse ? iffparse->AllocIFF() : nullptr;
  if (!iff) return ERROR_NO_FREE_STORE;
  iff->iff_Stream = fh;
  iffparse->InitIFFasDOS(iff);
  if (iffparse->OpenIFF(iff, IFFF_READ) != 0) {
    iffparse->FreeIFF(iff);
    return DTERROR_COULDNT_OPEN;
  }
  src.kind = SourceKind::IffFile;
  src.handle = reinterpret_cast<IPTR>(iff);
  return 0;
}

LONG OpenFileSource(CONST_STRPTR name, Source &src) {
  DOSIFace *dos = Dos();
  if (!dos) return DTERROR_COULDNT_OPEN;
  if (!name) return ERROR_OBJECT_NOT_FOUND;
  dos->SetIoErr(0);
  BPTR fh = dos->Open(name, MODE_OLDFILE);
  if (!fh) {
    LONG err = dos->IoErr();
    return err ? err : ERROR_OBJECT_NOT_FOUND;
  }
  LONG err = 0;
  ContentKind kind = RecogniseFile(fh, &err);
  if (err || kind == ContentKind::Unknown) {
    dos->Close(fh);
    return err ? err : DTERROR_UNKNOWN_DATATYPE;
  }
  dos->ChangeFilePosition(fh, 0, OFFSET_BEGINNING);  // the loader reads from the start
  src.classLibrary = ClassLibraryFor(kind);
  if (kind == ContentKind::SVG) {
    src.kind = SourceKind::DosFile;
    src.handle = fh;
    return 0;
  }
  err = OpenIFFOnFile(fh, src);
  if (err) dos->Close(fh);
  return err;
}

// An IFF handle open for reading on a clipboard unit; *err tells why there is none.
struct IFFHandle *OpenClipIFF(LONG unit, LONG *err) {
  IFFParseIFace *iffparse = IFFParse();
  struct IFFHandle *iff = iffparse ? iffparse->AllocIFF() : nullptr;
  if (!iff) {
    *err = ERROR_NO_FREE_STORE;
    return nullptr;
  }
  struct ClipboardHandle *clip = iffparse->OpenClipboard(unit);
  if (!clip) {
    iffparse->FreeIFF(iff);
    *err = DTERROR_COULDNT_OPEN;
    return nullptr;
  }
  iff->iff_Stream = reinterpret_cast<IPTR>(clip);
  iffparse->InitIFFasClip(iff);
  if (iffparse->OpenIFF(iff, IFFF_READ) != 0) {
    iffparse->CloseClipboard(clip);
    iffparse->FreeIFF(iff);
    *err = DTERROR_COULDNT_OPEN;
    return nullptr;
  }
  return iff;
}

// Whether the clipboard unit holds a FORM DR2D. The check uses a handle of its own, so
// the object's handle starts at the beginning of the clip.
LONG CheckClipHoldsDR2D(LONG unit) {
  LONG err = 0;
  struct IFFHandle *iff = OpenClipIFF(unit, &err);
  if (!iff) return err;
  IFFParseIFace *iffparse = IFFParse();
  const struct ContextNode *cn = nullptr;
  if (iffparse->ParseIFF(iff, IFFPARSE_STEP) == 0) cn = iffparse->CurrentChunk(iff);
  bool dr2d = cn && cn->cn_ID == ID_FORM && cn->cn_Type == ID_DR2D;
  CloseSource(SourceKind::IffClip, reinterpret_cast<IPTR>(iff));
  return dr2d ? 0 : DTERROR_UNKNOWN_DATATYPE;
}

LONG OpenClipSource(LONG unit, Source &src) {
  if (LONG err = CheckClipHoldsDR2D(unit)) return err;
  LONG err = 0;
  struct IFFHandle *iff = OpenClipIFF(unit, &err);
  if (!iff) return err;
  src.kind = SourceKind::IffClip;
  src.handle = reinterpret_cast<IPTR>(iff);
  src.classLibrary = ClassLibraryFor(ContentKind::DR2D);
  return 0;
}

// The clipboard unit that the name stands for: a small number given as the name pointer
// itself (as the platform passes it), or a decimal string; unit 0 otherwise.
LONG ClipUnitOf(CONST_STRPTR name) {
  IPTR raw = reinterpret_cast<IPTR>(name);
  if (raw < 256) return static_cast<LONG>(raw);
  char *end = nullptr;
  long unit = std::strtol(name, &end, 10);
  return (end != name && *end == 0 && unit >= 0 && unit < 256) ? static_cast<LONG>(unit) : 0;
}

// The class that the source's class library hands out; the library stays open.
Class *OpenClass(const char *libName, struct Library **lib) {
  ExecIFace *exec = host::Exec();
  *lib = exec->OpenLibrary(libName, 0);
  if (!*lib) return nullptr;
  Class *cl = nullptr;
  if (auto *main = reinterpret_cast<DTClassIFace *>(exec->GetInterface(*lib, "main", 1, nullptr))) {
    cl = main->ObtainEngine();
    exec->DropInterface(reinterpret_cast<struct Interface *>(main));
  }
  if (!cl) {
    exec->CloseLibrary(*lib);
    *lib = nullptr;
  }
  return cl;
}

Object *CreateFromSource(CONST_STRPTR name, ULONG sourceType, const Source &src, const struct TagItem *tags) {
  DOSIFace *dos = Dos();
  struct Library *lib = nullptr;
  Class *cl = OpenClass(src.classLibrary, &lib);
  if (!cl) {
    CloseSource(src.kind, src.handle);
    dos->SetIoErr(DTERROR_UNKNOWN_DATATYPE);
    return nullptr;
  }
  // The object keeps its name by pointer: give it a copy that lives as long as it does,
  // so that the caller's string may go away.
  char *ownName = (sourceType == DTST_FILE && name) ? strdup(name) : nullptr;
  const struct TagItem creation[] = {
      {DTA_SourceType, sourceType},
      {DTA_Handle, src.handle},
      {ownName ? static_cast<Tag>(DTA_Name) : TAG_IGNORE, reinterpret_cast<IPTR>(ownName)},
      {tags ? static_cast<Tag>(TAG_MORE) : TAG_END, reinterpret_cast<IPTR>(tags)},
  };
  dos->SetIoErr(0);
  Object *o = host::intui::NewObject(cl, nullptr, creation);
  DTObjectData *d = DataOf(o);
  if (!d) {
    // The loader refused (its IoErr tells why), or the class is no datatype class.
    LONG err = o ? DTERROR_UNKNOWN_DATATYPE : dos->IoErr();
    host::intui::DisposeObject(o);
    CloseSource(src.kind, src.handle);
    host::Exec()->CloseLibrary(lib);
    std::free(ownName);
    dos->SetIoErr(err ? err : ERROR_NO_FREE_STORE);
    return nullptr;
  }
  d->ownedName = ownName;
  d->ownedKind = src.kind;
  d->ownedHandle = src.handle;
  d->classLibrary = lib;
  return o;
}

}  // namespace

Object *NewDTObject(CONST_STRPTR name, const struct TagItem *tags) {
  DOSIFace *dos = Dos();
  if (!dos) return nullptr;
  const struct TagItem *type = host::detail::FindTag(DTA_SourceType, tags);
  ULONG sourceType = type ? static_cast<ULONG>(type->ti_Data) : DTST_FILE;
  Source src;
  LONG err;
  if (sourceType == DTST_FILE) err = OpenFileSource(name, src);
  else if (sourceType == DTST_CLIPBOARD) err = OpenClipSource(ClipUnitOf(name), src);
  else err = DTERROR_UNKNOWN_DATATYPE;  // no class can be chosen without a source
  if (err) {
    dos->SetIoErr(err);
    return nullptr;
  }
  return CreateFromSource(name, sourceType, src, tags);
}

}  // namespace host::dt
