// The PC-9801-86 sound board: its PCM part takes two-channel signed samples
// through a 32 KB FIFO that the processor fills, and interrupts when the
// FIFO has drained to the level the driver set.
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/pc98.h"
#include "sound/sound_internal.h"

namespace {

struct RateCodeRecord {
  uint32_t rate;
  uint8_t code;
};
const RateCodeRecord Board86RateTable[] = {
    {44100, 0},
    {33080, 1},
    {22050, 2},
    {16540, 3},
    {11025, 4},
    {11030, 4},
    {8270, 5},
    {5520, 6},
    {4130, 7},
    {4135, 7},
};

// Bits 7 and 6 of the chip's register 0Eh are the board's interrupt jumper.
const uint8_t Board86VectorTable[4] = {0x0B, 0x15, 0x12, 0x14};

void WaitIo(uint16_t port, int count) {
  for (int i = 0; i < count; i++) PortOut(port, 0);
}

int ChipPause(uint8_t reg) {
  if (reg < 0x10) return 4;
  if (reg == 0x10) return 120;
  if (reg < 0xA0) return 33;
  return 10;
}

void ModifyControl(uint8_t clear, uint8_t set) {
  PortOut(Board86ControlPort, uint8_t((PortIn(Board86ControlPort) & ~clear) | set));
}

void WriteFifo(uint8_t value) { PortOut(Board86FifoPort, value); }

void WriteChunkSamples() {
  const uint8_t* b = ChunkBuffer;
  uint32_t n = ChunkBytes;
  switch (SampleLayout & 3) {
    case 0:  // 8-bit mono: unsigned to signed, sent to both channels
      for (uint32_t i = 0; i < n; i++) {
        uint8_t v = uint8_t(b[i] + 0x80);
        WriteFifo(v);
        WriteFifo(v);
      }
      break;
    case 1:
      for (uint32_t i = 0; i < n; i++) WriteFifo(uint8_t(b[i] + 0x80));
      break;
    case 2:  // 16-bit: the board wants the high byte first
      for (uint32_t i = 0; i + 1 < n; i += 2) {
        WriteFifo(b[i + 1]);
        WriteFifo(b[i]);
        WriteFifo(b[i + 1]);
        WriteFifo(b[i]);
      }
      break;
    default:
      for (uint32_t i = 0; i + 1 < n; i += 2) {
        WriteFifo(b[i + 1]);
        WriteFifo(b[i]);
      }
      break;
  }
}

// What the board receives for the chunk in ChunkBuffer.
uint32_t ChunkFifoBytes() {
  switch (SampleLayout & 3) {
    case 0: return 2u * ChunkBytes;
    case 1: return ChunkBytes;
    case 2: return ChunkBytes / 2u * 4u;
    default: return ChunkBytes / 2u * 2u;
  }
}

uint8_t ReadInterruptJumper() {
  PortOut(FmBase, 0x0E);
  WaitIo(WaitPort, 4);
  WaitPortBitClear(FmBase, 0x80);
  return uint8_t(PortIn(uint16_t(FmBase + 2)) >> 6);
}

}  // namespace

bool ProbeChip(uint16_t address) {
  PortOut(address, 7);
  WaitIo(SecondWaitPort, 4);
  PortOut(uint16_t(address + 2), 0xBF);
  WaitIo(SecondWaitPort, 4);
  return PortIn(uint16_t(address + 2)) == 0xBF;
}

void ChipWrite(uint8_t reg, uint8_t value) {
  WaitPortBitClear(FmBase, 0x80);
  PortOut(FmBase, reg);
  WaitIo(SecondWaitPort, 4);
  WaitPortBitClear(FmBase, 0x80);
  PortOut(uint16_t(FmBase + 2), value);
  WaitIo(SecondWaitPort, ChipPause(reg));
}

// With the identification but no chip at any of its addresses, every chip
// access would land on the interrupt controllers' ports: such a board is
// taken as absent.
bool Board86Init() {
  SoundPlaying = 0;
  Board86Present = false;
  uint8_t id = PortIn(SoundIdPort) & 0xF0;
  if (id < 0x20 || id > 0x50) return false;
  FmBase = 0;
  for (uint16_t address : Board86ChipPorts) {
    if (ProbeChip(address)) {
      FmBase = address;
      break;
    }
  }
  if (FmBase == 0) return false;
  ChipWrite(0x27, 0x30);
  Board86Stop();
  ChunkBuffer = static_cast<uint8_t*>(MemAlloc(StereoChunkBytes));
  if (!ChunkBuffer) {
    ConsoleWrite(StdErr, "Can't alloc buffer for pcm\n");
    return false;
  }
  SoundVector = Board86VectorTable[ReadInterruptJumper() & 3];
  SavedSoundHandler = GetVector(SoundVector);
  SetVector(SoundVector, Board86Interrupt);
  Board86Present = true;
  return true;
}

uint8_t Board86RateCode(uint32_t rate) {
  for (const RateCodeRecord& r : Board86RateTable)
    if (r.rate == rate) return r.code;
  return 0;
}

void ConfigureBoard86(uint32_t rate, uint16_t, uint16_t bits) {
  PortOut(Board86ControlPort, uint8_t((PortIn(Board86ControlPort) & 0xF8) | Board86RateCode(rate)));
  PortOut(Board86ModePort, bits == 8 ? 0xF2 : 0xB2);
  PortOut(Board86VolumePort, 0xA0);
  UnmaskSoundLine();
  // (1Fh + 1) x 128 = 4096 bytes: a full chunk then fits above the level.
  uint8_t control = PortIn(Board86ControlPort);
  PortOut(Board86ControlPort, uint8_t(control | 0x20));
  PortOut(Board86ModePort, 0x1F);
  PortOut(Board86ControlPort, control);
}

void StartBoard86() {
  ModifyControl(0x10, 0);
  ModifyControl(0, 0x20);
  ModifyControl(0, 0x80);
}

// The last chunk is followed by silence, so that the interrupt that stops
// the board (and throws away what is left in the FIFO) comes only once the
// sound itself has played. When the silence does not fit above the FIFO's
// level behind the last chunk (a full one, or one nearly full), it goes in
// with the next interrupt instead: written at once, the FIFO would drop its
// end, and the stop would then cut off the end of the sound.
int SendChunk86() {
  uint16_t full = (SampleLayout & 1) ? StereoChunkBytes : MonoChunkBytes;
  if (BuffersReady == 1) {
    WriteChunkSamples();
    BuffersReady = 0;
    bool last = ChunkBytes < full || BytesLeft == 0;
    if (!last || ChunkFifoBytes() + Board86SilenceBytes > StereoChunkBytes) return 0;
  }
  for (int i = 0; i < Board86SilenceBytes; i++) WriteFifo(0);
  return ChunkBytes < full || BytesLeft == 0 ? 1 : 0;
}

void Board86Stop() {
  PortOut(Board86ControlPort, 0x08);
  PortOut(Board86ControlPort, 0x00);
  CloseWavFile();
  SoundPlaying = 0;
}

void Board86Interrupt(Regs&) {
  Stream86Interrupt();
  EndOfInterrupt((SoundVector & 0x10) != 0);
  ModifyControl(0x10, 0);
}

void Board86Close() {
  if (!Board86Present) return;
  if (SoundPlaying) Board86Stop();
  MemFree(ChunkBuffer);
  ChunkBuffer = nullptr;
  RestoreSoundLine();
  SetVector(SoundVector, SavedSoundHandler);
  Board86Present = false;
}
