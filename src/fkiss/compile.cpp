// Turning statements into FkissProgram: checking each command against the
// keyword table, converting its arguments into operands, opening handlers
// for event headers and laying out if-else-endif blocks.
#include <algorithm>
#include <unordered_map>

#include "fkiss/compiler.h"
#include "platform/console.h"
#include "setdata/setdata.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The first call reports the problem, turns FKiSS off through ModeFlags and sets stopped, which
// makes CompileStatement ignore all later statements. Further calls do nothing, so the message
// appears once.
void OutOfSpace() {
  if (Compiling.stopped) return;
  Compiling.stopped = true;
  ConsoleWrite(StdErr, "\aOut of macro space\n");
  ModeFlags &= uint16_t(~ModeFkiss);
}

// Checks and charges in one step: call it once for each piece of data, before adding it. A refusal
// ends compilation, not just the current statement.
bool Room(uint64_t moreData) {
  if (FkissProgram.size() >= MaxInstructions || DataBytes + moreData > MaxDataBytes) {
    OutOfSpace();
    return false;
  }
  DataBytes += moreData;
  return true;
}

void Emit(uint8_t op, int32_t line, const std::vector<Operand>& operands, uint8_t flags = 0) {
  if (!Room(operands.size() * sizeof(Operand))) return;
  // The index of the first operand must be taken before the insert below, while the table's size
  // still equals that index. Without room neither table changes.
  Instruction in{op, uint8_t(operands.size()), flags, uint32_t(line), uint32_t(OperandTable.size())};
  OperandTable.insert(OperandTable.end(), operands.begin(), operands.end());
  FkissProgram.push_back(in);
}

// A jump keeps its destination in its last operand, so this works for the one operand of OpJump
// and the four of OpJumpIfNot.
void SetTarget(int64_t instruction, uint32_t target) {
  const Instruction& in = FkissProgram[size_t(instruction)];
  OperandTable[in.first + in.count - 1].value = int32_t(target);
}

// Points the open jump at the next instruction to be emitted. With an else open, that is the jump
// ending the first part; the if's own jump was aimed when the else was compiled.
void CloseBlock() {
  uint32_t next = uint32_t(FkissProgram.size());
  if (Compiling.openElse >= 0) SetTarget(Compiling.openElse, next);
  else if (Compiling.openIf >= 0) SetTarget(Compiling.openIf, next);
  Compiling.openIf = Compiling.openElse = -1;
}

// The block is closed before OpEnd is emitted, so an if without endif jumps to that OpEnd and not
// into the next handler.
void CloseHandler() {
  if (!Compiling.handlerOpen) return;
  CloseBlock();
  Emit(OpEnd, 0, {});
  Compiling.handlerOpen = false;
}

// ------------------------------------------------------------ cel lists
int32_t AddCelList(const std::vector<uint16_t>& cels) {
  if (!Room(cels.size() * sizeof(uint16_t) + sizeof(CelList))) return -1;
  // The start index is the size of CelListCels before the cels are appended, so this row has to be
  // written first.
  CelListTable.push_back({uint32_t(CelListCels.size()), uint32_t(cels.size())});
  CelListCels.insert(CelListCels.end(), cels.begin(), cels.end());
  return int32_t(CelListTable.size() - 1);
}

// Several cel lines can share a file name, so each name maps to a list, in cel order. Cel 0 is
// left out. With ModeNoSharing the index stays empty and CelsOfName does not report the missing
// names.
void IndexCels() {
  Compiling.celsByName.clear();
  if (!CelTable || (ModeFlags & ModeNoSharing)) return;
  for (int j = 1; j < CelCount; ++j)
    if (const std::string* name = CelFileName(CelTable[j].fileEntry))
      Compiling.celsByName[*name].push_back(uint16_t(j));
}

// The cels of object n, or of every cel line with that file name; an empty
// list (reported as an unknown object or cel) when there are none.
int32_t CelsOfObjectNumber(int32_t number, int32_t line) {
  // Each object number gets one list, reused by later references. An empty list is cached too, but
  // the error is still reported for each line that uses it.
  auto cached = Compiling.objectLists.find(number);
  if (cached != Compiling.objectLists.end()) {
    if (CelListTable[size_t(cached->second)].count == 0)
      ReportScriptError(line, "Unknown Object #" + std::to_string(number));
    return cached->second;
  }
  std::vector<uint16_t> cels;
  if (number >= 0 && number <= MaxObjectNumber && ObjectIndex && CelTable) {
    uint16_t slot = ObjectIndex[number];
    if (slot != NoObject)
      for (int j = 1; j < CelCount; ++j)
        if (CelTable[j].object == slot) cels.push_back(uint16_t(j));
  }
  if (cels.empty()) ReportScriptError(line, "Unknown Object #" + std::to_string(number));
  int32_t list = AddCelList(cels);
  Compiling.objectLists[number] = list;
  return list;
}

int32_t CelsOfName(const std::string& written, int32_t line) {
  // Text after the first blank or tab is dropped and the rest is put in upper case, so "shirt.cel
  // x" looks up "SHIRT.CEL". The cache uses the same form, so differently written names share a
  // list.
  std::string name = Upper(written.substr(0, written.find_first_of(" \t")));
  auto cached = Compiling.nameLists.find(name);
  int32_t list;
  if (cached != Compiling.nameLists.end()) {
    list = cached->second;
  } else {
    auto found = Compiling.celsByName.find(name);
    list = AddCelList(found == Compiling.celsByName.end() ? std::vector<uint16_t>{} : found->second);
    Compiling.nameLists[name] = list;
  }
  if (list >= 0 && CelListTable[size_t(list)].count == 0 && !(ModeFlags & ModeNoSharing))
    ReportScriptError(line, "Unknown Cel \"" + name + "\"");
  return list;
}

// ------------------------------------------------------------ variables
bool IsShortName(const std::string& lower) {
  // One character, or a character followed by a digit, counts as short: "a" and "x7" do, "ab" does
  // not. Longer names are noted as a level 4 feature.
  return (lower.size() == 1) || (lower.size() == 2 && lower[1] >= '0' && lower[1] <= '9');
}

// Names are compared in lower case, so "Foo" and "foo" are one variable. The first mention creates
// the row with value 0, and the row number is what operands carry from then on.
int32_t VariableOf(const std::string& name, int32_t line) {
  std::string lower = Lower(name);
  auto found = Compiling.variables.find(lower);
  if (found != Compiling.variables.end()) return int32_t(found->second);
  if (VariableTable.size() >= 65536 || !Room(lower.size() + sizeof(VariableRow))) {
    OutOfSpace();
    return 0;
  }
  if (!IsShortName(lower)) NoteLevelUse(L4, line, "long variable name", true);
  VariableTable.push_back({lower, 0});
  Compiling.variables[lower] = uint32_t(VariableTable.size() - 1);
  return int32_t(VariableTable.size() - 1);
}

// --------------------------------------------------------- argument kinds
enum class Conversion { Ok,
                        Bad,
                        Skip };

const char* KindText(const Token& t) { return t.text.c_str(); }

Operand StringOperand(const std::string& text) {
  Room(text.size());
  StringTable.push_back(text);
  return {OperandStr, int32_t(StringTable.size() - 1)};
}

// An unsupported argument form: the command is left out (the message only
// for the use that creates the table row).
Conversion UnsupportedForm(const Token& t, const std::string& keyword, int32_t line) {
  // An object variable belongs to level 5, while groups and generic arguments belong to level 4.
  // Skip tells the caller that any message has been dealt with here, unlike Bad, which the caller
  // reports.
  FeatureLevel level = t.type == TokenObjectVariable ? L5 : L4;
  const char* label = t.type == TokenGroup     ? "cel group argument"
                      : t.type == TokenGeneric ? "generic argument"
                                               : "object variable";
  if (NoteLevelUse(level, line, label))
    ReportScriptError(line, std::string("Unsupported FKiSS ") + LevelName(level) + " argument '" +
                                KindText(t) + "' in " + keyword + "; command skipped");
  return Conversion::Skip;
}

Conversion ConvertArgument(ArgKind kind, const Token& t, bool header, const std::string& keyword,
                           int32_t line, Operand& out, bool& byName) {
  if (t.type == TokenGroup || t.type == TokenGeneric || t.type == TokenObjectVariable)
    return UnsupportedForm(t, keyword, line);
  switch (kind) {
    case ArgInt:
      // Headers are settled while compiling, before any variable has a run-time value, so they
      // accept a plain number here and not a variable name.
      if (t.type == TokenNumber) out = {OperandImm, t.number};
      else if (t.type == TokenIdentifier && !header) {
        NoteLevelUse(L3, line, "variable argument");
        out = {OperandVar, VariableOf(t.text, line)};
      } else return Conversion::Bad;
      return Conversion::Ok;
    case ArgAny:
      if (t.type == TokenString) out = StringOperand(t.text);
      else if (t.type == TokenNumber) out = {OperandImm, t.number};
      else if (t.type == TokenIdentifier) out = {OperandVar, VariableOf(t.text, line)};
      else return Conversion::Bad;
      return Conversion::Ok;
    case ArgStr:
      if (t.type != TokenString) return Conversion::Bad;
      out = StringOperand(t.text);
      return Conversion::Ok;
    case ArgCels:
    case ArgObj:
      // An unknown object or name does not make the argument bad. It yields an empty list, and the
      // command is still compiled.
      if (t.type == TokenObject) out = {OperandCels, CelsOfObjectNumber(t.number, line)};
      else if (t.type == TokenString) {
        out = {OperandCels, CelsOfName(t.text, line)};
        byName = true;
      } else if (t.type == TokenIdentifier && !header) {
        NoteLevelUse(L4, line, "variable object", true);
        out = {kind == ArgCels ? OperandVarCels : OperandVarObj, VariableOf(t.text, line)};
        return Conversion::Ok;
      } else return Conversion::Bad;
      // An object argument given as cels takes the object of the first cel in the list. If a name
      // occurs in several objects, the others are ignored; an empty list becomes -1, which
      // ObjectFor treats as no object.
      if (kind == ArgObj && out.kind == OperandCels) {
        CelSpan span = CelsOf(out.value);
        out = {OperandObj, span.count ? int32_t(CelTable[span.cels[0]].object) : -1};
      }
      return Conversion::Ok;
    case ArgAlarm:
    case ArgLabel:
      if (t.type == TokenNumber) {
        if (t.number < 0) return Conversion::Bad;
        if (kind == ArgAlarm) {
          int32_t row = AlarmRowOfNumber(t.number);
          if (row < 0) return Conversion::Bad;
          out = {OperandAlarm, row};
        } else {
          out = {OperandLabel, LabelRowOfNumber(t.number, true)};
        }
      } else if (t.type == TokenIdentifier) {
        // Whether a name means an alarm, a label or a variable is unknown until all headers have
        // been read, so a placeholder goes in and FinishCompiling replaces it.
        out = {OperandPendingName, 0};
      } else return Conversion::Bad;
      return Conversion::Ok;
    case ArgTarget:
      if (t.type != TokenIdentifier) return Conversion::Bad;
      out = {OperandTarget, VariableOf(t.text, line)};
      return Conversion::Ok;
  }
  return Conversion::Bad;
}

// ------------------------------------------------------------ event headers
std::string TokenText(const Token& t) {
  if (t.type == TokenObject) return "#" + std::to_string(t.number);
  if (t.type == TokenString) return t.text;
  return t.text;
}

// Attaches the newest handler to the event, so OpenHandler must have run first. Comparing with the
// last entry keeps one header from adding its handler twice in a row under the same key.
void Register(uint16_t code, int32_t argument) {
  std::vector<uint32_t>& list = HandlerTable[EventKey(code, argument)];
  uint32_t handler = uint32_t(HandlerList.size() - 1);
  if (list.empty() || list.back() != handler) list.push_back(handler);
}

// A dead handler is opened for a header that could not be used. It is registered for no event, but
// it collects the actions that follow, which would otherwise join the previous handler or be
// reported as outside an event.
void OpenHandler(int32_t line, bool dead) {
  CloseHandler();
  if (!Room(sizeof(Handler))) return;
  HandlerList.push_back({uint32_t(FkissProgram.size()), line});
  Compiling.handlerOpen = true;
  Compiling.handlerDead = dead;
}

void RegisterHeader(const KeywordRecord& k, const std::vector<Operand>& ops,
                    const Statement& st) {
  uint16_t code = k.code;
  if (k.name == std::string("label")) {
    const Token& t = st.arguments[0];
    int32_t row = t.type == TokenNumber ? LabelRowOfNumber(t.number, true) : LabelRowOfName(t.text, true);
    if (t.type == TokenIdentifier) NoteLevelUse(L4, st.line, "label name", true);
    LabelRow& label = LabelTable[size_t(row)];
    if (label.handler >= 0)
      ReportScriptError(st.line, "Duplicate label " + (label.isName ? label.name : std::to_string(label.number)) +
                                     "; the later one is used");
    // Overwrites an earlier definition, so jumps to a repeated label reach the last one.
    label.handler = int32_t(HandlerList.size() - 1);
    return;
  }
  switch (code) {
    case EventAlarm: {
      const Token& t = st.arguments[0];
      if (t.type == TokenIdentifier) {
        NoteLevelUse(L4, st.line, "alarm name", true);
        Register(code, AlarmRowOfName(t.text, true));
      } else {
        Register(code, ops[0].value);
      }
      return;
    }
    case EventPress:
    case EventRelease:
    case EventCatch:
    case EventDrop:
    case EventFixCatch:
    case EventFixDrop:
    case EventUnfix: {
      // The event is registered under each cel of the target, so a header naming an object with
      // three cels creates three keys for one handler.
      CelSpan span = CelsOf(ops[0].value);
      for (uint32_t i = 0; i < span.count; ++i) Register(code, span.cels[i]);
      return;
    }
    case EventLeftSide:
    case EventRightSide:
    case EventUpSide:
    case EventDownSide:
    case EventIn:
    case EventOut:
    case EventStillIn:
    case EventStillOut:
    case EventCollide:
    case EventApart: {
      // A rule with an empty side could not be tested, so none is added. The handler stays open
      // and takes its actions, with nothing to start it.
      if (CelsOf(ops[0].value).count == 0 || CelsOf(ops[1].value).count == 0) return;
      CollisionRuleTable.push_back({code, ops[0].value, ops[1].value,
                                    uint32_t(HandlerList.size() - 1), st.line,
                                    TokenText(st.arguments[0]) + " " + TokenText(st.arguments[1])});
      return;
    }
    default:
      // Events without arguments use 0 as their key argument, which matches calls such as
      // RaiseEvent(EventOverflow, 0).
      Register(code, ops.empty() ? 0 : ops[0].value);
  }
}

// Checks apply to set and color headers, which take 0 to 9, and to version headers, which must not
// be negative. Other numbers pass unchanged.
bool HeaderArgumentInRange(const KeywordRecord& k, const Token& t) {
  if (k.code == EventSet || k.code == EventCol) return t.number >= 0 && t.number <= 9;
  if (k.code == EventVersion) return t.number >= 0;
  return true;
}

// ------------------------------------------------------------ blocks
void CompileBlockAction(const KeywordRecord& k, const std::vector<Operand>& ops, int32_t line) {
  switch (k.code) {
    case OpIfEqual:
    case OpIfNotEqual:
    case OpIfGreaterThan:
    case OpIfLessThan:
      // Blocks do not nest: a new if first ends the one still open, as though endif stood before
      // it.
      CloseBlock();
      Compiling.openIf = int64_t(FkissProgram.size());
      // The operands are the two values, the comparison code and a destination of 0 that SetTarget
      // fills in later. The destination must stay last.
      Emit(OpJumpIfNot, line, {ops[0], ops[1], {OperandImm, int32_t(k.code)}, {OperandImm, 0}});
      return;
    case OpElse:
      if (Compiling.openIf < 0 || Compiling.openElse >= 0) {
        ReportScriptError(line, "else() without if");
        return;
      }
      // The jump over the else part is emitted before the if is aimed, so a false condition lands
      // just past it. With the if at 10 and this jump at 13, the if goes to 14 and the jump to
      // wherever the block ends.
      Compiling.openElse = int64_t(FkissProgram.size());
      Emit(OpJump, line, {{OperandImm, 0}});
      SetTarget(Compiling.openIf, uint32_t(FkissProgram.size()));
      return;
    case OpEndif:
      // An endif with no open if is accepted silently.
      if (Compiling.openIf >= 0) CloseBlock();
      return;
  }
}

bool IsBlockOp(uint16_t op) {
  return op == OpIfEqual || op == OpIfNotEqual || op == OpIfGreaterThan || op == OpIfLessThan ||
         op == OpElse || op == OpEndif;
}

void SkipUnsupported(const Statement& st, FeatureLevel level, bool isEvent) {
  // NoteLevelUse tells whether this is the first use, so a command repeated many times in a script
  // is reported once. The dead handler is still needed for each such event header.
  bool first = NoteLevelUse(level, st.line, st.name);
  if (first) {
    if (level == LUnknown) ReportScriptError(st.line, "Unknown FKiSS command '" + st.name + "' skipped");
    else
      ReportScriptError(st.line, std::string("Unsupported FKiSS ") + LevelName(level) + " command '" +
                                     st.name + "' skipped");
  }
  if (isEvent) OpenHandler(st.line, true);
}

}  // namespace

// Resets the compile state and builds the name index, so the cels must already be loaded. Call it
// before the first CompileStatement, and FinishCompiling after the last.
void BeginCompiling() {
  Compiling = CompileState();
  IndexCels();
}

bool CompilingStopped() { return Compiling.stopped; }

void CompileStatement(const Statement& st) {
  if (Compiling.stopped) return;
  const KeywordRecord* k = FindKeyword(st.name);
  if (!k || k->level > SupportedLevel) {
    bool isEvent = false;
    FeatureLevel level = k ? k->level : LaterLevelOf(st.name, isEvent);
    if (k) isEvent = k->isEvent;
    SkipUnsupported(st, level, isEvent);
    return;
  }
  size_t n = st.arguments.size();
  // Tested before the argument count, so this form gets its own message instead of a complaint
  // about the number of arguments.
  if (k->code == OpTransparent && !k->isEvent && n == 3) {
    if (NoteLevelUse(L5, st.line, "transparent third argument"))
      ReportScriptError(st.line, "Unsupported FKiSS 5 argument '" + st.arguments[2].text +
                                     (st.arguments[2].type == TokenNumber ? std::to_string(st.arguments[2].number) : "") +
                                     "' in transparent; command skipped");
    return;
  }
  // A bad event header still opens a dead handler, while a bad action is simply left out of the
  // current one.
  if (n < k->minArgs || n > k->maxArgs) {
    ReportScriptError(st.line, std::string("Wrong number of arguments for ") + k->name);
    if (k->isEvent) OpenHandler(st.line, true);
    return;
  }
  if (!k->isEvent && !Compiling.handlerOpen) {
    ReportScriptError(st.line, "Action outside an event");
    return;
  }
  NoteLevelUse(k->level, st.line, k->name);
  if ((k->code == OpDebug || k->code == OpNotify) && !k->isEvent && n > 1)
    NoteLevelUse(L5, st.line, "more arguments", true);
  std::vector<Operand> ops(n);
  bool byName = false;
  // Remembers how many names were waiting, so that a statement rejected partway can take its own
  // back. Its operands are not emitted, and a leftover entry would later overwrite an operand of
  // another instruction.
  size_t pendingBefore = Compiling.pending.size();
  for (size_t a = 0; a < n; ++a) {
    // The fourth kind also serves all arguments after it. Debug and notify actions ignore the
    // table and take strings, numbers and variables in any position.
    ArgKind kind = k->kinds[std::min<size_t>(a, 3)];
    if ((k->code == OpDebug || k->code == OpNotify) && !k->isEvent) kind = ArgAny;
    const Token& t = st.arguments[a];
    Conversion c = ConvertArgument(kind, t, k->isEvent, k->name, st.line, ops[a], byName);
    bool badAlarm = kind == ArgAlarm && t.type == TokenNumber && t.number < 0;
    if (c == Conversion::Ok && k->isEvent && (kind == ArgInt) && !HeaderArgumentInRange(*k, t))
      c = Conversion::Bad;
    if (c == Conversion::Ok && ops[a].kind == OperandPendingName) {
      if (k->isEvent) continue;  // alarm and label names of headers are taken at once
      // The index is where this operand will be once Emit appends the whole row. That holds
      // because nothing else is added to OperandTable between here and Emit.
      Compiling.pending.push_back({uint32_t(OperandTable.size() + a), kind == ArgLabel, t.text, st.line, k->name});
      continue;
    }
    if (c == Conversion::Ok) continue;
    Compiling.pending.resize(pendingBefore);
    if (c == Conversion::Bad) {
      if (badAlarm) ReportScriptError(st.line, "Bad alarm number");
      else ReportScriptError(st.line, "Bad argument " + std::to_string(a + 1) + " for " + k->name);
    }
    if (k->isEvent) OpenHandler(st.line, true);
    return;
  }
  if (byName && (k->code == EventIn || k->code == EventOut || k->code == EventStillIn || k->code == EventStillOut) && k->isEvent)
    NoteLevelUse(L4, st.line, "cel name in a box rule", true);
  if (k->isEvent && (k->code == EventCollide || k->code == EventApart) &&
      (st.arguments[0].type == TokenObject || st.arguments[1].type == TokenObject))
    NoteLevelUse(L4, st.line, "object in a pixel rule", true);
  if (k->isEvent) {
    // The handler has to exist before RegisterHeader runs, since that links events to the last
    // entry of HandlerList. If opening it ran out of space, there is no entry to link.
    OpenHandler(st.line, false);
    if (!Compiling.stopped) RegisterHeader(*k, ops, st);
    return;
  }
  if (IsBlockOp(k->code)) {
    CompileBlockAction(*k, ops, st.line);
    return;
  }
  if (k->code == OpTransparent) AnyTransparentAction = true;
  Emit(uint8_t(k->code), st.line, ops, byName ? InstructionByName : 0);
}

// Runs after the last statement, when each alarm and label header is known. The last handler is
// closed first, because closing emits an instruction and so needs compilation to be still active.
void FinishCompiling() {
  CloseHandler();
  if (Compiling.stopped) return;
  for (const PendingName& p : Compiling.pending) {
    Operand& op = OperandTable[p.operand];
    if (p.isLabel) {
      // A name that a label header defined becomes that label, wherever in the script the header
      // stands; otherwise it is taken as a variable. Alarm names below are decided the same way.
      int32_t row = LabelRowOfName(p.name, false);
      if (row >= 0) {
        NoteLevelUse(L4, p.line, "label name", true);
        op = {OperandLabel, row};
      } else op = {OperandLabelVar, VariableOf(p.name, p.line)};
    } else {
      int32_t row = AlarmRowOfName(p.name, false);
      if (row >= 0) {
        NoteLevelUse(L4, p.line, "alarm name", true);
        op = {OperandAlarm, row};
      } else {
        NoteLevelUse(L3, p.line, "variable argument");
        op = {OperandAlarmVar, VariableOf(p.name, p.line)};
      }
    }
  }
  // Numbered labels that no label() header defines, once per number.
  std::vector<std::pair<int32_t, int32_t>> undefined;
  for (const Instruction& in : FkissProgram)
    for (uint32_t i = 0; i < in.count; ++i) {
      const Operand& op = OperandTable[in.first + i];
      if (op.kind != OperandLabel) continue;
      const LabelRow& row = LabelTable[size_t(op.value)];
      // Named labels are left out, as an unmatched name has already become a variable. The line
      // kept is that of the first instruction using the number, so a label used five times gives
      // one message.
      if (row.handler < 0 && !row.isName && !Compiling.undefinedLabelLine.count(row.number)) {
        Compiling.undefinedLabelLine[row.number] = int32_t(in.line);
        undefined.push_back({int32_t(in.line), row.number});
      }
    }
  for (auto& [line, number] : undefined)
    ReportScriptError(line, "Label " + std::to_string(number) + " is not defined");
  // Comes last, when CollisionRuleTable holds the rules of all headers. SnapshotCollisions relies
  // on the per-object rule lists at run time.
  BuildObjectRules();
}
