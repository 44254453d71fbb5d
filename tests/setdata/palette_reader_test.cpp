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
  Bytes full(256 * 3, 0x80);
  Write("full.kcf", KissPalette(24, 256, 1, full));
  Write("more.kcf", OldPalette());
  Write("mark.kcf", KissPalette(12, 16, 1, Bytes(32, 0), 32));
  Write("vast.kcf", KissPalette(24, 65535, 1, Bytes(30, 1)));

  EXPECT_EQ(Read("missing.kcf"), 1);
  EXPECT_EQ(Err(), "Can't open " + dir_ + "missing.kcf\n");
  EXPECT_EQ(Read("mark.kcf"), 2);
  EXPECT_EQ(Err(), "kiss.cnf(0): Bad Palette File\n");
  EXPECT_EQ(Read("vast.kcf"), 4) << "65535 colours must not wrap the count";
  EXPECT_EQ(Err(), "kiss.cnf(0): Too many colors\n");

  PaletteFileCount = 0;
  ColourCount = 0;
  ASSERT_EQ(Read("full.kcf"), 0);
  EXPECT_EQ(Colour(0, 255), (std::vector<int>{0x80, 0x80, 0x80}));
  EXPECT_EQ(Read("more.kcf"), 4);
  EXPECT_EQ(Err(), "kiss.cnf(0): Too many colors\n");

  PaletteFileCount = MaxPaletteFiles;
  EXPECT_EQ(Read("more.kcf"), 3);
  EXPECT_EQ(Err(), "kiss.cnf(0): Too many palette files\n");
}
}  // namespace
