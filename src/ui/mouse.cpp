// The bus mouse, driven directly: our own handler on IRQ 13 reads the
// movement counters of the 8255 interface and keeps the pointer inside
// PointerRange. We also answer the mouse-driver vector for other software,
// silence the STOP key, and read the keyboard BIOS key states.
#include <cstddef>

#include "display/display.h"
#include "platform/machine.h"
#include "platform/pc98.h"
#include "ui/ui_internal.h"

namespace {
constexpr uint8_t Irq13Bit = 0x20;

constexpr uint8_t MouseVector = 0x15;
constexpr uint8_t DriverVector = 0x33;
constexpr uint8_t StopVector = 0x06;

void IoWait() { PortOut(WaitPort, 0); }

// One counter, latched in two halves: select the low nibble, then the high.
int8_t ReadCounter(uint8_t lowSelect, uint8_t highSelect) {
  PortOut(MousePortC, lowSelect);
  IoWait();
  uint8_t low = PortIn(MousePortA) & 0x0F;
  IoWait();
  PortOut(MousePortC, highSelect);
  IoWait();
  uint8_t high = PortIn(MousePortA) & 0x0F;
  return int8_t(uint8_t(high << 4 | low));
}

// Only the side being moved towards is clamped: a pointer left outside a
// newly narrowed range stays there until it moves back towards the range.
void ApplyCount(int16_t& position, int8_t delta, int16_t minimum, int16_t maximum) {
  if (delta == 0) return;
  position = int16_t(position + delta);
  if (delta < 0 && position < minimum) position = minimum;
  if (delta > 0 && position > maximum) position = maximum;
}

void MouseInterrupt(Regs&) {
  EndOfInterrupt(true);
  if (MouseHooks.busy) return;
  MouseHooks.busy = 1;
  EnableInterrupts();
  int8_t dx = ReadCounter(0x80, 0xA0);
  ApplyCount(PointerX, dx, PointerRange.minX, PointerRange.maxX);
  int8_t dy = ReadCounter(0xC0, 0xE0);
  ApplyCount(PointerY, dy, PointerRange.minY, PointerRange.maxY);
  ButtonState = PortIn(MousePortA) & 0xF0;
  MouseHooks.busy = 0;
  PortOut(MousePortC, 0x00);
  MouseSyncPosition(PointerX, PointerY);
}

uint16_t DriverButtonBits() {
  uint16_t bits = 0;
  if (!(ButtonState & 0x80)) bits |= 1;
  if (!(ButtonState & 0x20)) bits |= 2;
  return bits;
}

// Other software asking the mouse driver while we own the mouse gets our
// state; IRQ 13 stays masked meanwhile so the handler cannot change it under us.
void MouseDriverInterrupt(Regs& regs) {
  uint8_t mask = PortIn(SlaveMaskPort);
  PortOut(SlaveMaskPort, mask | Irq13Bit);
  switch (regs.ax) {
    case 0: regs.ax = 0xFFFF; break;
    case 1: MouseHooks.shown = 1; break;
    case 2: MouseHooks.shown = 0; break;
    case 3:
      regs.bx = DriverButtonBits();
      regs.cx = uint16_t(PointerX);
      regs.dx = uint16_t(PointerY);
      break;
    case 4:
      PointerX = int16_t(regs.cx);
      PointerY = int16_t(regs.dx);
      MouseSyncPosition(PointerX, PointerY);
      break;
    case 5:
    case 6:
      regs.ax = DriverButtonBits();
      regs.bx = 0;
      regs.cx = uint16_t(PointerX);
      regs.dx = uint16_t(PointerY);
      break;
    case 7:
      PointerRange.minX = int16_t(regs.cx);
      PointerRange.maxX = int16_t(regs.dx);
      break;
    case 8:
      PointerRange.minY = int16_t(regs.cx);
      PointerRange.maxY = int16_t(regs.dx);
      break;
    default: break;
  }
  PortOut(SlaveMaskPort, uint8_t((PortIn(SlaveMaskPort) & ~Irq13Bit) | (mask & Irq13Bit)));
}

void StopKeyInterrupt(Regs&) {}

// Unmask IRQ 13, 120 interrupts a second, then the 8255: port C bit 7 set,
// bit 4 (interrupt enable, active low) cleared, and the mode word.
void EnableMouseHardware() {
  PortOut(SlaveMaskPort, PortIn(SlaveMaskPort) & uint8_t(~Irq13Bit));
  PortOut(MouseRatePort, 0);
  PortOut(MouseControlPort, 0x0F);
  PortOut(MouseControlPort, 0x08);
  PortOut(MouseControlPort, 0x93);
}

bool MouseHooked() { return MouseHooks.savedMouse && MouseHooks.savedDriver; }
}  // namespace

int MouseStart() {
  Regs regs;
  regs.ax = 0;
  Int86(DriverVector, regs);
  PointerRange.maxX = 639;
  PointerRange.maxY = 399;
  MouseHooks.savedDriver = GetVector(DriverVector);
  MouseHooks.savedMouse = GetVector(MouseVector);
  SetVector(DriverVector, MouseDriverInterrupt);
  SetVector(MouseVector, MouseInterrupt);
  DisableInterrupts();
  EnableMouseHardware();
  EnableInterrupts();
  return 1;
}

void MouseStop() {
  if (!MouseHooked()) return;
  PortOut(MouseControlPort, 0x09);
  PortOut(SlaveMaskPort, PortIn(SlaveMaskPort) | Irq13Bit);
  SetVector(DriverVector, MouseHooks.savedDriver);
  SetVector(MouseVector, MouseHooks.savedMouse);
}

void MouseResume() {
  if (!MouseHooked()) return;
  DisableInterrupts();
  SetVector(DriverVector, MouseDriverInterrupt);
  SetVector(MouseVector, MouseInterrupt);
  EnableMouseHardware();
  EnableInterrupts();
}

void GetPointer(int16_t& x, int16_t& y) {
  MachineWait();
  x = PointerX;
  y = PointerY;
}

void SetPointer(int16_t x, int16_t y) {
  PointerX = x;
  PointerY = y;
  MouseSyncPosition(x, y);
}

void SetPointerRange(int16_t minX, int16_t minY, int16_t maxX, int16_t maxY) {
  PointerRange = {minX, minY, maxX, maxY};
}

int LeftButtonDown() {
  MachinePoll();
  return (ButtonState & 0x80) ? 0 : 1;
}

int RightButtonDown() {
  MachinePoll();
  return (ButtonState & 0x20) ? 0 : 1;
}

int AnyButtonDown() {
  MachinePoll();
  return uint8_t(~ButtonState) & 0xA0;
}

int KeyHeld(HeldKey which) {
  struct KeySense {
    uint8_t group, bit;
  };
  static const KeySense KeySenseTable[4] = {{0, 0}, {0x06, 0x40}, {0x06, 0x80}, {0x0E, 0x01}};
  if (which < 1 || which > 3) return 0;
  Regs regs;
  regs.ax = uint16_t(0x0400 | KeySenseTable[which].group);
  Int86(0x18, regs);
  return (regs.ah() & KeySenseTable[which].bit) ? 1 : 0;
}

void SetCursorShape(const uint8_t* mask, const uint8_t* image) {
  CursorMask = mask;
  CursorImage = image;
  CursorShapeChanged = 1;
  if (CursorShown) ShowCursorAt(CursorSavedX, CursorSavedY);
}

void HookStopKey() {
  if (MouseHooks.savedStop) return;
  MouseHooks.savedStop = GetVector(StopVector);
  SetVector(StopVector, StopKeyInterrupt);
}

void UnhookStopKey() {
  if (!MouseHooks.savedStop) return;
  SetVector(StopVector, MouseHooks.savedStop);
  MouseHooks.savedStop = nullptr;
}

int MouseShown() { return MouseHooks.shown; }
