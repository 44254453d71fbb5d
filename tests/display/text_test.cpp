/*
 * Checks where text lands on the screen and which pixels it touches. StartTextTest fills the
 * screen with a value that is neither ink nor paper, so after drawing each pixel shows whether it
 * was written and as what. The DrawWrappedText tests also follow the pen position, the result and
 * the caller's string. The DrawTextRun tests look at unusual bytes and compare real glyphs, bit by
 * bit, with the font file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "display/display_internal.h"
#include "display/scene.h"
#include "platform/console.h"
#include "platform/pc98.h"

namespace {

// The three must differ, or the helpers below could not tell a drawn blank from an untouched cell.
constexpr uint8_t Fill = 0xEE, Ink = 1, Paper = 2;

uint8_t Pixel(int x, int y) { return GraphicsMemory()[y * 640 + x]; }

void StartTextTest() {
  StartDisplayTest();
  // Comes after StartDisplayTest, which resets the machine.
  std::memset(GraphicsMemory(), Fill, ScreenImageBytes());
  TextForeground = Ink;
  TextBackground = Paper;
}

// True when the cells [x1, x2] x [y, y + 15] were all drawn (ink or paper).
bool Drawn(int x1, int x2, int y) {
  for (int yy = y; yy < y + 16; ++yy)
    for (int x = x1; x <= x2; ++x)
      if (Pixel(x, yy) == Fill) return false;
  return true;
}

bool Untouched(int x1, int x2, int y) {
  for (int yy = y; yy < y + 16; ++yy)
    for (int x = x1; x <= x2; ++x)
      if (Pixel(x, yy) != Fill) return false;
  return true;
}

bool AllPaper(int x1, int x2, int y) {
  for (int yy = y; yy < y + 16; ++yy)
    for (int x = x1; x <= x2; ++x)
      if (Pixel(x, yy) != Paper) return false;
  return true;
}

// A box 100 pixels wide (left 0, right 99): 12 columns from x = 2.
struct WrapCase {
  const char* what;
  std::string text;
  int bottom;
  // The result is 1 when text is left over and 0 when all of it fitted; endX and endY are where
  // the next character would go.
  int result, endX, endY;
};

// A half-width cell is 8 x 16, so 12 columns cover x = 2 to 97. Sixteen letters leave four for the
// second line: x = 2 + 32 = 34, y = 2 + 16 = 18. After eleven letters x is 90, and a 16-pixel
// character would end at 105, past 99, so it wraps. With the bottom at 40 a third line would cover
// rows 34 to 49, so drawing stops after 24 of the 40 letters.
TEST(DrawWrappedText, FlowsTextInsideTheBox) {
  const WrapCase cases[] = {
      {"16 letters: 12, then 4 on the next line", "ABCDEFGHIJKLMNOP", 200, 0, 34, 18},
      {"a full-width character in the last column moves down",
       std::string("ABCDEFGHIJK") + Sjis("漢"), 200, 0, 18, 18},
      {"a full box leaves text over", std::string(40, 'x'), 40, 1, 2, 34},
  };
  for (const WrapCase& c : cases) {
    StartTextTest();
    // A copy, because DrawWrappedText writes into the string it is given.
    std::string text = c.text;
    int x = 2, y = 2;
    EXPECT_EQ(DrawWrappedText(text.data(), x, y, 0, 0, 99, c.bottom), c.result) << c.what;
    EXPECT_EQ(x, c.endX) << c.what;
    EXPECT_EQ(y, c.endY) << c.what;
  }
  StartTextTest();
  std::string text = "ABCDEFGHIJKLMNOP";
  int x = 2, y = 2;
  DrawWrappedText(text.data(), x, y, 0, 0, 99, 200);
  EXPECT_TRUE(Drawn(2, 97, 2));
  EXPECT_TRUE(Untouched(98, 120, 2));
  EXPECT_TRUE(Drawn(2, 33, 18));
  EXPECT_TRUE(Untouched(34, 120, 18));
  EXPECT_TRUE(Untouched(0, 120, 34));

  StartTextTest();
  std::string jp = std::string("ABCDEFGHIJK") + Sjis("漢");
  x = 2, y = 2;
  DrawWrappedText(jp.data(), x, y, 0, 0, 99, 200);
  // The skipped last column keeps the fill; it is not painted as paper.
  EXPECT_TRUE(Untouched(90, 120, 2));
  EXPECT_TRUE(Drawn(2, 17, 18));
}

TEST(DrawWrappedText, ControlCharactersBecomeSpacesInTheCallersString) {
  StartTextTest();
  char text[] = "A\tB\nC";
  int x = 2, y = 2;
  EXPECT_EQ(DrawWrappedText(text, x, y, 0, 0, 99, 200), 0);
  EXPECT_STREQ(text, "A B C");
  // The tab is the second cell and the newline the fourth, both on the first line: a newline does
  // not start a new one.
  EXPECT_TRUE(AllPaper(10, 17, 2));
  EXPECT_TRUE(AllPaper(26, 33, 2));
}

TEST(DrawWrappedText, ALoneLeadByteAtTheEndStopsAtTheNul) {
  StartTextTest();
  // Exactly sized on the heap, so a read or write past the NUL is caught by
  // the sanitizer build.
  std::vector<char> text = {'A', 'B', '\x82', '\0'};
  int x = 2, y = 2;
  EXPECT_EQ(DrawWrappedText(text.data(), x, y, 0, 0, 99, 200), 0);
  // Three cells of 8 from x = 2: the lone lead byte takes one half-width blank.
  EXPECT_EQ(x, 26);
  EXPECT_EQ(text[2], '\x82');
  EXPECT_TRUE(AllPaper(18, 25, 2));
  EXPECT_TRUE(Untouched(26, 60, 2));
}

TEST(DrawTextRun, OddBytesAreBlanksAndHighLeadBytesStartPairs) {
  StartTextTest();
  DrawTextRun(0, 0, "\x80\xA0\xFD\xFE\xFF\x01 ", Ink, Paper);
  // Seven bytes, seven blanks of 8 pixels: columns 0 to 55.
  EXPECT_TRUE(AllPaper(0, 55, 0));
  EXPECT_TRUE(Untouched(56, 80, 0));
  StartTextTest();
  DrawTextRun(0, 0, "\xE0\x40", Ink, Paper);
  EXPECT_TRUE(Drawn(0, 15, 0));
  EXPECT_TRUE(Untouched(16, 40, 0));
}

// The glyphs of GNU Unifont's Japanese build, read with a decoder of our
// own: "XXXX:" code point, then 32 (8 x 16) or 64 (16 x 16) hex digits.
std::map<uint32_t, std::vector<uint8_t>> ReadUnifont(const std::vector<uint32_t>& wanted) {
  std::map<uint32_t, std::vector<uint8_t>> glyphs;
  std::ifstream in(UNIFONT_JP_HEX);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const uint32_t cp = uint32_t(std::stoul(line.substr(0, colon), nullptr, 16));
    bool want = false;
    for (uint32_t w : wanted) want |= w == cp;
    if (!want) continue;
    std::vector<uint8_t> bytes;
    // Two digits make a byte, so an 8 x 16 glyph gives 16 bytes and a 16 x 16 glyph 32; an odd
    // character at the end of the line is ignored.
    for (size_t i = colon + 1; i + 1 < line.size(); i += 2)
      bytes.push_back(uint8_t(std::stoul(line.substr(i, 2), nullptr, 16)));
    glyphs[cp] = bytes;
  }
  return glyphs;
}

// Expects well-formed UTF-8, as the literals here are; a sequence cut short would be read past its
// end.
std::vector<uint32_t> CodePoints(const std::string& utf8) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t b = uint8_t(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1
                                 : b < 0xF0   ? 2
                                              : 3;
    // The mask strips the length bits of the lead byte. For E3 81 82, extra is 2 and E3 & 0F = 3;
    // adding six bits twice gives C1, then 3042.
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (uint8_t(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

TEST(DrawTextRun, ShowsTheFontGlyphsOfShiftJisText) {
  std::ifstream probe(UNIFONT_JP_HEX);
  if (!probe) GTEST_SKIP() << "no " << UNIFONT_JP_HEX;
  for (const char* utf8 : {"あ漢字カナ", "Aｱｲ!z", "ｰ日本語"}) {
    StartTextTest();
    const std::string sjis = Sjis(utf8);
    DrawTextRun(8, 40, sjis.c_str(), Ink, Paper);
    const std::vector<uint32_t> cps = CodePoints(utf8);
    const auto glyphs = ReadUnifont(cps);
    int x = 8;
    for (uint32_t cp : cps) {
      // Stops the test here, before at() would throw for a missing glyph.
      ASSERT_TRUE(glyphs.count(cp)) << std::hex << cp;
      const std::vector<uint8_t>& g = glyphs.at(cp);
      const int width = g.size() == 32 ? 16 : 8;
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < width; ++c) {
          const int bytesPerRow = width / 8;
          // The highest bit is the leftmost pixel: column 9 is bit 0x40 of the row's second byte.
          const bool bit = g[size_t(r * bytesPerRow + c / 8)] & (0x80 >> (c % 8));
          ASSERT_EQ(Pixel(x + c, 40 + r), bit ? Ink : Paper)
              << utf8 << " U+" << std::hex << cp << " row " << std::dec << r << " col " << c;
        }
      x += width;
    }
    EXPECT_TRUE(Untouched(x, x + 8, 40));
  }
}

}  // namespace
