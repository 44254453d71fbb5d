// Entry of the program: the virtual machine around the main sequence.
#include "platform/console.h"
#include "platform/machine.h"
#include "startup/startup_internal.h"

int main(int argc, char** argv) {
  if (!MachineStart(argc, argv)) return 1;
  int status = MainSequence(argc, argv);
  if (status != 0) MachineShowFailure(ConsoleErrorText());
  MachineStop();
  return status;
}
