/*
 * Drives the datatypes stack with arbitrary bytes. DrawingRoundTrip writes the input to a scratch
 * file and opens it as an object, and an input the loader refuses ends the round there. An
 * accepted one has its records read, is drawn off screen, and is then written as SVG and as IFF,
 * with each result loaded and read again. The calls share one set of interfaces from Libs() and
 * one list of scratch paths. Once an object exists, a failed step goes to Fail, which aborts.
 */
#include "harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <datatypes/drawingclass.h>
#include <host/host.h>

namespace fuzz {
namespace {

// A library that does not open and an interface that is missing end the same way, with the
// library's name as the message, so callers never get null. Nothing is closed again, since the
// interfaces serve until the process ends.
template <class I> I *Open(ExecIFace *exec, const char *name) {
  Library *lib = exec->OpenLibrary(name, 0);
  Interface *iface = lib ? exec->GetInterface(lib, "main", 1, nullptr) : nullptr;
  if (!iface) Fail(name);
  return reinterpret_cast<I *>(iface);
}

std::vector<std::string> &Scratch() {
  static std::vector<std::string> paths;
  return paths;
}

void RemoveScratch() {
  for (const std::string &p : Scratch()) unlink(p.c_str());
}

// The records as the class hands them out (DDTM_READRECORDS), read field by field so that
// a record that is not what its kind says shows up under the sanitizers.
IPTR ReadRecord(APTR, APTR, APTR message) {
  const auto *r = static_cast<const ddtRecord *>(message);
  // Volatile, so that the compiler cannot drop the field reads whose only purpose is to touch the
  // memory.
  volatile float sink = 0;
  if (r->ddtr_Method == DDTM_ADDATTR && r->ddtr_Attr && !r->ddtr_Polygon) {
    const ddtAttr *a = r->ddtr_Attr;
    sink = sink + (float)(a->ddta_Type ^ a->ddta_Data ^ a->ddta_Data2);
  } else if (r->ddtr_Method == DDTM_ADDPOLY && r->ddtr_Polygon && !r->ddtr_Attr) {
    const ddtPolygon *p = r->ddtr_Polygon;
    sink = sink + p->ddtp_PosX + p->ddtp_PosY + p->ddtp_PosX2 + p->ddtp_PosY2 + p->ddtp_PosX3 + p->ddtp_PosY3;
  } else {
    Fail("a record of no known kind");
  }
  return 0;
}

size_t WalkRecords(Object *o) {
  struct Hook hook = {{}, ReadRecord, nullptr, nullptr};
  struct ddtReadRecords msg = {DDTM_READRECORDS, &hook};
  return Libs().IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg));
}

// Lays the drawing out into a small window and draws it there.
void Render(Object *o) {
  const Libraries &l = Libs();
  constexpr WORD W = 48, H = 32;
  BitMap *bm = l.IGraphics->AllocBitMap(W, H);
  if (!bm) Fail("no bitmap");
  // Rectangle bounds are inclusive, so a 48 by 32 bitmap ends at 47, 31; the domain set below
  // takes the full width and height instead.
  Rectangle bounds = {0, 0, W - 1, H - 1};
  Layer *layer = l.ILayers->CreateLayer(bm, &bounds);
  if (!layer) Fail("no layer");
  // No real window is opened: the fields not set here stay zero, and with a null UserPort Notify
  // records a notification without posting a message.
  Window win = {};
  win.Width = W, win.Height = H, win.RPort = layer->rp, win.WLayer = layer;
  GadgetInfo gi = {};
  gi.gi_Window = &win, gi.gi_RastPort = layer->rp, gi.gi_Layer = layer;
  gi.gi_Domain = {0, 0, W, H};
  // The size must be set before GM_LAYOUT, because the root class takes the gadget's own box as
  // the domain only when width and height are both above zero.
  l.IIntuition->SetAttrs(o, GA_Left, 0, GA_Top, 0, GA_Width, W, GA_Height, H, TAG_END);
  struct gpLayout lay = {GM_LAYOUT, &gi, 1};
  l.IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&lay));
  struct gpRender draw = {GM_RENDER, &gi, layer->rp, GREDRAW_REDRAW};
  l.IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&draw));
  // The layer draws into the bitmap, so it goes first.
  l.ILayers->DeleteLayer(layer);
  l.IGraphics->FreeBitMap(bm);
}

}  // namespace

const Libraries &Libs() {
  static const Libraries libs = [] {
    // The path has to be set before the first Open below, which already searches for a library.
    host::SetLibraryPath(DRAWDT_FUZZ_LIBDIR);
    host::SetDebugMode(host::DebugMode::Silent);
    ExecIFace *exec = host::Exec();
    std::atexit(RemoveScratch);
    return Libraries{exec,
                     Open<DOSIFace>(exec, "dos.library"),
                     Open<IntuitionIFace>(exec, "intuition.library"),
                     Open<GraphicsIFace>(exec, "graphics.library"),
                     Open<LayersIFace>(exec, "layers.library"),
                     Open<DataTypesIFace>(exec, "datatypes.library"),
                     Open<IFFParseIFace>(exec, "iffparse.library")};
  }();
  return libs;
}

std::string ScratchPath(const char *suffix) {
  struct stat st;
  const char *dir = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  // The process id keeps parallel runs apart and the suffix keeps one run's files apart: process
  // 1234 with ".in" gets drawdt-fuzz-1234.in.
  std::string path = std::string(dir) + "/drawdt-fuzz-" + std::to_string(getpid()) + suffix;
  Scratch().push_back(path);
  return path;
}

void WriteFile(const std::string &path, const uint8_t *data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot write the scratch file");
  // write may take fewer bytes than asked: if 60 of 100 are taken, the next pass sends the other
  // 40. An empty input skips the loop and leaves an empty file.
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) Fail("cannot write the scratch file");
    data += n;
    size -= (size_t)n;
  }
  close(fd);
}

void Fail(const char *what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

void DrawingRoundTrip(const uint8_t *data, size_t size, bool faithful) {
  // These come before Libs() for a reason: exit handlers run in reverse order, so the path list,
  // built here first, is still alive when RemoveScratch runs.
  static const std::string in = ScratchPath(".in"), out = ScratchPath(".dr2d");
  const Libraries &l = Libs();
  WriteFile(in, data, size);
  Object *o = l.IDataTypes->NewDTObject(in.c_str(), DDTA_Faithful, faithful, TAG_END);
  if (!o) return;  // refused: nothing else to check
  WalkRecords(o);
  Render(o);

  // As an SVG document too, which must load again.
  static const std::string svg = ScratchPath(".svg");
  BPTR fh = l.IDOS->Open(svg.c_str(), MODE_NEWFILE);
  if (!fh) Fail("cannot open the SVG output");
  struct dtWrite writeSvg = {DDTM_WRITESVG, nullptr, fh, 0, nullptr};
  const IPTR written = l.IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&writeSvg));
  // Closed before the file is loaded again, so that the loader sees the complete document.
  if (!l.IDOS->Close(fh)) Fail("the SVG document could not be closed");
  if (!written) Fail("DDTM_WRITESVG failed");
  Object *fromSvg = l.IDataTypes->NewDTObject(svg.c_str(), DDTA_Faithful, faithful, TAG_END);
  if (!fromSvg) Fail("the SVG document does not load again");
  WalkRecords(fromSvg);
  l.IDataTypes->DisposeDTObject(fromSvg);

  fh = l.IDOS->Open(out.c_str(), MODE_NEWFILE);
  if (!fh) Fail("cannot open the output");
  struct dtWrite write = {DTM_WRITE, nullptr, fh, DTWM_IFF, nullptr};
  const IPTR saved = l.IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&write));
  if (!l.IDOS->Close(fh)) Fail("the saved file could not be closed");
  // Disposing also closes the input file, which the object has held open as its source until now.
  l.IDataTypes->DisposeDTObject(o);
  if (!saved) Fail("DTM_WRITE failed");

  // The reader is chosen by the file's content, not its suffix, and no DDTA_Faithful is passed,
  // whichever way the input was loaded.
  Object *back = l.IDataTypes->NewDTObject(out.c_str(), TAG_END);
  if (!back) Fail("the saved drawing does not load again");
  WalkRecords(back);
  l.IDataTypes->DisposeDTObject(back);
}

}  // namespace fuzz
