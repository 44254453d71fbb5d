// WAV playback: the RIFF header, and the stream that keeps the sound device
// fed from the file while the rest of the program runs. File reads happen
// here, in PollSound; the device interrupts only hand over what is ready.
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata.h"
#include "sound/sound_internal.h"

namespace {

struct WavFormat {
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  uint32_t dataBytes;
};

// Skipped chunk contents pass through here, whatever size the file claims.
uint8_t HeaderScratch[128];

bool ReadExactly(void* to, size_t count) { return DosRead(WavFile, to, count) == count; }

bool ReadTag(const char* tag) {
  size_t length = std::strlen(tag);
  return ReadExactly(HeaderScratch, length) && std::memcmp(HeaderScratch, tag, length) == 0;
}

bool ReadLe32(uint32_t& value) {
  if (!ReadExactly(HeaderScratch, 4)) return false;
  value = Le32(HeaderScratch);
  return true;
}

bool SkipBytes(uint32_t count) {
  while (count > 0) {
    uint32_t piece = count < sizeof HeaderScratch ? count : uint32_t(sizeof HeaderScratch);
    if (!ReadExactly(HeaderScratch, piece)) return false;
    count -= piece;
  }
  return true;
}

// The one layout accepted: RIFF, WAVEfmt, a PCM fmt chunk, an optional fact
// chunk, then data. A fmt chunk too short to hold the fields read from it
// is no PCM header at all.
bool ReadWavHeader(WavFormat& format) {
  uint32_t size = 0;
  if (!ReadTag("RIFF") || !SkipBytes(4) || !ReadTag("WAVEfmt ") || !ReadLe32(size)) return false;
  uint16_t fmtBytes = uint16_t(size);
  if (fmtBytes < 16 || !ReadExactly(HeaderScratch, 16)) return false;
  if (Le16(HeaderScratch) != 1) return false;
  format.channels = Le16(HeaderScratch + 2);
  format.rate = Le32(HeaderScratch + 4);
  format.bits = Le16(HeaderScratch + 14);
  if (!SkipBytes(fmtBytes - 16u) || !ReadExactly(HeaderScratch, 4)) return false;
  if (std::memcmp(HeaderScratch, "fact", 4) == 0) {
    if (!ReadLe32(size) || !SkipBytes(uint16_t(size)) || !ReadExactly(HeaderScratch, 4)) return false;
  }
  if (std::memcmp(HeaderScratch, "data", 4) != 0) return false;
  return ReadLe32(format.dataBytes);
}

// A file that ends before its data size says ends the sound there: what
// was read is the last piece, and nothing stale from an earlier chunk is
// played in place of the missing bytes.
uint32_t ReadSamples(uint8_t* to, uint32_t count) {
  if (count == 0 || !WavFile) return 0;
  return uint32_t(DosRead(WavFile, to, count));
}

void ReadChunk86() {
  uint32_t wanted = ChunkBytes >= BytesLeft ? BytesLeft : ChunkBytes;
  uint32_t got = ReadSamples(ChunkBuffer, wanted);
  if (ChunkBytes < BytesLeft && got == wanted) {
    BytesLeft -= got;
    BuffersReady = 1;
    return;
  }
  CloseWavFile();
  BytesLeft = 0;
  // Nothing came: the silence that ends the sound follows the chunk before,
  // with the next interrupt.
  if (got == 0) return;
  ChunkBytes = uint16_t(got);
  BuffersReady = 1;
}

void FillWssBuffers() {
  bool start = BuffersReady == 0;
  uint8_t silence = SampleBits == 16 ? 0x00 : 0x80;
  while (BuffersReady < 2 && BytesLeft > 0) {
    uint8_t* buffer = DmaBuffer[FillIndex];
    uint32_t wanted = BytesLeft <= DmaBufferBytes ? BytesLeft : DmaBufferBytes;
    uint32_t got = ReadSamples(buffer, wanted);
    if (got == 0) {  // the file ended where a buffer would begin
      CloseWavFile();
      BytesLeft = 0;
      break;
    }
    if (BytesLeft <= DmaBufferBytes || got < wanted) {
      CloseWavFile();
      std::memset(buffer + got, silence, DmaBufferBytes - got);
      BytesLeft = 0;
    } else {
      BytesLeft -= DmaBufferBytes;
    }
    FillIndex = uint16_t(1 - FillIndex);
    BuffersReady++;
  }
  // Nothing read, nothing to play: the buffer holds an older sound, and no
  // interrupt would come to end this one.
  if (BuffersReady == 0) {
    WssShutDown();
    CloseWavFile();
    SoundPlaying = 0;
  } else if (start) {
    StartWssDma();
  }
}

void Play86(const WavFormat& format) {
  ConfigureBoard86(format.rate, format.channels, format.bits);
  SampleLayout = uint8_t((format.channels != 1 ? 1 : 0) | (format.bits != 8 ? 2 : 0));
  BytesLeft = format.dataBytes;
  ChunkBytes = format.channels == 1 ? MonoChunkBytes : StereoChunkBytes;
  BuffersReady = 0;
  ReadChunk86();
  if (SendChunk86()) ChunkBytes = 0;
  StartBoard86();
  SoundPlaying = 1;
}

void PlayWss(const WavFormat& format) {
  ConfigureWss(format.rate, format.channels, format.bits);
  BytesLeft = format.dataBytes;
  BuffersReady = 0;
  FillIndex = 0;
  PlayIndex = 0;
  SoundPlaying = 1;
  FillWssBuffers();
  if (SoundPlaying && !WssDmaRequested()) {
    PlayIndex = 0;
    ConfigureWss(format.rate, format.channels, format.bits);
    StartWssDma();
  }
}

}  // namespace

bool IsWavName(const std::string& name) {
  if (name.size() < 4) return false;
  const char* tail = name.c_str() + name.size() - 4;
  return tail[0] == '.' && (tail[1] & 0xDF) == 'W' && (tail[2] & 0xDF) == 'A' && (tail[3] & 0xDF) == 'V';
}

void CloseWavFile() {
  if (!WavFile) return;
  DosClose(WavFile);
  WavFile = nullptr;
}

void PlayWav(const std::string& name) {
  if (SoundDevice == NoSoundDevice) return;
  StopSound();
  std::string path = SetDirectory + name;
  WavFile = DosOpen(path, DosReadBinary);
  if (!WavFile) {
    ConsolePrintf(StdErr, "Can't open %s\n", path.c_str());
    return;
  }
  WavFormat format{};
  if (!ReadWavHeader(format)) {
    ConsoleWrite(StdErr, "Bad wave file\n");
    CloseWavFile();
    return;
  }
  if (SoundDevice == Board86Device) Play86(format);
  else PlayWss(format);
}

void StopSound() {
  if (SoundDevice == Board86Device) Board86Stop();
  else if (SoundDevice == WssDevice) WssStop();
}

void PollSound() {
  if (!SoundPlaying) return;
  if (SoundDevice == Board86Device) {
    // Once the last chunk is read there is nothing more to read; an empty
    // chunk read then would end the sound before the last one has played.
    if (BuffersReady != 1 && ChunkBytes != 0 && BytesLeft > 0) ReadChunk86();
  } else if (SoundDevice == WssDevice) {
    if (BuffersReady != 2 && BytesLeft > 0) FillWssBuffers();
  }
}

void Stream86Interrupt() {
  if (ChunkBytes == 0) {
    PortOut(Board86ControlPort, 0x08);
    PortOut(Board86ControlPort, 0x00);
    SoundPlaying = 0;
  } else if (SendChunk86()) {
    ChunkBytes = 0;
  }
}

void StreamWssInterrupt() {
  if (BuffersReady == 2) {
    StartWssDma();
    BuffersReady = 1;
    return;
  }
  BuffersReady = 0;
  if (BytesLeft == 0) {
    WssShutDown();
    CloseWavFile();
    SoundPlaying = 0;
  }
}
