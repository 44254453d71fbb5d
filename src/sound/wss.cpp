// The Windows Sound System card: a codec with the CS4231 register set that
// plays 16384-byte buffers fed by the system DMA controller and interrupts
// after each one.
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/pc98.h"
#include "sound/sound_internal.h"
#include "startup/startup.h"

namespace {

struct CodecRateRecord {
  uint32_t above;
  uint8_t code;
};
// Ordered from the highest threshold down, so the first row a rate exceeds is the nearest code:
// 44100 fails 46050, passes 40950 and gets 0x0B. A rate equal to a threshold falls to the next
// row.
const CodecRateRecord CodecRateTable[] = {
    {46050, 0x0C},
    {40950, 0x0B},
    {35438, 0x09},
    {32538, 0x0D},
    {29710, 0x06},
    {24735, 0x04},
    {20475, 0x07},
    {17450, 0x05},
    {13513, 0x02},
    {10313, 0x03},
    {8080, 0x0E},
    {7310, 0x00},
    {6065, 0x0F},
};

bool SlaveVector() { return SoundVector >= 0x10; }

// Bits 3 to 5 of the configuration choose the vector. When they name none, the interrupt setting
// port decides; 0 means no usable line, and WssInit gives up.
uint8_t VectorFromConfig(uint8_t cfg) {
  switch (cfg & 0x38) {
    case 0x08: return 0x0B;
    case 0x10: return 0x0E;
    case 0x18: return 0x12;
    case 0x20: return 0x14;
    default: break;
  }
  switch (PortIn(WssIrqSettingPort) & 0x18) {
    case 0x00: return 0x0B;
    case 0x08: return 0x0E;
    case 0x10: return 0x12;
    default: return 0;
  }
}

// A setting of 0, 1 or 3 overrides the card; another value, such as the initial 255, leaves the
// choice to the low three bits.
uint8_t ChannelFromConfig(uint8_t cfg) {
  if (WssSetting == 0 || WssSetting == 1 || WssSetting == 3) return WssSetting;
  switch (cfg & 0x07) {
    case 1: return 0;
    case 3: return 3;
    default: return 1;
  }
}

uint8_t ConfigIrqBits(uint8_t vector) {
  switch (vector) {
    case 0x0B: return 0x08;
    case 0x0E: return 0x10;
    case 0x12: return 0x18;
    default: return 0x20;
  }
}

uint8_t ConfigDmaBits(uint8_t channel) { return channel == 0 ? 1 : channel == 1 ? 2
                                                                                : 3; }

void FreeDmaBuffers() {
  for (uint8_t*& buffer : DmaBuffer) {
    MemFree(buffer);
    buffer = nullptr;
  }
}

}  // namespace

bool WssInit() {
  uint8_t id = PortIn(SoundIdPort) & 0xF0;
  if (id < 0x60 || id > 0x80) return false;
  uint8_t cfg = PortIn(WssConfigPort);
  WssConfig = cfg;
  uint8_t vector = VectorFromConfig(cfg);
  if (vector == 0) return false;
  SoundVector = vector;
  uint8_t channel = ChannelFromConfig(cfg);
  // From here on the setting holds the real channel, which the DMA routines use as a port index
  // and mask.
  WssSetting = channel;
  PortOut(WssConfigPort, uint8_t((cfg & 0xC0) | ConfigIrqBits(vector) | ConfigDmaBits(channel)));
  DmaBuffer[0] = static_cast<uint8_t*>(MemAlloc(DmaBufferBytes));
  DmaBuffer[1] = static_cast<uint8_t*>(MemAlloc(DmaBufferBytes));
  if (!DmaBuffer[0] || !DmaBuffer[1]) {
    ConsoleWrite(StdErr, "Can't alloc buffer for pcm\n");
    FreeDmaBuffers();
    PortOut(WssConfigPort, WssConfig);
    return false;
  }
  SavedSoundHandler = GetVector(SoundVector);
  SetVector(SoundVector, WssInterrupt);
  return true;
}

void CodecWrite(uint8_t index, uint8_t value) {
  PortOut(WssIndexPort, index);
  PortOut(WssDataPort, value);
}

uint8_t WssRateCode(uint32_t rate) {
  for (const CodecRateRecord& r : CodecRateTable)
    if (rate > r.above) return r.code;
  return 0x01;
}

void ConfigureWss(uint32_t rate, uint16_t channels, uint16_t bits) {
  SampleBits = bits;
  CodecWrite(0x0C, 0xC0);
  CodecWrite(0x10, 0x80);
  CodecWrite(0x11, 0x00);
  CodecWrite(0x49, 0x05);
  // The codec counts sample frames, less one, in a 16384-byte buffer: 0x3FFF for 8-bit mono,
  // 0x0FFF for 16-bit stereo, where a frame is four bytes.
  uint16_t count = 0x3FFF;
  if (channels == 2) count >>= 1;
  if (bits == 16) count >>= 1;
  CodecWrite(0x0E, uint8_t(count >> 8));
  CodecWrite(0x0F, uint8_t(count & 0xFF));
  uint8_t format = uint8_t((channels == 2 ? 0x10 : 0) | (bits == 16 ? 0x40 : 0) | WssRateCode(rate));
  // Index bit 0x40 enables mode changes, without which the codec refuses a new format. It is then
  // busy for a while, hence the wait below.
  CodecWrite(0x48, format);
  WaitPortBitClear(WssIndexPort, 0x80);
  PortOut(WssStatusPort, 0);
  UnmaskSoundLine();
  CodecWrite(0x06, 0x07);
  CodecWrite(0x07, 0x07);
  CodecWrite(0x0A, 0x02);
  // Clears the mode change bit and holds back transfers while an interrupt is pending, until the
  // status port is written.
  PortOut(WssIndexPort, 0x20);
}

// Plays one buffer, then flips PlayIndex to the other. The channel stays masked while it is
// programmed, and the flip-flop is reset so that low bytes go first.
void StartWssDma() {
  uint8_t channel = WssSetting & 3;
  uint16_t addressPort = DmaAddressPort(channel);
  PortOut(DmaMaskPort, uint8_t(channel | 4));
  PortOut(DmaModePort, uint8_t(channel | 0x48));
  uint32_t address = PhysicalAddress(DmaBuffer[PlayIndex], DmaBufferBytes);
  PortOut(DmaPagePorts[channel], uint8_t(address >> 16));
  PortOut(DmaFlipFlopPort, 0);
  PortOut(addressPort, uint8_t(address));
  PortOut(addressPort, uint8_t(address >> 8));
  // The controller also takes the length less one: 0x3FFF for 16384 bytes.
  PortOut(uint16_t(addressPort + 2), 0xFF);
  PortOut(uint16_t(addressPort + 2), 0x3F);
  PortOut(DmaMaskPort, channel);
  PlayIndex = uint16_t(1 - PlayIndex);
}

bool WssDmaRequested() { return PortIn(DmaStatusPort) & (0x10 << (WssSetting & 3)); }

void WssShutDown() {
  CodecWrite(0x0A, 0);
  PortOut(DmaMaskPort, uint8_t((WssSetting & 3) | 4));
  CodecWrite(0x49, 0);
  PortOut(WssIndexPort, 0);
  PortOut(WssStatusPort, 0);
}

void WssStop() {
  // The interrupt handler could otherwise restart the channel halfway through, or move the codec
  // index between the two writes of CodecWrite.
  DisableInterrupts();
  WssShutDown();
  EnableInterrupts();
  CloseWavFile();
  SoundPlaying = 0;
}

void WssInterrupt(Regs&) {
  StreamWssInterrupt();
  // Acknowledged only after the next buffer is set up, since this write lets transfers resume.
  PortOut(WssStatusPort, 0);
  if (SlaveVector())
    EndOfSlaveInterruptWhenLast();
  else
    EndOfInterrupt(false);
}

void WssClose() {
  if (SoundDevice != WssDevice) return;
  // Playback must end before the buffers are freed, because the DMA controller reads them
  // directly.
  StopSound();
  FreeDmaBuffers();
  PortOut(WssConfigPort, WssConfig);
  RestoreSoundLine();
  SetVector(SoundVector, SavedSoundHandler);
}
