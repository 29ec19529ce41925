// The shared helpers of tests/support are compiled into this test program here.
#include "drawing_fakes.cpp"
