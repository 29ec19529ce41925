// exec.library: semaphores, recursive per thread.
//
// A semaphore records its owning thread in ss_Impl and its depth in ss_NestCount; the
// waiting is done on one lock and condition shared by all semaphores, so a semaphore
// needs no memory of its own and nothing has to free it.
#include <condition_variable>
#include <mutex>

#include "exec/exec_private.h"

namespace {
std::mutex semLock;
std::condition_variable semFreed;
thread_local char threadToken;  // its address tells the threads apart
}  // namespace

namespace host::detail {

void InitSemaphore(Interface *, SignalSemaphore *sem) {
  sem->ss_Impl = nullptr;
  sem->ss_NestCount = 0;
}

void ObtainSemaphore(Interface *, SignalSemaphore *sem) {
  std::unique_lock<std::mutex> guard(semLock);
  APTR self = &threadToken;
  semFreed.wait(guard, [&] { return sem->ss_Impl == nullptr || sem->ss_Impl == self; });
  sem->ss_Impl = self;
  sem->ss_NestCount++;
}

void ReleaseSemaphore(Interface *, SignalSemaphore *sem) {
  std::lock_guard<std::mutex> guard(semLock);
  if (sem->ss_Impl != &threadToken || sem->ss_NestCount == 0) {
    Debug("ReleaseSemaphore: %p is not held by this thread\n", static_cast<void *>(sem));
    return;
  }
  if (--sem->ss_NestCount == 0) {
    sem->ss_Impl = nullptr;
    semFreed.notify_all();
  }
}

}  // namespace host::detail
