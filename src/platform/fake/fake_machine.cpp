// The machine of the unit tests: no window, no sleeping, a clock that moves
// only when the test says so (FakeAdvanceClock) or an input script waits.
#include <cstdio>
#include <cstdlib>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_state.h"
#include "platform/machine.h"
#include "platform/pc98.h"

namespace {

// A test whose loop waits for input that never comes would hang; after this
// many waits in a row with nothing to deliver and no key waiting the machine
// ends the program (as a close of the window does when there is nothing to
// ask), and the loop ends through its normal way out.
constexpr long IdleWaitLimit = 20000;

bool Deliver() {
  uint32_t ms = FakePendingMs;
  FakePendingMs = 0;
  return VmDeliverInterrupts(ms) || ms != 0;
}

}  // namespace

uint32_t FakePendingMs = 0;
long FakeIdleWaits = 0;
bool FakeGaveUpWaiting = false;
uint32_t FakeWakeAfterMs = MachineNoDeadline;

uint32_t FakeWakeAfter() { return FakeWakeAfterMs; }

void MachineWakeAfter(uint32_t ms) { FakeWakeAfterMs = ms; }

bool MachineStart(int, char**) {
  FakeReset();
  const char* script = getenv("PUPALO_SCRIPT");
  if (script && *script && !ScriptLoad(script)) return false;
  return true;
}

void MachineStop() {}

void MachineShowFailure(const std::string&) {}

void MachinePoll() { Deliver(); }

void MachineWait() {
  if (ScriptActive()) FakePendingMs += ScriptTurn();
  bool busy = Deliver() || !VmKeyBufferEmpty() || VmQuitRequested();
  if (busy) {
    FakeIdleWaits = 0;
  } else if (++FakeIdleWaits >= IdleWaitLimit) {
    fprintf(stderr, "fake machine: %ld waits without input, closing the window\n", FakeIdleWaits);
    FakeIdleWaits = 0;
    FakeGaveUpWaiting = true;
    VmEndProgram();
  }
}

bool MachineQuitRequested() { return VmQuitRequested(); }

bool MachineScripted() { return ScriptActive(); }

std::string FakeTitleText;
void MachineSetTitle(const std::string& text) { FakeTitleText = text; }
std::string FakeTitle() { return FakeTitleText; }

void MouseSyncPosition(int x, int y) { VmNoteProgramPointer(x, y); }
