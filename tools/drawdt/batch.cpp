// drawdt convert FILE... --outdir DIR [-j N]: many conversions, N at a time. Each worker
// thread opens its own session and objects; only the queue and the progress are shared.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "commands.h"
#include "convert.h"
#include "progress.h"
#include "streams.h"

namespace {

// DIR/NAME.dr2d for DIR/.../NAME.EXT.
std::string output_name(const std::string &dir, const std::string &input) {
  std::string base = input.substr(input.find_last_of('/') + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return dir + (dir.back() == '/' ? "" : "/") + base + ".dr2d";
}

struct Job {
  std::string input, output;
  std::string error;  // set beforehand when the job cannot run
};

struct Batch {
  const OutputOptions &opt;
  std::vector<Job> jobs;
  std::atomic<size_t> next{0};
  std::mutex lock;  // over progress and failed
  Progress progress;
  size_t failed = 0;

  Batch(const OutputOptions &o, std::vector<Job> j)
      : opt(o), jobs(std::move(j)), progress(jobs.size(), isatty(STDERR_FILENO)) {}

  void run_one(Session *s, const std::string &sessionError, Job &job) {
    {
      std::lock_guard<std::mutex> g(lock);
      progress.started(job.input);
    }
    std::string error = job.error;
    if (error.empty() && !s) error = job.input + ": " + sessionError;
    if (error.empty()) {
      Input in;
      OutputFile out(job.output);
      if (!in.open(job.input, error)) {
      } else if (!out.create()) {
        error = job.output + ": " + std::strerror(errno);
      } else if (convert_drawing(*s, in, opt, out.temp_path(), error) && !out.commit()) {
        error = job.output + ": " + std::strerror(errno);
      }
    }
    std::lock_guard<std::mutex> g(lock);
    if (!error.empty()) failed++;
    progress.finished(job.input, job.output, error);
  }

  void work() {
    Session s;
    std::string sessionError;
    bool open = s.open(sessionError);
    for (size_t i; (i = next++) < jobs.size();) run_one(open ? &s : nullptr, sessionError, jobs[i]);
  }
};

}  // namespace

int convert_batch(const OutputOptions &opt) {
  if (mkdir(opt.outdir.c_str(), 0777) != 0 && errno != EEXIST) return fail(opt.outdir + ": " + std::strerror(errno));
  struct stat st;
  if (stat(opt.outdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(opt.outdir + ": not a folder");

  std::vector<Job> jobs;
  std::map<std::string, std::string> taken;  // output -> the input that has it
  for (const std::string &input : opt.inputs) {
    Job job{input, output_name(opt.outdir, input), ""};
    if (input == "-") job.error = "stdin: a batch reads named files only; use -o for standard input";
    else if (auto [it, fresh] = taken.emplace(job.output, input); !fresh)
      job.error = input + ": " + job.output + " is already the output of " + it->second;
    jobs.push_back(std::move(job));
  }

  Batch batch(opt, std::move(jobs));
  const size_t total = batch.jobs.size();
  size_t workers = opt.jobs > 0 ? size_t(opt.jobs) : std::max(1u, std::thread::hardware_concurrency());
  workers = std::min(workers, total);
  std::vector<std::thread> threads;
  for (size_t i = 1; i < workers; i++) threads.emplace_back([&batch] { batch.work(); });
  batch.work();
  for (std::thread &t : threads) t.join();
  batch.progress.end();

  const size_t converted = total - batch.failed;
  if (batch.failed) std::fprintf(stderr, "converted %zu of %zu files, %zu failed\n", converted, total, batch.failed);
  else std::fprintf(stderr, "converted %zu of %zu files\n", converted, total);
  return batch.failed ? 1 : 0;
}
