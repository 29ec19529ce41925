// The platform libraries a tool uses, opened once through exec like any application.
#pragma once
#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>
#include <interfaces/graphics.h>
#include <interfaces/iffparse.h>
#include <interfaces/intuition.h>
#include <interfaces/layers.h>
#include <interfaces/utility.h>
#include <string>

struct Session {
  struct ExecIFace *IExec = nullptr;
  struct DOSIFace *IDOS = nullptr;
  struct UtilityIFace *IUtility = nullptr;
  struct IntuitionIFace *IIntuition = nullptr;
  struct GraphicsIFace *IGraphics = nullptr;
  struct LayersIFace *ILayers = nullptr;
  struct DataTypesIFace *IDataTypes = nullptr;
  struct IFFParseIFace *IIFFParse = nullptr;

  // Opens the libraries; false (with a message in error) when one is missing.
  bool open(std::string &error);
  void close();
  ~Session() { close(); }

 private:
  struct Opened {
    struct Library *base;
    struct Interface *iface;
  };
  Opened libs_[8] = {};
  int count_ = 0;
};

// Words for a secondary error number, as the tools print them.
std::string error_text(long code);
