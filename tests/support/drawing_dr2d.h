// A DR2D file held in memory, split into its chunks, for tests that check saved bytes.
#pragma once
#include <string>
#include <vector>
#include "chunks.h"

namespace drawing_test {

struct SavedChunk {
  std::string id;
  ULONG size;
  std::vector<UBYTE> data;
};

struct SavedFile {
  bool is_dr2d = false;
  ULONG formsize = 0;
  std::vector<SavedChunk> chunks;

  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const SavedChunk &c : chunks) out.push_back(c.id);
    return out;
  }
  // The nth chunk with this ID, or null.
  const SavedChunk *find(const std::string &id, size_t nth = 0) const {
    for (const SavedChunk &c : chunks)
      if (c.id == id && nth-- == 0) return &c;
    return nullptr;
  }
};

inline SavedFile decode_saved(const std::vector<UBYTE> &bytes) {
  SavedFile file;
  Dr2dReader reader;
  if (!dr2d_open(&reader, bytes.data(), (ULONG)bytes.size())) return file;
  file.is_dr2d = true;
  file.formsize = reader.formsize;
  Dr2dChunk chunk;
  while (dr2d_next(&reader, &chunk)) {
    const ULONG id = (ULONG)chunk.id;
    file.chunks.push_back({{char(id >> 24), char(id >> 16), char(id >> 8), char(id)},
                           chunk.size,
                           std::vector<UBYTE>(chunk.data, chunk.data + chunk.available)});
  }
  return file;
}

// The entries of a CPLY or OPLY as text: "ind2" for an indicator, "(2,6)" for a point.
inline std::vector<std::string> entry_texts(const SavedChunk &c) {
  std::vector<std::string> out;
  const ULONG size = (ULONG)c.data.size();
  for (ULONG i = 0, n = poly_count(c.data.data(), size); i < n; i++) {
    const Dr2dEntry e = poly_entry(c.data.data(), size, i);
    char text[64];
    if (e.indicator) snprintf(text, sizeof text, "ind%u", (unsigned)e.flags);
    else snprintf(text, sizeof text, "(%g,%g)", e.x, e.y);
    out.push_back(text);
  }
  return out;
}

}  // namespace drawing_test
