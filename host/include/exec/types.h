// Basic types of the platform API, as the class libraries see them on this host.
#pragma once
#include <cstddef>
#include <cstdint>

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
#define ZERO ((BPTR)0)
#endif
