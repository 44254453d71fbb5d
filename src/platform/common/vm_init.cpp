// The machine at power-on: every device back to its start-up state, with the
// settings read afresh from the environment.
#include <cstdlib>
#include <cstring>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/common/vm_settings.h"

namespace {

void ReadSoundSetting() {
  const char* card = getenv("PUPALO_SOUND");
  if (card && (!strcmp(card, "wss") || !strcmp(card, "86") || !strcmp(card, "none")))
    strcpy(VmSoundCard, card);
  else
    strcpy(VmSoundCard, "wss");
}

}  // namespace

void VmInit() {
  VmFarBudgetBlocks = 10;
  VmFailAllocationIn = 0;
  VmDosWriteRoom = -1;
  VmCrtSettings = VmCrtAnswers();
  VmChildSettings = VmChildAnswers();
  ReadSoundSetting();
  VmKeepSoundOutput = false;
  VmSoundOutput.clear();
  VmResetEms();
  VmResetVectors();
  VmResetPorts();
  VmResetCrt();
  VmResetVideo();
  VmResetMouse();
  VmResetKeyboard();
  VmResetAttachedDevices();
}
