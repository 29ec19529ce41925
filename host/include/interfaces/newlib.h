// newlib.library's "main" interface: the runtime functions the class libraries call.
#pragma once
#include <exec/interfaces.h>

namespace amiga {

struct NewlibIFace {
  AMIGA_IFACE_BASE
  // x to the power of y.
  AMIGA_IFACE_FN(double, pow, (double x, double y), (x, y))
  // The length of a C string.
  AMIGA_IFACE_FN(size_t, strlen, (const char *s), (s))
  // The absolute name of path with every link, "." and ".." resolved, into resolved (room
  // for PATH_MAX bytes); NULL when it names nothing (errno says why).
  AMIGA_IFACE_FN(char *, realpath, (const char *path, char *resolved), (path, resolved))
};

}  // namespace amiga
