// The commands of drawdt; each takes its arguments after the command name and returns
// the exit status.
#pragma once
#include <string>
#include <vector>

using Args = std::vector<std::string>;

int cmd_records(const Args &args);
int cmd_info(const Args &args);
int cmd_render(const Args &args);
int cmd_convert(const Args &args);
int cmd_view(const Args &args);

// Prints "drawdt: message" on stderr and returns 1.
int fail(const std::string &message);

// Prints "drawdt: message" on stderr as a warning, which does not change the exit status.
void warn(const std::string &message);

// Prints the usage of a command on stderr and returns 2.
int usage_error(const std::string &command);

// Prints the tool's version and the id strings of the class libraries; the exit status.
int print_version();
