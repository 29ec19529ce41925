#pragma once
#include <exec/types.h>
#include <type_traits>

namespace amiga {

typedef IPTR Tag;

struct TagItem {
  Tag ti_Tag;
  IPTR ti_Data;
};

enum : Tag {
  TAG_DONE = 0,
  TAG_END = 0,
  TAG_IGNORE = 1,
  TAG_MORE = 2,
  TAG_SKIP = 3,
  TAG_USER = 0x80000000u,
};

// Turns one argument of a tag call into a tag slot.
template <class T> inline IPTR to_iptr(T v) {
  if constexpr (std::is_pointer_v<T>) return reinterpret_cast<IPTR>(v);
  else return static_cast<IPTR>(v);
}
inline IPTR to_iptr(decltype(nullptr)) { return 0; }

// The tag items of a variable-argument call ("tag, data, ..., TAG_END"), kept on the
// caller's stack; a trailing odd argument is the closing tag.
template <class... A> struct TagArray {
  static constexpr size_t N = sizeof...(A);
  TagItem items[N / 2 + 1];
  explicit TagArray(A... a) {
    const IPTR raw[] = {to_iptr(a)..., 0};
    for (size_t i = 0; i < N / 2; i++) items[i] = {raw[2 * i], raw[2 * i + 1]};
    items[N / 2] = {N % 2 ? raw[N - 1] : TAG_END, 0};
  }
};
template <class... A> TagArray(A...) -> TagArray<A...>;
}  // namespace amiga
