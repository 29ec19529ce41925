// Fonts as the desktop finds them: a family list, weight, slant and width matched through
// fontconfig into a list of faces to fall back through, each read with FreeType and shaped
// with HarfBuzz. The fonts found and the glyph outlines read are kept for the life of the
// process; every use holds the lock that fonts() returns with.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include "geometry.h"

struct hb_font_t;

namespace front {

// One face of a font file, with the metrics text layout needs, in font units.
struct Face {
  std::string file;
  int index = 0;
  void *ft_face = nullptr;   // FT_Face
  hb_font_t *hb = nullptr;   // at a scale of one font unit
  double units_per_em = 1000;
  double ascent = 800, descent = 200;  // both positive: above and below the baseline
  double x_height = 500;
  double underline_position = -100, underline_thickness = 50;  // position above the baseline
  double strikeout_position = 250, strikeout_thickness = 50;
  // A glyph's outline in font units, y upwards; cached. The missing glyph (0) is a box
  // when the font draws none, so that what is missing shows.
  const Path &outline(uint32_t glyph);
  double advance(uint32_t glyph);  // horizontal, in font units

 private:
  std::vector<std::unique_ptr<Path>> outlines_;
};

// The faces a request falls back through, the best match first.
class FontSet {
 public:
  FontSet() = default;
  FontSet(const FontSet &) = delete;
  FontSet &operator=(const FontSet &) = delete;
  ~FontSet();
  // The first face that has the character, or the best match when none has it; nullptr
  // only when the machine has no font at all.
  Face *face_for(char32_t c);
  Face *primary();
  struct Entry {
    std::string file;
    int index = 0;
    void *charset = nullptr;  // FcCharSet, owned: what the face covers, known before it is loaded
    Face *face = nullptr;     // loaded on first use
    bool failed = false;
  };
  std::vector<Entry> entries;
  void *fonts = nullptr;  // the Fonts that loads the faces
};

struct FontRequest {
  std::string_view families;  // a font-family list as written; empty for the default
  int weight = 400;
  int slant = 0;  // 0 normal, 1 italic, 2 oblique
  int stretch = 100;
};

class Fonts {
 public:
  // The faces to try for a request. A request new to the process takes one of lookups;
  // when none are left, the default font is used instead.
  FontSet &match(const FontRequest &request, size_t &lookups);
  // Forgets the font sets (not the faces) when there are many: between documents only,
  // since it ends every FontSet.
  void trim();
  // The time that setting up fontconfig took, in seconds (once per process).
  double setup_seconds() const { return setup_seconds_; }

 private:
  friend Fonts &fonts(std::unique_lock<std::mutex> &lock);
  friend class FontSet;
  Fonts();
  Face *face(const std::string &file, int index);
  struct Impl;
  std::shared_ptr<Impl> impl_;
  double setup_seconds_ = 0;
};

// The process's fonts, with lock holding them for the caller.
Fonts &fonts(std::unique_lock<std::mutex> &lock);

// Appends an outline in font units to out, mapped by m; quadratic pieces become cubics.
void append_outline(const Path &outline, const Matrix &m, Path &out);

}  // namespace front
