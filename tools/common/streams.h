// Inputs and outputs as the tools name them on the command line: files, "-" for standard
// input or output, and special files (pipes, FIFOs, devices, process substitutions).
#pragma once
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>
#include "cleanup.h"
#include "output_file.h"

// An input name. A regular file is loaded where it is. Standard input ("-") and any other
// kind of file (a pipe, a FIFO, a device) are copied to a temporary file first, read to
// their end, because recognition and loading read the file twice (and DR2D loading seeks).
class Input {
 public:
  ~Input();
  // False with a message (naming the input) in error.
  bool open(const std::string &arg, std::string &error);
  const std::string &path() const { return path_; }    // the file to load
  const std::string &label() const { return label_; }  // for messages, made safe to print
  // The name the object gets: the file's own name without its folders ("stdin" for standard
  // input), so that a saved file (DR2D's NAME chunk) tells nothing of the folders it came from.
  const char *object_name() const { return name_.c_str(); }
  // Whether the input was read into a temporary file (standard input, a pipe, a device).
  bool spooled() const { return !temp_.empty(); }

 private:
  bool spool(int fd, std::string &error);
  std::string path_, label_, name_, temp_;
  TrackedFile tracked_;
};

// An output name. A regular file (or a new name) is written beside its final name and
// moved into place when complete, keeping the mode of the file it replaces; a symlink is
// followed, so its target is written. Standard output ("-") and other special files are
// never replaced: the output is made in a temporary file (DR2D saving goes back to fill
// in chunk sizes, which a pipe cannot do) and then copied into them. A folder is refused.
class Output {
 public:
  explicit Output(std::string arg);
  ~Output();
  // False with a message (naming the output) in error. A binary output is refused on
  // standard output when that is a terminal.
  bool create(std::string &error, bool binary = true);
  const std::string &temp_path() const;  // where to write
  const std::string &label() const { return label_; }
  // Flushes the output to disk and moves it into place, or copies it out; false with a
  // message in error.
  bool commit(std::string &error);

 private:
  std::string arg_, label_, direct_, temp_;
  bool toStdout_ = false;
  std::unique_ptr<OutputFile> file_;
  TrackedFile tracked_;
};

// A temporary file name for a pattern ending in XXXXXX, in $TMPDIR (or /tmp); the file
// is created empty. False with errno set.
bool make_temp_file(const std::string &prefix, std::string &path);

// Copies everything from one descriptor to another, checking every write; false with
// errno set.
bool copy_all(int from, int to);

// The outputs that are one of the inputs: an output name that leads (through symlinks, or
// as a hard link) to the same regular file as an input name, device and inode compared;
// "-" stands for standard input or output. One message for each, naming both, such as
// "out.svg would replace the input in.svg (the same file)"; none when no output is an input.
std::vector<std::string> outputs_replacing_inputs(const std::vector<std::string> &inputs,
                                                  const std::vector<std::string> &outputs);
