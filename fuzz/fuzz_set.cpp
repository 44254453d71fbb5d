// A whole run of the viewer on one CNF: the main sequence loads the set, lays
// out the view (compositing every cel, raising INITIALIZE, BEGIN, SET and
// COL), lets the timers run once and leaves through END. Commands that a
// script asks for are never run here.
#include <string>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "harness.h"
#include "platform/fake/fake.h"
#include "setdata/setdata.h"
#include "startup/startup_internal.h"
#include "ui/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReset();
  ResetDisplayState();
  FakeAnswerChildren(0);
  FuzzWriteInput("fuzz.cnf", data, size);
  FakeAdvanceClock(3000);
  FakeRequestQuit();
  MainSequenceOnSet(FuzzDirectory(), "fuzz.cnf");
  FkissRelease();
  RemoveTickTimer();
  FreeSetTables();
  ReleaseAllScratchBuffers();
  FuzzDrainConsole();
  return 0;
}
