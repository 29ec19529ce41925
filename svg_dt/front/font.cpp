// Fonts through fontconfig, faces through FreeType (outlines) and HarfBuzz (shaping).
#include "font.h"
#include "text_libs.h"
#include <algorithm>
#include <chrono>
#include <map>

namespace front {

// Finds fonts for a request and turns their glyphs into paths, keeping what it finds in the two
// maps here. match() has fontconfig sort the installed fonts and stores only file names and
// character coverage; face_for() and primary() open a face through face() when it is first wanted,
// and outline() then reads glyphs one at a time. The sets hold bare pointers to faces that the
// faces map owns, so sets can be dropped while faces stay. No map or cache has a lock of its own,
// so the one taken by fonts() must be held throughout.
struct Fonts::Impl {
  FcConfig *config = nullptr;
  FT_Library library = nullptr;
  std::map<std::string, std::unique_ptr<FontSet>> sets;
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;
};

namespace {

// Bounds on what one font-family list asks of fontconfig.
constexpr size_t kFamilies = 16, kFamilyLength = 256;
// Faces a request falls back through.
constexpr int kFallbackFaces = 24;
// Font sets kept between documents.
constexpr size_t kKeptSets = 1024;

// The default family: what a document that names none is drawn with.
constexpr std::string_view kDefaultFamilies = "Times New Roman, serif";

// Names must be lower case: the comparison in add_families lowers only the requested name.
constexpr std::pair<std::string_view, const char *> kGenerics[] = {
    {"sans-serif", "Liberation Sans"}, {"serif", "Liberation Serif"}, {"monospace", "Liberation Mono"}};

// Adds names in the order written, which is their order of preference. Commas inside quotes do not
// split, so "A, B", serif gives A, B, then Liberation Serif, then serif. Empty and over-long names
// are skipped without counting towards kFamilies; a generic counts twice.
void add_families(FcPattern *pattern, std::string_view list) {
  size_t count = 0, i = 0;
  // After a trailing comma i equals the size, which substr accepts and which gives an empty name;
  // after the last name i is one past the size and the loop ends.
  while (i <= list.size() && count < kFamilies) {
    size_t j = i;
    char quote = 0;
    while (j < list.size() && (quote || list[j] != ',')) {
      // The opening mark is remembered so that the other kind of quote inside it is plain text. A
      // quote left open runs to the end of the list.
      if (!quote && (list[j] == '"' || list[j] == '\'')) quote = list[j];
      else if (quote && list[j] == quote) quote = 0;
      j++;
    }
    std::string_view name = list.substr(i, j - i);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t' || name.front() == '\n')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\n')) name.remove_suffix(1);
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
      name = name.substr(1, name.size() - 2);
    if (!name.empty() && name.size() <= kFamilyLength) {
      // The generic families first name the fonts the set-up installs, whose metrics
      // match the usual web fonts, so that a document is set alike on every machine
      // whatever its own defaults; the machine's choice follows for what they lack.
      for (const auto &[generic, font] : kGenerics)
        if (name.size() == generic.size() && std::equal(name.begin(), name.end(), generic.begin(), [](char a, char b) {
              return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b;
            })) {
          text_libs()->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(font));
          count++;
        }
      const std::string family(name);
      text_libs()->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
      count++;
    }
    i = j + 1;
  }
}

// State carried between FreeType's outline callbacks. FreeType announces only the start of a
// contour, so each one is closed when the next begins, and the last by outline() afterwards.
struct OutlineWriter {
  Path &out;
  Point at{};
  bool open = false;
  static Point point(const FT_Vector *v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }
  void close() {
    if (open) out.push_back({Step::close, {}});
    open = false;
  }
};

int move_to(const FT_Vector *to, void *user) {
  auto *w = static_cast<OutlineWriter *>(user);
  w->close();
  w->at = OutlineWriter::point(to);
  w->out.push_back({Step::move, {w->at}});
  w->open = true;
  // Zero tells FreeType to go on; any other value would stop the decomposition.
  return 0;
}
int line_to(const FT_Vector *to, void *user) {
  auto *w = static_cast<OutlineWriter *>(user);
  w->at = OutlineWriter::point(to);
  w->out.push_back({Step::line, {w->at}});
  return 0;
}
// A quadratic piece raised to the cubic of the same curve.
int conic_to(const FT_Vector *control, const FT_Vector *to, void *user) {
  auto *w = static_cast<OutlineWriter *>(user);
  // The start point s is read before at moves on. With x values s = 0, q = 30 and p = 60, the
  // cubic's control points come to 20 and 40.
  const Point q = OutlineWriter::point(control), p = OutlineWriter::point(to), s = w->at;
  w->out.push_back({Step::curve,
                    {{s.x + 2.0 / 3.0 * (q.x - s.x), s.y + 2.0 / 3.0 * (q.y - s.y)},
                     {p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)},
                     p}});
  w->at = p;
  return 0;
}
int cubic_to(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user) {
  auto *w = static_cast<OutlineWriter *>(user);
  w->at = OutlineWriter::point(to);
  w->out.push_back({Step::curve, {OutlineWriter::point(c1), OutlineWriter::point(c2), w->at}});
  return 0;
}

// The corner order sets the winding: passing y0 and y1 swapped walks the rectangle the other way,
// which outline() uses to cut a hole.
void add_rect(Path &out, double x0, double y0, double x1, double y1) {
  out.push_back({Step::move, {{x0, y0}}});
  out.push_back({Step::line, {{x1, y0}}});
  out.push_back({Step::line, {{x1, y1}}});
  out.push_back({Step::line, {{x0, y1}}});
  out.push_back({Step::close, {}});
}

}  // namespace

const Path &Face::outline(uint32_t glyph) {
  const auto face = static_cast<FT_Face>(ft_face);
  static const Path kEmpty;
  if (glyph >= static_cast<uint32_t>(face->num_glyphs)) glyph = 0;
  // Sized once and holding pointers, so a path returned earlier stays where it is as other glyphs
  // are read.
  if (outlines_.empty()) outlines_.resize(static_cast<size_t>(face->num_glyphs));
  std::unique_ptr<Path> &slot = outlines_[glyph];
  if (slot) return *slot;
  // Filled in before loading, so a glyph that cannot be read is cached as an empty path and not
  // tried again.
  slot = std::make_unique<Path>();
  // Unscaled loading gives font units without any size having been set on the face, matching the
  // scale given to HarfBuzz in face().
  if (text_libs()->FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) ==
          0 &&
      face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    OutlineWriter w{*slot};
    FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
    // A decomposition that fails midway leaves part of a glyph, which is dropped whole.
    if (text_libs()->FT_Outline_Decompose(&face->glyph->outline, &funcs, &w) != 0) slot->clear();
    else w.close();
  }
  // Only glyph 0 gets a box; other empty glyphs, such as a space, stay empty.
  if (glyph == 0 && slot->empty()) {
    // A hollow box the size of a capital, as fonts draw their missing glyph.
    const double w = units_per_em / 2, h = ascent * 0.8, t = units_per_em / 20, l = units_per_em / 20;
    // With 1000 units per em and an ascent of 800, the outer box runs from (50, 0) to (550, 640)
    // and the hole from (100, 50) to (500, 590).
    add_rect(*slot, l, 0, l + w, h);
    add_rect(*slot, l + t, h - t, l + w - t, t);  // the other way round: a hole under nonzero
  }
  return slot ? *slot : kEmpty;
}

double Face::advance(uint32_t glyph) { return text_libs()->hb_font_get_glyph_h_advance(hb, glyph); }

// Coverage is tested before a face is opened, so fonts without the character cost no loading. A
// face that fails to open is marked, and the search moves on to the next one that covers c.
Face *FontSet::face_for(char32_t c) {
  for (Entry &e : entries)
    if (e.charset && text_libs()->FcCharSetHasChar(static_cast<FcCharSet *>(e.charset), c)) {
      if (!e.face && !e.failed) {
        e.face = static_cast<Fonts *>(fonts)->face(e.file, e.index);
        e.failed = !e.face;
      }
      if (e.face) return e.face;
    }
  return primary();
}

// The first entry that opens, which need not be the first in the list; nullptr when the list is
// empty or nothing opens.
Face *FontSet::primary() {
  for (Entry &e : entries) {
    if (!e.face && !e.failed) {
      e.face = static_cast<Fonts *>(fonts)->face(e.file, e.index);
      e.failed = !e.face;
    }
    if (e.face) return e.face;
  }
  return nullptr;
}

Fonts::Fonts() : impl_(std::make_shared<Impl>()) {
  const auto start = std::chrono::steady_clock::now();
  // Without the libraries there is no font, and text is said to be not drawn.
  if (const TextLibs *libs = text_libs()) {
    impl_->config = libs->FcInitLoadConfigAndFonts();
    // With a null library, face() refuses every file, so sets can still be matched but yield no
    // face.
    if (libs->FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
  }
  setup_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Face *Fonts::face(const std::string &file, int index) {
  auto key = std::make_pair(file, index);
  auto it = impl_->faces.find(key);
  if (it != impl_->faces.end()) return it->second.get();
  // The empty slot is made before the file is opened, so a failure is remembered as nullptr and
  // later calls return it at once.
  std::unique_ptr<Face> &slot = impl_->faces[key];
  FT_Face ft = nullptr;
  if (!impl_->library || text_libs()->FT_New_Face(impl_->library, file.c_str(), index, &ft) != 0) return nullptr;
  if (!FT_IS_SCALABLE(ft)) {
    text_libs()->FT_Done_Face(ft);
    return nullptr;
  }
  hb_blob_t *blob = text_libs()->hb_blob_create_from_file(file.c_str());
  hb_face_t *hb_face = text_libs()->hb_face_create(blob, static_cast<unsigned>(index));
  // HarfBuzz counts references: the face keeps the blob and the font keeps the face, so both local
  // references are given up once handed on.
  text_libs()->hb_blob_destroy(blob);
  auto f = std::make_unique<Face>();
  f->file = file;
  f->index = index;
  f->ft_face = ft;
  f->hb = text_libs()->hb_font_create(hb_face);
  text_libs()->hb_face_destroy(hb_face);
  f->units_per_em = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
  text_libs()->hb_font_set_scale(f->hb, static_cast<int>(f->units_per_em), static_cast<int>(f->units_per_em));
  const double em = f->units_per_em;
  // Metrics that are missing or have the wrong sign become fractions of the em: with 2048 units,
  // an ascender of 0 gives 1638.4. FreeType's descender is negative below the baseline, so its
  // sign is turned.
  f->ascent = ft->ascender > 0 ? ft->ascender : 0.8 * em;
  f->descent = ft->descender < 0 ? -ft->descender : 0.2 * em;
  f->underline_position = ft->underline_position ? ft->underline_position : -0.1 * em;
  f->underline_thickness = ft->underline_thickness > 0 ? ft->underline_thickness : 0.05 * em;
  f->x_height = 0.5 * em;
  f->strikeout_position = 0.25 * em;
  f->strikeout_thickness = f->underline_thickness;
  // FreeType marks an absent OS/2 table with version 0xFFFF; the x-height field exists only from
  // version 2 on.
  if (auto *os2 = static_cast<TT_OS2 *>(text_libs()->FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    if (os2->sxHeight > 0 && os2->version >= 2) f->x_height = os2->sxHeight;
    if (os2->yStrikeoutSize > 0) f->strikeout_thickness = os2->yStrikeoutSize;
    if (os2->yStrikeoutPosition > 0) f->strikeout_position = os2->yStrikeoutPosition;
  }
  slot = std::move(f);
  return slot.get();
}

// Only the charsets belong to the set; the faces stay with Fonts for later sets.
FontSet::~FontSet() {
  for (Entry &e : entries)
    if (e.charset) text_libs()->FcCharSetDestroy(static_cast<FcCharSet *>(e.charset));
}

void Fonts::trim() {
  if (impl_->sets.size() > kKeptSets) impl_->sets.clear();
}

// Only a request not yet cached uses up a lookup. With none left it becomes the default request,
// which is built without charge if it is new.
FontSet &Fonts::match(const FontRequest &asked, size_t &lookups) {
  auto key_of = [](const FontRequest &r) {
    const std::string_view families = r.families.empty() ? kDefaultFamilies : r.families;
    std::string key(families.substr(0, kFamilies * kFamilyLength));
    // For example, serif at weight 700, italic, normal width ends in a newline and "700 1 100".
    return key + '\n' + std::to_string(r.weight) + ' ' + std::to_string(r.slant) + ' ' + std::to_string(r.stretch);
  };
  FontRequest request = asked;
  std::string key = key_of(request);
  if (!impl_->sets.count(key)) {
    if (lookups == 0) {
      request = FontRequest();
      // The key is made again so that the default set is stored under its own name, not under the
      // refused request's.
      key = key_of(request);
    } else {
      lookups--;
    }
  }
  const std::string_view families = request.families.empty() ? kDefaultFamilies : request.families;
  std::unique_ptr<FontSet> &set = impl_->sets[key];
  if (set) return *set;
  // Stored before fontconfig is asked, so a failure below leaves an empty set that is reused.
  set = std::make_unique<FontSet>();
  set->fonts = this;
  if (!impl_->config) return *set;
  FcPattern *pattern = text_libs()->FcPatternCreate();
  add_families(pattern, families);
  // Fontconfig has its own weight scale, where 400 becomes 80 and 700 becomes 200; its widths are
  // percentages already, so stretch goes in as it is.
  text_libs()->FcPatternAddDouble(pattern, FC_WEIGHT, text_libs()->FcWeightFromOpenTypeDouble(request.weight));
  text_libs()->FcPatternAddInteger(pattern, FC_SLANT,
                      request.slant == 1 ? FC_SLANT_ITALIC : request.slant == 2 ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
  text_libs()->FcPatternAddInteger(pattern, FC_WIDTH, request.stretch);
  text_libs()->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must come before the sort, which expects a pattern completed by them.
  text_libs()->FcConfigSubstitute(impl_->config, pattern, FcMatchPattern);
  text_libs()->FcDefaultSubstitute(pattern);
  FcResult result;
  // FcTrue drops fonts that add no characters to those before them, so the kFallbackFaces places
  // go to useful ones.
  FcFontSet *sorted = text_libs()->FcFontSort(impl_->config, pattern, FcTrue, nullptr, &result);
  text_libs()->FcPatternDestroy(pattern);
  if (!sorted) return *set;
  for (int i = 0; i < sorted->nfont && static_cast<int>(set->entries.size()) < kFallbackFaces; i++) {
    FcChar8 *file = nullptr;
    int index = 0;
    FcCharSet *charset = nullptr;
    FcBool scalable = FcFalse;
    if (text_libs()->FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    if (text_libs()->FcPatternGetBool(sorted->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
    text_libs()->FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
    FontSet::Entry e;
    e.file = reinterpret_cast<const char *>(file);
    e.index = index;
    // The file name is copied and the charset gets its own reference, because sorted is destroyed
    // below. An entry without a charset can be chosen only by primary().
    if (text_libs()->FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch) e.charset = text_libs()->FcCharSetCopy(charset);
    set->entries.push_back(std::move(e));
  }
  text_libs()->FcFontSetDestroy(sorted);
  return *set;
}

// The mutex is taken before the instance is built or returned. It is not recursive, so a thread
// already holding it must not call this again.
Fonts &fonts(std::unique_lock<std::mutex> &lock) {
  static std::mutex mutex;
  lock = std::unique_lock<std::mutex>(mutex);
  static Fonts *instance = new Fonts();  // kept for the life of the process
  return *instance;
}

void append_outline(const Path &outline, const Matrix &m, Path &out) {
  for (const Step &s : outline) {
    Step t = s;
    // All three points are mapped whatever the kind; those a move, line or close does not use are
    // ignored.
    for (Point &p : t.p) p = apply(m, p);
    out.push_back(t);
  }
}

}  // namespace front
