// Basic types of the platform API, as the class libraries see them on this host.
//
// Every name these headers declare (types, structures, constants, interfaces) lives in
// namespace amiga, and a using-directive makes them all visible unqualified too, as the
// platform's own code expects. A program that includes these headers beside others that
// use the same names at global scope (X11's Window and Region, Xt's Object) defines
// AMIGA_NO_GLOBAL_NAMES before including any of them and names ours amiga::Window,
// amiga::Object and so on. The macros (TRUE, INST_DATA, ...) stay macros and work either way.
#pragma once
#include <cstddef>
#include <cstdint>

namespace amiga {

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t UWORD;
typedef int16_t WORD;
typedef uint8_t UBYTE;
typedef int8_t BYTE;
typedef int16_t BOOL;
typedef float FLOAT;
typedef double DOUBLE;
typedef void *APTR;
typedef const void *CONST_APTR;
typedef char *STRPTR;
typedef const char *CONST_STRPTR;
typedef uint64_t UQUAD;
typedef int64_t QUAD;
// A value wide enough for a pointer: method results, tag data, message slots.
typedef uintptr_t IPTR;
typedef intptr_t SIPTR;
// A DOS handle value (a pointer on this host).
typedef uintptr_t BPTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef ZERO
#define ZERO ((::amiga::BPTR)0)
#endif

}  // namespace amiga

#ifndef AMIGA_NO_GLOBAL_NAMES
using namespace amiga;
#endif
