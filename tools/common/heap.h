// The C library's heap, set up for reading drawings: grown into a reserve that the kernel
// backs with huge pages.
#pragma once

// Grows the heap once by a reserve of address space advised for huge pages, and makes the
// allocations that follow come from it, on every thread. Call it first thing in main, before
// threads start. Does nothing where the heap is not the C library's (under a sanitizer).
void reserve_huge_heap();

// Gives back the part of the reserve not in use, so that a limit set on the address space
// afterwards limits what is taken from then on.
void release_heap_reserve();
