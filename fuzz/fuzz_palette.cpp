// The palette reader on one .KCF file, read twice so that the second copy
// is merged after the first, then once more after a second palette file.
#include "harness.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReset();
  FuzzWriteInput("fuzz.kcf", data, size);
  const std::string path = FuzzDirectory() + "fuzz.kcf";
  if (ReadPaletteFile(path) == 0 && ReadPaletteFile(path) == 0 &&
      ReadPaletteFile(FuzzDirectory() + "q.kcf") == 0)
    ReadPaletteFile(path);
  FuzzDrainConsole();
  return 0;
}
