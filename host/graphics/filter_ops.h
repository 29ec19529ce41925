// The primitives of a filter (RPTAG_BeginFilter) over pictures of premultiplied RGBA bytes.
#pragma once
#include <cstdint>
#include <vector>
#include <graphics/filter.h>
#include "raster.h"

namespace host::gfx {

// A picture over a box of bitmap coordinates: 4 bytes a pixel (red, green, blue,
// opacity), colours premultiplied by the opacity; clear outside its subregion.
struct Image {
  Box box{0, 0, -1, -1};
  Box sub{0, 0, -1, -1};
  bool linear = false;  // its colours are linear light, not sRGB values
  std::vector<uint8_t> px;

  Image() = default;
  explicit Image(const Box &b) : box(b), sub(b), px(size_t(Width()) * size_t(Height()) * 4, 0) {}
  int Width() const { return box.x1 - box.x0 + 1; }
  int Height() const { return box.y1 - box.y0 + 1; }
  uint8_t *At(int x, int y) { return px.data() + (size_t(y - box.y0) * size_t(Width()) + size_t(x - box.x0)) * 4; }
  const uint8_t *At(int x, int y) const {
    return px.data() + (size_t(y - box.y0) * size_t(Width()) + size_t(x - box.x0)) * 4;
  }
};

// A filter program read and checked, then placed over a picture's box.
class FilterChain {
 public:
  // False when the program makes no sense (an unknown kind, an input of no primitive
  // before, values missing or not numbers).
  bool Read(const FilterProgram &program);
  // How far, in pixels, the chain may carry a pixel across x and across y.
  int ReachX() const { return reach_x_; }
  int ReachY() const { return reach_y_; }
  // The subregions and lengths in pixels of the box (bitmap coordinates; dx, dy the
  // RastPort's offset into the bitmap).
  void Place(const Box &box, int dx, int dy);
  // Runs the primitives over the source; result gets the last one's result, as sRGB.
  bool Run(Image &&source, Image &result) const;
  // Whether a primitive reads what lay under the filter, given before Run.
  bool UsesBackground() const { return uses_background_; }
  void Background(Image &&background) { background_ = std::move(background); }

  struct Step {
    ULONG kind = 0, mode = 0;
    bool linear = false;
    ULONG in = 0, in2 = 0;
    float region[4] = {};
    std::vector<float> values;
    Box sub{0, 0, -1, -1};      // placed: bitmap coordinates
    float sx = 1.0f, sy = 1.0f;  // placed: pixels per unit across x and y
    std::vector<ULONG> pixels;   // FPK_IMAGE: its picture, copied
    double placed[4] = {};       // FPK_IMAGE: its picture's rectangle, bitmap coordinates
    float tx = 0.0f, ty = 0.0f;  // placed: the bitmap position of the program's origin
  };

 private:
  float matrix_[4] = {1, 1, 0, 0};
  std::vector<Step> steps_;
  int reach_x_ = 0, reach_y_ = 0;
  bool uses_background_ = false;
  Image background_;
};

// The primitives themselves, exposed for tests: each writes out over in's box.
void GaussianBlur(const Image &in, Image &out, double sx, double sy);
void Offset(const Image &in, Image &out, int dx, int dy);
void Morphology(const Image &in, Image &out, bool dilate, int rx, int ry);
// filter_image.cpp: a picture of width x height premultiplied 0xAARRGGBB pixels stretched
// over the rectangle x0, y0, x1, y1 of bitmap coordinates (each pixel of out takes the
// picture's pixel under its centre), clear elsewhere; sRGB.
void PictureFill(Image &out, const ULONG *pixels, ULONG width, ULONG height, const double rect[4]);
// A convolution of in by a kernel of columns x rows numbers (row by row), its target cell
// (tx, ty), divisor and bias; edge an FPE_; with keep_alpha, the colours unpremultiplied are
// convolved and the opacity kept. unit_x, unit_y: pixels a kernel cell spans (1 or less:
// one pixel), the picture taken that much coarser for the convolution and back again.
struct Convolution {
  int columns = 0, rows = 0, tx = 0, ty = 0;
  const float *kernel = nullptr;
  float divisor = 1, bias = 0;
  ULONG edge = FPE_DUPLICATE;
  bool keep_alpha = false;
  double unit_x = 1, unit_y = 1;
};
void Convolve(const Image &in, Image &out, const Convolution &c);

// Where a program's units lie in the bitmap: (sx x + tx, sy y + ty).
struct Placement {
  double sx = 1, sy = 1, tx = 0, ty = 0;
};
// Light and noise (filter_light.cpp). Each writes over out's box within sub, and reads the
// values that FilterChain::Read checked (FPK_DIFFUSE, FPK_SPECULAR, FPK_TURBULENCE).
void Lighting(const Image &in, Image &out, const Box &sub, bool specular, ULONG light, const float *v,
              const Placement &at, bool linear);
void Turbulence(Image &out, const Box &sub, bool fractal, const float *v, const Placement &at);
// in moved by the map's channels (unpremultiplied), scale in pixels; sampled between pixels.
void Displace(const Image &in, const Image &map, Image &out, double scale_x, double scale_y, int x_channel,
              int y_channel);
// The spacing in pixels of the samples a light's normals are taken from.
int KernelStep(double units, double scale);

// An sRGB value (0 to 1) in linear light.
double ToLinear(double c);

}  // namespace host::gfx
