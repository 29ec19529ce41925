/*
 * Copies what a drawing object reports about itself into DrawingNotes and words it as one-line
 * messages. The two readers fill separate fields, so both can serve one struct: one after loading,
 * the other after a draw or save. The values start at zero, so an attribute that is not answered
 * reads as nothing to report.
 */
#include "drawing_notes.h"
#include <datatypes/drawingclass.h>

void read_load_notes(Session &s, Object *o, DrawingNotes &notes) {
  IPTR cut = 0, text = 0;
  s.IIntuition->GetAttr(DDTA_CutShort, o, &cut);
  s.IIntuition->GetAttr(DDTA_NotDrawn, o, &text);
  notes.cutShort = cut != 0;
  // The attribute carries a pointer; the string takes a copy, so the notes do not depend on the
  // object's text, and null becomes an empty string.
  notes.notDrawn = text ? reinterpret_cast<const char *>(text) : "";
  IPTR elements = 0, glyphs = 0;
  s.IIntuition->GetAttr(DDTA_TextElements, o, &elements);
  s.IIntuition->GetAttr(DDTA_TextGlyphs, o, &glyphs);
  notes.textElements = elements;
  notes.textGlyphs = glyphs;
}

void read_draw_notes(Session &s, Object *o, DrawingNotes &notes) {
  IPTR shapes = 0, points = 0;
  s.IIntuition->GetAttr(DDTA_DrawnCut, o, &shapes);
  s.IIntuition->GetAttr(DDTA_DrawnCutPoints, o, &points);
  notes.drawnCut = shapes;
  notes.drawnCutPoints = points;
  IPTR approximated = 0;
  s.IIntuition->GetAttr(DDTA_ColoursApproximated, o, &approximated);
  notes.coloursApproximated = approximated;
  // Said only by a DR2D save (DTM_WRITE); a drawing drawn or written as SVG leaves it unset.
  IPTR text = 0;
  s.IIntuition->GetAttr(DDTA_Approximated, o, &text);
  notes.approximated = text ? reinterpret_cast<const char *>(text) : "";
}

std::string approximated_line(const std::string &label, unsigned long colours) {
  // With label "a" and 1 this gives "a: 1 colour saved as its nearest palette colour"; any other
  // count, 0 included, takes the plural.
  return label + ": " + std::to_string(colours) +
         (colours == 1 ? " colour saved as its" : " colours saved as their") + " nearest palette colour";
}

std::string approximations_line(const std::string &label, const std::string &approximated) {
  return label + ": approximated: " + approximated;
}

std::string cut_short_line(const std::string &label, bool drawn) {
  return label + (drawn ? ": cut short, drew what was there" : ": cut short, read what was there");
}

std::string not_drawn_line(const std::string &label, const std::string &notDrawn) {
  return label + ": not drawn: " + notDrawn;
}

std::string drawn_cut_line(const std::string &label, unsigned long shapes, unsigned long points) {
  if (shapes == 1) return label + ": drawn cut: a shape of " + std::to_string(points) + " points";
  return label + ": drawn cut: " + std::to_string(shapes) + " shapes, the largest of " + std::to_string(points) +
         " points";
}
