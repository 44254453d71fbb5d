// The vector table, the interrupt flag, the BIOS work area, the random
// generator and the "physical addresses" handed to the DMA controller.
#include <ctime>
#include <vector>

#include "platform/common/exit_work.h"
#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/pc98.h"

namespace {

InterruptHandler VectorTable[256];
bool interruptsEnabled = true;
uint8_t BiosAreaTable[0x10000];
uint32_t randomState = 1;

InterruptHandler DefaultHandler(uint8_t number) {
  return number == 0x18 ? VmCrtBios : VmBiosIgnore;
}

// The STOP key of the machine is Ctrl-C of the terminal. While the program
// owns vector 06h it closes the viewer through the normal closing sequence,
// as closing the window does, since that is what a terminal user means by
// it; with the BIOS handler back (at start-up, around child programs, at the
// end) it ends the program, after the exit work.
void FollowStopVector() { VmInterruptCloses(VectorTable[0x06] != DefaultHandler(0x06)); }

struct PhysicalRecord {
  uint32_t address;
  const uint8_t* buffer;
  uint32_t bytes;
};
std::vector<PhysicalRecord> PhysicalTable;
constexpr uint32_t PhysicalBase = 0x100000;
constexpr uint32_t PhysicalTop = 0x1000000;  // the controller's 24-bit reach

struct VectorsStart {
  VectorsStart() { VmResetVectors(); }
} vectorsStart;

}  // namespace

void VmBiosIgnore(Regs&) {}

void VmResetVectors() {
  for (int n = 0; n < 256; n++) VectorTable[n] = DefaultHandler(uint8_t(n));
  FollowStopVector();
  interruptsEnabled = true;
  for (auto& b : BiosAreaTable) b = 0;
  BiosAreaTable[0x045C] = 0x40;  // a PC-9821 with the 256-colour graphics
  BiosAreaTable[0x054D] = 0x00;
  BiosAreaTable[0x0501] = 0x00;  // bit 7 clear: 2.4576 MHz timer clock
  randomState = 1;
  PhysicalTable.clear();
}

bool VmVectorIsDefault(uint8_t number) { return VectorTable[number] == DefaultHandler(number); }

InterruptHandler GetVector(uint8_t number) { return VectorTable[number]; }

void SetVector(uint8_t number, InterruptHandler handler) {
  VectorTable[number] = handler;
  if (number == 0x06) FollowStopVector();
}

void Int86(uint8_t number, Regs& regs) {
  if (VectorTable[number]) VectorTable[number](regs);
}

void DisableInterrupts() { interruptsEnabled = false; }
void EnableInterrupts() { interruptsEnabled = true; }
bool VmInterruptsEnabled() { return interruptsEnabled; }

uint8_t BiosByte(uint16_t address) { return BiosAreaTable[address]; }
void SetBiosByte(uint16_t address, uint8_t value) { BiosAreaTable[address] = value; }

uint32_t CalendarSeconds() { return uint32_t(time(nullptr)); }

// A scripted run replays the same pseudo-random numbers whatever seed the
// program draws from the calendar.
void RandomSeed(uint32_t seed) { randomState = ScriptActive() ? ScriptSeed() : seed; }

int RandomNext() {
  randomState = randomState * 1103515245u + 12345u;
  return int((randomState >> 16) & 0x7FFF);
}

// Addresses are given out upwards, each buffer kept inside one 64 KB page
// of the address space (the controller does not carry into the page
// register). A buffer registered again keeps its address; one that overlaps
// an older registration replaces it (the old buffer was freed).
uint32_t PhysicalAddress(const void* buffer, uint32_t bytes) {
  const uint8_t* b = static_cast<const uint8_t*>(buffer);
  uint32_t next = PhysicalBase;
  for (size_t i = 0; i < PhysicalTable.size(); i++) {
    PhysicalRecord& r = PhysicalTable[i];
    if (r.buffer == b && r.bytes == bytes) return r.address;
    if (b < r.buffer + r.bytes && r.buffer < b + bytes) {
      PhysicalTable.erase(PhysicalTable.begin() + long(i));
      i--;
      continue;
    }
    if (r.address + r.bytes > next) next = r.address + r.bytes;
  }
  if (bytes <= 0x10000 && (next & 0xFFFF) + bytes > 0x10000) next = (next + 0xFFFF) & ~0xFFFFu;
  if (next + bytes > PhysicalTop) {  // space used up: start again from the bottom
    PhysicalTable.clear();
    next = PhysicalBase;
  }
  PhysicalTable.push_back({next, b, bytes});
  return next;
}

uint8_t* VmResolvePhysical(uint32_t address, uint32_t bytes) {
  for (const PhysicalRecord& r : PhysicalTable)
    if (address >= r.address && address - r.address + uint64_t(bytes) <= r.bytes)
      return const_cast<uint8_t*>(r.buffer) + (address - r.address);
  return nullptr;
}
