// Opens the font libraries by the names of the ABI the headers describe.
#include "text_libs.h"
#include <dlfcn.h>
#include <type_traits>

namespace front {

namespace {

// A library's handle, opened once; nullptr when it cannot be.
void *open_library(const char *soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

TextLibs *load() {
  void *fc = open_library("libfontconfig.so.1");
  void *ft = open_library("libfreetype.so.6");
  void *hb = open_library("libharfbuzz.so.0");
  if (!fc || !ft || !hb) return nullptr;
  auto *libs = new TextLibs;  // kept for the life of the process, as the libraries are
  bool complete = true;
  auto resolve = [&complete](void *library, const char *name, auto &slot) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
    complete = complete && slot;
  };
#define FRONT_RESOLVE_FC(name) resolve(fc, #name, libs->name);
#define FRONT_RESOLVE_FT(name) resolve(ft, #name, libs->name);
#define FRONT_RESOLVE_HB(name) resolve(hb, #name, libs->name);
  FRONT_FONTCONFIG_FUNCTIONS(FRONT_RESOLVE_FC)
  FRONT_FREETYPE_FUNCTIONS(FRONT_RESOLVE_FT)
  FRONT_HARFBUZZ_FUNCTIONS(FRONT_RESOLVE_HB)
#undef FRONT_RESOLVE_FC
#undef FRONT_RESOLVE_FT
#undef FRONT_RESOLVE_HB
  if (!complete) {
    delete libs;
    return nullptr;
  }
  return libs;
}

}  // namespace

const TextLibs *text_libs() {
  static const TextLibs *libs = load();
  return libs;
}

}  // namespace front
