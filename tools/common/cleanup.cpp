/*
 * Keeps process-wide tables of temporary files and workers that a signal handler can read without
 * locks or allocation. Normal code claims and frees slots atomically; the handler walks the same
 * tables to clean up. A forked worker inherits copies and has to empty them, or its own
 * interruption would act on the parent's entries. Creating a temporary file does not register it:
 * that is left to TrackedFile.
 */
#include "cleanup.h"
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixed tables that a signal handler can read: a slot is claimed (Busy), filled, then
// published (Ready); the handler only looks at Ready slots.
enum : int { Free, Busy, Ready };
constexpr int kFiles = 64, kWorkers = kMaxWorkers;
char files[kFiles][PATH_MAX];
std::atomic<int> fileState[kFiles];
std::atomic<pid_t> workers[kWorkers];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGALRM};

void on_interrupt(int sig) {
  // All workers are signalled before any is waited for, so they shut down side by side; files are
  // removed after that.
  for (std::atomic<pid_t> &w : workers) {
    pid_t pid = w.load();
    if (pid > 0) kill(pid, SIGTERM);
  }
  for (std::atomic<pid_t> &w : workers) {
    pid_t pid = w.exchange(0);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  for (int i = 0; i < kFiles; i++)
    if (fileState[i].load() == Ready) unlink(files[i]);
  // sig is blocked while its handler runs, so the raised signal takes its default action once the
  // handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void open_standard_descriptors() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free number, so going up from 0 it normally lands on fd itself; dup2
    // covers the other case.
    int opened = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

void install_interrupt_handlers() {
  struct sigaction sa = {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  // Each handled signal also blocks the others, so a second one cannot start the handler again
  // midway.
  for (int sig : kSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

void TrackedFile::track(const std::string &path) {
  forget();
  // A path that does not fit with its closing zero, like a full table, leaves slot_ at -1 and the
  // file unregistered.
  if (path.size() >= PATH_MAX) return;
  for (int i = 0; i < kFiles; i++) {
    int expected = Free;
    if (!fileState[i].compare_exchange_strong(expected, Busy)) continue;
    std::memcpy(files[i], path.c_str(), path.size() + 1);
    fileState[i].store(Ready);
    slot_ = i;
    return;
  }
}

void TrackedFile::forget() {
  if (slot_ >= 0) fileState[slot_].store(Free);
  slot_ = -1;
}

bool track_worker(pid_t pid) {
  for (std::atomic<pid_t> &w : workers) {
    pid_t expected = 0;
    if (w.compare_exchange_strong(expected, pid)) return true;
  }
  return false;
}

void forget_worker(pid_t pid) {
  for (std::atomic<pid_t> &w : workers) {
    pid_t expected = pid;
    if (w.compare_exchange_strong(expected, 0)) return;
  }
}

void forget_all_tracked() {
  for (std::atomic<pid_t> &w : workers) w.store(0);
  for (std::atomic<int> &s : fileState) s.store(Free);
}

namespace {
void (*tempObserver)(const std::string &) = nullptr;
}

void set_temp_file_observer(void (*observer)(const std::string &path)) { tempObserver = observer; }

int create_temp_file(std::string &pattern) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  if (pattern.size() < 6 || pattern.compare(pattern.size() - 6, 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  static std::mt19937_64 random{std::random_device{}() ^ (uint64_t(getpid()) << 32)};
  static pid_t seededFor = getpid();
  if (seededFor != getpid()) {  // a forked worker draws names of its own
    random.seed(std::random_device{}() ^ (uint64_t(getpid()) << 32));
    seededFor = getpid();
  }
  for (int attempt = 0; attempt < 100; attempt++) {
    // sizeof counts the closing zero; less one, the modulus is 62 and the index stays within 0 to
    // 61.
    for (size_t i = pattern.size() - 6; i < pattern.size(); i++) pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
    // A name that is taken is never announced: whoever is told may remove it.
    struct stat st;
    if (lstat(pattern.c_str(), &st) == 0) continue;
    if (tempObserver) tempObserver(pattern);
    // O_EXCL refuses a name taken since the check above; only that failure draws another name.
    const int fd = open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}
