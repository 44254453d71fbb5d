// The CRT BIOS and keyboard BIOS of INT 18h, the system port 31h and the
// graphics page port A4h: what the display set-up of the program asks for,
// and what the screen then shows.
#include <cstdio>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/common/vm_settings.h"

namespace {

struct CrtState {
  uint16_t mode;
  bool graphicsOn, textOn, colours256, cursorOn;
  uint8_t shownPage;
  uint8_t systemPort;
};
CrtState crt = {0x310C, false, true, false, true, 0, 0x80};
bool keyHeld[4];  // 1 ROLL UP, 2 ROLL DOWN, 3 SHIFT

bool KnownMode(uint16_t word) { return word == 0x2108 || word == 0x210C || word == 0x310C; }

void LogCall(const Regs& r) {
  if (!VmCrtSettings.logCalls) return;
  char line[64];
  snprintf(line, sizeof line, "AH=%02X AL=%02X BX=%04X CX=%04X DX=%04X", r.ah(), r.al(), r.bx,
           r.cx, r.dx);
  VmCrtCallLog.push_back(line);
}

void SetMode(Regs& r) {
  uint16_t word = uint16_t((r.bh() << 8) | r.al());
  if (!KnownMode(word) || VmCrtSettings.refusedModes.count(word)) {
    r.ax = 0x0001;  // anything but 0500h is a refusal
    return;
  }
  crt.mode = word;
  r.ax = 0x0500;
  r.setBh(0);
}

// The resident extension answers only its signature call and the state
// reads; without it the registers come back as they went in.
void Extension(Regs& r) {
  if (!VmCrtSettings.extensionPresent) return;
  if (r.al() == 0x00 && r.bx == 0x5454) r.ax = 0x5454;
  else if (r.al() == 0x01) r.setAl(VmCrtSettings.extensionSaved[0]);
  else if (r.al() == 0x02) r.setAl(VmCrtSettings.extensionSaved[1]);
}

uint8_t KeyGroup(uint8_t group) {
  if (group == 0x06) return uint8_t((keyHeld[1] ? 0x40 : 0) | (keyHeld[2] ? 0x80 : 0));
  if (group == 0x0E) return keyHeld[3] ? 0x01 : 0;
  return 0;
}

}  // namespace

void VmResetCrt() {
  crt = {VmCrtSettings.startupMode, false, true, false, true, 0, 0x80};
  VmCrtCallLog.clear();
  for (bool& k : keyHeld) k = false;
}

void VmResetCrtMode() { crt.mode = VmCrtSettings.startupMode; }

void VmKeyHold(int which, bool held) {
  if (which >= 1 && which <= 3) keyHeld[which] = held;
}

void VmCrtBios(Regs& r) {
  LogCall(r);
  switch (r.ah()) {
    case 0x04: r.setAh(KeyGroup(r.al())); break;
    case 0x0A: break;  // text mode 80 x 25: the only one there is
    case 0x0C: crt.textOn = true; break;
    case 0x0D: crt.textOn = false; break;
    case 0x0E: break;  // one text area from offset 0
    case 0x11: crt.cursorOn = true; break;
    case 0x12: crt.cursorOn = false; break;
    case 0x18: Extension(r); break;
    case 0x30: SetMode(r); break;
    case 0x31:
      r.setAl(uint8_t(crt.mode & 0xFF));
      r.setBh(uint8_t(crt.mode >> 8));
      break;
    case 0x40: crt.graphicsOn = true; break;
    case 0x41: crt.graphicsOn = false; break;
    case 0x42: break;  // graphics display area: always the whole screen here
    case 0x4D:
      if (r.ch() == 0x01) crt.colours256 = true;
      else if (r.ch() == 0x00) crt.colours256 = false;
      break;
    default: break;
  }
}

bool VmCrtPortIn(uint16_t port, uint8_t& value) {
  if (port == SystemPort) value = crt.systemPort;
  else if (port == GraphicsPagePort) value = crt.shownPage;
  else return false;
  return true;
}

bool VmCrtPortOut(uint16_t port, uint8_t value) {
  if (port == SystemPort) crt.systemPort = value;
  else if (port == GraphicsPagePort) crt.shownPage = value;
  else return false;
  return true;
}

bool VmGraphicsVisible() { return crt.graphicsOn && !crt.textOn; }

int VmDisplayLines() { return (crt.mode & 0x3000) == 0x3000 ? 480 : 400; }
