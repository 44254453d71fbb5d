// Loading a large set (2000 cels, about 470 KB of pixels) through the CNF
// reader on the fake machine, against reading the same files into memory.
// The counter "ratio" is the load time over the plain read time measured in
// the same run; the aim is 2 or less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fake/fake.h"
#include "setdata/readers.h"
#include "setdata/setdata.h"
#include "support/test_support.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int ObjectTotal = 1000;   // two cels each

struct GeneratedSet {
  std::string dir;
  std::vector<std::string> files;
};

void PutLe16(std::vector<uint8_t>& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

std::vector<uint8_t> Cel(int bits, int width, int height, int seed) {
  std::vector<uint8_t> b = {'K', 'i', 'S', 'S', 32, uint8_t(bits), 0, 0};
  PutLe16(b, width);
  PutLe16(b, height);
  PutLe16(b, seed % 7);
  PutLe16(b, seed % 5);
  b.resize(32, 0);
  size_t size = bits == 4 ? size_t((width + 1) / 2) * height : size_t(width) * height;
  for (size_t i = 0; i < size; ++i) b.push_back(uint8_t((i * 7 + seed) % 200));
  return b;
}

const GeneratedSet& LargeSet() {
  static GeneratedSet set = [] {
    GeneratedSet s;
    s.dir = MakeTempDir();
    std::vector<uint8_t> palette = {'K', 'i', 'S', 'S', 16, 24, 0, 0};
    PutLe16(palette, 200);
    PutLe16(palette, 10);
    palette.resize(32 + 200 * 3 * 10, 0x40);
    WriteFile(s.dir + "big.kcf", palette);
    s.files.push_back("big.kcf");
    std::string cnf = "(640,480)\n%big.kcf\n";
    for (int o = 0; o < ObjectTotal; ++o) {
      std::string front = "f" + std::to_string(o) + ".cel";
      std::string back = "b" + std::to_string(o) + ".cel";
      WriteFile(s.dir + front, Cel(8, 20, 13, o));
      WriteFile(s.dir + back, Cel(4, 30, 14, o));
      s.files.push_back(front);
      s.files.push_back(back);
      cnf += "#" + std::to_string(o) + "." + std::to_string(o % 3) + " " + front + " *0 :0 1 2\n";
      cnf += "#" + std::to_string(o) + " " + back + " ; the back\n";
    }
    cnf += "$0";
    for (int o = 0; o < ObjectTotal; ++o) cnf += (o % 10 == 0 ? "\n " : " ") + std::to_string(o) + "," + std::to_string(o % 400);
    cnf += "\n";
    WriteFile(s.dir + "kiss.cnf", cnf);
    s.files.push_back("kiss.cnf");
    return s;
  }();
  return set;
}

// The reference: every file of the set read whole into memory.
size_t ReadAllFiles(const GeneratedSet& set, std::vector<uint8_t>& buffer) {
  size_t total = 0;
  for (const std::string& name : set.files) {
    DosFile* f = DosOpen(set.dir + name, DosReadBinary);
    if (!f) continue;
    size_t got;
    while ((got = DosRead(f, buffer.data(), buffer.size())) > 0) total += got;
    DosClose(f);
  }
  return total;
}

double ReadSeconds(const GeneratedSet& set) {
  std::vector<uint8_t> buffer(65536);
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(ReadAllFiles(set, buffer));
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

bool PrepareMachine(const GeneratedSet& set) {
  ResetAll();
  ConsoleCapture(true);
  SetDirectory = set.dir;
  CnfName = "kiss.cnf";
  if (EmsDetect() != 0) return false;
  StoreHandle = EmsAllocate(1);
  StorePages = 0;
  return StoreHandle <= 255 && TopUpScratchBuffers();
}

void BM_LoadLargeSet(benchmark::State& state) {
  const GeneratedSet& set = LargeSet();
  double reference = ReadSeconds(set);
  double loading = 0;
  int64_t loads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!PrepareMachine(set)) {
      state.SkipWithError("no fake expanded memory");
      break;
    }
    state.ResumeTiming();
    auto start = Clock::now();
    int status = CountCelFiles();
    if (status == 0) status = CountingPass();
    if (status == 0) status = ParsePass();
    loading += std::chrono::duration<double>(Clock::now() - start).count();
    ++loads;
    if (status != 0 || CelCount != 2 * ObjectTotal + 1) {
      state.SkipWithError("the generated set did not load");
      break;
    }
  }
  ConsoleCaptured(StdErr);
  ConsoleCapture(false);
  if (loads > 0) {
    state.counters["ratio"] = (loading / double(loads)) / reference;
    state.counters["pixel_kb"] = double(StorePages) * 16;
  }
  ResetAll();
}
BENCHMARK(BM_LoadLargeSet)->Unit(benchmark::kMillisecond);

void BM_ReadSameFiles(benchmark::State& state) {
  const GeneratedSet& set = LargeSet();
  std::vector<uint8_t> buffer(65536);
  for (auto _ : state) benchmark::DoNotOptimize(ReadAllFiles(set, buffer));
}
BENCHMARK(BM_ReadSameFiles)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
