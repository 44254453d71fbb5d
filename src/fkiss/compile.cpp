// Turning the arguments of one action into compiled bytes, and finding the
// cels that a reference names.
#include <cstring>
#include <string>

#include "fkiss/compiler.h"
#include "platform/console.h"
#include "setdata/setdata.h"

namespace {

constexpr int BuildBytes = 128;
uint8_t BuildBuffer[BuildBytes];

uint8_t RecordByte(const ArgumentRecord& record, int position) {
  return position >= 0 && position < record.length ? record.bytes[position] : 0;
}

uint16_t RecordWord(const ArgumentRecord& record, int position) {
  return uint16_t(RecordByte(record, position) | (RecordByte(record, position + 1) << 8));
}

bool IsWhite(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void PutWord(int at, uint16_t value) {
  BuildBuffer[at] = uint8_t(value);
  BuildBuffer[at + 1] = uint8_t(value >> 8);
}

int CelsOfObject(uint16_t number, uint16_t* cels) {
  if (number > MaxObjectNumber || !ObjectIndex || !CelTable) return 0;
  uint16_t slot = ObjectIndex[number];
  if (slot == NoObject) return 0;
  int count = 0;
  for (int j = 1; j < CelCount && count < MaxReferenceCels; ++j)
    if (CelTable[j].object == slot) cels[count++] = uint16_t(j);
  return count;
}

int CelsOfFile(const std::string& name, uint16_t* cels) {
  if (!CelTable || !CelFileTable) return 0;
  int count = 0;
  for (int j = 1; j < CelCount && count < MaxReferenceCels; ++j) {
    uint16_t row = CelTable[j].fileEntry;
    if (row < CelFileCount && row < CelFileCapacity && CelFileTable[row].name == name)
      cels[count++] = uint16_t(j);
  }
  return count;
}

bool Compile(const FkissKeyword& row, const ArgumentRecord& record, int argument, int length,
             int chosenCel, int position);

// A reference fans out: every matching cel gets its own finished copy of the
// action before the next copy is built in the same buffer.
bool CompileCels(const FkissKeyword& row, const ArgumentRecord& record, int argument, int length,
                 int position) {
  uint16_t cels[MaxReferenceCels];
  int count = ResolveReference(record, position, cels);
  if (count == 0 || length + 2 > BuildBytes) return false;
  for (int i = 0; i < count; ++i) {
    PutWord(length, cels[i]);
    if (!Compile(row, record, argument + 1, length + 2, cels[i], position)) return false;
  }
  return true;
}

bool Append(int length) {
  if (MacroSpaceCount + length >= MacroSpaceBytes) {
    ReportOutOfMacroSpace();
    return false;
  }
  std::memcpy(MacroSpace + MacroSpaceCount, BuildBuffer, size_t(length));
  MacroSpaceCount = uint16_t(MacroSpaceCount + length);
  return true;
}

bool Compile(const FkissKeyword& row, const ArgumentRecord& record, int argument, int length,
             int chosenCel, int position) {
  for (; argument < row.argumentCount; ++argument) {
    uint8_t kind = row.kinds[argument];
    if (kind == ArgCels) return CompileCels(row, record, argument, length, position);
    // Every operand but a string is at most two bytes; strings are cut so
    // that their NUL still fits, keeping a compiled action within 128 bytes.
    bool text = kind == ArgText || kind == ArgFileName;
    if (length + (text ? 1 : 2) > BuildBytes) return false;
    switch (kind) {
      case ArgTimer: {
        uint8_t timer = RecordByte(record, position++);
        if (timer == 255) {
          ConsolePrintf(StdErr, "\aToo much timer (max=%d)\n", 255);
          return false;
        }
        BuildBuffer[length++] = timer;
        break;
      }
      case ArgSet:
      case ArgPalette:
        BuildBuffer[length++] = RecordByte(record, position++);
        break;
      case ArgText:
      case ArgFileName:
        while (uint8_t c = RecordByte(record, position++))
          if (length < BuildBytes - 1) BuildBuffer[length++] = c;
        BuildBuffer[length++] = 0;
        break;
      case ArgNumber:
        PutWord(length, RecordWord(record, position));
        length += 2;
        position += 2;
        break;
      case ArgObject: {
        uint16_t cels[MaxReferenceCels];
        if (ResolveReference(record, position, cels) == 0) return false;
        PutWord(length, CelTable[cels[0]].object);
        length += 2;
        break;
      }
      case ArgCelSets:
        PutWord(length, chosenCel > 0 ? CelTable[chosenCel].sets : 0);
        length += 2;
        break;
      default:
        return false;
    }
  }
  return Append(length);
}

}  // namespace

void ReportOutOfMacroSpace() {
  ConsoleWrite(StdErr, "\aOut of macro space\n");
  ModeFlags &= uint16_t(~ModeFkiss);
}

bool CompileAction(const FkissKeyword& row, const ArgumentRecord& record) {
  BuildBuffer[0] = uint8_t(row.code);
  return Compile(row, record, 0, 1, -1, 0);
}

int ResolveReference(const ArgumentRecord& record, int& position, uint16_t* cels) {
  if (RecordByte(record, position) == '#') {
    int16_t number = int16_t(RecordWord(record, position + 1));
    position += 3;
    int count = CelsOfObject(uint16_t(number), cels);
    if (count == 0) ConsolePrintf(StdOut, "\aUnknown Object #%d\n", number);
    return count;
  }
  std::string name;
  bool inName = true;
  while (position < record.length) {
    uint8_t c = record.bytes[position++];
    if (c == 0) break;
    if (IsWhite(c)) inName = false;
    if (inName) name += char(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  if (ModeFlags & ModeNoSharing) return 0;
  int count = CelsOfFile(name, cels);
  if (count == 0) ConsolePrintf(StdOut, "\aUnknown Cel \"%s\"\n", name.c_str());
  return count;
}
