// The WAV player: names, the one header layout it accepts, files that lie
// about their sizes, and one sound at a time.
#include <gtest/gtest.h>

#include "platform/fake/fake.h"
#include "setdata/setdata.h"
#include "sound/sound_internal.h"
#include "sound_fixture.h"
#include "support/test_support.h"

namespace {

// WSS pads the last buffer with silence up to 16384 bytes, and plays it.
std::vector<int16_t> PaddedToBuffer(std::vector<int16_t> samples, size_t bytesPerFrame) {
  // The samples are always stereo pairs here, whatever the file holds, hence two values to a
  // frame.
  size_t frames = samples.size() / 2;
  // bytesPerFrame is that of the file, since the buffer holds the file's own bytes: 16384 frames
  // for 8-bit mono, 4096 for 16-bit stereo.
  size_t bufferFrames = 16384 / bytesPerFrame;
  // Rounds up to whole buffers. 40000 frames of 8-bit mono become 49152, three buffers, while 0
  // and exact multiples stay as they are.
  size_t total = (frames + bufferFrames - 1) / bufferFrames * bufferFrames;
  samples.resize(total * 2, 0);
  return samples;
}

std::vector<int16_t> Expected(const char* card, const WavParts& p) {
  std::vector<int16_t> s = HostSamples(p.channels, p.bits, p.data);
  if (std::string(card) == "86") return s;
  return PaddedToBuffer(s, p.channels * (p.bits / 8));
}

TEST(WavNameTest, EndsInWavInAnyCase) {
  struct Case {
    const char* name;
    bool wav;
  } cases[] = {
      {"chime.wav", true},
      {"CHIME.WAV", true},
      {"a.WaV", true},
      {".wav", true},
      {"dir\\x.Wav", true},
      {"wav", false},
      {"x.wave", false},
      {"x.wa", false},
      {"xwav", false},
      {"", false},
      {"x.mid", false},
      {"x.wav ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWavName(c.name), c.wav) << c.name;
}

class WavTest : public SoundTest {};

// One device serves all the cases without a restart, so each refusal must also leave the player
// fit to take the next file. Reading Err empties it, which makes every case show its own single
// message.
TEST_F(WavTest, HeadersOutsideTheLayoutAreRefused) {
  ASSERT_EQ(Init("wss"), 0);
  WavParts good;
  good.data = SampleBytes(3000);
  std::vector<uint8_t> base = BuildWav(good);

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> f = base;
    f[at] = value;
    return f;
  };
  auto with = [&](auto edit) {
    WavParts p = good;
    edit(p);
    return BuildWav(p);
  };
  cases.push_back({"no RIFF", changed(3, 'X')});
  // Offset 14 is the t of the fmt tag: the RIFF tag and size take bytes 0 to 7, and WAVEfmt with
  // its space takes 8 to 15.
  cases.push_back({"no WAVEfmt", changed(14, 'X')});
  cases.push_back({"not PCM", with([](WavParts& p) { p.tag = 3; })});
  // This chunk is well formed and its size is true; it is refused because only a fact chunk may
  // stand between fmt and data.
  cases.push_back({"list chunk", with([](WavParts& p) { p.between = Chunk("LIST", 4, 4); })});
  cases.push_back({"list after fact",
                   with([](WavParts& p) { p.between = Chunk("fact", 4, 4) + Chunk("LIST", 4, 4); })});
  cases.push_back({"fmt shorter than its fields", with([](WavParts& p) { p.fmtSize = 12; })});
  // With the data cleared, only the 8 bytes of the data chunk's header follow the fields, so
  // skipping the claimed 65535 bytes runs off the end of the file.
  cases.push_back({"fmt size past the end",
                   with([](WavParts& p) { p.fmtSize = 0xFFFF; p.data.clear(); })});
  cases.push_back({"fact size past the end",
                   with([](WavParts& p) { p.between = Chunk("fact", 0xFFFF, 10); p.data.clear(); })});
  // 30 bytes end in the middle of the byte rate field, which takes offsets 28 to 31.
  cases.push_back({"cut in the header", std::vector<uint8_t>(base.begin(), base.begin() + 30)});
  cases.push_back({"empty file", {}});

  for (const Case& c : cases) {
    WriteFile(dir + "bad.wav", c.file);
    PlayWav("bad.wav");
    EXPECT_EQ(Err(), "Bad wave file\n") << c.what;
    EXPECT_EQ(SoundPlaying, 0) << c.what;
    EXPECT_EQ(WavFile, nullptr) << c.what;
  }
  PlayOut();
  EXPECT_TRUE(FakeSoundOutput().empty());
}

// The sizes of skipped chunks come from the file; whatever they say, the
// bytes pass through the small scratch buffer and the sound that follows
// plays intact.
TEST_F(WavTest, OddFmtAndFactSizesAreSkipped) {
  // Where the high half is ignored, the low half tells the truth: 0x7FFF0010 counts as 16, so
  // nothing follows the fields, and 0x12340004 counts as 4, the bytes Chunk puts there.
  struct Case {
    const char* what;
    uint32_t fmtSize, fmtExtra;
    std::string between;
  } cases[] = {
      {"fmt with cbSize", 18, 2, ""},
      {"fmt far longer than the scratch buffer", 16 + 5000, 5000, ""},
      {"fmt size whose high half is ignored", 0x7FFF0010, 0, ""},
      {"small fact", 16, 0, Chunk("fact", 4, 4)},
      {"fact far longer than the scratch buffer", 16, 0, Chunk("fact", 40000, 40000)},
      {"fact size whose high half is ignored", 16, 0, Chunk("fact", 0x12340004, 4)},
  };
  ASSERT_EQ(Init("wss"), 0);
  for (const Case& c : cases) {
    WavParts p;
    p.fmtSize = c.fmtSize;
    p.fmtExtra = c.fmtExtra;
    p.between = c.between;
    p.data = SampleBytes(5000);
    Play("odd.wav", p);
    EXPECT_EQ(Err(), "") << c.what;
    PlayOut();
    // Any skipped byte taken for a sample, or any sample lost to the skipping, would shift the
    // output and break the match.
    EXPECT_EQ(FakeSoundOutput(), Expected("wss", p)) << c.what;
  }
}

// 114688 bytes end the file exactly where a chunk (86) and a buffer (WSS)
// would begin: the last read finds nothing, and the sound still ends after
// its last sample, with no silence of a buffer that was never filled.
TEST_F(WavTest, DataSizeBeyondTheFileEndsWithTheFile) {
  for (const char* card : {"86", "wss"}) {
    // Nothing at all, a last buffer partly filled, and 114688 bytes, which is exactly seven
    // buffers of 16384.
    for (size_t bytes : {size_t(0), size_t(40000), size_t(114688)}) {
      SCOPED_TRACE(testing::Message() << card << " " << bytes);
      Restart();
      ASSERT_EQ(Init(card), 0);
      WavParts p;
      // At 22050 bytes a second this size would last some 54 hours, so only the end of the file
      // can end the sound within the limit.
      p.dataSize = 0xFFFFFFFF;
      p.data = SampleBytes(bytes);
      Play("long.wav", p);
      PlayOut(20000);
      EXPECT_EQ(SoundPlaying, 0);
      EXPECT_EQ(WavFile, nullptr);
      EXPECT_EQ(FakeSoundOutput(), Expected(card, p));
    }
  }
}

TEST_F(WavTest, MissingFileIsReportedAfterStoppingTheSoundBefore) {
  ASSERT_EQ(Init("86"), 0);
  WavParts p;
  // About 4.5 s, so the first sound is still playing when the missing file is asked for.
  p.data = SampleBytes(100000);
  Play("a.wav", p);
  ASSERT_EQ(SoundPlaying, 1);
  PlayWav("missing.wav");
  EXPECT_EQ(Err(), "Can't open " + dir + "missing.wav\n");
  EXPECT_EQ(SoundPlaying, 0);
  EXPECT_EQ(WavFile, nullptr);
}

// Without a device PlayWav stays silent in both senses: a good file does not start and a missing
// one is not even reported.
TEST_F(WavTest, NothingPlaysWithoutADevice) {
  ASSERT_EQ(Init("none"), -1);
  Out();
  WavParts p;
  p.data = SampleBytes(1000);
  Play("a.wav", p);
  PlayWav("missing.wav");
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(SoundPlaying, 0);
  PlayOut();
  EXPECT_TRUE(FakeSoundOutput().empty());
}

TEST_F(WavTest, SecondSoundCutsTheFirstOff) {
  for (const char* card : {"86", "wss"}) {
    SCOPED_TRACE(card);
    Restart();
    ASSERT_EQ(Init(card), 0);
    WavParts first;
    first.data = SampleBytes(200000, 1);
    Play("first.wav", first);
    Advance(100);
    // Takes the output of the first sound away, so that the last comparison sees only what is
    // heard from the second sound on. In 100 ms that is about 2200 of its 200000 frames.
    std::vector<int16_t> before = FakeSoundOutput();
    std::vector<int16_t> firstAll = HostSamples(1, 8, first.data);
    ASSERT_FALSE(before.empty());
    ASSERT_LT(before.size(), firstAll.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), firstAll.begin()));

    WavParts second;
    // A different format from the first sound, so the card must be set up anew and not just given
    // new data. The 3000 bytes make 750 frames, which the WSS pads to 4096.
    second.channels = 2;
    second.bits = 16;
    second.data = SampleBytes(3000, 2);
    Play("second.wav", second);
    PlayOut();
    EXPECT_EQ(FakeSoundOutput(), Expected(card, second));
  }
}

}  // namespace
