// Memory: the far heap's budget of large blocks and the ordinary heap, each
// of which a test can make run out.
#include "platform/memory.h"

#include <cstdlib>

#include "platform/common/vm_settings.h"

namespace {
int farBlocksInUse = 0;
}

void* FarAlloc(size_t bytes) {
  if (bytes > 65536 || farBlocksInUse >= VmFarBudgetBlocks) return nullptr;
  void* block = std::malloc(bytes ? bytes : 1);
  if (block) ++farBlocksInUse;
  return block;
}

void FarFree(void* block) {
  if (!block) return;
  std::free(block);
  --farBlocksInUse;
}

void* MemAlloc(size_t bytes) {
  if (VmFailAllocationIn > 0 && --VmFailAllocationIn == 0) return nullptr;
  return std::malloc(bytes ? bytes : 1);
}

void MemFree(void* block) { std::free(block); }
