/*
 * Keeps one status line at the bottom of stderr while finished lines scroll above it. Printing
 * erases the bar, writes the line and draws the bar again; shown_ records whether there is a bar
 * to erase. Off a terminal just the lines come out. The state has no lock, so calls must not
 * overlap.
 */
#include "progress.h"
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int terminal_width() {
  struct winsize ws = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col >= 20) return ws.ws_col;
  return 80;
}

}  // namespace

Progress::Progress(size_t total, bool terminal)
    : total_(total), terminal_(terminal), start_(std::chrono::steady_clock::now()) {}

void Progress::started(const std::string &file) {
  current_ = file;
  if (terminal_) draw();
}

void Progress::finished(const std::string &line) {
  done_++;
  print(line);
}

void Progress::print(const std::string &line) {
  if (terminal_) clear();
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  if (terminal_) draw();
  std::fflush(stderr);
}

void Progress::end() {
  if (terminal_) clear();
  std::fflush(stderr);
}

void Progress::clear() {
  if (shown_) std::fputs("\r\033[K", stderr);
  shown_ = false;
}

void Progress::draw() {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double rate = seconds > 0 ? done_ / seconds : 0;
  constexpr size_t kBar = 24;
  // A total of 0 gives a full bar instead of a division by zero; 5 of 12 files give 5 * 24 / 12 =
  // 10 marks.
  const size_t filled = total_ ? done_ * kBar / total_ : kBar;
  char head[128];
  int n = std::snprintf(head, sizeof head, "[%s%s] %zu/%zu  %.1f files/s  ", std::string(filled, '#').c_str(),
                        std::string(kBar - filled, '.').c_str(), done_, total_, rate);
  // The file name takes what is left of the line, keeping its end.
  std::string name = current_;
  // The last column stays free, since a wrapped line could not be erased with \r. With 80 columns
  // and a head of 50, room is 29: a longer name becomes "..." and its last 26 bytes.
  const size_t room = size_t(terminal_width() - 1 - n > 0 ? terminal_width() - 1 - n : 0);
  if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
  std::fprintf(stderr, "\r%s%s\033[K", head, name.c_str());
  shown_ = true;
}
