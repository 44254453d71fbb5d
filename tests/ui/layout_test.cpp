/*
 * Checks LayoutView against a table of set and screen sizes: each row builds a fresh scene, runs
 * the layout once, then compares the globals it leaves behind, from view corners to pointer range.
 */
#include <gtest/gtest.h>

#include "ui/scene_fixture.h"

namespace {

// End coordinates are inclusive: a 448-wide set starting at x 96 ends at 96 + 448 - 1 = 543.
struct LayoutCase {
  uint16_t screenHeight, setWidth, setHeight;
  int16_t originX, originY, endX, endY;
  uint16_t scrollFlags;
};

TEST(LayoutView, PlacesThePlayAreaAndKeepsRoomForThePanel) {
  const LayoutCase cases[] = {
      {400, 448, 320, 96, 40, 543, 359, 0},
      {480, 448, 320, 96, 80, 543, 399, 0},
      {400, 448, 350, 96, 40, 543, 389, 0},  // centred at 25, moved down to 40
      {400, 448, 370, 96, 30, 543, 399, 0},  // centred at 15, flush with the bottom
      {480, 448, 440, 96, 40, 543, 479, 0},  // exactly 40 lines free
      {400, 640, 400, 0, 0, 639, 399, 0},    // exactly the screen
      {400, 800, 500, 0, 0, 639, 399, 0x2 | 0x8},
      {480, 500, 700, 70, 0, 569, 479, 0x8},
  };
  for (const LayoutCase& c : cases) {
    scene::ResetInteraction();
    scene::StartScene(c.screenHeight);
    SetBuilder().At(1, 10, 20).Install();
    scene::PlacePanel();
    SetWidth = c.setWidth;
    SetHeight = c.setHeight;
    // Set 2 lies beyond this count, so its x must stay 10 below.
    SetCount = 2;
    // Stale values on purpose: the checks pass only if the layout resets the offset and clears
    // flags that do not apply, such as all four when the set fits.
    ScrollOffset = {16, 16};
    ScrollFlags = 0xF;
    LayoutView();
    std::string where = std::to_string(c.setWidth) + "x" + std::to_string(c.setHeight) +
                        " on 640x" + std::to_string(c.screenHeight);
    EXPECT_EQ(ViewOrigin.x, c.originX) << where;
    EXPECT_EQ(ViewOrigin.y, c.originY) << where;
    EXPECT_EQ(ViewEnd.x, c.endX) << where;
    EXPECT_EQ(ViewEnd.y, c.endY) << where;
    EXPECT_EQ(ScrollFlags, c.scrollFlags) << where;
    EXPECT_EQ(ScrollOffset.x, 0);
    EXPECT_EQ(ScrollOffset.y, 0);
    // Positions become scene positions in the sets that have them only.
    EXPECT_EQ(ObjectTable[1].x[1], 10 + c.originX) << where;
    EXPECT_EQ(ObjectTable[1].y[1], 20 + c.originY) << where;
    EXPECT_EQ(ObjectTable[1].x[2], 10) << where;
    // Object 0 keeps its place in all ten sets, whatever SetCount says.
    for (int s = 0; s < 10; ++s) {
      EXPECT_EQ(ObjectTable[0].x[s], 215);
      EXPECT_EQ(ObjectTable[0].y[s], 0);
    }
    EXPECT_EQ(PointerX, 320);
    EXPECT_EQ(PointerY, c.screenHeight / 2);
    EXPECT_EQ(PointerRange.maxY, c.screenHeight - 1);
    EXPECT_EQ(CursorMask, OpenHandMask);
    // With originX 0 the bottom left pixel belongs to the play area, so there is no border to
    // test.
    if (c.originX > 0) {
      EXPECT_EQ(ScreenImage[(c.screenHeight - 1) * 640], BorderColour) << where;
    }
  }
}

}  // namespace
