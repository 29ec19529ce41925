// The inputs of a batch beyond those named on the command line: names read from a list
// (--files-from), the drawings in folders (-r), and where their outputs go when the
// batch mirrors the folders they are in.
#pragma once
#include <string>
#include <vector>
#include "options.h"

// Reads the names of a list file ("-": standard input), one a line or (nul) each ended by a
// 0 byte; empty names are skipped. False with a message in error.
bool read_name_list(const std::string &list, bool nul, std::vector<std::string> &names, std::string &error);

// The inputs with each folder among them replaced by the drawings below it (names ending in
// .svg, .dr2d or .iff, in the order of their names; folders that are symlinks are not
// entered, and the folder skip, the batch's output folder, neither). False with a message
// in error when a folder cannot be read.
bool expand_folders(const std::vector<std::string> &inputs, const std::string &skip, std::vector<std::string> &files,
                    std::string &error);

// The place of an input below a mirroring output folder: its name as given, its "." and
// "NAME/.." parts taken out, and what would climb above the start (a leading "/", "..")
// left out, so that every output stays inside the output folder: "../a/b.svg" and
// "/a/b.svg" give "a/b.svg". False when nothing is left.
bool mirrored_path(const std::string &input, std::string &relative);
