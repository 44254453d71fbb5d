// Running handlers when their event is raised: the frames of nested events,
// the call frames of gosub, the chain budget, and showing what the actions
// changed with at most two redraws per event.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "display/display.h"
#include "fkiss/fkiss_internal.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "ui/ui.h"

namespace {

// Grows r to cover a box whose right and bottom edges are inclusive. The first box replaces
// whatever coordinates r holds, because they mean nothing until touched is set.
void Extend(EventRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!r.touched) {
    r = {left, top, right, bottom, true};
  } else {
    if (left < r.left) r.left = left;
    if (top < r.top) r.top = top;
    if (right > r.right) r.right = right;
    if (bottom > r.bottom) r.bottom = bottom;
  }
  // With the view at x 0 and a SetWidth of 640, a right edge of 700 becomes 639. A first box
  // wholly outside the view ends with right < left or bottom < top, which Redraw drops.
  if (r.left < ViewOrigin.x) r.left = ViewOrigin.x;
  if (r.top < ViewOrigin.y) r.top = ViewOrigin.y;
  int32_t xEnd = ViewOrigin.x + SetWidth, yEnd = ViewOrigin.y + SetHeight;
  if (r.right >= xEnd) r.right = xEnd - 1;
  if (r.bottom >= yEnd) r.bottom = yEnd - 1;
}

void Redraw(const EventRect& r) {
  if (r.right < r.left || r.bottom < r.top) return;
  const int16_t x = int16_t(r.left), y = int16_t(r.top);
  // Both edges are inclusive, hence the + 1: left 10 and right 19 give a width of 10.
  const int16_t width = int16_t(r.right - r.left + 1), height = int16_t(r.bottom - r.top + 1);
  if (RedrawWatcher) RedrawWatcher(x, y, width, height);
  else RedrawRect(x, y, width, height);
}

// Close rectangles are drawn as one; far apart ones separately.
void RedrawChanges(EventFrame& f) {
  const EventRect& c = f.changed;
  const EventRect& v = f.vacated;
  if (c.touched && v.touched) {
    // Close is measured by the changed rectangle's own size. If it spans x 100 to 149, a vacated
    // left edge up to 49 away still joins and 50 away does not; the tops must pass the same test.
    if (std::abs(c.left - v.left) <= c.right - c.left && std::abs(c.top - v.top) <= c.bottom - c.top) {
      EventRect u = c;
      if (v.left < u.left) u.left = v.left;
      if (v.top < u.top) u.top = v.top;
      if (v.right > u.right) u.right = v.right;
      if (v.bottom > u.bottom) u.bottom = v.bottom;
      Redraw(u);
    } else {
      Redraw(c);
      Redraw(v);
    }
  } else if (c.touched) {
    Redraw(c);
  } else if (v.touched) {
    Redraw(v);
  }
  // A flush in mid-event may come before the redraw at the event's end, so clearing both marks
  // keeps the same area from being drawn twice.
  f.changed.touched = f.vacated.touched = false;
}

std::string EventArgumentText(uint16_t code, int32_t argument) {
  switch (code) {
    case EventAlarm: return " " + AlarmText(argument);
    case EventSet:
    case EventCol:
    case EventVersion: return " " + std::to_string(argument);
    case EventPress:
    case EventRelease:
    case EventCatch:
    case EventDrop:
    case EventFixCatch:
    case EventFixDrop:
    case EventUnfix: {
      // RaiseObjectEvent passes 0 because its handlers may belong to several cels; the trace line
      // then shows the event name alone.
      if (argument <= 0 || argument >= CelCount) return "";
      const CelRecord& c = CelTable[argument];
      std::string text = " #" + std::to_string(ObjectNumberOf(c.object));
      if (const std::string* name = CelFileName(c.fileEntry)) text += " " + *name;
      return text;
    }
    case EventIn:
    case EventOut:
    case EventStillIn:
    case EventStillOut:
    case EventCollide:
    case EventApart:
      if (argument >= 0 && size_t(argument) < CollisionRuleTable.size())
        return " " + CollisionRuleTable[size_t(argument)].text;
      return "";
    default: return "";
  }
}

// Gives the index into HandlerList, or -1 when there is nothing to jump to. A label held in a
// variable is looked up by number on each run, since its value can change.
int32_t LabelHandler(const Operand& op) {
  int32_t row = -1;
  if (op.kind == OperandLabel) {
    row = op.value;
  } else if (op.kind == OperandLabelVar) {
    int32_t n = VariableTable[size_t(op.value)].value;
    if (n < 0) {
      RuntimeMessage("bad label number " + std::to_string(n));
      return -1;
    }
    row = LabelRowOfNumber(n, false);
  }
  return row < 0 ? -1 : LabelTable[size_t(row)].handler;
}

int32_t ValueOf(const Operand& op) {
  return op.kind == OperandVar ? VariableTable[size_t(op.value)].value : op.value;
}

bool Condition(int32_t test, int32_t a, int32_t b) {
  switch (test) {
    case OpIfEqual: return a == b;
    case OpIfNotEqual: return a != b;
    case OpIfGreaterThan: return a > b;
    default: return a < b;
  }
}

// ChainStopped unwinds the whole chain: each running RunHandler returns at its next turn, and
// RunHandlerList starts no further handler until the outermost event has ended.
void StopChain() {
  RuntimeMessage("event stopped after 1000000 actions (endless loop?)");
  ChainStopped = true;
}

// Each entry of frames is the index of the next instruction at one gosub level. OpEnd drops one
// level, and at level 0 it ends the handler.
void RunHandler(uint32_t handler) {
  uint32_t frames[MaxCallFrames];
  int top = 0;
  frames[0] = HandlerList[handler].first;
  const uint32_t size = uint32_t(FkissProgram.size());
  for (;;) {
    if (ChainStopped) return;
    // Advanced before the instruction runs, so a jump simply overwrites it and a gosub leaves its
    // return point already behind the call.
    uint32_t pc = frames[top]++;
    if (pc >= size) return;
    const Instruction& in = FkissProgram[pc];
    // The count is shared by nested events and reset only by an outermost one, so handlers that
    // keep raising each other run out as surely as a loop in one handler.
    if (++ChainBudget > MaxChainInstructions) {
      StopChain();
      return;
    }
    const Operand* ops = OperandTable.data() + in.first;
    switch (in.op) {
      case OpEnd:
        if (top == 0) return;
        --top;
        break;
      case OpJumpIfNot:
        // Operands 0 and 1 are compared by the test in operand 2, and a false result continues at
        // the index in operand 3. A true one falls through into the if-block.
        if (!Condition(ops[2].value, ValueOf(ops[0]), ValueOf(ops[1]))) frames[top] = uint32_t(ops[3].value);
        break;
      case OpJump:
        frames[top] = uint32_t(ops[0].value);
        break;
      case OpGoto:
      case OpGotoRandom:
      case OpGosub:
      case OpGosubRandom: {
        const Operand* label = ops;
        // Operand 0 is a percentage: at 30, a draw of 29 takes the first label and 30 the second.
        if (in.op == OpGotoRandom || in.op == OpGosubRandom)
          label = int32_t(RandomBelow(100)) < ValueOf(ops[0]) ? &ops[1] : &ops[2];
        int32_t target = LabelHandler(*label);
        // Without a handler for the label, the goto or gosub does nothing and the next instruction
        // runs.
        if (target < 0) break;
        uint32_t first = HandlerList[size_t(target)].first;
        if (in.op == OpGoto || in.op == OpGotoRandom) {
          // The level stays the same, so after a goto inside a gosub the target's OpEnd returns to
          // the caller of that gosub.
          frames[top] = first;
        } else if (top + 1 >= MaxCallFrames) {
          RuntimeMessage("gosub nested too deeply; handler stopped");
          // Ends this handler only; ChainStopped is not set, so the event's remaining handlers
          // still run.
          return;
        } else {
          frames[++top] = first;
        }
        break;
      }
      case OpExitEvent:
        // Leaves from any gosub depth, but later handlers in the event's list still run.
        return;
      default:
        PollSound();
        ExecuteAction(in, ops);
        break;
    }
  }
}

}  // namespace

bool Tracing() {
  // -1 means not asked yet. The environment is read once, so a later change to the variable has no
  // effect.
  static int tracing = -1;
  if (tracing < 0) {
    const char* value = DosGetEnv("PUPALO_TRACE");
    tracing = MachineScripted() && value && std::string(value) == "1";
  }
  return tracing == 1;
}

int32_t ObjectNumberOf(uint16_t slot) {
  if (slot < SlotNumberTable.size()) return SlotNumberTable[slot];
  return -1;
}

// Runs the handlers in the order given, inside a frame that collects what they change. The
// argument serves only the trace line.
void RunHandlerList(const std::vector<uint32_t>& handlers, uint16_t code, int32_t argument) {
  if (ChainStopped && EventDepth > 0) return;
  if (EventDepth == 0) {
    ChainBudget = 0;
    ChainStopped = false;
    // A preset BaseTime is kept for one event only; the flag is cleared below even when the event
    // is nested.
    if (!AlarmBasePreset) BaseTime = FkissClock;
  }
  AlarmBasePreset = false;
  if (Tracing())
    ConsolePrintf(StdOut, "event: %s%s\n", KeywordOfEvent(code), EventArgumentText(code, argument).c_str());
  EventFrames.push_back({code, {0, 0, 0, 0, false}, {0, 0, 0, 0, false}});
  ++EventDepth;
  // Saved and restored so that an event raised from an end handler still counts as inside it, and
  // leaving the nested one does not clear the mark.
  bool wasEnd = InEndEvent;
  if (code == EventEnd) InEndEvent = true;
  for (uint32_t h : handlers) {
    RunHandler(h);
    if (ChainStopped) break;
  }
  InEndEvent = wasEnd;
  --EventDepth;
  // Must come before the pop, as the rectangles live in the frame. A nested event therefore shows
  // its changes before the event that raised it does.
  if (code != EventInitialize && !InInitialize) RedrawChanges(EventFrames.back());
  EventFrames.pop_back();
  if (EventDepth == 0) ChainStopped = false;
}

void RaiseEvent(uint16_t code, int32_t argument) {
  if (!(ModeFlags & ModeFkiss)) return;
  if (EventDepth >= MaxEventNesting) {
    RuntimeMessage(std::string("events nested too deeply; ") + KeywordOfEvent(code) + " not run");
    return;
  }
  if (code == EventAlarm) {
    // Handlers are keyed by the alarm's row, while callers pass its number; a number without a row
    // raises nothing.
    argument = AlarmRowOfNumberIfAny(argument);
    if (argument < 0) return;
  }
  auto found = HandlerTable.find(EventKey(code, argument));
  if (found == HandlerTable.end() || found->second.empty()) return;
  RunHandlerList(found->second, code, argument);
}

void RaiseAlarm(int32_t row) {
  if (!(ModeFlags & ModeFkiss)) return;
  auto found = HandlerTable.find(EventKey(EventAlarm, row));
  if (found == HandlerTable.end() || found->second.empty()) {
    // RunHandlerList, which normally clears this, is not reached; left set, it would make the next
    // outermost event keep this alarm's BaseTime.
    AlarmBasePreset = false;
    return;
  }
  if (EventDepth >= MaxEventNesting) {
    RuntimeMessage("events nested too deeply; alarm not run");
    return;
  }
  RunHandlerList(found->second, EventAlarm, row);
}

void RaiseHandler(uint16_t code, uint32_t handler, int32_t argument) {
  if (!(ModeFlags & ModeFkiss)) return;
  if (EventDepth >= MaxEventNesting) {
    RuntimeMessage(std::string("events nested too deeply; ") + KeywordOfEvent(code) + " not run");
    return;
  }
  const std::vector<uint32_t> one{handler};
  RunHandlerList(one, code, argument);
}

void RaiseObjectEvent(uint16_t code, uint16_t slot) {
  if (!(ModeFlags & ModeFkiss) || !CelTable) return;
  std::vector<uint32_t> handlers;
  for (int j = 1; j < CelCount; ++j) {
    if (CelTable[j].object != slot) continue;
    auto found = HandlerTable.find(EventKey(code, j));
    if (found == HandlerTable.end()) continue;
    handlers.insert(handlers.end(), found->second.begin(), found->second.end());
  }
  if (handlers.empty()) return;
  // A handler registered for several cels of the object is found once per cel. Sorting brings the
  // copies together so that it runs once, in ascending handler index.
  std::sort(handlers.begin(), handlers.end());
  handlers.erase(std::unique(handlers.begin(), handlers.end()), handlers.end());
  if (EventDepth >= MaxEventNesting) {
    RuntimeMessage(std::string("events nested too deeply; ") + KeywordOfEvent(code) + " not run");
    return;
  }
  RunHandlerList(handlers, code, 0);
}

bool InEndHandler() { return InEndEvent; }

void FlushRedraw() {
  if (InInitialize) return;
  // Covers the frames of all running events, outermost first. Their marks are cleared, so each
  // event's own end draws only what changes afterwards.
  for (EventFrame& f : EventFrames)
    if (f.code != EventInitialize) RedrawChanges(f);
}

// The area goes to the innermost running event. It is taken from the object's position in the
// current set at the time of the call.
void ExtendChangedByCel(uint16_t cel) {
  if (EventFrames.empty() || cel >= CelCount) return;
  const CelRecord& c = CelTable[cel];
  if (c.object >= ObjectCount) return;
  const ObjectRecord& o = ObjectTable[c.object];
  int32_t left = o.x[CurrentSet] + c.xOffset, top = o.y[CurrentSet] + c.yOffset;
  Extend(EventFrames.back().changed, left, top, left + c.width - 1, top + c.height - 1);
}

void ExtendChangedByObject(uint16_t slot) {
  if (EventFrames.empty() || slot >= ObjectCount) return;
  const ObjectRecord& o = ObjectTable[slot];
  int32_t x = o.x[CurrentSet], y = o.y[CurrentSet];
  Extend(EventFrames.back().changed, x, y, x + o.width - 1, y + o.height - 1);
}

// Reads the position as it stands now, so it has to be called before the object is moved, and
// ExtendChangedByObject after.
void ExtendVacatedByObject(uint16_t slot) {
  if (EventFrames.empty() || slot >= ObjectCount) return;
  const ObjectRecord& o = ObjectTable[slot];
  int32_t x = o.x[CurrentSet], y = o.y[CurrentSet];
  Extend(EventFrames.back().vacated, x, y, x + o.width - 1, y + o.height - 1);
}
