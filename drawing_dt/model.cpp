// The drawing model: records appended as copies into the object's pool, and the palette.
#include <cstring>
#include "chunks.h"
#include "drawing.h"

IPTR setsize(ClassBase *base, Class *cl, Object *o, struct ddtSize *msg) {
  DrawingData *data = drawing_data(cl, o);
  data->dd_Header.ddth_XLeft = msg->ddts_Left;
  data->dd_Header.ddth_YTop = msg->ddts_Top;
  data->dd_Header.ddth_XRight = msg->ddts_Right;
  data->dd_Header.ddth_YBot = msg->ddts_Bottom;
  return 0;
}

// Appends a copy of a message as a node of the given kind. A node or copy that the pool
// cannot supply leaves the record out and is counted (DDTA_Incomplete); the list never
// holds a node without its copy.
static void append_record(ClassBase *base, DrawingData *data, ULONG kind, const void *msg, ULONG size) {
  auto *node = data->dd_Pool ? static_cast<DrawObject *>(base->IExec->AllocPooled(data->dd_Pool, sizeof(DrawObject)))
                             : nullptr;
  APTR copy = node ? base->IExec->AllocPooled(data->dd_Pool, size) : nullptr;
  if (!copy) {  // a node without its copy stays unlinked in the pool until the pool goes
    data->dd_Lost++;
    return;
  }
  base->IExec->CopyMem(msg, copy, size);
  node->do_Kind = kind;
  node->do_Data = copy;
  base->IExec->AddTail(&data->dd_Objects, &node->do_Node);
}

IPTR addattr(ClassBase *base, Class *cl, Object *o, struct ddtAttr *msg) {
  append_record(base, drawing_data(cl, o), DRAWOBJ_ATTR, msg, sizeof(struct ddtAttr));
  return 0;
}

IPTR addpoly(ClassBase *base, Class *cl, Object *o, struct ddtPolygon *msg) {
  append_record(base, drawing_data(cl, o), DRAWOBJ_POLY, msg, sizeof(struct ddtPolygon));
  return 0;
}

// ---- the palette ----
//
// The platform's palette is the 256 entries of dd_Palette, looked up by a scan. A faithful
// drawing's goes on in dd_MoreColours up to DRAWING_MAXFAITHFULCOLOURS entries, and is
// looked up through a hash map from colour to index, so that a save of tens of thousands
// of colours does not scan the palette for every colour record.

namespace {

const ULONG KEY_USED = 0x1000000;

ULONG rgb(ULONG colour) { return colour & 0xffffff; }

ULONG slot_of(ULONG key, ULONG size) { return (key * 2654435761u) >> 7 & (size - 1); }

// The index stored for a colour, or -1.
LONG map_get(const ColourMap &map, ULONG colour) {
  if (!map.cm_Size) return -1;
  const ULONG key = KEY_USED | rgb(colour);
  for (ULONG i = slot_of(key, map.cm_Size);; i = (i + 1) & (map.cm_Size - 1)) {
    const ColourSlot &slot = map.cm_Slots[i];
    if (slot.cs_Key == key) return (LONG)slot.cs_Index;
    if (!slot.cs_Key) return -1;
  }
}

void map_free(ClassBase *base, APTR pool, ColourMap &map) {
  if (map.cm_Slots) base->IExec->FreePooled(pool, map.cm_Slots, map.cm_Size * sizeof(ColourSlot));
  map = {};
}

// Stores (or replaces) the index of a colour; false when the pool cannot hold the map.
bool map_put(ClassBase *base, APTR pool, ColourMap &map, ULONG colour, ULONG index) {
  if (!pool) return false;
  if ((map.cm_Count + 1) * 2 > map.cm_Size) {  // at most half full, so probes stay short
    const ULONG size = map.cm_Size ? map.cm_Size * 2 : 64;
    auto *slots = static_cast<ColourSlot *>(base->IExec->AllocPooled(pool, size * sizeof(ColourSlot)));
    if (!slots) return false;
    std::memset(slots, 0, size * sizeof(ColourSlot));
    for (ULONG i = 0; i < map.cm_Size; i++) {
      const ColourSlot &old = map.cm_Slots[i];
      if (!old.cs_Key) continue;
      ULONG at = slot_of(old.cs_Key, size);
      while (slots[at].cs_Key) at = (at + 1) & (size - 1);
      slots[at] = old;
    }
    const ULONG count = map.cm_Count;
    map_free(base, pool, map);
    map = {slots, size, count};
  }
  const ULONG key = KEY_USED | rgb(colour);
  ULONG at = slot_of(key, map.cm_Size);
  while (map.cm_Slots[at].cs_Key && map.cm_Slots[at].cs_Key != key) at = (at + 1) & (map.cm_Size - 1);
  if (!map.cm_Slots[at].cs_Key) map.cm_Count++;
  map.cm_Slots[at] = {key, index};
  return true;
}

bool faithful(const DrawingData *data) { return data->dd_Faithful != FALSE; }

// The entries a save of this drawing uses: a classic save only the platform's 256, even
// when a faithful save of the same object added more.
LONG usable_colours(const DrawingData *data) {
  return faithful(data) || data->dd_NumColours < DRAWING_MAXCOLOURS ? data->dd_NumColours : DRAWING_MAXCOLOURS;
}

// Brings the index up to every palette entry; false when the pool cannot hold it.
bool index_palette(ClassBase *base, DrawingData *data) {
  while (data->dd_Indexed < data->dd_NumColours) {
    const UBYTE *e = palette_entry(data, data->dd_Indexed);
    if (!map_put(base, data->dd_Pool, data->dd_ColourIndex, (ULONG)e[0] << 16 | (ULONG)e[1] << 8 | e[2],
                 (ULONG)data->dd_Indexed))
      return false;
    data->dd_Indexed++;
  }
  return true;
}

// Room for entry dd_NumColours past the first 256; false when the pool has none.
bool room_for_entry(ClassBase *base, DrawingData *data) {
  const ULONG more = (ULONG)data->dd_NumColours - DRAWING_MAXCOLOURS;
  if (more < data->dd_MoreRoom) return true;
  if (!data->dd_Pool) return false;
  const ULONG room = data->dd_MoreRoom ? data->dd_MoreRoom * 2 : 256;
  auto *entries = static_cast<UBYTE(*)[3]>(base->IExec->AllocPooled(data->dd_Pool, room * 3));
  if (!entries) return false;
  if (data->dd_MoreColours) {
    std::memcpy(entries, data->dd_MoreColours, data->dd_MoreRoom * 3);
    base->IExec->FreePooled(data->dd_Pool, data->dd_MoreColours, data->dd_MoreRoom * 3);
  }
  data->dd_MoreColours = entries;
  data->dd_MoreRoom = room;
  return true;
}

ULONG squared_distance(const UBYTE *e, LONG r, LONG g, LONG b) {
  const LONG dr = e[0] - r, dg = e[1] - g, db = e[2] - b;
  return ULONG(dr * dr + dg * dg + db * db);
}

// Palettes from this size on are searched through the grid of cells, smaller ones scanned.
const LONG GRID_FROM = 1024;
const ULONG CELLS = 16 * 16 * 16;

ULONG cell_of(LONG r, LONG g, LONG b) { return ULONG(r >> 4) << 8 | ULONG(g >> 4) << 4 | ULONG(b >> 4); }

void free_grid(ClassBase *base, DrawingData *data) {
  if (data->dd_NearCells) base->IExec->FreePooled(data->dd_Pool, data->dd_NearCells, (CELLS + 1) * sizeof(ULONG));
  if (data->dd_NearEntries)
    base->IExec->FreePooled(data->dd_Pool, data->dd_NearEntries, ULONG(data->dd_NearCount) * sizeof(UWORD));
  data->dd_NearCells = nullptr;
  data->dd_NearEntries = nullptr;
  data->dd_NearCount = 0;
}

// Sorts the palette's indices into their cells, each cell's in index order; false when the
// pool cannot hold them.
bool build_grid(ClassBase *base, DrawingData *data) {
  const LONG n = usable_colours(data);
  if (data->dd_NearCells && data->dd_NearCount == n) return true;
  free_grid(base, data);
  if (!data->dd_Pool) return false;
  auto *cells = static_cast<ULONG *>(base->IExec->AllocPooled(data->dd_Pool, (CELLS + 1) * sizeof(ULONG)));
  auto *entries = cells ? static_cast<UWORD *>(base->IExec->AllocPooled(data->dd_Pool, ULONG(n) * sizeof(UWORD)))
                        : nullptr;
  if (!entries) {
    if (cells) base->IExec->FreePooled(data->dd_Pool, cells, (CELLS + 1) * sizeof(ULONG));
    return false;
  }
  std::memset(cells, 0, (CELLS + 1) * sizeof(ULONG));
  for (LONG i = 0; i < n; i++) {
    const UBYTE *e = palette_entry(data, i);
    cells[cell_of(e[0], e[1], e[2]) + 1]++;
  }
  for (ULONG c = 1; c <= CELLS; c++) cells[c] += cells[c - 1];  // cells[c]: where cell c starts
  for (LONG i = 0; i < n; i++) {
    const UBYTE *e = palette_entry(data, i);
    entries[cells[cell_of(e[0], e[1], e[2])]++] = UWORD(i);  // cells[c] moves to the next cell's start
  }
  for (ULONG c = CELLS; c > 0; c--) cells[c] = cells[c - 1];
  cells[0] = 0;
  data->dd_NearCells = cells;
  data->dd_NearEntries = entries;
  data->dd_NearCount = n;
  return true;
}

// The grid searched in shells of cells around the colour's own: an entry in a cell d > 0
// cells away differs by at least 16 (d - 1) + 1 in one of red, green and blue, so once
// shell s has been searched nothing farther out can be as near as what is found below
// (16 s + 1)^2.
LONG nearest_in_grid(const DrawingData *data, LONG r, LONG g, LONG b) {
  const LONG cr = r >> 4, cg = g >> 4, cb = b >> 4;
  LONG best = -1;
  ULONG best_distance = 0;
  for (LONG shell = 0; shell < 16; shell++) {
    for (LONG x = cr - shell; x <= cr + shell; x++) {
      for (LONG y = cg - shell; y <= cg + shell; y++) {
        for (LONG z = cb - shell; z <= cb + shell; z++) {
          if (x < 0 || y < 0 || z < 0 || x > 15 || y > 15 || z > 15) continue;
          const LONG dx = x > cr ? x - cr : cr - x, dy = y > cg ? y - cg : cg - y, dz = z > cb ? z - cb : cb - z;
          if (dx != shell && dy != shell && dz != shell) continue;  // inside: an earlier shell
          const ULONG c = ULONG(x) << 8 | ULONG(y) << 4 | ULONG(z);
          for (ULONG k = data->dd_NearCells[c]; k < data->dd_NearCells[c + 1]; k++) {
            const LONG i = data->dd_NearEntries[k];
            const ULONG distance = squared_distance(palette_entry(data, i), r, g, b);
            if (best < 0 || distance < best_distance || (distance == best_distance && i < best)) {
              best = i;
              best_distance = distance;
            }
          }
        }
      }
    }
    const ULONG beyond = ULONG(16 * shell + 1) * ULONG(16 * shell + 1);
    if (best >= 0 && best_distance < beyond) break;
  }
  return best;
}

// The palette entry nearest to a colour (the least sum of squared differences of red,
// green and blue; the lowest index of equals), or -1 when the palette is empty.
LONG nearestcolour(ClassBase *base, DrawingData *data, ULONG colour) {
  const LONG r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff;
  const LONG n = usable_colours(data);
  if (n >= GRID_FROM && build_grid(base, data)) return nearest_in_grid(data, r, g, b);
  LONG best = -1;
  ULONG best_distance = 0;
  for (LONG i = 0; i < n; i++) {
    const ULONG distance = squared_distance(palette_entry(data, i), r, g, b);
    if (best < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

const UBYTE *palette_entry(const DrawingData *data, LONG index) {
  return index < DRAWING_MAXCOLOURS ? data->dd_Palette[index] : data->dd_MoreColours[index - DRAWING_MAXCOLOURS];
}

LONG saved_colours(const DrawingData *data) { return usable_colours(data); }

LONG findcolour(const DrawingData *data, ULONG colour) {
  if (faithful(data) && data->dd_Indexed == data->dd_NumColours && data->dd_ColourIndex.cm_Size)
    return map_get(data->dd_ColourIndex, colour);
  const UBYTE r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff;
  LONG found = -1;
  for (LONG i = 0, n = usable_colours(data); i < n; i++) {
    const UBYTE *e = palette_entry(data, i);
    if (e[0] == r && e[1] == g && e[2] == b) found = i;  // the highest matching index wins
  }
  return found;
}

LONG addcolour(ClassBase *base, DrawingData *data, ULONG colour) {
  // A faithful palette that cannot be indexed (no memory) is still scanned: slower, as right.
  const bool indexed = faithful(data) && index_palette(base, data);
  LONG index = findcolour(data, colour);
  if (index >= 0) return index;
  const LONG limit = faithful(data) ? DRAWING_MAXFAITHFULCOLOURS : DRAWING_MAXCOLOURS;
  if (data->dd_NumColours >= limit) return -1;
  if (data->dd_NumColours >= DRAWING_MAXCOLOURS && !room_for_entry(base, data)) return -1;
  UBYTE *e = const_cast<UBYTE *>(palette_entry(data, data->dd_NumColours));
  e[0] = (colour >> 16) & 0xff;
  e[1] = (colour >> 8) & 0xff;
  e[2] = colour & 0xff;
  index = data->dd_NumColours++;
  if (indexed) index_palette(base, data);
  return index;
}

void forget_approximations(ClassBase *base, DrawingData *data) {
  map_free(base, data->dd_Pool, data->dd_Approximated);
  free_grid(base, data);
}

LONG saved_colour_index(ClassBase *base, DrawingData *data, ULONG colour) {
  const LONG index = findcolour(data, colour);
  if (index >= 0) return index;
  // Not in the palette (it was full): the nearest colour that is, counted once per colour.
  const LONG known = map_get(data->dd_Approximated, colour);
  if (known >= 0) return known;
  const LONG nearest = nearestcolour(base, data, colour);
  if (nearest < 0) return 0xFFFF;  // no palette at all: the index of no entry
  data->dd_NumApproximated++;
  map_put(base, data->dd_Pool, data->dd_Approximated, colour, (ULONG)nearest);
  return nearest;
}

// The ATTR chunk that saves a colour record, with the colours looked up in the palette.
Dr2dAttr attr_for_colours(ClassBase *base, DrawingData *data, ULONG outline, ULONG fill) {
  Dr2dAttr attr = {};
  attr.EdgeThick = 1.0f;
  if (fill != DRAWING_NOCOLOUR) {
    attr.FillType = 1;
    attr.FillValue = (UWORD)saved_colour_index(base, data, fill);
  }
  if (outline != DRAWING_NOCOLOUR) {
    attr.DashPattern = 1;
    attr.EdgeValue = (UWORD)saved_colour_index(base, data, outline);
  }
  return attr;
}
