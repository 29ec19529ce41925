#include "output_file.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

OutputFile::~OutputFile() {
  if (!temp_.empty() && !committed_) unlink(temp_.c_str());
}

bool OutputFile::create(const struct stat *replaced) {
  std::string pattern = path_ + ".XXXXXX";
  int fd = create_temp_file(pattern);
  if (fd < 0) return false;
  tracked_.track(pattern);
  temp_ = pattern;
  if (replaced) {
    // The owner first: changing it may clear the set-id bits that the mode then restores.
    if (fchown(fd, replaced->st_uid, replaced->st_gid) != 0) (void)!fchown(fd, (uid_t)-1, replaced->st_gid);
    fchmod(fd, replaced->st_mode & 07777);
  } else {
    // mkstemp makes the file private; give it the usual permissions of a new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  close(fd);
  return true;
}

bool sync_file(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

bool OutputFile::commit() {
  if (!sync_file(temp_) || std::rename(temp_.c_str(), path_.c_str()) != 0) return false;
  committed_ = true;
  tracked_.forget();
  return true;
}

bool OutputFile::commit_new(const std::string &path) {
  if (!sync_file(temp_)) return false;
  // A hard link fails on an existing name, where rename would replace the file.
  if (link(temp_.c_str(), path.c_str()) != 0) return false;
  unlink(temp_.c_str());
  committed_ = true;
  tracked_.forget();
  return true;
}
