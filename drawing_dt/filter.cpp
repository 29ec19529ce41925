// Reading a filter's records.
#include "filter.h"
#include "geometry.h"

// Records must come in order: the filter, two value records for its region, then each primitive
// followed by its own values. Once open is false, primitives and values are ignored until the next
// DDTAT_FILTER starts afresh.
void FilterRecords::take(const ddtAttr &a) {
  switch (a.ddta_Type) {
    case DDTAT_FILTER:
      *this = FilterRecords();
      open = a.ddta_Data > 0 && a.ddta_Data <= DDTF_MAXPRIMITIVES;
      expected = a.ddta_Data;
      flags = a.ddta_Data2;
      break;
    case DDTAT_FILTERPRIMITIVE:
      // The region must be whole before the first primitive, and a primitive needs at least 4
      // values for its subregion's corners. Whether the previous primitive got all its values is
      // left to complete().
      if (!open || primitives.size() >= expected || region.size() != 4 || (a.ddta_Data2 >> 16) < 4) {
        open = false;
        break;
      }
      primitives.push_back({a.ddta_Data, a.ddta_Data2, {}});
      break;
    case DDTAT_FILTERVALUE: {
      if (!open) break;
      std::vector<float> &to = primitives.empty() ? region : primitives.back().values;
      // Values come two to a record: a count of 5 takes 3 records.
      const ULONG most = primitives.empty() ? 4 : primitives.back().count() + 1;
      // The extra 1 in most admits the padding of an odd count; with a count of 4 the limit is 5,
      // so a third record would make 6 and breaks the filter off.
      if (to.size() + 2 > most) {
        open = false;
        break;
      }
      to.push_back(float_bits(a.ddta_Data));
      to.push_back(float_bits(a.ddta_Data2));
      break;
    }
    default: open = false; break;
  }
}

bool FilterRecords::complete() {
  if (!open || primitives.size() != expected || region.size() != 4) return false;
  for (Primitive &p : primitives) {
    if (p.values.size() < p.count()) return false;
    // Drops the padding value that an odd count brings along.
    p.values.resize(p.count());
  }
  return true;
}

// Keeps the two pointers without owning them, so the records must outlive this description.
void FilterRecords::picture(const void *begin, const void *end) {
  if (!open || primitives.empty()) return;
  Primitive &p = primitives.back();
  // Values come two to a record: a count of 5 takes 6 values.
  if (p.kind() != DDTFK_IMAGE || p.picture || p.values.size() < p.count()) return;
  p.picture = begin;
  p.picture_end = end;
}
