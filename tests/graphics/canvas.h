// A bitmap with a RastPort ready for area fills, reached through the interfaces.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <host/host.h>
#include <interfaces/graphics.h>
#include <interfaces/layers.h>

struct Interfaces {
  GraphicsIFace *gfx = reinterpret_cast<GraphicsIFace *>(host::MakeGraphicsMain(nullptr));
  LayersIFace *layers = reinterpret_cast<LayersIFace *>(host::MakeLayersMain(nullptr));
  ~Interfaces() {
    std::free(gfx);
    std::free(layers);
  }
};

inline constexpr ULONG kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

struct Canvas {
  explicit Canvas(int w, int h, WORD maxVectors = 100) : width(w), height(h), vectors(5 * maxVectors) {
    bm = g->AllocBitMap(w, h);
    g->InitRastPort(&rp);
    rp.BitMap = bm;
    g->InitArea(&area, vectors.data(), maxVectors);
    g->InitTmpRas(&tmp, raster.data(), LONG(raster.size()));
    rp.AreaInfo = &area;
    rp.TmpRas = &tmp;
  }
  ~Canvas() { g->FreeBitMap(bm); }

  ULONG At(int x, int y) const { return bm->Pixels[y * width + x]; }
  int Count(ULONG pixel) const {
    int n = 0;
    for (int i = 0; i < width * height; i++) n += bm->Pixels[i] == pixel;
    return n;
  }
  // Fills one polygon of (x, y) pairs in the given colour.
  void Polygon(RastPort *port, const std::vector<int> &xy, ULONG colour) {
    g->SetRPAttrs(port, RPTAG_APenColor, colour, TAG_END);
    g->AreaMove(port, xy[0], xy[1]);
    for (size_t i = 2; i < xy.size(); i += 2) g->AreaDraw(port, xy[i], xy[i + 1]);
    EXPECT_EQ(g->AreaEnd(port), 0);
  }
  void Polygon(const std::vector<int> &xy, ULONG colour) { Polygon(&rp, xy, colour); }

  Interfaces ifaces;
  GraphicsIFace *g = ifaces.gfx;
  int width, height;
  std::vector<BYTE> vectors;
  std::vector<BYTE> raster = std::vector<BYTE>(64);
  BitMap *bm = nullptr;
  RastPort rp;
  AreaInfo area;
  TmpRas tmp;
};

inline constexpr ULONG kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// A canvas with smooth edges (BMF_ANTIALIAS), white all over.
struct SmoothCanvas : Canvas {
  SmoothCanvas(int w, int h) : Canvas(w, h) {
    bm->Flags |= BMF_ANTIALIAS;
    g->SetRPAttrs(&rp, RPTAG_APenColor, kWhite, TAG_END);
    g->RectFill(&rp, 0, 0, w - 1, h - 1);
  }
  // What is seen at a pixel: opaque, whatever the pixel keeps in its top byte.
  ULONG Seen(int x, int y) { return g->ReadPixelColor(&rp, x, y); }
  int Grey(int x, int y) { return int(Seen(x, y) & 0xFF); }
};
