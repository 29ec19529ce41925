// utility tag lists: walking with the control tags, finding, reading.
#include <gtest/gtest.h>

#include <vector>

#include <host/host.h>
#include <interfaces/exec.h>
#include <interfaces/utility.h>

namespace {

// Checks that walking, finding and reading tag lists all obey the control tags. The utility
// interface is fetched once, on first use, and kept for every later call. Walk turns a list into
// the tags NextTagItem yields, so each case can be compared as a plain vector; the second test
// then checks that lookups see the same items as a walk.
UtilityIFace *Utility() {
  static UtilityIFace *iface = [] {
    ExecIFace *exec = host::Exec();
    Library *lib = exec->OpenLibrary("utility.library", 52);
    return reinterpret_cast<UtilityIFace *>(exec->GetInterface(lib, "main", 1, nullptr));
  }();
  return iface;
}

std::vector<Tag> Walk(TagItem *list) {
  std::vector<Tag> seen;
  // NextTagItem advances this cursor, not the caller's list, and may move it into another array.
  TagItem *state = list;
  while (TagItem *item = Utility()->NextTagItem(&state)) seen.push_back(item->ti_Tag);
  return seen;
}

constexpr Tag A = TAG_USER + 1, B = TAG_USER + 2, C = TAG_USER + 3, D = TAG_USER + 4;

TEST(Tags, NextTagItemFollowsControlTags) {
  TagItem tail[] = {{C, 3}, {TAG_END, 0}};
  struct Case {
    const char *what;
    std::vector<TagItem> items;
    std::vector<Tag> expected;
  } cases[] = {
      {"plain", {{A, 1}, {B, 2}, {TAG_END, 0}}, {A, B}},
      {"empty", {{TAG_END, 0}}, {}},
      {"ignore", {{TAG_IGNORE, 9}, {A, 1}, {TAG_END, 0}}, {A}},
      {"skip two", {{TAG_SKIP, 2}, {A, 1}, {B, 2}, {D, 4}, {TAG_END, 0}}, {D}},
      {"skip none", {{TAG_SKIP, 0}, {A, 1}, {TAG_END, 0}}, {A}},
      {"more", {{A, 1}, {TAG_MORE, (IPTR)tail}, {D, 4}}, {A, C}},
      {"more to nothing", {{A, 1}, {TAG_MORE, 0}}, {A}},
      {"small user values", {{5, 0}, {TAG_END, 0}}, {5}},
  };
  // In "skip two" the walk passes A and B and yields only D. In "more" it jumps to tail and never
  // returns, so D is not seen.
  for (Case &c : cases) EXPECT_EQ(Walk(c.items.data()), c.expected) << c.what;
  EXPECT_TRUE(Walk(nullptr).empty());
}

TEST(Tags, FindAndGetDataSeeOnlyWalkedItems) {
  TagItem tail[] = {{C, 30}, {TAG_END, 0}};
  // A walk skips B, yields A and goes on to C in tail. B therefore counts as absent, and
  // GetTagData gives the default 7 rather than 99.
  TagItem list[] = {{TAG_SKIP, 1}, {B, 99}, {A, 10}, {TAG_MORE, (IPTR)tail}};
  EXPECT_EQ(Utility()->FindTagItem(C, list), &tail[0]);
  EXPECT_EQ(Utility()->FindTagItem(B, list), nullptr);
  EXPECT_EQ(Utility()->GetTagData(A, 7, list), 10u);
  EXPECT_EQ(Utility()->GetTagData(B, 7, list), 7u);
  EXPECT_EQ(Utility()->GetTagData(D, 7, nullptr), 7u);
}

}  // namespace
