// The PC-9801-86 driver against the virtual board: rate codes, chunks, the
// sample conversions (seen as the host samples the board plays), the end of
// a sound and a main loop that falls behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/common/sound_cards.h"
#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "sound/sound_internal.h"
#include "sound_fixture.h"

namespace {

class Board86Test : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(Init("86"), 0);
    ASSERT_EQ(SoundDevice, 1);
  }
  bool Running() { return PortIn(0xA468) & 0x80; }
};

TEST_F(Board86Test, RateCodesByExactMatch) {
  struct Case {
    uint32_t rate;
    uint8_t code;
    uint32_t played;
  } cases[] = {
      {8270, 5, 8269},
      {48000, 0, 44100},
      {44100, 0, 44100},
      {11030, 4, 11025},
      {4135, 7, 4134},
      {33080, 1, 33075},
      {8000, 0, 44100},
      {16540, 3, 16538},
  };
  for (const Case& c : cases) {
    WavParts p;
    p.rate = c.rate;
    p.data = SampleBytes(100000);
    Play("r.wav", p);
    EXPECT_EQ(PortIn(0xA468) & 7, c.code) << c.rate;
    EXPECT_EQ(VmSoundCardRate(), c.played) << c.rate;
  }
}

TEST_F(Board86Test, ChunksFillTheFifoAndAreReadAsTheyFree) {
  struct Case {
    uint16_t channels, bits;
    uint32_t chunk;
  } cases[] = {{1, 8, 14336}, {2, 8, 28672}, {1, 16, 14336}, {2, 16, 28672}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
    WavParts p;
    p.channels = c.channels;
    p.bits = c.bits;
    p.data = SampleBytes(100000);
    VmBoard86FifoLog.clear();
    Play("c.wav", p);
    EXPECT_EQ(VmBoard86FifoLog.size(), 28672u);
    EXPECT_EQ(BytesLeft, 100000 - c.chunk);
    EXPECT_TRUE(Running());
    PollSound();
    EXPECT_EQ(BytesLeft, 100000 - 2 * c.chunk);
    PollSound();  // the chunk is still waiting for the board
    EXPECT_EQ(BytesLeft, 100000 - 2 * c.chunk);
  }
}

// Short, several chunks with a short last one, and an exact number of
// chunks: every sample comes out, and nothing else.
TEST_F(Board86Test, EveryLayoutPlaysAsItsSamples) {
  struct Case {
    uint16_t channels, bits;
  } layouts[] = {{1, 8}, {2, 8}, {1, 16}, {2, 16}};
  for (const Case& c : layouts) {
    for (size_t bytes : {size_t(3000), size_t(70004), size_t(2 * 28672)}) {
      SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.bits << "bit " << bytes);
      WavParts p;
      p.channels = c.channels;
      p.bits = c.bits;
      p.data = SampleBytes(bytes);
      Play("l.wav", p);
      PlayOut();
      EXPECT_EQ(SoundPlaying, 0);
      EXPECT_FALSE(Running());
      EXPECT_EQ(FakeSoundOutput(), HostSamples(c.channels, c.bits, p.data));
    }
  }
}

// The silence behind a short chunk only carries the FIFO past the sound
// itself: the interrupt at the FIFO's level stops the board as the last
// sample has played.
TEST_F(Board86Test, ShortSoundIsSentWholeThenSilenceThenStops) {
  WavParts p;
  p.rate = 22050;
  p.data = SampleBytes(5000);
  VmBoard86FifoLog.clear();
  Play("s.wav", p);
  ASSERT_EQ(VmBoard86FifoLog.size(), 10000u + 4096u);
  EXPECT_EQ(VmBoard86FifoLog[0], uint8_t(p.data[0] + 0x80));
  EXPECT_EQ(VmBoard86FifoLog[1], uint8_t(p.data[0] + 0x80));
  EXPECT_TRUE(std::all_of(VmBoard86FifoLog.begin() + 10000, VmBoard86FifoLog.end(),
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(ChunkBytes, 0);
  EXPECT_EQ(WavFile, nullptr);
  EXPECT_TRUE(Running());

  Advance(220);  // 5000 frames take 226.8 ms
  EXPECT_EQ(SoundPlaying, 1);
  Advance(10);
  EXPECT_EQ(SoundPlaying, 0);
  EXPECT_FALSE(Running());
  EXPECT_EQ(FakeSoundOutput(), HostSamples(1, 8, p.data));
}

// Without a refill the interrupt sends 4096 FIFO bytes of silence (2048
// frames of 8-bit stereo) and the sound goes on once the chunk is read.
TEST_F(Board86Test, FallingBehindInsertsSilence) {
  WavParts p;
  p.rate = 22050;
  p.data = SampleBytes(40000);
  Play("b.wav", p);
  Advance(600, false);
  PlayOut();
  std::vector<int16_t> all = HostSamples(1, 8, p.data);
  std::vector<int16_t> expected(all.begin(), all.begin() + 2 * 14336);
  expected.insert(expected.end(), 2 * 2048, 0);
  expected.insert(expected.end(), all.begin() + 2 * 14336, all.end());
  EXPECT_EQ(FakeSoundOutput(), expected);
}

TEST_F(Board86Test, StopSoundSilencesTheBoardAtOnce) {
  WavParts p;
  p.data = SampleBytes(100000);
  Play("x.wav", p);
  Advance(50);
  StopSound();
  EXPECT_EQ(SoundPlaying, 0);
  EXPECT_EQ(WavFile, nullptr);
  EXPECT_FALSE(Running());
  FakeSoundOutput();
  Advance(1000);
  EXPECT_TRUE(FakeSoundOutput().empty());
}

}  // namespace
