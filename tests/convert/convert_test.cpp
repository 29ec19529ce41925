// drawdt convert, checked from the outside: the chunks of the file it saved are decoded
// and compared with the records that drawdt records prints for the same drawing.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "chunks.h"

#include "convert_run.h"

namespace {

// One chunk of a DR2D file, held as its own copy. The Dr2dChunk it comes from points into a buffer
// that goes away when decode returns.
struct Chunk {
  std::string id;
  std::vector<UBYTE> data;
};

// Reads the whole file into memory and walks its chunks in file order. When dr2d_open refuses the
// data the result is empty, which the test below reports as not being a FORM DR2D.
std::vector<Chunk> decode(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<UBYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Dr2dReader reader;
  std::vector<Chunk> chunks;
  if (!dr2d_open(&reader, bytes.data(), (ULONG)bytes.size())) return chunks;
  Dr2dChunk c;
  while (dr2d_next(&reader, &c)) {
    const ULONG id = (ULONG)c.id;
    // A chunk cut short by the end of the file would have fewer bytes available than its header
    // states; a saved file must have none.
    EXPECT_EQ(c.available, c.size);
    // The id is four characters packed with the first in the top byte: 0x434D4150 gives "CMAP".
    chunks.push_back({{char(id >> 24), char(id >> 16), char(id >> 8), char(id)},
                      std::vector<UBYTE>(c.data, c.data + c.available)});
  }
  return chunks;
}

// What the chunks of a drawing must be, built from its printed records: ATTR chunks as
// "ATTR fill-colour edge-colour", point lists as "CPLY ind2 (x,y) ...", with points scaled.
std::vector<std::string> expected_chunks(const std::string &records, double sx, double sy,
                                         std::vector<unsigned> &palette) {
  std::vector<std::string> out;
  std::string pending;
  // The current point, unscaled. A curve record does not name its start, but the chunk stores it,
  // so it has to be remembered here.
  double cx = 0, cy = 0;
  auto point = [&](double x, double y) {
    char t[64];
    // The product is taken in single precision and printed with the same %g as in saved_chunks, so
    // that equal points give equal text.
    std::snprintf(t, sizeof t, " (%g,%g)", (double)(float)(float(x) * float(sx)), (double)(float)(float(y) * float(sy)));
    pending += t;
  };
  auto colour = [&](unsigned c) {
    // This must come before the mask below, which would turn the no-colour value 0x1000000 into
    // black.
    if (c == 0x1000000u) return std::string("none");
    bool known = false;
    // A colour enters the palette once, at its first use, so the palette's order can be compared
    // with the CMAP.
    for (unsigned p : palette) known |= p == (c & 0xffffff);
    if (!known) palette.push_back(c & 0xffffff);
    char t[16];
    std::snprintf(t, sizeof t, "%06x", c & 0xffffff);
    return std::string(t);
  };
  std::istringstream in(records);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string kind;
    l >> kind;
    double v[6] = {};
    if (kind == "attr") {
      unsigned type, data, data2;
      l >> type >> std::hex >> data >> data2;
      if (type == 0) {
        // Two declarations fix the order of the calls, and with it the palette's: fill first. The
        // record holds the outline in data and the fill in data2.
        std::string fill = colour(data2), edge = colour(data);
        out.push_back("ATTR " + fill + " " + edge);
      }
    } else if (kind == "move") {
      l >> v[0] >> v[1];
      // Only close and end flush the text, so a second move before either continues the same chunk
      // with another ind2.
      pending += " ind2";
      point(v[0], v[1]);
      cx = v[0], cy = v[1];
    } else if (kind == "line") {
      l >> v[0] >> v[1];
      point(v[0], v[1]);
      cx = v[0], cy = v[1];
    } else if (kind == "curve") {
      for (double &x : v) l >> x;
      pending += " ind1";
      // The curve is ind1 and four points. After "move 10 20" at scale 2 by 1.5, the first of them
      // is (20,30), the start repeated.
      point(cx, cy), point(v[0], v[1]), point(v[2], v[3]), point(v[4], v[5]);
      cx = v[4], cy = v[5];
    } else if (kind == "close" || kind == "end") {
      // An end right after a close finds nothing pending and adds no chunk; an end alone leaves
      // the shape open.
      if (!pending.empty()) out.push_back((kind == "close" ? "CPLY" : "OPLY") + pending);
      pending.clear();
    }
  }
  if (!pending.empty()) out.push_back("OPLY" + pending);
  return out;
}

// Gives the saved chunks the same text form as expected_chunks. The CMAP has to come before the
// ATTR chunks, since their indices are looked up in the colours gathered so far.
std::vector<std::string> saved_chunks(const std::vector<Chunk> &chunks, std::vector<unsigned> &cmap) {
  std::vector<std::string> out;
  for (const Chunk &c : chunks) {
    const ULONG size = (ULONG)c.data.size();
    if (c.id == "CMAP") {
      // Whole entries of three bytes only. The mask drops the 0xFF that cmap_colour puts in the
      // top byte.
      for (ULONG i = 0; i < size / 3; i++) cmap.push_back(cmap_colour(c.data.data(), size, i) & 0xffffff);
    } else if (c.id == "ATTR") {
      Dr2dAttr a = decode_attr(c.data.data(), size);
      auto colour = [&](bool set, UWORD index) {
        if (!set) return std::string("none");
        char t[16];
        std::snprintf(t, sizeof t, "%06x", index < cmap.size() ? cmap[index] : 0u);
        return std::string(t);
      };
      // The two presence tests differ: a fill counts when FillType is 1, an outline when
      // DashPattern is not 0.
      out.push_back("ATTR " + colour(a.FillType == 1, a.FillValue) + " " + colour(a.DashPattern != 0, a.EdgeValue));
    } else if (c.id == "CPLY" || c.id == "OPLY") {
      std::string text = c.id;
      for (ULONG i = 0, n = poly_count(c.data.data(), size); i < n; i++) {
        Dr2dEntry e = poly_entry(c.data.data(), size, i);
        char t[64];
        if (e.indicator) std::snprintf(t, sizeof t, " ind%u", (unsigned)e.flags);
        else std::snprintf(t, sizeof t, " (%g,%g)", (double)e.x, (double)e.y);
        text += t;
      }
      out.push_back(text);
    }
  }
  return out;
}

TEST(Convert, SavedChunksFollowTheRecords) {
  const std::string drawdt = std::string(DRAWDT_BUILD_DIR) + "/drawdt";
  const std::string source = std::string(DRAWDT_SOURCE_DIR) + "/examples/kite.svg";
  char out[] = "/tmp/drawdt-convert-XXXXXX";
  // mkstemp creates the file to reserve its name; only the name is needed, as drawdt writes the
  // file itself.
  close(mkstemp(out));
  run(drawdt + " convert --classic " + source + " -o " + out + " --format dr2d --size 480x360");
  const std::vector<Chunk> chunks = decode(out);
  // The chunks are copies in memory by now, so the file can go before an assertion might leave the
  // test.
  std::remove(out);
  ASSERT_FALSE(chunks.empty()) << "not a FORM DR2D";

  std::vector<std::string> ids;
  for (const Chunk &c : chunks) ids.push_back(c.id);
  // Stops here if there are fewer chunks, because the next lines use the first five and chunks[2].
  ASSERT_GE(ids.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 5),
            (std::vector<std::string>{"NAME", "ANNO", "DRHD", "DASH", "CMAP"}));
  ddtHeader drhd = {};
  decode_drhd(chunks[2].data.data(), (ULONG)chunks[2].data.size(), &drhd);
  EXPECT_EQ((std::vector<float>{drhd.ddth_XLeft, drhd.ddth_YTop, drhd.ddth_XRight, drhd.ddth_YBot}),
            (std::vector<float>{0, 0, 480, 360}));

  // The kite is 240 x 240 drawing units: scale 2 across, 1.5 down.
  std::vector<unsigned> palette, cmap;
  const std::vector<std::string> expected = expected_chunks(run(drawdt + " records --classic " + source), 2.0, 1.5, palette);
  // This call also fills cmap, so it has to stay ahead of the palette comparison.
  EXPECT_EQ(saved_chunks(chunks, cmap), expected);
  EXPECT_EQ(cmap, palette) << "colours in the order of first use, fill before outline";
}

}  // namespace
