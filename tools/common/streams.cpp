/*
 * Lets a tool work on plain file paths even when its arguments name stdin, stdout, pipes or
 * devices. Input settles on either the regular file itself or a temporary copy filled by spool().
 * Output is used in order: create() chooses the route, the tool writes to temp_path(), and
 * commit() delivers the result through OutputFile or by copying. Both unlink their own temporary
 * files when destroyed. outputs_replacing_inputs() compares the names themselves, without an Input
 * or Output.
 */
#include "streams.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include "messages.h"

bool copy_all(int from, int to) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(from, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take less than asked, as pipes often do, so the loop resumes where it stopped:
    // if 4096 of 65536 bytes went out, the next call offers the remaining 61440.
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

bool make_temp_file(const std::string &prefix, std::string &path) {
  const char *dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the pattern would start at the root folder.
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/" + prefix + "XXXXXX";
  int fd = create_temp_file(pattern);
  if (fd < 0) return false;
  // Only the name is handed back: the caller reopens the empty file and has to unlink it.
  close(fd);
  path = pattern;
  return true;
}

Input::~Input() {
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool Input::spool(int fd, std::string &error) {
  if (!make_temp_file("drawdt-input-", temp_)) {
    temp_.clear();
    error = label_ + ": cannot make a temporary copy: " + reason(errno);
    return false;
  }
  tracked_.track(temp_);
  int out = ::open(temp_.c_str(), O_WRONLY | O_TRUNC);
  bool ok = out >= 0 && copy_all(fd, out);
  // The errno of a failed open or copy is kept here, because close() may overwrite it.
  int saved = errno;
  // A write error can first show up at close, so a failure here spoils a copy that seemed
  // complete; an earlier error keeps its own code.
  if (out >= 0 && close(out) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    error = label_ + ": cannot read: " + reason(saved);
    return false;
  }
  path_ = temp_;
  return true;
}

bool Input::open(const std::string &arg, std::string &error) {
  if (arg == "-") {
    label_ = name_ = "stdin";
    return spool(STDIN_FILENO, error);
  }
  label_ = shown(arg);
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept; "a/b.svg" gives "b.svg".
  name_ = arg.substr(arg.find_last_of('/') + 1);
  struct stat st;
  if (stat(arg.c_str(), &st) != 0) {
    error = label_ + ": " + reason(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = label_ + ": is a folder";
    return false;
  }
  // Read in place: temp_ stays empty, so the destructor does not unlink the user's file.
  if (S_ISREG(st.st_mode)) {
    path_ = arg;
    return true;
  }
  // A pipe, a FIFO or a device: read once, to its end.
  int fd = ::open(arg.c_str(), O_RDONLY | O_NOCTTY);
  if (fd < 0) {
    error = label_ + ": " + reason(errno);
    return false;
  }
  bool ok = spool(fd, error);
  close(fd);
  return ok;
}

namespace {

// Where an output name leads through its symlinks: the final path, and its status when
// it exists. False with errno set when the links cannot be followed.
bool follow_links(std::string path, std::string &final, struct stat &st, bool &exists) {
  // The limit ends links that lead back to themselves, reported as ELOOP.
  for (int depth = 0; depth < 40; depth++) {
    if (lstat(path.c_str(), &st) != 0) {
      // A missing name is a valid result, for an output yet to be created or a link whose target
      // does not exist.
      if (errno != ENOENT) return false;
      exists = false;
      final = path;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      final = path;
      return true;
    }
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return false;
    // readlink adds no terminating zero, so the length comes from n.
    std::string next(target, size_t(n));
    size_t slash = path.rfind('/');
    // A relative target counts from the link's own folder: "a/b" pointing to "c" leads to "a/c".
    if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    path = next;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

Output::Output(std::string arg) : arg_(std::move(arg)), label_(arg_ == "-" ? "stdout" : shown(arg_)) {}

Output::~Output() {
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool Output::create(std::string &error, bool binary) {
  auto fail = [&](const std::string &why) {
    error = label_ + ": " + why;
    return false;
  };
  struct stat st;
  if (arg_ == "-") {
    if (binary && isatty(STDOUT_FILENO))
      return fail("is a terminal; binary output is not written there (redirect it, or give a file name)");
    toStdout_ = true;
  } else if (stat(arg_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return fail("is a folder");
  } else if (stat(arg_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    direct_ = arg_;  // a device, a FIFO, a socket: written into, never replaced
  } else {
    std::string final;
    bool exists = false;
    // OutputFile receives the name at the end of the links, not the link itself.
    if (!follow_links(arg_, final, st, exists)) return fail(reason(errno));
    file_ = std::make_unique<OutputFile>(final);
    if (!file_->create(exists ? &st : nullptr)) return fail(reason(errno));
    return true;
  }
  if (!make_temp_file("drawdt-output-", temp_)) {
    temp_.clear();
    return fail("cannot make a temporary file: " + reason(errno));
  }
  tracked_.track(temp_);
  return true;
}

const std::string &Output::temp_path() const { return file_ ? file_->temp_path() : temp_; }

bool Output::commit(std::string &error) {
  bool ok;
  if (file_) {
    ok = file_->commit();
  } else {
    // If the destination cannot be opened, the temporary file is not tried, so errno still tells
    // of the first failure.
    int to = toStdout_ ? STDOUT_FILENO : ::open(direct_.c_str(), O_WRONLY | O_NOCTTY);
    int from = to >= 0 ? ::open(temp_.c_str(), O_RDONLY) : -1;
    ok = from >= 0 && copy_all(from, to);
    int saved = errno;
    if (from >= 0) close(from);
    if (!toStdout_ && to >= 0 && close(to) != 0 && ok) {
      ok = false;
      saved = errno;
    }
    // Puts back the code the closes may have changed, as the message below reads errno for both
    // routes.
    errno = saved;
  }
  if (!ok) error = label_ + ": " + reason(errno);
  return ok;
}

namespace {

// The device and inode of the regular file a command-line name leads to; false for a name
// that leads nowhere yet or to something other than a regular file (a pipe or a device is
// written into, never replaced, and holds nothing to lose).
bool regular_file_id(const std::string &arg, bool output, dev_t &dev, ino_t &ino) {
  struct stat st;
  // For "-" the descriptor itself is examined, so a stdin or stdout redirected to a regular file
  // is recognised too.
  const int got = arg == "-" ? fstat(output ? STDOUT_FILENO : STDIN_FILENO, &st) : stat(arg.c_str(), &st);
  if (got != 0 || !S_ISREG(st.st_mode)) return false;
  dev = st.st_dev;
  ino = st.st_ino;
  return true;
}

}  // namespace

// Files are matched by device and inode, so "a.svg", "./a.svg" and a link to it count as one.
std::vector<std::string> outputs_replacing_inputs(const std::vector<std::string> &inputs,
                                                  const std::vector<std::string> &outputs) {
  struct Id {
    dev_t dev;
    ino_t ino;
    const std::string *name;
  };
  std::vector<Id> read;
  for (const std::string &in : inputs) {
    Id id{0, 0, &in};
    if (regular_file_id(in, false, id.dev, id.ino)) read.push_back(id);
  }
  std::vector<std::string> clashes;
  for (const std::string &out : outputs) {
    dev_t dev;
    ino_t ino;
    if (!regular_file_id(out, true, dev, ino)) continue;
    for (const Id &in : read)
      if (in.dev == dev && in.ino == ino) {
        clashes.push_back((out == "-" ? std::string("stdout") : shown(out)) + " would replace the input " +
                          (*in.name == "-" ? std::string("stdin") : shown(*in.name)) + " (the same file)");
        // One message for each output is enough, even if several inputs name the same file.
        break;
      }
  }
  return clashes;
}
