// Running a compiled action list when its event is raised, and showing what
// the actions changed with at most two redraws.
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "ui/ui.h"

const FkissServiceRecord FkissDefaultServices = {RedrawRect, SwitchSet, SwitchPalette,
                                                 RunActionCommand, PlayWav, IsWavName};
FkissServiceRecord FkissServices = FkissDefaultServices;

namespace {

struct EventRect {
  int16_t left, top, right, bottom;
};

// What one call of RaiseEvent carries; nested calls each have their own.
struct EventRun {
  EventRect changed, vacated;
  int16_t lateness;
};

int nestingDepth = 0;
// Set when the nesting limit is reached: every list of the chain stops, so a
// set list that switches to its own set (even twice in one list) ends soon.
bool nestingStopped = false;

uint16_t Word(int p) { return uint16_t(MacroSpace[p] | (MacroSpace[p + 1] << 8)); }

void Extend(EventRect& r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (left < r.left) r.left = left;
  if (top < r.top) r.top = top;
  if (right > r.right) r.right = right;
  if (bottom > r.bottom) r.bottom = bottom;
  if (r.left < ViewOrigin.x) r.left = ViewOrigin.x;
  if (r.top < ViewOrigin.y) r.top = ViewOrigin.y;
  uint16_t xEnd = uint16_t(ViewOrigin.x + SetWidth);
  uint16_t yEnd = uint16_t(ViewOrigin.y + SetHeight);
  if (uint16_t(r.right) >= xEnd) r.right = int16_t(xEnd - 1);
  if (uint16_t(r.bottom) >= yEnd) r.bottom = int16_t(yEnd - 1);
}

void ExtendByCel(EventRect& r, uint16_t cel) {
  const CelRecord& c = CelTable[cel];
  if (c.object >= ObjectCount) return;
  const ObjectRecord& o = ObjectTable[c.object];
  int16_t left = int16_t(o.x[CurrentSet] + c.xOffset);
  int16_t top = int16_t(o.y[CurrentSet] + c.yOffset);
  Extend(r, left, top, int16_t(left + c.width - 1), int16_t(top + c.height - 1));
}

void ExtendByObject(EventRect& r, uint16_t slot) {
  const ObjectRecord& o = ObjectTable[slot];
  int16_t x = o.x[CurrentSet], y = o.y[CurrentSet];
  Extend(r, x, y, int16_t(x + o.width - 1), int16_t(y + o.height - 1));
}

// The far-edge tests are made in plain signed arithmetic: an object partly
// off the near edge that moves a little towards the far edge stays where the
// move puts it instead of jumping to the far edge.
void MoveObject(uint16_t slot, int16_t dx, int16_t dy) {
  ObjectRecord& o = ObjectTable[slot];
  int x = o.x[CurrentSet], y = o.y[CurrentSet];
  int xEnd = ViewOrigin.x + SetWidth, yEnd = ViewOrigin.y + SetHeight;
  if (dx > 0) x = x + dx + o.width >= xEnd ? xEnd - o.width : x + dx;
  else if (dx < 0) x = x + dx < ViewOrigin.x ? ViewOrigin.x : x + dx;
  if (dy > 0) y = y + dy + o.height > yEnd ? yEnd - o.height : y + dy;
  else if (dy < 0) y = y + dy < ViewOrigin.y ? ViewOrigin.y : y + dy;
  o.x[CurrentSet] = int16_t(x);
  o.y[CurrentSet] = int16_t(y);
}

// A zero value (the base of RANDOMTIMER) stops the timer; any other is
// armed with the lateness of the alarm being served.
void ArmTimer(uint8_t timer, int16_t value, int16_t offset, int16_t lateness) {
  if (timer >= TimerCount) return;
  TimerTable[timer] = value == 0 ? TimerIdle : int16_t(value + offset + lateness);
}

void RunCommandLine(const std::string& line, int keepScreen, const std::string& shown) {
  if (FkissServices.runCommand(SetDirectory, line, keepScreen, 1, 0) != 0)
    ConsolePrintf(StdOut, "%s\n", shown.c_str());
}

// The sound name comes from the set, so it is quoted for the shell; the
// line printed on failure is the one the user would recognise.
void PlaySound(const char* stored) {
  std::string name(stored, std::strcspn(stored, " \t\n\v\f\r"));
  if (WavEnabled == 1 && FkissServices.isWavName(name)) {
    FkissServices.playWav(name);
    return;
  }
  RunCommandLine(PcmPlayer + " " + DosShellQuote(name), 1, PcmPlayer + " " + name);
}

// Bytes each action occupies after its code; strings are measured apart.
constexpr int OperandBytes[] = {0, -1, 3, 5, -1, -1, 4, 2, 4, 6, 1, 1};

// Executes the action at p; returns the offset behind it, or -1 when the
// byte there is no action (or the action runs past the space).
int RunAction(int p, EventRun& run) {
  uint8_t code = MacroSpace[p];
  if (code < ActionNop || code > ActionChangeCol) return -1;
  int operands = OperandBytes[code - ActionNop];
  const char* text = reinterpret_cast<const char*>(MacroSpace + p + 1);
  if (operands < 0) {
    const void* nul = std::memchr(text, 0, size_t(MacroSpaceBytes - p - 1));
    if (!nul) return -1;
    operands = int(static_cast<const char*>(nul) - text) + 1;
  } else if (p + 1 + operands > MacroSpaceBytes) {
    return -1;
  }
  int q = p + 1;
  switch (code) {
    case ActionNop:
      break;
    case ActionDebug:
      ConsolePrintf(StdOut, "%s\n", text);
      break;
    case ActionTimer:
      ArmTimer(MacroSpace[q], int16_t(Word(q + 1)), 0, run.lateness);
      break;
    case ActionRandomTimer: {
      int range = int16_t(Word(q + 3));
      if (range == 0) range = 1;
      ArmTimer(MacroSpace[q], int16_t(Word(q + 1)), int16_t(RandomNext() % range), run.lateness);
      break;
    }
    case ActionShell:
      RunCommandLine(text, 0, text);
      break;
    case ActionSound:
      PlaySound(text);
      break;
    case ActionMap:
    case ActionUnmap:
    case ActionAltMap: {
      uint16_t cel = Word(q);
      if (cel >= CelCount) break;
      uint16_t& sets = CelTable[cel].sets;
      if (code == ActionMap) sets = Word(q + 2);
      else if (code == ActionUnmap) sets = 0;
      else sets = uint16_t(~sets & Word(q + 2));
      ExtendByCel(run.changed, cel);
      break;
    }
    case ActionMove: {
      uint16_t slot = Word(q);
      if (slot >= ObjectCount) break;
      ExtendByObject(run.vacated, slot);
      MoveObject(slot, int16_t(Word(q + 2)), int16_t(Word(q + 4)));
      ExtendByObject(run.changed, slot);
      break;
    }
    case ActionChangeSet:
      FkissServices.switchSet(MacroSpace[q]);
      break;
    case ActionChangeCol:
      FkissServices.switchPalette(MacroSpace[q]);
      break;
  }
  return q + operands;
}

bool Touched(const EventRect& r) { return r.right != 0; }

// Clipping can leave a touched rectangle empty (a cel just outside the near
// edges); there is nothing of it to show, and a negative size is no request.
void Redraw(const EventRect& r) {
  if (r.right < r.left || r.bottom < r.top) return;
  FkissServices.redrawRect(r.left, r.top, int16_t(r.right - r.left + 1), int16_t(r.bottom - r.top + 1));
}

void RedrawChanges(const EventRun& run) {
  const EventRect& c = run.changed;
  const EventRect& v = run.vacated;
  if (Touched(c) && Touched(v)) {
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
  } else if (Touched(c)) {
    Redraw(c);
  } else if (Touched(v)) {
    Redraw(v);
  }
}

// The slot of an event instance, or -1 for an argument outside the table.
int32_t SlotOf(uint16_t code, uint16_t argument) {
  if (code <= EventEnd) return code;
  if (code == EventAlarm) return argument < TimerCount ? EventAlarm + argument : -1;
  if (code == EventSet || code == EventCol) return argument <= 9 ? code + argument : -1;
  if (code < PerCelEventBase || code > PerCelEventBase + 12) return -1;
  if (argument == 0 || argument >= CelCount) return -1;
  int32_t slot = PerCelEventBase + int32_t(code - PerCelEventBase) * CelCount + argument;
  return slot < EventSlotCount ? slot : -1;
}

}  // namespace

void RaiseEvent(uint16_t code, uint16_t argument) {
  if (!(ModeFlags & ModeFkiss) || !MacroSpace || !EventSlotTable || nestingStopped) return;
  if (nestingDepth >= MaxEventNesting) {
    ConsoleWrite(StdOut, "\aFKiSS events nested too deeply\n");
    nestingStopped = true;
    return;
  }
  EventRun run = {{int16_t(ScreenWidth), int16_t(ScreenHeight), 0, 0},
                  {int16_t(ScreenWidth), int16_t(ScreenHeight), 0, 0}, 0};
  int32_t slot = SlotOf(code, argument);
  if (slot < 0) return;
  if (code == EventAlarm) {
    run.lateness = TimerTable[argument];
    TimerTable[argument] = TimerIdle;
  }
  ++nestingDepth;
  int p = EventSlotTable[slot];
  bool broken = false;
  while (p < MacroSpaceBytes && MacroSpace[p] != EndOfList && !nestingStopped) {
    PollSound();
    p = RunAction(p, run);
    if (p < 0) {
      broken = true;
      break;
    }
  }
  if (--nestingDepth == 0) nestingStopped = false;
  if (broken) {
    ConsoleWrite(StdOut, "\aMacroError\n\n");
    return;
  }
  if (code == EventInitialize) return;
  RedrawChanges(run);
}
