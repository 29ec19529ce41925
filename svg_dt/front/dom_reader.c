/* Parses a document with libdom and walks its elements, attributes and text in order.
 * The walk keeps its own stack of open nodes, so its depth costs no C stack. */
#include "dom_reader.h"
#include <stdbool.h>
#include <stdlib.h>
#include <dom/dom.h>
#include <dom/bindings/xml/xmlparser.h>

/* Takes the parser's messages and drops them: front_dom_read judges the outcome from the
   dom_xml_error codes alone. */
static void ignore_message(uint32_t severity, void *ctx, const char *msg, ...) {
  (void)severity;
  (void)ctx;
  (void)msg;
}

/* Gives a view into the string, not a copy, so the caller must keep its reference to s until the
   callback has returned. A NULL string, such as the namespace of an element that has none, becomes
   an empty one with a pointer that is still valid. */
static struct front_str str_of(dom_string *s) {
  struct front_str r = {"", 0};
  if (s != NULL) {
    r.data = dom_string_data(s);
    r.len = dom_string_byte_length(s);
  }
  return r;
}

/* Reports an element and its attributes; false when libdom fails. */
static bool report_element(dom_node *node, const struct front_dom_events *ev) {
  dom_string *ns = NULL, *name = NULL;
  if (dom_node_get_namespace(node, &ns) != DOM_NO_ERR) return false;
  /* Nodes made without a namespace can lack a local name; the node name then stands in. If that
     fails too, the element is still reported, with an empty name, so that the calls to element and
     end stay paired. */
  if (dom_node_get_local_name(node, &name) != DOM_NO_ERR || name == NULL) {
    if (name == NULL && dom_node_get_node_name(node, &name) != DOM_NO_ERR) name = NULL;
  }
  ev->element(ev->ctx, str_of(ns), str_of(name));
  if (ns) dom_string_unref(ns);
  if (name) dom_string_unref(name);

  dom_namednodemap *attrs = NULL;
  if (dom_node_get_attributes(node, &attrs) != DOM_NO_ERR) return false;
  /* No attribute map is not an error: the element simply has no attributes to report. */
  if (attrs == NULL) return true;
  dom_ulong count = 0;
  bool ok = dom_namednodemap_get_length(attrs, &count) == DOM_NO_ERR;
  for (dom_ulong i = 0; ok && i < count; i++) {
    dom_node *attr = NULL;
    if (dom_namednodemap_item(attrs, i, &attr) != DOM_NO_ERR || attr == NULL) {
      ok = false;
      break;
    }
    dom_string *ans = NULL, *aname = NULL, *value = NULL;
    /* The result is not checked: on failure ans stays NULL and the attribute is reported with an
       empty namespace. */
    dom_node_get_namespace(attr, &ans);
    if (dom_node_get_local_name(attr, &aname) != DOM_NO_ERR || aname == NULL) {
      if (aname == NULL) dom_node_get_node_name(attr, &aname);
    }
    /* An attribute whose name or value cannot be read is left out, and the walk goes on. Only a
       failure to reach the attribute itself ends it. */
    if (dom_attr_get_value((dom_attr *)attr, &value) == DOM_NO_ERR && aname != NULL)
      ev->attribute(ev->ctx, str_of(ans), str_of(aname), str_of(value));
    if (ans) dom_string_unref(ans);
    if (aname) dom_string_unref(aname);
    if (value) dom_string_unref(value);
    dom_node_unref(attr);
  }
  dom_namednodemap_unref(attrs);
  return ok;
}

/* The walk: depth-first, with the open nodes on a heap stack (libdom bounds the depth). */
static enum front_dom_result walk(dom_node *root, const struct front_dom_events *ev) {
  size_t cap = 64, depth = 0;
  dom_node **stack = malloc(cap * sizeof *stack);
  if (stack == NULL) return FRONT_DOM_NO_MEMORY;
  enum front_dom_result result = FRONT_DOM_OK;
  /* A reference of the walk's own, so that root is released like every other node here while the
     caller keeps its own. */
  dom_node *node = dom_node_ref(root);
  while (node != NULL) {
    dom_node_type type;
    dom_node *next = NULL;
    /* A node whose type cannot be read is treated as a comment: no event, no descent, on to its
       sibling. */
    if (dom_node_get_node_type(node, &type) != DOM_NO_ERR) type = DOM_COMMENT_NODE;
    bool descend = false;
    if (type == DOM_ELEMENT_NODE) {
      if (!report_element(node, ev)) {
        result = FRONT_DOM_NO_MEMORY;
        dom_node_unref(node);
        break;
      }
      dom_node *child = NULL;
      dom_node_get_first_child(node, &child);
      /* An element with children gets its end call when the last of them is done; one without gets
         it at once. */
      if (child != NULL) {
        if (depth == cap) {
          dom_node **grown = realloc(stack, 2 * cap * sizeof *stack);
          /* A failed realloc leaves the old block valid, so the stack and the references on it are
             still released after the loop. */
          if (grown == NULL) {
            dom_node_unref(child);
            dom_node_unref(node);
            result = FRONT_DOM_NO_MEMORY;
            break;
          }
          stack = grown;
          cap *= 2;
        }
        stack[depth++] = node;  /* keeps its reference until it is closed */
        next = child;
        descend = true;
      } else {
        ev->end(ev->ctx);
      }
    } else if (type == DOM_TEXT_NODE || type == DOM_CDATA_SECTION_NODE) {
      dom_string *data = NULL;
      if (dom_characterdata_get_data((dom_characterdata *)node, &data) == DOM_NO_ERR && data != NULL) {
        ev->text(ev->ctx, str_of(data));
        dom_string_unref(data);
      }
    }
    /* For example, in <a><b/></a> the end of b is reported in the branch above, then b has no
       sibling, so a is popped and its end reported. */
    if (!descend) {
      /* Next sibling, or close parents until one has a next sibling. */
      if (node == root) {
        /* Reached when the root has no children. Its siblings lie outside the walk. */
        dom_node_unref(node);
        break;
      }
      dom_node_get_next_sibling(node, &next);
      dom_node_unref(node);
      while (next == NULL && depth > 0) {
        dom_node *parent = stack[--depth];
        ev->end(ev->ctx);
        /* The root's siblings are not asked for, so next stays NULL and the outer loop stops once
           the root is closed. */
        if (parent != root) dom_node_get_next_sibling(parent, &next);
        dom_node_unref(parent);
      }
    }
    node = next;
  }
  while (depth > 0) dom_node_unref(stack[--depth]);
  free(stack);
  return result;
}

enum front_dom_result front_dom_read(const char *data, size_t size, const struct front_dom_events *events) {
  dom_document *document = NULL;
  dom_xml_parser *parser = dom_xml_parser_create(NULL, NULL, ignore_message, NULL, &document);
  if (parser == NULL) return FRONT_DOM_NO_MEMORY;
  /* The whole input goes in as one chunk. The cast only drops the const that the parser's
     signature lacks. */
  dom_xml_error err = dom_xml_parser_parse_chunk(parser, (uint8_t *)data, size);
  if (err == DOM_XML_OK) err = dom_xml_parser_completed(parser);
  dom_xml_parser_destroy(parser);
  /* A failed parse may still have made part of a document, which has to be released here. No event
     has been sent at this point, as the walk starts only after a complete parse. */
  if (err != DOM_XML_OK) {
    if (document) dom_node_unref(document);
    return err == DOM_XML_NOMEM ? FRONT_DOM_NO_MEMORY : FRONT_DOM_BAD_XML;
  }
  if (document == NULL) return FRONT_DOM_NO_MEMORY;
  dom_element *root = NULL;
  if (dom_document_get_document_element(document, &root) != DOM_NO_ERR || root == NULL) {
    dom_node_unref(document);
    return FRONT_DOM_NO_ROOT;
  }
  enum front_dom_result result = walk((dom_node *)root, events);
  dom_node_unref(root);
  dom_node_unref(document);
  return result;
}
