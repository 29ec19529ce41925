// drawdt view FILE: the drawing in a window, shown by the viewer program drawdt-view that
// lies beside drawdt.
#include <cerrno>
#include <cstring>
#include <host/host.h>
#include <unistd.h>
#include "commands.h"
#include "drawing_object.h"

// Replaces the running process with the drawdt-view that lies in drawdt's own folder, so the
// viewer's exit status becomes the command's, and cmd_view returns only when something failed.
int cmd_view(const Args &args) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return fail("cannot find the viewer: " + std::string(std::strerror(errno)));
  std::string dir(self, (size_t)n);
  const std::string viewer = dir.substr(0, dir.rfind('/') + 1) + "drawdt-view";

  std::vector<std::string> words = {viewer};
  words.insert(words.end(), args.begin(), args.end());
  // Execv discards this process's memory, so these two modes are passed on as options.
  if (host::GetDebugMode() == host::DebugMode::Stderr) words.push_back("--debug");
  if (classic_drawing()) words.push_back("--classic");
  std::vector<char *> argv;
  // The pointers lead into the strings of words, which must not change from here on.
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Output still in stdio's buffers would be lost once execv replaces the process.
  std::fflush(nullptr);
  execv(viewer.c_str(), argv.data());
  if (errno == ENOENT) return fail("this drawdt was installed without the viewer (drawdt-view; SDL2 was not found)");
  return fail("cannot start the viewer " + viewer + ": " + std::strerror(errno));
}
