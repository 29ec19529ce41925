// Runs a shell command for the tests of drawdt from the outside; its standard output.
// A command that fails is a test failure.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

inline std::string run(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << command;
  return out;
}
