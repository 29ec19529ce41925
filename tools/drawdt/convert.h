// Conversion to DR2D, shared by single and batch conversion.
#pragma once
#include <string>
#include "options.h"
#include "session.h"

class Input;

// Loads the input, lays it out at the output size of opt and saves it as DR2D into the
// file at path. False with a message naming the input in error.
bool convert_drawing(Session &s, const Input &in, const OutputOptions &opt, const std::string &path,
                     std::string &error);

// drawdt convert FILE... --outdir DIR: the exit status.
int convert_batch(const OutputOptions &opt);
