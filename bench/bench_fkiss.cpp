// The script engine where big sets make it work hard: compiling a script of
// 100,000 lines against reading the same file line by line, and the
// collision work at the end of a drag over 2952 cels with 1000 rules against
// testing every rule and against redrawing the view once (what a refresh of
// the drag costs anyway; one refresh is 16.7 ms).
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "fkiss/fkiss_internal.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "ui/scene_fixture.h"

namespace {

constexpr int Objects = 984, CelsPerObject = 3, Rules = 1000;
// Object 0 (slot 1) takes part in every fourth rule, 250 in all: the worst
// piece to drag; slot 2 in the few that chance gives it.
constexpr int BusySlot = 1, TypicalSlot = 2;

void Nothing(int16_t, int16_t, int16_t, int16_t) {}

std::string WriteScript(const std::string& name, const std::string& text) {
  std::string path = MakeTempDir() + name;
  std::ofstream(path) << text;
  return path;
}

void Compile(const std::string& path) {
  DosFile* file = DosOpen(path, DosReadText);
  ParseEventScript(file);
  DosClose(file);
}

// 984 objects of three 24 x 24 discs each on a 448 x 320 play area; 1000
// rules between pseudo-random pairs of objects, of every kind.
void BuildCollisionScene() {
  static bool built = false;
  if (built) return;
  built = true;
  scene::ResetInteraction();
  scene::StartScene();
  std::vector<uint8_t> disc(24 * 24, 0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if ((2 * x - 23) * (2 * x - 23) + (2 * y - 23) * (2 * y - 23) <= 23 * 23) disc[size_t(y * 24 + x)] = 5;
  // Object n in slot n + 1, each cel a file of its own (at its own offset).
  SetBuilder set;
  for (int slot = 1; slot <= Objects; ++slot) {
    for (int c = 0; c < CelsPerObject; ++c) {
      const std::string file = std::to_string(slot) + "-" + std::to_string(c) + ".cel";
      set.Cel(file, 8, 24, 24, disc).Offset(c * 4, c * 3).Object(slot - 1, file);
    }
    set.At(slot - 1, 0, 96 + (slot * 37) % 420, 40 + (slot * 53) % 290);
  }
  set.Install();
  SetWidth = 448;
  SetHeight = 320;
  static const char* const kinds[] = {"in", "out", "stillin", "stillout", "collide", "apart"};
  std::string script = ";@EventHandler\n";
  uint32_t seed = 12345;
  for (int r = 0; r < Rules; ++r) {
    seed = seed * 1103515245 + 12345;
    int a = r % 4 == 0 ? 0 : int(seed >> 8) % Objects, b = int(seed >> 18) % Objects;
    if (a == b) b = (b + 1) % Objects;
    script += std::string(";@") + kinds[r % 6] + "(#" + std::to_string(a) + ",#" + std::to_string(b) +
              ") let(V,1)\n";
  }
  ModeFlags |= ModeFkiss;
  ConsoleCapture(true);
  FkissInit();
  Compile(WriteScript("rules.cnf", script));
  ConsoleCapture(false);
  RedrawWatcher = Nothing;
}

// One drag's collision work: the snapshot at pick-up and the evaluation at
// the drop, for the rules that involve the dragged object.
void BM_DragEndCollisions(benchmark::State& state) {
  BuildCollisionScene();
  const uint16_t slot = uint16_t(state.range(0));
  int16_t step = 1;
  for (auto _ : state) {
    CollisionSnapshot* snapshot = SnapshotCollisions(slot);
    ObjectTable[slot].x[0] = int16_t(ObjectTable[slot].x[0] + step);
    step = int16_t(-step);
    EvaluateCollisions(slot, snapshot);
    FreeSnapshot(snapshot);
  }
  state.counters["rules"] = double(ObjectRuleTable[slot].size());
}
BENCHMARK(BM_DragEndCollisions)->Arg(TypicalSlot)->Arg(BusySlot)->Unit(benchmark::kMicrosecond);

// Reference: every rule's predicate once, as a viewer that tests all rules
// after each move pays (twice per drag: before and after).
void BM_ReferenceEveryRule(benchmark::State& state) {
  BuildCollisionScene();
  for (auto _ : state) {
    int overlapping = 0;
    for (const CollisionRule& rule : CollisionRuleTable) {
      CelSpan a = CelsOf(rule.targetA), b = CelsOf(rule.targetB);
      overlapping += (rule.kind == EventCollide || rule.kind == EventApart) ? PixelsOverlap(a, b)
                                                                            : BoxesOverlap(a, b);
    }
    benchmark::DoNotOptimize(overlapping);
  }
}
BENCHMARK(BM_ReferenceEveryRule)->Unit(benchmark::kMicrosecond);

// Reference: one redraw of the whole play area over the 2952 cels.
void BM_ReferenceRedrawView(benchmark::State& state) {
  BuildCollisionScene();
  for (auto _ : state) RedrawRect(96, 40, 448, 320);
}
BENCHMARK(BM_ReferenceRedrawView)->Unit(benchmark::kMicrosecond);

// A generated FKiSS 3 script of 100,000 lines: headers, arithmetic, blocks,
// labels and timers over a small set.
std::string BigScriptPath() {
  static std::string path;
  if (!path.empty()) return path;
  std::string script = ";@EventHandler\n";
  for (int i = 0; i < 100000; ++i) {
    switch (i % 10) {
      case 0: script += ";@alarm(" + std::to_string(i % 500) + ") ; a timer\n"; break;
      case 1: script += ";@ let(A" + std::to_string(i % 10) + "," + std::to_string(i) + ") add(B,A1,3)\n"; break;
      case 2: script += ";@ ifgreaterthan(B,100) map(#" + std::to_string(i % 50) + ") else() unmap(#3) endif()\n"; break;
      case 3: script += ";@ timer(" + std::to_string(i % 500) + ",100) randomtimer(7,50,20)\n"; break;
      case 4: script += ";@label(" + std::to_string(i) + ") mod(C,B,7) iflessthan(C,3) gosub(" + std::to_string(i - 4) + ") endif()\n"; break;
      case 5: script += ";@press(#" + std::to_string(i % 50) + ") move(#" + std::to_string(i % 50) + ",5,-5) debug(\"pressed\")\n"; break;
      case 6: script += ";@ letobjectx(X,#1) moveto(#2,X,40) notify(\"hello\")\n"; break;
      case 7: script += ";@in(#" + std::to_string(i % 50) + ",#" + std::to_string((i + 1) % 50) + ") sound(\"bell.wav\")\n"; break;
      case 8: script += ";@ goto(" + std::to_string(i - 4) + ")\n"; break;
      default: script += ";@set(" + std::to_string(i % 10) + ") changecol(1) letset(S)\n"; break;
    }
  }
  path = WriteScript("big.cnf", script);
  return path;
}

void BuildSmallSet() {
  scene::ResetInteraction();
  scene::StartScene();
  const std::vector<uint8_t> pixels(16 * 16, 3);
  SetBuilder set;
  for (int n = 0; n < 50; ++n) {
    const std::string file = std::to_string(n);
    set.Cel(file + "a.cel", 8, 16, 16, pixels).Object(n, file + "a.cel");
    set.Cel(file + "b.cel", 8, 16, 16, pixels).Offset(4, 4).Object(n, file + "b.cel");
  }
  set.Install();
}

void BM_Compile100000Lines(benchmark::State& state) {
  std::string path = BigScriptPath();
  BuildSmallSet();
  ConsoleCapture(true);
  for (auto _ : state) {
    ModeFlags |= ModeFkiss;
    FkissInit();
    Compile(path);
    ConsoleCaptured(StdOut);
    ConsoleCaptured(StdErr);
  }
  state.counters["instructions"] = double(FkissProgram.size());
  FkissRelease();
  ConsoleCapture(false);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Compile100000Lines)->Unit(benchmark::kMillisecond);

// Reference: the same file read line by line through the same reader, each
// line's characters touched once (the floor for any compiler of it).
void BM_ReferenceReadLines(benchmark::State& state) {
  std::string path = BigScriptPath();
  for (auto _ : state) {
    DosFile* file = DosOpen(path, DosReadText);
    char line[4096];
    uint32_t sum = 0;
    while (int n = DosReadLine(file, line, sizeof line))
      for (int i = 0; i < n; ++i) sum += uint8_t(line[i]);
    DosClose(file);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReferenceReadLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
