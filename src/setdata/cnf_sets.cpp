// Set blocks of the CNF: the "$" lines with their continuation lines, the
// undo that reads one set's positions back from the file, and the restart
// of the cel store when a new CNF does not fit beside the old cels.
#include "display/display.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata_internal.h"

namespace {
void PlaceObject(int object, int set, int16_t x, int16_t y) {
  uint16_t slot = ObjectIndex[object];
  if (slot == NoObject || slot >= ObjectCount) return;
  ObjectTable[slot].x[set] = x;
  ObjectTable[slot].y[set] = y;
}

// Finds the line that goes on with the block. False when the block ended:
// at the end of the file, or at a line that is left held for the caller.
bool ContinueBlock(CnfReader& reader, int& pos) {
  for (;;) {
    if (!NextCnfLine(reader)) return false;
    unsigned char first = static_cast<unsigned char>(reader.line[0]);
    if (first == '\0' || first == '\n' || first == ';') continue;
    if (IsBlank(first)) {
      pos = 0;
      SkipBlanks(reader.line, pos);
      return true;
    }
    reader.held = true;
    return false;
  }
}
}  // namespace

int ReadSetBlock(CnfReader& reader, int set) {
  char* line = reader.line;
  int pos = 1;
  uint8_t group = uint8_t(ReadNumber(line, pos));
  if (group > 9) {
    ReportLineError("Bad palette group. Regarding as 0");
    group = 0;
  }
  SetPalette[set] = group;
  SkipBlanks(line, pos);
  int object = 0;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(line[pos]);
    bool placing = object <= MaxObjectNumber && ObjectIndex != nullptr;
    if (placing && IsNumberChar(c)) {
      int16_t x = ReadNumber(line, pos);
      SkipBlanks(line, pos);
      if (line[pos] != ',') {
        ReportLineError("',' expected");
        return ReadFailed;
      }
      ++pos;
      SkipBlanks(line, pos);
      int16_t y = ReadNumber(line, pos);
      SkipBlanks(line, pos);
      PlaceObject(object, set, x, y);
      ++object;
    } else if (placing && c == '*') {
      PlaceObject(object, set, 0, 0);
      ++pos;
      SkipBlanks(line, pos);
      ++object;
    } else if (placing && c != '\n' && c != '\0') {
      ReportLineError("'*' or digit expected");
      return ReadBadFormat;
    } else if (!ContinueBlock(reader, pos)) {
      return 0;
    }
  }
}

int HandleSetLine(CnfReader& reader) {
  while (reader.line[0] == '$') {
    if (SetCount >= MaxSets) {
      ReportLineError("Too many sets");
      return ReadFailed;
    }
    if (ReadSetBlock(reader, SetCount) != 0) return ReadBadFormat;
    ++SetCount;
    // A following set line is taken here; any other line that ended the
    // block goes back to the parse loop and is handled as a line of its own.
    if (!reader.held || reader.line[0] != '$') break;
    reader.held = false;
  }
  return 0;
}

int RevertSet(int set) {
  if (set < 0 || set >= MaxSets || !ObjectTable) return 1;
  ReleaseScratchBuffers(1);
  CnfReader reader{};
  reader.file = DosOpen(CnfPath(), DosReadText);
  if (!reader.file) {
    ConsoleWrite(StdErr, "\a");
    TopUpScratchBuffers();
    return 1;
  }
  for (int slot = 1; slot < ObjectCount; ++slot) ObjectTable[slot].x[set] = ObjectTable[slot].y[set] = 0;
  CnfLine = 0;
  int setLines = 0;
  bool found = false;
  while (!found && NextCnfLine(reader))
    if (reader.line[0] == '$' && ++setLines == set + 1) found = true;
  if (found) ReadSetBlock(reader, set);
  DosClose(reader.file);

  if (!found && set != 0) {
    // The file has no line for this set: it takes the file's set 0, while
    // set 0 in memory stays as the user left it.
    for (int slot = 1; slot < ObjectCount; ++slot) {
      ObjectTable[slot].x[set] = ObjectTable[slot].x[0];
      ObjectTable[slot].y[set] = ObjectTable[slot].y[0];
    }
    uint8_t keptPalette = SetPalette[0];
    RevertSet(0);
    SetPalette[set] = SetPalette[0];
    SetPalette[0] = keptPalette;
    for (int slot = 1; slot < ObjectCount; ++slot) {
      ObjectRecord& o = ObjectTable[slot];
      int16_t x = o.x[0], y = o.y[0];
      o.x[0] = o.x[set];
      o.y[0] = o.y[set];
      o.x[set] = x;
      o.y[set] = y;
    }
  }
  TopUpScratchBuffers();
  return 0;
}

int RestartStore() {
  EmsRelease(StoreHandle);
  uint16_t handle = EmsAllocate(1);
  if (handle > EmsLastHandle) return 1;
  StoreHandle = handle;
  StorePages = 0;
  CelFileCount = 0;
  if (ObjectTable && CelTable && ObjectIndex) ResetSetTables();
  return 0;
}
