// State shared by the fake machine's files.
#pragma once
#include <cstdint>
#include <string>

extern uint32_t FakePendingMs;     // clock advanced by the test, not yet delivered
extern long FakeIdleWaits;         // MachineWait calls since the last input
extern std::string FakeTitleText;  // MachineSetTitle's last text
extern uint32_t FakeWakeAfterMs;   // what MachineWakeAfter was last told
extern bool FakeGaveUpWaiting;     // the idle limit closed the window
