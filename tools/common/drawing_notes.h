// What a drawing object says of itself beside its records, and the tools' words for it:
// a source cut short, what the document holds that is not drawn, and shapes that the last
// draw cut short.
#pragma once
#include <string>
#include "session.h"

struct DrawingNotes {
  bool cutShort = false;        // DDTA_CutShort: the file ended before its drawing did
  unsigned long textElements = 0, textGlyphs = 0;  // DDTA_TextElements, DDTA_TextGlyphs
  std::string notDrawn;         // DDTA_NotDrawn: "3 text elements, 1 pattern"; empty when all is drawn
  unsigned long drawnCut = 0;   // DDTA_DrawnCut: shapes the last draw cut short
  unsigned long drawnCutPoints = 0;  // DDTA_DrawnCutPoints: the points of the largest of them
  unsigned long coloursApproximated = 0;  // DDTA_ColoursApproximated: saved as their nearest
  std::string approximated;     // DDTA_Approximated: what a DR2D save held as the closest it could
};

// What the loader said of the drawing (cutShort, notDrawn).
void read_load_notes(Session &s, Object *o, DrawingNotes &notes);
// What the last draw or save said (drawnCut, drawnCutPoints, coloursApproximated, approximated).
void read_draw_notes(Session &s, Object *o, DrawingNotes &notes);

// The lines that tell of them, each "FILE: ..." for "drawdt: " to precede: "FILE: cut
// short, drew what was there" (read in place of drew when nothing was drawn), "FILE: not
// drawn: 3 text elements", "FILE: drawn cut: a shape of N points" or "FILE: drawn cut: K
// shapes, the largest of N points".
std::string cut_short_line(const std::string &label, bool drawn);
std::string not_drawn_line(const std::string &label, const std::string &notDrawn);
std::string drawn_cut_line(const std::string &label, unsigned long shapes, unsigned long points);
// "FILE: N colours saved as their nearest palette colour" (a DR2D palette had no room for them).
std::string approximated_line(const std::string &label, unsigned long colours);
// "FILE: approximated: 2 gradients as bands of colour" (what DR2D cannot hold, saved as the
// closest thing it can).
std::string approximations_line(const std::string &label, const std::string &approximated);
