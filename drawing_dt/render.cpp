// GM_RENDER: the drawing scaled into its box, on a white ground, clipped to the box.
#include "drawing.h"

namespace {

// A faithful drawing gathers its shapes in the host's own growing storage (AreaMoveF,
// AreaDrawF): the vector list only has to be there, as the platform's drawing needs it.
enum : ULONG { AREA_VECTORS = 5000 };

// The area-fill buffers lent to a RastPort that has none, for one render.
struct AreaBuffers {
  APTR vectors = nullptr;
  AreaInfo *info = nullptr;
  APTR raster = nullptr;
  TmpRas *tmpras = nullptr;
  TmpRas *saved_tmpras = nullptr;  // the RastPort's own TmpRas, put back afterwards
};

APTR alloc_clear(ClassBase *base, ULONG size) {
  return base->IExec->AllocVecTags(size, AVT_Type, MEMF_PRIVATE, AVT_ClearWithValue, 0, TAG_DONE);
}

void free_buffers(ClassBase *base, AreaBuffers &b) {
  base->IExec->FreeVec(b.info);
  base->IExec->FreeVec(b.tmpras);
  base->IExec->FreeVec(b.vectors);
  base->IExec->FreeVec(b.raster);
}

// Obtains the buffers for a box of width by height; false, with nothing kept, on failure.
bool make_buffers(ClassBase *base, AreaBuffers &b, LONG width, LONG height, ULONG vectors) {
  const LONG raster_size = width * height;
  const bool obtained = (b.vectors = alloc_clear(base, vectors * 5)) &&
                        (b.info = static_cast<AreaInfo *>(alloc_clear(base, sizeof(AreaInfo)))) &&
                        (b.raster = alloc_clear(base, (ULONG)raster_size)) &&
                        (b.tmpras = static_cast<TmpRas *>(alloc_clear(base, sizeof(TmpRas))));
  if (!obtained) {
    free_buffers(base, b);
    return false;
  }
  base->IGraphics->InitArea(b.info, b.vectors, (WORD)vectors);
  base->IGraphics->InitTmpRas(b.tmpras, b.raster, raster_size);
  return true;
}

}  // namespace

LONG render(ClassBase *base, Class *cl, Object *o, struct gpRender *msg) {
  RastPort *rp = msg->gpr_RPort;
  if (!rp) return 0;
  DrawingData *data = drawing_data(cl, o);
  const IBox box = data->dd_Box;
  // No layout yet, or an empty domain: nothing to draw, and the RastPort stays untouched.
  if (box.Width <= 0 || box.Height <= 0) return 0;

  AreaBuffers buffers;
  const bool lend_area = rp->AreaInfo == nullptr;
  if (lend_area) {
    if (!make_buffers(base, buffers, box.Width, box.Height, AREA_VECTORS)) return 0;
    buffers.saved_tmpras = rp->TmpRas;
    rp->AreaInfo = buffers.info;
    rp->TmpRas = buffers.tmpras;
  }

  const Rectangle rect = {box.Left, box.Top, (WORD)(box.Left + box.Width), (WORD)(box.Top + box.Height)};
  Layer *layer = rp->Layer;
  Region *region = nullptr, *previous = nullptr;
  bool draw = true;
  if (layer) {
    // Without a clip region the drawing would spill over the rest of the window: skip it.
    region = base->IGraphics->NewRegion();
    if (region) {
      base->IGraphics->OrRectRegion(region, &rect);
      previous = base->ILayers->InstallClipRegion(layer, region);
    } else {
      draw = false;
    }
  }

  if (draw) {
    base->IGraphics->SetRPAttrs(rp, RPTAG_APenColor, 0xFFFFFFFFu, TAG_DONE);
    base->IGraphics->RectFill(rp, rect.MinX, rect.MinY, rect.MaxX, rect.MaxY);
    base->IGraphics->SetRPAttrs(rp, RPTAG_APenColor, 0xFF000000u, TAG_DONE);
    render_object(base, data, rp, nullptr);
    rp->Flags &= ~AREAOUTLINE;  // the walker may leave it set
  }

  if (region) {
    base->ILayers->InstallClipRegion(layer, previous);
    base->IGraphics->DisposeRegion(region);
  }
  if (lend_area) {
    rp->AreaInfo = nullptr;
    rp->TmpRas = buffers.saved_tmpras;
    free_buffers(base, buffers);
  }
  return 0;
}
