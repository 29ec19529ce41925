// drawing.datatype: the public interface of the drawing class, for its subclasses and
// for applications. A drawing is an ordered list of colour records and path steps.
#pragma once
#include <exec/types.h>
#include <utility/hooks.h>

namespace amiga {

// Methods: each returns 0.
#define DDTM_ADDATTR 0x801
#define DDTM_ADDPOLY 0x802
#define DDTM_SETSIZE 0x803

// Writes the drawing as an SVG 1.1 document to a DOS file handle; DTM_WRITE writes IFF DR2D,
// whatever its mode. The message is a struct dtWrite whose MethodID is DDTM_WRITESVG; only
// dtw_FileHandle is read. Returns 1, or 0 when a write failed (the handle is flushed before
// it returns; the caller closes it, and should check that too).
//
// The document: width and height are the extent of the bounds (DDTA_Header), unrounded,
// and the viewBox the bounds, so coordinates stay in drawing units; every number is a plain
// decimal (no exponent) that reads back as the same float. Read back, the drawing has the
// same records and the bounds (0, 0) to its extent: bounds that start elsewhere move its
// coordinates by their left and top edges. Bounds without an extent across or down have no
// viewBox: the coordinates are then written as they are. One <path> per shape, of M, L, C and Z commands, with fill and
// stroke the shape's colours ("#rrggbb", or "none"). Filled paths use the parity rule
// (fill-rule="evenodd"), or, in a faithful drawing, the rule of the DDTAT_FILLRULE record in
// force. A faithful drawing (DDTA_Faithful) writes each shape whole, its outline as wide as
// its DDTAT_LINEWIDTH record (one unit when there is none), scaling with the drawing; a width
// that is no number has stroke-width="1" with vector-effect="non-scaling-stroke". A classic drawing is
// written as it is drawn: each closed part of a filled shape as a path of its own, only the
// first part after a colour record outlined, and every outline one pixel wide.
//
//   struct dtWrite msg = {DDTM_WRITESVG, NULL, file, 0, NULL};
//   ok = IDoMethodA(o, (Msg)&msg);
#define DDTM_WRITESVG 0x804

// Reads the drawing: calls a hook with each record, in the order the records were added. The
// message is a struct ddtReadRecords. The hook's h_Entry is called as (hook, object, record)
// with a struct ddtRecord; it returns 0 to go on, anything else to stop. The records are the
// object's own copies, valid during the call only, and must not be changed. Returns the
// number of records the hook was called with. Applications and tools read a drawing this way,
// whatever the object keeps besides.
//
//   static IPTR count(struct Hook *h, Object *o, struct ddtRecord *r) { ... return 0; }
//   struct Hook hook = {{0}, (HOOKFUNC)count, NULL, &counts};
//   struct ddtReadRecords msg = {DDTM_READRECORDS, &hook};
//   IDoMethodA(o, (Msg)&msg);
#define DDTM_READRECORDS 0x805

// OM_GET: a pointer to the drawing's bounds (struct ddtHeader), valid for the object's life.
#define DDTA_Header (0x80001000u + 0x801)

// OM_NEW, OM_SET, OM_GET: BOOL, default FALSE. TRUE draws and saves a drawing as its document
// means it: every subpath of a shape filled together by the fill rule in force (DDTAT_FILLRULE;
// the parity rule, which keeps holes open, until such a record), at its fractions of a pixel,
// curves cut finely enough for the size they are drawn at, outlines as wide as their
// DDTAT_LINEWIDTH records (one unit until such a record) scaled with the drawing, colours as
// opaque as their DDTAT_OPACITY records. FALSE is the platform's own drawing.
#define DDTA_Faithful (0x80001000u + 0x802)

// OM_GET: ULONG, the number of records (DDTM_ADDATTR, DDTM_ADDPOLY) that the object could
// not keep for want of memory; 0 when it holds every record it was sent. The loaders fail
// with ERROR_NO_FREE_STORE rather than hand out a drawing with records missing.
#define DDTA_Incomplete (0x80001000u + 0x803)

// OM_GET, OM_SET: BOOL, default FALSE. TRUE when the loader's source ended before the
// drawing did (a DR2D file cut short): the object holds what was there. A loader sets it.
#define DDTA_CutShort (0x80001000u + 0x804)

// OM_GET, OM_SET: STRPTR, default NULL. What the document holds that the drawing does not
// draw, as one line for people ("3 text elements, 1 pattern"); NULL when everything is drawn.
// A loader sets it; the class keeps its own copy of the text, in the object's pool.
#define DDTA_NotDrawn (0x80001000u + 0x805)

// OM_GET: ULONG, the number of shapes that the last draw (GM_RENDER) drew cut short because
// the RastPort's area vector list could not hold all of their points (the platform's
// drawing only; a faithful drawing gives its fill room for every point). 0 when none was.
#define DDTA_DrawnCut (0x80001000u + 0x806)
// OM_GET: ULONG, the number of points of the largest shape counted by DDTA_DrawnCut.
#define DDTA_DrawnCutPoints (0x80001000u + 0x807)

// OM_GET: ULONG, the number of distinct colours that the last DTM_WRITE saved as their
// nearest palette colour, for want of room in the palette: past 256 colours in the
// platform's drawing, past 65535 in a faithful one (DDTA_Faithful, whose palette grows with
// the colours the drawing uses). 0 when every colour was saved as it is.
#define DDTA_ColoursApproximated (0x80001000u + 0x808)

// OM_GET: STRPTR, what the last DTM_WRITE could not save as it is and saved as the closest
// thing DR2D holds, as one line for people ("2 gradients as bands of colour, 1 group's
// opacity folded into its shapes"); NULL when it saved everything as it is. Valid until the
// next DTM_WRITE or the object's end.
#define DDTA_Approximated (0x80001000u + 0x810)

// OM_GET, and OM_SET by a loader: ULONG, the text elements of the document drawn as glyph
// outlines, and the glyphs they were set in; 0 when the loader drew no text.
#define DDTA_TextElements (0x80001000u + 0x811)
#define DDTA_TextGlyphs (0x80001000u + 0x812)

// Colour attribute type: ddta_Data is the outline colour, ddta_Data2 the fill colour.
#define DDTAT_COLOURS 0
// Line width attribute type: ddta_Data holds the width in drawing units as the bits of an
// IEEE single, ddta_Data2 is 0. Only a faithful drawing reads it; a walk starts at one unit.
// The width scales with the drawing (wider one way than the other under an uneven scale). An
// outline it makes narrower than a pixel is drawn as a one-pixel line blended by that
// fraction of a pixel (on a RastPort whose bitmap blends), so it covers as much as the true
// outline. Saved as DR2D, it is the ATTR's EdgeThick in the saved units.
#define DDTAT_LINEWIDTH 1
// Opacity attribute type: ddta_Data is how opaque outlines are drawn, ddta_Data2 how opaque
// fills are, each from 0 (clear) to 255 (opaque; larger values count as 255). It applies to
// the shapes that follow, until the next such record; every walk starts opaque. Only a
// faithful drawing reads it: drawn, each colour is blended over what lies under it by that
// share (on a RastPort whose bitmap blends, RPTAG_PenOpacity); saved as DR2D, which knows no
// transparency, a fill or outline less than half opaque is left out (its colour is "no
// colour" in the ATTR) and the rest is saved opaque; saved as SVG, it is the fill-opacity and
// stroke-opacity of the shapes.
#define DDTAT_OPACITY 2

// Fill rule attribute type: ddta_Data is DDTFR_EVENODD (0, the parity rule: every crossing
// toggles inside and outside) or DDTFR_NONZERO (1: inside where the outline winds round a
// point), ddta_Data2 is 0. It applies to the shapes that follow, until the next such record;
// every walk starts even-odd. Only a faithful drawing reads it.
#define DDTAT_FILLRULE 3
#define DDTFR_EVENODD 0
#define DDTFR_NONZERO 1

// Gradient paint, types 8 to 10 (only a faithful drawing reads them). A gradient is one
// DDTAT_GRADIENT record followed at once by its DDTAT_GRADIENTGEOMETRY records and then its
// DDTAT_GRADIENTSTOP records; it paints the fills (or the outlines) of the shapes that follow
// in place of the colour in force, until the next DDTAT_COLOURS record. A loader sends the
// colour record first, its colour standing in for the gradient (the average of its stops,
// say), so that the platform's drawing, which passes these records over, still draws the
// shapes in a colour near the gradient's. Drawn, each pixel takes the gradient's colour at its
// centre, its opacity times that of the opacity record in force (on a RastPort whose bitmap
// blends, RPTAG_Paint; elsewhere the colour record's colour). Saved as SVG, it is a
// <linearGradient> or <radialGradient> in drawing units; saved as DR2D, which has none, a
// filled shape is cut into bands of the gradient's colours (in its own colour when that
// would take too many bands or points), an outline takes the average of the stops, and
// DDTA_Approximated says so.
//
// DDTAT_GRADIENT: ddta_Data is the kind (bits 0-7: DDTGK_LINEAR or DDTGK_RADIAL), the
// spread past its ends (bits 8-15: DDTGS_PAD, DDTGS_REFLECT or DDTGS_REPEAT) and what it
// paints (bit 16: DDTGF_OUTLINE, else the fill); ddta_Data2 is the number of stops that
// follow. Other kinds and spreads count as linear and pad.
#define DDTAT_GRADIENT 8
#define DDTGK_LINEAR 0
#define DDTGK_RADIAL 1
#define DDTGS_PAD 0
#define DDTGS_REFLECT 1
#define DDTGS_REPEAT 2
#define DDTGF_OUTLINE 0x10000
// DDTAT_GRADIENTGEOMETRY: two values, ddta_Data and ddta_Data2, each the bits of an IEEE
// single, in drawing units, in this order: a linear gradient's (x1, y1), (x2, y2): the
// points of offsets 0 and 1; a radial gradient's (cx, cy), (fx, fy), (r, fr): the circle of
// offset 1 and the focal circle of offset 0. Then, for either kind, the gradient's transform
// (a, b), (c, d), (e, f): a point (x, y) of the gradient is drawn at (a x + c y + e,
// b x + d y + f). Values not sent are 0, and the transform the identity.
#define DDTAT_GRADIENTGEOMETRY 9
// DDTAT_GRADIENTSTOP: ddta_Data is the stop's offset (the bits of an IEEE single, from 0 to
// 1; a stop's offset below the one before it counts as that one), ddta_Data2 its colour as
// 0xAARRGGBB, AA how opaque (255: opaque). A gradient keeps its first 256 stops; one without
// stops paints nothing, one with a single stop paints its colour.
#define DDTAT_GRADIENTSTOP 10
// Groups, types 11 and 12 (only a faithful drawing reads them). DDTAT_GROUP begins a group:
// the shapes up to the matching DDTAT_GROUPEND are drawn together and then blended over what
// lies under them as one picture, ddta_Data from 0 (clear) to 255 (opaque; larger values
// count as 255), so that shapes of the group that overlap do not show through each other;
// ddta_Data2 is 0. Groups nest; a drawing that ends inside groups ends them. The paint, line
// width, opacity and fill rule in force pass into and out of a group unchanged. Saved as DR2D
// (no groups there), a group's opacity is folded into the opacity of each shape inside it;
// saved as SVG, it is a <g opacity>.
#define DDTAT_GROUP 11
#define DDTAT_GROUPEND 12
// Clip paths and masks, types 13 to 16 (only a faithful drawing reads them). Each begins a
// group as DDTAT_GROUP does, ended by the matching DDTAT_GROUPEND; what it needs before the
// group's content follows its begin record and is closed by its own end record:
//
//   DDTAT_CLIPPATH, the clip's shapes, DDTAT_CLIPPATHEND, the content, DDTAT_GROUPEND
//   DDTAT_MASK, the mask's records, DDTAT_MASKEND, the content, DDTAT_GROUPEND
//
// A clip's shapes are path steps (each shape ended by DDTP_END) and DDTAT_FILLRULE records:
// the content shows only where one of the shapes is filled by the rule in force for it.
// Other records among them are passed over, and the fill rule in force after
// DDTAT_CLIPPATHEND is the one before DDTAT_CLIPPATH. A mask's records are any records of a
// drawing (shapes, gradients, groups, clips), drawn as they would be, their state passing on
// to what follows as records do; the content shows, pixel by pixel, as much as the luminance
// of the mask drawn over black (0.2125 red + 0.7154 green + 0.0721 blue of the colours as
// drawn, times their coverage and opacity). ddta_Data and ddta_Data2 are 0. Groups of all
// kinds nest; a drawing that ends inside a clip's shapes or a mask's records ends them.
// Drawn, each is a layer of the RastPort with a mask (RPTAG_BeginMask), covering only the
// box of the clip's shapes (RPTAG_LayerBounds). Saved as SVG, a <clipPath> or <mask> in
// drawing units and a <g> that uses it. Saved as DR2D (no layers there), the fills inside a
// clip are cut to it exactly (curves cut into lines), outlines are saved whole, and a mask
// is left out, its content saved unmasked; DDTA_Approximated says so.
#define DDTAT_CLIPPATH 13
#define DDTAT_CLIPPATHEND 14
#define DDTAT_MASK 15
#define DDTAT_MASKEND 16
// Pattern paint, types 17 to 19 (only a faithful drawing reads them). A pattern is one
// DDTAT_PATTERN record, its DDTAT_PATTERNGEOMETRY records, the records of its tile's content
// and a DDTAT_PATTERNEND record; like a gradient it paints the fills (or the outlines) of the
// shapes that follow in place of the colour in force, until the next DDTAT_COLOURS record,
// and a loader sends the colour record first, its colour standing in for the pattern (the
// tile's average colour, say). The content is ordinary records (colours, widths, shapes,
// groups, gradients and patterns of its own) in the pattern's space, drawn as if a walk began
// there: one unit wide, opaque, even-odd, no paint in force; none of it changes what is in
// force outside. Every walk passes over the content (the platform's drawing too), reading
// nothing of it but the ends of patterns nested inside. Drawn, the content within the tile
// is drawn once into a picture at the scale the pattern is drawn at (transparent where it
// draws nothing; at most DDT_PATTERN_TILE_PIXELS pixels, coarser when it would take more),
// and that picture paints the shape, repeated across the plane (RPTAG_Paint with an image
// paint); patterns nested more than DDT_PATTERN_DEPTH deep paint nothing. Saved as SVG, it
// is a <pattern> in drawing units. Saved as DR2D, which has none, a filled shape becomes the
// tiles that meet it: each tile's content saved as shapes of the drawing (mapped into
// drawing units), its fills cut to the shape and to the tile, its outlines whole; past
// DDT_PATTERN_SAVED_TILES tiles, or DDT_PATTERN_SAVED_RECORDS records of content over the
// tiles of one shape, and for outlines, the shape takes the colour record's colour and
// DDTA_Approximated says so.
//
// DDTAT_PATTERN: ddta_Data is what it paints (DDTGF_OUTLINE, else the fill); ddta_Data2 is 0.
// DDTAT_PATTERNGEOMETRY: two values, each the bits of an IEEE single, in this order: the
// tile's corner (x, y) and its (width, height) in the pattern's space, then the pattern's
// transform (a, b), (c, d), (e, f): a point (x, y) of the pattern's space is drawn at
// (a x + c y + e, b x + d y + f) in drawing units. Values not sent are 0, and the transform
// the identity; a tile without width or height paints nothing.
#define DDTAT_PATTERN 17
#define DDTAT_PATTERNGEOMETRY 18
#define DDTAT_PATTERNEND 19
#define DDT_PATTERN_TILE_PIXELS (1024u * 1024u)
#define DDT_PATTERN_DEPTH 4
#define DDT_PATTERN_SAVED_TILES 4096u
#define DDT_PATTERN_SAVED_RECORDS (1u << 20)
// Filters, types 23 to 26 (only a faithful drawing reads them). A filtered group is one
// DDTAT_FILTER record, its region as two DDTAT_FILTERVALUE records, its primitives (each a
// DDTAT_FILTERPRIMITIVE record followed by its values in DDTAT_FILTERVALUE records), one
// DDTAT_FILTERCONTENT record, then the shapes it filters, ended by DDTAT_GROUPEND. Drawn,
// the content is drawn alone on a clear picture, the primitives run over it in pixels (their
// lengths scaled as the drawing is), and the result, cut to the region, is blended over what
// lies under it; a filter whose records make no sense, or whose region would take more
// pixels than a draw allows, has its content drawn unfiltered. Saved as SVG, it is a
// <filter> in drawing units; saved as DR2D, which has no filters, the content is saved
// unfiltered and DDTA_Approximated says so.
//
// DDTAT_FILTER: ddta_Data is the number of primitives that follow (at most
// DDTF_MAXPRIMITIVES), ddta_Data2 its flags: DDTFF_OPACITYONLY draws the result in black,
// only its opacity counting (what a picture of a drawing's opacity alone needs, whose
// colours are all black but for those a filter reads). Its two value records are the
// region's corners (x0, y0) and (x1, y1), in drawing units.
#define DDTAT_FILTER 23
#define DDTF_MAXPRIMITIVES 64
#define DDTFF_OPACITYONLY 1
// DDTAT_FILTERPRIMITIVE: ddta_Data is the kind (bits 0-7, DDTFK_), its mode (bits 8-15: the
// blend mode, the compositing operator or the morphology operator) and DDTFF_LINEARRGB
// (bit 16: it works on linear light, else on sRGB values); ddta_Data2 its first input (bits
// 0-7), its second input (bits 8-15) and the number of values that follow (bits 16-31). An
// input is DDTFI_PREVIOUS (the result of the primitive before it, the content for the
// first), DDTFI_SOURCE (the content), DDTFI_SOURCEALPHA (the content's opacity, in black),
// DDTFI_RESULT + n, the result of primitive n (counted from 0, before this one),
// DDTFI_BACKGROUNDIMAGE (what lies drawn under the filter's region as the filter is drawn:
// what the drawing has drawn before it, over the ground it was drawn on; its opacity where
// the picture keeps one) or DDTFI_BACKGROUNDALPHA (that one's opacity, in black). The
// values, two to a DDTAT_FILTERVALUE record, are first the corners of its subregion (x0, y0,
// x1, y1, in drawing units: its result is clear outside them), then per kind:
//   DDTFK_BLUR: the standard deviations across x and y, in drawing units;
//   DDTFK_OFFSET: dx, dy in drawing units;
//   DDTFK_FLOOD: red, green, blue and opacity, 0 to 1 (the colour as sRGB);
//   DDTFK_MERGE: its inputs, in the order they are laid on each other, as numbers;
//   DDTFK_BLEND (mode DDTFB_) and DDTFK_COMPOSITE (mode DDTFC_; k1 to k4 for arithmetic);
//   DDTFK_COLORMATRIX: the 20 numbers of a 4x5 matrix, row by row (R, G, B, A rows), over
//   unpremultiplied values 0 to 1;
//   DDTFK_TRANSFER: for red, green, blue and opacity in turn, the function (DDTFT_), the
//   number n of its numbers, then the n numbers (table and discrete: the table; linear:
//   slope, intercept; gamma: amplitude, exponent, offset);
//   DDTFK_MORPHOLOGY (mode 0 erode, 1 dilate): the radii across x and y in drawing units;
//   DDTFK_TILE: none (its input's subregion is repeated over its own);
//   DDTFK_DROPSHADOW: dx, dy, the deviations across x and y, red, green, blue and opacity;
//   DDTFK_IMAGE: none; it reads no input, and its result is its picture (below);
//   DDTFK_CONVOLVE (mode DDTFE_: what lies beyond its subregion, the edge pixels repeated,
//   the picture repeated, or clear): the kernel's columns and rows (1 to 64 each), its
//   target column and row (from 0), the divisor (not 0), the bias (0 to 1 of a full
//   channel), 1 to keep the input's opacity and convolve its colours unpremultiplied (else
//   0: all four channels premultiplied), the kernel unit across x and y in drawing units (0:
//   one pixel; larger, the input is taken that much coarser, convolved, and spread back),
//   then the columns x rows numbers of the kernel row by row, turned half round as they are
//   applied (the last number weighs the pixel up and left of the target);
//   DDTFK_TURBULENCE (mode 0 turbulence, 1 fractal noise): the matrix a, b, c, d, e, f
//     from the noise's own units to drawing units, the base frequencies across x and y,
//     the octaves, the seed, stitching (0 or 1) and the tile x, y, width, height (own units);
//   DDTFK_DIFFUSE and DDTFK_SPECULAR (mode DDTFL_, the light): the surface scale, the
//     constant, the specular exponent (0 for diffuse), the light's red, green and blue (0 to
//     1, sRGB), the kernel unit lengths across x and y in drawing units (0: a pixel), then
//     for DDTFL_DISTANT azimuth and elevation in degrees, for DDTFL_POINT x, y, z, for
//     DDTFL_SPOT x, y, z, the point it aims at x, y, z, its exponent and its cone's half
//     angle in degrees (90 or more: no cone); heights in drawing units as lengths;
//   DDTFK_DISPLACE (mode: the channel, 0 red to 3 opacity, read for x, plus that for y
//     times 16; the second input is the map): the scale across x and y in drawing units.
// Kinds, modes and inputs of no known meaning make the filter draw its content unfiltered.
//
// A DDTFK_IMAGE primitive's picture: at once after its values, a DDTAT_FILTERIMAGE record,
// any records of a drawing (shapes, images, groups, gradients, patterns, filters), and the
// matching DDTAT_FILTERIMAGEEND (these nest); ddta_Data and ddta_Data2 of both are 0. The
// records are in drawing units, as the filter's content is, drawn as if a walk began there
// (one unit wide, opaque, even-odd, no paint in force), clear where they draw nothing; none
// of them changes what is in force outside. Every walk passes over them (the platform's
// drawing too), as over a pattern's content. Drawn, they are drawn once into a picture of the
// primitive's subregion within the filter's region at the scale drawn (at most
// DDT_FILTER_IMAGE_PIXELS pixels, coarser when it would take more), and the primitive's
// result is that picture; a DDTFK_IMAGE without them, or with them elsewhere, gives a clear
// result. Saved as SVG, the records are written as a group in the document's definitions
// and the primitive as an <feImage> that names it.
#define DDTFK_IMAGE 12
#define DDTFK_CONVOLVE 13
#define DDTFE_DUPLICATE 0
#define DDTFE_WRAP 1
#define DDTFE_NONE 2
#define DDTAT_FILTERIMAGE 27
#define DDTAT_FILTERIMAGEEND 28
#define DDT_FILTER_IMAGE_PIXELS (4u * 1024u * 1024u)
#define DDTAT_FILTERPRIMITIVE 24
#define DDTFK_BLUR 1
#define DDTFK_OFFSET 2
#define DDTFK_FLOOD 3
#define DDTFK_MERGE 4
#define DDTFK_BLEND 5
#define DDTFK_COMPOSITE 6
#define DDTFK_COLORMATRIX 7
#define DDTFK_TRANSFER 8
#define DDTFK_MORPHOLOGY 9
#define DDTFK_TILE 10
#define DDTFK_DROPSHADOW 11
#define DDTFK_TURBULENCE 14
#define DDTFK_DIFFUSE 15
#define DDTFK_SPECULAR 16
#define DDTFK_DISPLACE 17
#define DDTFL_DISTANT 0
#define DDTFL_POINT 1
#define DDTFL_SPOT 2
#define DDTFF_LINEARRGB 0x10000
#define DDTFI_PREVIOUS 0
#define DDTFI_SOURCE 1
#define DDTFI_SOURCEALPHA 2
#define DDTFI_RESULT 3
#define DDTFI_BACKGROUNDIMAGE 254
#define DDTFI_BACKGROUNDALPHA 255
#define DDTFB_NORMAL 0
#define DDTFB_MULTIPLY 1
#define DDTFB_SCREEN 2
#define DDTFB_DARKEN 3
#define DDTFB_LIGHTEN 4
#define DDTFC_OVER 0
#define DDTFC_IN 1
#define DDTFC_OUT 2
#define DDTFC_ATOP 3
#define DDTFC_XOR 4
#define DDTFC_ARITHMETIC 5
#define DDTFT_IDENTITY 0
#define DDTFT_TABLE 1
#define DDTFT_DISCRETE 2
#define DDTFT_LINEAR 3
#define DDTFT_GAMMA 4
// DDTAT_FILTERVALUE: two values, ddta_Data and ddta_Data2, each the bits of an IEEE single.
#define DDTAT_FILTERVALUE 25
// DDTAT_FILTERCONTENT: the filter's description is complete; its content follows.
#define DDTAT_FILTERCONTENT 26
// Images, types 20 to 22 (only a faithful drawing reads them). An image is one DDTAT_IMAGE
// record, followed at once by its five DDTAT_IMAGEGEOMETRY records and then its
// DDTAT_IMAGEPIXELS records; it is drawn when its last pixel record has come (or, cut short,
// at the next record of another kind, its missing pixels clear). Drawn, the part of the image
// that the geometry names is painted through its matrix (on a RastPort whose bitmap blends,
// RPTAG_Paint; elsewhere as a rectangle of its average colour), each pixel's opacity times the fill opacity in
// force (DDTAT_OPACITY). The platform's drawing passes all three over and shows nothing in
// the image's place. Saved as SVG, it is an <image> of a PNG in a data: URI; saved as DR2D,
// which holds no pixels, it is a rectangle of the image's average colour, and
// DDTA_Approximated says so. A record costs the drawing about 100 bytes of memory, so a
// pixel about 50: a loader keeps images small (the SVG loader reduces larger images to at
// most 2097152 pixels, and a document's images to 4194304 pixels in all).
//
// DDTAT_IMAGE: ddta_Data is the width in pixels (bits 0-23) and flags (bits 24-31:
// DDTIF_PIXELATED draws each pixel as a square of its colour, else colours are
// interpolated between pixel centres); ddta_Data2 is the height in pixels (bits 0-23).
#define DDTAT_IMAGE 20
#define DDTIF_PIXELATED 0x1000000
#define DDTI_SIZE_MASK 0xFFFFFF
// DDTAT_IMAGEGEOMETRY: two values, ddta_Data and ddta_Data2, each the bits of an IEEE single,
// in this order: the matrix (a, b), (c, d), (e, f) that places the image, its pixel (x, y)
// (spanning x to x + 1 and y to y + 1) lying at the drawing units (a x + c y + e,
// b x + d y + f); then the part of the image drawn, (x0, y0), (x1, y1), in pixels of the
// image (0, 0 to width, height for all of it; less where the image is cut to its viewport).
// Values not sent are 0.
#define DDTAT_IMAGEGEOMETRY 21
// DDTAT_IMAGEPIXELS: two pixels, ddta_Data and then ddta_Data2, row by row from the top
// left, each 0xAARRGGBB with its colour premultiplied by its opacity AA (255: opaque); an odd
// last pixel leaves ddta_Data2 0. An image of w by h pixels has (w h + 1) / 2 of them.
#define DDTAT_IMAGEPIXELS 22
// Line style attribute type: ddta_Data is the cap of open subpaths' ends in bits 0 to 7
// (DDTLC_BUTT: none, DDTLC_ROUND: a half disc, DDTLC_SQUARE: half a width further) and the
// corner between segments in bits 8 to 15 (DDTLJ_MITRE, DDTLJ_ROUND, DDTLJ_BEVEL);
// ddta_Data2 is the mitre limit, the longest mitre as a multiple of the line width, as the
// bits of an IEEE single (below 1, or no number, counts as 1). A mitre past its limit is
// bevelled. A subpath of no length with a round or square cap is drawn as a dot or a square.
// It applies to the outlines that follow, until the next such record; every walk starts
// butt, mitre, 4; a value of no known cap or join is read as butt or mitre. Only a faithful
// drawing reads it: drawn, round pieces are cut as finely as curves; saved as SVG, it is
// stroke-linecap, stroke-linejoin and stroke-miterlimit; saved as DR2D, which has no such
// attributes, outlines keep butt ends and mitres.
#define DDTAT_LINESTYLE 4
#define DDTLC_BUTT 0
#define DDTLC_ROUND 1
#define DDTLC_SQUARE 2
#define DDTLJ_MITRE 0
#define DDTLJ_ROUND 1
#define DDTLJ_BEVEL 2
#define DDTL_STYLE(cap, join) ((::amiga::ULONG)(cap) | ((::amiga::ULONG)(join) << 8))
// Pen attribute type: the shape of the pen the outlines that follow are drawn with, for
// outlines drawn in a space stretched more one way than another (an SVG stroke under a
// transform that is no uniform scale or turn). A pen is two records of this type, one at once
// after the other, each holding two values as the bits of IEEE singles in ddta_Data and
// ddta_Data2: first (a, b), then (c, d). An outline is drawn as if its path were mapped by
// the inverse of the map taking (x, y) to (a x + c y, b x + d y), stroked there as wide as its
// DDTAT_LINEWIDTH record with the caps and joins in force, and the outline mapped back; a
// record of (a, b) not followed by one of (c, d) is passed over. A loader sends a map whose
// determinant is 1 or -1 and folds the area scale into the width, so that a reader that
// passes pens over (the platform's drawing, DR2D, which has only one width) draws each
// outline as wide as the pen on average. A map of no area or not of finite numbers counts
// as the round pen, (1, 0), (0, 1), which every walk starts with. Only a faithful drawing
// reads it; saved as SVG, an outlined path drawn with another pen is written in the pen's
// space with the map as its transform.
#define DDTAT_PEN 5

// Path step types.
#define DDTP_LINE 0
#define DDTP_CURVE 1
#define DDTP_MOVE 2
#define DDTP_CLOSE 4
#define DDTP_END 8

// A colour value is 0xRRGGBB in the low 24 bits; this exact value means "no colour".
#define DRAWING_NOCOLOUR 0x1000000u

// DDTM_SETSIZE: the bounds of the drawing, in drawing units.
struct ddtSize {
  ULONG MethodID;
  float ddts_Left;
  float ddts_Right;
  float ddts_Top;
  float ddts_Bottom;
};

// The bounds as the object keeps them (DDTA_Header).
struct ddtHeader {
  float ddth_XLeft;
  float ddth_YTop;
  float ddth_XRight;
  float ddth_YBot;
};

// DDTM_ADDATTR: an attribute record.
struct ddtAttr {
  ULONG MethodID;
  ULONG ddta_Type;
  ULONG ddta_Data;
  ULONG ddta_Data2;
};

// DDTM_ADDPOLY: one path step; a step reads only the positions its type names.
struct ddtPolygon {
  ULONG MethodID;
  ULONG ddtp_Type;
  float ddtp_PosX;
  float ddtp_PosY;
  float ddtp_PosX2;
  float ddtp_PosY2;
  float ddtp_PosX3;
  float ddtp_PosY3;
};

// DDTM_READRECORDS: the hook that reads the records.
struct ddtReadRecords {
  ULONG MethodID;
  struct Hook *ddtrr_Hook;
};

// One record, as DDTM_READRECORDS hands it to the hook: how it was added (DDTM_ADDATTR or
// DDTM_ADDPOLY) and the message it was added as; the pointer of the other kind is NULL.
struct ddtRecord {
  ULONG ddtr_Method;
  const struct ddtAttr *ddtr_Attr;
  const struct ddtPolygon *ddtr_Polygon;
};

}  // namespace amiga
