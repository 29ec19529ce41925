#include "streams.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Copies everything from one descriptor to another; false with errno set.
bool copy_all(int from, int to) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(from, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buf + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

bool make_temp_file(const std::string &prefix, std::string &path) {
  const char *dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/" + prefix + "XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  close(fd);
  path = pattern;
  return true;
}

Input::~Input() {
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool Input::open(const std::string &arg, std::string &error) {
  if (arg != "-") {
    path_ = label_ = arg;
    return true;
  }
  label_ = "stdin";
  if (!make_temp_file("drawdt-stdin-", temp_)) {
    temp_.clear();
    error = std::string("cannot make a temporary file: ") + std::strerror(errno);
    return false;
  }
  int fd = ::open(temp_.c_str(), O_WRONLY | O_TRUNC);
  bool ok = fd >= 0 && copy_all(STDIN_FILENO, fd);
  int saved = errno;
  if (fd >= 0 && close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    error = std::string("stdin: cannot read: ") + std::strerror(saved);
    return false;
  }
  path_ = temp_;
  return true;
}

Output::Output(std::string arg) : arg_(std::move(arg)), label_(arg_ == "-" ? "stdout" : arg_) {}

Output::~Output() {
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool Output::create(std::string &error) {
  if (arg_ == "-") {
    if (make_temp_file("drawdt-stdout-", temp_)) return true;
    temp_.clear();
  } else {
    file_ = std::make_unique<OutputFile>(arg_);
    if (file_->create()) return true;
  }
  error = label_ + ": " + std::strerror(errno);
  return false;
}

const std::string &Output::temp_path() const { return file_ ? file_->temp_path() : temp_; }

bool Output::commit(std::string &error) {
  bool ok;
  if (file_) {
    ok = file_->commit();
  } else {
    int fd = ::open(temp_.c_str(), O_RDONLY);
    ok = fd >= 0 && copy_all(fd, STDOUT_FILENO);
    int saved = errno;
    if (fd >= 0) close(fd);
    errno = saved;
  }
  if (!ok) error = label_ + ": " + std::strerror(errno);
  return ok;
}
