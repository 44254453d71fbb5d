// The alarm timers and the 1 ms tick on the system timer that drives them.
#include "fkiss/fkiss.h"
#include "platform/machine.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound.h"

namespace {

constexpr uint8_t TimerVector = 0x08;
constexpr uint16_t PicCommand = 0x00, PicMask = 0x02, EndOfInterrupt = 0x20;
constexpr uint16_t TimerControl = 0x77, TimerCounter0 = 0x71, IoWait = 0x5F;
constexpr uint16_t MaxBacklog = 30000;

InterruptHandler savedTimerVector = nullptr;

void TickHandler(Regs&) {
  ++TickCount;
  PortOut(PicCommand, EndOfInterrupt);
}

}  // namespace

// One call serves only the timers due first (the timer numbered HighestTimer
// excepted, which may fire late); the rest of the elapsed time waits in
// TickCount for the following calls.
void AdvanceTimers() {
  if (!(ModeFlags & ModeFkiss)) return;
  PollSound();
  // Above 32767 the signed step would run time backwards; such a backlog is
  // forgotten as any beyond 30 s is.
  if (TickCount > 0x7FFF) TickCount = MaxBacklog;
  int16_t m = 0x7FFF;
  for (int t = 0; t < HighestTimer && t < TimerCount; ++t)
    if (TimerTable[t] != TimerIdle && TimerTable[t] < m) m = TimerTable[t];
  int16_t step = int16_t(TickCount) <= m ? int16_t(TickCount) : m;
  TickCount = uint16_t(TickCount - step);

  bool fired[TimerCount] = {};
  for (int t = 0; t <= HighestTimer && t < TimerCount; ++t) {
    if (TimerTable[t] == TimerIdle) continue;
    TimerTable[t] = int16_t(TimerTable[t] - step);
    if (TimerTable[t] <= 0) fired[t] = true;
  }
  for (int t = 0; t <= HighestTimer && t < TimerCount; ++t) {
    if (!fired[t] || TimerTable[t] == TimerIdle) continue;
    RaiseEvent(EventAlarm, uint16_t(t));
    PollSound();
  }
  if (TickCount > MaxBacklog) TickCount = MaxBacklog;
  PollSound();
  MachineWakeAfter(NextTimerDeadline());
}

// Counted from the ticks not yet served: a timer whose time has come but
// that waits for the next call is due now (0).
uint32_t NextTimerDeadline() {
  if (!(ModeFlags & ModeFkiss)) return MachineNoDeadline;
  int32_t next = -1;
  for (int t = 0; t <= HighestTimer && t < TimerCount; ++t) {
    if (TimerTable[t] == TimerIdle) continue;
    int32_t left = int32_t(TimerTable[t]) - int32_t(TickCount);
    if (left < 0) left = 0;
    if (next < 0 || left < next) next = left;
  }
  return next < 0 ? MachineNoDeadline : uint32_t(next);
}

// A saved vector counts only while vector 08h still holds the tick handler:
// when the machine was put back to its start meanwhile, the saved one is
// stale and the handler is hooked afresh.
void InstallTickTimer() {
  if (!(ModeFlags & ModeFkiss)) return;
  if (savedTimerVector && GetVector(TimerVector) == TickHandler) return;
  savedTimerVector = GetVector(TimerVector);
  SetVector(TimerVector, TickHandler);
  uint16_t count = (BiosByte(0x0501) & 0x80) ? 1997 : 2458;
  PortOut(TimerControl, 0x36);
  PortOut(IoWait, 0);
  PortOut(TimerCounter0, uint8_t(count));
  PortOut(IoWait, 0);
  PortOut(TimerCounter0, uint8_t(count >> 8));
}

void StartTickTimer() {
  if (!(ModeFlags & ModeFkiss)) return;
  PortOut(PicMask, uint8_t(PortIn(PicMask) & ~1));
  PortOut(PicCommand, EndOfInterrupt);
  TickCount = 0;
}

// Unhooks whenever a vector is saved, even after the script was switched off
// (macro space ran out after FkissInit installed the tick): the handler must
// never stay in the vector table past the program's exit.
void RemoveTickTimer() {
  if (!savedTimerVector) return;
  DisableInterrupts();
  PortOut(PicMask, uint8_t(PortIn(PicMask) | 1));
  EnableInterrupts();
  SetVector(TimerVector, savedTimerVector);
  savedTimerVector = nullptr;
}

void ClearTicks() { TickCount = 0; }
