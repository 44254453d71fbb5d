// Reading the ";@" lines of a CNF: the scanner, the arguments of each
// keyword, and the event headers that open action lists.
#include <cstring>

#include "fkiss/compiler.h"
#include "platform/dos.h"
#include "setdata/setdata.h"

namespace {

constexpr int LineBytes = 255;
constexpr int MaxKeywordLetters = 127;
constexpr int MaxStringChars = 127;

bool eventOpen = false;

bool IsWhite(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSeparator(uint8_t c) { return IsWhite(c) || c == '(' || c == ')' || c == ',' || c == '"'; }
bool IsNumberChar(uint8_t c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

void SkipSeparators(const uint8_t* line, int& pos) {
  while (IsSeparator(line[pos])) ++pos;
}

void PutByte(ArgumentRecord& record, uint8_t value) {
  if (record.length < int(sizeof record.bytes)) record.bytes[record.length++] = value;
}

void PutWord(ArgumentRecord& record, uint16_t value) {
  PutByte(record, uint8_t(value));
  PutByte(record, uint8_t(value >> 8));
}

// The whole run of digits and signs is consumed, but only a leading sign and
// the digits after it count, in 16-bit arithmetic as the original DOS int.
int16_t ReadNumber(const uint8_t* line, int& pos) {
  int start = pos;
  while (IsNumberChar(line[pos])) ++pos;
  int i = start;
  bool negative = false;
  if (i < pos && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  uint16_t value = 0;
  for (; i < pos && line[i] >= '0' && line[i] <= '9'; ++i)
    value = uint16_t(value * 10 + (line[i] - '0'));
  return int16_t(negative ? uint16_t(-value) : value);
}

// Up to the closing quote (where the position stays) or the end of the line.
void ReadString(const uint8_t* line, int& pos, ArgumentRecord& record) {
  int stored = 0;
  for (; line[pos] && line[pos] != '"'; ++pos)
    if (stored < MaxStringChars && record.length < int(sizeof record.bytes) - 1) {
      PutByte(record, line[pos]);
      ++stored;
    }
  PutByte(record, 0);
}

void ParseArguments(const FkissKeyword& row, const uint8_t* line, int& pos,
                    ArgumentRecord& record) {
  record.length = 0;
  for (int a = 0; a < row.argumentCount; ++a) {
    int remembered = pos;
    SkipSeparators(line, pos);
    switch (row.kinds[a]) {
      case ArgTimer:
      case ArgSet:
      case ArgPalette: {
        // Read as unsigned 16 bits, so a negative number is as invalid as 300.
        uint16_t number = uint16_t(ReadNumber(line, pos));
        uint8_t stored = number >= 255 ? 255 : uint8_t(number);
        PutByte(record, stored);
        if (stored < 255 && stored > HighestTimer) HighestTimer = stored;
        break;
      }
      case ArgNumber:
        PutWord(record, uint16_t(ReadNumber(line, pos)));
        break;
      case ArgCels:
      case ArgObject:
        if (line[pos] == '#') {
          PutByte(record, '#');
          ++pos;
          PutWord(record, uint16_t(ReadNumber(line, pos)));
        } else {
          ReadString(line, pos, record);
        }
        break;
      case ArgText:
      case ArgFileName:
        ReadString(line, pos, record);
        break;
      case ArgCelSets:
        pos = remembered;
        break;
    }
  }
}

void RegisterSlot(uint32_t slot) {
  if (slot < EventSlotCount) EventSlotTable[slot] = MacroSpaceCount;
}

// Separators are stored without the space test; when the space is full
// they are simply not stored (the byte before is then already one).
void AppendSeparator() {
  if (MacroSpaceCount < MacroSpaceBytes) MacroSpace[MacroSpaceCount++] = EndOfList;
}

void OpenEvent(const FkissKeyword& row, const ArgumentRecord& record) {
  AppendSeparator();
  if (MacroSpaceCount >= MacroSpaceBytes) {
    // A list opened here would begin past the end of the space.
    ReportOutOfMacroSpace();
    eventOpen = false;
    return;
  }
  eventOpen = true;
  if (row.argumentCount == 0) {
    RegisterSlot(row.code);
    return;
  }
  uint8_t kind = row.kinds[0];
  if (kind == ArgTimer || kind == ArgSet || kind == ArgPalette) {
    // Out-of-range numbers would land on another event's slots.
    uint8_t n = record.bytes[0];
    if (kind == ArgTimer ? n < TimerCount : n <= 9) RegisterSlot(row.code + n);
    return;
  }
  int position = 0;
  uint32_t base = PerCelEventBase + uint32_t(row.code - PerCelEventBase) * CelCount;
  for (int a = 0; a < row.argumentCount; ++a) {
    uint16_t cels[MaxReferenceCels];
    int count = ResolveReference(record, position, cels);
    for (int i = 0; i < count; ++i) RegisterSlot(base + cels[i]);
  }
}

void ScanLine(const uint8_t* line) {
  static ArgumentRecord record;
  int pos = 2;
  for (;;) {
    SkipSeparators(line, pos);
    int start = pos;
    while (IsLetter(line[pos])) ++pos;
    int letters = pos - start;
    if (letters == 0) return;
    int match = -1;
    for (int r = 0; r <= LastActionRow && letters <= MaxKeywordLetters; ++r) {
      const char* name = FkissKeywordTable[r].name;
      if (int(std::strlen(name)) != letters) continue;
      int i = 0;
      while (i < letters && (line[start + i] & 0xDF) == uint8_t(name[i])) ++i;
      if (i == letters) {
        match = r;
        break;
      }
    }
    if (match >= 0) {
      const FkissKeyword& row = FkissKeywordTable[match];
      ParseArguments(row, line, pos, record);
      if (match < FirstActionRow) {
        OpenEvent(row, record);
      } else if (eventOpen) {
        uint16_t mark = MacroSpaceCount;
        if (!CompileAction(row, record)) MacroSpaceCount = mark;
      }
    }
    while (line[pos] && !IsWhite(line[pos]) && line[pos] != ';') ++pos;
  }
}

}  // namespace

void ParseEventScript(DosFile* file) {
  if (!MacroSpace || !EventSlotTable) return;
  eventOpen = false;
  char buffer[LineBytes];
  while (DosReadLine(file, buffer, LineBytes) > 0) {
    const uint8_t* line = reinterpret_cast<const uint8_t*>(buffer);
    if (line[0] == ';' && line[1] == '@') ScanLine(line);
  }
  AppendSeparator();
}
