// The keyboard buffer as DOS reads it, and the end of the program: a close
// of the window (or the script's quit) that the program takes as a request
// while it has something to ask first, and otherwise ends it at once; once
// ended, the keyboard answers ESC from then on.
#include <signal.h>

#include <deque>
#include <string>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/machine.h"
#include "platform/pc98.h"

namespace {

std::deque<int> keyBuffer;
// Ctrl-C of the terminal closes too, from a signal handler.
volatile sig_atomic_t quitRequested = 0;
volatile sig_atomic_t closeRequested = 0;
volatile sig_atomic_t closeAsks = 0;
std::deque<std::string> droppedFiles;

}  // namespace

void VmResetKeyboard() {
  keyBuffer.clear();
  quitRequested = 0;
  closeRequested = 0;
  closeAsks = 0;
  droppedFiles.clear();
}

void VmKeyPush(int code) { keyBuffer.push_back(code); }
void VmRequestQuit() {
  if (closeAsks && !quitRequested)
    closeRequested = 1;
  else
    quitRequested = 1;
}
void VmEndProgram() { quitRequested = 1; }
bool VmQuitRequested() { return quitRequested != 0; }
bool VmKeyBufferEmpty() { return keyBuffer.empty(); }

bool KeyWaiting() {
  MachineWait();
  return quitRequested || !keyBuffer.empty();
}

int ReadKey() {
  while (!quitRequested && keyBuffer.empty()) MachineWait();
  if (quitRequested) return KeyEscCode;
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
