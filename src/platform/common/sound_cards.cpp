// The virtual PC-9801-86 board (its PCM FIFO and enough of its sound chip
// to be found and to report its interrupt jumper), and the path by which
// both cards' samples leave the machine.
#include "platform/common/sound_cards.h"

#include <cstring>

#include "platform/common/vm_devices.h"
#include "platform/common/vm_settings.h"

VmSoundCardAnswers VmSoundCardSettings;
std::vector<uint8_t> VmBoard86FifoLog;

namespace {

VmAudioPlay audioPlay = nullptr;

constexpr uint32_t FifoBytes = 32768;
// The board's crystal divided down; the host needs whole rates.
const uint32_t Board86RateTable[8] = {44100, 33075, 22050, 16538, 11025, 8269, 5513, 4134};
const int Board86IrqTable[4] = {3, 13, 10, 12};

// Port A468h: bit 7 output running, bit 5 FIFO interrupt enabled, bit 4
// interrupt request (written 0 to acknowledge), bit 3 FIFO reset, bits 2-0
// the rate. Port A46Ah sets the sample format, or the interrupt level while
// bit 5 is set.
struct Board86State {
  uint8_t control = 0;
  bool request = false;
  bool waiting = false;  // requested while the line was closed
  bool requestedSinceFrame = false;
  uint8_t format = 0x32;  // bit 6 8-bit samples, bits 5-4 the channels
  uint32_t level = 128;   // the FIFO level the interrupt comes at
  uint8_t fifo[FifoBytes] = {};
  uint32_t head = 0, held = 0;
  uint64_t budget = 0;  // thousandths of a frame the clock has given
  uint8_t chipIndex = 0;
  uint8_t chipRegisters[256] = {};
};
Board86State board;
std::vector<int16_t> played;

bool Installed() { return std::strcmp(VmSoundCard, "86") == 0; }
bool Running() { return (board.control & 0x88) == 0x80; }
bool InterruptEnabled() { return board.control & 0x20; }
uint32_t SampleBytes() { return board.format & 0x40 ? 1 : 2; }
uint32_t Channels() { return (board.format & 0x30) == 0x30 ? 2 : 1; }
uint32_t FrameBytes() { return SampleBytes() * Channels(); }
uint32_t Rate() { return Board86RateTable[board.control & 7]; }
int Irq() { return Board86IrqTable[VmSoundCardSettings.jumper86 & 3]; }

uint8_t TakeByte() {
  uint8_t v = board.fifo[board.head];
  board.head = (board.head + 1) % FifoBytes;
  board.held--;
  return v;
}

// Signed samples, 16-bit ones high byte first.
int16_t TakeSample() {
  if (SampleBytes() == 1) return int16_t(uint16_t(TakeByte() << 8));
  uint8_t high = TakeByte();
  return int16_t(uint16_t(high << 8 | TakeByte()));
}

void PlayFrames(uint32_t frames) {
  played.clear();
  for (uint32_t i = 0; i < frames; i++) {
    int16_t left = TakeSample();
    played.push_back(left);
    played.push_back(Channels() == 2 ? TakeSample() : left);
  }
  VmCardOutput(played.data(), frames, Rate());
}

void WriteControl(uint8_t value) {
  bool wasRunning = Running();
  if (value & 0x08) {
    board.head = board.held = 0;
    board.request = board.waiting = false;
  }
  if (!(value & 0x10)) board.request = board.waiting = false;
  board.control = uint8_t(value & ~0x10);
  if (!wasRunning && Running()) {
    board.budget = 0;
    board.requestedSinceFrame = false;
  }
}

void WriteFifo(uint8_t value) {
  if (board.control & 0x08) return;
  if (VmKeepSoundOutput) VmBoard86FifoLog.push_back(value);
  if (board.held >= FifoBytes) return;
  board.fifo[(board.head + board.held) % FifoBytes] = value;
  board.held++;
}

uint8_t ReadChip() {
  if (board.chipIndex == 0x0E) return uint8_t(VmSoundCardSettings.jumper86 << 6 | 0x3F);
  if (board.chipIndex == 0xFF) return 0x01;
  return board.chipRegisters[board.chipIndex];
}

bool ChipPort(uint16_t port, int offset) {
  uint16_t base = VmSoundCardSettings.chipBase;
  return base != 0 && port == base + offset;
}

void Reset() {
  board = Board86State();
  VmSoundCardSettings = VmSoundCardAnswers();
  VmBoard86FifoLog.clear();
}

bool PortInHook(uint16_t port, uint8_t& value) {
  if (!Installed()) return false;
  if (port == SoundIdPort) value = VmCardId(0x40);
  else if (port == Board86ControlPort) value = uint8_t(board.control | (board.request ? 0x10 : 0));
  else if (port == Board86ModePort) value = board.format;
  else if (ChipPort(port, 0)) value = 0x00;  // never busy
  else if (ChipPort(port, 2)) value = ReadChip();
  else return false;
  return true;
}

bool PortOutHook(uint16_t port, uint8_t value) {
  if (!Installed()) return false;
  if (port == Board86ControlPort) WriteControl(value);
  else if (port == Board86ModePort && InterruptEnabled()) board.level = (uint32_t(value) + 1) * 128;
  else if (port == Board86ModePort) board.format = value;
  else if (port == Board86FifoPort) WriteFifo(value);
  else if (port == Board86VolumePort || port == SoundIdPort) return true;  // volume; the id port takes nothing
  else if (ChipPort(port, 0)) board.chipIndex = value;
  else if (ChipPort(port, 2)) board.chipRegisters[board.chipIndex] = value;
  else return false;
  return true;
}

// Plays what the clock allows, stopping at the frame where the FIFO falls
// to the interrupt level so that the interrupt comes at that moment and
// whatever its handler sends plays on in the same call.
bool Deliver(uint32_t elapsedMs) {
  if (!Installed()) return false;
  bool raised = false;
  if (Running()) board.budget += uint64_t(elapsedMs) * Rate();
  for (;;) {
    if (board.waiting && VmLineOpen(Irq())) {
      board.waiting = false;
      VmRaiseLine(Irq());
      raised = true;
      continue;
    }
    if (!Running()) {
      board.budget = 0;
      break;
    }
    if (InterruptEnabled() && !board.request && !board.requestedSinceFrame && board.held <= board.level) {
      board.request = board.waiting = board.requestedSinceFrame = true;
      continue;
    }
    uint64_t frames = board.budget / 1000;
    uint32_t frameBytes = FrameBytes();
    if (frames == 0) break;
    if (board.held < frameBytes) {  // ran dry: the time passes in silence
      board.budget %= 1000;
      break;
    }
    uint64_t n = board.held / frameBytes;
    if (InterruptEnabled() && !board.request && board.held > board.level)
      n = (board.held - board.level + frameBytes - 1) / frameBytes;
    if (n > frames) n = frames;
    PlayFrames(uint32_t(n));
    board.budget -= n * 1000;
    board.requestedSinceFrame = false;
  }
  return raised;
}

uint32_t Due() { return Installed() && (Running() || board.waiting) ? VmCardFeedMs : VmDeviceIdle; }

[[maybe_unused]] const bool attached =
    VmAttachDevice({Reset, PortInHook, PortOutHook, Deliver, Due});

}  // namespace

uint32_t VmBoard86Rate() { return Rate(); }

void VmSetAudioOutput(VmAudioPlay play) { audioPlay = play; }

void VmCardOutput(const int16_t* samples, size_t frames, uint32_t rate) {
  if (frames == 0) return;
  if (VmKeepSoundOutput) VmSoundOutput.insert(VmSoundOutput.end(), samples, samples + frames * 2);
  if (audioPlay) audioPlay(samples, frames, rate);
}

uint8_t VmCardId(uint8_t own) {
  int id = VmSoundCardSettings.boardId;
  return id >= 0 ? uint8_t(id) : own;
}

uint32_t VmSoundCardRate() {
  if (std::strcmp(VmSoundCard, "86") == 0) return VmBoard86Rate();
  if (std::strcmp(VmSoundCard, "wss") == 0) return VmWssRate();
  return 0;
}
