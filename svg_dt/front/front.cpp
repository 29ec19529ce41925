// read(): parse, cascade, walk.
#include "front.h"
#include <new>
#include "document.h"
#include "walk.h"

namespace front {

// Reads a document in three stages that depend on their order, parsing, cascading and walking, and
// turns a failed allocation in any of them into a result.
const char *diagnostic_name(Diagnostic d) {
  static constexpr const char *kNames[] = {"text",   "image",  "pattern",   "clip path", "mask",
                                           "filter", "marker", "gradient",  "use cycle", "use depth",
                                           "element budget", "bad path", "external"};
  // A new Diagnostic without a name here stops the build; names must follow the enum's order.
  static_assert(sizeof kNames / sizeof kNames[0] == static_cast<size_t>(Diagnostic::count));
  const auto i = static_cast<size_t>(d);
  return i < static_cast<size_t>(Diagnostic::count) ? kNames[i] : "?";
}

Result read(const char *data, size_t size, const Options &options, Sink &sink) {
  try {
    Document doc;
    Result r = parse(data, size, doc);
    if (!r.ok()) return r;
    cascade(doc);
    walk(doc, options, sink);
    return {};
  } catch (const std::bad_alloc &) {
    // Records already sent to the sink are not taken back.
    return {Code::out_of_memory, "no memory to read the document"};
  }
}

}  // namespace front
