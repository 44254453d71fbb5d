// The demo set as a user meets it: the real program with SDL's disk audio
// driver, a click on the handbag, and the file of what was heard. The bag's
// press event plays chime.wav; nothing else in the set makes a sound, so
// the capture must be silence, then the chime exactly as the card converts
// it, then silence, and a run without the click must stay silent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sound_fixture.h"
#include "support/test_support.h"

namespace {

const std::string DemoDir = std::string(PUPALO_SOURCE_DIR) + "/demo/";

// The play area of 544 x 352 centred on the 640 x 480 screen.
constexpr int ViewX = (640 - 544) / 2;
constexpr int ViewY = (480 - 352) / 2;

uint32_t Le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = v << 8 | uint8_t(s[at + size_t(i)]);
  return v;
}

// The screen point at the middle of the bag cel in set 0: its object's
// place on the $0 line (which may run on over lines that start with a
// blank) plus the cel's own offset and half its size.
bool BagPoint(int& x, int& y) {
  std::string cnf = ReadFile(DemoDir + "demo.cnf");
  size_t start = cnf.find("\n$0");
  if (start == std::string::npos) return false;
  std::string layout;
  for (size_t at = start + 3; at < cnf.size();) {
    size_t end = cnf.find('\n', at);
    if (end == std::string::npos) end = cnf.size();
    layout += cnf.substr(at, end - at) + " ";
    at = end + 1;
    if (at >= cnf.size() || (cnf[at] != ' ' && cnf[at] != '\t')) break;
  }
  std::istringstream pairs(layout);
  std::string pair;
  for (int object = 0; object <= 9; object++)
    if (!(pairs >> pair)) return false;
  size_t comma = pair.find(',');
  if (comma == std::string::npos) return false;
  std::string cel = ReadFile(DemoDir + "bag.cel");
  if (cel.size() < 16 || cel.compare(0, 4, "KiSS") != 0) return false;
  x = ViewX + std::atoi(pair.c_str()) + int(Le(cel, 12, 2)) + int(Le(cel, 8, 2)) / 2;
  y = ViewY + std::atoi(pair.c_str() + comma + 1) + int(Le(cel, 14, 2)) + int(Le(cel, 10, 2)) / 2;
  return true;
}

// chime.wav's samples as the host hears them from either card.
std::vector<int16_t> ChimeSamples() {
  std::string wav = ReadFile(DemoDir + "chime.wav");
  uint16_t channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= wav.size();) {
    std::string name = wav.substr(at, 4);
    uint32_t size = Le(wav, at + 4, 4);
    if (name == "fmt " && at + 24 <= wav.size()) {
      channels = uint16_t(Le(wav, at + 10, 2));
      bits = uint16_t(Le(wav, at + 22, 2));
    }
    if (name == "data" && channels != 0 && at + 8 + size <= wav.size()) {
      std::vector<uint8_t> data(wav.begin() + long(at + 8), wav.begin() + long(at + 8 + size));
      return HostSamples(channels, bits, data);
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

std::vector<int16_t> RunDemo(const char* card, const std::string& script) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "run.script", script);
  std::string command = "cd '" + dir + "' && env -i PATH=/usr/bin:/bin HOME='" + dir +
                        "' XDG_CONFIG_HOME='" + dir + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk" +
                        " SDL_DISKAUDIOFILE='" + dir + "out.raw' PUPALO_SOUND=" + card +
                        " PUPALO_SCRIPT='" + dir + "run.script' '" + PUPALO_BINARY + "' '" + DemoDir +
                        "' > stdout 2> stderr";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(dir + "stderr");
  // No file at all when nothing ever played: the device opens with the
  // first sound.
  std::string raw = ReadFile(dir + "out.raw");
  std::vector<int16_t> s(raw.size() / 2);
  for (size_t i = 0; i < s.size(); i++)
    s[i] = int16_t(uint16_t(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8));
  return s;
}

size_t Noise(const std::vector<int16_t>& s, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < s.size(); i++) n += s[i] != 0;
  return n;
}

TEST(DemoSoundTest, ClickOnTheBagPlaysTheChimeAndNothingElseSounds) {
  int x = 0, y = 0;
  ASSERT_TRUE(BagPoint(x, y)) << "demo.cnf or bag.cel is not as expected";
  std::vector<int16_t> chime = ChimeSamples();
  ASSERT_GT(chime.size(), 1000u) << "chime.wav has no PCM data";
  // The chime opens on silent samples (0x80); its start is found from its
  // first sound.
  size_t lead = 0;
  while (lead < chime.size() && chime[lead] == 0) lead++;
  ASSERT_LT(lead, chime.size());

  std::string move = "wait 1000\nmove " + std::to_string(x) + " " + std::to_string(y) + "\n";
  std::string click = "press left\nwait 20\nrelease left\n";
  for (const char* card : {"wss", "86"}) {
    SCOPED_TRACE(card);
    std::vector<int16_t> idle = RunDemo(card, move + "wait 2000\nquit\n");
    EXPECT_EQ(Noise(idle, 0), 0u) << "a sound without the click";

    std::vector<int16_t> heard = RunDemo(card, move + click + "wait 2000\nquit\n");
    size_t start = 0;
    while (start < heard.size() && heard[start] == 0) start++;
    ASSERT_LT(start, heard.size()) << "the click on the bag was not heard";
    ASSERT_GE(start, lead);
    start -= lead;
    ASSERT_EQ(start % 2, 0u) << "the chime does not start on a frame";
    ASSERT_GE(heard.size() - start, chime.size()) << "the chime was cut short";
    size_t differ = 0;
    while (differ < chime.size() && heard[start + differ] == chime[differ]) differ++;
    EXPECT_EQ(differ, chime.size()) << "the chime's samples differ first at sample " << differ;
    // The WSS card's silence value for 8-bit sounds (0x80) and the 86
    // board's silence after the last chunk both come out as 0.
    EXPECT_EQ(Noise(heard, start + chime.size()), 0u) << "more than one chime, or noise after it";
  }
}

}  // namespace
