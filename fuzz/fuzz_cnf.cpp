// The CNF reader's two passes and the event-script compiler on one CNF, as
// the start-up loads it: cel-file count, counting pass, parse pass (which
// loads the cels and palettes beside it and compiles the ";@" lines), then
// everything handed back.
#include "fkiss/fkiss.h"
#include "harness.h"
#include "display/display.h"
#include "setdata/readers.h"
#include "setdata/setdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReset();
  FuzzWriteInput("fuzz.cnf", data, size);
  SetDirectory = FuzzDirectory();
  CnfName = "fuzz.cnf";
  if (EmsDetect() == 0) {
    uint16_t handle = EmsAllocate(1);
    if (handle <= 255) {
      StoreHandle = handle;
      StorePages = 0;
      if (CountCelFiles() == 0 && CountingPass() == 0 && TopUpScratchBuffers()) ParsePass();
      EmsRelease(StoreHandle);
    }
  }
  FkissRelease();
  RemoveTickTimer();
  FreeSetTables();
  ReleaseAllScratchBuffers();
  FuzzDrainConsole();
  return 0;
}
