// The bus-mouse interface: an 8255 whose port A gives the latched movement
// counts a nibble at a time and the buttons, whose port C latches the counts
// and gates the interrupt, on IRQ 13 (vector 15h).
#include <algorithm>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"

namespace {

constexpr int MouseIrq = 13;
constexpr int32_t CountLimit = 1 << 20;  // movement kept while nobody reads it

struct BusMouse {
  int32_t pendingX, pendingY;  // counted but not yet latched
  int8_t latchedX, latchedY;
  uint8_t portC;  // bit 7 latch, bits 6-5 select, bit 4 interrupt off
  bool left, right;
  bool buttonsChanged;
  uint8_t rate;
};
// The interface interrupt starts off: the program turns it on.
constexpr BusMouse MouseAtStart = {0, 0, 0, 0, 0x10, false, false, false, 0};
BusMouse mouse = MouseAtStart;
int programX = 0, programY = 0;
// The host pointer follows the program's only where the program put it
// itself (SetPointer, the driver's set-position call), never where its
// handler merely clamped the counts: warping after a clamp would make an
// absolute device's next position count twice.
bool inMouseHandler = false;
bool placedByProgram = false;

int8_t TakeCount(int32_t& pending) {
  int32_t step = pending < -128 ? -128 : pending > 127 ? 127
                                                       : pending;
  pending -= step;
  return int8_t(step);
}

void SetPortC(uint8_t value) {
  if (!(mouse.portC & 0x80) && (value & 0x80)) {
    // Latching hands out at most one byte of movement; the rest waits for
    // the next interrupt.
    mouse.latchedX = TakeCount(mouse.pendingX);
    mouse.latchedY = TakeCount(mouse.pendingY);
  }
  mouse.portC = uint8_t(value & 0xF0);
}

uint8_t ReadPortA() {
  uint8_t buttons = uint8_t(0x50 | (mouse.left ? 0 : 0x80) | (mouse.right ? 0 : 0x20));
  uint8_t x = uint8_t(mouse.latchedX), y = uint8_t(mouse.latchedY);
  uint8_t nibble = 0;
  switch ((mouse.portC >> 5) & 3) {
    case 0: nibble = x & 0x0F; break;
    case 1: nibble = x >> 4; break;
    case 2: nibble = y & 0x0F; break;
    case 3: nibble = y >> 4; break;
  }
  return uint8_t(buttons | nibble);
}

bool Pending() { return mouse.pendingX || mouse.pendingY || mouse.buttonsChanged; }

bool CanInterrupt() {
  return VmLineOpen(MouseIrq) && !(mouse.portC & 0x10) && !VmVectorIsDefault(0x15);
}

}  // namespace

void VmResetMouse() {
  mouse = MouseAtStart;
  programX = programY = 0;
  inMouseHandler = placedByProgram = false;
}

void VmMouseCounts(int dx, int dy) {
  mouse.pendingX = int32_t(std::clamp<int64_t>(int64_t(mouse.pendingX) + dx, -CountLimit, CountLimit));
  mouse.pendingY = int32_t(std::clamp<int64_t>(int64_t(mouse.pendingY) + dy, -CountLimit, CountLimit));
}

void VmMouseButtons(bool left, bool right) {
  if (left != mouse.left || right != mouse.right) mouse.buttonsChanged = true;
  mouse.left = left;
  mouse.right = right;
}

// Movement beyond one byte takes several interrupts, all delivered now; a
// handler that never latches ends the round.
bool VmDeliverMouse() {
  bool any = false;
  for (int round = 0; round < 64 && Pending() && CanInterrupt(); round++) {
    int32_t x = mouse.pendingX, y = mouse.pendingY;
    mouse.buttonsChanged = false;
    inMouseHandler = true;
    VmRaiseLine(MouseIrq);
    inMouseHandler = false;
    any = true;
    if (x == mouse.pendingX && y == mouse.pendingY) break;
  }
  return any;
}

bool VmMousePortIn(uint16_t port, uint8_t& value) {
  if (port == MousePortA) value = ReadPortA();
  else if (port == MousePortC) value = mouse.portC;
  else if (port == MouseRatePort) value = mouse.rate;
  else return false;
  return true;
}

bool VmMousePortOut(uint16_t port, uint8_t value) {
  if (port == MousePortC) {
    SetPortC(value);
  } else if (port == MouseControlPort) {
    if (value & 0x80) {
      SetPortC(0);  // a mode word clears the outputs
    } else {
      uint8_t bit = uint8_t(1 << ((value >> 1) & 7));
      SetPortC(value & 1 ? uint8_t(mouse.portC | bit) : uint8_t(mouse.portC & ~bit));
    }
  } else if (port == MouseRatePort) {
    mouse.rate = value;
  } else {
    return port == MousePortA;  // an input port: writes go nowhere
  }
  return true;
}

void VmNoteProgramPointer(int x, int y) {
  programX = x;
  programY = y;
  if (!inMouseHandler) placedByProgram = true;
}

bool VmTakePointerPlaced() {
  bool placed = placedByProgram;
  placedByProgram = false;
  return placed;
}

void VmProgramPointer(int& x, int& y) {
  x = programX;
  y = programY;
}
