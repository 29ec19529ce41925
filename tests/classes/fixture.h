// Tests that load the class libraries from the build's datatypes/ folder through exec,
// as an application does.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>
#include <datatypes/drawingclass.h>
#include <drawingdata.h>
#include <host/host.h>
#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/dtclass.h>
#include <interfaces/exec.h>
#include <interfaces/intuition.h>
#include <interfaces/utility.h>

struct ClassLibrary {
  struct Library *base = nullptr;
  struct DTClassIFace *main = nullptr;
  Class *cl = nullptr;
};

class Classes : public ::testing::Test {
 protected:
  ExecIFace *IExec = nullptr;
  DOSIFace *IDOS = nullptr;
  IntuitionIFace *IIntuition = nullptr;
  DataTypesIFace *IDataTypes = nullptr;
  std::vector<std::pair<Library *, Interface *>> opened;
  std::vector<std::string> tempFiles;

  void SetUp() override {
    host::SetLibraryPath(DRAWDT_BUILD_DIR);
    IExec = host::Exec();
    IDOS = platform<DOSIFace>("dos.library");
    IIntuition = platform<IntuitionIFace>("intuition.library");
    IDataTypes = platform<DataTypesIFace>("datatypes.library");
    host::SetDebugMode(host::DebugMode::Capture);
    host::TakeCapturedDebug();
  }
  void TearDown() override {
    host::SetDebugMode(host::DebugMode::Silent);
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
      IExec->DropInterface(it->second);
      IExec->CloseLibrary(it->first);
    }
    for (auto &f : tempFiles) std::remove(f.c_str());
  }

  template <class I> I *platform(const char *name) {
    Library *lib = IExec->OpenLibrary(name, 52);
    EXPECT_NE(lib, nullptr) << name;
    Interface *iface = lib ? IExec->GetInterface(lib, "main", 1, nullptr) : nullptr;
    opened.push_back({lib, iface});
    return reinterpret_cast<I *>(iface);
  }

  // Opens a class library and obtains its class; closed at the end of the test.
  ClassLibrary classLibrary(const char *name, ULONG version = 53) {
    ClassLibrary c;
    c.base = IExec->OpenLibrary(name, version);
    if (!c.base) return c;
    c.main = reinterpret_cast<DTClassIFace *>(IExec->GetInterface(c.base, "main", 1, nullptr));
    if (c.main) c.cl = c.main->ObtainEngine();
    opened.push_back({c.base, reinterpret_cast<Interface *>(c.main)});
    return c;
  }

  std::string tempFile(const std::string &content, const char *suffix = ".svg") {
    char name[] = "/tmp/drawdt-classes-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, content.data(), content.size()), (ssize_t)content.size());
    close(fd);
    tempFiles.push_back(name);
    return name;
  }

  // The object's instance data, for the tests of the class's own state (its box, its
  // name); the records are read through the class interface, by eachRecord.
  static DrawingData *records(Object *o) {
    for (Class *cl = OCLASS(o); cl; cl = cl->cl_Super)
      if (std::strcmp(cl->cl_ID, "drawing.datatype") == 0) return static_cast<DrawingData *>(INST_DATA(cl, o));
    return nullptr;
  }

  // Calls visit with each record in order through DDTM_READRECORDS, as applications read a
  // drawing; returns the method's result (the number of records visited).
  template <class Visit> IPTR eachRecord(Object *o, Visit visit) {
    struct Reader {
      struct Hook hook;
      Visit *visit;
    } reader = {{{}, [](APTR h, APTR, APTR r) -> IPTR {
                   (*static_cast<Reader *>(h)->visit)(*static_cast<const ddtRecord *>(r));
                   return 0;
                 }, nullptr, nullptr}, &visit};
    struct ddtReadRecords msg = {DDTM_READRECORDS, &reader.hook};
    return IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg));
  }

  // The records as text lines, e.g. "attr 0 1000000 ff0000", "move 10 10", "end".
  std::vector<std::string> recordLines(Object *o) {
    std::vector<std::string> lines;
    eachRecord(o, [&](const ddtRecord &r) {
      char buf[160];
      if (const ddtAttr *a = r.ddtr_Attr) {
        std::snprintf(buf, sizeof buf, "attr %u %x %x", a->ddta_Type, a->ddta_Data, a->ddta_Data2);
      } else {
        const ddtPolygon *p = r.ddtr_Polygon;
        switch (p->ddtp_Type) {
          case DDTP_MOVE: std::snprintf(buf, sizeof buf, "move %g %g", p->ddtp_PosX, p->ddtp_PosY); break;
          case DDTP_LINE: std::snprintf(buf, sizeof buf, "line %g %g", p->ddtp_PosX, p->ddtp_PosY); break;
          case DDTP_CURVE:
            std::snprintf(buf, sizeof buf, "curve %g %g %g %g %g %g", p->ddtp_PosX, p->ddtp_PosY, p->ddtp_PosX2,
                          p->ddtp_PosY2, p->ddtp_PosX3, p->ddtp_PosY3);
            break;
          case DDTP_CLOSE: std::snprintf(buf, sizeof buf, "close"); break;
          case DDTP_END: std::snprintf(buf, sizeof buf, "end"); break;
          default: std::snprintf(buf, sizeof buf, "step %u", p->ddtp_Type);
        }
      }
      lines.push_back(buf);
    });
    return lines;
  }
};

// Tests of svg.datatype: its class, opened for each test.
class SvgClass : public Classes {
 protected:
  ClassLibrary svg;
  void SetUp() override {
    Classes::SetUp();
    svg = classLibrary("datatypes/svg.datatype");
    ASSERT_NE(svg.cl, nullptr);
  }
};
