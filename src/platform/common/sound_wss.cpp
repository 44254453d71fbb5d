// The virtual WSS card: a codec with the CS4231 registers that the driver
// programs, and the system DMA controller that feeds it from the program's
// buffers (found again through the physical addresses handed out).
#include <cstring>

#include "platform/common/sound_cards.h"
#include "platform/common/vm_devices.h"
#include "platform/common/vm_settings.h"

namespace {

// Register 8, bits 3-0: bit 0 picks the crystal (24.576 or 16.9344 MHz),
// bits 3-1 the divider.
const uint32_t CodecRateTable[16] = {8000, 5512, 16000, 11025, 27428, 18900, 32000, 22050,
                                     54857, 37800, 64000, 44100, 48000, 33075, 9600, 6615};

struct DmaChannelState {
  uint16_t address = 0;
  uint16_t baseCount = 0;
  uint32_t bytesLeft = 0;
  uint8_t page = 0;
  bool masked = true;
};
struct DmaState {
  DmaChannelState channel[4];
  bool highByte = false;  // the byte-pointer flip-flop
  uint8_t terminal = 0;   // channels that reached their count since status was read
};
DmaState dma;

struct CodecState {
  bool configWritten = false;
  uint8_t config = 0;  // port F40h once the program wrote it
  uint8_t index = 0;
  bool modeChange = false;
  bool stalled = false;  // a start the codec ignored (VmSoundCardSettings.wssStartFailures)
  bool wasRunning = false;
  uint8_t registers[32] = {};
  bool interrupt = false;  // port F46h bit 0
  bool waiting = false;    // interrupt requested, line not yet open
  uint32_t framesToInterrupt = 0;
  uint64_t budget = 0;  // thousandths of a frame the clock has given
};
CodecState codec;
std::vector<uint8_t> fetched;
std::vector<int16_t> played;

bool Installed() { return std::strcmp(VmSoundCard, "wss") == 0; }
uint8_t Config() { return codec.configWritten ? codec.config : VmSoundCardSettings.wssConfig; }
bool Running() { return (codec.registers[9] & 1) && !codec.modeChange && !codec.stalled; }
uint32_t Period() { return (uint32_t(codec.registers[14]) << 8 | codec.registers[15]) + 1; }
bool Stereo() { return codec.registers[8] & 0x10; }
bool Wide() { return (codec.registers[8] & 0xE0) == 0x40; }  // 16-bit signed, low byte first
uint32_t FrameBytes() { return (Wide() ? 2u : 1u) * (Stereo() ? 2u : 1u); }
uint32_t Rate() { return CodecRateTable[codec.registers[8] & 0x0F]; }

int Channel() {
  switch (Config() & 0x07) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    default: return -1;
  }
}

int Irq() {
  switch (Config() & 0x38) {
    case 0x08: return 3;
    case 0x10: return 6;
    case 0x18: return 10;
    case 0x20: return 12;
    default: break;
  }
  switch (VmSoundCardSettings.wssIrqSetting & 0x18) {
    case 0x00: return 3;
    case 0x08: return 6;
    case 0x10: return 10;
    default: return -1;
  }
}

void FollowRunning() {
  bool running = Running();
  if (running && !codec.wasRunning) {
    codec.framesToInterrupt = Period();
    codec.budget = 0;
  }
  codec.wasRunning = running;
}

void WriteRegister(uint8_t value) {
  uint8_t r = codec.index;
  if (r == 8 && !codec.modeChange) return;  // the format changes only in the mode-change window
  codec.registers[r] = value;
  if (r == 9 && (value & 1)) {
    codec.stalled = VmSoundCardSettings.wssStartFailures > 0;
    if (codec.stalled) VmSoundCardSettings.wssStartFailures--;
  }
  if ((r == 14 || r == 15) && !Running()) codec.framesToInterrupt = Period();
  FollowRunning();
}

// Reads the bytes the way the controller does: the address counts within
// its 64 KB page. Memory that holds no registered buffer reads as zeros.
void Fetch(DmaChannelState& d, uint32_t bytes) {
  fetched.assign(bytes, 0);
  uint32_t done = 0;
  while (done < bytes) {
    uint32_t span = bytes - done;
    if (span > 0x10000u - d.address) span = 0x10000u - d.address;
    const uint8_t* from = VmResolvePhysical(uint32_t(d.page) << 16 | d.address, span);
    if (from) std::memcpy(fetched.data() + done, from, span);
    done += span;
    d.address = uint16_t(d.address + span);
  }
  d.bytesLeft -= bytes;
}

int16_t Sample(const uint8_t* p) {
  if (Wide()) return int16_t(uint16_t(p[0] | p[1] << 8));
  return int16_t(uint16_t((p[0] ^ 0x80) << 8));  // 8-bit samples are unsigned
}

void PlayFrames(DmaChannelState& d, uint32_t frames) {
  uint32_t frameBytes = FrameBytes();
  Fetch(d, frames * frameBytes);
  played.clear();
  uint32_t step = Wide() ? 2 : 1;
  for (uint32_t i = 0; i < frames; i++) {
    const uint8_t* p = fetched.data() + size_t(i) * frameBytes;
    int16_t left = Sample(p);
    played.push_back(left);
    played.push_back(Stereo() ? Sample(p + step) : left);
  }
  VmCardOutput(played.data(), frames, Rate());
}

void Reset() {
  dma = DmaState();
  codec = CodecState();
}

bool DmaPortIn(uint16_t port, uint8_t& value) {
  if (port != DmaStatusPort) return false;
  int channel = Channel();
  uint8_t requests = Installed() && Running() && channel >= 0 ? uint8_t(0x10 << channel) : 0;
  value = uint8_t(dma.terminal | requests);
  dma.terminal = 0;
  return true;
}

void WriteDmaWord(uint16_t& word, uint8_t value) {
  word = dma.highByte ? uint16_t((word & 0x00FF) | value << 8) : uint16_t((word & 0xFF00) | value);
  dma.highByte = !dma.highByte;
}

bool DmaPortOut(uint16_t port, uint8_t value) {
  if (port < 0x10 && (port & 1)) {
    DmaChannelState& d = dma.channel[(port - 1) / 4];
    if ((port & 3) == 1) {
      WriteDmaWord(d.address, value);
    } else {
      WriteDmaWord(d.baseCount, value);
      d.bytesLeft = uint32_t(d.baseCount) + 1;
    }
    return true;
  }
  switch (port) {
    case DmaPagePorts[0]: dma.channel[0].page = value; return true;
    case DmaPagePorts[1]: dma.channel[1].page = value; return true;
    case DmaPagePorts[2]: dma.channel[2].page = value; return true;
    case DmaPagePorts[3]: dma.channel[3].page = value; return true;
    case DmaMaskPort: dma.channel[value & 3].masked = value & 4; return true;
    case DmaFlipFlopPort: dma.highByte = false; return true;
    case DmaStatusPort:
    case DmaModePort: return true;  // command and mode: single transfers are all this machine does
    default: return false;
  }
}

bool PortInHook(uint16_t port, uint8_t& value) {
  if (DmaPortIn(port, value)) return true;
  if (!Installed()) return false;
  switch (port) {
    case SoundIdPort: value = VmCardId(0x60); return true;
    case WssConfigPort: value = Config(); return true;
    case WssIndexPort: value = uint8_t((codec.modeChange ? 0x40 : 0) | codec.index); return true;  // bit 7 clear: ready
    case WssDataPort: value = codec.registers[codec.index]; return true;
    case WssStatusPort: value = codec.interrupt ? 0x01 : 0x00; return true;
    case WssIrqSettingPort: value = VmSoundCardSettings.wssIrqSetting; return true;
    default: return false;
  }
}

bool PortOutHook(uint16_t port, uint8_t value) {
  if (DmaPortOut(port, value)) return true;
  if (!Installed()) return false;
  switch (port) {
    case WssConfigPort:
      codec.config = value;
      codec.configWritten = true;
      return true;
    case WssIndexPort:
      codec.index = value & 0x1F;
      codec.modeChange = value & 0x40;
      FollowRunning();
      return true;
    case WssDataPort: WriteRegister(value); return true;
    case WssStatusPort: codec.interrupt = codec.waiting = false; return true;
    case SoundIdPort:
    case WssIrqSettingPort: return true;
    default: return false;
  }
}

// Plays what the clock allows, stopping where the transfer or the codec's
// count runs out, so that the interrupt comes at that moment and the
// buffer its handler starts plays on in the same call.
bool Deliver(uint32_t elapsedMs) {
  if (!Installed()) return false;
  bool raised = false;
  if (Running()) codec.budget += uint64_t(elapsedMs) * Rate();
  for (;;) {
    int irq = Irq();
    if (codec.waiting && irq >= 0 && VmLineOpen(irq)) {
      codec.waiting = false;
      VmRaiseLine(irq);
      raised = true;
      continue;
    }
    int channel = Channel();
    if (!Running() || channel < 0) {
      codec.budget = 0;
      break;
    }
    uint64_t frames = codec.budget / 1000;
    if (frames == 0) break;
    DmaChannelState& d = dma.channel[channel];
    uint32_t frameBytes = FrameBytes();
    if (d.masked || d.bytesLeft < frameBytes) {  // starved: the time passes in silence
      codec.budget %= 1000;
      break;
    }
    uint64_t n = d.bytesLeft / frameBytes;
    if (n > codec.framesToInterrupt) n = codec.framesToInterrupt;
    if (n > frames) n = frames;
    PlayFrames(d, uint32_t(n));
    codec.budget -= n * 1000;
    codec.framesToInterrupt -= uint32_t(n);
    if (d.bytesLeft < frameBytes) {
      d.bytesLeft = 0;
      d.masked = true;
      dma.terminal = uint8_t(dma.terminal | 1 << channel);
    }
    if (codec.framesToInterrupt == 0) {
      codec.framesToInterrupt = Period();
      codec.interrupt = true;
      if (codec.registers[10] & 0x02) codec.waiting = true;
    }
  }
  return raised;
}

uint32_t Due() { return Installed() && (Running() || codec.waiting) ? VmCardFeedMs : VmDeviceIdle; }

[[maybe_unused]] const bool attached =
    VmAttachDevice({Reset, PortInHook, PortOutHook, Deliver, Due});

}  // namespace

uint32_t VmWssRate() { return Rate(); }
