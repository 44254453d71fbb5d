// The palette reader: both formats merged into ten groups of one table.
#include "set_fixture.h"

namespace {
class PaletteReaderTest : public SetTest {
 protected:
  int Read(const std::string& name) { return ReadPaletteFile(dir_ + name); }
  static std::vector<int> Colour(int group, int index) {
    const uint8_t* c = PaletteTable[group][index];
    return {c[0], c[1], c[2]};
  }
};

TEST_F(PaletteReaderTest, TwoOldFilesFollowEachOther) {
  Write("one.kcf", OldPalette());
  Write("two.kcf", OldPalette());
  ASSERT_EQ(Read("one.kcf"), 0);
  ASSERT_EQ(Read("two.kcf"), 0);
  EXPECT_EQ(ColourCount, 31);
  EXPECT_EQ(PaletteFileCount, 2);
  EXPECT_EQ(PaletteBase[0], 1);
  EXPECT_EQ(PaletteBase[1], 16);
  for (int g = 0; g < 10; ++g) {
    // Colour i of group g is red g, green i, blue 15 - i, times 16.
    EXPECT_EQ(Colour(g, 5), (std::vector<int>{g * 16, 5 * 16, 10 * 16})) << g;
    EXPECT_EQ(Colour(g, 20), (std::vector<int>{g * 16, 5 * 16, 10 * 16})) << "file 2 colour 5, group " << g;
    EXPECT_EQ(Colour(g, 16), (std::vector<int>{g * 16, 16, 14 * 16})) << "file 2 colour 1, group " << g;
  }
}

TEST_F(PaletteReaderTest, TwelveBitColourComponents) {
  Bytes data = {0x5A, 0x03};
  Write("one.kcf", KissPalette(12, 1, 1, data));
  ASSERT_EQ(Read("one.kcf"), 0);
  EXPECT_EQ(Colour(0, 0), (std::vector<int>{80, 48, 160}));
  EXPECT_EQ(Colour(9, 0), (std::vector<int>{80, 48, 160}));
}

TEST_F(PaletteReaderTest, MissingGroupsAndColoursRepeatGroupZero) {
  Bytes data;
  for (int g = 0; g < 3; ++g)
    for (int i = 0; i < 4; ++i) data.insert(data.end(), {uint8_t(g), uint8_t(i), 7});
  Write("three.kcf", KissPalette(24, 4, 3, data));
  ASSERT_EQ(Read("three.kcf"), 0);
  EXPECT_EQ(Colour(2, 3), (std::vector<int>{2, 3, 7}));
  for (int g = 3; g < 10; ++g) EXPECT_EQ(Colour(g, 3), (std::vector<int>{0, 3, 7})) << g;

  // A second file that claims two groups but ends inside its first one.
  Bytes partial = {9, 9, 9, 1, 1, 1, 2, 2};
  Write("short.kcf", KissPalette(24, 3, 2, partial));
  ASSERT_EQ(Read("short.kcf"), 0);
  EXPECT_EQ(ColourCount, 6);
  EXPECT_EQ(Colour(0, 4), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Colour(1, 4), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Colour(1, 5), Colour(0, 5));
}

TEST_F(PaletteReaderTest, HeadersOfEveryShape) {
  // 512 bytes without a header: only the first ten groups of 16 are read.
  Bytes sixteenGroups = OldPalette();
  for (int g = 10; g < 16; ++g)
    for (int i = 0; i < 16; ++i) sixteenGroups.insert(sixteenGroups.end(), {0xFF, 0x0F});
  Write("wide.kcf", sixteenGroups);
  ASSERT_EQ(Read("wide.kcf"), 0);
  EXPECT_EQ(ColourCount, 16);
  EXPECT_EQ(Colour(9, 2), (std::vector<int>{9 * 16, 2 * 16, 13 * 16}));

  Write("odd.kcf", KissPalette(16, 5, 1, Bytes(10, 0x44)));
  ASSERT_EQ(Read("odd.kcf"), 0) << "another depth is read as nothing";
  EXPECT_EQ(ColourCount, 20);

  Write("none.kcf", KissPalette(24, 0, 1, Bytes{}));
  ASSERT_EQ(Read("none.kcf"), 0);
  EXPECT_EQ(ColourCount, 20) << "a file of no colours adds none";
  EXPECT_EQ(Err(), "");
}

TEST_F(PaletteReaderTest, Refusals) {
  Write("vast.kcf", KissPalette(24, 257, 11, Bytes(257 * 11 * 3, 0x40)));
  Write("mark.kcf", KissPalette(12, 16, 1, Bytes(32, 0), 32));
  EXPECT_EQ(Read("missing.kcf"), 1);
  EXPECT_EQ(Err(), "Can't open " + dir_ + "missing.kcf\n");
  EXPECT_EQ(Read("mark.kcf"), 2);
  EXPECT_EQ(Err(), "kiss.cnf(0): Bad Palette File\n");
  // 257 colours in 11 groups: colours from 256 on and groups from 10 on are
  // passed over, and the file is still read.
  EXPECT_EQ(Read("vast.kcf"), 0);
  EXPECT_EQ(Err(),
            "kiss.cnf(0): Too many colors in palette file\n"
            "kiss.cnf(0): Palette file has 11 groups; only 10 are used\n");
  EXPECT_EQ(ColourCount, 256);
  EXPECT_EQ(PaletteFileTable[0].colourCount, 256);
  EXPECT_EQ(PaletteFileTable[0].groupCount, 10);
  EXPECT_EQ(Colour(9, 255), (std::vector<int>{0x40, 0x40, 0x40}));

  PaletteFileCount = MaxPaletteFiles;
  EXPECT_EQ(Read("vast.kcf"), 3);
  EXPECT_NE(Err().find("kiss.cnf(0): Too many palette files\n"), std::string::npos);
}

// Files that do not fit the 256 merged colours are kept on their own: the
// merge stops at the first of them for good, and nothing fails.
TEST_F(PaletteReaderTest, OverflowKeepsEveryFilesColours) {
  auto file = [](int colours, int groups, uint8_t shade) {
    Bytes data;
    for (int g = 0; g < groups; ++g)
      for (int i = 0; i < colours; ++i) data.insert(data.end(), {shade, uint8_t(i), uint8_t(g)});
    return KissPalette(24, colours, groups, data);
  };
  Write("back.kcf", file(16, 1, 1));
  Write("ace.kcf", file(16, 7, 2));
  Write("big.kcf", file(256, 1, 3));
  Write("small.kcf", file(4, 1, 4));
  for (const char* name : {"back.kcf", "ace.kcf", "big.kcf", "small.kcf"}) ASSERT_EQ(Read(name), 0);
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(ColourCount, 31);
  EXPECT_EQ(PaletteOverflow, 1);
  EXPECT_EQ((std::vector<int>{PaletteBase[0], PaletteBase[1], PaletteBase[2], PaletteBase[3]}),
            (std::vector<int>{1, 16, 0, 0}))
      << "small.kcf would fit, but follows the overflow";
  EXPECT_EQ((std::vector<int>{PaletteFileTable[1].merged, PaletteFileTable[2].merged}),
            (std::vector<int>{1, 0}));
  auto kcf = [](int k, int g, int v) {
    const uint8_t* c = KcfColour(k, g, v);
    return std::vector<int>{c[0], c[1], c[2]};
  };
  EXPECT_EQ(kcf(1, 5, 3), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(kcf(1, 8, 3), (std::vector<int>{2, 3, 0})) << "groups past the file's 7 copy group 0";
  EXPECT_EQ(kcf(0, 5, 3), (std::vector<int>{1, 3, 0}));
  EXPECT_EQ(kcf(2, 5, 200), (std::vector<int>{3, 200, 0}));
  EXPECT_EQ(kcf(3, 0, 3), (std::vector<int>{4, 3, 0}));
  EXPECT_EQ(kcf(3, 0, 9), (std::vector<int>{0, 0, 0})) << "beyond the file's colours: black";
  EXPECT_EQ(kcf(1, 12, 3), kcf(1, 0, 3)) << "a group past 9 reads group 0";
}

// A CNF without a palette file has the sixteen built-in colours as file 0;
// the first file named, even after some cel lines, takes its place.
TEST_F(PaletteReaderTest, FallbackPaletteUntilAFileIsNamed) {
  Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
  Write("pal.kcf", OldPalette());
  ASSERT_EQ(Load("#0 a.cel *0\n"), 0);
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(PaletteFileCount, 1);
  EXPECT_EQ(ColourCount, 16);
  EXPECT_TRUE(FallbackPaletteInUse());
  EXPECT_EQ(Colour(0, 15), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(Colour(7, 1), (std::vector<int>{0, 0, 170}));
  Restart();
  ASSERT_EQ(Load("#0 a.cel *0\n#1 a.cel *0\n%pal.kcf\n#2 a.cel *1\n"), 0);
  EXPECT_EQ(Err(), "kiss.cnf(4): Bad palette number. Regarding as 0\n");
  EXPECT_FALSE(FallbackPaletteInUse());
  EXPECT_EQ(PaletteFileCount, 1);
  EXPECT_EQ(Colour(0, 15), (std::vector<int>{0, 15 * 16, 0}));
}
}  // namespace
