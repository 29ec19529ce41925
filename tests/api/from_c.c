/* The C API used from C: opens a drawing, draws it at its own size and saves it as DR2D
 * into memory. Returns 0, or the step that failed. */
#include <stdlib.h>
#include <drawdt/drawdt.h>

int drawdt_from_c(const char *path, int *width, int *height, unsigned char *corner) {
  drawdt_drawing *d = NULL;
  if (drawdt_open_file(path, DRAWDT_DEFAULT, &d) != DRAWDT_OK) return 1;
  int status = 0;
  *width = 0, *height = 0;
  if (drawdt_picture_size(d, width, height) != DRAWDT_OK) status = 2;
  unsigned char *rgba = status ? NULL : malloc((size_t)*width * (size_t)*height * 4);
  if (!status && (!rgba || drawdt_render(d, rgba, 0, 0, 0) != DRAWDT_OK)) status = 3;
  if (!status)
    for (int i = 0; i < 4; i++) corner[i] = rgba[i];
  void *bytes = NULL;
  size_t size = 0;
  if (!status && drawdt_save_memory(d, DRAWDT_DR2D, 0, 0, &bytes, &size) != DRAWDT_OK) status = 4;
  if (!status && size < 12) status = 5;
  drawdt_free(bytes);
  free(rgba);
  drawdt_close(d);
  return status;
}
