// An output file written beside its final name and moved into place only when complete,
// so that a failed run leaves no partial file and never truncates an existing one.
#pragma once
#include <string>
#include <sys/stat.h>
#include "cleanup.h"

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile();
  // Creates the temporary file; false with errno set. With the status of the file it
  // replaces, the new file gets its mode bits, and its owner where the process may.
  bool create(const struct stat *replaced = nullptr);
  const std::string &temp_path() const { return temp_; }
  const std::string &path() const { return path_; }
  // Flushes the finished file to disk and moves it into place; false with errno set.
  bool commit();
  // Puts the finished file at another path, never replacing a file there: false with
  // errno EEXIST when that name is taken (the temporary file stays for another try).
  bool commit_new(const std::string &path);

 private:
  std::string path_, temp_;
  TrackedFile tracked_;
  bool committed_ = false;
};

// Flushes the file at path to disk; false with errno set.
bool sync_file(const std::string &path);
