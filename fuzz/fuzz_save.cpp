// Undo and saving on one CNF: once it has loaded, every set is read back
// from the file as undo does, and the set is saved twice. The second save
// must give the file the first one gave (the writer reads what it wrote).
#include <string>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "harness.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"
#include "support/test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReset();
  // Events play no part here.
  ModeFlags |= ModeFkissDisabled;
  FuzzWriteInput("fuzz.cnf", data, size);
  const std::string path = FuzzDirectory() + "fuzz.cnf";
  if (FuzzLoadSet("fuzz.cnf")) {
    for (int s = 0; s < MaxSets; ++s) RevertSet(s);
    if (WriteCnf(0, 0) == 0) {
      const std::string once = ReadFile(path);
      if (WriteCnf(0, 0) != 0 || ReadFile(path) != once) __builtin_trap();
    }
  }
  FuzzUnloadSet();
  FuzzDrainConsole();
  return 0;
}
