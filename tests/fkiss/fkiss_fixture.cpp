/*
 * Gives the engine's tests their common ground: it resets the global state around each test,
 * compiles script text through a real file, and turns the compiled tables back into text and
 * numbers that can be compared. The helpers work directly on the engine's global tables, so the
 * set must be installed before CompileScript, and Listing, HandlersOf and Variable describe
 * whichever script was compiled last. Redraws fills through the watcher that SetUp installs.
 */
#include "fkiss_fixture.h"

#include "display/display.h"

#include <algorithm>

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

uint16_t SlotOf(uint16_t number) { return ObjectIndex[number]; }

void PlaceObject(uint16_t number, int16_t x, int16_t y) {
  ObjectTable[SlotOf(number)].x[CurrentSet] = x;
  ObjectTable[SlotOf(number)].y[CurrentSet] = y;
}

void CompileScript(const std::string& cnf) {
  // Set anew for each script, since the engine clears this flag when it switches a script off, for
  // example when the program grows too long.
  ModeFlags |= ModeFkiss;
  FkissInit();
  std::string path = MakeTempDir() + "test.cnf";
  WriteFile(path, cnf);
  DosFile* file = DosOpen(path, DosReadText);
  // A failed ASSERT returns from this function alone; the calling test carries on without a
  // compiled script.
  ASSERT_NE(file, nullptr);
  ParseEventScript(file);
  DosClose(file);
}

namespace {
// The kind decides how the value is read: as the number itself, or as a row in the variable,
// string or label table. A negative object value stands for no object and prints as "obj-".
std::string OperandText(const Operand& op) {
  switch (op.kind) {
    case OperandImm: return std::to_string(op.value);
    case OperandVar:
    case OperandTarget: return VariableTable[size_t(op.value)].name;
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
    // A conditional jump has four operands: the two values compared, the comparison's opcode and
    // the target. The text shows the condition that must fail for the jump to be taken.
    if (in.op == OpJumpIfNot) {
      const char* test = ops[2].value == OpIfEqual ? "==" : ops[2].value == OpIfNotEqual  ? "!="
                                                        : ops[2].value == OpIfGreaterThan ? ">"
                                                                                          : "<";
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
  // Alarm handlers are filed under the alarm's table row, not its script number, so the number is
  // translated first. Other arguments go into the key unchanged.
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
  // The script is released while the set tables it was compiled over still exist; ResetAll comes
  // last.
  FkissRelease();
  ConsoleCapture(false);
  ResetAll();
}

std::string FkissTest::Out() { return ConsoleCaptured(StdOut); }
std::string FkissTest::Err() { return ConsoleCaptured(StdErr); }
