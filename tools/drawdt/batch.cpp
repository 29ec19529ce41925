// drawdt convert|render FILE... --outdir DIR: the files are made by up to -j worker
// processes, each with its own copy of the libraries (libsvgtiny keeps process-wide
// state, so threads would parse one at a time). A worker takes one file after another
// from the parent; whatever happens in it (a crash, the time limit, the memory limit)
// fails the file it was making, and a new worker takes the next one, so the batch goes on.
#include "batch.h"
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "cleanup.h"
#include "commands.h"
#include "heap.h"
#include "inputs.h"
#include "messages.h"
#include "processors.h"
#include "progress.h"
#include "streams.h"

#if defined(__SANITIZE_ADDRESS__)
#define DRAWDT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAWDT_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// DIR/NAME.EXT for FOLDERS/NAME.OLD, or mirrored, DIR/FOLDERS/NAME.EXT. False when a
// mirrored name has no place below DIR.
bool output_name(const std::string &dir, const std::string &input, OutputKind kind, bool mirror, std::string &name) {
  std::string place = input.substr(input.find_last_of('/') + 1);
  if (mirror && !mirrored_path(input, place)) return false;
  const size_t slash = place.find_last_of('/');
  const size_t dot = place.find_last_of('.');
  if (dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1)) place.resize(dot);
  name = dir + (dir.back() == '/' ? "" : "/") + place + kind_extension(kind);
  return true;
}

// Makes the folders of a mirrored output below dir, as mkdir -p does (another batch making
// the same folders at the same time is no failure). False with errno set.
bool make_parents(const std::string &dir, const std::string &output) {
  for (size_t at = output.find('/', dir.size() + 1); at != std::string::npos; at = output.find('/', at + 1)) {
    const std::string folder = output.substr(0, at);
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
    }
  }
  return true;
}

struct Job {
  std::string input, output;
  std::string error;  // set beforehand when the job cannot run
};

// What a worker sends its parent, each message ended by a 0 byte. For each file: 'T' and
// the name of a temporary file, before it is made (any number of them); then the answer,
// '+' and a description of what it made, followed by its notes, each on a line of its own
// that starts with 'E' (it fails the file) or 'W' (a warning); or '-' and the message of
// its failure.
std::string work(Session &s, const Options &opt, OutputKind kind, const Job &job) {
  Input in;
  Output out(job.output);
  Produced made;
  std::string error;
  if (!in.open(job.input, error) || !out.create(error, false) ||
      !produce(s, in, opt, kind, out.temp_path(), out.label(), made, error) || !out.commit(error))
    return "-" + error;
  std::string answer = "+" + describe(made);
  for (const Note &note : produced_notes(shown(job.input), made, opt))
    answer += std::string("\n") + (note.fails ? 'E' : 'W') + note.line;
  return answer;
}

// The worker's end of its socket, for the messages about temporary files.
int workerSocket = -1;

bool send_all(int fd, const std::string &data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

void announce_temp_file(const std::string &path) { send_all(workerSocket, "T" + path + std::string(1, '\0')); }

// The signals that interrupt a batch, blocked while a worker is started and tracked.
sigset_t interrupting_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&set, sig);
  return set;
}

// Runs in the newly forked worker; never returns. It reads the numbers of the jobs to do
// from its socket, one a line, and answers each; the end of the socket ends it.
[[noreturn]] void worker(Session &s, const Options &opt, OutputKind kind, const std::vector<Job> &jobs, int sock,
                         pid_t parent) {
  forget_all_tracked();
  // A worker never outlives its parent, however the parent ends: it is stopped as by an
  // interrupt, and removes its temporary files.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
  const sigset_t interrupting = interrupting_signals();
  sigprocmask(SIG_UNBLOCK, &interrupting, nullptr);
  workerSocket = sock;
  set_temp_file_observer(announce_temp_file);
#ifndef DRAWDT_ADDRESS_SANITIZER  // the sanitizer reserves far more address space than it uses
  if (opt.memoryLimit > 0) {
    release_heap_reserve();  // what a file takes counts from here
    const rlim_t bytes = rlim_t(opt.memoryLimit) << 20;
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
  }
#endif
  std::string pending;
  for (;;) {
    size_t eol;
    while ((eol = pending.find('\n')) == std::string::npos) {
      char buf[64];
      const ssize_t n = read(sock, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(0);
      pending.append(buf, size_t(n));
    }
    const size_t index = std::stoul(pending.substr(0, eol));
    pending.erase(0, eol + 1);
    alarm(unsigned(opt.timeout));  // SIGALRM ends the worker through the interrupt handler
    std::string result = work(s, opt, kind, jobs.at(index));
    alarm(0);
    result.push_back('\0');
    if (!send_all(sock, result)) _exit(1);
  }
}

// Why a worker that sent no report ended as it did.
std::string worker_failure(int status, const Options &opt) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    if (sig == SIGALRM) return "took longer than " + std::to_string(opt.timeout) + " s (--timeout)";
    if (sig == SIGKILL && opt.memoryLimit > 0) return "stopped (killed; out of memory?)";
    return std::string("the worker crashed (") + strsignal(sig) + ")";
  }
  return "the worker failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// The class libraries, loaded once before the workers are forked so that each starts
// with them in place.
struct Preloaded {
  ExecIFace *exec;
  std::vector<struct Library *> libs;
  explicit Preloaded(ExecIFace *e) : exec(e) {
    for (const char *name : {"datatypes/drawing.datatype", "datatypes/svg.datatype", "datatypes/dr2d.datatype"})
      if (struct Library *lib = exec->OpenLibrary(name, 53)) libs.push_back(lib);
  }
  ~Preloaded() {
    for (struct Library *lib : libs) exec->CloseLibrary(lib);
  }
};

}  // namespace

int run_batch(const Options &opt, OutputKind kind) {
  std::vector<Job> jobs;
  std::map<std::string, std::string> taken;  // output -> the input that has it
  for (const std::string &input : opt.inputs) {
    Job job{input, "", ""};
    if (input == "-") job.error = "stdin: a batch reads named files only; use -o for standard input";
    else if (!output_name(opt.outdir, input, kind, opt.recursive, job.output))
      job.error = shown(input) + ": no file name to make an output of";
    else if (auto [it, fresh] = taken.emplace(job.output, input); !fresh)
      job.error = shown(input) + ": " + shown(job.output) + " is already the output of " + shown(it->second);
    jobs.push_back(std::move(job));
  }
  // Every output is checked against every input before the first file is made.
  Args outputs;
  for (const Job &job : jobs)
    if (job.error.empty()) outputs.push_back(job.output);
  if (refuse_replacing_inputs(opt.inputs, outputs)) return 2;

  if (mkdir(opt.outdir.c_str(), 0777) != 0 && errno != EEXIST) return fail(shown(opt.outdir) + ": " + reason(errno));
  struct stat st;
  if (stat(opt.outdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(shown(opt.outdir) + ": not a folder");
  if (opt.recursive)
    for (Job &job : jobs)
      if (job.error.empty() && !make_parents(opt.outdir, job.output))
        job.error = shown(job.output) + ": " + reason(errno);

  Session s;
  std::string error;
  if (!s.open(error)) return fail(error);
  Preloaded preloaded(s.IExec);

  const size_t total = jobs.size();
  const size_t slots = std::min(total, size_t(opt.jobs > 0 ? unsigned(opt.jobs) : processors()));
  Progress progress(total, isatty(STDERR_FILENO) && !opt.quiet);
  size_t next = 0, failed = 0, cut = 0;  // cut: failed for being cut short, their outputs made

  auto finish = [&](Job &job, const std::string &result) {
    std::string line;
    if (result[0] == '-') {
      failed++;
      line = "drawdt: " + result.substr(1);
    } else {
      // The description, then the notes a line each.
      size_t eol = result.find('\n');
      const std::string made = result.substr(1, eol == std::string::npos ? std::string::npos : eol - 1);
      bool fails = false;
      while (eol != std::string::npos) {
        const size_t next = result.find('\n', eol + 1);
        const std::string note = result.substr(eol + 1, next == std::string::npos ? std::string::npos : next - eol - 1);
        eol = next;
        if (note.empty()) continue;
        if (note[0] == 'E') fails = true;
        if (note[0] == 'E' || !opt.quiet) progress.print("drawdt: " + note.substr(1));
      }
      if (fails) {
        failed++;
        cut++;
      }
      if (opt.verbose) line = shown(job.input) + " -> " + shown(job.output) + " (" + made + ")";
      else if (!opt.quiet && !progress.terminal()) line = shown(job.input) + " -> " + shown(job.output);
    }
    progress.finished(line);
  };

  // The next job that can run, after finishing those that cannot; total when none is left.
  auto next_job = [&]() -> size_t {
    while (next < total) {
      Job &job = jobs[next++];
      progress.started(shown(job.input));
      if (job.error.empty()) return size_t(&job - jobs.data());
      finish(job, "-" + job.error);
    }
    return total;
  };

  struct Worker {
    pid_t pid;
    int sock;            // the parent's end of the worker's socket
    size_t job;          // the job it is making, or total when it waits for one
    std::string report;  // what it has sent of its message so far
    std::vector<std::string> temps;  // the temporary files it named for its job
  };
  std::vector<Worker> pool;

  // Hands a job to a worker; false when the worker is gone (its end shows it).
  auto give = [&](Worker &w, size_t index) {
    w.job = index;
    w.report.clear();
    w.temps.clear();
    return send_all(w.sock, std::to_string(index) + "\n");
  };
  // The worker has ended, or is ending: reaps it, and fails the job it was making.
  auto lose = [&](size_t at) {
    Worker w = pool[at];
    pool.erase(pool.begin() + long(at));
    close(w.sock);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    forget_worker(w.pid);
    // What it was writing when it died is no output: it goes.
    for (const std::string &temp : w.temps) unlink(temp.c_str());
    if (w.job < total) finish(jobs[w.job], "-" + shown(jobs[w.job].input) + ": " + worker_failure(status, opt));
  };

  for (;;) {
    // A worker is started only with a job in hand, so one that dies at once costs that job.
    while (pool.size() < slots && next < total) {
      const size_t index = next_job();
      if (index == total) break;
      int fds[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        finish(jobs[index], "-" + shown(jobs[index].input) + ": cannot start a worker: " + reason(errno));
        continue;
      }
      std::fflush(nullptr);
      // No interrupt comes between the fork and the tracking: every worker is stopped.
      const sigset_t interrupting = interrupting_signals();
      sigset_t before;
      sigprocmask(SIG_BLOCK, &interrupting, &before);
      const pid_t parent = getpid();
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        worker(s, opt, kind, jobs, fds[1], parent);
      }
      const int forkError = errno;
      close(fds[1]);
      const bool tracked = pid > 0 && track_worker(pid);
      if (pid > 0 && !tracked) {
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
      }
      sigprocmask(SIG_SETMASK, &before, nullptr);
      if (!tracked) {
        close(fds[0]);
        finish(jobs[index], "-" + shown(jobs[index].input) + ": cannot start a worker: " +
                                (pid < 0 ? reason(forkError) : std::string("too many workers")));
        continue;
      }
      pool.push_back({pid, fds[0], total, "", {}});
      give(pool.back(), index);
    }
    if (pool.empty()) break;

    std::vector<pollfd> polls;
    for (const Worker &w : pool) polls.push_back({w.sock, POLLIN, 0});
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // From the last, so that losing a worker leaves the places of those before it.
    for (size_t i = polls.size(); i-- > 0;) {
      if (!polls[i].revents) continue;
      Worker &w = pool[i];
      char buf[4096];
      const ssize_t n = read(w.sock, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        lose(i);
        continue;
      }
      w.report.append(buf, size_t(n));
      // Temporary files named: kept until the answer comes.
      size_t end;
      while ((end = w.report.find('\0')) != std::string::npos && w.report[0] == 'T') {
        w.temps.push_back(w.report.substr(1, end - 1));
        w.report.erase(0, end + 1);
      }
      if (end == std::string::npos) continue;
      std::string result = w.report.substr(0, end);
      w.temps.clear();
      if (w.job < total) {
        if (result.empty() || (result[0] != '+' && result[0] != '-')) result = "-" + shown(jobs[w.job].input) + ": no report";
        finish(jobs[w.job], result);
      }
      const size_t index = next_job();
      if (index < total) {
        if (!give(w, index)) lose(i);
      } else {
        // Nothing left for it: the end of its socket lets it go.
        w.job = total;
        shutdown(w.sock, SHUT_WR);
      }
    }
  }
  progress.end();

  const size_t made = total - failed;
  const char *verb = kind == OutputKind::Png ? "rendered" : "converted";
  if (failed && cut)
    std::fprintf(stderr, "%s %zu of %zu files, %zu failed (%zu cut short, made as far as they go)\n", verb, made,
                 total, failed, cut);
  else if (failed) std::fprintf(stderr, "%s %zu of %zu files, %zu failed\n", verb, made, total, failed);
  else if (!opt.quiet) std::fprintf(stderr, "%s %zu of %zu files\n", verb, made, total);
  return failed ? 1 : 0;
}
