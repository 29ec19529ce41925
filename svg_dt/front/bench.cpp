// Reading speed: the front end against libsvgtiny's parse of the same bytes.
//   front_bench FILE [RUNS]   prints the median processor time of each over paired runs, in ms
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "font.h"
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

// Processor time, not wall time: on a shared machine the wall clock mostly measures the
// other programs.
double cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <typename F>
double time_ms(F &&f) {
  const double t0 = cpu_ms();
  f();
  return cpu_ms() - t0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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

  // The first read also sets up what is kept for the process (the font set).
  Counter counted;
  front::Result r;
  const double first = time_ms([&] { r = front::read(bytes.data(), bytes.size(), front::Options(), counted); });
  unsigned shapes = 0;
  // Paired runs, one of each in turn, so that a busy machine slows both alike.
  std::vector<double> front_times, svgtiny_times;
  for (int i = 0; i < runs; i++) {
    front_times.push_back(time_ms([&] {
      Counter c;
      front::read(bytes.data(), bytes.size(), front::Options(), c);
    }));
    svgtiny_times.push_back(time_ms([&] {
      svgtiny_diagram *d = svgtiny_create();
      if (!d) return;
      if (svgtiny_parse(d, bytes.data(), bytes.size(), "", 1000, 1000) == svgtiny_OK) shapes = d->shape_count;
      svgtiny_free(d);
    }));
  }
  const double ours = median(front_times), theirs = median(svgtiny_times);
  std::printf("%s: %zu bytes; front end %.1f ms cpu (%s, %zu records, %zu diagnostics); libsvgtiny %.1f ms cpu (%u shapes)\n",
              argv[1], bytes.size(), ours, r.ok() ? "ok" : r.message.c_str(), counted.records, counted.diagnostics,
              theirs, shapes);
  std::unique_lock<std::mutex> lock;
  std::printf("first read %.1f ms cpu, of which setting up fontconfig %.1f ms wall\n", first,
              front::fonts(lock).setup_seconds() * 1e3);
  return r.ok() ? 0 : 1;
}
