// A small doll set built directly in the set tables and the cel store, so
// that the interaction code can be tried without a CNF on disk.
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
#include "support/test_support.h"
#include "ui/ui.h"

namespace scene {

constexpr int StorePagesForTests = 64;   // 1 MB, room for the benchmark's cels too

// The program and the machine as at start, as far as the interaction code
// is concerned.
inline void ResetInteraction() {
  ResetAll();
  ResetDisplayState();
  ResetMouseState();
  DrawPanelImage();
  PanelColour = 15;
  PanelShadow = 1;
  SavedPanelColour = 0;
}

// Tables for `objects` slots (slot 0 is the panel) and up to `cels` cels,
// a cel store, scratch buffers, and a 640 x `screenHeight` screen.
inline void StartScene(int objects, int cels, uint16_t screenHeight = 400) {
  FreeSetTables();
  ObjectTable = static_cast<ObjectRecord*>(MemAlloc(sizeof(ObjectRecord) * objects));
  CelTable = static_cast<CelRecord*>(MemAlloc(sizeof(CelRecord) * cels));
  std::memset(ObjectTable, 0, sizeof(ObjectRecord) * objects);
  std::memset(CelTable, 0, sizeof(CelRecord) * cels);
  ObjectCount = uint16_t(objects);
  CelCount = 1;
  SetCount = 1;
  SetMask = 1;
  CurrentSet = 0;
  ModeFlags = uint16_t(ModeFlags & ~ModeFkiss);
  uint16_t handle = 0;
  EmmAllocatePages(StorePagesForTests, handle);
  StoreHandle = handle;
  StorePages = StorePagesForTests;
  StoreCursor = {0, 0};
  TopUpScratchBuffers();
  ScreenWidth = 640;
  ScreenHeight = screenHeight;
  ScrollOffset = {0, 0};
  ViewOrigin = {96, 40};
  ViewEnd = {96 + 447, 40 + 319};
}

inline void StoreWrite(uint32_t position, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) {
    const uint16_t pair[1][2] = {{uint16_t(position / EmmPageBytes), 0}};
    EmmMapPages(StoreHandle, pair, 1);
    EmmFrame()[position % EmmPageBytes] = b;
    ++position;
  }
}

// Appends a cel of `object` with its pixel bytes as stored (4-bit rows of
// (width + 1) / 2 bytes, high nibble first; 8-bit rows of width bytes).
inline int AddCel(uint16_t object, int16_t xOffset, int16_t yOffset, uint16_t width,
                  uint16_t height, uint8_t bitsPerPixel, const std::vector<uint8_t>& bytes,
                  uint16_t sets = 0x3FF) {
  uint32_t position = uint32_t(StoreCursor.page) * EmmPageBytes + StoreCursor.offset;
  StoreWrite(position, bytes);
  CelRecord& c = CelTable[CelCount];
  c = CelRecord{};
  c.storePage = StoreCursor.page;
  c.storeOffset = StoreCursor.offset;
  c.xOffset = xOffset;
  c.yOffset = yOffset;
  c.width = width;
  c.height = height;
  c.object = object;
  c.sets = sets;
  c.cnfSets = sets;
  c.bitsPerPixel = bitsPerPixel;
  position += uint32_t(bytes.size());
  StoreCursor = {uint16_t(position / EmmPageBytes), uint16_t(position % EmmPageBytes)};
  ObjectRecord& o = ObjectTable[object];
  if (xOffset + width > o.width) o.width = uint16_t(xOffset + width);
  if (yOffset + height > o.height) o.height = uint16_t(yOffset + height);
  o.sets |= sets;
  return CelCount++;
}

// A solid 8-bit cel of one colour.
inline int AddSolidCel(uint16_t object, uint16_t width, uint16_t height, uint8_t colour,
                       uint16_t sets = 0x3FF) {
  return AddCel(object, 0, 0, width, height, 8,
                std::vector<uint8_t>(size_t(width) * height, colour), sets);
}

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
