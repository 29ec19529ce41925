// utility.library's "main" interface.
#pragma once
#include <exec/interfaces.h>

namespace amiga {

struct UtilityIFace {
  AMIGA_IFACE_BASE
  // The next tag item of a tag list, following TAG_MORE and passing over TAG_IGNORE and TAG_SKIP; NULL at TAG_END.
  AMIGA_IFACE_FN(struct TagItem *, NextTagItem, (struct TagItem * *state), (state))
  // The first item of a tag in a tag list, or NULL.
  AMIGA_IFACE_FN(struct TagItem *, FindTagItem, (Tag tag, const struct TagItem *list), (tag, list))
  // The data of a tag in a tag list, or fallback when it is not there.
  AMIGA_IFACE_FN(IPTR, GetTagData, (Tag tag, IPTR fallback, const struct TagItem *list), (tag, fallback, list))
};

}  // namespace amiga
