/*
 * Gathers the files of a batch and works out where their outputs go, in steps that share no state
 * and pass results through the caller's vectors and strings. A list file is read whole and cut
 * into names; folders among the inputs are then replaced by the drawings a recursive walk finds in
 * them; an input's name can be reduced to a relative path for mirroring. The vectors are appended
 * to, never cleared, so after a failure they may hold part of the result.
 */
#include "inputs.h"
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include "messages.h"
#include "streams.h"

namespace {

bool is_drawing_name(const std::string &name) {
  const size_t dot = name.rfind('.');
  // A name that is only an extension, such as ".svg", is a hidden file and not a drawing.
  if (dot == std::string::npos || dot == 0) return false;
  const std::string ext = name.substr(dot);
  for (const char *known : {".svg", ".dr2d", ".iff"})
    if (strcasecmp(ext.c_str(), known) == 0) return true;
  return false;
}

// Device and inode together identify a folder however its path is spelled. While known is false
// the zeros are not compared with anything.
struct FolderId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool known = false;
};

// Adds the drawings below folder (a name with no trailing slash unless it is "/") to files.
bool walk(const std::string &folder, const FolderId &skip, std::vector<std::string> &files, std::string &error) {
  DIR *dir = opendir(folder.c_str());
  if (!dir) {
    error = shown(folder) + ": " + reason(errno);
    return false;
  }
  // All names are taken and the folder closed before any subfolder is entered, so deep trees hold
  // one folder open at a time.
  std::vector<std::string> names;
  errno = 0;
  while (const dirent *e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // readdir returns null both at the end and on failure; only errno tells them apart, and it is
  // saved before closedir can change it.
  const int readError = errno;
  closedir(dir);
  if (readError) {
    error = shown(folder) + ": " + reason(readError);
    return false;
  }
  std::sort(names.begin(), names.end());
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  for (const std::string &name : names) {
    const std::string path = prefix + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile
    // lstat does not follow links, so a linked folder is not entered and links cannot make the
    // walk go round in circles.
    if (S_ISDIR(st.st_mode)) {
      if (skip.known && st.st_dev == skip.dev && st.st_ino == skip.ino) continue;
      if (!walk(path, skip, files, error)) return false;
    } else if (is_drawing_name(name) && (S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) == 0 &&
                                                                 S_ISREG(st.st_mode)))) {
      files.push_back(path);
    }
  }
  return true;
}

}  // namespace

bool read_name_list(const std::string &list, bool nul, std::vector<std::string> &names, std::string &error) {
  const bool stdinList = list == "-";
  const int fd = stdinList ? STDIN_FILENO : open(list.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = shown(list) + ": " + reason(errno);
    return false;
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = (stdinList ? std::string("stdin") : shown(list)) + ": " + reason(errno);
      if (!stdinList) close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
  }
  if (!stdinList) close(fd);
  const char end = nul ? '\0' : '\n';
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find(end, start);
    if (stop == std::string::npos) stop = text.size();
    // "a\n\nb" gives "a" and "b": the empty name is dropped and the last one needs no terminator.
    if (stop > start) names.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return true;
}

bool expand_folders(const std::vector<std::string> &inputs, const std::string &skip, std::vector<std::string> &files,
                    std::string &error) {
  FolderId skipId;
  struct stat st;
  if (!skip.empty() && stat(skip.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) skipId = {st.st_dev, st.st_ino, true};
  for (const std::string &input : inputs) {
    // Unlike in walk, stat follows links here, so a link to a folder named as an input is
    // expanded. A path that does not exist stays in the list as a file.
    if (input != "-" && stat(input.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::string folder = input;
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      if (!walk(folder, skipId, files, error)) return false;
    } else {
      files.push_back(input);
    }
  }
  return true;
}

bool mirrored_path(const std::string &input, std::string &relative) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= input.size()) {
    size_t stop = input.find('/', start);
    if (stop == std::string::npos) stop = input.size();
    const std::string part = input.substr(start, stop - start);
    start = stop + 1;
    if (part.empty() || part == ".") continue;
    // Works on the text alone: "a/./b/../c.svg" gives "a/c.svg".
    if (part != "..") parts.push_back(part);
    else if (!parts.empty()) parts.pop_back();
    // A ".." above the start is left out: nothing climbs out of the output folder.
  }
  relative.clear();
  for (const std::string &part : parts) relative += (relative.empty() ? "" : "/") + part;
  return !relative.empty();
}
