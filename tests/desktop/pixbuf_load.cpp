// A small GdkPixbuf program, as any desktop program opens pictures:
//   pixbuf_load FILE [W H] [-o OUT.png]  loads FILE (at W x H), prints "W H", saves it
//   pixbuf_load --same A B              exit 0 when the two pictures have the same pixels,
//                                       opacity included
//   pixbuf_load --near A B PERCENT      exit 0 when at most PERCENT of their pixels differ
//                                       clearly (more than a quarter of the range in a colour
//                                       or in opacity)
//   pixbuf_load --type FILE             prints the content type the desktop gives FILE
//   pixbuf_load --apps TYPE             prints the applications the desktop offers for files
//                                       of the content type TYPE, one desktop entry a line
// A failed load prints "error: ..." and exits 1.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static GdkPixbuf *load(const char *name, int width, int height) {
  GError *error = nullptr;
  GdkPixbuf *p = width > 0 ? gdk_pixbuf_new_from_file_at_scale(name, width, height, FALSE, &error)
                           : gdk_pixbuf_new_from_file(name, &error);
  if (!p) {
    std::printf("error: %s\n", error ? error->message : "no picture and no message");
    if (error) g_error_free(error);
  }
  return p;
}

// Whether at most `percent` of the pixels differ by more than `tolerance` in a colour or
// in their opacity (a picture without alpha is opaque).
static bool similar(GdkPixbuf *a, GdkPixbuf *b, int tolerance, double percent) {
  const int w = gdk_pixbuf_get_width(a), h = gdk_pixbuf_get_height(a);
  if (w != gdk_pixbuf_get_width(b) || h != gdk_pixbuf_get_height(b)) {
    std::printf("sizes differ\n");
    return false;
  }
  const int na = gdk_pixbuf_get_n_channels(a), nb = gdk_pixbuf_get_n_channels(b);
  long differ = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const guchar *pa = gdk_pixbuf_read_pixels(a) + y * gdk_pixbuf_get_rowstride(a) + x * na;
      const guchar *pb = gdk_pixbuf_read_pixels(b) + y * gdk_pixbuf_get_rowstride(b) + x * nb;
      for (int c = 0; c < 4; c++)
        if (std::abs((c < na ? pa[c] : 255) - (c < nb ? pb[c] : 255)) > tolerance) {
          if (differ++ == 0 && tolerance == 0) std::printf("first difference at %d,%d\n", x, y);
          break;
        }
    }
  const double share = 100.0 * (double)differ / ((double)w * h);
  std::printf("%.2f%% of the pixels differ\n", share);
  return share <= percent;
}

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--type") == 0) {
    gchar *data = nullptr;
    gsize size = 0;
    g_file_get_contents(argv[2], &data, &size, nullptr);
    gchar *type = g_content_type_guess(argv[2], (const guchar *)data, size, nullptr);
    std::printf("%s\n", type);
    g_free(type);
    g_free(data);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--apps") == 0) {
    GList *apps = g_app_info_get_all_for_type(argv[2]);
    for (GList *a = apps; a; a = a->next) std::printf("%s\n", g_app_info_get_id(G_APP_INFO(a->data)));
    g_list_free_full(apps, g_object_unref);
    return 0;
  }
  const bool same = argc == 4 && std::strcmp(argv[1], "--same") == 0;
  if (same || (argc == 5 && std::strcmp(argv[1], "--near") == 0)) {
    GdkPixbuf *a = load(argv[2], 0, 0), *b = load(argv[3], 0, 0);
    const bool alike = a && b && (same ? similar(a, b, 0, 0.0) : similar(a, b, 64, std::atof(argv[4])));
    if (a) g_object_unref(a);
    if (b) g_object_unref(b);
    return alike ? 0 : 1;
  }
  const char *out = nullptr;
  if (argc >= 4 && std::strcmp(argv[argc - 2], "-o") == 0) {
    out = argv[argc - 1];
    argc -= 2;
  }
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: pixbuf_load FILE [W H] [-o OUT.png] | --same A B | --near A B PERCENT | --type FILE | --apps TYPE\n");
    return 2;
  }
  GdkPixbuf *p = load(argv[1], argc == 4 ? std::atoi(argv[2]) : 0, argc == 4 ? std::atoi(argv[3]) : 0);
  if (!p) return 1;
  std::printf("%d %d\n", gdk_pixbuf_get_width(p), gdk_pixbuf_get_height(p));
  bool ok = !out || gdk_pixbuf_save(p, out, "png", nullptr, nullptr);
  g_object_unref(p);
  return ok ? 0 : 1;
}
