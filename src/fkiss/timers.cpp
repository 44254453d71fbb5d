// The alarms, fired by due time on the engine's millisecond clock, and the
// 1 ms tick on the system timer that drives the clock.
#include <algorithm>

#include "fkiss/fkiss_internal.h"
#include "platform/machine.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound.h"

namespace {

constexpr uint8_t TimerVector = 0x08;
constexpr int64_t MaxBacklog = 30000;

void TickHandler(Regs&) {
  ++TickCount;
  EndOfInterrupt(false);
}

// Numbers first in ascending order, then names in order of appearance.
bool KeyBefore(const AlarmRow& a, const AlarmRow& b) {
  if (a.isName != b.isName) return !a.isName;
  return a.isName ? a.nameOrder < b.nameOrder : a.number < b.number;
}

bool Stale(const QueueEntry& e) {
  const AlarmRow& a = AlarmTable[size_t(e.row)];
  return !a.armed || a.armOrder != e.armOrder;
}

void DropStale() {
  while (!PendingAlarms.empty() && Stale(PendingAlarms.top())) PendingAlarms.pop();
}

// Re-armings leave stale entries behind; when they outnumber the live ones
// the queue is built again from the table.
void CompactQueue() {
  if (PendingAlarms.size() < 4096 || PendingAlarms.size() < 4 * AlarmTable.size()) return;
  AlarmQueue fresh;
  for (size_t r = 0; r < AlarmTable.size(); ++r)
    if (AlarmTable[r].armed) fresh.push({AlarmTable[r].due, AlarmTable[r].armOrder, int32_t(r)});
  PendingAlarms.swap(fresh);
}

}  // namespace

bool AlarmLater::operator()(const QueueEntry& a, const QueueEntry& b) const {
  if (a.due != b.due) return a.due > b.due;
  return KeyBefore(AlarmTable[size_t(b.row)], AlarmTable[size_t(a.row)]);
}

void ArmAlarmAt(int32_t row, int64_t due) {
  AlarmRow& a = AlarmTable[size_t(row)];
  a.armed = true;
  a.due = due;
  a.armOrder = ArmCounter++;
  CompactQueue();
  PendingAlarms.push({due, a.armOrder, row});
}

void StopAlarm(int32_t row) { AlarmTable[size_t(row)].armed = false; }

void ArmAlarm(int32_t row, int64_t delay) {
  if (delay == 0) StopAlarm(row);
  else ArmAlarmAt(row, BaseTime + delay);
}

void AdvanceTimers() {
  if (!(ModeFlags & ModeFkiss)) return;
  PollSound();
  FkissClock += TickCount;
  TickCount = 0;
  const int64_t oldest = FkissClock - MaxBacklog;
  const uint64_t armedBefore = ArmCounter;
  std::vector<QueueEntry> waiting;  // armed during this call: fired by a later one
  while (!PendingAlarms.empty() && PendingAlarms.top().due <= FkissClock) {
    QueueEntry e = PendingAlarms.top();
    PendingAlarms.pop();
    if (Stale(e)) continue;
    if (e.armOrder >= armedBefore) {
      waiting.push_back(e);
      continue;
    }
    AlarmTable[size_t(e.row)].armed = false;
    BaseTime = std::max(e.due, oldest);
    AlarmBasePreset = EventDepth == 0;
    RaiseAlarm(e.row);
    AlarmBasePreset = false;
    PollSound();
  }
  for (const QueueEntry& e : waiting) PendingAlarms.push(e);
  PollSound();
  MachineWakeAfter(NextTimerDeadline());
}

// Counted from the ticks not yet served: an alarm whose time has come but
// that waits for the next call is due now (0).
uint32_t NextTimerDeadline() {
  if (!(ModeFlags & ModeFkiss)) return MachineNoDeadline;
  DropStale();
  if (PendingAlarms.empty()) return MachineNoDeadline;
  int64_t left = PendingAlarms.top().due - (FkissClock + int64_t(TickCount));
  if (left < 0) return 0;
  return left >= int64_t(MachineNoDeadline) ? MachineNoDeadline - 1 : uint32_t(left);
}

// A saved vector counts only while vector 08h still holds the tick handler:
// when the machine was put back to its start meanwhile, the saved one is
// stale and the handler is hooked afresh.
void InstallTickTimer() {
  if (!(ModeFlags & ModeFkiss)) return;
  if (SavedTimerVector && GetVector(TimerVector) == TickHandler) return;
  SavedTimerVector = GetVector(TimerVector);
  SetVector(TimerVector, TickHandler);
  uint16_t count = (BiosByte(0x0501) & 0x80) ? 1997 : 2458;
  PortOut(TimerControlPort, 0x36);
  PortOut(WaitPort, 0);
  PortOut(TimerCounter0Port, uint8_t(count));
  PortOut(WaitPort, 0);
  PortOut(TimerCounter0Port, uint8_t(count >> 8));
}

// Only the ticks are cleared: the clock and the alarms' due times stay, so
// alarms keep their rhythm across a child program.
void StartTickTimer() {
  if (!(ModeFlags & ModeFkiss)) return;
  PortOut(MasterMaskPort, uint8_t(PortIn(MasterMaskPort) & ~1));
  EndOfInterrupt(false);
  TickCount = 0;
}

// Unhooks whenever a vector is saved, even after the script was switched off
// (the script ran out of room after FkissInit installed the tick): the
// handler must never stay in the vector table past the program's exit.
void RemoveTickTimer() {
  if (!SavedTimerVector) return;
  DisableInterrupts();
  PortOut(MasterMaskPort, uint8_t(PortIn(MasterMaskPort) | 1));
  EnableInterrupts();
  SetVector(TimerVector, SavedTimerVector);
  SavedTimerVector = nullptr;
}

void ClearTicks() { TickCount = 0; }
