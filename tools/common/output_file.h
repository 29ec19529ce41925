// An output file written beside its final name and moved into place only when complete,
// so that a failed run leaves no partial file and never truncates an existing one.
#pragma once
#include <string>

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile();
  // Creates the temporary file; false with errno set.
  bool create();
  const std::string &temp_path() const { return temp_; }
  const std::string &path() const { return path_; }
  // Moves the finished file into place; false with errno set.
  bool commit();
  // Puts the finished file at another path, never replacing a file there: false with
  // errno EEXIST when that name is taken (the temporary file stays for another try).
  bool commit_new(const std::string &path);

 private:
  std::string path_, temp_;
  bool committed_ = false;
};
