// The FKiSS event engine: what the other subsystems call.
#pragma once
#include <cstdint>

enum FkissEvent : uint16_t {
  EventInitialize = 0x000, EventBegin = 0x001, EventEnd = 0x002, EventAlarm = 0x003,
  EventSet = 0x102, EventCol = 0x10C,
  EventPress = 0x117, EventRelease = 0x118, EventCatch = 0x119, EventDrop = 0x11A,
  EventFixCatch = 0x11B, EventFixDrop = 0x11C, EventUnfix = 0x11D,
};

extern uint8_t WavEnabled;
extern uint16_t TickCount;

void FkissInit();
struct DosFile;
void ParseEventScript(DosFile* file);
void FkissRelease();

void RaiseEvent(uint16_t code, uint16_t argument);
void AdvanceTimers();
void InstallTickTimer();
void StartTickTimer();
void RemoveTickTimer();
void ClearTicks();
