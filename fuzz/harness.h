// What the fuzz targets share: the host's libraries, opened once through exec like any
// application, and a file of the process's own that each input is written to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>
#include <interfaces/graphics.h>
#include <interfaces/iffparse.h>
#include <interfaces/intuition.h>
#include <interfaces/layers.h>

namespace fuzz {

struct Libraries {
  ExecIFace *IExec;
  DOSIFace *IDOS;
  IntuitionIFace *IIntuition;
  GraphicsIFace *IGraphics;
  LayersIFace *ILayers;
  DataTypesIFace *IDataTypes;
  IFFParseIFace *IIFFParse;
};

// Opened at the first call, for the life of the process; the class libraries are found
// in the build folder the targets were built in.
const Libraries &Libs();

// A path of this process's own in a memory-backed folder where there is one; the file
// is removed when the process ends.
std::string ScratchPath(const char *suffix);

// Writes the bytes to the path, replacing what was there; stops the run when it cannot.
void WriteFile(const std::string &path, const uint8_t *data, size_t size);

// Ends the run as a finding: the message, then an abort that libFuzzer reports.
[[noreturn]] void Fail(const char *what);

// Loads a drawing from the bytes, walks its records, renders it into a small bitmap,
// writes it as SVG and saves it as DR2D, and loads both files again, which must succeed.
// A faithful drawing (DDTA_Faithful) is loaded, drawn and written as the default drawing,
// and its SVG document loaded again as one.
void DrawingRoundTrip(const uint8_t *data, size_t size, bool faithful = false);

}  // namespace fuzz
