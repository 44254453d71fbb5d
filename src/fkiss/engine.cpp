// The engine's tables: allocated when a CNF with a script is counted,
// released before another CNF is loaded.
#include <cstring>

#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound.h"

uint8_t WavEnabled = 0;
uint16_t TickCount = 0;

uint8_t* MacroSpace = nullptr;
uint16_t MacroSpaceCount = 0;
uint16_t* EventSlotTable = nullptr;
uint16_t EventSlotCount = 0;
int16_t TimerTable[TimerCount];
uint16_t HighestTimer = 0;

static void FreeTables() {
  MemFree(EventSlotTable);
  MemFree(MacroSpace);
  EventSlotTable = nullptr;
  MacroSpace = nullptr;
  EventSlotCount = 0;
  MacroSpaceCount = 0;
}

void FkissInit() {
  ConsoleWrite(StdOut, "Using fkiss commands\n");
  FreeTables();
  uint32_t slots = 279u + 13u * CelCount;
  MacroSpace = static_cast<uint8_t*>(MemAlloc(MacroSpaceBytes));
  EventSlotTable = static_cast<uint16_t*>(MemAlloc(slots * sizeof(uint16_t)));
  if (!MacroSpace || !EventSlotTable) {
    FreeTables();
    ConsoleWrite(StdErr, "Not enough memory for fkiss\n");
    ModeFlags &= uint16_t(~ModeFkiss);
    return;
  }
  EventSlotCount = uint16_t(slots);

  WavEnabled = 0;
  if ((ModeFlags & ModeWavInternal) && SoundInit() == 0) WavEnabled = 1;
  RandomSeed(CalendarSeconds() & 0xFFFF);

  // Every byte an end of list, so that even a list read before the script is
  // compiled (or one left open when space ran out) ends inside the space.
  std::memset(MacroSpace, EndOfList, MacroSpaceBytes);
  MacroSpaceCount = 0;
  std::memset(EventSlotTable, 0, slots * sizeof(uint16_t));
  for (int16_t& t : TimerTable) t = TimerIdle;
  HighestTimer = 0;

  InstallTickTimer();
}

void FkissRelease() {
  FreeTables();
  SoundClose();
}
