// utility.library's "main" interface.
#pragma once
#include <exec/interfaces.h>

struct UtilityIFace {
  AMIGA_IFACE_BASE
  AMIGA_IFACE_FN(struct TagItem *, NextTagItem, (struct TagItem * *state), (state))
  AMIGA_IFACE_FN(struct TagItem *, FindTagItem, (Tag tag, const struct TagItem *list), (tag, list))
  AMIGA_IFACE_FN(IPTR, GetTagData, (Tag tag, IPTR fallback, const struct TagItem *list), (tag, fallback, list))
};
