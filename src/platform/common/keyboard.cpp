// The keyboard buffer as DOS reads it, and the end of the program: a close
// of the window (or the script's quit) that the program takes as a request
// while it has something to ask first, and otherwise ends it at once; once
// ended, the keyboard answers ESC from then on.
#include <deque>
#include <string>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/machine.h"
#include "platform/pc98.h"

namespace {

constexpr int Escape = 27;
std::deque<int> keyBuffer;
bool quitRequested = false;
bool closeRequested = false;
bool closeAsks = false;
std::deque<std::string> droppedFiles;

}  // namespace

void VmResetKeyboard() {
  keyBuffer.clear();
  quitRequested = false;
  closeRequested = false;
  closeAsks = false;
  droppedFiles.clear();
}

void VmKeyPush(int code) { keyBuffer.push_back(code); }
void VmRequestQuit() {
  if (closeAsks && !quitRequested)
    closeRequested = true;
  else
    quitRequested = true;
}
void VmEndProgram() { quitRequested = true; }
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

void MachineSetCloseAsks(bool asks) { closeAsks = asks; }

bool MachineTakeCloseRequest() {
  bool requested = closeRequested;
  closeRequested = false;
  return requested;
}

void MachineEndProgram() { VmEndProgram(); }

void VmDropFile(const std::string& path) { droppedFiles.push_back(path); }

bool MachineTakeDroppedFile(std::string& path) {
  if (droppedFiles.empty()) return false;
  path = droppedFiles.front();
  droppedFiles.pop_front();
  return true;
}
