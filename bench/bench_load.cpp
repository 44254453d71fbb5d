// Loading a large set (2000 cels of a few KB to 100 KB, as real cels are)
// through the CNF reader on the fake machine, against the plain program
// that does the least any loader has to: every file of the set opened, its
// size asked, read whole into a buffer of its own that is kept, and closed.
// The viewer holds every cel's pixels afterwards, so the reference keeps
// its bytes too; its buffers are freed (and their memory handed back to the
// system) outside the timed part, so that each round reads into memory
// never touched before, as a viewer's first load does. The two take turns,
// round after round (the files stay in the page cache for both); "ratio" is
// the total load time over the total reference time of the same rounds.
// "ratio_arena" compares with the same reads into one fresh block instead.
//
// The second line, one_reused_buffer, is the reference this benchmark had
// before: every file read into the same 1 MB buffer, which stays in the
// cache and whose pages are present from the first round. It keeps nothing,
// so it measures less than a loader must do; it shows what the pages of
// fresh memory cost.
//
// `bench_load --write-set=DIR` writes the same set into DIR and exits, for
// timing the whole program opening it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "platform/fake/fake.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"
#include "support/set_builder.h"
#include "support/test_support.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int ObjectTotal = 1000;  // two cels each

std::string WrittenSetDir;  // --write-set: the set is kept there

struct GeneratedSet {
  std::string dir;
  std::vector<std::string> files;
};

// The data bytes of a cel, a pattern of its seed.
Bytes CelData(int bits, int width, int height, int seed) {
  Bytes data(SolidCel(bits, width, height, 0).size() - 32);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i * 7 + seed) % 200);
  return data;
}

const GeneratedSet& LargeSet() {
  static GeneratedSet set = [] {
    GeneratedSet s;
    s.dir = WrittenSetDir.empty() ? MakeTempDir() : WrittenSetDir;
    SetBuilder set(s.dir);
    set.Palette("big.kcf", KissPalette(24, 200, 10, Bytes(200 * 3 * 10, 0x40)));
    s.files.push_back("big.kcf");
    // Sizes spread evenly over the logarithm, 2 KB to 100 KB of pixels;
    // the back cels are 4-bit, the front ones 8-bit.
    std::mt19937 rng(7);
    auto cel = [&](const std::string& file, int bits, int o) {
      const double kb = 2 * std::pow(50.0, std::uniform_real_distribution<double>(0, 1)(rng));
      const int pixels = int(kb * 1024 * (bits == 4 ? 2 : 1));
      const int width = std::max(8, int(std::sqrt(pixels * 0.75)));
      const int height = pixels / width;
      set.StoredCel(file, bits, width, height, CelData(bits, width, height, o))
          .Offset(o % 7, o % 5);
      s.files.push_back(file);
    };
    // Cel lines with fix values and comments, and one $ line over several
    // lines, as real sets write them.
    set.Line("(640,480)");
    for (int o = 0; o < ObjectTotal; ++o) {
      std::string front = "f" + std::to_string(o) + ".cel";
      std::string back = "b" + std::to_string(o) + ".cel";
      cel(front, 8, o);
      cel(back, 4, o);
      set.Line("#" + std::to_string(o) + "." + std::to_string(o % 3) + " " + front + " *0 :0 1 2");
      set.Line("#" + std::to_string(o) + " " + back + " ; the back");
    }
    std::string places = "$0";
    for (int o = 0; o < ObjectTotal; ++o)
      places += (o % 10 == 0 ? "\n " : " ") + std::to_string(o) + "," + std::to_string(o % 400);
    set.Line(places);
    set.Write();
    s.files.push_back("kiss.cnf");
    return s;
  }();
  return set;
}

// The old reference: every file read with the system calls alone, into
// one buffer used again for each.
size_t ReadIntoOneBuffer(const GeneratedSet& set, std::vector<uint8_t>& buffer) {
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

// The reference: each file read whole into a buffer of its own, kept.
size_t ReadIntoKeptBuffers(const GeneratedSet& set, std::vector<std::unique_ptr<uint8_t[]>>& kept) {
  size_t total = 0;
  for (const std::string& name : set.files) {
    const int fd = open((set.dir + name).c_str(), O_RDONLY);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
      const size_t size = size_t(st.st_size);
      auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size);
      size_t done = 0;
      ssize_t got;
      while (done < size && (got = read(fd, buffer.get() + done, size - done)) > 0) done += size_t(got);
      total += done;
      kept.push_back(std::move(buffer));
    }
    close(fd);
  }
  return total;
}

void GiveBack(std::vector<std::unique_ptr<uint8_t[]>>& kept) {
  kept.clear();
  kept.shrink_to_fit();
  malloc_trim(0);
}

// The same reads one after another into one block of memory never touched
// before.
size_t ReadIntoFreshArena(const GeneratedSet& set, size_t bytes) {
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

// A byte of every 4 KB of the store read, as the first frame reads the
// cels: the reference's buffers are in its address space once it has read
// them, while the store's pages may still have to be mapped into the view.
uint8_t TouchStore() {
  const uint8_t* store = EmmHandleMemory(StoreHandle);
  uint8_t sum = 0;
  if (!store) return sum;
  for (size_t at = 0; at < size_t(StorePages) * EmmPageBytes; at += 4096)
    sum = uint8_t(sum + *static_cast<const volatile uint8_t*>(store + at));
  return sum;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

enum class Reference { KeptBuffers,
                       OneReusedBuffer };

void BM_LoadLargeSet(benchmark::State& state, Reference reference) {
  const GeneratedSet& set = LargeSet();
  std::vector<uint8_t> buffer(1 << 20);
  std::vector<std::unique_ptr<uint8_t[]>> kept;
  kept.reserve(set.files.size());
  size_t bytes = ReadIntoOneBuffer(set, buffer);
  double loading = 0, reading = 0, arena = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto start = Clock::now();
    if (reference == Reference::KeptBuffers) {
      bytes = ReadIntoKeptBuffers(set, kept);
      reading += Seconds(start);
      GiveBack(kept);
      start = Clock::now();
      benchmark::DoNotOptimize(ReadIntoFreshArena(set, bytes + 4096));
      arena += Seconds(start);
    } else {
      bytes = ReadIntoOneBuffer(set, buffer);
      reading += Seconds(start);
    }
    benchmark::DoNotOptimize(bytes);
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
    if (status == 0) benchmark::DoNotOptimize(TouchStore());
    const double t = Seconds(start);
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
  if (reference == Reference::KeptBuffers) state.counters["ratio_arena"] = loading / arena;
  state.counters["read_ms"] = reading * 1000 / double(state.iterations());
  state.counters["file_mb"] = double(bytes) / 1e6;
  ResetAll();
}
BENCHMARK_CAPTURE(BM_LoadLargeSet, kept_buffers, Reference::KeptBuffers)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLargeSet, one_reused_buffer, Reference::OneReusedBuffer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  const std::string option = "--write-set=";
  if (argc == 2 && std::string(argv[1]).starts_with(option)) {
    WrittenSetDir = std::string(argv[1]).substr(option.size());
    if (WrittenSetDir.empty() || mkdir(WrittenSetDir.c_str(), 0755) != 0) {
      std::fprintf(stderr, "bench_load: cannot make the new directory '%s'\n", WrittenSetDir.c_str());
      return 1;
    }
    WrittenSetDir += '/';
    std::printf("%zu files written to %s\n", LargeSet().files.size(), WrittenSetDir.c_str());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
