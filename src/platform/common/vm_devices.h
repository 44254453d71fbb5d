// How the virtual devices of the machine meet: the reset of each device
// (VmInit calls them), the interrupt controllers as the devices see them,
// and the attachment of devices built elsewhere (the sound cards, the DMA
// controller). Only files of src/platform include this header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/pc98.h"

// --------------------------------------------------------------- resets
void VmResetEms();      // pool size from VmEmsSettings; every handle gone
void VmResetVectors();  // vector table, interrupt flag, BIOS work area, random
void VmResetPorts();    // interrupt controllers, timer, system port
void VmResetCrt();      // CRT BIOS state, from VmCrtSettings.startupMode
void VmResetCrtMode();  // only the mode word, back to VmCrtSettings.startupMode
void VmResetVideo();    // palette registers, font ROM latch, graphics memory
void VmResetMouse();
void VmResetKeyboard();  // key buffer, held keys, the quit request

// The default handler the machine puts in every vector (the BIOS's own for
// the hardware lines; it does nothing).
void VmBiosIgnore(Regs& regs);
// INT 18h of the machine: the CRT and keyboard BIOS.
void VmCrtBios(Regs& regs);
// True while vector n holds the machine's own handler.
bool VmVectorIsDefault(uint8_t number);

// ---------------------------------------------- interrupt controllers
// IRQ 0 to 7 on the master, 8 to 15 on the slave (cascaded on master line 7).
// True when the line is unmasked and interrupts are enabled.
bool VmLineOpen(int irq);
// Runs the handler of the line's vector (08h + irq on the master, 10h + irq
// - 8 on the slave) as the hardware would: interrupts disabled on entry, the
// line in service until the handler writes its end of interrupt, the flag
// restored on return.
void VmRaiseLine(int irq);
bool VmInterruptsEnabled();
// Bus-mouse part of VmDeliverInterrupts: true when it delivered anything.
bool VmDeliverMouse();
bool VmMousePortIn(uint16_t port, uint8_t& value);
bool VmMousePortOut(uint16_t port, uint8_t value);
bool VmVideoPortIn(uint16_t port, uint8_t& value);
bool VmVideoPortOut(uint16_t port, uint8_t value);
bool VmCrtPortIn(uint16_t port, uint8_t& value);
bool VmCrtPortOut(uint16_t port, uint8_t value);

// -------------------------------------------------- attached devices
// A device built in its own files (the sound cards, the DMA controller)
// attaches itself once, from a static initialiser:
//   static const bool attached = VmAttachDevice({Reset, PortIn, PortOut, Deliver, Due});
// Each member may be null. portIn/portOut answer true when the port is the
// device's; deliver lets elapsed milliseconds pass for the device and
// answers true when it raised an interrupt (through VmRaiseLine); due says
// how many milliseconds may pass before the device next needs the clock
// (VmDeviceIdle while it needs none), so that an idle wait can sleep that
// long.
constexpr uint32_t VmDeviceIdle = 0xFFFFFFFFu;
struct VmDevice {
  void (*reset)();
  bool (*portIn)(uint16_t port, uint8_t& value);
  bool (*portOut)(uint16_t port, uint8_t value);
  bool (*deliver)(uint32_t elapsedMs);
  uint32_t (*due)();
};
bool VmAttachDevice(const VmDevice& device);
void VmResetAttachedDevices();
bool VmDeliverAttachedDevices(uint32_t elapsedMs);
uint32_t VmAttachedDevicesDue();  // the soonest `due` of all, or VmDeviceIdle
bool VmAttachedPortIn(uint16_t port, uint8_t& value);
bool VmAttachedPortOut(uint16_t port, uint8_t value);

// A read of up to count bytes of the file fd into [at, at + count), done by
// copying from the file into the expanded-memory pool itself when that range
// lies within the pages of one handle's view (the cel store reads its files
// so). Answers how many bytes arrived: count, or fewer when the range is not
// a view's, the file ended or the host could not copy between the two files;
// the caller reads the rest itself. `failed` is set on a read error.
size_t VmEmsReadFile(int fd, void* at, size_t count, bool& failed);

// The buffer that PhysicalAddress gave out for an address, or null when
// [address, address + bytes) is not inside one registered buffer.
uint8_t* VmResolvePhysical(uint32_t address, uint32_t bytes);

// The builds' MouseSyncPosition tells the machine where the program put its
// pointer (VmProgramPointer reads it back).
void VmNoteProgramPointer(int x, int y);
