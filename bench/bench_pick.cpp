// PickCel over 200 overlapping cels: the cost of a click that must look
// through every cel before it finds the backmost one, beside a scan that
// only tests the records (the least any picker pays) and a click on the
// front cel.
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/scene_fixture.h"

namespace {

constexpr int CelsInScene = 200;
constexpr uint16_t CelSize = 100;

// 200 4-bit cels of 100 x 100, one per object, every second one shifted a
// pixel down and right, so that all of them cover (199, 159). All are transparent except the frontmost's
// top-left quarter and the backmost, which is solid.
void BuildScene() {
  static bool built = false;
  if (built) return;
  built = true;
  scene::ResetInteraction();
  scene::StartScene();
  SetBuilder set;
  const size_t bytes = size_t(CelSize / 2) * CelSize;
  for (int i = 1; i <= CelsInScene; ++i) {
    std::vector<uint8_t> pixels(bytes, 0);
    if (i == CelsInScene) pixels.assign(bytes, 0x77);
    if (i == 1)
      for (int r = 0; r < CelSize / 2; ++r)
        for (int b = 0; b < CelSize / 4; ++b) pixels[size_t(r) * (CelSize / 2) + b] = 0x33;
    const std::string file = std::to_string(i) + ".cel";
    set.StoredCel(file, 4, CelSize, CelSize, pixels)
        .Object(i, file)
        .At(i, 0, 100 + (i - 1) / 2, 60 + (i - 1) / 2);
  }
  set.Install();
  scene::PlacePanel();
}

constexpr int16_t ProbeX = 199, ProbeY = 159;

void BM_PickBackmostOfAll(benchmark::State& state) {
  BuildScene();
  int slot = 0, cel = 0;
  for (auto _ : state) {
    PickCel(ProbeX, ProbeY, slot, cel);
    benchmark::DoNotOptimize(cel);
  }
  if (cel != CelsInScene) state.SkipWithError("the backmost cel was not picked");
  state.SetItemsProcessed(state.iterations() * CelsInScene);
}
BENCHMARK(BM_PickBackmostOfAll);

void BM_PickFrontCel(benchmark::State& state) {
  BuildScene();
  int slot = 0, cel = 0;
  for (auto _ : state) {
    PickCel(102, 62, slot, cel);
    benchmark::DoNotOptimize(cel);
  }
  if (cel != 1) state.SkipWithError("the front cel was not picked");
}
BENCHMARK(BM_PickFrontCel);

// Reference: the same walk over the records with the visibility and box
// tests, reading no pixel.
void BM_ReferenceRecordScan(benchmark::State& state) {
  BuildScene();
  for (auto _ : state) {
    int inside = 0;
    for (int i = 0; i < CelCount; ++i) {
      const CelRecord& c = CelTable[i];
      if (!(c.sets >> CurrentSet & 1)) continue;
      const ObjectRecord& o = ObjectTable[c.object];
      int column = ProbeX - (o.x[CurrentSet] + c.xOffset);
      int row = ProbeY - (o.y[CurrentSet] + c.yOffset);
      inside += column >= 0 && column < c.width && row >= 0 && row < c.height;
    }
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * CelsInScene);
}
BENCHMARK(BM_ReferenceRecordScan);

}  // namespace

BENCHMARK_MAIN();
