// The walk over the document that resolves what is drawn: groups, nested viewports, <use>
// and <symbol>, <switch>, display and visibility; each shape goes to the emitter.
#pragma once
#include "document.h"
#include "front.h"

namespace front {

// Sends the size record and every shape of the (cascaded) document.
void walk(const Document &doc, const Options &options, Sink &sink);

// The root's size in document units: width and height in any unit at 96 per inch; a
// missing or percentage size takes the viewBox's (or, without one, a share of the
// options' viewport).
void root_size(const Document &doc, const Options &options, double &width, double &height);

}  // namespace front
