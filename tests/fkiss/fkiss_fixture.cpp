#include "fkiss_fixture.h"

#include "display/display.h"

#include <algorithm>
#include <map>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "setdata/setdata_internal.h"
#include "support/test_support.h"

std::vector<Redraw> Redraws;

namespace {
void LogRedraw(int16_t x, int16_t y, int16_t w, int16_t h) { Redraws.push_back({x, y, w, h}); }
}  // namespace

void WatchRedraws() {
  Redraws.clear();
  RedrawWatcher = LogRedraw;
}

void BuildSet(std::initializer_list<CelLine> cels) {
  FreeSetTables();   // a test may build a second set over the fixture's
  delete[] CelFileTable;
  CelFileTable = nullptr;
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
    r.cnfSets = c.sets;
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

namespace {
std::string OperandText(const Operand& op) {
  switch (op.kind) {
    case OperandImm: return std::to_string(op.value);
    case OperandVar: case OperandTarget: return VariableTable[size_t(op.value)].name;
    case OperandStr: return "\"" + StringTable[size_t(op.value)] + "\"";
    case OperandCels: {
      std::string text = "[";
      CelSpan span = CelsOf(op.value);
      for (uint32_t i = 0; i < span.count; ++i) text += (i ? "," : "") + std::to_string(span.cels[i]);
      return text + "]";
    }
    case OperandVarCels: return "cels(" + VariableTable[size_t(op.value)].name + ")";
    case OperandObj: return op.value < 0 ? "obj-" : "obj" + std::to_string(op.value);
    case OperandVarObj: return "obj(" + VariableTable[size_t(op.value)].name + ")";
    case OperandAlarm: return "alarm " + AlarmText(op.value);
    case OperandAlarmVar: return "alarm(" + VariableTable[size_t(op.value)].name + ")";
    case OperandLabel: {
      const LabelRow& l = LabelTable[size_t(op.value)];
      return "label " + (l.isName ? l.name : std::to_string(l.number));
    }
    case OperandLabelVar: return "label(" + VariableTable[size_t(op.value)].name + ")";
    default: return "?";
  }
}
}  // namespace

std::string Listing() {
  std::string text;
  for (const Instruction& in : FkissProgram) {
    const Operand* ops = OperandTable.data() + in.first;
    if (in.op == OpJumpIfNot) {
      const char* test = ops[2].value == OpIfEqual ? "==" : ops[2].value == OpIfNotEqual ? "!="
                         : ops[2].value == OpIfGreaterThan ? ">" : "<";
      text += "jumpifnot " + OperandText(ops[0]) + " " + test + " " + OperandText(ops[1]) +
              " -> " + std::to_string(ops[3].value) + "\n";
      continue;
    }
    if (in.op == OpJump) {
      text += "jump -> " + std::to_string(ops[0].value) + "\n";
      continue;
    }
    text += OpName(in.op);
    for (uint32_t i = 0; i < in.count; ++i) text += " " + OperandText(ops[i]);
    text += "\n";
  }
  return text;
}

std::vector<uint32_t> HandlersOf(uint16_t code, int32_t argument) {
  if (code == EventAlarm) argument = AlarmRowOfNumberIfAny(argument);
  std::vector<uint32_t> firsts;
  auto found = HandlerTable.find(EventKey(code, argument));
  if (found != HandlerTable.end())
    for (uint32_t h : found->second) firsts.push_back(HandlerList[h].first);
  return firsts;
}

int32_t Variable(const std::string& name) {
  for (const VariableRow& v : VariableTable)
    if (v.name == name) return v.value;
  return 0;
}

void FkissTest::SetUp() {
  ResetAll();
  ResetFkissState();
  // The fake machine has no sound card; a test that plays a WAV installs
  // one, the others need not read the card probe's message.
  ModeFlags &= uint16_t(~ModeWavInternal);
  ConsoleCapture(true);
  WatchRedraws();
  ScreenWidth = 640;
  ScreenHeight = 480;
}

void FkissTest::TearDown() {
  RemoveTickTimer();
  FkissRelease();
  ConsoleCapture(false);
  ResetAll();
}

std::string FkissTest::Out() { return ConsoleCaptured(StdOut); }
std::string FkissTest::Err() { return ConsoleCaptured(StdErr); }
