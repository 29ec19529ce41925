// Standard input and output as files: "-" in place of an input or output name, as in
// rsvg-convert and ImageMagick.
#pragma once
#include <memory>
#include <string>
#include "output_file.h"

// An input name. "-" is standard input, copied to a temporary file first, because
// recognition and loading read files (and DR2D loading seeks).
class Input {
 public:
  ~Input();
  // False with a message (naming the input) in error.
  bool open(const std::string &arg, std::string &error);
  const std::string &path() const { return path_; }    // the file to load
  const std::string &label() const { return label_; }  // for messages
  // The name the object gets in place of the temporary file's; null for a named file.
  const char *object_name() const { return temp_.empty() ? nullptr : "stdin"; }

 private:
  std::string path_, label_, temp_;
};

// An output name. "-" is standard output: the file is written to a temporary file (DR2D
// saving goes back to fill in chunk sizes, which a pipe cannot do) and copied out when
// complete. Any other name is written beside its final name and moved into place.
class Output {
 public:
  explicit Output(std::string arg);
  ~Output();
  // False with a message (naming the output) in error.
  bool create(std::string &error);
  const std::string &temp_path() const;  // where to write
  const std::string &label() const { return label_; }
  bool commit(std::string &error);

 private:
  std::string arg_, label_, temp_;
  std::unique_ptr<OutputFile> file_;
};

// A temporary file name for a pattern ending in XXXXXX, in $TMPDIR (or /tmp); the file
// is created empty. False with errno set.
bool make_temp_file(const std::string &prefix, std::string &path);
