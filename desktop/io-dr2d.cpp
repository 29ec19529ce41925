// A gdk-pixbuf loader module for IFF DR2D drawings, so that every program that opens
// pictures through GdkPixbuf opens DR2D files. Like any application of the class libraries
// it opens the file through datatypes, lays the drawing out at the size the program asks
// for and lets the drawing class draw it into a bitmap. Like drawdt, it draws as the
// document means it (holes, line widths) with smooth edges, edge to edge, band by band, on
// a transparent ground: the picture has alpha.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <datatypes/datatypes.h>
#include <datatypes/drawingclass.h>
#include <dos/dos.h>
#include <graphics/gfx.h>
#include <host/host.h>
#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>
#include <interfaces/graphics.h>
#include <interfaces/intuition.h>
#include <interfaces/layers.h>
#include <intuition/gadgetclass.h>

#include "bands.h"
#include "drawing_object.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A drawing is at most this big in the file, and drawn into at most this many pixels.
constexpr guint MAX_FILE_SIZE = 256u << 20;
constexpr long MAX_SIDE = 32767;  // the drawing calls' 16-bit coordinates
constexpr long MAX_PIXELS = 1L << 26;
// Pixels of the bitmap of a band: the picture is drawn a band of rows at a time.
constexpr long BAND_PIXELS = 4L << 20;

struct Context {
  GdkPixbufModuleSizeFunc size_func;
  GdkPixbufModulePreparedFunc prepared_func;
  GdkPixbufModuleUpdatedFunc updated_func;
  gpointer user_data;
  GByteArray *data;
};

gboolean fail(GError **error, int code, const std::string &text) {
  g_set_error_literal(error, GDK_PIXBUF_ERROR, code, text.c_str());
  return FALSE;
}

// The folder that holds datatypes/ with the class libraries: the first folder above this
// module that has them (the build's folder, or lib/ of the installation prefix).
std::string library_folder() {
  Dl_info info = {};
  char real[PATH_MAX];
  // Through a link (a system loader folder pointing here) to the module's own place.
  if (dladdr(reinterpret_cast<void *>(&library_folder), &info) && info.dli_fname &&
      realpath(info.dli_fname, real)) {
    std::string dir = real;
    for (int up = 0; up < 5; up++) {
      const size_t slash = dir.rfind('/');
      if (slash == std::string::npos) break;
      dir.erase(slash);
      if (access((dir + "/datatypes/drawing.datatype").c_str(), R_OK) == 0) return dir;
    }
  }
  return DRAWDT_INSTALL_LIBDIR;
}

// The file's bytes as a file name that datatypes can open: an anonymous memory file.
struct MemoryFile {
  int fd = -1;
  std::string name;
  bool create(const guint8 *bytes, size_t size) {
    fd = memfd_create("dr2d", MFD_CLOEXEC);
    if (fd < 0) return false;
    for (size_t done = 0; done < size;) {
      const ssize_t n = ::write(fd, bytes + done, size - done);
      if (n <= 0) return false;
      done += (size_t)n;
    }
    name = "/proc/self/fd/" + std::to_string(fd);
    return true;
  }
  ~MemoryFile() {
    if (fd >= 0) ::close(fd);
  }
};

std::string reason(LONG code) {
  switch (code) {
    case ERROR_NO_FREE_STORE: return "out of memory";
    case DTERROR_UNKNOWN_DATATYPE: return "not a drawing";
    case DTERROR_INVALID_DATA: return "invalid data";
    default: return "error " + std::to_string(code);
  }
}

guint32 big_endian(const guint8 *p) { return (guint32)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The drawing class keeps what it could read of a damaged file, as the platform does; a
// picture viewer should say that the file is damaged instead. A FORM or a chunk that runs
// past the end of the file has been cut short.
bool whole_iff(const guint8 *bytes, guint size) {
  const guint64 end = 8 + (guint64)big_endian(bytes + 4);
  if (end > size) return false;
  for (guint64 at = 12; at < end;) {
    if (at + 8 > end) return false;
    const guint64 length = big_endian(bytes + at + 4);
    at += 8 + length + (length & 1);
    if (at > end + (length & 1)) return false;  // the last chunk's pad byte may be missing
  }
  return true;
}

// Opens, lays out and draws the drawing, and hands the picture to gdk-pixbuf.
gboolean load_drawing(Context *c, GError **error) {
  const guint8 *bytes = c->data->data;
  const guint size = c->data->len;
  if (size < 12 || std::memcmp(bytes, "FORM", 4) != 0 || std::memcmp(bytes + 8, "DR2D", 4) != 0)
    return fail(error, GDK_PIXBUF_ERROR_UNKNOWN_TYPE, "not an IFF DR2D drawing");
  if (!whole_iff(bytes, size)) return fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "the DR2D file is cut short");

  static const std::string folder = library_folder();
  host::SetLibraryPath(folder);

  Session l;
  std::string why;
  if (!l.open(why)) return fail(error, GDK_PIXBUF_ERROR_FAILED, "cannot open the drawing libraries in " + folder);
  MemoryFile file;
  if (!file.create(bytes, size)) return fail(error, GDK_PIXBUF_ERROR_FAILED, "cannot hold the drawing in memory");

  l.IDOS->SetIoErr(0);
  Object *o = l.IDataTypes->NewDTObject(file.name.c_str(), DDTA_Faithful, TRUE, TAG_END);
  if (!o) return fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "not a readable DR2D drawing: " + reason(l.IDOS->IoErr()));

  gboolean ok = TRUE;
  IPTR nominalW = 0, nominalH = 0;
  l.IDataTypes->GetDTAttrs(o, DTA_NominalHoriz, &nominalW, DTA_NominalVert, &nominalH, TAG_END);
  int width = (int)(LONG)nominalW, height = (int)(LONG)nominalH;
  if (width <= 0 || height <= 0) {
    ok = fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "the DR2D drawing has no size");
  } else {
    if (c->size_func) c->size_func(&width, &height, c->user_data);
    if (width > 0 && height > 0) {  // zero: the program wanted only the size
      GdkPixbuf *pixbuf = nullptr;
      OwnPaper paper(l);
      if (width > MAX_SIDE || height > MAX_SIDE || (long)width * height > MAX_PIXELS) {
        ok = fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "the picture asked for is too big");
      } else if (!(pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height)) ||
                 !paper.prepare(o, Ground{0x000000, 0}, true)) {
        ok = fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "out of memory for the picture");
      } else {
        // On a transparent ground, as drawdt render makes its pictures: what the drawing
        // leaves uncovered shows what the program puts the picture on.
        paper.layout(o, width, height, 0, 0);
        guchar *rows = gdk_pixbuf_get_pixels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const long bandRows = std::max(1L, std::min<long>(height, BAND_PIXELS / width));
        bool outOfMemory = false;
        draw_bands_in_order(l, o, paper, width, height, bandRows, false,
                            [&](const uint32_t *pixels, long top, long n, size_t perRow) {
                              for (long y = 0; y < n; y++) {
                                const uint32_t *src = pixels + (size_t)y * perRow;
                                guchar *dst = rows + (size_t)(top + y) * stride;
                                for (int x = 0; x < width; x++, dst += 4) {
                                  dst[0] = (guchar)(src[x] >> 16);
                                  dst[1] = (guchar)(src[x] >> 8);
                                  dst[2] = (guchar)src[x];
                                  dst[3] = (guchar)(src[x] >> 24);
                                }
                              }
                              return true;
                            },
                            &outOfMemory);
        if (outOfMemory) {
          ok = fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "out of memory for the picture");
        } else {
          if (c->prepared_func) c->prepared_func(pixbuf, nullptr, c->user_data);
          if (c->updated_func) c->updated_func(pixbuf, 0, 0, width, height, c->user_data);
        }
      }
      if (pixbuf) g_object_unref(pixbuf);
    }
  }
  l.IDataTypes->DisposeDTObject(o);
  return ok;
}

gpointer begin_load(GdkPixbufModuleSizeFunc size_func, GdkPixbufModulePreparedFunc prepared_func,
                    GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data, GError **) {
  auto *c = g_new0(Context, 1);
  *c = {size_func, prepared_func, updated_func, user_data, g_byte_array_new()};
  return c;
}

gboolean load_increment(gpointer context, const guchar *buf, guint size, GError **error) {
  auto *c = static_cast<Context *>(context);
  if (size > MAX_FILE_SIZE - c->data->len)
    return fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "the DR2D file is too big");
  g_byte_array_append(c->data, buf, size);
  return TRUE;
}

gboolean stop_load(gpointer context, GError **error) {
  auto *c = static_cast<Context *>(context);
  const gboolean ok = load_drawing(c, error);
  g_byte_array_unref(c->data);
  g_free(c);
  return ok;
}

}  // namespace

MODULE_EXPORT void fill_vtable(GdkPixbufModule *module) {
  module->begin_load = begin_load;
  module->stop_load = stop_load;
  module->load_increment = load_increment;
}

MODULE_EXPORT void fill_info(GdkPixbufFormat *info) {
  static GdkPixbufModulePattern signature[] = {
      {(char *)"FORM    DR2D", (char *)"    xxxx    ", 100},
      {nullptr, nullptr, 0},
  };
  static const gchar *mime_types[] = {"image/x-dr2d", nullptr};
  static const gchar *extensions[] = {"dr2d", nullptr};
  info->name = (gchar *)"dr2d";
  info->signature = signature;
  info->description = (gchar *)"IFF DR2D structured drawing";
  info->mime_types = (gchar **)mime_types;
  info->extensions = (gchar **)extensions;
  info->flags = GDK_PIXBUF_FORMAT_SCALABLE;
  info->license = (gchar *)"";
}
