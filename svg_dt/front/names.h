// The names the front end knows, each as an id: elements, attributes and style properties.
// One table each; everything else compares ids, never strings.
#pragma once
#include <cstdint>
#include <string_view>

namespace front {

// X(id, "name")
#define FRONT_ELEMENTS(X)                                                                      \
  X(svg, "svg") X(g, "g") X(a, "a") X(defs, "defs") X(use, "use") X(symbol, "symbol")          \
  X(switch_, "switch") X(path, "path") X(rect, "rect") X(circle, "circle")                     \
  X(ellipse, "ellipse") X(line, "line") X(polyline, "polyline") X(polygon, "polygon")          \
  X(style, "style") X(linearGradient, "linearGradient") X(radialGradient, "radialGradient")    \
  X(stop, "stop") X(text, "text") X(pattern, "pattern") X(clipPath, "clipPath")                \
  X(mask, "mask") X(filter, "filter") X(image, "image") X(marker, "marker")                    \
  X(foreignObject, "foreignObject")                                                            \
  X(tspan, "tspan") X(textPath, "textPath") X(tref, "tref")                                   \
  X(feGaussianBlur, "feGaussianBlur") X(feOffset, "feOffset") X(feFlood, "feFlood")          \
  X(feMerge, "feMerge") X(feMergeNode, "feMergeNode") X(feBlend, "feBlend")                  \
  X(feComposite, "feComposite") X(feColorMatrix, "feColorMatrix")                            \
  X(feComponentTransfer, "feComponentTransfer") X(feFuncR, "feFuncR") X(feFuncG, "feFuncG")  \
  X(feFuncB, "feFuncB") X(feFuncA, "feFuncA") X(feMorphology, "feMorphology")                \
  X(feTile, "feTile") X(feDropShadow, "feDropShadow") X(feImage, "feImage")                  \
  X(feTurbulence, "feTurbulence") X(feConvolveMatrix, "feConvolveMatrix")                    \
  X(feDiffuseLighting, "feDiffuseLighting") X(feSpecularLighting, "feSpecularLighting")      \
  X(feDisplacementMap, "feDisplacementMap")                                                  \
  X(feDistantLight, "feDistantLight") X(fePointLight, "fePointLight") X(feSpotLight, "feSpotLight")

// Attributes that are not style properties. X(id, "name")
#define FRONT_ATTRIBUTES(X)                                                                    \
  X(id, "id") X(class_, "class") X(style, "style") X(x, "x") X(y, "y") X(width, "width")       \
  X(height, "height") X(rx, "rx") X(ry, "ry") X(cx, "cx") X(cy, "cy") X(r, "r")                \
  X(x1, "x1") X(y1, "y1") X(x2, "x2") X(y2, "y2") X(points, "points") X(d, "d")                \
  X(transform, "transform") X(viewBox, "viewBox")                                              \
  X(preserveAspectRatio, "preserveAspectRatio") X(href, "href") X(offset, "offset")            \
  X(type, "type") X(media, "media") X(systemLanguage, "systemLanguage")                        \
  X(requiredFeatures, "requiredFeatures") X(requiredExtensions, "requiredExtensions")          \
  X(fx, "fx") X(fy, "fy") X(fr, "fr") X(gradientUnits, "gradientUnits")                       \
  X(gradientTransform, "gradientTransform") X(spreadMethod, "spreadMethod") \
  X(pathLength, "pathLength") X(markerWidth, "markerWidth") X(markerHeight, "markerHeight")    \
  X(markerUnits, "markerUnits") X(refX, "refX") X(refY, "refY") X(orient, "orient")          \
  X(dx, "dx") X(dy, "dy") X(rotate, "rotate") X(textLength, "textLength")                      \
  X(lengthAdjust, "lengthAdjust") X(startOffset, "startOffset") X(xml_space, "xml:space")   \
  X(patternUnits, "patternUnits") X(patternContentUnits, "patternContentUnits")                \
  X(patternTransform, "patternTransform")                                                      \
  X(filterUnits, "filterUnits") X(primitiveUnits, "primitiveUnits") X(in, "in") X(in2, "in2")  \
  X(result, "result") X(stdDeviation, "stdDeviation") X(mode, "mode") X(operator_, "operator") \
  X(k1, "k1") X(k2, "k2") X(k3, "k3") X(k4, "k4") X(values, "values")                          \
  X(tableValues, "tableValues") X(slope, "slope") X(intercept, "intercept")                    \
  X(amplitude, "amplitude") X(exponent, "exponent") X(radius, "radius")  \
  X(clipPathUnits, "clipPathUnits") X(maskUnits, "maskUnits")                                  \
  X(maskContentUnits, "maskContentUnits")                                                     \
  X(order, "order") X(kernelMatrix, "kernelMatrix") X(divisor, "divisor") X(bias, "bias")     \
  X(targetX, "targetX") X(targetY, "targetY") X(edgeMode, "edgeMode")                         \
  X(preserveAlpha, "preserveAlpha")                                                           \
  X(surfaceScale, "surfaceScale") X(diffuseConstant, "diffuseConstant")                       \
  X(specularConstant, "specularConstant") X(specularExponent, "specularExponent")             \
  X(kernelUnitLength, "kernelUnitLength") X(azimuth, "azimuth") X(elevation, "elevation")     \
  X(z, "z") X(pointsAtX, "pointsAtX") X(pointsAtY, "pointsAtY") X(pointsAtZ, "pointsAtZ")     \
  X(limitingConeAngle, "limitingConeAngle") X(baseFrequency, "baseFrequency")                 \
  X(numOctaves, "numOctaves") X(seed, "seed") X(stitchTiles, "stitchTiles") X(scale, "scale") \
  X(xChannelSelector, "xChannelSelector") X(yChannelSelector, "yChannelSelector")

// Style properties, which are also presentation attributes. X(id, "name", inherited)
#define FRONT_PROPERTIES(X)                                                                    \
  X(fill, "fill", true) X(fill_opacity, "fill-opacity", true) X(fill_rule, "fill-rule", true)  \
  X(stroke, "stroke", true) X(stroke_width, "stroke-width", true)                              \
  X(stroke_opacity, "stroke-opacity", true) X(opacity, "opacity", false)                       \
  X(display, "display", false) X(visibility, "visibility", true) X(color, "color", true)       \
  X(stop_color, "stop-color", false) X(stop_opacity, "stop-opacity", false)                    \
  X(clip_path, "clip-path", false) X(mask, "mask", false) X(filter, "filter", false)           \
  X(marker_start, "marker-start", true) X(marker_mid, "marker-mid", true)                      \
  X(marker_end, "marker-end", true)                                                           \
  X(stroke_dasharray, "stroke-dasharray", true) X(stroke_dashoffset, "stroke-dashoffset", true) \
  X(stroke_linecap, "stroke-linecap", true) X(stroke_linejoin, "stroke-linejoin", true)        \
  X(stroke_miterlimit, "stroke-miterlimit", true) X(vector_effect, "vector-effect", false)     \
  X(overflow, "overflow", false) X(image_rendering, "image-rendering", true)                                     \
  X(font, "font", true) X(font_family, "font-family", true) X(font_size, "font-size", true)    \
  X(font_style, "font-style", true) X(font_weight, "font-weight", true)                        \
  X(font_stretch, "font-stretch", true) X(font_variant, "font-variant", true)                  \
  X(text_anchor, "text-anchor", true) X(dominant_baseline, "dominant-baseline", true)          \
  X(alignment_baseline, "alignment-baseline", false) X(baseline_shift, "baseline-shift", false) \
  X(letter_spacing, "letter-spacing", true) X(word_spacing, "word-spacing", true)              \
  X(text_decoration, "text-decoration", false) X(direction, "direction", true)                 \
  X(writing_mode, "writing-mode", true)                                                        \
  X(flood_color, "flood-color", false) X(flood_opacity, "flood-opacity", false)                \
  X(color_interpolation_filters, "color-interpolation-filters", true)  \
  X(clip_rule, "clip-rule", true)                                                             \
  X(lighting_color, "lighting-color", false)

// Turns a list entry into an enumerator: X(fill, "fill", true) becomes "fill,". The variadic part
// swallows the text and, for properties, the inherited flag, so one macro serves all three lists.
// An entry's place in its list is thus its value: svg is 0 and g is 1 in Elem. Entries may be
// moved or added, since the tables in names.cpp are built from the same lists, but all values of
// an enum must fit in its uint8_t, and an id may not occur in both the property and the attribute
// list, as these share Name.
#define FRONT_ID(id, ...) id,
// characters: the character data inside <text>, a node of its own in document order whose
// text is its one attribute's value (named unknown); no element name maps to it.
enum class Elem : uint8_t { FRONT_ELEMENTS(FRONT_ID) characters, unknown };
// Attributes and properties share one id space: properties first, so that an id below
// kPropertyCount is a property.
enum class Name : uint8_t { FRONT_PROPERTIES(FRONT_ID) FRONT_ATTRIBUTES(FRONT_ID) unknown };
#undef FRONT_ID

// Replaces an entry by +1 and ignores its arguments, so that a list of three entries expands to +1
// +1 +1. The count then follows the list by itself when a property is added or removed, with no
// number to keep in step by hand.
#define FRONT_COUNT(...) +1
// Because Name lists the properties first and counts from 0, this is also the value of the first
// attribute, Name::id. With the list as it stands the sum is 47: lighting_color, the last
// property, is 46 and id is 47. The sum is a constant expression, so the count is known at compile
// time. Putting an attribute ahead of the properties in Name would break this link, and with it
// is_property and the inherited flags that are indexed by id.
inline constexpr int kPropertyCount = 0 FRONT_PROPERTIES(FRONT_COUNT);
#undef FRONT_COUNT

// One comparison is enough: the ids are unsigned, so none lies below the first property, and
// unknown comes last in Name, so it is no property either. With 47 properties, lighting_color (46)
// gives true and id (47) gives false. Name::style gives false as well, since the style attribute
// holds declarations but is listed among the attributes.
inline constexpr bool is_property(Name n) { return static_cast<int>(n) < kPropertyCount; }
// Answers from the third field of the property's entry in FRONT_PROPERTIES: true for fill, false
// for opacity. Attributes and unknown have no such field and give false, so callers may pass any
// id without asking is_property first. A new property has to state its flag in the list, as the
// table of flags is expanded from a macro that takes exactly three arguments.
bool is_inherited(Name property);

// The name of an element id ("?" for unknown).
std::string_view element_name(Elem id);

// The id of a name (case-sensitive, as XML is), or unknown.
Elem element_id(std::string_view name);
// Searches properties and attributes together, so "fill" and "width" are both found, whereas
// property_id knows "fill" and gives unknown for "width". A property has the same id from either
// function, so results of the two can be compared directly. The text must match the list's entry
// in full, prefix included: "xml:space" gives xml_space, while "space" and "Fill" give unknown.
// Names that merely look alike are not mapped to each other here; a caller that accepts another
// spelling has to translate it before the call.
Name name_id(std::string_view name);
// A CSS property name: the properties only (the "marker" shorthand is the caller's).
Name property_id(std::string_view name);

}  // namespace front
