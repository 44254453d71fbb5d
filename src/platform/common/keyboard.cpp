// The keyboard buffer as DOS reads it, and the quit request of the window
// or the script, which makes the keyboard answer ESC from then on.
#include <deque>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/machine.h"
#include "platform/pc98.h"

namespace {

constexpr int Escape = 27;
std::deque<int> keyBuffer;
bool quitRequested = false;

}  // namespace

void VmResetKeyboard() {
  keyBuffer.clear();
  quitRequested = false;
}

void VmKeyPush(int code) { keyBuffer.push_back(code); }
void VmRequestQuit() { quitRequested = true; }
bool VmQuitRequested() { return quitRequested; }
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
