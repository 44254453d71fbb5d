#include <gtest/gtest.h>

#include <cstring>

#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "ui/scene_fixture.h"

namespace {

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::ResetInteraction();
    MouseStart();
  }
  void TearDown() override { MouseStop(); }

  static void Deliver() {
    int16_t x, y;
    GetPointer(x, y);
  }
};

struct ClampCase {
  int16_t start, minimum, maximum;
  int move;
  int16_t expected;
};

// Both axes: only the side being moved towards is clamped, and a count of
// -128 (0x80 in the counter) is a step to the left, not to the right.
TEST_F(MouseTest, MovementClampsOnlyTheSideMovedTowards) {
  const ClampCase cases[] = {
      {300, 0, 639, -1000, 0},
      {300, 0, 639, 1000, 639},
      {300, 0, 639, -128, 172},
      {300, 0, 639, 127, 427},
      {300, 100, 200, -5, 295},
      {300, 100, 200, 5, 200},
      {50, 100, 200, 5, 55},
      {50, 100, 200, -5, 100},
  };
  for (const ClampCase& c : cases) {
    SetPointer(c.start, c.start);
    SetPointerRange(c.minimum, 0, c.maximum, 399);
    FakeMouseMove(c.move, 0);
    Deliver();
    EXPECT_EQ(PointerX, c.expected) << "x from " << c.start << " by " << c.move;
    EXPECT_EQ(PointerY, c.start);

    SetPointer(c.start, c.start);
    SetPointerRange(0, c.minimum, 639, c.maximum);
    FakeMouseMove(0, c.move);
    Deliver();
    EXPECT_EQ(PointerY, c.expected) << "y from " << c.start << " by " << c.move;
    EXPECT_EQ(PointerX, c.start);
  }
}

TEST_F(MouseTest, ButtonsAreActiveLow) {
  struct Case {
    bool left, right;
    int leftDown, rightDown;
    uint8_t state;
  };
  const Case cases[] = {
      {false, false, 0, 0, 0xA0},
      {true, false, 1, 0, 0x20},
      {false, true, 0, 1, 0x80},
      {true, true, 1, 1, 0x00},
  };
  for (const Case& c : cases) {
    FakeMouseButtons(c.left, c.right);
    EXPECT_EQ(LeftButtonDown(), c.leftDown);
    EXPECT_EQ(RightButtonDown(), c.rightDown);
    EXPECT_EQ(AnyButtonDown() != 0, c.leftDown || c.rightDown);
    EXPECT_EQ(ButtonState & 0xA0, c.state);
  }
}

TEST_F(MouseTest, DriverInterfaceAnswersFunctionsZeroToEight) {
  SetPointer(10, 20);
  FakeMouseButtons(false, true);
  Deliver();
  struct Case {
    uint16_t ax, ax2, bx2, cx2, dx2;
  };
  const Case reads[] = {
      {0, 0xFFFF, 0x5555, 0x6666, 0x7777},  // present; the others untouched
      {3, 3, 2, 10, 20},
      {5, 2, 0, 10, 20},
      {6, 2, 0, 10, 20},
      {9, 9, 0x5555, 0x6666, 0x7777},  // unknown: nothing
  };
  for (const Case& c : reads) {
    Regs r;
    r.ax = c.ax;
    r.bx = 0x5555;
    r.cx = 0x6666;
    r.dx = 0x7777;
    Int86(0x33, r);
    EXPECT_EQ(r.ax, c.ax2) << "function " << c.ax;
    EXPECT_EQ(r.bx, c.bx2) << "function " << c.ax;
    EXPECT_EQ(r.cx, c.cx2) << "function " << c.ax;
    EXPECT_EQ(r.dx, c.dx2) << "function " << c.ax;
  }

  auto call = [](uint16_t ax, uint16_t cx, uint16_t dx) {
    Regs r;
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    Int86(0x33, r);
  };
  call(1, 0, 0);
  EXPECT_EQ(MouseShown(), 1);
  call(2, 0, 0);
  EXPECT_EQ(MouseShown(), 0);
  call(4, 123, 45);
  EXPECT_EQ(PointerX, 123);
  EXPECT_EQ(PointerY, 45);
  call(7, 5, 300);
  call(8, 6, 200);
  EXPECT_EQ(PointerRange.minX, 5);
  EXPECT_EQ(PointerRange.maxX, 300);
  EXPECT_EQ(PointerRange.minY, 6);
  EXPECT_EQ(PointerRange.maxY, 200);
  // IRQ 13 is masked only for the duration of the call.
  EXPECT_EQ(PortIn(0x0A) & 0x20, 0);
}

TEST_F(MouseTest, StopHandsTheMouseBackAndResumeTakesItAgain) {
  MouseStop();
  InterruptHandler driver = GetVector(0x33), irq = GetVector(0x15);
  scene::ResetInteraction();
  ASSERT_EQ(GetVector(0x33), driver);
  MouseStop();  // never started: nothing changes
  MouseResume();
  EXPECT_EQ(GetVector(0x33), driver);
  EXPECT_EQ(GetVector(0x15), irq);

  MouseStart();
  EXPECT_NE(GetVector(0x33), driver);
  EXPECT_NE(GetVector(0x15), irq);
  SetPointer(100, 100);
  MouseStop();
  EXPECT_EQ(GetVector(0x33), driver);
  EXPECT_EQ(GetVector(0x15), irq);
  EXPECT_NE(PortIn(0x0A) & 0x20, 0);
  FakeMouseMove(10, 0);
  Deliver();
  EXPECT_EQ(PointerX, 100);
  MouseResume();
  FakeMouseMove(0, 10);
  Deliver();
  EXPECT_EQ(PointerY, 110);
}

TEST_F(MouseTest, StopKeyHookNestsOnceAndRestores) {
  InterruptHandler original = GetVector(0x06);
  HookStopKey();
  InterruptHandler hooked = GetVector(0x06);
  EXPECT_NE(hooked, original);
  HookStopKey();  // already saved: the original stays the one to restore
  UnhookStopKey();
  EXPECT_EQ(GetVector(0x06), original);
  UnhookStopKey();  // nothing saved: the vector is left alone
  EXPECT_EQ(GetVector(0x06), original);
  Regs r;
  HookStopKey();
  Int86(0x06, r);  // the STOP key does nothing while hooked
  UnhookStopKey();
}

TEST_F(MouseTest, KeyHeldSensesEachKeyGroup) {
  for (HeldKey which : {HeldRollUp, HeldRollDown, HeldShift}) {
    FakeHoldKey(which, true);
    for (HeldKey other : {HeldRollUp, HeldRollDown, HeldShift})
      EXPECT_EQ(KeyHeld(other), other == which ? 1 : 0) << which << " held, asked " << other;
    FakeHoldKey(which, false);
    EXPECT_EQ(KeyHeld(which), 0);
  }
}

TEST(CursorShapes, FollowTheDrawing) {
  // Row 0 of the open hand is ".ooo...", row 1 "o###oooo": transparent,
  // outline and body pixels.
  EXPECT_EQ(OpenHandMask[0], 0xFF);
  EXPECT_EQ(OpenHandImage[0], 0x00);
  EXPECT_EQ(OpenHandMask[1], 0x00);
  EXPECT_EQ(OpenHandImage[1], 0x00);
  EXPECT_EQ(OpenHandMask[17], 0x00);
  EXPECT_EQ(OpenHandImage[17], 0xFF);
  EXPECT_EQ(OpenHandMask[255], 0xFF);
  // Grab hand row 7 "o#ooo#########o.", last two rows empty.
  EXPECT_EQ(GrabHandImage[7 * 16 + 1], 0xFF);
  EXPECT_EQ(GrabHandImage[7 * 16 + 2], 0x00);
  EXPECT_EQ(GrabHandMask[7 * 16 + 2], 0x00);
  EXPECT_EQ(GrabHandMask[7 * 16 + 15], 0xFF);
  for (int i = 14 * 16; i < 256; ++i) EXPECT_EQ(GrabHandMask[i], 0xFF);
}

// Entries 255 and 0 while they stand out, else the nearest to white and to
// black; the threshold is 75% and 25% grey in lightness.
TEST_F(MouseTest, CursorColoursStandOutOnAnyPalette) {
  struct Case {
    uint8_t last[3], first[3];
    uint8_t body, outline;
  };
  const Case cases[] = {
      {{255, 255, 255}, {0, 0, 0}, 255, 0},
      {{200, 200, 200}, {60, 60, 60}, 255, 0},     // just inside both limits
      {{180, 180, 180}, {0, 0, 0}, 7, 0},          // 255 too dark: the whitest entry
      {{255, 255, 255}, {240, 224, 208}, 255, 9},  // 0 too light: the blackest entry
      {{16, 16, 24}, {200, 200, 200}, 7, 9},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 256; ++i) {
      ScreenPaletteRgb[i][0] = ScreenPaletteRgb[i][1] = ScreenPaletteRgb[i][2] = 128;
    }
    std::memset(ScreenPaletteRgb[7], 250, 3);
    std::memset(ScreenPaletteRgb[9], 10, 3);
    std::memcpy(ScreenPaletteRgb[255], c.last, 3);
    std::memcpy(ScreenPaletteRgb[0], c.first, 3);
    uint8_t body = 0, outline = 0;
    CursorColours(body, outline);
    EXPECT_EQ(body, c.body) << int(c.last[0]);
    EXPECT_EQ(outline, c.outline) << int(c.first[0]);
  }
}

TEST_F(MouseTest, NewShapeIsDrawnInPlaceOnlyWhileShown) {
  ScreenWidth = 640;
  ScreenHeight = 400;
  // Entry 255 white and entry 0 black, as the main loop has them: the
  // cursor is drawn with those very entries.
  std::memset(ScreenPaletteRgb[255], 255, 3);
  std::memset(ScreenPaletteRgb[0], 0, 3);
  for (int y = 100; y < 116; ++y)
    for (int x = 100; x < 116; ++x) ScreenImage[y * 640 + x] = 7;
  SetCursorShape(OpenHandMask, OpenHandImage);
  ShowCursorAt(100, 100);
  EXPECT_EQ(ScreenImage[101 * 640 + 101], 0xFF);
  SetCursorShape(GrabHandMask, GrabHandImage);
  EXPECT_EQ(CursorShapeChanged, 0);
  EXPECT_EQ(ScreenImage[100 * 640 + 100], 7);  // grab hand row 0 starts "..."
  EXPECT_EQ(ScreenImage[100 * 640 + 103], 0);  // and its outline
  EXPECT_EQ(ScreenImage[101 * 640 + 101], 7);

  HideCursor();
  SetCursorShape(OpenHandMask, OpenHandImage);
  EXPECT_EQ(CursorShapeChanged, 1);
  EXPECT_EQ(ScreenImage[101 * 640 + 101], 7);
}

}  // namespace
