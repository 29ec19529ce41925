// Notifications of datatype objects: to the window's port as IDCMP_IDCMPUPDATE
// messages, and into a record that tests read.
#include <deque>
#include <mutex>

#include <host/host.h>
#include <interfaces/exec.h>
#include <intuition/intuition.h>

#include "utility/tag_walk.h"

namespace host::dt {

namespace {

constexpr size_t kKeptNotifications = 4096;

std::mutex recordLock;
std::deque<host::Notification> &Recorded() {
  static auto *d = new std::deque<host::Notification>;
  return *d;
}

// Sends the tags to the window's port in one block: the message, then the tag copy.
// The message has no reply port, so ReplyMsg frees the block.
void PostToWindow(struct Window *w, const std::vector<TagItem> &tags) {
  ULONG size = sizeof(struct IntuiMessage) + (tags.size() + 1) * sizeof(struct TagItem);
  auto *im = static_cast<struct IntuiMessage *>(host::Exec()->AllocVecTags(size, AVT_ClearWithValue, 0));
  if (!im) return;  // a lost notification is no error of the sender
  auto *copy = reinterpret_cast<struct TagItem *>(im + 1);
  for (size_t i = 0; i < tags.size(); i++) copy[i] = tags[i];
  copy[tags.size()] = {TAG_END, 0};
  im->ExecMessage.mn_ReplyPort = nullptr;
  im->ExecMessage.mn_Length = sizeof(struct IntuiMessage);
  im->Class = IDCMP_IDCMPUPDATE;
  im->IAddress = copy;
  im->IDCMPWindow = w;
  host::Exec()->PutMsg(w->UserPort, &im->ExecMessage);
}

}  // namespace

void Notify(Object *o, const struct opUpdate *m) {
  std::vector<TagItem> tags;
  const struct TagItem *state = m->opu_AttrList;
  while (const struct TagItem *t = host::detail::NextTag(&state)) tags.push_back(*t);
  {
    std::lock_guard<std::mutex> g(recordLock);
    auto &rec = Recorded();
    if (rec.size() >= kKeptNotifications) rec.pop_front();
    rec.push_back({o, tags, m->opu_Flags});
  }
  struct Window *w = m->opu_GInfo ? m->opu_GInfo->gi_Window : nullptr;
  if (w && w->UserPort) PostToWindow(w, tags);
}

void ForgetNotifications(Object *o) {
  std::lock_guard<std::mutex> g(recordLock);
  auto &rec = Recorded();
  std::erase_if(rec, [o](const host::Notification &n) { return n.object == o; });
}

}  // namespace host::dt

namespace host {

std::vector<Notification> TakeNotifications(Object *object) {
  std::lock_guard<std::mutex> g(dt::recordLock);
  auto &rec = dt::Recorded();
  std::vector<Notification> taken;
  for (auto it = rec.begin(); it != rec.end();) {
    if (!object || it->object == object) {
      taken.push_back(std::move(*it));
      it = rec.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

}  // namespace host
