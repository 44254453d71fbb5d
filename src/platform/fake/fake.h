// Controls of the fake build, for tests. The file system stays real; every
// other service of the machine is set by the test.
//
// MachinePoll and MachineWait deliver the interrupts due to what the test
// fed in (clock, mouse) and never sleep. A loop that keeps waiting with
// nothing to deliver and no key waiting (20000 MachineWait calls in a row)
// ends the program instead of hanging the test: ReadKey then answers ESC
// and the modal loops end. FakeRequestQuit is a close of the window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Everything back to the machine's defaults: the EMS pool of 8192 pages and
// its answers, a far-heap budget of ten blocks, no failing allocation, the
// BIOS answers of a PC-9821 started in 310Ch, no keys, no mouse movement,
// the clock at 0, sound card "none", the console not captured.
void FakeReset();

// Memory.
void FakeSetFarBudget(int blocks);  // how many 65000-byte blocks FarAlloc may hand out
void FakeFailAllocation(int nth);   // the nth MemAlloc from now fails (1 = the next); 0 = none

// Disk: DosWrite writes at most `bytes` more bytes and then fails, as a
// disk that fills up does (what fits is written, the file is marked
// failed); -1, as after FakeReset, never fails.
void FakeFailWritesAfter(long bytes);
long FakeWriteRoom();  // bytes left before that; -1 = no limit

// Expanded memory.
void FakeSetEmsPages(int pages);  // pool size (takes effect on an empty pool)
void FakeSetEmsDeviceName(const char name[8]);
void FakeSetEmsStatus(uint8_t ah);             // answer of 40h
void FakeSetEmsVersion(uint8_t al);            // answer of 46h
void FakeSetEmsFrameStatus(uint8_t ah);        // answer of 41h
void FakeSetEmsMappablePages(uint16_t count);  // answer of 5801h

// CRT BIOS.
void FakeSetStartupDisplayMode(uint16_t word);  // what 31h reports before any change
void FakeRefuseDisplayMode(uint16_t word);      // 30h refuses this word
void FakeSetCrtExtension(bool present, uint8_t saved1, uint8_t saved2);
// Every INT 18h call made, as "AH=xx AL=xx BX=xxxx CX=xxxx DX=xxxx", oldest first; cleared on read.
std::vector<std::string> FakeCrtCalls();
bool FakeGraphicsShown();  // graphics display on and text off

// Input.
void FakeMouseMove(int dx, int dy);  // movement counts for the bus mouse
void FakeMouseButtons(bool left, bool right);
void FakePushKey(int code);              // a character code into the keyboard buffer
void FakeHoldKey(int which, bool held);  // 1 ROLL UP, 2 ROLL DOWN, 3 SHIFT
void FakeRequestQuit();
std::string FakeTitle();  // the window title the program set
// True once the machine closed the window itself because nothing happened
// (see above): a loop that ended only through it ignored what it was sent.
bool FakeIdleLimitReached();

// Clock: milliseconds that MachinePoll will find elapsed.
void FakeAdvanceClock(uint32_t ms);
// The deadline the program last named with MachineWakeAfter
// (MachineNoDeadline after FakeReset).
uint32_t FakeWakeAfter();

// Sound: "none", "86" or "wss"; what the card played, as the bytes the
// virtual card turned into host samples (signed 16-bit stereo).
void FakeSetSoundCard(const char* card);
std::vector<int16_t> FakeSoundOutput();  // and clears it

// Child programs: from FakeAnswerChildren on, a program, batch file or shell
// command run for the user is not started but recorded, and answers
// `status` (FakeReset starts them for real again). The record holds the
// argument vector (words[0] the program; for a batch file the interpreter,
// then the file), the current directory while it ran, and whether the
// graphics were on the screen meanwhile. The archivers always run.
struct FakeChild {
  std::vector<std::string> words;
  std::string directory;
  bool graphicsShown;
};
void FakeAnswerChildren(int status);
std::vector<FakeChild> FakeChildren();  // and clears them
