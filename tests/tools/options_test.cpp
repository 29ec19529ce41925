// drawdt's options as people spell them, checked on the pictures it writes: sizes by
// every spelling, zoom, keeping the proportions, the output's kind by name or --format,
// and binary output refused on a terminal.
#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kDrawdt = std::string(DRAWDT_BUILD_DIR) + "/drawdt";
const std::string kHouse = std::string(DRAWDT_SOURCE_DIR) + "/examples/lighthouse.svg";  // 320 x 240

struct Result {
  int status;
  std::string err;
};

// Runs drawdt with the arguments (through the shell); its status and stderr.
Result drawdt(const std::string &args) {
  char errPath[] = "/tmp/drawdt-options-err-XXXXXX";
  close(mkstemp(errPath));
  const int raw = std::system((kDrawdt + " " + args + " 2> " + errPath).c_str());
  std::ifstream in(errPath);
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(errPath);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err};
}

struct Picture {
  png_uint_32 width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, as the picture shows on white
  std::vector<uint32_t> raw;     // 0xAARRGGBB, as written
  uint32_t at(png_uint_32 x, png_uint_32 y) const { return pixels[size_t(y) * width + x]; }
  unsigned alpha(png_uint_32 x, png_uint_32 y) const { return raw[size_t(y) * width + x] >> 24; }
};

bool read_png(const std::string &path, Picture &p) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  p.width = image.width;
  p.height = image.height;
  p.raw.resize(size_t(p.width) * p.height);
  if (!png_image_finish_read(&image, nullptr, p.raw.data(), 0, nullptr)) return false;
  p.pixels = p.raw;
  for (uint32_t &px : p.pixels) {
    const uint32_t a = px >> 24;
    uint32_t shown = 0;
    for (int shift : {0, 8, 16}) shown |= ((((px >> shift) & 0xFF) * a + 255 * (255 - a) + 127) / 255) << shift;
    px = shown;
  }
  return true;
}

bool is_dr2d(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  char head[12] = {};
  in.read(head, 12);
  return std::string(head, 4) == "FORM" && std::string(head + 8, 4) == "DR2D";
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/drawdt-options-XXXXXX";
    dir_ = mkdtemp(dir);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string path(const std::string &name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(Options, EverySpellingGivesThePictureSize) {
  const struct {
    std::string args;  // OUT stands for the output file
    png_uint_32 width, height;
  } cases[] = {
      {"IN -o OUT -w 640", 640, 480},
      {"IN --output=OUT --width=640", 640, 480},
      {"IN -oOUT -H 120", 160, 120},
      {"IN -o OUT -h 120", 160, 120},  // -h is the height, as in rsvg-convert and inkscape
      {"-w 200 -h 50 -o OUT IN", 200, 50},
      {"--size 160x IN -o OUT", 160, 120},  // one side, the other in proportion
      {"-s x60 IN -o OUT", 80, 60},
      {"--height 120 IN --output OUT", 160, 120},
      {"-s 100x50 -o OUT IN", 100, 50},
      {"--size=100x50 IN -oOUT", 100, 50},
      {"-o OUT --zoom 2 IN", 640, 480},
      {"-z 0.5 -o OUT -- IN", 160, 120},
      {"IN -o OUT", 320, 240},
  };
  for (const auto &c : cases) {
    std::string args = c.args;
    args.replace(args.find("IN"), 2, kHouse);
    args.replace(args.find("OUT"), 3, path("out.png"));
    unlink(path("out.png").c_str());
    const Result r = drawdt("render " + args);
    ASSERT_EQ(r.status, 0) << args << ": " << r.err;
    Picture p;
    ASSERT_TRUE(read_png(path("out.png"), p)) << args;
    EXPECT_EQ(p.width, c.width) << args;
    EXPECT_EQ(p.height, c.height) << args;
  }
}

TEST_F(Options, DoubleDashEndsTheOptions) {
  // After --, a name that starts with a dash is a file.
  ASSERT_EQ(std::system(("cp " + kHouse + " " + path("-odd.svg")).c_str()), 0);
  const std::string run = "cd " + dir_ + " && " + kDrawdt + " render -o out.png -- -odd.svg";
  EXPECT_EQ(std::system(run.c_str()), 0);
  Picture p;
  EXPECT_TRUE(read_png(path("out.png"), p));
}

TEST_F(Options, WrongOptionsAreUsageErrors) {
  for (const std::string args : {"render IN -o", "render IN --size", "render IN -o OUT --bogus", "render IN -o OUT -x",
                                 "render IN -o OUT --zoom 0", "render IN -o OUT -a", "render IN -o OUT -q -v"}) {
    std::string a = args;
    a.replace(a.find("IN"), 2, kHouse);
    if (a.find("OUT") != std::string::npos) a.replace(a.find("OUT"), 3, path("out.png"));
    const Result r = drawdt(a);
    EXPECT_EQ(r.status, 2) << a;  // a usage error
    EXPECT_EQ(r.err.rfind("drawdt: ", 0), 0u) << a << ": " << r.err;
    EXPECT_EQ(access(path("out.png").c_str(), F_OK), -1) << a;
  }
}

TEST_F(Options, PadCentresTheDrawingOnTheBackground) {
  // 320 x 240 in 400 x 400: the drawing as in 400 x 300, 50 rows of white above and below.
  ASSERT_EQ(drawdt("render " + kHouse + " -o " + path("kept.png") + " --size 400x400 --pad -b white").status, 0);
  ASSERT_EQ(drawdt("render " + kHouse + " -o " + path("plain.png") + " --size 400x300 -b white").status, 0);
  Picture kept, plain;
  ASSERT_TRUE(read_png(path("kept.png"), kept));
  ASSERT_TRUE(read_png(path("plain.png"), plain));
  ASSERT_EQ(kept.width, 400u);
  ASSERT_EQ(kept.height, 400u);
  size_t differing = 0, notWhite = 0;
  for (png_uint_32 y = 0; y < 400; y++)
    for (png_uint_32 x = 0; x < 400; x++) {
      if (y < 50 || y >= 350) notWhite += kept.at(x, y) != 0xFFFFFF;
      else differing += kept.at(x, y) != plain.at(x, y - 50);
    }
  EXPECT_EQ(notWhite, 0u);
  EXPECT_EQ(differing, 0u);
  // Wider than the drawing: white at the sides.
  ASSERT_EQ(drawdt("render " + kHouse + " -o " + path("wide.png") + " --size 600x240 --pad --background=white").status, 0);
  Picture wide;
  ASSERT_TRUE(read_png(path("wide.png"), wide));
  for (png_uint_32 y = 0; y < 240; y += 7) {
    EXPECT_EQ(wide.at(0, y), 0xFFFFFFu);
    EXPECT_EQ(wide.at(599, y), 0xFFFFFFu);
  }
  // The padding is the background: transparent unless one is given.
  ASSERT_EQ(drawdt("render " + kHouse + " -o " + path("clear.png") + " --size 600x240 --pad").status, 0);
  Picture clear;
  ASSERT_TRUE(read_png(path("clear.png"), clear));
  for (png_uint_32 y = 0; y < 240; y += 7) {
    EXPECT_EQ(clear.alpha(0, y), 0u);
    EXPECT_EQ(clear.alpha(599, y), 0u);
    EXPECT_EQ(clear.alpha(300, y), 255u);
  }
}

TEST_F(Options, KeepAspectFitsThePictureWithinTheSize) {
  std::ofstream(path("square.svg")) << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                                       "<rect width='100' height='100' fill='red'/></svg>";
  std::ofstream(path("fraction.svg")) << "<svg xmlns='http://www.w3.org/2000/svg' width='362.48' height='10.2'>"
                                         "<rect width='362.48' height='10.2' fill='red'/></svg>";
  const struct {
    std::string args;  // IN stands for the drawing
    png_uint_32 width, height;
  } cases[] = {
      {"square.svg -w 300 -h 200 -a", 200, 200},   // as rsvg-convert
      {"square.svg --size 300x200 --keep-aspect", 200, 200},
      {"square.svg -s 300x200", 300, 200},         // stretched
      {"square.svg -s 300x200 --pad", 300, 200},   // centred
      {"HOUSE --size 400x400 -a", 400, 300},
      {"HOUSE --size 100x300 -a", 100, 75},
      {"fraction.svg", 363, 11},                   // a fraction of a pixel rounds up
      {"fraction.svg -w 100", 100, 3},
      {"fraction.svg -z 2", 725, 21},
      {"--classic fraction.svg", 362, 10},         // the platform's size: to the nearest
  };
  for (const auto &c : cases) {
    std::string args = c.args;
    if (args.find("HOUSE") != std::string::npos) args.replace(args.find("HOUSE"), 5, kHouse);
    else args.replace(args.find(".svg") - (args.find("square") != std::string::npos ? 6 : 8), 0, dir_ + "/");
    const Result r = drawdt("render " + args + " -o " + path("fit.png"));
    ASSERT_EQ(r.status, 0) << args << ": " << r.err;
    Picture p;
    ASSERT_TRUE(read_png(path("fit.png"), p)) << args;
    EXPECT_EQ(p.width, c.width) << args;
    EXPECT_EQ(p.height, c.height) << args;
    // The drawing fills the fitted picture: no padding.
    if (c.args.find("square.svg") == 0 && c.args.find("--pad") == std::string::npos) {
      EXPECT_EQ(p.alpha(0, 0), 255u) << args;
      EXPECT_EQ(p.alpha(p.width - 1, p.height / 2), 255u) << args;
    }
  }
  EXPECT_EQ(drawdt("render " + path("square.svg") + " -o " + path("x.png") + " -s 9x9 -a --pad").status, 2);
  // A DR2D layout keeps the nominal size, as before: a loaded and saved file stays the same.
  ASSERT_EQ(drawdt("convert " + path("fraction.svg") + " -o " + path("f.dr2d")).status, 0);
  ASSERT_EQ(std::system((kDrawdt + " info " + path("f.dr2d") + " > " + path("f.txt")).c_str()), 0);
  std::ifstream info(path("f.txt"));
  const std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("nominal size:   362 x 10\n"), std::string::npos) << text;
}

// The picture's background: transparent by default (an alpha channel, nothing where no
// shape is, translucent shapes translucent), any CSS colour with -b, white with --classic
// unless -b says otherwise. Put over its background, the transparent picture is the
// picture drawn on it.
TEST_F(Options, PicturesKeepTransparencyOrTakeTheBackgroundGiven) {
  std::ofstream(path("shapes.svg"))
      << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
         "<circle cx='10' cy='10' r='8' fill='#ff0000'/>"
         "<rect x='22' y='2' width='16' height='16' fill='#0000ff' fill-opacity='0.5'/>"
         "<rect x='30' y='5' width='3' height='3' fill='white'/></svg>";
  auto render = [&](const std::string &options, Picture &p) {
    const Result r = drawdt("render " + path("shapes.svg") + " -o " + path("bg.png") + " " + options);
    EXPECT_EQ(r.status, 0) << options << ": " << r.err;
    return read_png(path("bg.png"), p);
  };
  Picture clear;
  ASSERT_TRUE(render("", clear));
  EXPECT_EQ(clear.raw[0], 0u);                           // nothing: transparent
  EXPECT_EQ(clear.raw[10 * 40 + 10], 0xFFFF0000u);       // the circle: opaque red
  EXPECT_EQ(clear.raw[6 * 40 + 31], 0xFFFFFFFFu);        // a white shape stays white
  EXPECT_EQ(clear.raw[10 * 40 + 25] & 0xFFFFFF, 0xFFu);  // half-opaque blue
  EXPECT_NEAR(clear.alpha(25, 10), 128, 1);
  EXPECT_GT(clear.alpha(2, 10), 0u);                     // the circle's smooth edge
  EXPECT_LT(clear.alpha(2, 10), 255u);
  const struct {
    const char *options;
    uint32_t ground;  // 0xAARRGGBB
  } grounds[] = {
      {"-b white", 0xFFFFFFFF},        {"--background '#0f0'", 0xFF00FF00}, {"-b 'rgb(0, 0, 255)'", 0xFF0000FF},
      {"-b 'rgba(255,0,0,0.5)'", 0x80FF0000}, {"-b Navy", 0xFF000080},     {"-b transparent", 0x00000000},
      {"-b 'rgb(0 0 255 / 50%)'", 0x800000FF}, {"-b 'RGB( 100% , 0% , 0% )'", 0xFFFF0000},
      {"-b '#0000ff80'", 0x800000FF},
  };
  for (const auto &g : grounds) {
    Picture p;
    ASSERT_TRUE(render(g.options, p)) << g.options;
    EXPECT_EQ(p.raw[0], g.ground) << g.options;
    EXPECT_EQ(p.raw[10 * 40 + 10], 0xFFFF0000u) << g.options;
    // Every pixel is the transparent picture put over the ground, within rounding.
    const unsigned ga = g.ground >> 24;
    for (size_t i = 0; i < p.raw.size(); i++) {
      const uint32_t c = clear.raw[i];
      const double a = (c >> 24) / 255.0, under = ga / 255.0, alpha = a + under * (1 - a);
      ASSERT_NEAR(p.raw[i] >> 24, alpha * 255, 1.01) << g.options << " at " << i;
      if (alpha == 0) continue;
      for (int shift : {0, 8, 16}) {
        const double want = (((c >> shift) & 0xFF) * a + ((g.ground >> shift) & 0xFF) * under * (1 - a)) / alpha;
        ASSERT_NEAR((p.raw[i] >> shift) & 0xFF, want, 2.01) << g.options << " at " << i;
      }
    }
  }
  // A gradient is as opaque as its stops on a transparent picture, in its own colours.
  std::ofstream(path("gradient.svg"))
      << "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><defs>"
         "<linearGradient id='g'><stop offset='0' stop-color='#00ff00'/>"
         "<stop offset='1' stop-color='#00ff00' stop-opacity='0.5'/></linearGradient></defs>"
         "<rect width='20' height='10' fill='url(#g)'/></svg>";
  ASSERT_EQ(drawdt("render " + path("gradient.svg") + " -o " + path("g.png")).status, 0);
  Picture gradient;
  ASSERT_TRUE(read_png(path("g.png"), gradient));
  EXPECT_EQ(gradient.raw[5 * 20 + 0] & 0xFFFFFF, 0x00FF00u);
  EXPECT_GT(gradient.alpha(0, 5), 240u);
  EXPECT_NEAR(gradient.alpha(19, 5), 131, 4);
  // --classic draws on white, as the platform does; -b still gives a background.
  Picture classic;
  ASSERT_TRUE(render("--classic", classic));
  EXPECT_EQ(classic.raw[0], 0xFFFFFFFFu);
  ASSERT_TRUE(render("--classic -b transparent", classic));
  EXPECT_EQ(classic.raw[0], 0u);
  EXPECT_EQ(classic.raw[10 * 40 + 10], 0xFFFF0000u);
  for (const char *bad : {"-b nocolour", "-b '#12345'", "-b 'rgb(1,2)'", "-b 'rgba(1,2,3,4,5)'", "-b ''",
                          "-b 'rgb(1,2,)'", "-b 'rgb(1 2 3, 4)'", "-b '#ggg'"}) {
    const Result r = drawdt("render " + path("shapes.svg") + " -o " + path("bad.png") + " " + bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(access(path("bad.png").c_str(), F_OK), -1) << bad;
  }
}

TEST_F(Options, TheOutputsKindComesFromItsNameOrFormat) {
  EXPECT_EQ(drawdt("convert " + kHouse + " -o " + path("a.png")).status, 0);
  Picture p;
  EXPECT_TRUE(read_png(path("a.png"), p));
  EXPECT_EQ(drawdt("convert " + kHouse + " -o " + path("b.iff")).status, 0);
  EXPECT_TRUE(is_dr2d(path("b.iff")));
  EXPECT_EQ(drawdt("convert " + kHouse + " -o " + path("c.DR2D")).status, 0);
  EXPECT_TRUE(is_dr2d(path("c.DR2D")));
  EXPECT_EQ(drawdt("convert " + kHouse + " -o " + path("d.dr2d") + " --format png").status, 0);
  EXPECT_TRUE(read_png(path("d.dr2d"), p));

  EXPECT_EQ(drawdt("convert " + kHouse + " -o " + path("e.svg")).status, 0);
  std::ifstream svg(path("e.svg"));
  std::string prologue, root;
  std::getline(svg, prologue);
  std::getline(svg, root);
  EXPECT_EQ(root.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u) << root;
  const Result unknown = drawdt("convert " + kHouse + " -o " + path("f.txt"));
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("cannot tell the kind of output"), std::string::npos) << unknown.err;
  const Result badFormat = drawdt("convert " + kHouse + " -o " + path("g.png") + " --format gif");
  EXPECT_EQ(badFormat.status, 2);
  // render makes PNG pictures: a name of another kind is refused, nothing is written.
  const Result notPng = drawdt("render " + kHouse + " -o " + path("h.svg"));
  EXPECT_EQ(notPng.status, 2);
  EXPECT_NE(notPng.err.find("render makes PNG pictures"), std::string::npos) << notPng.err;
  for (const char *name : {"f.txt", "g.png", "h.svg"}) EXPECT_EQ(access(path(name).c_str(), F_OK), -1) << name;
}

TEST_F(Options, BinaryOutputIsRefusedOnATerminal) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(kDrawdt.c_str(), "drawdt", "render", kHouse.c_str(), "-o", "-", static_cast<char *>(nullptr));
    _exit(127);
  }
  std::string seen;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) seen.append(buf, size_t(n));
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(seen.find("drawdt: stdout: is a terminal"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("PNG"), std::string::npos);
}

// A picture drawn in many small bands (DRAWDT_BAND_PIXELS) has the pixels of the picture
// drawn in one, classic and default alike, with few colours (a palette picture) and with
// more than 256 (RGB): shapes that cross the bands' borders join seamlessly.
TEST_F(Options, PicturesDrawnInBandsAreThePictureDrawnWhole) {
  std::string few = "<svg xmlns='http://www.w3.org/2000/svg' width='301' height='203'>"
                    "<path d='M5 3 L296 60 L40 200 Z M150 20 L160 190 L140 100 Z' fill='#3060c0' stroke='#000'/>"
                    "<path d='M20 180 C90 -60 220 300 290 10' fill='none' stroke='#c03020'/>"
                    "<path d='M0 101 L301 102' stroke='#208020'/></svg>";
  std::string many = "<svg xmlns='http://www.w3.org/2000/svg' width='301' height='203'>";
  for (int i = 0; i < 300; i++)
    many += "<path d='M" + std::to_string(i) + " 0 L" + std::to_string(300 - i) + " 203 L" + std::to_string(i / 2) +
            " 203 Z' fill='#" + std::to_string(100000 + i * 3) + "'/>";
  many += "</svg>";
  std::ofstream(path("few.svg")) << few;
  std::ofstream(path("many.svg")) << many;
  for (const char *drawing : {"few.svg", "many.svg"})
    for (const char *mode : {"--classic", "", "-b white", "--classic -b transparent"}) {
      const std::string what = std::string(drawing) + " " + mode;
      const std::string args = "render " + path(drawing) + " " + mode + " -o ";
      ASSERT_EQ(drawdt(args + path("whole.png")).status, 0) << what;
      setenv("DRAWDT_BAND_PIXELS", "1500", 1);  // bands of 4 rows
      const Result banded = drawdt(args + path("banded.png"));
      unsetenv("DRAWDT_BAND_PIXELS");
      ASSERT_EQ(banded.status, 0) << what << ": " << banded.err;
      Picture whole, bands;
      ASSERT_TRUE(read_png(path("whole.png"), whole)) << what;
      ASSERT_TRUE(read_png(path("banded.png"), bands)) << what;
      EXPECT_EQ(whole.width, 301u) << what;
      size_t white = 0;
      for (uint32_t px : whole.pixels) white += px == 0xFFFFFF;
      EXPECT_LT(white, whole.pixels.size() * 3 / 4) << what << ": the drawing is drawn";
      EXPECT_TRUE(whole.raw == bands.raw) << what;
    }
}

}  // namespace
