// A filter's records (DDTAT_FILTER to DDTAT_FILTERCONTENT) read into one description, for
// every reader of the records: the walker that draws and saves, and the SVG writer.
#pragma once
#include <vector>
#include <datatypes/drawingclass.h>

struct FilterRecords {
  struct Primitive {
    ULONG head = 0;    // DDTAT_FILTERPRIMITIVE's ddta_Data: kind, mode, flags
    ULONG inputs = 0;  // its ddta_Data2: inputs and the number of values
    std::vector<float> values;  // the subregion's corners, then the kind's numbers
    // DDTFK_IMAGE: its DDTAT_FILTERIMAGE record and the matching DDTAT_FILTERIMAGEEND (a
    // node of the drawing's records), or none.
    const void *picture = nullptr, *picture_end = nullptr;

    ULONG kind() const { return head & 0xff; }
    ULONG mode() const { return (head >> 8) & 0xff; }
    ULONG in() const { return inputs & 0xff; }
    ULONG in2() const { return (inputs >> 8) & 0xff; }
    ULONG count() const { return inputs >> 16; }
  };
  bool open = false;     // a DDTAT_FILTER began them, and nothing broke them off
  ULONG expected = 0;    // primitives, as the DDTAT_FILTER said
  ULONG flags = 0;       // its DDTFF_ flags
  std::vector<float> region;  // x0, y0, x1, y1 in drawing units
  std::vector<Primitive> primitives;

  // Reads one of a filter's records before its content (DDTAT_FILTER, DDTAT_FILTERPRIMITIVE,
  // DDTAT_FILTERVALUE); a record out of place breaks the filter off.
  void take(const ddtAttr &a);
  // The picture records of the last primitive read, from begin to end: taken by a
  // DDTFK_IMAGE whose values are all read and that has none yet, passed over otherwise.
  void picture(const void *begin, const void *end);
  // Whether the records read make a whole filter, each primitive's values trimmed to its count.
  bool complete();
};
