/* drawdt: drawings (SVG documents, IFF DR2D files) opened, measured, drawn into pixels and
 * saved, through the drawing datatypes. The library opens and closes the class libraries
 * itself; it finds them in the "datatypes" folder beside itself (lib/datatypes of its
 * install, wherever the install was moved).
 *
 *   drawdt_drawing *d;
 *   if (drawdt_open_file("kite.svg", DRAWDT_DEFAULT, &d) == DRAWDT_OK) {
 *     drawdt_save(d, "kite.png", DRAWDT_PNG, 640, 0);
 *     drawdt_close(d);
 *   }
 *
 * Every call that can fail returns DRAWDT_OK (0) or an error code; drawdt_strerror gives the
 * code's words and drawdt_last_error the message of the calling thread's last failure, with
 * the file or folder it concerns.
 *
 * Threads: the calls are safe from any thread. Different drawings may be opened, drawn and
 * saved at the same time in different threads; calls on one drawing from several threads
 * take turns (each waits for the one before). */
#ifndef DRAWDT_DRAWDT_H
#define DRAWDT_DRAWDT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An open drawing. */
typedef struct drawdt_drawing drawdt_drawing;

/* Results. */
enum drawdt_error {
  DRAWDT_OK = 0,
  DRAWDT_ERROR_ARGUMENT = 1,  /* a null pointer, an unknown format or a size out of range */
  DRAWDT_ERROR_MEMORY = 2,    /* out of memory */
  DRAWDT_ERROR_NOT_FOUND = 3, /* no such file */
  DRAWDT_ERROR_READ = 4,      /* the file cannot be read (protected, a folder) */
  DRAWDT_ERROR_KIND = 5,      /* neither an SVG document nor an IFF DR2D file */
  DRAWDT_ERROR_INVALID = 6,   /* an SVG document or DR2D file that cannot be read */
  DRAWDT_ERROR_WRITE = 7,     /* the output could not be written (the disk is full, ...) */
  DRAWDT_ERROR_LIBRARY = 8    /* the class libraries cannot be found or opened */
};

/* The words for an error code ("no such file"); never NULL. */
const char *drawdt_strerror(int error);
/* The message of the last call of this thread that failed ("kite.svg: no such file"), ""
 * when none has; valid until this thread's next failing call. */
const char *drawdt_last_error(void);

/* How a drawing is read and drawn. DRAWDT_DEFAULT: as its document means it (holes kept
 * open, outlines as wide as the drawing says, translucent shapes blended, smooth edges,
 * the drawing filling the picture edge to edge). DRAWDT_CLASSIC: the platform's own
 * drawing (each closed outline filled on its own, one-pixel outlines, no smoothing, the
 * picture's last column and row left white). It is chosen when a drawing is opened,
 * because the loaders read a document differently for each. */
enum drawdt_mode { DRAWDT_DEFAULT = 0, DRAWDT_CLASSIC = 1 };

/* Opens a drawing from a file, recognised by its content. On success *drawing is the
 * drawing, to be closed with drawdt_close; on failure it is NULL. */
int drawdt_open_file(const char *path, int mode, drawdt_drawing **drawing);
/* Opens a drawing from size bytes in memory (copied: the caller may free them at once). */
int drawdt_open_memory(const void *bytes, size_t size, int mode, drawdt_drawing **drawing);
/* Closes a drawing; NULL is ignored. */
void drawdt_close(drawdt_drawing *drawing);

/* The drawing's bounds, in drawing units, and their width and height (right - left,
 * bottom - top). */
void drawdt_bounds(const drawdt_drawing *drawing, float *left, float *top, float *right, float *bottom);
void drawdt_size(const drawdt_drawing *drawing, float *width, float *height);
/* The drawing's own size in pixels, as its document gives it (0 x 0 when it gives none).
 * Rendering and saving at width 0 and height 0 use it. */
void drawdt_pixel_size(const drawdt_drawing *drawing, int *width, int *height);
/* What the document holds that is not drawn, as one line for people ("2 text elements"),
 * or NULL when everything is drawn; valid while the drawing is open. */
const char *drawdt_not_drawn(const drawdt_drawing *drawing);
/* 1 when the file ended before the drawing did (a damaged DR2D file: the drawing holds what
 * was there), else 0. */
int drawdt_cut_short(const drawdt_drawing *drawing);

/* Draws the drawing into a picture of width x height pixels, filling it (on white), into
 * rgba: 4 bytes a pixel, red, green, blue and alpha (255), rows stride bytes apart (0:
 * width * 4). Width and height run from 1 to 32767; a width or height of 0 is taken from
 * the other in the drawing's proportions, both 0 give the drawing's own size (and fail
 * with DRAWDT_ERROR_ARGUMENT when it has none), so the caller's buffer must be for that
 * size: drawdt_picture_size tells it. */
int drawdt_render(drawdt_drawing *drawing, unsigned char *rgba, int width, int height, size_t stride);
/* The picture size that width and height (each 0 or more) stand for, as drawdt_render and
 * drawdt_save take them. */
int drawdt_picture_size(const drawdt_drawing *drawing, int *width, int *height);
/* Draws the drawing into a picture of width x height (both given) at a scale and offset:
 * the point (x, y) of the drawing lands on the pixel position (x * transform[0] +
 * transform[2], y * transform[1] + transform[3]). The scales must be above 0; the drawing
 * is drawn into whole pixels (the box it covers is rounded to them), and what falls
 * outside the picture is cut off. The rest of the picture is white. */
int drawdt_render_transform(drawdt_drawing *drawing, unsigned char *rgba, int width, int height, size_t stride,
                            const float transform[4]);

/* Kinds of output. DR2D: IFF DR2D laid out at the picture size. SVG: an SVG 1.1 document
 * in drawing units (the size is not used). PNG: the picture, 8-bit RGB. */
enum drawdt_format { DRAWDT_DR2D = 1, DRAWDT_SVG = 2, DRAWDT_PNG = 3 };

/* Saves the drawing at a picture size (as drawdt_render takes it) into the file at path.
 * The file is written beside its name and moved into place when complete: a failure leaves
 * an existing file as it was. */
int drawdt_save(drawdt_drawing *drawing, const char *path, int format, int width, int height);
/* The same into memory: *bytes (to be freed with drawdt_free) holds *size bytes. */
int drawdt_save_memory(drawdt_drawing *drawing, int format, int width, int height, void **bytes, size_t *size);
void drawdt_free(void *bytes);

/* The folder holding the class libraries that this library uses (its "datatypes" folder's
 * parent); valid for the life of the process. */
const char *drawdt_library_folder(void);

#ifdef __cplusplus
}
#endif

#endif
