/* The one place that talks to libdom: bytes in, a walk over the parsed document out.
 * Kept in C because libdom's headers are C only (they use C++ keywords as names). */
#ifndef FRONT_DOM_READER_H
#define FRONT_DOM_READER_H
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A string handed to a callback; valid only during the call. */
struct front_str {
  const char *data;
  size_t len;
};

struct front_dom_events {
  void *ctx;
  /* An element opens; every attribute of it follows before anything else. */
  void (*element)(void *ctx, struct front_str ns, struct front_str name);
  void (*attribute)(void *ctx, struct front_str ns, struct front_str name, struct front_str value);
  /* Character data (text or CDATA) directly inside the open element. */
  void (*text)(void *ctx, struct front_str data);
  void (*end)(void *ctx);
};

enum front_dom_result {
  FRONT_DOM_OK = 0,
  FRONT_DOM_BAD_XML,      /* not well-formed, or refused by the parser's limits */
  FRONT_DOM_NO_MEMORY,
  FRONT_DOM_NO_ROOT
};

/* Parses the bytes with libdom's XML binding (nesting, entity expansion and external
 * reads bounded by our patches) and walks the document element in document order. */
enum front_dom_result front_dom_read(const char *data, size_t size, const struct front_dom_events *events);

#ifdef __cplusplus
}
#endif
#endif
