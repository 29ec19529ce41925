// Gzip-compressed documents (.svgz), recognised by their content.
#pragma once
#include <cstddef>
#include <string>

namespace front {

bool is_gzip(const char *data, size_t size);
// Expands a gzip stream into out, at most limit bytes; false when the stream is damaged,
// cut short or expands past the limit.
bool gunzip(const char *data, size_t size, size_t limit, std::string &out);

}  // namespace front
