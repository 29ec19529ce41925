// Writes the benchmark's dense wide polygon as IFF DR2D: one closed polygon of 65535
// points zigzagging across a drawing 4000 units square, filled and outlined 800 units
// wide. Every piece of its wide outline overlaps hundreds of others, so a fill whose cost
// grows with the pieces' areas (or with edges times rows) takes minutes on it.
// Usage: zigzag_dr2d OUT.dr2d
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void put32(std::string &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}
void put16(std::string &out, uint16_t v) {
  out += char(v >> 8);
  out += char(v & 0xFF);
}
void putFloat(std::string &out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  put32(out, bits);
}
void chunk(std::string &out, const char *id, const std::string &data) {
  out.append(id, 4);
  put32(out, uint32_t(data.size()));
  out += data;
  if (data.size() & 1) out += '\0';
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zigzag_dr2d OUT.dr2d\n");
    return 2;
  }
  constexpr int kPoints = 65535;
  constexpr float kSize = 4000.0f, kWidth = 800.0f;
  std::string body = "DR2D", data;
  for (float v : {0.0f, 0.0f, kSize, kSize}) putFloat(data, v);
  chunk(body, "DRHD", data);
  chunk(body, "CMAP", std::string("\x20\x60\xA0\xE0\x80\x20", 6));  // blue fill, orange outline
  data.clear();
  data += char(1);  // FillType: filled with FillValue
  data += char(0);  // JoinType
  data += char(1);  // DashPattern: outlined with EdgeValue
  data += char(0);  // ArrowHead
  put16(data, 0);   // FillValue
  put16(data, 1);   // EdgeValue
  put16(data, 0);   // WhichLayer
  putFloat(data, kWidth);
  chunk(body, "ATTR", data);
  // Across the square and back in teeth from the bottom to the top edge, a margin of half
  // the outline's width all round.
  data.clear();
  put16(data, kPoints);
  const float lo = kWidth / 2, span = kSize - kWidth;
  for (int i = 0; i < kPoints; i++) {
    putFloat(data, lo + span * float(i) / float(kPoints - 1));
    putFloat(data, i % 2 ? lo + span : lo);
  }
  chunk(body, "CPLY", data);
  std::string file = "FORM";
  put32(file, uint32_t(body.size()));
  file += body;
  FILE *f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
