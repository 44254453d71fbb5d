// What each action does to the scene, the variables and the alarms.
#include <algorithm>
#include <cstring>
#include <string>

#include "display/display.h"
#include "fkiss/fkiss_internal.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "startup/startup.h"
#include "ui/ui.h"

namespace {

// Just OperandVar goes through VariableTable; for other kinds the stored value comes back
// unchanged. The variable is read at the moment of the call, so a later call can give a different
// number.
int32_t IntOf(const Operand& op) {
  return op.kind == OperandVar ? VariableTable[size_t(op.value)].value : op.value;
}

// Hands out a reference into VariableTable, so use it at once and don't hold it across anything
// that may add a variable. The operand must carry a valid row, as VariableOf supplies it; there is
// no range check here.
int32_t& TargetOf(const Operand& op) { return VariableTable[size_t(op.value)].value; }

// The slot of the object whose number a variable holds, or -1 with a message.
int32_t SlotOfNumber(int32_t n) {
  // MaxObjectNumber itself is a legal number, so ObjectIndex needs MaxObjectNumber + 1 entries.
  // The null test covers the case where no index exists, and NoObject marks numbers that have no
  // object.
  if (n >= 0 && n <= MaxObjectNumber && ObjectIndex && ObjectIndex[n] != NoObject &&
      ObjectIndex[n] < ObjectCount)
    return ObjectIndex[n];
  RuntimeMessage("no object #" + std::to_string(n));
  return -1;
}

// OperandCels names a list fixed when the script was compiled, while OperandVarCels looks up the
// object whose number the variable holds now. Other kinds, and numbers without an object, give an
// empty span that callers must test or loop over zero times. The span borrows its storage, so it
// must not outlive a change to the table behind it.
CelSpan CelsFor(const Operand& op) {
  if (op.kind == OperandCels) return CelsOf(op.value);
  if (op.kind != OperandVarCels) return {nullptr, 0};
  int32_t slot = SlotOfNumber(VariableTable[size_t(op.value)].value);
  if (slot < 0 || size_t(slot) >= ObjectCelTable.size()) return {nullptr, 0};
  const std::vector<uint16_t>& cels = ObjectCelTable[size_t(slot)];
  return {cels.data(), uint32_t(cels.size())};
}

// An OperandObj may already hold -1, stored by ConvertArgument when the reference had no cels; it
// comes out as -1 here too. Callers therefore have one test, slot < 0, for each way an object can
// be absent.
int32_t ObjectFor(const Operand& op) {
  if (op.kind == OperandObj) return op.value < ObjectCount ? op.value : -1;
  if (op.kind == OperandVarObj) return SlotOfNumber(VariableTable[size_t(op.value)].value);
  return -1;
}

// The alarm row an operand names; -1 (with a message) when it names none.
int32_t AlarmFor(const Operand& op) {
  // An OperandAlarm already holds a row. Any other kind is taken as a variable holding an alarm
  // number, which still has to be turned into a row.
  if (op.kind == OperandAlarm) return op.value;
  int32_t n = VariableTable[size_t(op.value)].value;
  if (n < 0) {
    RuntimeMessage("bad alarm number " + std::to_string(n));
    return -1;
  }
  int32_t row = AlarmRowOfNumber(n);
  if (row < 0) RuntimeMessage("too many alarms; timer for " + std::to_string(n) + " ignored");
  return row;
}

// Pieces are joined with nothing between them: the string "x=" followed by a variable holding 5
// gives "x=5".
std::string Joined(const Operand* ops, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += ops[i].kind == OperandStr ? StringTable[size_t(ops[i].value)] : std::to_string(IntOf(ops[i]));
  return text;
}

// Pending redraws are flushed before the command starts, so the screen is up to date while it
// runs. A nonzero result prints the text in shown, which may differ from the line that was run.
void RunCommandLine(const std::string& line, CommandScreen screen, const std::string& shown) {
  FlushRedraw();
  if (RunActionCommand(SetDirectory, line, screen, ChangeToDirectory, NoErrorBox) != 0)
    ConsolePrintf(StdOut, "%s\n", shown.c_str());
}

// The name ends at the first white space, so "a.wav loop" plays "a.wav". An empty string, or one
// that begins with white space, leaves no name and stops the current sound instead.
void PlaySound(const std::string& written) {
  std::string name = written.substr(0, written.find_first_of(" \t\n\v\f\r"));
  if (name.empty()) {
    if (SoundPlaying) StopSound();
    return;
  }
  if (Tracing()) ConsolePrintf(StdOut, "sound: %s\n", name.c_str());
  if (WavEnabled == 1 && IsWavName(name)) {
    PlayWav(name);
    return;
  }
  // The name is quoted in the line that is run, because it passes through a DOS command line, but
  // the text shown on failure keeps it unquoted.
  RunCommandLine(PcmPlayer + " " + DosShellQuote(name), KeepScreen, PcmPlayer + " " + name);
}

// OverflowDepth is set around RaiseEvent, so an overflow that occurs during that call returns at
// once instead of raising the event again without end.
void RaiseOverflow() {
  if (OverflowDepth) return;
  OverflowDepth = 1;
  RaiseEvent(EventOverflow, 0);
  OverflowDepth = 0;
}

// Exact 64-bit results kept in 32 bits; false when they did not fit.
bool Store(int32_t& v, int64_t exact) {
  // The low 32 bits are kept even when the result does not fit: 2147483647 + 1 stores -2147483648
  // and returns false. Going through unsigned types gives the wrap without signed overflow.
  v = int32_t(uint32_t(uint64_t(exact)));
  return exact >= INT32_MIN && exact <= INT32_MAX;
}

// The operands come by value, so the target may also be one of them, as in adding 1 to a variable
// in place. A false result makes ExecuteAction raise the overflow event. Division or modulo by
// zero returns false and leaves v as it was.
bool Arithmetic(uint8_t op, int32_t& v, int32_t a, int32_t b) {
  switch (op) {
    case OpAdd: return Store(v, int64_t(a) + b);
    case OpSub: return Store(v, int64_t(a) - b);
    case OpMul: return Store(v, int64_t(a) * b);
    case OpDiv:
      if (b == 0) return false;
      // INT32_MIN / -1 has no 32-bit result and is undefined in C++, so it is answered without
      // dividing. The matching modulo has a true result, 0, and therefore counts as success below.
      if (a == INT32_MIN && b == -1) {
        v = INT32_MIN;
        return false;
      }
      v = a / b;
      return true;
    case OpMod:
      if (b == 0) return false;
      v = (a == INT32_MIN && b == -1) ? 0 : a % b;
      return true;
    default: {
      // Both ends are included and may come in either order: for 5 and 2, low is 2 and span is 4,
      // giving 2 to 5. The 64-bit span matters because the full int32 range holds 2^32 values.
      int64_t low = std::min(a, b), span = std::abs(int64_t(a) - b) + 1;
      v = int32_t(low + int64_t(RandomBelow(uint64_t(span))));
      return true;
    }
  }
}

// Kept inside the play area, as moveto places objects.
int32_t KeepInside(int64_t v, int32_t origin, int32_t area, int32_t size) {
  // An object larger than the area is pinned to the origin. Otherwise the last allowed position is
  // origin + area - size: with origin 0, area 448 and size 100, a request for 400 becomes 348.
  if (size > area) return origin;
  if (v < origin) return origin;
  if (v > origin + area - size) return origin + area - size;
  return int32_t(v);
}

void MapCels(uint8_t op, CelSpan cels) {
  for (uint32_t i = 0; i < cels.count; ++i) {
    CelRecord& c = CelTable[cels.cels[i]];
    // The sets field has one bit per set. Mapping restores the cel's own cnfSets, and the
    // alternate form flips bits inside that mask: cnfSets 0110 with sets 0010 becomes 0100.
    // Neither can show a cel in a set outside cnfSets.
    if (op == OpMap) c.sets = c.cnfSets;
    else if (op == OpUnmap) c.sets = 0;
    else c.sets = uint16_t(~c.sets & c.cnfSets);
    ExtendChangedByCel(cels.cels[i]);
  }
}

// Mapped means that some set bit is on, not necessarily the one for CurrentSet.
bool AnyMapped(CelSpan cels) {
  for (uint32_t i = 0; i < cels.count; ++i)
    if (CelTable[cels.cels[i]].sets) return true;
  return false;
}

// The conditional timers: whether their condition holds.
bool TimerCondition(uint8_t op, const Operand& subject) {
  if (op == OpIfMapped || op == OpIfNotMapped) {
    CelSpan cels = CelsFor(subject);
    // An empty reference makes both the mapped and the unmapped condition false, so neither starts
    // a timer.
    if (!cels.count) return false;
    return AnyMapped(cels) == (op == OpIfMapped);
  }
  int32_t slot = ObjectFor(subject);
  if (slot < 0) return false;
  const ObjectRecord& o = ObjectTable[slot];
  switch (op) {
    case OpIfFixed: return Remaining(uint16_t(slot)) > 0;
    case OpIfNotFixed: return Remaining(uint16_t(slot)) == 0;
    default: {
      // Current positions include ViewOrigin and the initial ones do not, so the origin is
      // subtracted before comparing. Otherwise a scrolled view would make untouched objects look
      // moved.
      bool moved = o.x[CurrentSet] - ViewOrigin.x != o.initialX[CurrentSet] ||
                   o.y[CurrentSet] - ViewOrigin.y != o.initialY[CurrentSet];
      return moved == (op == OpIfMoved);
    }
  }
}

// The old remaining count has to be read before fix and fixCount are overwritten, since the unfix
// event is raised just for a change from above 0 to 0. If the held object was free when its drag
// began and is now fixed, a drop is requested.
void SetFix(uint16_t slot, int32_t n) {
  n = std::clamp<int32_t>(n, 0, MaxFix);
  int32_t before = Remaining(slot);
  ObjectTable[slot].fix = int16_t(n);
  ObjectTable[slot].fixCount = 0;
  if (slot == HeldObject) DragFixChanged = true;
  if (before > 0 && n == 0) RaiseObjectEvent(EventUnfix, slot);
  if (n > 0 && slot == HeldObject && DragStartedFree) DropRequested = true;
}

void ChangeTransparency(CelSpan cels, int32_t n) {
  for (uint32_t i = 0; i < cels.count; ++i) {
    CelRecord& c = CelTable[cels.cels[i]];
    int64_t value = std::clamp<int64_t>(int64_t(c.transparency) + n, 0, 255);
    // Cels already at the limit are passed over, so they cause no redraw: 250 plus 10 becomes 255,
    // and adding 10 again changes nothing.
    if (value == c.transparency) continue;
    c.transparency = uint8_t(value);
    ExtendChangedByCel(cels.cels[i]);
  }
}

// The let... queries; false when the reference was empty.
bool Query(uint8_t op, const Instruction& in, const Operand* ops, int32_t& v) {
  switch (op) {
    case OpLetSet: v = CurrentSet; return true;
    case OpLetPal: v = SetPalette[CurrentSet]; return true;
    case OpLetCatch: v = HeldObject == NoHeldObject ? -1 : ObjectNumberOf(HeldObject); return true;
    // Scroll offset is added and the view origin removed, giving the same coordinates that the
    // object position queries return. With pointer 50, scroll 20 and origin 10 the result is 60.
    case OpLetMouseX: v = PointerX + ScrollOffset.x - ViewOrigin.x; return true;
    case OpLetMouseY: v = PointerY + ScrollOffset.y - ViewOrigin.y; return true;
    case OpLetObjectX:
    case OpLetObjectY:
    case OpLetFix: {
      int32_t slot = ObjectFor(ops[1]);
      if (slot < 0) return false;
      const ObjectRecord& o = ObjectTable[slot];
      v = op == OpLetObjectX   ? o.x[CurrentSet] - ViewOrigin.x
          : op == OpLetObjectY ? o.y[CurrentSet] - ViewOrigin.y
                               : Remaining(uint16_t(slot));
      return true;
    }
    case OpLetMapped: {
      CelSpan cels = CelsFor(ops[1]);
      if (!cels.count) return false;
      // A reference by cel name answers 0 or 1, while one by object counts its mapped cels.
      // CompileStatement sets the flag when an argument was a file name.
      if (in.flags & InstructionByName) {
        v = AnyMapped(cels);
      } else {
        v = 0;
        for (uint32_t i = 0; i < cels.count; ++i) v += CelTable[cels.cels[i]].sets != 0;
      }
      return true;
    }
    case OpLetTransparent: {
      CelSpan cels = CelsFor(ops[1]);
      if (!cels.count) return false;
      v = CelTable[cels.cels[0]].transparency;
      // Cels that disagree give -1. No stored transparency equals -1, so once set it stays through
      // the rest of the loop.
      for (uint32_t i = 1; i < cels.count; ++i)
        if (CelTable[cels.cels[i]].transparency != v) v = -1;
      return true;
    }
    default: {  // letinside, letcollide
      CelSpan a = CelsFor(ops[1]), b = CelsFor(ops[2]);
      // Empty references fail, but cels that exist and are hidden in the current set just give 0.
      if (!a.count || !b.count) return false;
      v = op == OpLetInside ? BoxesOverlap(a, b) : PixelsOverlap(a, b);
      return true;
    }
  }
}

}  // namespace

// A fix of MaxFix or more does not wear down, whatever fixCount says. Below that the count is
// subtracted and held at 0 or above: fix 5 with fixCount 2 leaves 3.
int32_t Remaining(uint16_t slot) {
  const ObjectRecord& o = ObjectTable[slot];
  if (o.fix >= MaxFix) return MaxFix;
  return std::max<int32_t>(0, o.fix - o.fixCount);
}

// One number is drawn even when the answer can only be 0, so the random sequence still advances.
// Each draw is treated as 15 bits: one serves n up to 32768, two up to 2^30, and three anything
// larger.
uint32_t RandomBelow(uint64_t n) {
  if (n <= 1) {
    RandomNext();
    return 0;
  }
  if (n <= 32768) return uint32_t(RandomNext() % n);
  uint64_t value = uint64_t(RandomNext()) * 32768 + uint64_t(RandomNext());
  if (n > (1ull << 30)) value = value * 32768 + uint64_t(RandomNext());
  return uint32_t(value % n);
}

// The order matters: the collision snapshot and the vacated area need the old position, the
// changed area and the evaluation need the new one. Coordinates are clamped because they are
// stored as int16_t, and a move to the same place does nothing at all. During initialization no
// collision rules are tested.
void MoveObjectTo(uint16_t slot, int32_t x, int32_t y) {
  ObjectRecord& o = ObjectTable[slot];
  x = std::clamp<int32_t>(x, INT16_MIN, INT16_MAX);
  y = std::clamp<int32_t>(y, INT16_MIN, INT16_MAX);
  if (x == o.x[CurrentSet] && y == o.y[CurrentSet]) return;
  CollisionSnapshot* snapshot = InInitialize ? nullptr : SnapshotCollisions(slot);
  ExtendVacatedByObject(slot);
  o.x[CurrentSet] = int16_t(x);
  o.y[CurrentSet] = int16_t(y);
  ExtendChangedByObject(slot);
  if (snapshot) {
    EvaluateCollisions(slot, snapshot);
    FreeSnapshot(snapshot);
  }
}

// The far-edge tests are made in plain signed arithmetic: an object partly
// off the near edge that moves a little towards the far edge stays where the
// move puts it instead of jumping to the far edge.
void MoveObjectBy(uint16_t slot, int32_t dx, int32_t dy) {
  const ObjectRecord& o = ObjectTable[slot];
  int64_t x = o.x[CurrentSet], y = o.y[CurrentSet];
  int64_t xEnd = ViewOrigin.x + SetWidth, yEnd = ViewOrigin.y + SetHeight;
  // With view end 448, width 100 and x 340, a move of 20 would reach 460, so x becomes 348. A zero
  // distance leaves that axis alone, even for an object outside the view. The >= here and > for y
  // agree, since at equality both branches give the same position.
  if (dx > 0) x = x + dx + o.width >= xEnd ? xEnd - o.width : x + dx;
  else if (dx < 0) x = x + dx < ViewOrigin.x ? ViewOrigin.x : x + dx;
  if (dy > 0) y = y + dy + o.height > yEnd ? yEnd - o.height : y + dy;
  else if (dy < 0) y = y + dy < ViewOrigin.y ? ViewOrigin.y : y + dy;
  MoveObjectTo(slot, int32_t(x), int32_t(y));
}

// Operands arrive in the order the script wrote them; for actions that yield a value, ops[0] is
// the variable to fill. References that name nothing generally end the action early without
// changing the scene.
void ExecuteAction(const Instruction& in, const Operand* ops) {
  const uint8_t op = in.op;
  switch (op) {
    case OpNop:
      return;
    case OpDebug:
      ConsolePrintf(StdOut, "%s\n", Joined(ops, in.count).c_str());
      return;
    case OpNotify:
      FlushRedraw();
      NotifyBox(Joined(ops, in.count));
      return;
    case OpTimer: {
      int32_t row = AlarmFor(ops[0]);
      if (row >= 0) ArmAlarm(row, IntOf(ops[1]));
      return;
    }
    case OpRandomTimer: {
      int32_t base = IntOf(ops[1]);
      // The absolute value is taken in 64 bits because INT32_MIN has no positive int32
      // counterpart. A range of 0 is drawn as 1, so r is 0; base 100 with range 50 gives 100 to
      // 149.
      int64_t range = std::abs(int64_t(IntOf(ops[2])));
      int64_t r = RandomBelow(uint64_t(range ? range : 1));
      int32_t row = AlarmFor(ops[0]);
      if (row < 0) return;
      // A base of 0 stops the alarm whatever was drawn. A negative base can still sum to 0, for
      // example -5 with r 5, and that case arms the alarm at BaseTime.
      if (base == 0) StopAlarm(row);
      else if (base + r == 0) ArmAlarmAt(row, BaseTime);
      else ArmAlarm(row, base + r);
      return;
    }
    case OpShell:
      RunCommandLine(StringTable[size_t(ops[0].value)], TextScreen,
                     StringTable[size_t(ops[0].value)]);
      return;
    case OpSound:
      PlaySound(StringTable[size_t(ops[0].value)]);
      return;
    case OpMap:
    case OpUnmap:
    case OpAltMap:
      MapCels(op, CelsFor(ops[0]));
      return;
    case OpMove: {
      int32_t slot = ObjectFor(ops[0]);
      if (slot >= 0) MoveObjectBy(uint16_t(slot), IntOf(ops[1]), IntOf(ops[2]));
      return;
    }
    case OpMoveTo: {
      int32_t slot = ObjectFor(ops[0]);
      if (slot < 0) return;
      const ObjectRecord& o = ObjectTable[slot];
      // Script coordinates count from the view origin, so it is added first, in 64 bits, so that a
      // very large argument is clamped instead of wrapping.
      MoveObjectTo(uint16_t(slot),
                   KeepInside(int64_t(ViewOrigin.x) + IntOf(ops[1]), ViewOrigin.x, SetWidth, o.width),
                   KeepInside(int64_t(ViewOrigin.y) + IntOf(ops[2]), ViewOrigin.y, SetHeight, o.height));
      return;
    }
    case OpMoveByX:
    case OpMoveByY: {
      int32_t slot = ObjectFor(ops[0]), other = ObjectFor(ops[1]);
      if (slot < 0 || other < 0) return;
      // The new coordinate is the other object's position plus d. That position already contains
      // ViewOrigin, which is therefore not added again. The axis not named keeps its value.
      const ObjectRecord& o = ObjectTable[slot];
      const ObjectRecord& r = ObjectTable[other];
      int64_t d = IntOf(ops[2]);
      if (op == OpMoveByX)
        MoveObjectTo(uint16_t(slot), KeepInside(r.x[CurrentSet] + d, ViewOrigin.x, SetWidth, o.width),
                     o.y[CurrentSet]);
      else
        MoveObjectTo(uint16_t(slot), o.x[CurrentSet],
                     KeepInside(r.y[CurrentSet] + d, ViewOrigin.y, SetHeight, o.height));
      return;
    }
    case OpMoveToRand: {
      int32_t slot = ObjectFor(ops[0]);
      if (slot < 0) return;
      const ObjectRecord& o = ObjectTable[slot];
      // The + 1 makes the far edge reachable: a 100 wide object in a 448 wide set gets 0 to 348.
      // An object that is too large draws from a single value and lands at the origin.
      int32_t x = ViewOrigin.x + int32_t(RandomBelow(uint64_t(std::max(int(SetWidth) - o.width, 0) + 1)));
      int32_t y = ViewOrigin.y + int32_t(RandomBelow(uint64_t(std::max(int(SetHeight) - o.height, 0) + 1)));
      MoveObjectTo(uint16_t(slot), x, y);
      return;
    }
    case OpMoveRandX:
    case OpMoveRandY: {
      int32_t slot = ObjectFor(ops[0]);
      if (slot < 0) return;
      int32_t a = IntOf(ops[1]), b = IntOf(ops[2]);
      // The distance includes both bounds in either order, so -5 and 5 give -5 to 5. MoveObjectBy
      // then stops the object at the edges of the view.
      int64_t d = std::min(a, b) + int64_t(RandomBelow(uint64_t(std::abs(int64_t(a) - b) + 1)));
      d = std::clamp<int64_t>(d, INT32_MIN, INT32_MAX);
      if (op == OpMoveRandX) MoveObjectBy(uint16_t(slot), int32_t(d), 0);
      else MoveObjectBy(uint16_t(slot), 0, int32_t(d));
      return;
    }
    case OpChangeSet: {
      int32_t n = IntOf(ops[0]);
      if (n >= 0 && n <= 9) {
        ChainBudget += SwitchActionCost;
        SwitchSet(n);
      }
      return;
    }
    case OpChangeCol: {
      int32_t n = IntOf(ops[0]);
      if (n >= 0 && n < PaletteGroupCount) {
        ChainBudget += SwitchActionCost;
        SwitchPalette(n);
      }
      return;
    }
    case OpTransparent:
      ChangeTransparency(CelsFor(ops[0]), IntOf(ops[1]));
      return;
    case OpGhost: {
      CelSpan cels = CelsFor(ops[0]);
      for (uint32_t i = 0; i < cels.count; ++i) CelTable[cels.cels[i]].ghost = IntOf(ops[1]) != 0;
      return;
    }
    case OpViewport:
      ScrollViewBy(IntOf(ops[0]), IntOf(ops[1]));
      return;
    case OpWindowSize:
      RuntimeMessage("windowsize() has no effect");
      return;
    case OpMusic:
      if (!StringTable[size_t(ops[0].value)].empty())
        RuntimeMessage("music() is not supported: " + StringTable[size_t(ops[0].value)]);
      return;
    case OpQuit:
      if (!InEndHandler()) QuitRequested = true;
      return;
    case OpIfFixed:
    case OpIfNotFixed:
    case OpIfMapped:
    case OpIfNotMapped:
    case OpIfMoved:
    case OpIfNotMoved:
      // A condition that fails leaves the alarm as it is; a timer already running is not stopped.
      if (TimerCondition(op, ops[0])) {
        int32_t row = AlarmFor(ops[1]);
        if (row >= 0) ArmAlarm(row, IntOf(ops[2]));
      }
      return;
    case OpSetFix: {
      int32_t slot = ObjectFor(ops[0]);
      if (slot >= 0) SetFix(uint16_t(slot), IntOf(ops[1]));
      return;
    }
    case OpLet:
      TargetOf(ops[0]) = IntOf(ops[1]);
      return;
    case OpAdd:
    case OpSub:
    case OpMul:
    case OpDiv:
    case OpMod:
    case OpRandom:
      if (!Arithmetic(op, TargetOf(ops[0]), IntOf(ops[1]), IntOf(ops[2]))) RaiseOverflow();
      return;
    // What remains are the queries. The target is written after success, so a failed lookup leaves
    // the variable with its old value.
    default: {
      int32_t v = 0;
      if (Query(op, in, ops, v)) TargetOf(ops[0]) = v;
      else RuntimeMessage("no such object or cel");
      return;
    }
  }
}
