// The commands of drawdt; each takes its arguments after the command name and returns
// the exit status.
#pragma once
#include <string>
#include <vector>

using Args = std::vector<std::string>;

int cmd_records(const Args &args);
int cmd_render(const Args &args);
int cmd_convert(const Args &args);

// Prints "drawdt: message" on stderr and returns 1.
int fail(const std::string &message);
