#include "output_file.h"
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

OutputFile::~OutputFile() {
  if (!temp_.empty() && !committed_) unlink(temp_.c_str());
}

bool OutputFile::create() {
  std::string pattern = path_ + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  // mkstemp makes the file private; give it the usual permissions of a new file.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  temp_ = pattern;
  return true;
}

bool OutputFile::commit() {
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

bool OutputFile::commit_new(const std::string &path) {
  // A hard link fails on an existing name, where rename would replace the file.
  if (link(temp_.c_str(), path.c_str()) != 0) return false;
  unlink(temp_.c_str());
  committed_ = true;
  return true;
}
