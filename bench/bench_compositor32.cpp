// The true-colour compositor against a plain back-to-front alpha-blending
// painter with the same formulas, measured in the same run. The painter is
// written the way a good engineer would for this: one loop per cel depth
// (no format test per pixel), the cel's translucency and colour table
// hoisted, plain integer arithmetic the compiler can vectorise.
//
// The generated scene: 200 cels whose areas add up to 2.5 times the view,
// half of them 32-bit with a quarter of their pixels translucent (alpha 1
// to 254), the rest 4-bit and 8-bit ellipses; a few cels are translucent
// as a whole. Also the first frame of each test set of ../shared/fkiss-sets
// when it is there (unpacked with 7z), each with its own ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "display/display_internal.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "platform/fake/fake.h"
#include "platform/memory.h"
#include "platform/pc98.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"
#include "support/set_builder.h"
#include "support/test_support.h"
#include "ui/ui_internal.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int SceneCels = 200;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BuildScene() {
  ResetAll();
  ResetDisplayState();
  ScreenWidth = 640;
  ScreenHeight = 480;
  SceneDepth = 32;
  TopUpScratchBuffers();
  StoreHandle = EmsAllocate(1);
  StorePages = 1;
  ViewOrigin = {0, 40};
  std::mt19937 rng(2025);
  auto pick = [&](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
  for (int k = 0; k < 8; ++k) {
    PaletteBase[k] = uint16_t(1 + 16 * k);
    for (int g = 0; g < PaletteGroups; ++g)
      for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c) PaletteFileTable[k].colours[g][v][c] = uint8_t(pick(0, 255));
  }
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) ScreenPaletteRgb[i][c] = uint8_t(i * (c + 1));

  // Object i in slot i, shown in set 0 only, each cel a file of its own.
  SetBuilder set;
  set.PanelCel(210, 40, {}, 0);  // the panel, hidden
  // Mean area 2.5 x 640 x 480 / 200 = 3840 pixels.
  for (int i = 1; i <= SceneCels; ++i) {
    const int bits = i % 2 ? 32 : (i % 4 ? 4 : 8);
    const int width = pick(24, 100);
    const int height = pick(24, 100);
    const int palette = pick(0, 7);
    const int transparency = i % 17 == 0 ? pick(1, 200) : 0;
    const int x = pick(0, 640 - width);
    const int y = pick(0, 480 - height);
    const int rowBytes = bits == 4 ? (width + 1) / 2 : width * (bits / 8);
    std::vector<uint8_t> bytes(size_t(rowBytes) * height, 0);
    const double cx = width / 2.0, cy = height / 2.0;
    for (int py = 0; py < height; ++py)
      for (int px = 0; px < width; ++px) {
        if (bits == 32) {
          uint8_t* p = &bytes[size_t(py) * rowBytes + size_t(px) * 4];
          for (int c = 0; c < 3; ++c) p[c] = uint8_t(pick(0, 255));
          p[3] = pick(0, 3) == 0 ? uint8_t(pick(1, 254)) : 255;
          continue;
        }
        const double ex = (px - cx) / cx, ey = (py - cy) / cy;
        if (ex * ex + ey * ey > 1.0) continue;
        if (bits == 4)
          bytes[size_t(py) * rowBytes + px / 2] |= uint8_t(pick(1, 15) << (px % 2 ? 0 : 4));
        else
          bytes[size_t(py) * rowBytes + px] = uint8_t(pick(1, 255));
      }
    const std::string file = std::to_string(i) + ".cel";
    set.StoredCel(file, bits, width, height, bytes)
        .Object(i, file, palette, 1)
        .Transparency(transparency)
        .At(i, 0, x, y);
  }
  set.Install();
}

// ------------------------------------------------------------ the painter
inline uint32_t Mix(uint32_t under, uint32_t colour, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t u = under >> shift & 0xFF, c = colour >> shift & 0xFF;
    out |= ((c * a + u * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

void Paint32(uint32_t* __restrict dst, const uint8_t* __restrict src, int n, uint32_t keep) {
  for (int k = 0; k < n; ++k) {
    uint32_t p;
    std::memcpy(&p, src + 4 * k, 4);
    const uint32_t a = ((p >> 24) * keep + 127) / 255;
    dst[k] = Mix(dst[k], p, a);
  }
}

void PaintTable(uint32_t* __restrict dst, const uint8_t* __restrict src, int n, int first, bool nibbles,
                const uint32_t* table, uint32_t a) {
  for (int k = 0; k < n; ++k) {
    const int c = first + k;
    const int v = nibbles ? ((c & 1) ? src[c >> 1] & 15 : src[c >> 1] >> 4) : src[c];
    if (v) dst[k] = Mix(dst[k], table[v], a);
  }
}

// It paints straight into the screen's image, as the true-colour compositor
// does where it can, so that neither pays for a copy the other spares.
void PaintBackToFront(int x, int y, int w, int h) {
  const int sx = ScrollOffset.x, sy = ScrollOffset.y;
  uint32_t* const origin = ScreenImage32 + long(y - sy) * GraphicsLineBytes + (x - sx);
  const uint8_t* store = EmmHandleMemory(StoreHandle);
  const uint32_t background = uint32_t(ScreenPaletteRgb[0][0]) << 16 |
                              uint32_t(ScreenPaletteRgb[0][1]) << 8 | ScreenPaletteRgb[0][2];
  const uint32_t border = BorderPixel();
  for (int r = 0; r < h; ++r)
    std::fill_n(origin + long(r) * GraphicsLineBytes, w, y + r < ViewOrigin.y ? border : background);
  uint32_t table[256];
  for (int i = CelCount - 1; i >= 1; --i) {
    const CelRecord& cel = CelTable[i];
    if (!(cel.sets >> CurrentSet & 1) || cel.transparency == 255) continue;
    const int cx = ObjectTable[cel.object].x[CurrentSet] + cel.xOffset;
    const int cy = ObjectTable[cel.object].y[CurrentSet] + cel.yOffset;
    const int c0 = std::max(0, x - cx), c1 = std::min<int>(cel.width, x + w - cx);
    const int r0 = std::max(0, y - cy), r1 = std::min<int>(cel.height, y + h - cy);
    if (c0 >= c1 || r0 >= r1) continue;
    const uint8_t* pixels = store + size_t(cel.storePage) * EmmPageBytes + cel.storeOffset;
    const uint32_t keep = 255u - cel.transparency;
    if (cel.bitsPerPixel == 32) {
      for (int r = r0; r < r1; ++r)
        Paint32(origin + long(cy + r - y) * GraphicsLineBytes + (cx + c0 - x), pixels + (size_t(r) * cel.width + c0) * 4,
                c1 - c0, keep);
      continue;
    }
    const int group = SetPalette[CurrentSet];
    for (int v = 0; v < 256; ++v) {
      const uint8_t* rgb = KcfColour(cel.palette, group, v);
      table[v] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    const bool nibbles = cel.bitsPerPixel == 4;
    const int rowBytes = nibbles ? (cel.width + 1) / 2 : cel.width;
    const uint32_t a = (255u * keep + 127) / 255;
    for (int r = r0; r < r1; ++r)
      PaintTable(origin + long(cy + r - y) * GraphicsLineBytes + (cx + c0 - x), pixels + size_t(r) * rowBytes, c1 - c0,
                 c0, nibbles, table, a);
  }
  GraphicsChanged(x - sx, y - sy, x - sx + w - 1, y - sy + h - 1);
}

// Both ways over one rectangle; the counter is the painter's time over ours.
void Compare(benchmark::State& state, int x, int y, int w, int h) {
  double redraw = 0, painter = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    RedrawRect(int16_t(x), int16_t(y), int16_t(w), int16_t(h));
    auto t1 = Clock::now();
    PaintBackToFront(x, y, w, h);
    auto t2 = Clock::now();
    redraw += Seconds(t1 - t0);
    painter += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  state.counters["painter_over_redraw"] = painter / redraw;
}

void BM_TrueColourFullScreen(benchmark::State& state) {
  static bool built = false;
  if (!built) BuildScene();
  built = true;
  Compare(state, 0, 0, 640, 480);
}
void BM_TrueColourDragRect(benchmark::State& state) {
  BuildScene();
  Compare(state, 300, 200, 64, 64);
}
BENCHMARK(BM_TrueColourFullScreen)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrueColourDragRect)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ----------------------------------------------- the shared test sets
// The first CNF of level 3 or lower of each set, loaded and laid out as the
// program does, then its first frame composed both ways.
bool LoadTestSet(const std::string& dir, const std::string& cnf) {
  ResetAll();
  ResetDisplayState();
  ConsoleCapture(true);
  SetDirectory = dir;
  CnfName = cnf;
  if (EmsDetect() != 0) return false;
  StoreHandle = EmsAllocate(1);
  StorePages = 0;
  ModeFlags |= ModeFkissDisabled;
  if (CountCelFiles() != 0 || CountingPass() != 0 || ParsePass() != 0) return false;
  ScreenWidth = 640;
  ScreenHeight = 480;
  SetSceneDepth(32);
  SetUpPanel();
  LayoutView();
  ConsoleCaptured(StdOut);
  ConsoleCaptured(StdErr);
  return true;
}

void BM_TestSetFirstFrame(benchmark::State& state, std::string dir, std::string cnf) {
  if (!LoadTestSet(dir, cnf)) {
    state.SkipWithError("the set did not load");
    return;
  }
  // The view as far as it lies on the screen: what RedrawRect draws of it.
  const int x = std::max<int>(ViewOrigin.x, ScrollOffset.x), y = std::max<int>(ViewOrigin.y, ScrollOffset.y);
  const int right = std::min<int>(ViewEnd.x, ScrollOffset.x + ScreenWidth - 1);
  const int bottom = std::min<int>(ViewEnd.y, ScrollOffset.y + ScreenHeight - 1);
  Compare(state, x, y, right - x + 1, bottom - y + 1);
}

void RegisterTestSets() {
  const std::string shared = "../shared/fkiss-sets";
  std::string root;
  for (const char* up : {"", "../", "../../"})
    if (DosDirectoryExists(std::string(up) + shared)) root = std::string(up) + shared;
  if (root.empty() || DosSearchProgram("7z").empty()) return;
  const std::string work = MakeTempDir();
  for (const DosDirEntry& e : DosFindFiles(root + "/*.lzh", false)) {
    const std::string name = e.name.substr(0, e.name.size() - 4);
    const std::string dir = work + name + "/";
    DosMakeDirectory(dir);
    const std::string command = "7z e -y -o" + dir + " " + root + "/" + e.name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) continue;
    std::string cnf;
    for (const char* level : {"FKiSS3.cnf", "FKiSS2.cnf", "FKiSS1.cnf"})
      if (cnf.empty() && DosFileExists(dir + level)) cnf = level;
    if (cnf.empty()) continue;
    benchmark::RegisterBenchmark(("BM_TestSetFirstFrame/" + name).c_str(), BM_TestSetFirstFrame, dir, cnf)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterTestSets();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
