#include <gtest/gtest.h>

#include <algorithm>

#include "ui/scene_fixture.h"

namespace {

class PickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::ResetInteraction();
    scene::StartScene();
    Install(SetBuilder());
  }
  // The set, then the panel over it.
  static void Install(const SetBuilder& set) {
    set.Install();
    scene::PlacePanel();
  }
  static std::pair<int, int> Pick(int16_t x, int16_t y) {
    int slot = 99, cel = 99;
    PickCel(x, y, slot, cel);
    return {slot, cel};
  }
};

TEST_F(PickTest, PanelHitAreas) {
  struct Case {
    int dx, dy;
    PanelCommand command;
    int button;
  };
  const Case cases[] = {
      {27, 1, PanelSetButton, 0},
      {35, 17, PanelSetButton, 0},
      {26, 5, PanelNoButton, -1},
      {36, 9, PanelNoButton, -1},
      {39, 9, PanelSetButton, 1},
      {151, 9, PanelSetButton, 9},
      {143, 30, PanelColButton, 9},
      {77, 23, PanelColButton, 4},
      {77, 39, PanelColButton, 4},
      {77, 0, PanelNoButton, -1},
      {77, 18, PanelNoButton, -1},
      {77, 22, PanelNoButton, -1},
      {77, 40, PanelNoButton, -1},
      {157, 5, PanelScreenModes, -1},
      {167, 17, PanelScreenModes, -1},
      {157, 30, PanelRestore, -1},
      {156, 5, PanelNoButton, -1},
      {168, 5, PanelNoButton, -1},
      {177, 5, PanelDocuments, -1},
      {187, 30, PanelCnfList, -1},
      {197, 5, PanelMainMenu, -1},
      {207, 17, PanelMainMenu, -1},
      {197, 30, PanelNoButton, -1},
      {208, 5, PanelNoButton, -1},
      {10, 9, PanelNoButton, -1},
  };
  for (const Case& c : cases) {
    int button = -1;
    EXPECT_EQ(PanelHitTest(int16_t(215 + c.dx), int16_t(c.dy), button), c.command)
        << "at " << c.dx << "," << c.dy;
    EXPECT_EQ(button, c.button) << "at " << c.dx << "," << c.dy;
  }
  // Hidden, or not shown in the current set: no button anywhere.
  int button = -1;
  CelTable[0].sets = 0;
  EXPECT_EQ(PanelHitTest(215 + 27, 1, button), PanelNoButton);
  CelTable[0].sets = 0x3FE;
  EXPECT_EQ(PanelHitTest(215 + 27, 1, button), PanelNoButton);
  CurrentSet = 1;
  EXPECT_EQ(PanelHitTest(215 + 27, 1, button), PanelSetButton);
}

// Object 1 in front: a 4-bit cel three pixels wide (odd), rows
// [1 0 2] and [0 0 0], whose row padding nibble is 0. Object 2 behind:
// an 8-bit 4 x 4 cel, opaque but for its bottom-right pixel.
class PickSceneTest : public PickTest {
 protected:
  void SetUp() override {
    PickTest::SetUp();
    Install(AddFrontAndBehind(SetBuilder()));
  }
  static SetBuilder& AddFrontAndBehind(SetBuilder&& set) { return AddFrontAndBehind(set); }
  static SetBuilder& AddFrontAndBehind(SetBuilder& set) {
    Bytes back(16, 9);
    back[15] = 0;
    return set.StoredCel("front.cel", 4, 3, 2, {0x10, 0x20, 0x00, 0x00})
        .Cel("behind.cel", 8, 4, 4, back)
        .Object(1, "front.cel", 0, 0x3FF)
        .Object(2, "behind.cel", 0, 0x3FF)
        .At(1, 0, 100, 100)
        .At(2, 0, 100, 100);
  }
  int front = 1, behind = 2;
};

TEST_F(PickSceneTest, FrontmostOpaquePixelWins) {
  EXPECT_EQ(Pick(100, 100), std::make_pair(1, front));
  EXPECT_EQ(Pick(101, 100), std::make_pair(2, behind));  // through a transparent pixel
  EXPECT_EQ(Pick(102, 100), std::make_pair(1, front));   // last column of an odd-width row
  EXPECT_EQ(Pick(100, 101), std::make_pair(2, behind));  // row length is (3 + 1) / 2 bytes
  EXPECT_EQ(Pick(103, 103), std::make_pair(-1, -1));     // only transparent pixels
  EXPECT_EQ(Pick(104, 100), std::make_pair(-1, -1));
  EXPECT_EQ(Pick(99, 100), std::make_pair(-1, -1));
}

TEST_F(PickSceneTest, CelNotShownInTheCurrentSetCannotBePicked) {
  CelTable[front].sets = 0;  // unmapped
  EXPECT_EQ(Pick(100, 100), std::make_pair(2, behind));
  CelTable[front].sets = 0x002;  // shown in set 1 only
  EXPECT_EQ(Pick(100, 100), std::make_pair(2, behind));
  CelTable[behind].sets = 0x002;
  EXPECT_EQ(Pick(100, 100), std::make_pair(-1, -1));
}

TEST_F(PickSceneTest, PanelLiesInFrontOfEverything) {
  // Under the panel: its opaque pixels pick slot 0, its background the cel.
  scene::PlaceObject(2, 0, 215 + 3, 3);
  ASSERT_NE(PanelPixel(3, 4), 0);  // the top of the "S"
  ASSERT_EQ(PanelPixel(3, 3), 0);
  EXPECT_EQ(Pick(215 + 3, 4), std::make_pair(0, 0));
  EXPECT_EQ(Pick(215 + 3, 3), std::make_pair(2, behind));
  CelTable[0].sets = 0;
  EXPECT_EQ(Pick(215 + 3, 4), std::make_pair(2, behind));
}

TEST_F(PickSceneTest, StoreIsAddressedAcrossWindowsAndNeverPastItsEnd) {
  // A cel whose bytes start 100 KB into the store, in the fifth window.
  Install(AddFrontAndBehind(SetBuilder())
              .Cel("far.cel", 8, 2, 1, {0, 7})
              .Object(3, "far.cel")
              .StoreAt(6 * 16384 + 300)
              .At(3, 0, 300, 300));
  const int far = 3;
  EXPECT_EQ(Pick(300, 300), std::make_pair(-1, -1));
  EXPECT_EQ(Pick(301, 300), std::make_pair(3, far));
  // A record pointing past the pages in use reads as transparent.
  CelTable[far].storePage = uint16_t(StorePages);
  EXPECT_EQ(Pick(301, 300), std::make_pair(-1, -1));
  CelTable[far].storePage = 0xFFFF;
  EXPECT_EQ(Pick(301, 300), std::make_pair(-1, -1));
}

// One opacity rule for every depth: a 32-bit pixel takes clicks where its
// alpha is above 0, however translucent the cel; ghosted cels never do.
TEST_F(PickSceneTest, AlphaDecidesAndGhostsLetClicksThrough) {
  // In front of both: two 32-bit pixels, alpha 0 and 1.
  // Objects 1 and 2 mentioned first keep their slots.
  Install(AddFrontAndBehind(SetBuilder()
                                .At(1, 0, 100, 100)
                                .At(2, 0, 100, 100)
                                .Cel("glass.cel", 32, 2, 1, {255, 255, 255, 0, 0, 0, 0, 1})
                                .Object(3, "glass.cel")
                                .At(3, 0, 100, 100)));
  const int g = 1;
  front += 1;
  behind += 1;
  EXPECT_EQ(Pick(100, 100), std::make_pair(1, front)) << "alpha 0: through to the 4-bit cel";
  EXPECT_EQ(Pick(101, 100), std::make_pair(3, g)) << "alpha 1 takes the click";
  CelTable[g].transparency = 255;
  EXPECT_EQ(Pick(101, 100), std::make_pair(3, g)) << "invisible but not ghosted";
  CelTable[g].ghost = 1;
  EXPECT_EQ(Pick(101, 100), std::make_pair(2, behind));
  CelTable[front].ghost = 1;
  EXPECT_EQ(Pick(100, 100), std::make_pair(2, behind));
  EXPECT_TRUE(OpaqueAt(g, 1, 0));
  EXPECT_FALSE(OpaqueAt(g, 0, 0));
  EXPECT_FALSE(OpaqueAt(g, 2, 0)) << "outside the cel";
}

}  // namespace
