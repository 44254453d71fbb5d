/*
 * Defines the shared machine settings; VmInit assigns the same literal defaults again, so change
 * both together.
 */
#include "platform/common/vm_settings.h"

int VmFarBudgetBlocks = 10;
int VmFailAllocationIn = 0;
long VmDosWriteRoom = -1;
VmEmsAnswers VmEmsSettings;
VmCrtAnswers VmCrtSettings;
std::vector<std::string> VmCrtCallLog;
// Room for seven characters and the terminator.
char VmSoundCard[8] = "wss";
bool VmKeepSoundOutput = false;
std::vector<int16_t> VmSoundOutput;
VmChildAnswers VmChildSettings;
