// Tag list walking shared by the host's own modules (exec parses its tags with it too).
#pragma once
#include <utility/tagitem.h>

namespace host::detail {

// The next user item of a tag list, following TAG_IGNORE, TAG_MORE and TAG_SKIP;
// NULL (and *state NULL) at TAG_END.
const TagItem *NextTag(const TagItem **state);
const TagItem *FindTag(Tag tag, const TagItem *list);
IPTR TagData(Tag tag, IPTR fallback, const TagItem *list);

}  // namespace host::detail
