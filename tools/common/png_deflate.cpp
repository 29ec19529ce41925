// Deflate for drawn pictures. A drawing's picture is mostly areas of one colour: a pixel
// is nearly always the same as the one to its left or the one above it, and the rest
// are the few colours of smooth edges. So the matcher looks at just those two places,
// a match at distance 3 (the pixel before) or at the length of a row (the pixel above),
// and goes on with a match while the pixels keep to it; other pixels go out as
// literals. Each block is coded with Huffman codes fitted to what it holds (or the fixed
// codes, when those come out shorter). This does a fraction of a general matcher's
// work for about the same size on such pictures.
#include "png_deflate.h"

#include <algorithm>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace drawdt {

namespace {

constexpr uint32_t kAdlerBase = 65521;
constexpr uint32_t kWindow = 32768;  // the furthest a match may look back
constexpr uint32_t kMaxMatch = 258;

// Adler-32 of PNG rows straight from the pixels. For n pixels of k bytes (L = kn bytes:
// r, g, b and, with alpha, a) taken in after the state (s1, s2):
//   s1 += T   and   s2 += L*s1 + L*T - kW - G - 2B - 3A,
// where T is the sum of every r+g+b(+a), W the sum of i*(r+g+b(+a)) over the pixels
// i = 0..n-1, and G, B and A the sums of g, of b and of a: the byte at place q of the L
// counts L-q times.
struct Sums {
  uint64_t t = 0, w = 0, g = 0, b = 0, a = 0;
};

constexpr uint32_t kSumPixels = 4096;  // at most this many at once: no lane overflows

template <bool kAlpha> Sums SumPixels(const uint32_t *p, uint32_t n) {
  Sums s;
  uint32_t i = 0;
#if defined(__SSE2__)
  // Four lanes, lane j taking the pixels 4k+j: v1 sums t, and v2 adds up v1 before each
  // step, so v2 = sum of (K-1-k)*t over the lane's K pixels.
  const uint32_t k = n / 4;
  if (k) {
    const __m128i mask = _mm_set1_epi32(0xFF);
    __m128i v1 = _mm_setzero_si128(), v2 = v1, vg = v1, vb = v1, va = v1;
    for (uint32_t step = 0; step < k; step++) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * step));
      const __m128i b = _mm_and_si128(v, mask);
      const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 8), mask);
      const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 16), mask);
      __m128i t = _mm_add_epi32(r, _mm_add_epi32(g, b));
      if constexpr (kAlpha) {
        const __m128i a = _mm_srli_epi32(v, 24);
        t = _mm_add_epi32(t, a);
        va = _mm_add_epi32(va, a);
      }
      v2 = _mm_add_epi32(v2, v1);
      v1 = _mm_add_epi32(v1, t);
      vg = _mm_add_epi32(vg, g);
      vb = _mm_add_epi32(vb, b);
    }
    alignas(16) uint32_t l1[4], l2[4], lg[4], lb[4], la[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(l1), v1);
    _mm_store_si128(reinterpret_cast<__m128i *>(l2), v2);
    _mm_store_si128(reinterpret_cast<__m128i *>(lg), vg);
    _mm_store_si128(reinterpret_cast<__m128i *>(lb), vb);
    _mm_store_si128(reinterpret_cast<__m128i *>(la), va);
    for (uint32_t j = 0; j < 4; j++) {
      s.t += l1[j];
      // Pixel 4k+j: sum of (4k+j)*t = 4*((K-1)*v1 - v2) + j*v1.
      s.w += 4 * (uint64_t(k - 1) * l1[j] - l2[j]) + uint64_t(j) * l1[j];
      s.g += lg[j];
      s.b += lb[j];
      s.a += la[j];
    }
    i = 4 * k;
  }
#endif
  for (; i < n; i++) {
    const uint32_t b = p[i] & 0xFF, g = (p[i] >> 8) & 0xFF, a = kAlpha ? p[i] >> 24 : 0;
    const uint32_t t = ((p[i] >> 16) & 0xFF) + g + b + a;
    s.t += t;
    s.w += uint64_t(i) * t;
    s.g += g;
    s.b += b;
    s.a += a;
  }
  return s;
}

// The sums of a row, a block of kSumPixels pixels at a time.
void SumRow(const uint32_t *row, uint32_t width, bool alpha, std::vector<Sums> &blocks) {
  blocks.clear();
  for (uint32_t x = 0; x < width; x += kSumPixels) {
    const uint32_t n = std::min(kSumPixels, width - x);
    blocks.push_back(alpha ? SumPixels<true>(row + x, n) : SumPixels<false>(row + x, n));
  }
}

// The Adler-32 after a row (its filter byte and pixels) of those sums.
uint32_t AdlerRow(uint32_t adler, const std::vector<Sums> &blocks, uint32_t width, uint32_t bytesPerPixel) {
  uint64_t s1 = adler & 0xFFFF, s2 = adler >> 16;
  s2 += s1;  // the filter byte, 0
  for (size_t i = 0; i < blocks.size(); i++) {
    const Sums &s = blocks[i];
    const uint64_t l = bytesPerPixel * uint64_t(std::min<uint64_t>(kSumPixels, width - i * kSumPixels));
    s2 = (s2 + l * s1 + l * s.t - (bytesPerPixel * s.w + s.g + 2 * s.b + 3 * s.a)) % kAdlerBase;
    s1 = (s1 + s.t) % kAdlerBase;
  }
  return uint32_t(s2 % kAdlerBase) << 16 | uint32_t(s1);
}

// What counts of a pixel: its colour, and with alpha its alpha too.
constexpr uint32_t kColour = 0x00FFFFFFu, kColourAlpha = 0xFFFFFFFFu;

bool Same(uint32_t a, uint32_t b, uint32_t kept) { return ((a ^ b) & kept) == 0; }

// The first place from x up to end where a and b differ in what is kept (end if none).
uint32_t AgreeUntil(const uint32_t *a, const uint32_t *b, uint32_t x, uint32_t end, uint32_t kept) {
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(int(kept)), zero = _mm_setzero_si128();
  for (; x + 4 <= end; x += 4) {
    const __m128i d = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x)));
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, colour), zero));
    if (same != 0xFFFF) return x + uint32_t(__builtin_ctz(~unsigned(same))) / 4;
  }
#endif
  while (x < end && Same(a[x], b[x], kept)) x++;
  return x;
}

// The first place from x up to end where a's pixel is not p (end if none).
uint32_t KeepsUntil(const uint32_t *a, uint32_t p, uint32_t x, uint32_t end, uint32_t kept) {
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(int(kept)), want = _mm_set1_epi32(int(p & kept));
  for (; x + 4 <= end; x += 4) {
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x)), colour);
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi32(v, want));
    if (same != 0xFFFF) return x + uint32_t(__builtin_ctz(~unsigned(same))) / 4;
  }
#endif
  while (x < end && Same(a[x], p, kept)) x++;
  return x;
}

// The lengths 3..258 as deflate codes 257..285 and their extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct LengthCodes {
  uint16_t symbol[kMaxMatch + 1] = {};
  uint8_t extra[kMaxMatch + 1] = {};  // the value of the extra bits
  constexpr LengthCodes() {
    for (int code = 0; code < 28; code++)
      for (int len = kLengthBase[code]; len < kLengthBase[code] + (1 << kLengthExtra[code]); len++) {
        symbol[len] = uint16_t(257 + code);
        extra[len] = uint8_t(len - kLengthBase[code]);
      }
    symbol[kMaxMatch] = 285;  // 258 has a code of its own
    extra[kMaxMatch] = 0;
  }
};
constexpr LengthCodes kLengths;

struct DistanceCode {
  uint32_t symbol, bits, extra;
};

DistanceCode DistanceOf(uint32_t distance) {
  const uint32_t d = distance - 1;
  if (d < 4) return {d, 0, 0};
  const uint32_t top = 31 - uint32_t(__builtin_clz(d));  // d's highest bit
  return {2 * top + ((d >> (top - 1)) & 1), top - 1, d & ((1u << (top - 1)) - 1)};
}

// Huffman code lengths of at most `limit` bits for n symbols; a symbol of frequency 0 gets
// none. Past the limit the frequencies are halved (none to 0) and the tree built again.
void BuildLengths(const uint32_t *frequency, int n, int limit, uint8_t *length) {
  uint32_t f[288], weight[2 * 288];
  int symbol[288], parent[2 * 288], depth[2 * 288];
  std::copy(frequency, frequency + n, f);
  for (;;) {
    std::fill(length, length + n, 0);
    int m = 0;
    for (int s = 0; s < n; s++)
      if (f[s]) symbol[m++] = s;
    if (m == 0) return;
    if (m == 1) {
      length[symbol[0]] = 1;
      return;
    }
    std::sort(symbol, symbol + m, [&](int a, int b) { return f[a] != f[b] ? f[a] < f[b] : a < b; });
    for (int i = 0; i < m; i++) weight[i] = f[symbol[i]];
    // Leaves in order of weight, and the joined nodes, made in order of weight too.
    int leaf = 0, joined = m;
    for (int next = m; next < 2 * m - 1; next++) {
      int pick[2];
      for (int &k : pick) k = (leaf < m && (joined == next || weight[leaf] <= weight[joined])) ? leaf++ : joined++;
      weight[next] = weight[pick[0]] + weight[pick[1]];
      parent[pick[0]] = parent[pick[1]] = next;
    }
    depth[2 * m - 2] = 0;
    int deepest = 0;
    for (int k = 2 * m - 3; k >= 0; k--) {
      depth[k] = depth[parent[k]] + 1;
      if (k < m) deepest = std::max(deepest, depth[k]);
    }
    if (deepest <= limit) {
      for (int i = 0; i < m; i++) length[symbol[i]] = uint8_t(depth[i]);
      return;
    }
    for (int s = 0; s < n; s++)
      if (f[s]) f[s] = (f[s] >> 1) | 1;
  }
}

// Makes sure at least two symbols have a frequency: a decoder takes no code of one.
void KeepTwo(uint32_t *frequency, int n) {
  int have = int(std::count_if(frequency, frequency + n, [](uint32_t f) { return f != 0; }));
  for (int s = 0; have < 2 && s < n; s++)
    if (!frequency[s]) frequency[s] = 1, have++;
}

// The canonical codes of the lengths, bits reversed as deflate sends them.
void BuildCodes(const uint8_t *length, int n, uint16_t *code) {
  uint16_t count[16] = {}, next[16] = {};
  for (int s = 0; s < n; s++) count[length[s]]++;
  count[0] = 0;
  uint32_t c = 0;
  for (int bits = 1; bits < 16; bits++) next[bits] = uint16_t(c = (c + count[bits - 1]) << 1);
  for (int s = 0; s < n; s++) {
    if (!length[s]) continue;
    uint32_t v = next[length[s]]++, r = 0;
    for (int b = 0; b < length[s]; b++, v >>= 1) r = r << 1 | (v & 1);
    code[s] = uint16_t(r);
  }
}

// The order in which the code-length code's lengths are sent.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

class Encoder {
 public:
  Encoder(uint32_t width, bool alpha, std::vector<unsigned char> &out)
      : width_(width), bytesPerPixel_(alpha ? 4 : 3), kept_(alpha ? kColourAlpha : kColour),
        rowBytes_(1 + bytesPerPixel_ * uint64_t(width)), out_(out) {
    tokens_.reserve(kTokens);
    left_ = DistanceOf(bytesPerPixel_);
    if (rowBytes_ <= kWindow) up_ = DistanceOf(uint32_t(rowBytes_));
  }

  // One row; up is the row before it, or null. True when the row is the one above.
  bool Row(const uint32_t *row, const uint32_t *up) {
    if (rowBytes_ > kWindow) up = nullptr;
    // The filter byte goes on with a match from above, as the row above has one too.
    if (mode_ == kUp && up) {
      pending_ += 1;
    } else {
      Flush();
      Literal(0);
    }
    uint32_t x = 0;
    bool above = up != nullptr;  // every pixel so far from above
    while (x < width_) {
      if (mode_ != kNone) {
        const uint32_t end = mode_ == kUp ? AgreeUntil(row, up, x, width_, kept_)
                                          : KeepsUntil(row, row[x - 1], x, width_, kept_);
        pending_ += bytesPerPixel_ * uint64_t(end - x);
        x = end;
      }
      if (x == width_) break;
      if (x) above = false;
      Flush();
      const uint32_t p = row[x];
      const bool fromUp = up && Same(p, up[x], kept_);
      const bool fromLeft = x > 0 && Same(p, row[x - 1], kept_);
      if (fromUp && fromLeft) {
        // Both hold while the pixels keep this colour; take the one that lasts longer,
        // the one from above at the row's end (it goes on into the next row).
        const uint32_t k = std::min(KeepsUntil(row, p, x, width_, kept_), KeepsUntil(up, p, x, width_, kept_));
        mode_ = k == width_ || Same(row[k], up[k], kept_) ? kUp : kLeft;
      } else if (fromUp) {
        mode_ = kUp;
      } else if (fromLeft) {
        mode_ = kLeft;
      } else {
        Pixel(p);
        x++;
        above = false;
      }
    }
    return above;
  }

  // The last blocks, then an empty stored block to end on a byte boundary.
  void Finish() {
    Flush();
    if (!tokens_.empty()) EmitBlock();
    Reserve(16);
    Put(0, 3);  // not final, stored
    Align();
    static constexpr unsigned char kEmpty[4] = {0x00, 0x00, 0xFF, 0xFF};  // length 0 and its complement
    for (const unsigned char b : kEmpty) out_[used_++] = b;
    out_.resize(used_);
  }

 private:
  enum Mode { kNone, kLeft, kUp };
  static constexpr size_t kTokens = 1 << 15;  // a block's tokens
  // Tokens: a match (flag, length, distance), a pixel's three colour bytes, or a single
  // byte (the alpha of a pixel follows its colour as one).
  static constexpr uint32_t kMatch = 0x80000000u, kPixel = 0x40000000u;

  void Push(uint32_t token) {
    tokens_.push_back(token);
    if (tokens_.size() == kTokens) EmitBlock();
  }
  void Literal(uint32_t byte) {
    litFreq_[byte]++;
    Push(byte);
  }
  void Pixel(uint32_t p) {
    litFreq_[(p >> 16) & 0xFF]++;
    litFreq_[(p >> 8) & 0xFF]++;
    litFreq_[p & 0xFF]++;
    Push(kPixel | (p & kColour));
    if (bytesPerPixel_ == 4) Literal(p >> 24);
  }

  // The match in progress as tokens of at most 258 bytes (none under 3).
  void Flush() {
    if (mode_ == kNone) return;
    const uint32_t distance = mode_ == kUp ? uint32_t(rowBytes_) : bytesPerPixel_;
    const uint32_t dsym = (mode_ == kUp ? up_ : left_).symbol;
    for (uint64_t left = pending_; left;) {
      uint32_t n = uint32_t(std::min<uint64_t>(left, kMaxMatch));
      if (left - n && left - n < 3) n = uint32_t(left - 3);
      litFreq_[kLengths.symbol[n]]++;
      distFreq_[dsym]++;
      Push(kMatch | n << 16 | distance);
      left -= n;
    }
    mode_ = kNone;
    pending_ = 0;
  }

  void Reserve(size_t bytes) {
    if (used_ + bytes > out_.size()) out_.resize(std::max(used_ + bytes, out_.size() * 2));
  }
  void Put(uint32_t value, uint32_t bits) {
    acc_ |= uint64_t(value) << count_;
    count_ += bits;
    if (count_ >= 32) {
      unsigned char *o = out_.data() + used_;
      o[0] = (unsigned char)acc_;
      o[1] = (unsigned char)(acc_ >> 8);
      o[2] = (unsigned char)(acc_ >> 16);
      o[3] = (unsigned char)(acc_ >> 24);
      used_ += 4;
      acc_ >>= 32;
      count_ -= 32;
    }
  }
  void Align() {
    for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0, acc_ >>= 8) out_[used_++] = (unsigned char)acc_;
    acc_ = 0;
  }

  void EmitBlock();

  const uint32_t width_;
  const uint32_t bytesPerPixel_;  // 3, or 4 with alpha
  const uint32_t kept_;           // what of a pixel is written
  const uint64_t rowBytes_;
  DistanceCode left_{}, up_{};  // the codes of the two distances a match has
  Mode mode_ = kNone;
  uint64_t pending_ = 0;  // bytes of the match in progress
  std::vector<uint32_t> tokens_;
  uint32_t litFreq_[286] = {}, distFreq_[30] = {};
  std::vector<unsigned char> &out_;
  size_t used_ = 0;
  uint64_t acc_ = 0;  // bits not yet stored, the first at bit 0
  uint32_t count_ = 0;
};

void Encoder::EmitBlock() {
  litFreq_[256] = 1;  // the end of the block
  // The block's size with the fixed codes.
  uint64_t fixedBits = 3, dynamicBits = 3 + 5 + 5 + 4;
  for (int s = 0; s < 286; s++) {
    const uint32_t extra = s > 256 ? kLengthExtra[s - 257] : 0;
    fixedBits += uint64_t(litFreq_[s]) * ((s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8) + extra);
  }
  for (int s = 0; s < 30; s++) fixedBits += uint64_t(distFreq_[s]) * (5 + kDistanceExtra[s]);

  // Fitted codes; a distance code needs two symbols at least.
  uint8_t litLen[288], distLen[30], clLen[19];
  BuildLengths(litFreq_, 286, 15, litLen);
  uint32_t distFreq[30];
  std::copy(distFreq_, distFreq_ + 30, distFreq);
  KeepTwo(distFreq, 30);
  BuildLengths(distFreq, 30, 15, distLen);
  int nlit = 286, ndist = 30;
  while (nlit > 257 && !litLen[nlit - 1]) nlit--;
  while (ndist > 1 && !distLen[ndist - 1]) ndist--;
  // Both lengths lists as one, in runs: 16 repeats the last length 3-6 times, 17 and 18
  // give 3-10 and 11-138 zeros.
  uint8_t lengths[286 + 30];
  std::copy(litLen, litLen + nlit, lengths);
  std::copy(distLen, distLen + ndist, lengths + nlit);
  const int total = nlit + ndist;
  struct Run {
    uint8_t symbol, extra;
  } runs[286 + 30];
  int nruns = 0;
  uint32_t clFreq[19] = {};
  for (int i = 0; i < total;) {
    const uint8_t len = lengths[i];
    int same = 1;
    while (i + same < total && lengths[i + same] == len) same++;
    i += same;
    if (len == 0) {
      while (same >= 11) runs[nruns++] = {18, uint8_t(std::min(same, 138) - 11)}, same -= std::min(same, 138);
      if (same >= 3) runs[nruns++] = {17, uint8_t(same - 3)}, same = 0;
    } else {
      runs[nruns++] = {len, 0};
      same--;
      while (same >= 3) runs[nruns++] = {16, uint8_t(std::min(same, 6) - 3)}, same -= std::min(same, 6);
    }
    while (same-- > 0) runs[nruns++] = {len, 0};
  }
  for (int r = 0; r < nruns; r++) clFreq[runs[r].symbol]++;
  KeepTwo(clFreq, 19);
  BuildLengths(clFreq, 19, 7, clLen);
  int nclen = 19;
  while (nclen > 4 && !clLen[kCodeLengthOrder[nclen - 1]]) nclen--;
  static constexpr uint8_t kRunExtra[3] = {2, 3, 7};
  dynamicBits += 3 * uint64_t(nclen);
  for (int r = 0; r < nruns; r++)
    dynamicBits += clLen[runs[r].symbol] + (runs[r].symbol >= 16 ? kRunExtra[runs[r].symbol - 16] : 0);
  for (int s = 0; s < 286; s++) dynamicBits += uint64_t(litFreq_[s]) * (litLen[s] + (s > 256 ? kLengthExtra[s - 257] : 0));
  for (int s = 0; s < 30; s++) dynamicBits += uint64_t(distFreq_[s]) * (distLen[s] + kDistanceExtra[s]);

  const bool fixed = fixedBits <= dynamicBits;
  Reserve((std::min(fixedBits, dynamicBits) + 7) / 8 + 16);
  uint16_t litCode[288], distCode[30];
  int ncodes = 286;
  if (fixed) {
    ncodes = 288;  // the fixed codes are those of all 288 symbols
    for (int s = 0; s < 288; s++) litLen[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::fill(distLen, distLen + 30, 5);
    Put(1 << 1, 3);  // not final, fixed codes
  } else {
    Put(2 << 1, 3);  // not final, fitted codes
    Put(uint32_t(nlit - 257), 5);
    Put(uint32_t(ndist - 1), 5);
    Put(uint32_t(nclen - 4), 4);
    for (int i = 0; i < nclen; i++) Put(clLen[kCodeLengthOrder[i]], 3);
    uint16_t clCode[19];
    BuildCodes(clLen, 19, clCode);
    for (int r = 0; r < nruns; r++) {
      const uint8_t s = runs[r].symbol;
      Put(clCode[s], clLen[s]);
      if (s >= 16) Put(runs[r].extra, kRunExtra[s - 16]);
    }
  }
  BuildCodes(litLen, ncodes, litCode);
  BuildCodes(distLen, 30, distCode);
  for (const uint32_t t : tokens_) {
    if (t & kMatch) {
      const uint32_t len = (t >> 16) & 0x1FF, sym = kLengths.symbol[len];
      Put(litCode[sym], litLen[sym]);
      Put(kLengths.extra[len], kLengthExtra[sym - 257]);
      const DistanceCode &d = (t & 0xFFFF) == bytesPerPixel_ ? left_ : up_;
      Put(distCode[d.symbol], distLen[d.symbol]);
      Put(d.extra, d.bits);
    } else if (t & kPixel) {
      for (const uint32_t byte : {(t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF}) Put(litCode[byte], litLen[byte]);
    } else {
      Put(litCode[t], litLen[t]);
    }
  }
  Put(litCode[256], litLen[256]);
  tokens_.clear();
  std::fill(litFreq_, litFreq_ + 286, 0);
  std::fill(distFreq_, distFreq_ + 30, 0);
}

}  // namespace

bool DeflateRows(const uint32_t *pixels, size_t stride, uint32_t width, uint32_t rows, const uint32_t *above,
                 DeflatedRows &out, bool alpha) {
  try {
    out.data.clear();
    out.adler = 1;
    Encoder encoder(width, alpha, out.data);
    std::vector<Sums> sums;  // of the last row
    for (uint32_t y = 0; y < rows; y++) {
      const uint32_t *row = pixels + y * stride;
      // A row like the one before it (in these rows) has its sums too.
      if (!encoder.Row(row, y ? row - stride : above) || y == 0) SumRow(row, width, alpha, sums);
      out.adler = AdlerRow(out.adler, sums, width, alpha ? 4 : 3);
    }
    encoder.Finish();
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

}  // namespace drawdt
