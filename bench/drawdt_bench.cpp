// Benchmarks of loading: SVG through svg.datatype against libsvgtiny's own parse, DR2D
// loading throughput, and the cost of opening a class library and creating an object.
// Usage: drawdt_bench BUILD_DIR SVG... (a large DR2D file is made from the first SVG).
// Also: a drawing of 1000 words loaded as the default drawing (text drawn as glyph
// outlines), the first load of the process (fontconfig's start-up included) and the best
// of those after it (the font set kept by the process).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <host/host.h>
#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/dtclass.h>
#include <interfaces/exec.h>
#include <interfaces/intuition.h>
#include <datatypes/drawingclass.h>
extern "C" {
#include <svgtiny.h>
}

using Clock = std::chrono::steady_clock;

template <class F> double best_ms(int rounds, F f) {
  double best = 1e300;
  for (int i = 0; i < rounds; i++) {
    auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return best;
}

static std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: drawdt_bench BUILD_DIR SVG...\n");
    return 2;
  }
  host::SetLibraryPath(argv[1]);
  ExecIFace *IExec = host::Exec();
  auto open = [&](const char *name) {
    return IExec->GetInterface(IExec->OpenLibrary(name, 52), "main", 1, nullptr);
  };
  auto *IDataTypes = reinterpret_cast<DataTypesIFace *>(open("datatypes.library"));
  auto *IIntuition = reinterpret_cast<IntuitionIFace *>(open("intuition.library"));
  auto *IDOS = reinterpret_cast<DOSIFace *>(open("dos.library"));

  for (int i = 2; i < argc; i++) {
    const std::string file = argv[i];
    const std::string bytes = slurp(file);
    // The two are timed in turn, in alternating order (each leaves the heap in a state
    // that favours or hinders the one after it), and the best of each is kept.
    const int rounds = bytes.size() > 1000000 ? 8 : 40;
    double parse = 1e300, load = 1e300;
    auto timeParse = [&] {
      parse = std::min(parse, best_ms(1, [&] {
        svgtiny_diagram *d = svgtiny_create();
        svgtiny_parse(d, bytes.data(), bytes.size(), "", 1000, 1000);
        svgtiny_free(d);
      }));
    };
    auto timeLoad = [&] {
      load = std::min(load, best_ms(1, [&] {
        Object *o = IDataTypes->NewDTObject(file.c_str(), TAG_END);
        IDataTypes->DisposeDTObject(o);
      }));
    };
    for (int r = 0; r < rounds; r++) {
      if (r % 2) timeParse(), timeLoad();
      else timeLoad(), timeParse();
    }
    std::printf("svg  %-40s %8.1f KB  svgtiny_parse %8.3f ms  whole load %8.3f ms  (+%.1f%%)\n",
                file.substr(file.rfind('/') + 1).c_str(), bytes.size() / 1024.0, parse, load,
                100.0 * (load - parse) / parse);
  }

  // A drawing of 1000 words: 50 lines of 20 words of text, loaded as the default drawing.
  {
    const std::string words = "/tmp/drawdt-bench-words.svg";
    {
      std::ofstream out(words);
      out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"1000\">\n";
      for (int line = 0; line < 50; line++) {
        out << "<text x=\"10\" y=\"" << 20 + line * 19 << "\" font-family=\"sans-serif\" font-size=\"14\">";
        for (int w = 0; w < 20; w++) out << (w ? " " : "") << "word" << (line * 20 + w) % 97 << (w % 3 ? "ing" : "s");
        out << "</text>\n";
      }
      out << "</svg>\n";
    }
    auto loadWords = [&] {
      Object *o = IDataTypes->NewDTObject(words.c_str(), DDTA_Faithful, TRUE, TAG_END);
      IDataTypes->DisposeDTObject(o);
    };
    const double first = best_ms(1, loadWords);
    const double later = best_ms(10, loadWords);
    std::printf("svg  1000 words as outlines: first load %.1f ms (fontconfig start-up included, %.1f ms more than "
                "later), later loads %.1f ms\n",
                first, first - later, later);
    std::remove(words.c_str());
  }

  // A large DR2D file: the first drawing saved at a size where its curves stay curves.
  const std::string big = "/tmp/drawdt-bench-big.dr2d";
  {
    Object *o = IDataTypes->NewDTObject(argv[2], TAG_END);
    std::string parts;
    BPTR fh = IDOS->Open(big.c_str(), MODE_NEWFILE);
    IIntuition->SetAttrs(o, GA_Width, 1000, GA_Height, 800, TAG_END);
    GadgetInfo none = {};
    struct gpLayout lay = {GM_LAYOUT, &none, 0};
    IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&lay));
    struct dtWrite w = {DTM_WRITE, nullptr, fh, DTWM_IFF, nullptr};
    IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&w));
    IDOS->Close(fh);
    IDataTypes->DisposeDTObject(o);
    // Repeat the chunks after the header until the file is about 10 MB.
    std::string one = slurp(big);
    std::string body = one.substr(12);
    std::string out = one.substr(0, 12);
    while (out.size() < 10u * 1024 * 1024) out += body;
    ULONG size = (ULONG)out.size() - 8;
    out[4] = char(size >> 24), out[5] = char(size >> 16), out[6] = char(size >> 8), out[7] = char(size);
    std::ofstream(big, std::ios::binary) << out;
  }
  const double mb = slurp(big).size() / 1048576.0;
  double dr2d = best_ms(5, [&] {
    Object *o = IDataTypes->NewDTObject(big.c_str(), TAG_END);
    IDataTypes->DisposeDTObject(o);
  });
  std::printf("dr2d load %.1f MB in %.1f ms: %.0f MB/s\n", mb, dr2d, mb / (dr2d / 1000.0));

  // Opening a loaded library and creating an (empty) object.
  Library *keep = IExec->OpenLibrary("datatypes/svg.datatype", 53);
  const int n = 10000;
  double create = best_ms(3, [&] {
    for (int i = 0; i < n; i++) {
      Library *lib = IExec->OpenLibrary("datatypes/svg.datatype", 53);
      auto *main = reinterpret_cast<DTClassIFace *>(IExec->GetInterface(lib, "main", 1, nullptr));
      Object *o = IIntuition->NewObject(main->ObtainEngine(), nullptr, DTA_SourceType, DTST_RAM, TAG_END);
      IIntuition->DisposeObject(o);
      IExec->DropInterface(reinterpret_cast<Interface *>(main));
      IExec->CloseLibrary(lib);
    }
  });
  std::printf("open library + create object: %.2f us each\n", create * 1000.0 / n);
  IExec->CloseLibrary(keep);
  std::remove(big.c_str());
  return 0;
}
