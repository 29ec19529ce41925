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

// Refuses a command whose outputs include one of its inputs (the same file, through links),
// before anything is written: a line on stderr for each such output. True when the command
// is refused; it then ends with status 2, as a command line that cannot be carried out.
bool refuse_replacing_inputs(const Args &inputs, const Args &outputs);

// Prints the usage of a command on stderr and returns 2.
int usage_error(const std::string &command);

// Prints the tool's version and the id strings of the class libraries; the exit status.
int print_version();
