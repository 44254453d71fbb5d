// The CNF reader: the cel-file count, the counting pass that sizes the set
// tables, and the parse pass that fills them and has every cel and palette
// loaded as its line is met.
#include <cstring>
#include <new>

#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "setdata/setdata_internal.h"

namespace {

// Refuses a number that names no ObjectIndex entry. 0 when it is usable.
int CheckObjectNumber(int16_t number) {
  if (number < 0) {
    ReportLineError("Bad object number");
    return ReadOutOfRange;
  }
  if (number >= ObjectNumberLimit) {
    ReportLineError("Object Number Too Large");
    return ReadOutOfRange;
  }
  return ReadOk;
}

// One line of the counting pass; 0 or the pass's result code.
int CountLine(char* line, uint16_t* counters) {
  if (line[0] == '#') {
    int pos = 1;
    int16_t number = ReadNumber(line, pos);
    if (int status = CheckObjectNumber(number)) return status;
    if (++counters[number] == 1) {
      if (uint16_t(number) > MaxObjectNumber) MaxObjectNumber = uint16_t(number);
      if (++ObjectCount == MaxObjectSlots + 1) {
        ReportLineError("Too many Objects");
        return ReadFailed;
      }
    }
    if (++CelCount == MaxCelEntries + 1) {
      ReportLineError("Too many Cells");
      return ReadBadFormat;
    }
  } else if (line[0] == ';' && line[1] == '@' && !(ModeFlags & ModeFkiss)) {
    if (BeginsWithUpper(line + 2, "EVENTHANDLER")) ModeFlags |= ModeFkiss;
  }
  return 0;
}

int AllocateSetTables() {
  FreeSetTables();
  ObjectCapacity = CelCapacity = IndexCapacity = 0;
  ObjectTable = static_cast<ObjectRecord*>(MemAlloc(sizeof(ObjectRecord) * ObjectCount));
  CelTable = ObjectTable ? static_cast<CelRecord*>(MemAlloc(sizeof(CelRecord) * CelCount)) : nullptr;
  ObjectIndex = CelTable ? static_cast<uint16_t*>(MemAlloc(sizeof(uint16_t) * (MaxObjectNumber + 1u)))
                         : nullptr;
  if (!ObjectIndex) {
    FreeSetTables();
    ConsoleWrite(StdErr, "Not enough memory\n");
    return 1;
  }
  ObjectCapacity = ObjectCount;
  CelCapacity = CelCount;
  IndexCapacity = MaxObjectNumber + 1;
  std::memset(CelTable, 0, sizeof(CelRecord) * CelCount);
  return 0;
}

// ------------------------------------------------------- line handlers
// The fix value is read into 32 bits: sets write 32768 or 99999 for "never
// movable", which must not wrap to a negative number.
int16_t ReadFixValue(char* line, int& pos) {
  const int32_t fix = ReadNumber32(line, pos);
  return int16_t(fix < 0 ? 0 : fix > MaxFix ? MaxFix
                                            : fix);
}

int HandleCelLine(char* line) {
  // The comment is found before the scanners cut the line at its ";".
  const char* semicolon = std::strchr(line, ';');
  int pos = 1;
  int16_t number = ReadNumber(line, pos);
  if (int status = CheckObjectNumber(number)) return status;
  if (number >= IndexCapacity || CelCount >= CelCapacity) {
    // The file grew between the passes; the tables cannot take the line.
    ReportLineError("Too many Cells");
    return ReadBadFormat;
  }
  if (uint16_t(number) > MaxObjectNumber) MaxObjectNumber = uint16_t(number);
  if (ObjectIndex[number] == NoObject) {
    if (ObjectCount >= ObjectCapacity) {
      ReportLineError("Too many Objects");
      return ReadFailed;
    }
    ObjectIndex[number] = ObjectCount;
    ObjectTable[ObjectCount].fix = 0;
    ++ObjectCount;
  }
  ObjectRecord& object = ObjectTable[ObjectIndex[number]];
  CelRecord& cel = CelTable[CelCount];
  cel.object = ObjectIndex[number];
  cel.transparency = 0;
  cel.ghost = 0;

  SkipBlanks(line, pos);
  int16_t fix = 0;
  if (line[pos] == '.') {
    ++pos;
    fix = ReadFixValue(line, pos);
  }
  if (object.fix == 0) object.fix = fix;

  SkipBlanks(line, pos);
  std::string name = ReadToken(line, pos);

  SkipBlanks(line, pos);
  int palette = 0;
  if (line[pos] == '*') {
    ++pos;
    palette = ReadNumber(line, pos);
    if (palette < 0 || palette >= PaletteFileCount) {
      ReportLineError("Bad palette number. Regarding as 0");
      palette = 0;
    }
  }

  SkipBlanks(line, pos);
  uint16_t sets = 0x3FF;
  if (line[pos] == ':') {
    sets = 0;
    for (;;) {
      ++pos;
      SkipBlanks(line, pos);
      if (!IsDigit(static_cast<unsigned char>(line[pos]))) break;
      sets |= uint16_t(1u << (line[pos] - '0'));
    }
  }
  // Counted before the file is read: a set named only by cels that fail to
  // load is still a set the user can pick.
  object.sets |= sets;
  SetMask |= sets;
  cel.sets = sets;
  cel.cnfSets = sets;

  int status = ReadCelFile(CelCount, SetDirectory, name, palette);
  if (status == ReadFailed) {
    cel.sets = 0;
  } else if (status != 0) {
    return status;
  } else {
    bool unmapped = false;
    if (semicolon) ReadCelTags(semicolon + 1, CelCount, unmapped);
    cel.cnfSets = sets;
    if (unmapped) cel.sets = 0;
    // Worked in int: a negative offset must not wrap into a huge extent.
    const int right = cel.xOffset + cel.width;
    const int bottom = cel.yOffset + cel.height;
    if (right > object.width) object.width = uint16_t(right);
    if (bottom > object.height) object.height = uint16_t(bottom);
  }
  cel.line = uint32_t(CnfLine);
  if (status == ReadOk && sets != 0) ++CelCount;
  return 0;
}

int HandlePaletteLine(char* line) {
  int pos = 1;
  std::string name = ReadToken(line, pos);
  return ReadPaletteFile(SetDirectory + name);
}

int HandlePlayAreaLine(char* line) {
  int pos = 1;
  SkipBlanks(line, pos);
  SetWidth = uint16_t(ReadNumber(line, pos));
  while (line[pos] != '\0' && !IsDigit(static_cast<unsigned char>(line[pos]))) ++pos;
  if (line[pos] == '\0') {
    ReportLineError("Bad format");
    return ReadFailed;
  }
  SetHeight = uint16_t(ReadNumber(line, pos));
  return 0;
}

int HandleBorderLine(char* line) {
  HandleBorderNumbers(line);
  return 0;
}

void HandleOtherLine(char* line) {
  int pos = 0;
  SkipBlanks(line, pos);
  if (line[pos] != '\0') ReportLineError("\aSyntax error");
}

int HandleLine(CnfReader& reader) {
  char* line = reader.line;
  switch (line[0]) {
    case '#': return HandleCelLine(line);
    case '$': return HandleSetLine(reader);
    case '%': return HandlePaletteLine(line);
    case '(': return HandlePlayAreaLine(line);
    case '[': return HandleBorderLine(line);
    case ';':
      // Group declarations continued from a cel line: later-level syntax
      // this viewer passes over.
      if (line[1] == '!') {
        ++TagUseCount[uint8_t('!')];
        NoteTagUse("!", CnfLine);
      }
      return 0;
    case '=':
    case '\n':
    case '\0': return 0;
    default: HandleOtherLine(line); return 0;
  }
}

// Sets that cels use but no set line placed start from set 0's positions.
void FillUnplacedSets() {
  for (int n = SetCount; n < MaxSets; ++n) {
    if (!(SetMask & (1u << n))) continue;
    SetCount = int16_t(n + 1);
    for (int slot = 0; slot < ObjectCount; ++slot) {
      ObjectTable[slot].x[n] = ObjectTable[slot].x[0];
      ObjectTable[slot].y[n] = ObjectTable[slot].y[0];
    }
  }
}

// The positions as the CNF gave them, before anything moves an object.
void TakeInitialPositions() {
  for (int slot = 1; slot < ObjectCount; ++slot)
    for (int n = 0; n < MaxSets; ++n) {
      ObjectTable[slot].initialX[n] = ObjectTable[slot].x[n];
      ObjectTable[slot].initialY[n] = ObjectTable[slot].y[n];
    }
}
}  // namespace

void ResetSetTables() {
  if (CelTable && CelCapacity > 0) CelTable[0].sets = 0;
  if (ObjectIndex)
    for (int i = 0; i < IndexCapacity; ++i) ObjectIndex[i] = NoObject;
  if (ObjectTable) std::memset(ObjectTable, 0, sizeof(ObjectRecord) * size_t(ObjectCapacity));
  ResetCnfValues();
}

int CountCelFiles() {
  if (ModeFlags & ModeNoSharing) return 0;
  CelFileCount = 0;
  size_t files = 0;
  for (const DosDirEntry& entry : DosFindFiles(SetDirectory + "*.CEL", false))
    if (!entry.directory) ++files;
  if (files == 0) {
    ModeFlags |= ModeNoSharing;
    return 0;
  }
  delete[] CelFileTable;
  CelFileCapacity = 0;
  CelFileTable = new (std::nothrow) CelFileEntry[files];
  if (!CelFileTable) {
    ConsoleWrite(StdErr, "Not enough memory\n");
    return ReadFailed;
  }
  CelFileCapacity = int(files);
  return 0;
}

int CountingPass() {
  MaxObjectNumber = 0;
  CelCount = ObjectCount = 1;
  CnfLine = 0;
  auto* counters = static_cast<uint16_t*>(MemAlloc(sizeof(uint16_t) * ObjectNumberLimit));
  if (!counters) {
    ConsoleWrite(StdErr, "Not enough memory\n");
    return ReadFailed;
  }
  std::memset(counters, 0, sizeof(uint16_t) * ObjectNumberLimit);
  CnfReader reader{};
  reader.file = DosOpen(CnfPath(), DosReadText);
  if (!reader.file) {
    MemFree(counters);
    ConsolePrintf(StdErr, "Can't open %s\n", CnfPath().c_str());
    return ReadFailed;
  }
  int status = 0;
  while (status == 0 && NextCnfLine(reader)) status = CountLine(reader.line, counters);
  DosClose(reader.file);
  MemFree(counters);
  if (status != 0) return status;

  if (AllocateSetTables() != 0) return ReadFailed;
  if (ModeFlags & ModeFkissDisabled) ModeFlags &= uint16_t(~ModeFkiss);
  if (ModeFlags & ModeFkiss) FkissInit();
  else ForgetLevels();
  ResetSetTables();
  return 0;
}

int ParsePass() {
  // The readers need scratch buffer 0; everything else stays free for them.
  if (ScratchBufferCount == 0 && !TopUpScratchBuffers()) return ReadFailed;
  ReleaseScratchBuffers(MaxScratchBuffers);
  CnfReader reader{};
  reader.reportLong = true;
  reader.file = DosOpen(CnfPath(), DosReadText);
  if (!reader.file) {
    ConsolePrintf(StdErr, "Can't open %s\n", CnfPath().c_str());
    return ReadFailed;
  }
  LoadFlags = 0;
  CnfLine = 0;
  InstallFallbackPalette();
  int status = 0;
  if (ObjectTable && CelTable && ObjectIndex) {
    while (status == 0 && NextCnfLine(reader)) status = HandleLine(reader);
  } else {
    ConsoleWrite(StdErr, "Not enough memory\n");
    status = ReadFailed;
  }
  if ((ModeFlags & ModeFkiss) && status == 0) {
    DosSeek(reader.file, 0);
    ParseEventScript(reader.file);
  }
  DosClose(reader.file);
  // A pass cut short by the store is read again or fails as a whole: its
  // last line stays "EMS not enough".
  if ((LoadFlags & LoadCelMissing) && status != ReadStoreFull)
    ConsoleWrite(StdErr, "\aIgnoring the unloaded cells.\n");
  if (ObjectTable) {
    FillUnplacedSets();
    TakeInitialPositions();
  }
  TopUpScratchBuffers();
  return status;
}
