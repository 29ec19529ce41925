// exec.library: the debug output of DebugPrintF, silent unless a program or test asks.
#include <cstdio>
#include <mutex>
#include <string>

#include "exec/exec_private.h"
#include "host/host.h"

namespace {
// Formats debug messages and then drops them, collects them in a string or writes them to stderr,
// as the current mode says. This one lock guards both the mode and the collected text, which
// TakeCapturedDebug hands over and empties in one step.
std::mutex debugLock;
host::DebugMode debugMode = host::DebugMode::Silent;
std::string captured;
}  // namespace

namespace host {

void SetDebugMode(DebugMode mode) {
  std::lock_guard<std::mutex> guard(debugLock);
  debugMode = mode;
}

DebugMode GetDebugMode() {
  std::lock_guard<std::mutex> guard(debugLock);
  return debugMode;
}

std::string TakeCapturedDebug() {
  std::lock_guard<std::mutex> guard(debugLock);
  std::string text;
  text.swap(captured);
  return text;
}

}  // namespace host

namespace host::detail {

void VDebugPrintF(Interface *, CONST_STRPTR format, va_list args) {
  if (!format) return;
  {
    // This early look spares silent runs the formatting, which is done without the lock.
    std::lock_guard<std::mutex> guard(debugLock);
    if (debugMode == DebugMode::Silent) return;
  }
  va_list sizing;
  // Measuring uses up a va_list, so it works on a copy and args stays fresh for the real
  // formatting.
  va_copy(sizing, args);
  int length = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  if (length < 0) return;
  std::string text(static_cast<size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);

  // The mode is read again, as another thread may have changed it meanwhile.
  std::lock_guard<std::mutex> guard(debugLock);
  if (debugMode == DebugMode::Capture) captured += text;
  else if (debugMode == DebugMode::Stderr) std::fputs(text.c_str(), stderr);
}

void Debug(const char *format, ...) {
  va_list args;
  va_start(args, format);
  VDebugPrintF(nullptr, format, args);
  va_end(args);
}

}  // namespace host::detail
