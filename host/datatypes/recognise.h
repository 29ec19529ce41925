// Recognising a datatype file by the bytes it starts with.
#pragma once
#include <cstddef>

#include <exec/types.h>

namespace host::dt {

enum class ContentKind { Unknown, DR2D, SVG };

// How many bytes of a file the recogniser looks at.
constexpr size_t kRecogniseBytes = 4096;

// Kind of a file from its first bytes (at most kRecogniseBytes are looked at).
ContentKind RecogniseContent(const UBYTE *data, size_t length);

// The class library that reads a kind, e.g. "datatypes/svg.datatype"; NULL for Unknown.
const char *ClassLibraryFor(ContentKind kind);

}  // namespace host::dt
