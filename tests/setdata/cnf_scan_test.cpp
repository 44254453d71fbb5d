// The scanners of the CNF reader: numbers that wrap to 16 bits, runs and
// names longer than their buffers, and comments that end a line.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "setdata/setdata_internal.h"

namespace {
TEST(CnfScan, ReadNumber) {
  struct Case {
    std::string text;
    int value;
    int end;           // position after the call
    std::string rest;  // the line from there on
  } cases[] = {
      {"123 x", 123, 3, " x"},
      {"-45,", -45, 3, ","},
      {"+7", 7, 2, ""},
      {"", 0, 0, ""},
      {"x", 0, 0, "x"},
      {"70000", 4464, 5, ""},  // low 16 bits
      {"32768", -32768, 5, ""},
      {"--5", 0, 3, ""},          // a sign, then no digit
      {"5-3 ", 5, 3, " "},        // the whole run is passed over
      {"12;comment", 12, 2, ""},  // a ";" right after the run ends the line
      {std::string(120, '9') + " 1", -1, 120, " 1"},
  };
  for (const Case& c : cases) {
    std::string line = c.text;
    int pos = 0;
    int16_t value = ReadNumber(line.data(), pos);
    if (c.text.size() < 100) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(pos, c.end) << c.text;
    EXPECT_EQ(std::string(line.c_str() + pos), c.rest) << c.text;
  }
}

TEST(CnfScan, ReadToken) {
  struct Case {
    std::string text;
    std::string token;
    int end;
  } cases[] = {
      {"BODY.CEL *1", "BODY.CEL", 8},
      {"body.cel\t:0", "body.cel", 8},
      {"a.cel;note", "a.cel", 5},
      {"\xb1\xb2.cel x", "\xb1\xb2.cel", 6},  // half-width katakana belong to names
      {"ab\x82\xa0", "ab", 2},                // a Shift-JIS lead byte does not
      {" x", "", 0},
  };
  for (const Case& c : cases) {
    std::string line = c.text;
    int pos = 0;
    EXPECT_EQ(ReadToken(line.data(), pos), c.token) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
  std::string longName(200, 'N');
  int pos = 0;
  EXPECT_EQ(ReadToken(longName.data(), pos), longName) << "long names are kept whole";
  EXPECT_EQ(pos, 200);
}

TEST(CnfScan, SkipBlanksStopsAtCommentsAndBytesAbove127) {
  std::string line = " \t\r\v\f;rest";
  int pos = 0;
  SkipBlanks(line.data(), pos);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(line[pos], '\0');
  std::string sjis = " \x81\x40";
  pos = 0;
  SkipBlanks(sjis.data(), pos);
  EXPECT_EQ(pos, 1);
}

// Every reader asks the same classes, with a char that may be signed: a
// byte gives the same answer either way, and bytes from 128 up (Shift-JIS,
// katakana) are never blanks, digits or letters.
TEST(CnfScan, CharacterClassesOfEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const char c = char(b);
    const unsigned char u = static_cast<unsigned char>(b);
    EXPECT_EQ(IsBlank(c), IsBlank(u)) << b;
    EXPECT_EQ(IsDigit(c), IsDigit(u)) << b;
    EXPECT_EQ(IsLetter(c), IsLetter(u)) << b;
    EXPECT_EQ(IsBlank(u), b != 0 && std::strchr(" \t\n\v\f\r", b) != nullptr) << b;
    EXPECT_EQ(IsLetter(u), b < 128 && std::isalpha(b) != 0) << b;
    EXPECT_EQ(IsNumberChar(u), b == '-' || b == '+' || (b >= '0' && b <= '9')) << b;
  }
}
}  // namespace
