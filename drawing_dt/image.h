// Image records (DDTAT_IMAGE, DDTAT_IMAGEGEOMETRY, DDTAT_IMAGEPIXELS) read into an image,
// for every walk of the records: drawing, and saving as DR2D and as SVG.
#pragma once
#include <vector>
#include <datatypes/drawingclass.h>
#include "geometry.h"

class ImageRecords {
 public:
  enum Take { NOT_IMAGE, READING, COMPLETE };
  // Takes an attribute record: NOT_IMAGE for a record of another kind, COMPLETE when it was
  // the last pixel record of the image (its pixels all come), READING otherwise.
  Take take(const ddtAttr &a);
  // An image begun and not yet complete (its pixel records cut short).
  bool open() const { return open_; }
  // Ends the image being read, complete or not; false when it has no pixels to draw.
  bool finish();

  // After finish(): the pixels present, their rows (of width pixels; a row cut short counts
  // as missing), the placement and the part drawn, clipped to the rows present.
  ULONG width() const { return width_; }
  ULONG rows() const { return rows_; }
  bool pixelated() const { return pixelated_; }
  const ULONG *pixels() const { return argb_.data(); }
  // Drawing units of the image's pixel (x, y): matrix {a, b, c, d, e, f}.
  const float *matrix() const { return geometry_; }
  // The part drawn: x0, y0, x1, y1 in pixels of the image.
  const float *part() const { return part_; }
  // The corners of the part drawn, in drawing units, in order round it.
  void corners(FPoint out[4]) const;
  // The pixels of the part drawn averaged, 0xAARRGGBB not premultiplied (0 for none).
  ULONG average() const;

 private:
  bool open_ = false;
  ULONG width_ = 0, height_ = 0, rows_ = 0;
  bool pixelated_ = false;
  float geometry_[6] = {};
  float part_[4] = {};
  ULONG values_ = 0;
  std::vector<ULONG> argb_;
  size_t expected_ = 0;  // pixels the header announced
};

// An image's pixels (premultiplied 0xAARRGGBB, rows of width) as a PNG file in memory,
// colours no longer premultiplied; false when libpng fails or memory runs out.
bool encode_png(const ULONG *argb, ULONG width, ULONG height, std::vector<unsigned char> &out);
