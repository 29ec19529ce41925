// utility.library: tag lists.
#include <interfaces/utility.h>

#include "exec/builtin.h"
#include "host/host.h"
#include "utility/tag_walk.h"

namespace host::detail {

// *state is the next item to look at, so a caller starts it at the list's head and passes the same
// variable each time.
const TagItem *NextTag(const TagItem **state) {
  if (!state) return nullptr;
  for (;;) {
    const TagItem *item = *state;
    if (!item) return nullptr;
    switch (item->ti_Tag) {
      case TAG_END:
        *state = nullptr;
        // With the state now null, a further call returns null again instead of reading past the
        // end.
        return nullptr;
      case TAG_IGNORE:
        *state = item + 1;
        break;
      case TAG_MORE:
        *state = reinterpret_cast<const TagItem *>(item->ti_Data);
        break;
      // Skips this item and ti_Data more: at index 3 with ti_Data 2, the walk goes on at index 6.
      case TAG_SKIP:
        *state = item + 1 + item->ti_Data;
        break;
      default:
        *state = item + 1;
        return item;
    }
  }
}

// The first match wins when a tag is repeated, and a null list finds nothing.
const TagItem *FindTag(Tag tag, const TagItem *list) {
  const TagItem *state = list;
  while (const TagItem *item = NextTag(&state))
    if (item->ti_Tag == tag) return item;
  return nullptr;
}

// The fallback serves only an absent tag; one present with data 0 gives 0.
IPTR TagData(Tag tag, IPTR fallback, const TagItem *list) {
  const TagItem *item = FindTag(tag, list);
  return item ? item->ti_Data : fallback;
}

}  // namespace host::detail

namespace {

TagItem *NextTagItem(Interface *, TagItem **state) {
  // The walk never writes through the items; the platform's signature is non-const.
  return const_cast<TagItem *>(host::detail::NextTag(const_cast<const TagItem **>(state)));
}

TagItem *FindTagItem(Interface *, Tag tag, const TagItem *list) {
  return const_cast<TagItem *>(host::detail::FindTag(tag, list));
}

IPTR GetTagData(Interface *, Tag tag, IPTR fallback, const TagItem *list) {
  return host::detail::TagData(tag, fallback, list);
}

}  // namespace

namespace host {

Interface *MakeUtilityMain(Library *base) {
  auto *iface = detail::NewInterface<UtilityIFace>(base);
  iface->v_NextTagItem = NextTagItem;
  iface->v_FindTagItem = FindTagItem;
  iface->v_GetTagData = GetTagData;
  return reinterpret_cast<Interface *>(iface);
}

}  // namespace host
