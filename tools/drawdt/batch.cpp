// drawdt convert|render FILE... --outdir DIR: every file made in a worker process of its
// own, up to -j at a time. A worker has its own copy of the libraries (libsvgtiny keeps
// process-wide state, so threads would parse one at a time), and whatever happens in it
// (a crash, the time limit, the memory limit) fails that one file; the batch goes on.
#include "batch.h"
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "cleanup.h"
#include "commands.h"
#include "messages.h"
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

// DIR/NAME.EXT for DIR/.../NAME.OLD.
std::string output_name(const std::string &dir, const std::string &input, OutputKind kind) {
  std::string base = input.substr(input.find_last_of('/') + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return dir + (dir.back() == '/' ? "" : "/") + base + kind_extension(kind);
}

struct Job {
  std::string input, output;
  std::string error;      // set beforehand when the job cannot run
  int pipe = -1;          // the worker's report, read as it comes
  pid_t pid = 0;          // the worker, while it is alive
  bool flushing = false;  // the worker has drawn and written, and is flushing to disk
  std::string report;     // what the worker has sent so far
};

// Sent by a worker when its output is written and it starts flushing it to disk and
// renaming it into place: from then on it waits on the disk, not the processor, so the
// parent starts the next file without waiting for it.
constexpr char kFlushing = '~';

// What a worker writes to its pipe: kFlushing once its output is written, then at the end
// '+' and a description of what it made, with '!' at the end when there was nothing to
// draw; or '-' and the message of its failure.
std::string work(Session &s, const Options &opt, OutputKind kind, const Job &job, int report) {
  Input in;
  Output out(job.output);
  Produced made;
  std::string error;
  if (!in.open(job.input, error) || !out.create(error, false) ||
      !produce(s, in, opt, kind, out.temp_path(), out.label(), made, error))
    return "-" + error;
  (void)!write(report, &kFlushing, 1);  // only a hint: without it the file still finishes
  if (!out.commit(error)) return "-" + error;
  return "+" + describe(made) + (made.nothingToDraw ? "!" : "");
}

// Runs in the newly forked worker; never returns.
[[noreturn]] void worker(Session &s, const Options &opt, OutputKind kind, const Job &job, int report) {
  forget_all_tracked();
#ifndef DRAWDT_ADDRESS_SANITIZER  // the sanitizer reserves far more address space than it uses
  if (opt.memoryLimit > 0) {
    const rlim_t bytes = rlim_t(opt.memoryLimit) << 20;
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
  }
#endif
  alarm(unsigned(opt.timeout));  // SIGALRM ends the worker through the interrupt handler
  const std::string result = work(s, opt, kind, job, report);
  bool ok = write(report, result.data(), result.size()) == ssize_t(result.size());
  _exit(ok && result[0] == '+' ? 0 : 1);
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
  if (mkdir(opt.outdir.c_str(), 0777) != 0 && errno != EEXIST) return fail(shown(opt.outdir) + ": " + reason(errno));
  struct stat st;
  if (stat(opt.outdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(shown(opt.outdir) + ": not a folder");

  std::vector<Job> jobs;
  std::map<std::string, std::string> taken;  // output -> the input that has it
  for (const std::string &input : opt.inputs) {
    Job job{input, output_name(opt.outdir, input, kind), ""};
    if (input == "-") job.error = "stdin: a batch reads named files only; use -o for standard input";
    else if (auto [it, fresh] = taken.emplace(job.output, input); !fresh)
      job.error = shown(input) + ": " + shown(job.output) + " is already the output of " + shown(it->second);
    jobs.push_back(std::move(job));
  }

  Session s;
  std::string error;
  if (!s.open(error)) return fail(error);
  Preloaded preloaded(s.IExec);

  const size_t total = jobs.size();
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  const size_t workers = std::min(total, size_t(opt.jobs > 0 ? opt.jobs : std::max(1L, processors)));
  Progress progress(total, isatty(STDERR_FILENO) && !opt.quiet);
  std::map<pid_t, size_t> running;  // worker -> its job
  size_t next = 0, failed = 0;

  auto finish = [&](Job &job, const std::string &result) {
    std::string line;
    if (result[0] == '-') {
      failed++;
      line = "drawdt: " + result.substr(1);
    } else {
      const bool empty = result.back() == '!';
      if (empty) progress.print("drawdt: " + shown(job.input) + ": nothing to draw");
      const std::string made = result.substr(1, result.size() - 1 - (empty ? 1 : 0));
      if (opt.verbose) line = shown(job.input) + " -> " + shown(job.output) + " (" + made + ")";
      else if (!opt.quiet && !progress.terminal()) line = shown(job.input) + " -> " + shown(job.output);
    }
    progress.finished(line);
  };

  // A worker holds one of the -j slots while it draws and writes; once it is flushing
  // its output to disk the slot goes to the next file. The file is done only when its
  // worker has ended. The workers alive at once stay within a bound all the same.
  const size_t alive_limit = std::max(workers, std::min<size_t>(64, workers * 8));
  size_t drawing = 0;
  while (next < total || !running.empty()) {
    while (drawing < workers && running.size() < alive_limit && next < total) {
      Job &job = jobs[next++];
      progress.started(shown(job.input));
      if (!job.error.empty()) {
        finish(job, "-" + job.error);
        continue;
      }
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0) {
        finish(job, "-" + shown(job.input) + ": cannot start a worker: " + reason(errno));
        continue;
      }
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        worker(s, opt, kind, job, fds[1]);
      }
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        finish(job, "-" + shown(job.input) + ": cannot start a worker: " + reason(errno));
        continue;
      }
      track_worker(pid);
      job.pipe = fds[0];
      job.pid = pid;
      running[pid] = size_t(&job - jobs.data());
      drawing++;
    }
    if (running.empty()) continue;

    // Wait for any worker's report to move on: the flushing mark, the report, or the
    // end of the pipe when the worker has ended.
    std::vector<pollfd> polls;
    std::vector<size_t> polled;
    for (const auto &[pid, index] : running) {
      polls.push_back({jobs[index].pipe, POLLIN, 0});
      polled.push_back(index);
    }
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = 0; i < polls.size(); i++) {
      if (!polls[i].revents) continue;
      Job &job = jobs[polled[i]];
      char buf[4096];
      const ssize_t n = read(job.pipe, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        job.report.append(buf, size_t(n));
        if (!job.flushing && job.report[0] == kFlushing) {
          job.flushing = true;
          drawing--;
        }
        continue;
      }
      // The pipe is at its end: the worker has ended (or is ending), so reap it.
      int status = 0;
      while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
      }
      forget_worker(job.pid);
      running.erase(job.pid);
      close(job.pipe);
      if (!job.flushing) drawing--;
      std::string result = job.report;
      if (!result.empty() && result[0] == kFlushing) result.erase(0, 1);
      if (result.empty() || (result[0] != '+' && result[0] != '-'))
        result = "-" + shown(job.input) + ": " + worker_failure(status, opt);
      finish(job, result);
    }
  }
  progress.end();

  const size_t made = total - failed;
  const char *verb = kind == OutputKind::Png ? "rendered" : "converted";
  if (failed) std::fprintf(stderr, "%s %zu of %zu files, %zu failed\n", verb, made, total, failed);
  else if (!opt.quiet) std::fprintf(stderr, "%s %zu of %zu files\n", verb, made, total);
  return failed ? 1 : 0;
}
