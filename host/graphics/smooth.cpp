// Smooth edges: coverage anti-aliasing for bitmaps with BMF_ANTIALIAS.
//
// Coverage. Every pixel row is sampled on kSub sub-rows; on each, the crossings of the
// polygon edges are exact in x and the even-odd spans between them add the share of each
// pixel they cover. A pixel's coverage is the mean over its sub-rows, so it is exact
// across a row and in steps of 1/kSub down a column. Two shapes that share an edge get
// the same crossings from it and so cover complementary shares of its pixels.
//
// Blending without seams. Blending each shape's share over what is there lets the paper
// show through where two shapes meet (two halves leave a quarter of it). So the top byte
// of a pixel keeps the share of it that shapes have covered since it was last covered
// whole (0xFF: covered whole, as by the paper). A shape then blends with its share of
// what is still uncovered: a pixel covered half by one shape and half by the next holds
// no paper at all, and one colour meeting itself gives that colour exactly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "raster.h"

namespace host::gfx {

namespace {

constexpr int kSub = 16;  // sub-rows sampled per pixel row

struct EdgeF {
  float yTop, yBot;  // the edge spans yTop <= y < yBot
  float x0, y0;      // its upper end
  float dxdy;
};

struct Scratch {
  std::vector<EdgeF> edges;
  std::vector<const EdgeF *> active;
  std::vector<float> xs;
  std::vector<float> share;  // partial coverage of the row, per pixel
  std::vector<float> runs;   // whole pixels of the row, as differences
  std::vector<uint8_t> alpha;
};

inline ULONG Mix(ULONG under, ULONG colour, unsigned a) {
  const unsigned b = 255 - a;
  auto ch = [&](int shift) {
    return (((under >> shift) & 0xFF) * b + ((colour >> shift) & 0xFF) * a + 127) / 255;
  };
  return ch(16) << 16 | ch(8) << 8 | ch(0);
}

// Covers a share a (1..254 of 255) of the pixel with colour (0x00RRGGBB).
inline ULONG Cover(ULONG pixel, ULONG colour, unsigned a) {
  const unsigned covered = pixel >> 24;
  if (covered == 255) return ULONG(a) << 24 | Mix(pixel, colour, a);
  // What lies under the earlier shares shows in the rest of the pixel only: the new share
  // takes its part of that rest.
  const unsigned rest = 255 - covered;
  const unsigned weight = a >= rest ? 255 : (a * 255 + rest / 2) / rest;
  const unsigned total = covered + a >= 255 ? 255 : covered + a;
  return ULONG(total) << 24 | Mix(pixel, colour, weight);
}

// Adds the span xa..xb of one sub-row to the row's coverage, within columns lo..hi.
inline void AddSpan(Scratch &s, float xa, float xb, int lo, int hi, int &minx, int &maxx) {
  xa = std::max(xa, float(lo));
  xb = std::min(xb, float(hi + 1));
  if (!(xb > xa)) return;
  const int ia = int(std::floor(xa)), ib = std::min(int(std::floor(xb)), hi + 1);
  minx = std::min(minx, ia);
  maxx = std::max(maxx, std::min(ib, hi));
  if (ia == ib) {
    s.share[ia - lo] += xb - xa;
    return;
  }
  s.share[ia - lo] += float(ia + 1) - xa;
  s.runs[ia + 1 - lo] += 1.0f;
  s.runs[ib - lo] -= 1.0f;
  if (ib <= hi) s.share[ib - lo] += xb - float(ib);
}

}  // namespace

void FillSmooth(const Target &t, const PointF *points, const int *ends, int polygons, ULONG pixel) {
  if (t.Empty()) return;
  thread_local Scratch s;
  s.edges.clear();
  for (int p = 0, start = 0; p < polygons; start = ends[p++]) {
    for (int i = start; i < ends[p]; i++) {
      PointF a = points[i], b = points[i + 1 < ends[p] ? i + 1 : start];
      if (a.y == b.y || !std::isfinite(a.x + a.y + b.x + b.y)) continue;
      if (a.y > b.y) std::swap(a, b);
      s.edges.push_back({a.y, b.y, a.x, a.y, (b.x - a.x) / (b.y - a.y)});
    }
  }
  if (s.edges.empty()) return;
  std::sort(s.edges.begin(), s.edges.end(), [](const EdgeF &a, const EdgeF &b) { return a.yTop < b.yTop; });
  float bottom = s.edges.front().yBot;
  for (const EdgeF &e : s.edges) bottom = std::max(bottom, e.yBot);

  const Box &clip = t.Bounds();
  const int lo = clip.x0, hi = clip.x1;
  const size_t width = size_t(hi - lo + 2);
  if (s.share.size() < width) {
    s.share.assign(width, 0.0f);
    s.runs.assign(width, 0.0f);
    s.alpha.assign(width, 0);
  }
  const int yLast = std::min(int(std::ceil(bottom)) - 1, clip.y1);
  int y = std::max(int(std::floor(s.edges.front().yTop)), clip.y0);
  const ULONG colour = pixel & 0x00FFFFFFu, solid = colour | 0xFF000000u;

  s.active.clear();
  size_t next = 0;
  for (; y <= yLast; y++) {
    const float rowEnd = float(y + 1);
    while (next < s.edges.size() && s.edges[next].yTop < rowEnd) {
      if (s.edges[next].yBot > float(y)) s.active.push_back(&s.edges[next]);
      next++;
    }
    std::erase_if(s.active, [y](const EdgeF *e) { return e->yBot <= float(y); });
    if (s.active.empty()) {
      if (next == s.edges.size()) break;
      y = std::max(y, int(std::floor(s.edges[next].yTop)) - 1);  // skip rows without edges
      continue;
    }
    int minx = hi + 1, maxx = lo - 1;
    for (int k = 0; k < kSub; k++) {
      const float ys = float(y) + (float(k) + 0.5f) / float(kSub);
      s.xs.clear();
      for (const EdgeF *e : s.active)
        if (e->yTop <= ys && ys < e->yBot) s.xs.push_back(e->x0 + (ys - e->y0) * e->dxdy);
      if (s.xs.size() < 2) continue;
      std::sort(s.xs.begin(), s.xs.end());
      for (size_t i = 0; i + 1 < s.xs.size(); i += 2) AddSpan(s, s.xs[i], s.xs[i + 1], lo, hi, minx, maxx);
    }
    if (minx > maxx) continue;
    float run = 0.0f;
    for (int x = minx; x <= maxx; x++) {
      run += s.runs[x - lo];
      const float c = (run + s.share[x - lo]) * (255.0f / kSub);
      s.runs[x - lo] = s.share[x - lo] = 0.0f;
      s.alpha[x - lo] = uint8_t(c >= 254.5f ? 255 : c <= 0.5f ? 0 : int(c + 0.5f));
    }
    s.runs[maxx + 1 - lo] = 0.0f;
    t.ForEachPart(y, minx, maxx, [&](ULONG *row, int a, int b) {
      for (int x = a; x <= b; x++) {
        const unsigned al = s.alpha[x - lo];
        if (al == 255) row[x] = solid;
        else if (al) row[x] = Cover(row[x], colour, al);
      }
    });
  }
}

void LineSmooth(const Target &t, int x0, int y0, int x1, int y1, ULONG pixel) {
  const float dx = float(x1 - x0), dy = float(y1 - y0);
  const float len = std::sqrt(dx * dx + dy * dy);
  // Half a pixel along the line and across it; a point gets a pixel-sized square.
  const float ux = len > 0 ? 0.5f * dx / len : 0.5f, uy = len > 0 ? 0.5f * dy / len : 0.0f;
  const PointF quad[4] = {{x0 - ux - uy, y0 - uy + ux},
                          {x1 + ux - uy, y1 + uy + ux},
                          {x1 + ux + uy, y1 + uy - ux},
                          {x0 - ux + uy, y0 - uy - ux}};
  const int ends[1] = {4};
  FillSmooth(t, quad, ends, 1, pixel);
}

}  // namespace host::gfx
