// The CNF reader's two passes and the event-script compiler on one CNF, as
// the start-up loads it: cel-file count, counting pass, parse pass (which
// loads the cels and palettes beside it and compiles the ";@" lines). When a
// script was compiled, every event it can name is raised once and the timers
// run, so that the compiled lists are executed too; set and palette switches
// raise their events as the panel's would, and nothing is drawn or run.
// Then everything is handed back.
#include <string>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "harness.h"
#include "setdata/readers.h"
#include "setdata/setdata.h"

namespace {
void NoRedraw(int16_t, int16_t, int16_t, int16_t) {}
void RaiseSet(int set) {
  if (set >= 0 && set <= 9 && (SetMask >> set & 1)) {
    CurrentSet = uint8_t(set);
    RaiseEvent(EventSet, uint16_t(set));
  }
}
void RaiseCol(int group) {
  if (group >= 0 && group < PaletteGroupCount) RaiseEvent(EventCol, uint16_t(group));
}
int NoCommand(const std::string&, const std::string&, CommandScreen, CommandDirectory,
              CommandErrors) {
  return 1;
}
void NoSound(const std::string&) {}
bool WavName(const std::string& name) { return name.size() & 1; }
void NoNotify(const std::string&) {}
void NoScroll(int, int) {}
void NoStop() {}
const FkissServiceRecord QuietServices = {NoRedraw, RaiseSet, RaiseCol, NoCommand, NoSound,
                                          WavName,  NoNotify, NoScroll, NoStop};

void RunScript() {
  RaiseEvent(EventInitialize, 0);
  RaiseEvent(EventBegin, 0);
  for (uint16_t n = 0; n < 10; ++n) {
    RaiseEvent(EventSet, n);
    RaiseEvent(EventCol, n);
  }
  for (int n = 0; n <= 4; ++n) RaiseEvent(EventVersion, n);
  RaiseEvent(EventOverflow, 0);
  // The cels' events, and a move of each object that tests its collision rules.
  for (uint16_t code = EventPress; code <= EventUnfix; ++code)
    for (uint16_t cel = 1; cel < CelCount && cel < 6; ++cel) RaiseEvent(code, cel);
  for (uint16_t slot = 1; slot < ObjectCount && slot < 6; ++slot) {
    CollisionSnapshot* snapshot = SnapshotCollisions(slot);
    ObjectTable[slot].x[CurrentSet] = int16_t(ObjectTable[slot].x[CurrentSet] + 7);
    EvaluateCollisions(slot, snapshot);
    FreeSnapshot(snapshot);
    RaiseObjectEvent(EventUnfix, slot);
  }
  for (int turn = 0; turn < 8; ++turn) {
    TickCount += 700;
    AdvanceTimers();
  }
  RaiseEvent(EventEnd, 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReset();
  FkissServices = QuietServices;
  FuzzWriteInput("fuzz.cnf", data, size);
  if (FuzzLoadSet("fuzz.cnf") && (ModeFlags & ModeFkiss)) {
    // Positions as LayoutView leaves them, so that moves stay in range.
    ScreenWidth = 640;
    ScreenHeight = 480;
    ViewOrigin = {96, 40};
    RunScript();
  }
  FkissRelease();
  RemoveTickTimer();
  FuzzUnloadSet();
  FkissServices = FkissDefaultServices;
  FuzzDrainConsole();
  return 0;
}
