// The compositor against references measured in the same run:
//   - a back-to-front painter written the way the compiler vectorises it
//     (one loop per cel depth, `d = c ? c : d`, nothing but the pixels in
//     the inner loop): the baseline, counter "painter_over_redraw";
//   - the naive painter (a format test and a division per pixel), as a
//     second line, "naive_over_redraw";
//   - copying the same number of bytes from a buffer that stays in the
//     cache and from one that does not: "redraw_over_memcpy_l2" and
//     "redraw_over_memcpy_mem".
// The generated scene: 200 overlapping cels, half 4-bit and half 8-bit,
// each an ellipse (transparent corners) with transparent holes, their area
// 5.7 times the screen's; the same scene once more with every other pixel
// of each cel transparent, a chequerboard (dithered see-through cels, whose
// rows break into runs of one pixel). Then the whole view of each real set of
// ../shared/kiss-sets (unpacked with 7z; skipped with a note when the
// folder or 7z is missing), with its cels' area over the view's, "depth".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

constexpr int SceneCels = 200;

// Which generated scene the tables hold: -1 none, else whether dithered.
int BuiltScene = -1;

void BuildBenchScene(bool dithered = false) {
  if (BuiltScene == int(dithered)) return;
  BuiltScene = int(dithered);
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
  // Object i in slot i, shown in set 0 only, each cel a file of its own.
  SetBuilder set;
  set.PanelCel(210, 40, {}, 0);  // the panel, hidden
  for (int i = 1; i <= SceneCels; ++i) {
    const int bits = i % 2 ? 4 : 8;
    const int width = pick(16, 160);
    const int height = pick(16, 200);
    const int palette = pick(0, 31);
    const int x = pick(0, 640 - width);
    const int y = pick(0, 480 - height);
    const int rowBytes = bits == 4 ? (width + 1) / 2 : width;
    std::vector<uint8_t> bytes(size_t(rowBytes) * height, 0);
    const double cx = width / 2.0, cy = height / 2.0;
    const int holeX = pick(0, width), holeY = pick(0, height), holeR = pick(0, width / 3);
    for (int py = 0; py < height; ++py)
      for (int px = 0; px < width; ++px) {
        const double ex = (px - cx) / cx, ey = (py - cy) / cy;
        const bool inside = ex * ex + ey * ey <= 1.0;
        const bool hole = (px - holeX) * (px - holeX) + (py - holeY) * (py - holeY) < holeR * holeR;
        if (!inside || hole || (dithered && (px + py) % 2)) continue;
        if (bits == 4)
          bytes[size_t(py) * rowBytes + px / 2] |= uint8_t(pick(1, 15) << (px % 2 ? 0 : 4));
        else
          bytes[size_t(py) * rowBytes + px] = uint8_t(pick(1, 255));
      }
    const std::string file = std::to_string(i) + ".cel";
    set.StoredCel(file, bits, width, height, bytes).Object(i, file, palette, 1).At(i, 0, x, y);
  }
  set.Install();
}

// Where a cel's pixels are, and its place in the current set; false for
// a cel not shown.
struct PaintCel {
  const uint8_t* pixels;
  int x, y, rowBytes;
  uint8_t base;
};

bool CelToPaint(int i, PaintCel& p) {
  const CelRecord& cel = CelTable[i];
  if (!((cel.sets >> CurrentSet) & 1) || cel.object >= ObjectCount) return false;
  if (cel.bitsPerPixel != 4 && cel.bitsPerPixel != 8) return false;
  p.x = ObjectTable[cel.object].x[CurrentSet] + cel.xOffset;
  p.y = ObjectTable[cel.object].y[CurrentSet] + cel.yOffset;
  p.rowBytes = cel.bitsPerPixel == 4 ? (cel.width + 1) / 2 : cel.width;
  p.pixels = i == 0 ? PanelImage + 4
                    : EmmHandleMemory(StoreHandle) + size_t(cel.storePage) * EmmPageBytes + cel.storeOffset;
  p.base = uint8_t(PaletteBase[cel.palette % MaxPaletteFiles] - 1);
  return true;
}

// The naive way: every cel from the back to the front, every opaque pixel
// written over what lies behind it, the format decided per pixel.
void PaintNaive(int x, int y, int w, int h, std::vector<uint8_t>& frame) {
  std::fill(frame.begin(), frame.end(), 0);
  for (int i = CelCount - 1; i >= 0; --i) {
    PaintCel p;
    if (!CelToPaint(i, p)) continue;
    const CelRecord& cel = CelTable[i];
    for (int row = std::max(0, y - p.y); row < cel.height && p.y + row < y + h; ++row)
      for (int col = std::max(0, x - p.x); col < cel.width && p.x + col < x + w; ++col) {
        int colour;
        if (cel.bitsPerPixel == 4) {
          const uint8_t b = p.pixels[row * p.rowBytes + col / 2];
          const int v = col % 2 ? b & 15 : b >> 4;
          colour = v ? (p.base + v) & 0xFF : 0;
        } else {
          const int v = p.pixels[row * p.rowBytes + col];
          colour = v ? (p.base + v) & 0xFF : 0;
        }
        if (colour) frame[size_t(p.y + row - y) * w + (p.x + col - x)] = uint8_t(colour);
      }
  }
  PutScreenRect(x, y, x + w - 1, y + h - 1, frame.data());
}

// The baseline: the same painter with the format and the clipping hoisted
// out of the pixel loops, which the compiler vectorises. It paints straight
// into the screen's image, as RedrawRect composes a rectangle that lies on
// the screen, so that neither pays for a copy the other spares.
void PaintVectorised(int x, int y, int w, int h) {
  const int sx = ScrollOffset.x, sy = ScrollOffset.y;
  uint8_t* const origin = ScreenImage + long(y - sy) * GraphicsLineBytes + (x - sx);
  for (int r = 0; r < h; ++r) std::memset(origin + long(r) * GraphicsLineBytes, 0, size_t(w));
  for (int i = CelCount - 1; i >= 0; --i) {
    PaintCel p;
    if (!CelToPaint(i, p)) continue;
    const CelRecord& cel = CelTable[i];
    const int c0 = std::max(0, x - p.x), c1 = std::min<int>(cel.width, x + w - p.x);
    const int r0 = std::max(0, y - p.y), r1 = std::min<int>(cel.height, y + h - p.y);
    if (c0 >= c1 || r0 >= r1) continue;
    const uint8_t base = p.base;
    // A 4-bit row is first spread to a byte a pixel.
    static uint8_t line[65536];
    for (int row = r0; row < r1; ++row) {
      const uint8_t* __restrict src = p.pixels + size_t(row) * p.rowBytes;
      uint8_t* __restrict dst = origin + long(p.y + row - y) * GraphicsLineBytes + (p.x - x);
      if (cel.bitsPerPixel == 4) {
        const int first = c0 / 2, pairs = (c1 + 1) / 2 - first;
        uint8_t* __restrict spread = line;
        for (int k = 0; k < pairs; ++k) {
          spread[2 * k] = src[first + k] >> 4;
          spread[2 * k + 1] = src[first + k] & 15;
        }
        src = line - 2 * first;
      }
      for (int col = c0; col < c1; ++col) {
        const uint8_t v = src[col];
        const uint8_t c = v ? uint8_t(v + base) : 0;
        dst[col] = c ? c : dst[col];
      }
    }
  }
  GraphicsChanged(x - sx, y - sy, x - sx + w - 1, y - sy + h - 1);
}

// The cels' area within the rectangle over the rectangle's.
double Depth(int x, int y, int w, int h) {
  double area = 0;
  for (int i = 0; i < CelCount; ++i) {
    PaintCel p;
    if (!CelToPaint(i, p)) continue;
    const int cw = std::min(x + w, p.x + CelTable[i].width) - std::max(x, p.x);
    const int ch = std::min(y + h, p.y + CelTable[i].height) - std::max(y, p.y);
    if (cw > 0 && ch > 0) area += double(cw) * ch;
  }
  return area / (double(w) * h);
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Copies of `bytes` bytes from a buffer small enough to stay in the cache,
// and from a different place of a buffer far larger than any cache each
// time.
struct CopyTimes {
  double l2 = 0, memory = 0;
};

void TimeCopies(size_t bytes, std::vector<uint8_t>& to, CopyTimes& t) {
  static std::vector<uint8_t> hot(bytes, 1);
  static std::vector<uint8_t> cold(size_t(256) << 20, 2);
  static size_t coldAt = 0;
  if (hot.size() < bytes) hot.assign(bytes, 1);
  auto t0 = std::chrono::steady_clock::now();
  std::memcpy(to.data(), hot.data(), bytes);
  benchmark::DoNotOptimize(to.data());
  benchmark::ClobberMemory();
  auto t1 = std::chrono::steady_clock::now();
  if (coldAt + bytes > cold.size()) coldAt = 0;
  std::memcpy(to.data(), cold.data() + coldAt, bytes);
  coldAt += (bytes + 4095) / 4096 * 4096 + 65536;
  benchmark::DoNotOptimize(to.data());
  benchmark::ClobberMemory();
  auto t2 = std::chrono::steady_clock::now();
  t.l2 += Seconds(t1 - t0);
  t.memory += Seconds(t2 - t1);
}

void Compose(benchmark::State& state, int x, int y, int w, int h) {
  std::vector<uint8_t> frame(size_t(w) * h);
  double redraw = 0, painter = 0, naive = 0;
  CopyTimes copy;
  // The two under comparison take turns at going first, after the copy
  // from memory has left the caches cold.
  bool redrawFirst = true;
  for (auto _ : state) {
    double r = 0;
    for (int turn = 0; turn < 2; ++turn) {
      auto t0 = std::chrono::steady_clock::now();
      if ((turn == 0) == redrawFirst)
        RedrawRect(int16_t(x), int16_t(y), int16_t(w), int16_t(h));
      else
        PaintVectorised(x, y, w, h);
      const double t = Seconds(std::chrono::steady_clock::now() - t0);
      if ((turn == 0) == redrawFirst) r = t;
      else painter += t;
    }
    redrawFirst = !redrawFirst;
    auto t2 = std::chrono::steady_clock::now();
    PaintNaive(x, y, w, h, frame);
    naive += Seconds(std::chrono::steady_clock::now() - t2);
    TimeCopies(frame.size(), frame, copy);
    redraw += r;
    state.SetIterationTime(r);
  }
  state.counters["painter_over_redraw"] = painter / redraw;
  state.counters["naive_over_redraw"] = naive / redraw;
  state.counters["redraw_over_memcpy_l2"] = redraw / copy.l2;
  state.counters["redraw_over_memcpy_mem"] = redraw / copy.memory;
  state.counters["depth"] = Depth(x, y, w, h);
  state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
}

void BM_RedrawFullScreen(benchmark::State& state) {
  BuildBenchScene();
  Compose(state, 0, 0, 640, 480);
}
void BM_RedrawDragRect(benchmark::State& state) {
  BuildBenchScene();
  Compose(state, 300, 200, 64, 64);
}
void BM_RedrawDitheredScene(benchmark::State& state) {
  BuildBenchScene(true);
  Compose(state, 0, 0, 640, 480);
}

BENCHMARK(BM_RedrawFullScreen)->UseManualTime();
BENCHMARK(BM_RedrawDragRect)->UseManualTime();
BENCHMARK(BM_RedrawDitheredScene)->UseManualTime();

// ------------------------------------------------------ the real sets
// The set loaded and laid out as the program does; then its whole view.
bool LoadRealSet(const std::string& dir, const std::string& cnf, bool& trueColour) {
  BuiltScene = -1;
  ResetAll();
  ResetDisplayState();
  ConsoleCapture(true);
  SetDirectory = dir;
  CnfName = cnf;
  bool ok = EmsDetect() == 0;
  if (ok) {
    StoreHandle = EmsAllocate(1);
    StorePages = 0;
    ModeFlags |= ModeFkissDisabled;
    ok = CountCelFiles() == 0 && CountingPass() == 0 && ParsePass() == 0;
    if (!ok) std::fprintf(stderr, "%s: does not load\n", cnf.c_str());
    // The program shows some of them on the true-colour screen (their
    // palettes overflow one); their 4- and 8-bit cels still make a real
    // scene for this one.
    trueColour = ok && ChooseSceneDepth() != 8;
  }
  if (ok) {
    ScreenWidth = 640;
    ScreenHeight = 480;
    SetSceneDepth(8);
    SetUpPanel();
    LayoutView();
  }
  ConsoleCaptured(StdOut);
  const std::string said = ConsoleCaptured(StdErr);
  if (!ok) std::fprintf(stderr, "%s", said.c_str());
  ConsoleCapture(false);
  return ok;
}

void BM_RealSetView(benchmark::State& state, std::string dir, std::string cnf) {
  bool trueColour = false;
  if (!LoadRealSet(dir, cnf, trueColour)) {
    state.SkipWithError("the set did not load");
    return;
  }
  if (trueColour) state.SetLabel("shown on the true-colour screen by the program");
  const int x = std::max<int>(ViewOrigin.x, ScrollOffset.x), y = std::max<int>(ViewOrigin.y, ScrollOffset.y);
  const int right = std::min<int>(ViewEnd.x, ScrollOffset.x + ScreenWidth - 1);
  const int bottom = std::min<int>(ViewEnd.y, ScrollOffset.y + ScreenHeight - 1);
  Compose(state, x, y, right - x + 1, bottom - y + 1);
}

void RegisterRealSets() {
  std::string root;
  for (const char* up : {"", "../", "../../"})
    if (root.empty() && DosDirectoryExists(std::string(up) + "../shared/kiss-sets"))
      root = std::string(up) + "../shared/kiss-sets";
  if (root.empty() || DosSearchProgram("7z").empty()) {
    std::fprintf(stderr, "bench_compositor: no ../shared/kiss-sets or no 7z: the real sets are skipped\n");
    return;
  }
  const std::string work = MakeTempDir();
  for (const DosDirEntry& e : DosFindFiles(root + "/*.lzh", false)) {
    const std::string name = e.name.substr(0, e.name.size() - 4);
    const std::string dir = work + name + "/";
    DosMakeDirectory(dir);
    const std::string command = "7z e -y -o" + dir + " " + root + "/" + e.name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) continue;
    for (const DosDirEntry& c : DosFindFiles(dir + "*.cnf", false))
      benchmark::RegisterBenchmark(("BM_RealSetView/" + name + "/" + c.name).c_str(), BM_RealSetView, dir,
                                   c.name)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterRealSets();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
