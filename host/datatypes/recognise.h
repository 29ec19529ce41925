// Recognising a datatype file by the bytes it starts with.
#pragma once
#include <cstddef>

#include <exec/types.h>

namespace host::dt {

// NeedMore: the bytes end before the kind shows (all prologue and comments so far).
enum class ContentKind { Unknown, DR2D, SVG, NeedMore };

// How many bytes of a file the recogniser looks at first.
constexpr size_t kRecogniseBytes = 4096;

// Kind of a file from its first bytes: FORM...DR2D, or an XML document whose root element
// is svg (also with a namespace prefix, <svg:svg>). NeedMore when the bytes given are all
// white space, prologue, comments or doctype so far; at the end of a file that means
// Unknown.
ContentKind RecogniseContent(const UBYTE *data, size_t length);

// The class library that reads a kind, e.g. "datatypes/svg.datatype"; NULL for others.
const char *ClassLibraryFor(ContentKind kind);

}  // namespace host::dt
