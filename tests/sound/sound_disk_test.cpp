// The whole way out: the real program plays a WAV of a small set through
// each virtual card, and SDL's disk audio driver writes what was heard to a
// file, which must hold the WAV's own samples, converted as the cards
// convert them, with nothing but silence around them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sound_fixture.h"
#include "support/test_support.h"

namespace {

struct DiskCase {
  const char* card;
  uint16_t channels, bits;
  uint32_t rate;
  size_t bytes;
  bool atEnd;  // the sound comes from the END event, as the viewer closes
};

std::string RunViewer(const DiskCase& c, const std::string& dir, const std::vector<uint8_t>& data) {
  WavParts p;
  p.channels = c.channels;
  p.bits = c.bits;
  p.rate = c.rate;
  p.data = data;
  WriteFile(dir + "tone.wav", BuildWav(p));
  std::string demo = std::string(PUPALO_SOURCE_DIR) + "/demo/";
  WriteFile(dir + "doll.kcf", ReadFile(demo + "doll.kcf"));
  WriteFile(dir + "body.cel", ReadFile(demo + "body.cel"));
  std::string event = c.atEnd ? "end" : "initialize";
  WriteFile(dir + "set.cnf",
            "%doll.kcf\n(544,352)\n#0 body.cel *0 :0\n$0 100,10\n"
            ";@EventHandler\n;@" +
                event + "() sound(\"tone.wav\")\n");
  WriteFile(dir + "run.script", c.atEnd ? "wait 100\nkey ESC\nwait 3000\nquit\n" : "wait 1500\nquit\n");
  std::string command = "cd '" + dir + "' && env -i PATH=/usr/bin:/bin HOME='" + dir +
                        "' XDG_CONFIG_HOME='" + dir + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk" +
                        " SDL_DISKAUDIOFILE='" + dir + "out.raw' PUPALO_SOUND=" + c.card +
                        " PUPALO_SCRIPT='" + dir + "run.script' '" + PUPALO_BINARY + "' '" + dir +
                        "set.cnf' > stdout 2> stderr";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(dir + "stderr");
  return ReadFile(dir + "out.raw");
}

std::vector<int16_t> Samples(const std::string& raw) {
  std::vector<int16_t> s(raw.size() / 2);
  for (size_t i = 0; i < s.size(); i++)
    s[i] = int16_t(uint16_t(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8));
  return s;
}

TEST(SoundDiskTest, CardsPlayTheWavSamplesThroughSdlAudio) {
  const DiskCase cases[] = {
      {"wss", 1, 8, 44100, 30000, false},
      {"wss", 2, 16, 22050, 40000, false},
      {"86", 1, 8, 44100, 30000, false},
      {"86", 2, 16, 22050, 40000, true},
  };
  for (const DiskCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.card << " " << c.channels << "ch " << c.bits << "bit"
                                    << (c.atEnd ? " at END" : ""));
    std::string dir = MakeTempDir();
    std::vector<uint8_t> data = SampleBytes(c.bytes, c.rate);
    std::vector<int16_t> heard = Samples(RunViewer(c, dir, data));
    std::vector<int16_t> expected = HostSamples(c.channels, c.bits, data);

    size_t start = 0;
    while (start < heard.size() && heard[start] == 0) start++;
    ASSERT_LT(start, heard.size()) << "nothing was heard";
    ASSERT_EQ(start % 2, 0u);
    ASSERT_GE(heard.size() - start, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin() + long(start)));

    // The WSS card plays the silence that fills its last buffer; the 86
    // board is stopped before its silence; either way only silence follows.
    size_t after = start + expected.size();
    if (std::string(c.card) == "wss") {
      size_t bufferFrames = 16384 / (c.channels * c.bits / 8);
      size_t frames = expected.size() / 2;
      size_t padFrames = (bufferFrames - frames % bufferFrames) % bufferFrames;
      EXPECT_GE(heard.size() - after, 2 * padFrames);
    }
    size_t noise = 0;
    for (size_t i = after; i < heard.size(); i++) noise += heard[i] != 0;
    EXPECT_EQ(noise, 0u);
  }
}

}  // namespace
