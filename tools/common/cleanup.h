// What a tool leaves behind when it is interrupted: nothing. Temporary files are
// registered here while they exist; SIGINT, SIGTERM and SIGHUP (and SIGALRM, a batch
// worker's time limit) stop the registered worker processes, remove the registered files
// and end the process by the same signal, so its parent sees why it ended (128 + N).
#pragma once
#include <string>
#include <sys/types.h>

// Makes sure descriptors 0, 1 and 2 are open before anything else is opened, so that no
// file opened later becomes standard input or output by chance. A closed one is opened
// onto /dev/null the wrong way round (standard input write-only, the outputs read-only):
// reading or writing it then fails as it would have, and the failure is reported.
void open_standard_descriptors();

// Installs the handlers of the interrupting signals.
void install_interrupt_handlers();

// A temporary file to remove when the process is interrupted: registered by the
// constructor, forgotten by forget() or the destructor (which does not remove the file).
class TrackedFile {
 public:
  TrackedFile() = default;
  explicit TrackedFile(const std::string &path) { track(path); }
  ~TrackedFile() { forget(); }
  TrackedFile(const TrackedFile &) = delete;
  TrackedFile &operator=(const TrackedFile &) = delete;
  void track(const std::string &path);
  void forget();

 private:
  int slot_ = -1;
};

// Worker processes to stop (SIGTERM, then waited for) when this process is interrupted:
// up to kMaxWorkers at once, the most that -j starts. False when the table is full.
constexpr int kMaxWorkers = 1024;
bool track_worker(pid_t pid);
void forget_worker(pid_t pid);
// In a newly forked worker: the parent's workers and files are not its own.
void forget_all_tracked();

// Creates a new file, readable and writable by its owner only, from a pattern whose last
// six characters are XXXXXX (replaced, as mkstemp does). Its name goes to the observer
// (when one is set) before the file exists, so that whoever is told can always remove
// it. The open descriptor, or -1 with errno set.
int create_temp_file(std::string &pattern);
// The observer of every temporary file this process makes: a batch worker tells its
// parent, which removes the file when the worker dies by a signal it could not catch.
void set_temp_file_observer(void (*observer)(const std::string &path));
