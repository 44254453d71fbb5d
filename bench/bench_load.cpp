// Loading a large set (2000 cels of a few KB to 100 KB, as real cels are)
// through the CNF reader on the fake machine, against plain open/read/close
// of the same files into one buffer, the least any loader has to do. The
// two take turns, round after round (the files stay in the page cache for
// both); the counter "ratio" is the total load time over the total read
// time of the same rounds. "ratio_fresh_memory" compares with the same
// reads into memory never touched before (as the store's pages are), which
// shows how much of the difference the pages themselves are.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fake/fake.h"
#include "setdata/setdata_internal.h"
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
    // Sizes spread evenly over the logarithm, 2 KB to 100 KB of pixels;
    // the back cels are 4-bit, the front ones 8-bit.
    std::mt19937 rng(7);
    auto cel = [&](int bits, int o) {
      const double kb = 2 * std::pow(50.0, std::uniform_real_distribution<double>(0, 1)(rng));
      const int pixels = int(kb * 1024 * (bits == 4 ? 2 : 1));
      const int width = std::max(8, int(std::sqrt(pixels * 0.75)));
      return Cel(bits, width, pixels / width, o);
    };
    std::string cnf = "(640,480)\n%big.kcf\n";
    for (int o = 0; o < ObjectTotal; ++o) {
      std::string front = "f" + std::to_string(o) + ".cel";
      std::string back = "b" + std::to_string(o) + ".cel";
      WriteFile(s.dir + front, cel(8, o));
      WriteFile(s.dir + back, cel(4, o));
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

// The reference: every file of the set read whole, with the system calls
// alone.
size_t ReadAllFiles(const GeneratedSet& set, std::vector<uint8_t>& buffer) {
  size_t total = 0;
  for (const std::string& name : set.files) {
    const int fd = open((set.dir + name).c_str(), O_RDONLY);
    if (fd < 0) continue;
    ssize_t got;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) total += size_t(got);
    close(fd);
  }
  return total;
}

// The same reads into memory that was never touched before, as a store
// is: what the pages themselves cost, for seeing where the time goes.
size_t ReadIntoFreshMemory(const GeneratedSet& set, size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return 0;
  uint8_t* at = static_cast<uint8_t*>(block);
  size_t total = 0;
  for (const std::string& name : set.files) {
    const int fd = open((set.dir + name).c_str(), O_RDONLY);
    if (fd < 0) continue;
    ssize_t got;
    while (total < bytes && (got = read(fd, at + total, bytes - total)) > 0) total += size_t(got);
    close(fd);
  }
  munmap(block, bytes);
  return total;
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
  std::vector<uint8_t> buffer(1 << 20);
  ReadAllFiles(set, buffer);
  double loading = 0, reading = 0, fresh = 0;
  size_t bytes = ReadAllFiles(set, buffer);
  for (auto _ : state) {
    auto start = Clock::now();
    bytes = ReadAllFiles(set, buffer);
    benchmark::DoNotOptimize(bytes);
    reading += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    benchmark::DoNotOptimize(ReadIntoFreshMemory(set, bytes + 4096));
    fresh += std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    const bool ready = PrepareMachine(set);
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("no fake expanded memory");
      break;
    }
    start = Clock::now();
    int status = CountCelFiles();
    if (status == 0) status = CountingPass();
    if (status == 0) status = ParsePass();
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    loading += t;
    state.SetIterationTime(t);
    if (status != 0 || CelCount != 2 * ObjectTotal + 1) {
      state.SkipWithError("the generated set did not load");
      break;
    }
  }
  ConsoleCaptured(StdErr);
  ConsoleCapture(false);
  state.counters["ratio"] = loading / reading;
  state.counters["ratio_fresh_memory"] = loading / fresh;
  state.counters["read_ms"] = reading * 1000 / double(state.iterations());
  state.counters["file_mb"] = double(bytes) / 1e6;
  ResetAll();
}
BENCHMARK(BM_LoadLargeSet)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
