// The controls of the fake machine: each one sets a device's answer or
// feeds it input, so that a test can reach every hardware-facing path.
#include "platform/fake/fake.h"

#include <cstring>

#include "platform/common/vm.h"
#include "platform/common/vm_settings.h"
#include "platform/common/vm_devices.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/fake/fake_state.h"

void FakeReset() {
  VmInit();
  // The tests' machine does not follow the environment of the test run.
  VmEmsSettings.poolPages = 8192;
  strcpy(VmSoundCard, "none");
  VmKeepSoundOutput = true;
  VmCrtSettings.logCalls = true;
  FakePendingMs = 0;
  FakeIdleWaits = 0;
  FakeTitleText = "Pupaloo";
  FakeWakeAfterMs = MachineNoDeadline;
  FakeGaveUpWaiting = false;
  ConsoleCapture(false);
}

void FakeSetFarBudget(int blocks) { VmFarBudgetBlocks = blocks; }
void FakeFailAllocation(int nth) { VmFailAllocationIn = nth > 0 ? nth : 0; }

void FakeFailWritesAfter(long bytes) { VmDosWriteRoom = bytes < 0 ? -1 : bytes; }
long FakeWriteRoom() { return VmDosWriteRoom; }

void FakeSetEmsPages(int pages) { VmEmsSettings.poolPages = pages; }
void FakeSetEmsDeviceName(const char name[8]) { memcpy(VmEmsSettings.deviceName, name, 8); }
void FakeSetEmsStatus(uint8_t ah) { VmEmsSettings.status = ah; }
void FakeSetEmsVersion(uint8_t al) { VmEmsSettings.version = al; }
void FakeSetEmsFrameStatus(uint8_t ah) { VmEmsSettings.frameStatus = ah; }
void FakeSetEmsMappablePages(uint16_t count) { VmEmsSettings.mappablePages = count; }

// The start-up word is what the BIOS reports before the program changes the
// mode, so setting it also puts the CRT in that mode.
void FakeSetStartupDisplayMode(uint16_t word) {
  VmCrtSettings.startupMode = word;
  VmResetCrtMode();
}
void FakeRefuseDisplayMode(uint16_t word) { VmCrtSettings.refusedModes.insert(word); }
void FakeSetCrtExtension(bool present, uint8_t saved1, uint8_t saved2) {
  VmCrtSettings.extensionPresent = present;
  VmCrtSettings.extensionSaved[0] = saved1;
  VmCrtSettings.extensionSaved[1] = saved2;
}

std::vector<std::string> FakeCrtCalls() {
  std::vector<std::string> calls;
  calls.swap(VmCrtCallLog);
  return calls;
}

bool FakeGraphicsShown() { return VmGraphicsVisible(); }

void FakeMouseMove(int dx, int dy) {
  FakeIdleWaits = 0;
  VmMouseCounts(dx, dy);
}
void FakeMouseButtons(bool left, bool right) {
  FakeIdleWaits = 0;
  VmMouseButtons(left, right);
}
void FakePushKey(int code) {
  FakeIdleWaits = 0;
  VmKeyPush(code);
}
void FakeHoldKey(int which, bool held) {
  FakeIdleWaits = 0;
  VmKeyHold(which, held);
}
void FakeRequestQuit() { VmRequestQuit(); }
bool FakeIdleLimitReached() { return FakeGaveUpWaiting; }

void FakeAdvanceClock(uint32_t ms) {
  FakeIdleWaits = 0;
  FakePendingMs += ms;
}

void FakeSetSoundCard(const char* card) {
  strncpy(VmSoundCard, card, sizeof VmSoundCard - 1);
  VmSoundCard[sizeof VmSoundCard - 1] = '\0';
}

std::vector<int16_t> FakeSoundOutput() {
  std::vector<int16_t> samples;
  samples.swap(VmSoundOutput);
  return samples;
}

void FakeAnswerChildren(int status) {
  VmChildSettings.answering = true;
  VmChildSettings.status = status;
}

std::vector<FakeChild> FakeChildren() {
  std::vector<FakeChild> children;
  for (const VmChildRecord& r : VmChildSettings.log) children.push_back({r.words, r.directory, r.graphicsShown});
  VmChildSettings.log.clear();
  return children;
}
