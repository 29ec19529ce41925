// A drawing object as the tools use it: opened from a file through datatypes, laid out
// into a box, drawn into a bitmap, saved.
#pragma once
#include <string>
#include "session.h"

struct DrawingData;

// Opens FILE as a drawing object; null with the reason in error. A name, when given,
// replaces the file's as the object's DTA_Name; it must outlive the object.
Object *open_drawing(Session &s, const std::string &file, std::string &error, const char *name = nullptr);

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
