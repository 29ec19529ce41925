// Gradients from their records.
#include "paint.h"
#include <algorithm>
#include <cmath>

namespace {

// Mixes the four bytes of a and b separately, alpha like the colours. f has to lie within 0 to 1,
// or a byte could overflow into its neighbour: 0x00 and 0x80 at 0.25 give 0x20.
ULONG blend(ULONG a, ULONG b, float f) {
  ULONG out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
    out |= ULONG(std::lround(ca + (cb - ca) * f)) << shift;
  }
  return out;
}

}  // namespace

void Gradient::matrix(float m[6]) const {
  static const float IDENTITY[6] = {1, 0, 0, 1, 0, 0};
  // The matrix follows the points, so it starts at value 4 for linear and 6 for radial. Each
  // element falls back by itself: a linear gradient with only 8 values takes a to d from them and
  // keeps e and f at 0.
  for (ULONG i = 0; i < 6; i++) m[i] = points() + i < num_values ? values[points() + i] : IDENTITY[i];
}

ULONG Gradient::colour_at(float t) const {
  if (!num_stops) return 0;
  if (spread == DDTGS_REPEAT) {
    // Keeps the fraction, for negative t too: -0.25 becomes 0.75.
    t -= std::floor(t);
  } else if (spread == DDTGS_REFLECT) {
    t = std::fabs(t);
    // Folds t into a period of 2, whose second half runs backwards: 3.25 becomes 1.25, then 0.75.
    t -= 2.0f * std::floor(t * 0.5f);
    if (t > 1.0f) t = 2.0f - t;
  }
  // Written as a negation so that NaN also becomes 0.
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // Offsets within 0 to 1 and never below the one before, as the host reads them.
  float before = 0.0f;
  ULONG previous = stops[0].gs_Colour;
  for (ULONG k = 0; k < num_stops; k++) {
    const float o = std::max(before, std::isfinite(stops[k].gs_Offset) ? std::clamp(stops[k].gs_Offset, 0.0f, 1.0f) : 0.0f);
    // Earlier stops all lay at or below t, so before <= t < o and the divisor is above zero. Of
    // stops sharing an offset equal to t, the last gives the colour.
    if (o > t) return k == 0 ? stops[0].gs_Colour : blend(previous, stops[k].gs_Colour, (t - before) / (o - before));
    before = o;
    previous = stops[k].gs_Colour;
  }
  return stops[num_stops - 1].gs_Colour;
}

ULONG Gradient::average() const {
  if (!num_stops) return 0;
  // Each stop weighs the same, whatever its offset.
  double sum[4] = {};
  for (ULONG k = 0; k < num_stops; k++)
    for (int c = 0; c < 4; c++) sum[c] += (stops[k].gs_Colour >> (8 * c)) & 0xFF;
  ULONG out = 0;
  for (int c = 0; c < 4; c++) out |= ULONG(std::lround(sum[c] / num_stops)) << (8 * c);
  return out;
}

GradientPaint Gradient::host_paint(const float pre[6]) const {
  GradientPaint p{};
  p.gp_Kind = kind == DDTGK_RADIAL ? GPK_RADIAL : GPK_LINEAR;
  p.gp_Spread = spread == DDTGS_REFLECT ? GPS_REFLECT : spread == DDTGS_REPEAT ? GPS_REPEAT : GPS_PAD;
  float g[6];
  matrix(g);
  // pre after g: x' = pa (a x + c y + e) + pc (b x + d y + f) + pe, and so on.
  p.gp_Matrix[0] = pre[0] * g[0] + pre[2] * g[1];
  p.gp_Matrix[1] = pre[1] * g[0] + pre[3] * g[1];
  p.gp_Matrix[2] = pre[0] * g[2] + pre[2] * g[3];
  p.gp_Matrix[3] = pre[1] * g[2] + pre[3] * g[3];
  p.gp_Matrix[4] = pre[0] * g[4] + pre[2] * g[5] + pre[4];
  p.gp_Matrix[5] = pre[1] * g[4] + pre[3] * g[5] + pre[5];
  auto value = [&](ULONG i) { return i < num_values ? values[i] : 0.0f; };
  if (p.gp_Kind == GPK_LINEAR) {
    p.gp_X1 = value(0), p.gp_Y1 = value(1), p.gp_X2 = value(2), p.gp_Y2 = value(3);
  } else {
    p.gp_CX = value(0), p.gp_CY = value(1), p.gp_FX = value(2), p.gp_FY = value(3), p.gp_R = value(4),
    p.gp_FR = value(5);
  }
  p.gp_NumStops = num_stops;
  // Points into this gradient, which must outlive the paint and stay unchanged while it is used.
  p.gp_Stops = stops;
  return p;
}

bool PaintRecords::take(const ddtAttr &a) {
  switch (a.ddta_Type) {
    case DDTAT_GRADIENT: {
      const bool outline = (a.ddta_Data & DDTGF_OUTLINE) != 0;
      Gradient &g = slots_[outline ? 1 : 0];
      // Clears the values and stops of the slot's previous gradient, since the records that follow
      // append.
      g = Gradient();
      const ULONG kind = a.ddta_Data & 0xFF, spread = (a.ddta_Data >> 8) & 0xFF;
      g.kind = kind == DDTGK_RADIAL ? DDTGK_RADIAL : DDTGK_LINEAR;
      g.spread = spread == DDTGS_REFLECT || spread == DDTGS_REPEAT ? spread : DDTGS_PAD;
      (outline ? outline_on_ : fill_on_) = true;
      reading_ = outline ? 1 : 0;
      return true;
    }
    case DDTAT_GRADIENTGEOMETRY: {
      Gradient *g = reading_ >= 0 ? &slots_[reading_] : nullptr;
      // Geometry counts only before the first stop; a late or surplus pair is dropped but still
      // reported as taken.
      if (g && g->num_values + 2 <= Gradient::MAX_VALUES && g->num_stops == 0) {
        g->values[g->num_values++] = float_bits(a.ddta_Data);
        g->values[g->num_values++] = float_bits(a.ddta_Data2);
      }
      return true;
    }
    case DDTAT_GRADIENTSTOP: {
      Gradient *g = reading_ >= 0 ? &slots_[reading_] : nullptr;
      if (g && g->num_stops < Gradient::MAX_STOPS) g->stops[g->num_stops++] = {float_bits(a.ddta_Data), a.ddta_Data2};
      return true;
    }
    case DDTAT_COLOURS:
      fill_on_ = outline_on_ = false;
      break;
  }
  // Geometry or stops arriving after this have no slot and are ignored until the next
  // DDTAT_GRADIENT.
  reading_ = -1;
  return false;
}
