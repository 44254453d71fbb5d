#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "display/display_internal.h"
#include "display/scene.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "ui/ui_internal.h"

namespace {

// A set of the given size laid out by the main loop's own LayoutView: a
// ramp cel over the whole play area and the panel centred at the top.
void LayOutSet(int setWidth, int setHeight) {
  StartDisplayTest();
  SetWidth = uint16_t(setWidth);
  SetHeight = uint16_t(setHeight);
  SetCount = 1;
  BorderColour = 5;
  PaletteBase[0] = 1;

  std::mt19937 rng(5);
  Bytes panel;  // random nibbles, two a byte as the panel's rows hold them
  for (int i = 0; i < 105 * 40; ++i) {
    const uint8_t b = uint8_t(rng());
    panel.insert(panel.end(), {uint8_t(b >> 4), uint8_t(b & 15)});
  }
  Bytes ramp;
  for (int y = 0; y < setHeight; ++y)
    for (int x = 0; x < setWidth; ++x) ramp.push_back(uint8_t(1 + (x * 7 + y * 3) % 250));
  // Positions as the CNF gives them; LayoutView moves them onto the screen.
  SetBuilder()
      .PanelCel(210, 40, panel)
      .Cel("ramp.cel", 8, setWidth, setHeight, ramp)
      .Object(1, "ramp.cel")
      .At(1, 0, 0)
      .Install();
  LayoutView();
  // The cursor it shows would be part of the picture the tests compare.
  HideCursor();
}

// The screen as a fresh layout at the current scroll offset draws it.
std::vector<uint8_t> FreshScreen() {
  FillScreenRect(0, 0, ScreenWidth - 1, ScreenHeight - 1, BorderColour);
  RedrawRect(int16_t(ViewOrigin.x + ScrollOffset.x), int16_t(ViewOrigin.y + ScrollOffset.y),
             int16_t(ViewEnd.x - ViewOrigin.x + 1), int16_t(ViewEnd.y - ViewOrigin.y + 1));
  RedrawRect(ObjectTable[0].x[0], ObjectTable[0].y[0], 210, 40);
  return std::vector<uint8_t>(GraphicsMemory(), GraphicsMemory() + 640 * ScreenHeight);
}

std::vector<uint8_t> Screen() {
  return std::vector<uint8_t>(GraphicsMemory(), GraphicsMemory() + 640 * ScreenHeight);
}

TEST(ScrollView, StepsRightToTheEdgeAndKeepsThePanelInPlace) {
  LayOutSet(800, 320);
  EXPECT_EQ(ScrollFlags, 2);
  FreshScreen();
  for (int step = 1; step <= 10; ++step) {
    SetPointer(639, 200);
    ScrollView(ScrollRight);  // the pointer rests: one step per call
    ASSERT_EQ(ScrollOffset.x, 16 * step);
    EXPECT_EQ(PointerX, 638);
  }
  EXPECT_EQ(ScrollFlags, 1);
  for (int s = 0; s < MaxSets; ++s) EXPECT_EQ(ObjectTable[0].x[s], 215 + 160) << s;
  EXPECT_EQ(CelTable[0].sets, 0x3FF);
  const std::vector<uint8_t> scrolled = Screen();
  EXPECT_TRUE(scrolled == FreshScreen());

  SetPointer(639, 200);
  ScrollView(ScrollRight);  // nothing left to scroll
  EXPECT_EQ(ScrollOffset.x, 160);
  EXPECT_EQ(PointerX, 638);
  EXPECT_TRUE(Screen() == scrolled);
}

TEST(ScrollView, ClampsTheLastStepToWhatIsLeft) {
  struct Case {
    int setW, setH;
    ScrollDirection direction;
    ScreenPoint start, end;
    uint16_t flags;
  };
  const Case cases[] = {
      {650, 320, ScrollRight, {0, 0}, {10, 0}, 1},    // a 10-pixel step, an 11-column strip
      {448, 600, ScrollUp, {0, 5}, {0, 0}, 8},        // up from 5 moves 5
      {448, 600, ScrollDown, {0, 110}, {0, 120}, 4},  // down to the bottom
      {800, 700, ScrollLeft, {7, 30}, {0, 30}, 14},
  };
  for (const Case& c : cases) {
    LayOutSet(c.setW, c.setH);
    ScrollOffset = c.start;
    FreshScreen();
    SetPointer(c.direction == ScrollLeft ? 0 : c.direction == ScrollRight ? 639
                                                                          : 300,
               c.direction == ScrollUp ? 0 : c.direction == ScrollDown ? 479
                                                                       : 200);
    ScrollView(c.direction);
    EXPECT_EQ(ScrollOffset.x, c.end.x) << c.direction;
    EXPECT_EQ(ScrollOffset.y, c.end.y) << c.direction;
    EXPECT_EQ(ScrollFlags, c.flags) << c.direction;
    const std::vector<uint8_t> scrolled = Screen();
    EXPECT_TRUE(scrolled == FreshScreen()) << c.direction;
  }
}

TEST(ScrollView, EveryDirectionLeavesTheSamePictureAsARedraw) {
  for (ScrollDirection direction : {ScrollLeft, ScrollRight, ScrollUp, ScrollDown}) {
    LayOutSet(900, 800);
    ScrollOffset = {48, 48};
    FreshScreen();
    SetPointer(300, 200);
    ScrollView(direction);
    EXPECT_EQ(std::abs(ScrollOffset.x - 48) + std::abs(ScrollOffset.y - 48), 16) << direction;
    const std::vector<uint8_t> scrolled = Screen();
    EXPECT_TRUE(scrolled == FreshScreen()) << direction;
  }
}

// viewport(): by the amounts given, kept within reach, only along an axis
// where the set is larger than the screen; the picture is a fresh layout's.
TEST(ScrollViewBy, ScrollsByWhatItIsGivenWithinReach) {
  struct Case {
    int setW, setH;
    ScreenPoint start;
    int dx, dy;
    ScreenPoint end;
    uint16_t flags;
  };
  const Case cases[] = {
      {800, 320, {0, 0}, 1, 0, {1, 0}, 3},
      {800, 320, {10, 0}, -1, 5, {9, 0}, 3},      // the height fits: no vertical scroll
      {800, 320, {150, 0}, 500, 0, {160, 0}, 1},  // kept at the right end
      {800, 700, {5, 200}, -2000000000, 30, {0, 220}, 6},
  };
  for (const Case& c : cases) {
    LayOutSet(c.setW, c.setH);
    ScrollOffset = c.start;
    FreshScreen();
    ScrollViewBy(c.dx, c.dy);
    EXPECT_EQ(ScrollOffset.x, c.end.x) << c.dx;
    EXPECT_EQ(ScrollOffset.y, c.end.y) << c.dx;
    EXPECT_EQ(ScrollFlags, c.flags) << c.dx;
    EXPECT_EQ(ObjectTable[0].x[0], 215 + c.end.x - c.start.x) << "the panel keeps its screen place";
    const std::vector<uint8_t> scrolled = Screen();
    EXPECT_TRUE(scrolled == FreshScreen()) << c.dx;
  }
}

TEST(ScrollView, OptionLWithTheButtonUpDoesNothing) {
  LayOutSet(800, 320);
  ModeFlags |= ModeScrollNeedsLeft;
  FreshScreen();
  const std::vector<uint8_t> before = Screen();
  SetPointer(639, 200);
  ScrollView(ScrollRight);
  EXPECT_EQ(ScrollOffset.x, 0);
  EXPECT_EQ(PointerX, 639);
  EXPECT_EQ(ScrollFlags, 2);
  EXPECT_TRUE(Screen() == before);
}

TEST(CopyScreenRect, OverlappingCopiesInEveryDirectionLeaveNoSmear) {
  const int shifts[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {3, -2}, {-5, 4}, {7, 7}, {-7, -7}, {0, 0}, {600, 3}, {-90, 0}};
  for (const auto& s : shifts) {
    StartDisplayTest();
    std::mt19937 rng(unsigned(s[0] * 31 + s[1]));
    uint8_t* screen = GraphicsMemory();
    for (long i = 0; i < ScreenImageBytes(); ++i) screen[i] = uint8_t(rng());
    std::vector<uint8_t> want(screen, screen + ScreenImageBytes());
    const int x1 = 100, y1 = 100, x2 = 299, y2 = 200, tx = x1 + s[0], ty = y1 + s[1];
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        want[size_t(ty + y - y1) * 640 + (tx + x - x1)] = screen[y * 640 + x];
    CopyScreenRect(x1, y1, x2, y2, tx, ty);
    EXPECT_TRUE(std::vector<uint8_t>(screen, screen + ScreenImageBytes()) == want)
        << s[0] << "," << s[1];
  }
}

}  // namespace
