// State shared by the fake machine's files.
#pragma once
#include <cstdint>

extern uint32_t FakePendingMs;  // clock advanced by the test, not yet delivered
extern long FakeIdleWaits;      // MachineWait calls since the last input
extern uint32_t FakeWakeAfterMs;  // what MachineWakeAfter was last told
extern bool FakeGaveUpWaiting;  // the idle limit closed the window
