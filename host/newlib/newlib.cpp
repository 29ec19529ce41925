// newlib.library: the C runtime functions that the class libraries call.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <interfaces/newlib.h>

#include "exec/builtin.h"
#include "host/host.h"

namespace {
// The Interface argument only fits the table's calling form; the C function takes the rest.
double Pow(Interface *, double x, double y) { return std::pow(x, y); }
size_t Strlen(Interface *, const char *s) { return std::strlen(s); }
// With a null resolved, realpath allocates the result and the caller must free it; otherwise the
// buffer needs PATH_MAX bytes. Failure returns null.
char *Realpath(Interface *, const char *path, char *resolved) { return ::realpath(path, resolved); }
}  // namespace

namespace host {

Interface *MakeNewlibMain(Library *base) {
  auto *iface = detail::NewInterface<NewlibIFace>(base);
  iface->v_pow = Pow;
  iface->v_strlen = Strlen;
  iface->v_realpath = Realpath;
  return reinterpret_cast<Interface *>(iface);
}

}  // namespace host
