// The WSS driver against the virtual card: the codec rate, the interrupt
// and DMA channel choices, the two buffers and their silence, and the
// restarts of a codec that did not start or a DMA that ran dry.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/common/sound_cards.h"
#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound_internal.h"
#include "startup/startup.h"
#include "sound_fixture.h"

namespace {

class WssTest : public SoundTest {};

TEST_F(WssTest, RatesTakeTheFirstCodecRateBelowThem) {
  struct Case {
    uint32_t rate, played;
  } cases[] = {
      {8270, 9600},
      {46051, 48000},
      {46050, 44100},
      {44100, 44100},
      {22050, 22050},
      {11025, 11025},
      {7311, 8000},
      {7310, 6615},
      {6065, 5512},
      {1000, 5512},
  };
  ASSERT_EQ(Init("wss"), 0);
  for (const Case& c : cases) {
    WavParts p;
    p.rate = c.rate;
    p.data = SampleBytes(1000);
    Play("r.wav", p);
    EXPECT_EQ(VmSoundCardRate(), c.played) << c.rate;
  }
}

// The card plays only from the channel its configuration names, so a sound
// that plays whole shows that the driver programmed the channel it wrote.
TEST_F(WssTest, DmaChannelFromTheOptionOrTheConfiguration) {
  struct Case {
    uint8_t setting, config, channel;
  } cases[] = {
      {255, 0x22, 1},
      {3, 0x22, 3},
      {0, 0x23, 0},
      {255, 0x21, 0},
      {255, 0x23, 3},
      {2, 0x23, 3},
      {255, 0x20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "WSS=" << int(c.setting) << " config " << int(c.config));
    Restart();
    WssSetting = c.setting;
    VmSoundCardSettings.wssConfig = c.config;
    ASSERT_EQ(Init("wss"), 0);
    EXPECT_EQ(WssSetting, c.channel);
    const uint8_t configBits[4] = {1, 2, 0, 3};
    EXPECT_EQ(PortIn(0xF40), (c.config & 0xF8) | configBits[c.channel]);
    WavParts p;
    p.data = SampleBytes(20000);
    Play("d.wav", p);
    PlayOut();
    std::vector<int16_t> played = FakeSoundOutput();
    ASSERT_EQ(played.size(), 2u * 32768);
    EXPECT_TRUE(std::equal(played.begin(), played.begin() + 40000, HostSamples(1, 8, p.data).begin()));
  }
}

TEST_F(WssTest, InterruptFromTheConfigurationOrPort881E) {
  struct Case {
    uint8_t config, setting881E, vector;  // vector 0: the card counts as absent
  } cases[] = {
      {0x22, 0x00, 0x14},
      {0x0A, 0x18, 0x0B},
      {0x12, 0x18, 0x0E},
      {0x1A, 0x00, 0x12},
      {0x02, 0x00, 0x0B},
      {0x02, 0x08, 0x0E},
      {0x3A, 0x10, 0x12},
      {0x02, 0x18, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "config " << int(c.config) << " 881E " << int(c.setting881E));
    Restart();
    VmSoundCardSettings.wssConfig = c.config;
    VmSoundCardSettings.wssIrqSetting = c.setting881E;
    InterruptHandler before = GetVector(c.vector ? c.vector : 0x14);
    if (c.vector == 0) {
      EXPECT_EQ(Init("wss"), -1);
      EXPECT_EQ(Out(), "PC9801-86 or WSS not detected\n");
      EXPECT_EQ(GetVector(0x14), before);
      continue;
    }
    ASSERT_EQ(Init("wss"), 0);
    EXPECT_EQ(SoundVector, c.vector);
    EXPECT_NE(GetVector(c.vector), before);
    WavParts p;
    p.data = SampleBytes(20000);
    Play("i.wav", p);
    PlayOut(5000);
    EXPECT_EQ(SoundPlaying, 0);
    EXPECT_EQ(FakeSoundOutput().size(), 2u * 32768);
  }
}

// 20000 data bytes: buffer 0 full, buffer 1 with the last 3616 bytes and
// 12768 bytes of the silence of the sample size; the sound ends with the
// interrupt after buffer 1.
TEST_F(WssTest, LastBufferIsPaddedWithSilenceAndPlayed) {
  struct Case {
    uint16_t channels, bits;
    uint8_t silence;
    uint32_t rate;
  } cases[] = {{1, 8, 0x80, 22050}, {2, 16, 0x00, 22050}};
  ASSERT_EQ(Init("wss"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    WavParts p;
    p.channels = c.channels;
    p.bits = c.bits;
    p.rate = c.rate;
    p.data = SampleBytes(20000);
    Play("p.wav", p);
    EXPECT_EQ(BuffersReady, 2);
    EXPECT_EQ(BytesLeft, 0u);
    EXPECT_EQ(WavFile, nullptr);
    EXPECT_TRUE(std::equal(DmaBuffer[1], DmaBuffer[1] + 3616, p.data.begin() + 16384));
    EXPECT_TRUE(std::all_of(DmaBuffer[1] + 3616, DmaBuffer[1] + 16384,
                            [&](uint8_t b) { return b == c.silence; }));

    uint32_t frameBytes = c.channels * c.bits / 8;
    uint32_t frames = 32768 / frameBytes;
    uint32_t endMs = frames * 1000 / c.rate;  // the last frame plays within this millisecond
    Advance(endMs - 5);
    EXPECT_EQ(SoundPlaying, 1);
    Advance(10);
    EXPECT_EQ(SoundPlaying, 0);
    std::vector<int16_t> expected = HostSamples(c.channels, c.bits, p.data);
    expected.resize(2 * frames, 0);
    EXPECT_EQ(FakeSoundOutput(), expected);
  }
}

TEST_F(WssTest, CodecThatDidNotStartIsConfiguredAgain) {
  VmSoundCardSettings.wssStartFailures = 1;
  ASSERT_EQ(Init("wss"), 0);
  WavParts p;
  p.data = SampleBytes(50000);
  Play("f.wav", p);
  EXPECT_EQ(VmSoundCardSettings.wssStartFailures, 0);
  PlayOut();
  std::vector<int16_t> played = FakeSoundOutput();
  ASSERT_EQ(played.size(), 2u * 65536);
  EXPECT_TRUE(std::equal(played.begin(), played.begin() + 100000, HostSamples(1, 8, p.data).begin()));
}

// A main loop that stops serving the stream leaves the DMA idle after both
// buffers; the next PollSound fills both again and restarts it, and no
// sample is lost or repeated.
TEST_F(WssTest, DryDmaRestartsWithTheNextRefill) {
  ASSERT_EQ(Init("wss"), 0);
  WavParts p;
  p.data = SampleBytes(60000);
  Play("g.wav", p);
  Advance(3000, false);  // both buffers (1.49 s) played, then silence
  EXPECT_EQ(SoundPlaying, 1);
  EXPECT_EQ(BuffersReady, 0);
  PlayOut();
  std::vector<int16_t> expected = HostSamples(1, 8, p.data);
  expected.resize(2 * 65536, 0);
  EXPECT_EQ(FakeSoundOutput(), expected);
}

TEST_F(WssTest, StopSoundShutsTheCodecAndTheChannel) {
  ASSERT_EQ(Init("wss"), 0);
  WavParts p;
  p.data = SampleBytes(100000);
  Play("s.wav", p);
  Advance(50);
  StopSound();
  EXPECT_EQ(SoundPlaying, 0);
  EXPECT_EQ(WavFile, nullptr);
  EXPECT_FALSE(WssDmaRequested());
  FakeSoundOutput();
  Advance(2000);
  EXPECT_TRUE(FakeSoundOutput().empty());
}

}  // namespace
