/*
 * Tests the control panel image: its artwork, the buttons for sets and colour groups, their
 * highlights and the panel's own colour. Most tests choose SetMask, SetPalette or PaletteTable,
 * call SetUpPanel, and then read the outcome from pixels of PanelImage. Highlights are inversions
 * inside that image, so one that is toggled once too often or too seldom shows up as a wrong
 * pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/scene_fixture.h"

namespace {

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::ResetInteraction();
    scene::StartScene();
    SetBuilder().PanelAt(215, 0).At(1, 0, 0).Install();
  }
  // A pixel inside the button's frame, above its digit: background unless
  // the button is inverted.
  static bool Highlighted(int row, int index) {
    // Row 0 holds the set buttons and row 1, 22 pixels lower, the colour groups. Inverting a
    // button turns its background into PanelColour, which is what this pixel shows.
    return PanelPixel(PanelButtonX[index] + 4, (row == 0 ? 0 : 22) + 2) == PanelColour;
  }
  static bool ButtonBlank(int index) {
    for (int y = 0; y < 18; ++y)
      for (int x = PanelButtonX[index]; x <= PanelButtonX[index] + 9; ++x)
        if (PanelPixel(x, y) != 0) return false;
    return true;
  }
  // Copies the whole image, header included, so that a comparison catches a change anywhere in it.
  static std::vector<uint8_t> Image() { return {PanelImage, PanelImage + sizeof PanelImage}; }
};

TEST_F(PanelTest, ArtworkStaysInsideItsGeometry) {
  // The image starts with its width and height, each two bytes with the low byte first.
  EXPECT_EQ(PanelImage[0] | PanelImage[1] << 8, 210);
  EXPECT_EQ(PanelImage[2] | PanelImage[3] << 8, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 210; ++x) {
      int v = PanelPixel(x, y);
      EXPECT_TRUE(v == 0 || v == 1 || v == 15) << x << "," << y;
      if (y >= 18 && y < 22) {
        EXPECT_EQ(v, 0) << "gap between the rows at " << x << "," << y;
      }
    }
  // Both button strips are alike: the lower one is the master copy.
  for (int y = 0; y < 18; ++y)
    for (int x = 26; x < 152; ++x) EXPECT_EQ(PanelPixel(x, y), PanelPixel(x, y + 22));
}

TEST_F(PanelTest, SetUpBlanksUnusedSetsAndRebuildsThemLater) {
  // The mask has one bit per set. 0x3F7 lacks bit 3, and taking out bit 0 leaves 0x3F6, so the
  // lowest set present is 1 and becomes the current one.
  SetMask = 0x3F7 & ~0x001;  // no set 0, no set 3
  SetPalette[1] = 6;
  EXPECT_EQ(SetUpPanel(), 0);
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_TRUE(ButtonBlank(0));
  EXPECT_TRUE(ButtonBlank(3));
  EXPECT_FALSE(ButtonBlank(2));
  EXPECT_TRUE(Highlighted(0, 1));
  EXPECT_TRUE(Highlighted(1, 6));
  EXPECT_FALSE(Highlighted(1, 3));
  int button = -1;
  // SwitchSet ignores it
  EXPECT_EQ(PanelHitTest(215 + PanelButtonX[3] + 4, 9, button), PanelSetButton);
  const CelRecord& c = CelTable[0];
  EXPECT_EQ(c.width, 210);
  EXPECT_EQ(c.height, 40);
  EXPECT_EQ(c.bitsPerPixel, 4);
  EXPECT_EQ(c.object, 0);
  EXPECT_NE(c.sets, 0);

  // As before another CNF: highlights off, then set up for the new set list.
  ToggleButtonHighlight(0, CurrentSet);
  // Both toggles depend on CurrentSet, still 1 here, and so clear set button 1 and colour button
  // 6. They have to come before SetUpPanel, which picks a new current set and highlights its
  // buttons.
  ToggleButtonHighlight(1, SetPalette[CurrentSet]);
  SetMask = 0x009;
  SetUpPanel();
  EXPECT_EQ(CurrentSet, 0);
  EXPECT_FALSE(ButtonBlank(3));
  EXPECT_TRUE(ButtonBlank(1));
  EXPECT_TRUE(Highlighted(0, 0));
  EXPECT_FALSE(Highlighted(0, 3));
  EXPECT_TRUE(Highlighted(1, 0));
  EXPECT_FALSE(Highlighted(1, 6));

  // With no sets at all, set 0 still becomes the current one.
  SetMask = 0;
  ToggleButtonHighlight(0, 0);
  ToggleButtonHighlight(1, 0);
  SetUpPanel();
  EXPECT_EQ(CurrentSet, 0);
}

TEST_F(PanelTest, HighlightToggleIsItsOwnInverse) {
  std::vector<uint8_t> before = Image();
  ToggleButtonHighlight(1, 9);
  EXPECT_TRUE(Highlighted(1, 9));
  EXPECT_NE(Image(), before);
  ToggleButtonHighlight(1, 9);
  EXPECT_EQ(Image(), before);
  ToggleButtonHighlight(0, 10);  // no such button: nothing
  EXPECT_EQ(Image(), before);
}

TEST_F(PanelTest, ColourCycleHidesAtSixteenAndComesBackAtThree) {
  // Colour 6 is the darkest of the first sixteen, so it is every colour's shadow.
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) PaletteTable[0][i][k] = uint8_t(i == 6 ? 0 : 200 + i);
  ColourCount = 40;
  SetUpPanel();
  EXPECT_EQ(PanelColour, 15);
  EXPECT_EQ(PanelShadow, 6);
  EXPECT_EQ(ColourCount, 40);
  const std::vector<uint8_t> atStart = Image();

  // One step past 15 wraps to 2, where the panel is hidden because its cel belongs to no set. The
  // next step, to 3, shows it again.
  const int cycle[] = {2, 3, 4, 5};
  for (int expected : cycle) {
    int old = PanelColour;
    SetPanelColour(PanelColour + 1);
    EXPECT_EQ(PanelColour, expected);
    EXPECT_EQ(CelTable[0].sets, expected == 2 ? 0 : 0x3FFF);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 210; ++x) ASSERT_NE(PanelPixel(x, y), old);
  }
  // Going back to 15 must give the very same bytes, so no recolouring on the way may have mixed up
  // ink, shadow and background.
  SetPanelColour(15);
  EXPECT_EQ(Image(), atStart);
}

TEST_F(PanelTest, ShadowFallsBackToOneWhenNearestIsBackgroundOrInk) {
  // Colour 0 is black and the others run from 108 up to 220, so the darkest entry is the
  // background itself. A shadow in that colour could not be seen, hence the fallback to 1.
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) PaletteTable[0][i][k] = uint8_t(i == 0 ? 0 : 100 + i * 8);
  SetUpPanel();
  EXPECT_EQ(PanelShadow, 1);  // black is colour 0
}

TEST_F(PanelTest, SwitchSetMovesHighlightsAndIgnoresUnusedSets) {
  SetMask = 0x013;  // sets 0, 1 and 4
  SetPalette[0] = 2;
  SetPalette[4] = 7;
  SetUpPanel();
  const std::vector<uint8_t> before = Image();
  // Sets 2, 3 and 9 are missing from the mask; 10 and -1 lie outside the ten buttons.
  for (int unused : {2, 3, 9, 10, -1}) {
    SwitchSet(unused);
    EXPECT_EQ(CurrentSet, 0);
    EXPECT_EQ(Image(), before);
  }
  SwitchSet(4);
  EXPECT_EQ(CurrentSet, 4);
  EXPECT_FALSE(Highlighted(0, 0));
  EXPECT_TRUE(Highlighted(0, 4));
  EXPECT_FALSE(Highlighted(1, 2));
  EXPECT_TRUE(Highlighted(1, 7));
  SwitchSet(4);  // the set already shown: highlights unchanged
  EXPECT_TRUE(Highlighted(0, 4));
  EXPECT_TRUE(Highlighted(1, 7));
}

TEST_F(PanelTest, SwitchPaletteChangesTheCurrentSetsGroup) {
  SetMask = 0x003;
  SetUpPanel();
  SwitchPalette(5);
  EXPECT_EQ(SetPalette[0], 5);
  EXPECT_TRUE(Highlighted(1, 5));
  EXPECT_FALSE(Highlighted(1, 0));
  const std::vector<uint8_t> before = Image();
  SwitchPalette(10);
  SwitchPalette(-1);
  EXPECT_EQ(SetPalette[0], 5);
  EXPECT_EQ(Image(), before);
  SwitchPalette(5);  // the group in use: still highlighted once
  EXPECT_TRUE(Highlighted(1, 5));
  // The colour group is kept for each set separately, so choosing one in set 0 leaves set 1 as it
  // was.
  EXPECT_EQ(SetPalette[1], 0);
}

}  // namespace
