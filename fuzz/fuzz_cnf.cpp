// The CNF reader's two passes and the event-script compiler on one CNF, as
// the start-up loads it: cel-file count, counting pass, parse pass (which
// loads the cels and palettes beside it and compiles the ";@" lines). When a
// script was compiled, every event it can name is raised once and the timers
// run, so that the compiled lists are executed too; what the events change
// is not drawn and no child program is run.
// Then everything is handed back.
#include <string>

#include "display/display.h"
#include "fkiss/fkiss_internal.h"
#include "harness.h"
#include "platform/fake/fake.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"

namespace {
void NoRedraw(int16_t, int16_t, int16_t, int16_t) {}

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
  // The events' own drawing is left out; set and palette switches, sounds
  // and notes are the real ones, child programs are only recorded, and a
  // note's box closes at once.
  RedrawWatcher = NoRedraw;
  FakeAnswerChildren(1);
  FakeRequestQuit();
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
  FuzzDrainConsole();
  return 0;
}
