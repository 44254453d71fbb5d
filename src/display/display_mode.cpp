// The machine check, the choice of display mode, the switches between the
// text screen and the 256-colour graphics screen, and putting the display
// back as it was found. Everything goes through the CRT BIOS (INT 18h), two
// ports and the BIOS work area.
#include "display/display_internal.h"
#include "platform/console.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "startup/startup.h"

// Picks a mode word at start-up, switches the CRT into graphics with it, and undoes the switch on
// the way out. ChooseDisplayMode has to run before EnterGraphics, because it records the mode
// found and turns DisplayMode from an option number into a mode word. EnterGraphics(0) returns to
// the recorded mode; RestoreDisplay calls it first, then uses the flags gathered at the start to
// decide how much more BIOS state to change.
const DisplayModeRow DisplayModeTable[3] = {
    {640, 400, "24.8kHz ", 0x2108},
    {640, 400, "31.5kHz", 0x210C},
    {640, 480, "31.5kHz", 0x310C},
};

namespace {

constexpr uint16_t MachineFlags = 0x045C;
constexpr uint16_t DisplayFlags = 0x054D;
constexpr uint16_t ExtensionSignature = 0x5454;

Regs CrtCall(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  Int86(0x18, regs);
  return regs;
}

}  // namespace

int PrepareDisplay() {
  // Starting the count at 0 must not strand blocks that are already held.
  ReleaseAllScratchBuffers();
  if (!TopUpScratchBuffers()) return NoScratchBuffer;
  if (CheckMachine() != 0) {
    ConsoleWrite(StdErr, "\aNot PC-9821\n");
    return NotPc9821;
  }
  return DisplayReady;
}

int CheckMachine() { return (BiosByte(MachineFlags) & 0x40) ? 0 : -1; }

uint16_t ReadDisplayMode() {
  Regs regs = CrtCall(0x3100);
  // The layout TryDisplayMode takes: BH 0x31 and AL 0x0C give 0x310C.
  return uint16_t(regs.bh() << 8 | regs.al());
}

int ChooseDisplayMode() {
  StartupDisplayMode = ReadDisplayMode();
  if (DisplayMode == -1) {
    // -1 follows the mode found: 0x210C has bit 0x04 set and leads to 0x310C, 0x2108 has it clear
    // and stays 0x2108.
    DisplayMode = int16_t((StartupDisplayMode & 0x04) ? 0x310C : 0x2108);
  } else if (DisplayMode >= 0 && DisplayMode <= 2) {
    DisplayMode = int16_t(DisplayModeTable[DisplayMode].modeWord);
  } else {
    ConsoleWrite(StdErr, "Bad display mode\n");
    return BadDisplayMode;
  }
  const uint8_t flags = BiosByte(DisplayFlags);
  if (flags & 0x80) ExitTo16Colours = 0;
  if (flags & 0x04) StartupDisplayBit2 = 1;
  return DisplayReady;
}

int TryDisplayMode(uint16_t mode) {
  Regs regs = CrtCall(uint16_t(0x3000 | (mode & 0xFF)), mode);
  if (regs.ax != 0x0500 || regs.bh() != 0) return -1;
  CrtCall(0x4D00, 0, 0x0100);
  return 0;
}

void SetDisplayMode(uint16_t mode) {
  if (TryDisplayMode(mode) != 0) {
    // The fallback has the other height, so a refused 0x310C becomes 0x210C. Storing it in
    // DisplayMode makes the next EnterGraphics(1) ask for it directly.
    const uint16_t fallback = (mode & 0x1000) ? 0x210C : 0x310C;
    TryDisplayMode(fallback);
    DisplayMode = int16_t(fallback);
    mode = fallback;
  }
  ScreenWidth = 640;
  // Both bits must be set: 0x310C gives 480 lines, 0x210C only has 0x2000 and gives 400.
  ScreenHeight = (mode & 0x3000) == 0x3000 ? 480 : 400;
}

void EnterGraphics(int on) {
  if (on == 1) {
    SetDisplayMode(uint16_t(DisplayMode));
    SetScreenDepth(SceneDepth);
    PortOut(GraphicsPagePort, 0);
    CrtCall(0x4000);
    CrtCall(0x0D00);
    return;
  }
  SetDisplayMode(StartupDisplayMode);
  CrtCall(0x4100);
  CrtExtensionState(1);
  CrtCall(0x0E00, 0, 0, 0);
  CrtCall(0x0A00);
  CrtCall(0x0C00);
  CrtCall(0x1100);
}

void CrtExtensionState(int restore) {
  if (restore == 0) {
    if (CrtCall(0x1800, ExtensionSignature).ax != ExtensionSignature) return;
    CrtExtensionPresent = 1;
    CrtExtensionSaved[0] = CrtCall(0x1801).al();
    CrtExtensionSaved[1] = CrtCall(0x1802).al();
    return;
  }
  // Without an earlier call with 0 that found the extension, there are no saved values to put
  // back.
  if (CrtExtensionPresent == 0) return;
  // The second call keeps the BX that the first one was given.
  Regs regs;
  regs.ax = uint16_t(0x1800 | CrtExtensionSaved[0]);
  regs.bx = ExtensionSignature;
  Int86(0x18, regs);
  regs.ax = uint16_t(0x1800 | CrtExtensionSaved[1]);
  Int86(0x18, regs);
  if (CrtExtensionSaved[0] != 0x19) CrtCall(0x1805, ExtensionSignature);
}

void RestoreDisplay() {
  EnterGraphics(0);
  // Cleared when bit 0x80 of the display flags was already set at start.
  if (ExitTo16Colours == 0) return;
  CrtCall(0x4D00, 0, 0x0000);

  int action = 0;
  if (!(BiosByte(DisplayFlags) & 0x20) && (BiosByte(DisplayFlags) & 0x04)) {
    if (StartupDisplayBit2 == 1) {
      action = 2;
    } else {
      action = 1;
      // 0x210C passes both mode tests and takes action 2 if no extension was found; 0x2108 fails
      // the first and keeps action 1.
      if ((StartupDisplayMode & 0x0C) == 0x0C && (StartupDisplayMode & 0x2000) == 0x2000 &&
          CrtExtensionPresent == 0)
        action = 2;
    }
  }
  if (action == 1) SetBiosByte(DisplayFlags, uint8_t(BiosByte(DisplayFlags) & ~0x04));
  if (action == 2) {
    SetBiosByte(DisplayFlags, uint8_t((BiosByte(DisplayFlags) & ~0x04) | 0x20));
    CrtCall(0x4200, 0, 0xC000);
    PortOut(SystemPort, uint8_t(PortIn(SystemPort) & ~0x80));
  }
}
