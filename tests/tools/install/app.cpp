// An application built against the installed files only: it opens a drawing through
// datatypes, lays it out into a box and saves it as DR2D.
// Usage: app IN OUT.dr2d WIDTH HEIGHT; prints the drawing's bounds.
#include <cstdio>
#include <cstdlib>
#include <datatypes/drawingclass.h>
#include <host/host.h>
#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>
#include <interfaces/intuition.h>

// Gives null when the library does not open, so callers have one pointer to check per library; 52
// is the lowest version accepted.
template <class I>
I *open_interface(ExecIFace *exec, const char *name) {
  struct Library *lib = exec->OpenLibrary(name, 52);
  return lib ? reinterpret_cast<I *>(exec->GetInterface(lib, "main", 1, nullptr)) : nullptr;
}

int main(int argc, char **argv) {
  // The exit status tells the failures apart: 2 for a wrong argument count, 3 for a missing
  // interface, 1 when the drawing cannot be opened or saved.
  if (argc != 5) return 2;
  ExecIFace *IExec = host::Exec();
  auto *IDOS = open_interface<DOSIFace>(IExec, "dos.library");
  auto *IIntuition = open_interface<IntuitionIFace>(IExec, "intuition.library");
  auto *IDataTypes = open_interface<DataTypesIFace>(IExec, "datatypes.library");
  if (!IDOS || !IIntuition || !IDataTypes) return 3;

  Object *o = IDataTypes->NewDTObject(argv[1], TAG_END);
  if (!o) {
    std::fprintf(stderr, "app: cannot open %s: error %ld\n", argv[1], (long)IDOS->IoErr());
    return 1;
  }
  // The box has to be set before GM_LAYOUT below, which works from it. atol turns text that is no
  // number into 0.
  IIntuition->SetAttrs(o, GA_Left, 0, GA_Top, 0, GA_Width, std::atol(argv[3]), GA_Height, std::atol(argv[4]), TAG_END);
  struct GadgetInfo gi = {};
  struct gpLayout layout = {GM_LAYOUT, &gi, 1};
  IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&layout));

  // GetAttr stores the header's address as an integer, hence the cast; it is used while the object
  // still exists.
  IPTR header = 0;
  IIntuition->GetAttr(DDTA_Header, o, &header);
  auto *h = reinterpret_cast<const ddtHeader *>(header);
  std::printf("bounds %g %g %g %g\n", h->ddth_XLeft, h->ddth_YTop, h->ddth_XRight, h->ddth_YBot);

  BPTR fh = IDOS->Open(argv[2], MODE_NEWFILE);
  struct dtWrite write = {DTM_WRITE, nullptr, fh, DTWM_IFF, nullptr};
  // Without an output file the write is skipped; only a result of 1 counts as saved.
  bool saved = fh && IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&write)) == 1;
  // Closing can fail too, as when buffered data is written out, and then the save has failed even
  // after a good write.
  if (fh && !IDOS->Close(fh)) saved = false;
  IDataTypes->DisposeDTObject(o);
  return saved ? 0 : 1;
}
