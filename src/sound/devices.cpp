// Which sound device the machine has, and what both drivers do alike with
// the interrupt controllers.
#include "platform/console.h"
#include "platform/pc98.h"
#include "sound/sound_internal.h"

namespace {

constexpr long PortWaitLimit = 100000;

bool SlaveVector(uint8_t vector) { return vector >= 0x10; }
uint16_t MaskPort(uint8_t vector) { return SlaveVector(vector) ? SlaveMaskPort : MasterMaskPort; }
uint8_t LineBit(uint8_t vector) {
  return uint8_t(1 << (SlaveVector(vector) ? vector - 16 : vector - 8));
}

}  // namespace

void WaitPortBitClear(uint16_t port, uint8_t bit) {
  for (long i = 0; i < PortWaitLimit && (PortIn(port) & bit); i++) {
  }
}

// The mask as it was before the first sound is what the line goes back to
// at close, so a restored vector never receives this device's interrupts.
void UnmaskSoundLine() {
  uint16_t port = MaskPort(SoundVector);
  uint8_t mask = PortIn(port);
  if (!SoundLineUnmasked) SavedSoundMask = mask;
  SoundLineUnmasked = true;
  PortOut(port, uint8_t(mask & ~LineBit(SoundVector)));
}

void RestoreSoundLine() {
  if (!SoundLineUnmasked) return;
  SoundLineUnmasked = false;
  uint16_t port = MaskPort(SoundVector);
  uint8_t bit = LineBit(SoundVector);
  PortOut(port, uint8_t((PortIn(port) & ~bit) | (SavedSoundMask & bit)));
}

int SoundInit() {
  if (SoundDevice != NoSoundDevice) SoundClose();
  SoundDevice = NoSoundDevice;
  if (Board86Init()) {
    SoundDevice = Board86Device;
  } else if (WssInit()) {
    SoundDevice = WssDevice;
  } else {
    ConsoleWrite(StdOut, "PC9801-86 or WSS not detected\n");
    return -1;
  }
  return 0;
}

void SoundClose() {
  if (SoundDevice == Board86Device) Board86Close();
  else if (SoundDevice == WssDevice) WssClose();
  SoundDevice = NoSoundDevice;
}
