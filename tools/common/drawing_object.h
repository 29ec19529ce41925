// A drawing object as the tools use it: opened from a file through datatypes, laid out
// into a box, drawn into a bitmap, saved.
#pragma once
#include <string>
#include "session.h"

struct DrawingData;

// Opens FILE as a drawing object; null with the reason in error.
Object *open_drawing(Session &s, const std::string &file, std::string &error);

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

// Lays the object out into a box of width x height at (0, 0). With a canvas the first
// layout draws it there; without one nothing is drawn.
void layout_drawing(Session &s, Object *o, long width, long height, Canvas *canvas);

// Width and height from "WxH"; false when it is not two positive numbers.
bool parse_size(const std::string &text, long &width, long &height);
