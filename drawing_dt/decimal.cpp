// Shortest round-trip decimal of a float, in plain double arithmetic.
//
// A float has 24 significant bits and a double 53, so a candidate decimal of p digits can be
// formed and measured in double precision with an error some ten million times smaller than
// the float's rounding interval. A candidate is taken only when it lies inside that interval
// by more than a safety margin that covers the double arithmetic, so every text written
// reads back as the same float; nine digits always do.
#include "decimal.h"
#include <cstdint>
#include <cstring>

namespace {

// 10^0 .. 10^22, all exact in double precision.
constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// x times 10^k, with at most three roundings for the range a float needs.
double scale10(double x, int k) {
  while (k > 22) {
    x *= 1e22;
    k -= 22;
  }
  while (k < -22) {
    x /= 1e22;
    k += 22;
  }
  return k >= 0 ? x * POW10[k] : x / POW10[-k];
}

uint32_t bits_of(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

float float_of(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Writes the decimal digits of n (n > 0) and returns their count.
int put_digits(char *out, uint64_t n) {
  char tmp[24];
  int len = 0;
  while (n) {
    tmp[len++] = char('0' + n % 10);
    n /= 10;
  }
  for (int i = 0; i < len; i++) out[i] = tmp[len - 1 - i];
  return len;
}

int put_exponent(char *out, int e) {
  int len = 0;
  out[len++] = 'e';
  if (e < 0) {
    out[len++] = '-';
    e = -e;
  }
  return len + put_digits(out + len, (uint64_t)e);
}

// The significant digits d (n of them, no trailing zero) with the leading digit at 10^e;
// plain notation always when plain_only.
int put_number(char *out, const char *d, int n, int e, bool plain_only) {
  // Plain: the digits with a point, or padded with zeros on either side.
  const int plain = e >= 0 ? (n > e + 1 ? n + 1 : e + 1) : 2 + (-e - 1) + n;
  char exp[8];
  const int explen = put_exponent(exp, e);
  const int scientific = n + (n > 1 ? 1 : 0) + explen;
  int len = 0;
  if (plain_only || plain <= scientific + 3) {  // "0.001" and "100000" read better than "1e-3" and "1e5"
    if (e >= 0) {
      for (int i = 0; i <= e || i < n; i++) {
        if (i == e + 1) out[len++] = '.';
        out[len++] = i < n ? d[i] : '0';
      }
    } else {
      out[len++] = '0';
      out[len++] = '.';
      for (int i = 0; i < -e - 1; i++) out[len++] = '0';
      for (int i = 0; i < n; i++) out[len++] = d[i];
    }
  } else {
    out[len++] = d[0];
    if (n > 1) {
      out[len++] = '.';
      for (int i = 1; i < n; i++) out[len++] = d[i];
    }
    std::memcpy(out + len, exp, (size_t)explen);
    len += explen;
  }
  return len;
}

int format(char *out, float value, bool plain_only) {
  int len = 0;
  uint32_t bits = bits_of(value);
  if ((bits & 0x7f800000u) == 0x7f800000u) {
    if (bits & 0x007fffffu) bits = 0;             // NaN: 0
    else bits = (bits & 0x80000000u) | 0x7f7fffffu;  // infinity: the largest float
  }
  if (bits & 0x80000000u) out[len++] = '-';
  bits &= 0x7fffffffu;
  if (bits == 0) {
    out[len++] = '0';
    out[len] = 0;
    return len;
  }

  const double f = float_of(bits);
  // Half the distance to each neighbour: the interval of reals that read back as f. Above
  // the largest float the neighbour is where the next float would be.
  const double up = bits == 0x7f7fffffu ? (f - (double)float_of(bits - 1)) : ((double)float_of(bits + 1) - f);
  const double half_up = up / 2, half_down = (f - (double)float_of(bits - 1)) / 2;
  const double margin = f * 1e-14;  // far above the error of the double arithmetic below

  // The power of ten of the leading digit: 10^e <= f < 10^(e+1), as near as double tells.
  int e = 0;
  while (scale10(1.0, e + 1) <= f) e++;
  while (scale10(1.0, e) > f) e--;

  uint64_t digits = 0;
  for (int p = 1; p <= 9; p++) {
    digits = (uint64_t)(scale10(f, p - 1 - e) + 0.5);
    int lead = e;
    if (digits >= (uint64_t)POW10[p]) {  // rounded up to one more digit: 9.96 -> 10
      digits /= 10;
      lead++;
    }
    const double back = scale10((double)digits, lead - p + 1);
    const double distance = back > f ? back - f : f - back;
    if (p == 9 || distance + margin < (back > f ? half_up : half_down)) {
      e = lead;
      break;
    }
  }

  char d[16];
  int n = put_digits(d, digits);
  while (n > 1 && d[n - 1] == '0') n--;
  len += put_number(out + len, d, n, e, plain_only);
  out[len] = 0;
  return len;
}

}  // namespace

int format_decimal(char *out, float value) { return format(out, value, false); }

int format_plain_decimal(char *out, float value) { return format(out, value, true); }
