// A drawing object as the tools use it: opened from a file through datatypes, laid out
// into a box, drawn into a bitmap, saved.
#pragma once
#include <string>
#include "session.h"
#include "streams.h"

struct DrawingData;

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

// The drawing's records, found through the object's class chain.
DrawingData *drawing_records(Object *o);

// The nominal size the loader gave the object.
void nominal_size(Session &s, Object *o, long &width, long &height);

// A bitmap with a layer, standing for a window the object is drawn into.
struct Canvas {
  Session &s;
  struct BitMap *bitmap = nullptr;
  struct Layer *layer = nullptr;
  struct Window window = {};
  struct GadgetInfo ginfo = {};
  Canvas(Session &session) : s(session) {}
  ~Canvas();
  bool create(long width, long height);
};

// Lays the object out into a box of width x height at (0, 0). With a canvas an initial
// layout draws it there; a later one (initial false) only takes the new box, and the
// caller draws. Without a canvas nothing is drawn.
void layout_drawing(Session &s, Object *o, long width, long height, Canvas *canvas, bool initial = true);

// Draws the object into the canvas in the box of its last layout.
void render_drawing(Session &s, Object *o, Canvas &canvas);

// Saves the object as IFF DR2D into the file at PATH (which is created or truncated);
// the DR2D header holds the box of the last layout. False when saving failed.
bool save_dr2d(Session &s, Object *o, const std::string &path);

// Width and height from "WxH"; false when it is not two positive numbers.
bool parse_size(const std::string &text, long &width, long &height);
