// Progress of a batch on stderr: on a terminal a bar redrawn in place (done of total,
// files per second, the file last started); otherwise one line per finished file.
// Not locked: the caller serialises the calls.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

class Progress {
 public:
  Progress(size_t total, bool terminal);
  void started(const std::string &file);
  // A finished file: its output, or (error not empty) why it failed.
  void finished(const std::string &file, const std::string &output, const std::string &error);
  // Takes the bar away, leaving the cursor at the start of an empty line.
  void end();

 private:
  void draw();
  void clear();
  size_t total_, done_ = 0;
  bool terminal_, shown_ = false;
  std::string current_;
  std::chrono::steady_clock::time_point start_;
};
