// Filters: filter="url(#f)" resolved into the drawing's filter records (a region and a
// chain of primitives in drawing units) around the element's content.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "document.h"
#include "emit.h"
#include "front.h"
#include "geometry.h"
#include "paint.h"
#include "style.h"

namespace front {

// What an element's filter asks of the walk.
enum class FilterUse {
  none,      // no filter, or one that names nothing: the element is drawn as it is
  unbuilt,   // a primitive or input that is not drawn: drawn as it is, and said
  apply,     // drawn through the filter: its content is gathered, then filter_records
  hide,      // a filter without primitives: nothing of the element is drawn
};

// The filter element (after its href chain) an element's style names, and what it asks.
// unbuilt names what is not drawn in what.
FilterUse filter_use(const Document &doc, const Style &style, uint32_t &filter, std::string &what);

// The filter's records before the content: its head, region and primitives, for an element
// whose user units map to drawing units by m, whose content has the bounding box bbox (user
// units; has_bbox false when it drew nothing), in viewport vp. False when the filter's
// region is empty there (then the element is not drawn).
// FillPaint and StrokePaint are the paints of element (clear without it).
bool filter_records(const Document &doc, uint32_t filter, const Matrix &m, const Box &bbox, bool has_bbox,
                    const Viewport &vp, std::vector<ddtAttr> &out, const Style *element = nullptr);

// The records of an <feImage>'s picture, in drawing units: the element, and its subregion
// (x, y, width, height) in the filtered element's user units.
using FilterPicture = std::function<void(uint32_t fe_image, const double sub[4], std::vector<Record> &out)>;

// The same, each <feImage>'s picture records (from picture) following its primitive;
// without picture, an <feImage> gives a clear result.
bool filter_records(const Document &doc, uint32_t filter, const Matrix &m, const Box &bbox, bool has_bbox,
                    const Viewport &vp, const FilterPicture &picture, std::vector<Record> &out,
                    const Style *element = nullptr);

}  // namespace front
