// Machine settings shared by the virtual devices and the fake controls:
// what the machine is (pool size, sound card) and the answers that a test
// may change. VmInit puts every one of them back to the start-up value.
// Only files of src/platform include this header.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Far-heap budget in blocks: each FarAlloc of at most 65000 bytes takes one,
// FarFree gives it back. Ten lets all the scratch buffers in.
extern int VmFarBudgetBlocks;

// 0 = no allocation fails. When above 0, every MemAlloc counts it down and
// the one that brings it to 0 fails, so each "Not enough memory" path can be
// reached by a test.
extern int VmFailAllocationIn;

// -1 = the disk never fills. From 0 up, how many more bytes DosWrite may
// write: a write that needs more writes what fits and fails, as on a disk
// that has just filled, so that every byte of a save can be the one lost.
extern long VmDosWriteRoom;

// The expanded-memory manager's identity and the answers of its checks.
struct VmEmsAnswers {
  int poolPages = 8192;  // wanted pool size; applied while no handle is open
  char deviceName[8] = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};
  uint8_t status = 0;          // 40h
  uint8_t version = 0x40;      // 46h
  uint8_t frameStatus = 0;     // 41h
  uint16_t mappablePages = 4;  // 5801h
};
extern VmEmsAnswers VmEmsSettings;

// The CRT BIOS: the mode word it starts in, words it refuses, the resident
// extension, and whether calls are logged (the fake build reads the log).
struct VmCrtAnswers {
  uint16_t startupMode = 0x310C;
  std::set<uint16_t> refusedModes;
  bool extensionPresent = false;
  uint8_t extensionSaved[2] = {0, 0};
  bool logCalls = false;
};
extern VmCrtAnswers VmCrtSettings;
// "AH=xx AL=xx BX=xxxx CX=xxxx DX=xxxx" per call, as the registers came in.
extern std::vector<std::string> VmCrtCallLog;

// The sound card installed: "none", "86" or "wss" (PUPALO_SOUND). The
// virtual cards append what they play here as signed 16-bit stereo samples
// while VmKeepSoundOutput is set (the fake build sets it).
extern char VmSoundCard[8];
extern bool VmKeepSoundOutput;
extern std::vector<int16_t> VmSoundOutput;

// Child programs. While `answering` is set (the fake build's recorder) a
// program, batch file or shell command the program runs for the user is not
// started: it is recorded (what would have run, the current directory, and
// whether the graphics were on the screen meanwhile) and answers `status`.
// The program's own helpers (the archivers) always run.
struct VmChildRecord {
  std::vector<std::string> words;  // argv as it would have been, words[0] the program
  std::string directory;
  bool graphicsShown;
};
struct VmChildAnswers {
  bool answering = false;
  int status = 0;
  std::vector<VmChildRecord> log;
};
extern VmChildAnswers VmChildSettings;
