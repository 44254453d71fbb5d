// WAV files made by the tests, the machine with a chosen sound card, and
// the host samples a sound must come out as.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct WavParts {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 8;
  uint32_t fmtSize = 16;  // as written in the file
  uint32_t fmtExtra = 0;  // bytes that really follow the 16 fields
  std::string between;    // raw chunks between fmt and data ("fact", "LIST" ...)
  int64_t dataSize = -1;  // as written; -1: the data's own size
  std::vector<uint8_t> data;
};
std::vector<uint8_t> BuildWav(const WavParts& parts);
std::string Chunk(const char* name, uint32_t size, uint32_t bytesPresent);

// Samples that never repeat in a short stretch and start away from silence.
std::vector<uint8_t> SampleBytes(size_t count, uint32_t seed = 1);

// What the card must play for the data: signed 16-bit stereo, 8-bit samples
// made signed and raised to 16 bits, mono sent to both sides.
std::vector<int16_t> HostSamples(uint16_t channels, uint16_t bits, const std::vector<uint8_t>& data);

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The machine and the set data back to their start, the directory kept.
  void Restart();
  // Installs the card ("86", "wss", "none") and runs SoundInit.
  int Init(const char* card);
  // Writes the WAV into the set directory and plays it.
  void Play(const std::string& name, const WavParts& parts);
  // Lets the clock run in steps, serving the stream after each, until the
  // sound ends or the limit passed; the milliseconds that passed.
  uint32_t PlayOut(uint32_t limitMs = 120000, uint32_t stepMs = 10, bool poll = true);
  void Advance(uint32_t ms, bool poll = true);
  std::string Out();
  std::string Err();
  std::string dir;
};
