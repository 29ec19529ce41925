// A drawing object as the tools use it: opened from a file through datatypes, laid out
// into a box, drawn into a bitmap, saved.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "session.h"
#include "streams.h"

namespace amiga {
struct ddtRecord;
}  // namespace amiga

// How the tools draw. By default drawings are made with DDTA_Faithful (holes, line widths,
// one polygon chunk per shape), drawn with smooth edges and laid out to fill the picture
// edge to edge. Classic drawing (--classic) is the platform's own: its records, DR2D
// bytes and pixels, the box one pixel smaller than the picture, no smoothing.
void set_classic(bool classic);
bool classic_drawing();

// Opens an input as a drawing object; null with a message that names the input in error.
// Standard input gets the name "stdin" in place of its temporary file's.
Object *open_drawing(Session &s, const Input &in, std::string &error);

// Opens the input named by a command-line argument ("-": standard input, kept in in) as
// a drawing object; null with a message in error.
Object *open_input(Session &s, Input &in, const std::string &arg, std::string &error);

// A drawing opened from a command-line argument, with the libraries it needs; the object
// is disposed of before its input and libraries go.
struct OpenedDrawing {
  Session s;
  Input in;
  Object *o = nullptr;
  // False with a message in error.
  bool open(const std::string &arg, std::string &error) {
    return s.open(error) && (o = open_input(s, in, arg, error)) != nullptr;
  }
  ~OpenedDrawing() {
    if (o) s.IDataTypes->DisposeDTObject(o);
  }
};

// Calls visit with each of the drawing's records in order, read through the class's
// DDTM_READRECORDS (none when the object is not a drawing).
void for_each_record(Session &s, Object *o, const std::function<void(const ddtRecord &)> &visit);

// The nominal size the loader gave the object.
void nominal_size(Session &s, Object *o, long &width, long &height);

// A bitmap with a layer, standing for a window the object is drawn into. Unless drawing
// is classic, its bitmap has smooth edges and its RastPort brings area buffers of its own,
// with room for the largest shapes (the host's fill needs no raster).
struct Canvas {
  Session &s;
  struct BitMap *bitmap = nullptr;
  struct Layer *layer = nullptr;
  struct Window window = {};
  struct GadgetInfo ginfo = {};
  struct AreaInfo area = {};
  struct TmpRas tmpras = {};
  std::unique_ptr<UBYTE[]> vectors;  // not cleared: only the vertices written are read
  BYTE raster[16] = {};
  long height = 0;  // of the whole picture
  long rows = 0;    // that the bitmap holds
  Canvas(Session &session) : s(session) {}
  ~Canvas();
  // A picture of width x height whose bitmap holds rows at a time (0: all of them); with
  // alpha (faithful drawing only), the bitmap keeps an alpha plane (BMF_ALPHA) too.
  bool create(long width, long height, long rows = 0, bool alpha = false);
  // Moves the bitmap to the band of rows from top; false past the picture's end.
  bool band(long top);
};

// Lays the object out into a box of width x height at (left, top). With a canvas an
// initial layout draws it there; a later one (initial false) only takes the new box, and
// the caller draws. Without a canvas nothing is drawn.
void layout_drawing(Session &s, Object *o, long width, long height, Canvas *canvas, bool initial = true,
                    long left = 0, long top = 0);

// What one walk of the drawing's records finds.
struct RecordCounts {
  long records = 0;
  long drawingSteps = 0;   // the steps that draw something: lines and curves, and images
  long outlinePieces = 0;  // the pieces of outline a walk makes: a curve is flattened into ten
};
RecordCounts count_records(Session &s, Object *o);

// Fills the whole canvas with white, transparent in its alpha plane if it has one.
void clear_canvas(Canvas &canvas);

// Lays the object out for a picture of width x height: edge to edge, or (classic) into
// the box one pixel smaller, whose box rectangle is the picture.
void layout_picture(Session &s, Object *o, long width, long height, Canvas *canvas, bool initial = true,
                    long left = 0, long top = 0);

// Draws the object into the canvas in the box of its last layout.
void render_drawing(Session &s, Object *o, Canvas &canvas);

// Saves the object as IFF DR2D into the file at PATH (which is created or truncated);
// the DR2D header holds the box of the last layout. False when saving failed. How many
// colours were saved as their nearest palette colour is the object's DDTA_ColoursApproximated.
bool save_dr2d(Session &s, Object *o, const std::string &path);

// Writes the object as an SVG document into the file at PATH (created or truncated): its
// bounds' extent as its size, its bounds as the viewBox, its records in drawing units.
// False when a write failed.
bool save_svg(Session &s, Object *o, const std::string &path);

// A whole number written in digits only (no sign, no spaces), from min to max.
bool parse_number(const std::string &text, long min, long max, long &value);

// Width and height from "WxH": digits only, each from 1 to 32767.
bool parse_size(const std::string &text, long &width, long &height);
