// The screen, the view and a cel store for a doll set installed straight
// into the set tables (support/set_builder.h), so that the interaction code
// can be tried without a CNF on disk.
#pragma once
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "display/display_internal.h"
#include "platform/ems.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "setdata/setdata_internal.h"
#include "support/set_builder.h"
#include "support/test_support.h"
#include "ui/ui_internal.h"

namespace scene {

constexpr int StorePagesForTests = 64;  // 1 MB, room for the benchmarks' cels too

// The program and the machine as at start, as far as the interaction code
// is concerned.
inline void ResetInteraction() {
  ResetAll();
  ResetDisplayState();
}

// A cel store, scratch buffers, a 640 x `screenHeight` screen and the
// view, and a set of one object (slot 1) without cels. Tests then install
// their own set (SetBuilder ... Install()) before placing the panel.
inline void StartScene(uint16_t screenHeight = 400) {
  uint16_t handle = 0;
  EmmAllocatePages(StorePagesForTests, handle);
  StoreHandle = handle;
  StorePages = StorePagesForTests;
  SetBuilder().At(1, 0, 0).Install();
  SetCount = 1;
  SetMask = 1;
  CurrentSet = 0;
  ModeFlags = uint16_t(ModeFlags & ~ModeFkiss);
  TopUpScratchBuffers();
  ScreenWidth = 640;
  ScreenHeight = screenHeight;
  ScrollOffset = {0, 0};
  ViewOrigin = {96, 40};
  ViewEnd = {96 + 447, 40 + 319};
}

// Where object slot `slot` stands in set `set`, after the set is installed.
inline void PlaceObject(int slot, int set, int16_t x, int16_t y) {
  ObjectTable[slot].x[set] = x;
  ObjectTable[slot].y[set] = y;
}

// The panel as cel 0 at the top centre of a 640-wide screen, shown.
inline void PlacePanel() {
  SetUpPanel();
  for (int s = 0; s < 10; ++s) PlaceObject(0, s, 215, 0);
}

// Replays `text` as the machine's input script (a fresh machine: call it
// before MouseStart). EndScript forgets it again.
inline void StartScript(const std::string& text) {
  std::string path = MakeTempDir() + "input.script";
  std::ofstream(path) << text;
  setenv("PUPALO_SCRIPT", path.c_str(), 1);
  MachineStart(0, nullptr);
  unsetenv("PUPALO_SCRIPT");
}

inline void EndScript() { StartScript(""); }

}  // namespace scene
