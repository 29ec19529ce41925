// Progress of a batch on stderr: on a terminal a bar redrawn in place (done of total,
// files per second, the file last started), with the lines of finished files above it.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

class Progress {
 public:
  Progress(size_t total, bool terminal);
  void started(const std::string &file);
  // A finished file, with its line (none when empty).
  void finished(const std::string &line);
  // A line above the bar.
  void print(const std::string &line);
  bool terminal() const { return terminal_; }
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
