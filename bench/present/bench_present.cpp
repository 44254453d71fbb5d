// What showing a change in the window costs, under a real X server (the
// virtual one bench/present.sh starts): a 64 x 64 change, as a dragged
// cel's frame with the cursor, and a change of the whole screen, at scale 2,
// on the window's own surface and through the renderer's streaming texture.
// Each present waits out one refresh first (the window presents at most one
// frame a refresh), which is not counted; the mean and the 99th percentile
// of the present itself are reported.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/common/vm.h"
#include "platform/pc98.h"
#include "platform/sdl/sdl_host.h"

namespace {

double NowUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

bool OpenWindowFor(const char* how) {
  HostVideoStop();
  setenv("PUPALO_PRESENT", how, 1);
  if (!HostVideoStart()) return false;
  Regs r;
  r.ax = 0x4000;  // graphics on
  Int86(0x18, r);
  r.ax = 0x0D00;  // text off
  Int86(0x18, r);
  for (int i = 0; i < 256; i++) {
    PortOut(0xA8, uint8_t(i));
    PortOut(0xAA, uint8_t(i));
    PortOut(0xAC, uint8_t(255 - i));
    PortOut(0xAE, uint8_t(i * 7));
  }
  HostUpdateWindow(true);
  SDL_Delay(200);
  SDL_PumpEvents();
  return true;
}

void Present(benchmark::State& state, const char* how, int w, int h) {
  if (!OpenWindowFor(how)) {
    state.SkipWithError("no window");
    return;
  }
  std::vector<double> times;
  uint8_t value = 1;
  int x = 0;
  for (auto _ : state) {
    x = (x + 8) % (GraphicsLineBytes - w + 1);
    for (int y = 0; y < h; y++) std::memset(GraphicsMemory() + y * GraphicsLineBytes + x, value, size_t(w));
    GraphicsChanged(x, 0, x + w - 1, h - 1);
    value = uint8_t(value + 1);
    SDL_Delay(17);
    SDL_PumpEvents();
    const double start = NowUs();
    HostUpdateWindow(true);
    const double us = NowUs() - start;
    times.push_back(us);
    state.SetIterationTime(us / 1e6);
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) state.counters["p99_ms"] = times[times.size() * 99 / 100] / 1000;
}

void BM_Present64Surface(benchmark::State& s) { Present(s, "surface", 64, 64); }
void BM_PresentFullSurface(benchmark::State& s) { Present(s, "surface", GraphicsLineBytes, GraphicsLines); }
void BM_Present64Texture(benchmark::State& s) { Present(s, "texture", 64, 64); }
void BM_PresentFullTexture(benchmark::State& s) { Present(s, "texture", GraphicsLineBytes, GraphicsLines); }

}  // namespace

BENCHMARK(BM_Present64Surface)->UseManualTime()->Iterations(120)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present64Texture)->UseManualTime()->Iterations(120)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFullSurface)->UseManualTime()->Iterations(120)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFullTexture)->UseManualTime()->Iterations(120)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  VmInit();
  HostSetScaleSetting(2);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  HostVideoStop();
  SDL_Quit();
  return 0;
}
