#include "platform/common/vm_settings.h"

int VmFarBudgetBlocks = 10;
int VmFailAllocationIn = 0;
