// The font libraries (fontconfig, FreeType and HarfBuzz), opened when a document first has
// text rather than when the class is loaded: together with what they pull in (GLib,
// Graphite, Brotli, PCRE) they are a third of the start-up of a process that draws a
// drawing without text. Calls go through a table of their functions, resolved once.
#pragma once
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

namespace front {

#define FRONT_FONTCONFIG_FUNCTIONS(X)                                                                             \
  X(FcInitLoadConfigAndFonts) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternAddString) X(FcPatternAddInteger) \
  X(FcPatternAddDouble) X(FcPatternAddBool) X(FcPatternGetString) X(FcPatternGetInteger) X(FcPatternGetBool)      \
  X(FcPatternGetCharSet) X(FcWeightFromOpenTypeDouble) X(FcConfigSubstitute) X(FcDefaultSubstitute)             \
  X(FcFontSort) X(FcFontSetDestroy) X(FcCharSetHasChar) X(FcCharSetCopy) X(FcCharSetDestroy)
#define FRONT_FREETYPE_FUNCTIONS(X) \
  X(FT_Init_FreeType) X(FT_New_Face) X(FT_Done_Face) X(FT_Load_Glyph) X(FT_Outline_Decompose) X(FT_Get_Sfnt_Table)
#define FRONT_HARFBUZZ_FUNCTIONS(X)                                                                                 \
  X(hb_blob_create_from_file) X(hb_blob_destroy) X(hb_face_create) X(hb_face_destroy) X(hb_font_create)            \
  X(hb_font_set_scale) X(hb_font_get_glyph_h_advance) X(hb_buffer_create) X(hb_buffer_destroy)                     \
  X(hb_buffer_add_codepoints) X(hb_buffer_set_script) X(hb_buffer_set_direction)                                   \
  X(hb_buffer_guess_segment_properties) X(hb_buffer_get_glyph_infos) X(hb_buffer_get_glyph_positions) X(hb_shape) \
  X(hb_feature_from_string) X(hb_unicode_funcs_get_default) X(hb_unicode_general_category) X(hb_unicode_script)    \
  X(hb_script_get_horizontal_direction)

struct TextLibs {
#define FRONT_TEXT_FUNCTION(name) decltype(&::name) name = nullptr;
  FRONT_FONTCONFIG_FUNCTIONS(FRONT_TEXT_FUNCTION)
  FRONT_FREETYPE_FUNCTIONS(FRONT_TEXT_FUNCTION)
  FRONT_HARFBUZZ_FUNCTIONS(FRONT_TEXT_FUNCTION)
#undef FRONT_TEXT_FUNCTION
};

// The libraries' functions, opened on the first call (thread-safe); nullptr when a library
// or one of its functions cannot be found, and then no text can be drawn.
const TextLibs *text_libs();

}  // namespace front
