// The I/O port bus, the two interrupt controllers, the interval timer and
// the delivery of hardware interrupts to the program's handlers.
#include <vector>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/pc98.h"

namespace {

// One 8259: its mask, the lines in service, and which register a read of
// the command port returns (OCW3: 0Ah request, 0Bh in service).
struct InterruptController {
  uint8_t mask;
  uint8_t inService;
  bool readInService;
};
// At start the machine leaves the keyboard and the cascade open, everything
// else masked: the program unmasks the timer and the mouse itself.
constexpr InterruptController MasterStart = {0x7D, 0, false};
constexpr InterruptController SlaveStart = {0xFF, 0, false};
InterruptController master = MasterStart, slave = SlaveStart;

struct IntervalTimer {
  uint8_t control;
  uint16_t count;
  bool highNext;
};
IntervalTimer timer0 = {0x36, 0, false};

bool delivering = false;  // a handler that polls does not get interrupted again

std::vector<VmDevice>& AttachedDeviceTable() {
  static std::vector<VmDevice> devices;
  return devices;
}

void EndOfInterrupt(InterruptController& c) {
  // Non-specific: the highest-priority line in service (the lowest number).
  for (int bit = 0; bit < 8; bit++) {
    if (c.inService & (1 << bit)) {
      c.inService = uint8_t(c.inService & ~(1 << bit));
      return;
    }
  }
}

void ControllerCommand(InterruptController& c, uint8_t value) {
  if (value & 0x10) {  // ICW1: a new initialisation; nothing pending survives
    c.inService = 0;
    c.readInService = false;
  } else if ((value & 0x18) == 0x08) {  // OCW3
    if (value & 0x02) c.readInService = value & 0x01;
  } else if ((value & 0xE0) == 0x20) {  // non-specific EOI
    EndOfInterrupt(c);
  } else if ((value & 0xE0) == 0x60) {  // specific EOI
    c.inService = uint8_t(c.inService & ~(1 << (value & 7)));
  }
}

uint8_t ControllerRead(const InterruptController& c) { return c.readInService ? c.inService : 0; }

void TimerWrite(uint16_t port, uint8_t value) {
  if (port == TimerControlPort) {
    timer0.control = value;
    timer0.highNext = false;
  } else if (!timer0.highNext) {
    timer0.count = uint16_t((timer0.count & 0xFF00) | value);
    timer0.highNext = true;
  } else {
    timer0.count = uint16_t((timer0.count & 0x00FF) | (value << 8));
    timer0.highNext = false;
  }
}

}  // namespace

void VmResetPorts() {
  master = MasterStart;
  slave = SlaveStart;
  timer0 = {0x36, 0, false};
  delivering = false;
}

bool VmAttachDevice(const VmDevice& device) {
  AttachedDeviceTable().push_back(device);
  return true;
}

void VmResetAttachedDevices() {
  for (const VmDevice& d : AttachedDeviceTable())
    if (d.reset) d.reset();
}

bool VmAttachedPortIn(uint16_t port, uint8_t& value) {
  for (const VmDevice& d : AttachedDeviceTable())
    if (d.portIn && d.portIn(port, value)) return true;
  return false;
}

bool VmAttachedPortOut(uint16_t port, uint8_t value) {
  for (const VmDevice& d : AttachedDeviceTable())
    if (d.portOut && d.portOut(port, value)) return true;
  return false;
}

bool VmDeliverAttachedDevices(uint32_t elapsedMs) {
  bool any = false;
  for (const VmDevice& d : AttachedDeviceTable())
    if (d.deliver && d.deliver(elapsedMs)) any = true;
  return any;
}

uint32_t VmAttachedDevicesDue() {
  uint32_t soonest = VmDeviceIdle;
  for (const VmDevice& d : AttachedDeviceTable()) {
    uint32_t due = d.due ? d.due() : VmDeviceIdle;
    if (due < soonest) soonest = due;
  }
  return soonest;
}

uint8_t PortIn(uint16_t port) {
  uint8_t value = 0xFF;  // nothing answers: the bus floats high
  switch (port) {
    case MasterCommandPort: return ControllerRead(master);
    case MasterMaskPort: return master.mask;
    case SlaveCommandPort: return ControllerRead(slave);
    case SlaveMaskPort: return slave.mask;
    default: break;
  }
  if (VmVideoPortIn(port, value) || VmCrtPortIn(port, value) || VmMousePortIn(port, value) ||
      VmAttachedPortIn(port, value))
    return value;
  return 0xFF;
}

void PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case MasterCommandPort: ControllerCommand(master, value); return;
    case MasterMaskPort: master.mask = value; return;
    case SlaveCommandPort: ControllerCommand(slave, value); return;
    case SlaveMaskPort: slave.mask = value; return;
    case TimerCounter0Port:
    case TimerControlPort: TimerWrite(port, value); return;
    case WaitPort:
    case SecondWaitPort: return;
    default: break;
  }
  if (VmVideoPortOut(port, value) || VmCrtPortOut(port, value) || VmMousePortOut(port, value))
    return;
  VmAttachedPortOut(port, value);
}

bool VmLineOpen(int irq) {
  if (!VmInterruptsEnabled() || irq < 0 || irq > 15) return false;
  if (irq < 8) return !(master.mask & (1 << irq));
  return !(master.mask & 0x80) && !(slave.mask & (1 << (irq - 8)));
}

void VmRaiseLine(int irq) {
  uint8_t vector = uint8_t(irq < 8 ? 0x08 + irq : 0x10 + irq - 8);
  if (irq < 8) {
    master.inService = uint8_t(master.inService | (1 << irq));
  } else {
    slave.inService = uint8_t(slave.inService | (1 << (irq - 8)));
    master.inService |= 0x80;
  }
  bool wasEnabled = VmInterruptsEnabled();
  DisableInterrupts();
  Regs frame;
  Int86(vector, frame);
  if (wasEnabled) EnableInterrupts();
  else DisableInterrupts();
  // A handler that forgot its end of interrupt would block its line for
  // good; the machine is kinder than the hardware here.
  if (irq < 8) {
    master.inService = uint8_t(master.inService & ~(1 << irq));
  } else {
    slave.inService = uint8_t(slave.inService & ~(1 << (irq - 8)));
    if (!slave.inService) master.inService &= 0x7F;
  }
}

bool VmDeliverInterrupts(uint32_t elapsedMs) {
  if (delivering) return false;
  delivering = true;
  bool any = false;
  // IRQ 0: one tick a millisecond, but only to a handler of the program's
  // (the machine's own timer handler has nothing to count).
  for (uint32_t ms = 0; ms < elapsedMs; ms++) {
    if (!VmLineOpen(0) || VmVectorIsDefault(0x08)) break;
    VmRaiseLine(0);
    any = true;
  }
  if (VmDeliverMouse()) any = true;
  if (VmDeliverAttachedDevices(elapsedMs)) any = true;
  delivering = false;
  return any;
}
