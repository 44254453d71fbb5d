// The font ROM read through its ports the way the text drawing reads it,
// against glyphs decoded here from the hex font the table was built from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pc98.h"
#include "support/test_support.h"

namespace {

// The glyph of one code point as 16 rows of 16 pixels (a narrow glyph
// centred, as the built-in full-width table holds it, when wide is asked).
std::vector<uint16_t> HexGlyph(uint32_t codePoint, bool wide) {
  std::ifstream in(UNIFONT_JP_HEX);
  char key[16];
  snprintf(key, sizeof key, "%04X:", codePoint);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, strlen(key), key) != 0) continue;
    std::string hex = line.substr(strlen(key));
    std::vector<uint16_t> rows(16);
    bool narrow = hex.size() == 32;
    for (int r = 0; r < 16; r++) {
      if (narrow) {
        unsigned bits = unsigned(std::stoul(hex.substr(r * 2, 2), nullptr, 16));
        rows[r] = uint16_t(wide ? bits << 4 : bits << 8);
      } else {
        rows[r] = uint16_t(std::stoul(hex.substr(r * 4, 4), nullptr, 16));
      }
    }
    return rows;
  }
  return {};
}

// Full-width: low byte of JIS - 2000h to A1h, high byte to A3h; row r gives
// the right half, r + 20h the left.
std::vector<uint16_t> RomFullWidth(uint16_t jis) {
  PortOut(0x68, 0x0B);
  PortOut(0xA1, uint8_t((jis - 0x2000) & 0xFF));
  PortOut(0xA3, uint8_t((jis - 0x2000) >> 8));
  std::vector<uint16_t> rows(16);
  for (int r = 0; r < 16; r++) {
    PortOut(0xA5, uint8_t(r));
    uint8_t right = PortIn(0xA9);
    PortOut(0xA5, uint8_t(r + 0x20));
    uint8_t left = PortIn(0xA9);
    rows[r] = uint16_t(left << 8 | right);
  }
  PortOut(0x68, 0x0A);
  return rows;
}

std::vector<uint16_t> RomHalfWidth(uint8_t c) {
  PortOut(0x68, 0x0B);
  if (c >= 0xA1) {
    PortOut(0xA1, uint8_t(c - 0x80));
    PortOut(0xA3, 0x0A);
  } else {
    PortOut(0xA1, c);
    PortOut(0xA3, 0x09);
  }
  std::vector<uint16_t> rows(16);
  for (int r = 0; r < 16; r++) {
    PortOut(0xA5, uint8_t(r + 0x20));
    rows[r] = uint16_t(PortIn(0xA9) << 8);
  }
  PortOut(0x68, 0x0A);
  return rows;
}

bool Blank(const std::vector<uint16_t>& rows) {
  for (uint16_t r : rows)
    if (r) return false;
  return true;
}

class FontRomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    if (!std::ifstream(UNIFONT_JP_HEX)) GTEST_SKIP() << "no " << UNIFONT_JP_HEX;
  }
};

TEST_F(FontRomTest, HalfWidthGlyphsComeFromAsciiAndHalfWidthKatakana) {
  struct Case {
    uint8_t code;
    uint32_t codePoint;
  } cases[] = {{'A', 0x41}, {'~', 0x7E}, {'!', 0x21}, {0xB1, 0xFF71}, {0xDF, 0xFF9F}};
  for (const Case& c : cases) {
    std::vector<uint16_t> expected = HexGlyph(c.codePoint, false);
    ASSERT_FALSE(Blank(expected)) << std::hex << c.codePoint;
    EXPECT_EQ(RomHalfWidth(c.code), expected) << std::hex << int(c.code);
  }
}

TEST_F(FontRomTest, FullWidthGlyphsAreAddressedByJisCode) {
  struct Case {
    uint16_t jis;
    uint32_t codePoint;
  } cases[] = {
      {0x2422, 0x3042},  // hiragana a
      {0x3021, 0x4E9C},  // the first kanji of level 1
      {0x2330, 0xFF10},  // full-width digit zero
      {0x7426, 0x7199},  // the last kanji of level 2
      {0x2D21, 0x2460},  // circled one, a machine-specific row
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> expected = HexGlyph(c.codePoint, true);
    ASSERT_FALSE(Blank(expected)) << std::hex << c.codePoint;
    EXPECT_EQ(RomFullWidth(c.jis), expected) << std::hex << c.jis;
  }
}

TEST_F(FontRomTest, CodesWithoutAGlyphReadBlank) {
  EXPECT_TRUE(Blank(RomFullWidth(0x2F21)));  // an empty JIS row
  EXPECT_TRUE(Blank(RomFullWidth(0x7F21)));  // past the last row
  EXPECT_TRUE(Blank(RomHalfWidth(0x7F)));
  // The right half of a half-width glyph is empty.
  PortOut(0xA1, 'A');
  PortOut(0xA3, 0x09);
  for (int r = 0; r < 16; r++) {
    PortOut(0xA5, uint8_t(r));
    EXPECT_EQ(PortIn(0xA9), 0);
  }
}

}  // namespace
