// The "not drawn" line that svg.datatype gives the drawing class ("3 text elements, 1
// pattern"), built in a fixed buffer: what does not fit is left out.
#pragma once
#include <cstddef>

struct Line {
  char text[400];
  size_t used = 0;
  Line() { text[0] = 0; }
  void add(const char *s) {
    while (*s && used + 1 < sizeof text) text[used++] = *s++;
    text[used] = 0;
  }
  void add(unsigned long n) {
    char digits[24];
    int k = 0;
    do digits[k++] = static_cast<char>('0' + n % 10); while ((n /= 10) && k < 23);
    while (k && used + 1 < sizeof text) text[used++] = digits[--k];
    text[used] = 0;
  }
};
