// Reading speed: the front end against libsvgtiny's parse of the same bytes.
//   front_bench FILE [RUNS]   prints the median time of each, in milliseconds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "front.h"
extern "C" {
#include <svgtiny.h>
}

namespace {

struct Counter : front::Sink {
  size_t records = 0, diagnostics = 0;
  void size(const ddtSize &) override { records++; }
  void attr(const ddtAttr &) override { records++; }
  void poly(const ddtPolygon &) override { records++; }
  void diagnostic(front::Diagnostic, const char *) override { diagnostics++; }
};

template <typename F>
double median_ms(int runs, F &&f) {
  std::vector<double> times;
  for (int i = 0; i < runs; i++) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: front_bench FILE [RUNS]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  Counter counted;
  const front::Result r = front::read(bytes.data(), bytes.size(), front::Options(), counted);
  unsigned shapes = 0;
  const double ours = median_ms(runs, [&] {
    Counter c;
    front::read(bytes.data(), bytes.size(), front::Options(), c);
  });
  const double theirs = median_ms(runs, [&] {
    svgtiny_diagram *d = svgtiny_create();
    if (!d) return;
    if (svgtiny_parse(d, bytes.data(), bytes.size(), "", 1000, 1000) == svgtiny_OK) shapes = d->shape_count;
    svgtiny_free(d);
  });
  std::printf("%s: %zu bytes; front end %.1f ms (%s, %zu records, %zu diagnostics); libsvgtiny %.1f ms (%u shapes)\n",
              argv[1], bytes.size(), ours, r.ok() ? "ok" : r.message.c_str(), counted.records, counted.diagnostics,
              theirs, shapes);
  return r.ok() ? 0 : 1;
}
