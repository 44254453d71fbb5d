/*
 * Builds WAV files byte by byte, works out the samples they must be heard as, and drives the
 * virtual machine that plays them. Play writes a built file into dir and starts it, PlayOut then
 * moves the clock through Advance until SoundPlaying drops, and a test compares the fake card's
 * output with HostSamples. The dir made in SetUp outlives every Restart, which points SetDirectory
 * at it again after the reset.
 */
#include "sound_fixture.h"

#include "platform/console.h"
#include "platform/fake/fake.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "support/test_support.h"

namespace {

void PutLe16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
  PutLe16(v, x & 0xFFFF);
  PutLe16(v, x >> 16);
}
void PutText(std::vector<uint8_t>& v, const std::string& s) { v.insert(v.end(), s.begin(), s.end()); }

}  // namespace

// The sizes written and the bytes present are set apart from each other, so a header can lie. With
// no extra fmt bytes and nothing in between, the data starts at offset 44.
std::vector<uint8_t> BuildWav(const WavParts& p) {
  std::vector<uint8_t> v;
  PutText(v, "RIFF");
  PutLe32(v, 0);
  PutText(v, "WAVEfmt ");
  PutLe32(v, p.fmtSize);
  PutLe16(v, p.tag);
  PutLe16(v, p.channels);
  PutLe32(v, p.rate);
  PutLe32(v, p.rate * p.channels * (p.bits / 8));
  PutLe16(v, p.channels * (p.bits / 8));
  PutLe16(v, p.bits);
  v.insert(v.end(), p.fmtExtra, 0xEE);
  PutText(v, p.between);
  PutText(v, "data");
  PutLe32(v, p.dataSize < 0 ? uint32_t(p.data.size()) : uint32_t(p.dataSize));
  v.insert(v.end(), p.data.begin(), p.data.end());
  return v;
}

std::string Chunk(const char* name, uint32_t size, uint32_t bytesPresent) {
  std::string s(name, 4);
  for (int i = 0; i < 4; i++) s.push_back(char(size >> (8 * i)));
  s.append(bytesPresent, '\x5A');
  return s;
}

std::vector<uint8_t> SampleBytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> v(count);
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < count; i++) {
    x = x * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so the byte is taken from bits 16
    // to 23.
    v[i] = uint8_t(x >> 16);
  }
  if (count > 0) v[0] = 0x11;  // far from 0x80 and from 0: never silence
  if (count > 1) v[1] = 0x22;
  return v;
}

// Two values come out per frame, left then right. An 8-bit 0x80 becomes 0, 0x00 becomes -32768 and
// 0xFF becomes 32512; an odd last byte of 16-bit data is dropped.
std::vector<int16_t> HostSamples(uint16_t channels, uint16_t bits, const std::vector<uint8_t>& data) {
  std::vector<int16_t> samples;
  size_t sampleBytes = bits == 16 ? 2 : 1;
  for (size_t i = 0; i + sampleBytes <= data.size(); i += sampleBytes) {
    int16_t s = bits == 16 ? int16_t(uint16_t(data[i] | data[i + 1] << 8))
                           : int16_t((int(data[i]) - 128) * 256);
    samples.push_back(s);
    if (channels == 1) samples.push_back(s);
  }
  return samples;
}

void SoundTest::SetUp() {
  dir = MakeTempDir();
  Restart();
}

void SoundTest::Restart() {
  // Closed before the reset, while the machine the driver was installed on still stands.
  SoundClose();
  ResetAll();
  ConsoleCapture(true);
  SetDirectory = dir;
}

void SoundTest::TearDown() {
  SoundClose();
  ConsoleCapture(false);
}

int SoundTest::Init(const char* card) {
  FakeSetSoundCard(card);
  return SoundInit();
}

void SoundTest::Play(const std::string& name, const WavParts& parts) {
  WriteFile(dir + name, BuildWav(parts));
  PlayWav(name);
}

void SoundTest::Advance(uint32_t ms, bool poll) {
  FakeAdvanceClock(ms);
  MachinePoll();
  // The stream is served after the machine has caught up with the clock. Without poll the card
  // runs on with no refills, which is how a stalled main loop is played out.
  if (poll) PollSound();
}

uint32_t SoundTest::PlayOut(uint32_t limitMs, uint32_t stepMs, bool poll) {
  uint32_t t = 0;
  while (SoundPlaying && t < limitMs) {
    Advance(stepMs, poll);
    t += stepMs;
  }
  return t;
}

std::string SoundTest::Out() { return ConsoleCaptured(StdOut); }
std::string SoundTest::Err() { return ConsoleCaptured(StdErr); }
