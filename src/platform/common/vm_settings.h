// Machine settings shared by the virtual devices and the fake controls.
// Only files of src/platform include this header.
#pragma once

// Far-heap budget in blocks: each FarAlloc of at most 65000 bytes takes one,
// FarFree gives it back. Ten lets all the scratch buffers in.
extern int VmFarBudgetBlocks;

// 0 = no allocation fails. When above 0, every MemAlloc counts it down and
// the one that brings it to 0 fails, so each "Not enough memory" path can be
// reached by a test.
extern int VmFailAllocationIn;
