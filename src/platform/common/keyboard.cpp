// The keyboard buffer as DOS reads it, and the quit request of the window
// or the script, which makes the keyboard answer ESC from then on.
#include <signal.h>

#include <deque>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/machine.h"
#include "platform/pc98.h"

namespace {

constexpr int Escape = 27;
std::deque<int> keyBuffer;
// Ctrl-C of the terminal asks too, from a signal handler.
volatile sig_atomic_t quitRequested = 0;

}  // namespace

void VmResetKeyboard() {
  keyBuffer.clear();
  quitRequested = 0;
}

void VmKeyPush(int code) { keyBuffer.push_back(code); }
void VmRequestQuit() { quitRequested = 1; }
bool VmQuitRequested() { return quitRequested != 0; }
bool VmKeyBufferEmpty() { return keyBuffer.empty(); }

bool KeyWaiting() {
  MachineWait();
  return quitRequested || !keyBuffer.empty();
}

int ReadKey() {
  while (!quitRequested && keyBuffer.empty()) MachineWait();
  if (quitRequested) return Escape;
  int code = keyBuffer.front();
  keyBuffer.pop_front();
  return code;
}
