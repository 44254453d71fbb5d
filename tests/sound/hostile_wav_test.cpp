// WAV files that lie: headers cut short at every field, chunk sizes far past
// the file, a data size of gigabytes over a few samples. Each is refused with
// "Bad wave file\n" or played as far as it goes, and the sound always ends
// with its file closed, on both cards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/fake/fake.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "sound/sound_internal.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// RIFF, a fmt chunk of `fmtSize` (16 fields, then zeros), an optional fact
// chunk, and a data chunk whose size field says `dataSize`.
Bytes Wav(uint32_t dataSize, size_t samples, uint32_t fmtSize = 16, bool fact = false,
          uint32_t factSize = 4) {
  Bytes b;
  Put(b, "RIFF");
  Put32(b, 0);
  Put(b, "WAVE");
  Put(b, "fmt ");
  Put32(b, fmtSize);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, 8000);
  Put32(b, 8000);
  Put16(b, 1);
  Put16(b, 8);
  for (uint32_t i = 16; i < (fmtSize & 0xFFFF) && i < 200; ++i) b.push_back(0);
  if (fact) {
    Put(b, "fact");
    Put32(b, factSize);
    for (uint32_t i = 0; i < factSize && i < 200; ++i) b.push_back(0);
  }
  Put(b, "data");
  Put32(b, dataSize);
  b.insert(b.end(), samples, 0x90);
  return b;
}

class HostileWavTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
  }
  void TearDown() override {
    StopSound();
    SoundClose();
    ConsoleCapture(false);
    ResetAll();
  }
  // Plays the file on the card of the test and lets it run for at most a
  // minute of virtual time; true when the sound ended by itself.
  bool Play(const Bytes& file) {
    ResetAll();
    ConsoleCapture(true);
    FakeSetSoundCard(GetParam());
    SetDirectory = dir_;
    EXPECT_EQ(SoundInit(), 0);
    WriteFile(dir_ + "s.wav", file);
    PlayWav("s.wav");
    for (int i = 0; i < 240 && SoundPlaying; ++i) {
      FakeAdvanceClock(250);
      MachinePoll();
      PollSound();
    }
    return !SoundPlaying;
  }
  std::string Err() { return ConsoleCaptured(StdErr); }
  std::string dir_;
};

TEST_P(HostileWavTest, HeadersCutShortAtEveryField) {
  const Bytes whole = Wav(64, 64, 18, true);
  const size_t header = whole.size() - 64;
  for (size_t cut = 0; cut < header; ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    EXPECT_TRUE(Play(Bytes(whole.begin(), whole.begin() + cut)));
    EXPECT_EQ(Err(), "Bad wave file\n");
    EXPECT_EQ(WavFile, nullptr);
  }
}

TEST_P(HostileWavTest, SizesPastTheEndOfTheFile) {
  struct Case {
    const char* what;
    Bytes file;
    bool refused;
  } cases[] = {
      {"fmt chunk of 65535 bytes", Wav(64, 64, 0xFFFF), true},
      {"fmt chunk shorter than its fields", Wav(64, 64, 10), true},
      {"fact chunk of 4 GB", Wav(64, 64, 16, true, 0xFFFFFFFF), true},
      {"data of 4 GB over 100 samples", Wav(0xFFFFFFFF, 100), false},
      {"data of 2 GB over one buffer and a bit", Wav(0x80000000, 16384 + 10), false},
      {"data one byte longer than the file", Wav(30001, 30000), false},
      {"no samples at all", Wav(0, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Play(c.file)) << c.what << ": the sound must end";
    EXPECT_EQ(Err(), c.refused ? "Bad wave file\n" : "") << c.what;
    EXPECT_EQ(WavFile, nullptr) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cards, HostileWavTest, ::testing::Values("wss", "86"));
}  // namespace
