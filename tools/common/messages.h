// Words for the tools' messages: file names made safe to print, and the reasons of
// failed system calls.
#pragma once
#include <string>

// The name with control characters (and bytes 0x7f) written as \n, \t, \e or \xNN, so a
// name cannot move the cursor or change the terminal.
std::string shown(const std::string &name);

// The reason of a failed system call, in the tools' words ("disk is full", "no such file").
std::string reason(int err);
