// Every bound the front end puts on a document, in one place. A hostile document of a few
// bytes must stay bounded in time and memory; real documents stay far below these.
#pragma once
#include <cstddef>
#include <cstdint>

namespace front::limits {

// <use> inside <use>: deeper references are refused (not drawn, with a diagnostic).
inline constexpr int kUseDepth = 256;
// Elements drawn through <use> over the whole document, so that nested references cannot
// multiply a small file into millions of shapes.
inline constexpr size_t kInstancedElements = 250000;
// Elements open at once in the walk, <use> instances included (the walk is recursive).
inline constexpr int kWalkDepth = 1536;
// Dashes over the whole document: an outline that would take it past this is drawn solid.
inline constexpr size_t kDashes = 1'000'000;
// Gradients that inherit their stops through href.
inline constexpr int kHrefChain = 16;
// Patterns whose content is painted by a pattern, and so on: deeper ones paint nothing (with
// a diagnostic). The drawing draws no deeper either.
inline constexpr int kPatternDepth = 4;
// Clip paths clipped by clip paths of their own, one inside the other: deeper ones are not
// applied (with a diagnostic).
inline constexpr int kClipChain = 16;
// Elements walked over the whole document to find the bounding boxes that clip paths and
// masks in objectBoundingBox units are laid out in; past this, such clips and masks let
// nothing through (with a diagnostic).
inline constexpr size_t kMeasuredElements = 2'000'000;
// A gzip-compressed document expands to at most this many bytes.
inline constexpr size_t kInflatedBytes = size_t{128} << 20;
// Style sheets: rules kept, compound selectors in one selector, and the steps that
// selector matching may take over the whole document before sheets stop applying.
inline constexpr size_t kCssRules = 20000;
inline constexpr size_t kSelectorCompounds = 32;
inline constexpr size_t kSelectorSteps = 50'000'000;
// Declarations read from one block (a rule's or a style attribute's), and declarations of
// sheet rules looked at for elements over the whole document before sheets stop applying.
inline constexpr size_t kBlockDeclarations = 256;
inline constexpr size_t kSheetDeclarations = 4'000'000;

// Characters of text drawn over the whole document; what follows is not drawn (with a
// diagnostic). Glyph outlines are read once per font whatever the size, so a huge font
// size costs no more than a small one.
inline constexpr size_t kTextCharacters = 1'000'000;
// Glyphs looked at again for textLength and text-decoration over one <text>, and the
// font lookups (font-family lists with their weights and widths) of one document that
// are new to the process: past these the rest is drawn unstretched, undecorated, or in
// the default font.
inline constexpr size_t kTextRevisits = 8'000'000;
inline constexpr size_t kFontLookups = 64;
// Path steps in one shape of text: longer runs of glyphs are sent as several shapes.
inline constexpr size_t kTextShapeSteps = 65536;
// Nodes that <tref> elements look through for their referenced text over the whole
// document: past this, further <tref>s read nothing (with a diagnostic, as for characters).
inline constexpr size_t kTrefNodes = 4'000'000;

// Images. One pixel costs the drawing about 50 bytes (two pixels to a record), so an image
// of more pixels than kImagePixels is drawn reduced by the smallest whole factor that brings
// it within them (squares of pixels averaged), and the images of one document together keep
// to kDocumentImagePixels (those past it are not drawn). Decoding holds the whole image
// first, 4 bytes a pixel: larger images than kDecodedPixels are not drawn. Bytes read for
// images (files, and data: URIs decoded) over one document stop at kImageBytes. An SVG image
// drawing SVG images is followed kImageNesting deep.
inline constexpr size_t kImagePixels = size_t{1} << 21;
inline constexpr size_t kDocumentImagePixels = size_t{1} << 22;
inline constexpr size_t kDecodedPixels = size_t{1} << 25;
inline constexpr size_t kImageBytes = size_t{64} << 20;
inline constexpr int kImageNesting = 2;
// Pixels along either side of an image, past which it is reduced as above: the most that a
// drawing's image paints.
inline constexpr uint32_t kImageSide = 32767;

}  // namespace front::limits
