// Making an output from a drawing: the kinds of output, chosen by name or by --format,
// and the one path from an input file to a written output that render, convert and the
// batch workers share.
#pragma once
#include <string>
#include <vector>
#include "drawing_notes.h"
#include "options.h"
#include "session.h"

class Input;

enum class OutputKind { Png, Dr2d, Svg };

// The kind of output: --format when given, or else the output name's extension (.png,
// .dr2d, .iff, .svg). False with a message in error when neither says a known kind, or
// when that kind cannot be written yet.
bool choose_output_kind(const std::string &format, const std::string &name, OutputKind &kind, std::string &error);
// The same for a batch: --format, or the fallback.
bool choose_batch_kind(const std::string &format, OutputKind fallback, OutputKind &kind, std::string &error);

// The file extension of a kind's outputs, with its dot.
const char *kind_extension(OutputKind kind);

// Whether a kind's files are binary (not written to a terminal).
bool kind_is_binary(OutputKind kind);

// What was made, for messages.
struct Produced {
  long width = 0, height = 0;  // the output's size
  long records = 0;
  bool nothingToDraw = false;  // no line or curve among the records
  DrawingNotes notes;          // what the loader and the draw said of the drawing
};

// A line to tell of a file made, for "drawdt: " to precede; one that fails the file (a
// file cut short, without --partial) is an error, the others are warnings that -q silences.
struct Note {
  bool fails;
  std::string line;
};
std::vector<Note> produced_notes(const std::string &inputLabel, const Produced &made, const Options &opt);

// "640x480, 1234 records".
std::string describe(const Produced &made);

// Loads the input, finds the output size, lays the drawing out and writes it as kind into
// the file at path. False with a message naming the input or the output in error.
bool produce(Session &s, const Input &in, const Options &opt, OutputKind kind, const std::string &path,
             const std::string &outputLabel, Produced &made, std::string &error);
