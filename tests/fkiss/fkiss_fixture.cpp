#include "fkiss_fixture.h"

#include "display/display.h"

#include <algorithm>
#include <map>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "setdata/setdata.h"
#include "support/test_support.h"

ServiceLog Log;

namespace {

void LogRedraw(int16_t x, int16_t y, int16_t w, int16_t h) { Log.redraws.push_back({x, y, w, h}); }
void LogSet(int set) {
  Log.sets.push_back(set);
  if (Log.setsRaiseEvents) RaiseEvent(EventSet, uint16_t(set));
}
void LogPalette(int group) {
  Log.palettes.push_back(group);
  if (Log.setsRaiseEvents) RaiseEvent(EventCol, uint16_t(group));
}
int LogCommand(const std::string& d, const std::string& l, int k, int c, int s) {
  Log.commands.push_back({d, l, k, c, s});
  return Log.commandStatus;
}
void LogWav(const std::string& name) { Log.wavs.push_back(name); }
bool WavNames(const std::string&) { return Log.wavNames; }

}  // namespace

void BuildSet(std::initializer_list<CelLine> cels) {
  std::map<uint16_t, uint16_t> slots;
  std::map<std::string, uint16_t> rows;
  MaxObjectNumber = 0;
  for (const CelLine& c : cels) {
    MaxObjectNumber = std::max(MaxObjectNumber, c.object);
    if (!slots.count(c.object)) slots[c.object] = uint16_t(slots.size() + 1);
    if (!rows.count(c.file)) rows[c.file] = uint16_t(rows.size());
  }
  ObjectCount = uint16_t(slots.size() + 1);
  CelCount = uint16_t(cels.size() + 1);
  ObjectTable = static_cast<ObjectRecord*>(MemAlloc(sizeof(ObjectRecord) * ObjectCount));
  CelTable = static_cast<CelRecord*>(MemAlloc(sizeof(CelRecord) * CelCount));
  ObjectIndex = static_cast<uint16_t*>(MemAlloc(sizeof(uint16_t) * (MaxObjectNumber + 1)));
  std::fill(ObjectIndex, ObjectIndex + MaxObjectNumber + 1, NoObject);
  std::fill_n(reinterpret_cast<uint8_t*>(ObjectTable), sizeof(ObjectRecord) * ObjectCount, 0);
  std::fill_n(reinterpret_cast<uint8_t*>(CelTable), sizeof(CelRecord) * CelCount, 0);
  for (auto [number, slot] : slots) ObjectIndex[number] = slot;
  CelFileCapacity = int(rows.size());
  CelFileCount = uint16_t(rows.size());
  CelFileTable = new CelFileEntry[rows.size() ? rows.size() : 1]();
  for (auto& [name, row] : rows) {
    std::string upper = name;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    CelFileTable[row].name = upper;
  }
  int j = 1;
  for (const CelLine& c : cels) {
    CelRecord& r = CelTable[j++];
    r.object = slots[c.object];
    r.sets = c.sets;
    r.xOffset = c.xOffset;
    r.yOffset = c.yOffset;
    r.width = c.width;
    r.height = c.height;
    r.fileEntry = rows[c.file];
    ObjectRecord& o = ObjectTable[r.object];
    o.width = std::max<uint16_t>(o.width, uint16_t(c.xOffset + c.width));
    o.height = std::max<uint16_t>(o.height, uint16_t(c.yOffset + c.height));
    o.sets |= c.sets;
  }
}

uint16_t SlotOf(uint16_t number) { return ObjectIndex[number]; }

void PlaceObject(uint16_t number, int16_t x, int16_t y) {
  ObjectTable[SlotOf(number)].x[CurrentSet] = x;
  ObjectTable[SlotOf(number)].y[CurrentSet] = y;
}

void CompileScript(const std::string& cnf) {
  ModeFlags |= ModeFkiss;
  FkissInit();
  std::string path = MakeTempDir() + "test.cnf";
  WriteFile(path, cnf);
  DosFile* file = DosOpen(path, DosReadText);
  ASSERT_NE(file, nullptr);
  ParseEventScript(file);
  DosClose(file);
}

std::vector<uint8_t> MacroBytes() { return {MacroSpace, MacroSpace + MacroSpaceCount}; }

std::vector<uint32_t> FilledSlots() {
  std::vector<uint32_t> filled;
  for (uint32_t s = 0; s < EventSlotCount; ++s)
    if (EventSlotTable[s]) filled.push_back(s);
  return filled;
}

uint16_t PerCelSlot(uint16_t code, uint16_t cel) {
  return uint16_t(PerCelEventBase + (code - PerCelEventBase) * CelCount + cel);
}

void FkissTest::SetUp() {
  ResetAll();
  // The fake machine has no sound card; the engine's tests look at SOUND
  // through the recorded services, not at the card probe's message.
  ModeFlags &= uint16_t(~ModeWavInternal);
  ConsoleCapture(true);
  Log = ServiceLog();
  FkissServices = {LogRedraw, LogSet, LogPalette, LogCommand, LogWav, WavNames};
  ScreenWidth = 640;
  ScreenHeight = 480;
  TickCount = 0;
}

void FkissTest::TearDown() {
  RemoveTickTimer();
  FkissRelease();
  FkissServices = FkissDefaultServices;
  ConsoleCapture(false);
  ResetAll();
}

std::string FkissTest::Out() { return ConsoleCaptured(StdOut); }
std::string FkissTest::Err() { return ConsoleCaptured(StdErr); }
