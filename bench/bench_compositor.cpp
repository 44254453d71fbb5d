// The compositor against two references measured in the same run: copying
// the same number of bytes (the memory limit) and a plain back-to-front
// painter. The scene is generated: 200 overlapping cels, half 4-bit and half
// 8-bit, each an ellipse (transparent corners) with transparent holes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "display/display.h"
#include "platform/ems.h"
#include "platform/fake/fake.h"
#include "platform/memory.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "support/test_support.h"
#include "ui/ui.h"

namespace {

constexpr int SceneCels = 200;

void WriteStore(uint32_t at, const std::vector<uint8_t>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const uint32_t p = at + uint32_t(done);
    const uint16_t page = uint16_t(p / EmmPageBytes);
    EmsMapWindow(StoreHandle, page, StorePages);
    const uint32_t inWindow = p - uint32_t(page) * EmmPageBytes;
    const size_t n = std::min<size_t>(bytes.size() - done, 4 * EmmPageBytes - inWindow);
    std::memcpy(EmsWindow() + inWindow, bytes.data() + done, n);
    done += n;
  }
}

void BuildBenchScene() {
  static bool built = false;
  if (built) return;
  built = true;
  ResetAll();
  ResetDisplayState();
  ScreenWidth = 640;
  ScreenHeight = 480;
  TopUpScratchBuffers();
  StoreHandle = EmsAllocate(1);
  StorePages = 1;
  ViewOrigin = {0, 40};
  for (int p = 0; p < MaxPaletteFiles; ++p) PaletteBase[p] = uint16_t(1 + 16 * (p % 8));

  std::mt19937 rng(2024);
  auto pick = [&](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
  ObjectCount = SceneCels + 1;
  CelCount = SceneCels + 1;
  ObjectTable = static_cast<ObjectRecord*>(MemAlloc(sizeof(ObjectRecord) * ObjectCount));
  CelTable = static_cast<CelRecord*>(MemAlloc(sizeof(CelRecord) * CelCount));
  std::memset(ObjectTable, 0, sizeof(ObjectRecord) * ObjectCount);
  std::memset(CelTable, 0, sizeof(CelRecord) * CelCount);
  CelTable[0].width = 210;  // the panel, hidden
  CelTable[0].height = 40;
  CelTable[0].bitsPerPixel = 4;

  std::vector<std::vector<uint8_t>> images;
  uint32_t cursor = 0;
  for (int i = 1; i <= SceneCels; ++i) {
    CelRecord& cel = CelTable[i];
    cel.bitsPerPixel = i % 2 ? 4 : 8;
    cel.width = uint16_t(pick(16, 160));
    cel.height = uint16_t(pick(16, 200));
    cel.object = uint16_t(i);
    cel.sets = 1;
    cel.palette = uint8_t(pick(0, 31));
    ObjectTable[i].x[0] = int16_t(pick(0, 640 - cel.width));
    ObjectTable[i].y[0] = int16_t(pick(0, 480 - cel.height));
    const int rowBytes = cel.bitsPerPixel == 4 ? (cel.width + 1) / 2 : cel.width;
    std::vector<uint8_t> bytes(size_t(rowBytes) * cel.height, 0);
    const double cx = cel.width / 2.0, cy = cel.height / 2.0;
    const int holeX = pick(0, cel.width), holeY = pick(0, cel.height), holeR = pick(0, cel.width / 3);
    for (int y = 0; y < cel.height; ++y)
      for (int x = 0; x < cel.width; ++x) {
        const double ex = (x - cx) / cx, ey = (y - cy) / cy;
        const bool inside = ex * ex + ey * ey <= 1.0;
        const bool hole = (x - holeX) * (x - holeX) + (y - holeY) * (y - holeY) < holeR * holeR;
        if (!inside || hole) continue;
        if (cel.bitsPerPixel == 4)
          bytes[size_t(y) * rowBytes + x / 2] |= uint8_t(pick(1, 15) << (x % 2 ? 0 : 4));
        else
          bytes[size_t(y) * rowBytes + x] = uint8_t(pick(1, 255));
      }
    const uint16_t pages = uint16_t((cursor + bytes.size()) / EmmPageBytes + 1);
    if (pages > StorePages) {
      EmsGrow(StoreHandle, int16_t(pages - StorePages));
      StorePages = pages;
    }
    cel.storePage = uint16_t(cursor / EmmPageBytes);
    cel.storeOffset = uint16_t(cursor % EmmPageBytes);
    WriteStore(cursor, bytes);
    cursor += uint32_t(bytes.size());
  }
}

// The plain way: every cel from the back to the front, every opaque pixel
// written over what lies behind it.
void PaintBackToFront(int x, int y, int w, int h, std::vector<uint8_t>& frame) {
  std::fill(frame.begin(), frame.end(), 0);
  const uint8_t* store = EmmHandleMemory(StoreHandle);
  for (int i = CelCount - 1; i >= 1; --i) {
    const CelRecord& cel = CelTable[i];
    if (!(cel.sets & 1)) continue;
    const int cx = ObjectTable[cel.object].x[0] + cel.xOffset;
    const int cy = ObjectTable[cel.object].y[0] + cel.yOffset;
    const int rowBytes = cel.bitsPerPixel == 4 ? (cel.width + 1) / 2 : cel.width;
    const uint8_t* pixels = store + size_t(cel.storePage) * EmmPageBytes + cel.storeOffset;
    for (int row = std::max(0, y - cy); row < cel.height && cy + row < y + h; ++row)
      for (int col = std::max(0, x - cx); col < cel.width && cx + col < x + w; ++col) {
        int colour;
        if (cel.bitsPerPixel == 4) {
          const uint8_t b = pixels[row * rowBytes + col / 2];
          const int v = col % 2 ? b & 15 : b >> 4;
          colour = v ? (PaletteBase[cel.palette] - 1 + v) & 0xFF : 0;
        } else {
          const int v = pixels[row * rowBytes + col];
          colour = v ? (PaletteBase[cel.palette] - 1 + v) & 0xFF : 0;
        }
        if (colour) frame[size_t(cy + row - y) * w + (cx + col - x)] = uint8_t(colour);
      }
  }
  PutScreenRect(x, y, x + w - 1, y + h - 1, frame.data());
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void Compose(benchmark::State& state, int x, int y, int w, int h) {
  BuildBenchScene();
  std::vector<uint8_t> frame(size_t(w) * h), from(frame.size(), 1);
  double redraw = 0, copy = 0, painter = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    RedrawRect(int16_t(x), int16_t(y), int16_t(w), int16_t(h));
    auto t1 = std::chrono::steady_clock::now();
    std::memcpy(frame.data(), from.data(), frame.size());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
    auto t2 = std::chrono::steady_clock::now();
    PaintBackToFront(x, y, w, h, frame);
    auto t3 = std::chrono::steady_clock::now();
    redraw += Seconds(t1 - t0);
    copy += Seconds(t2 - t1);
    painter += Seconds(t3 - t2);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  state.counters["x_memcpy"] = redraw / copy;
  state.counters["painter_over_redraw"] = painter / redraw;
  state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
}

void BM_RedrawFullScreen(benchmark::State& state) { Compose(state, 0, 0, 640, 480); }
void BM_RedrawDragRect(benchmark::State& state) { Compose(state, 300, 200, 64, 64); }

BENCHMARK(BM_RedrawFullScreen)->UseManualTime();
BENCHMARK(BM_RedrawDragRect)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
