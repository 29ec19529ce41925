// The "main" interface of a datatype class library: it hands out the library's class.
#pragma once
#include <exec/interfaces.h>
#include <intuition/classes.h>

namespace amiga {

struct DTClassIFace {
  AMIGA_IFACE_BASE
  // The class that the library made (its public class), for NewObject.
  AMIGA_IFACE_FN(Class *, ObtainEngine, (), ())
};

}  // namespace amiga
