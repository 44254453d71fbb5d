// What the screen's writers report as changed, which is all the window
// converts and sends: a pixel changed outside every reported rectangle
// would stay stale in the window.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "display/display_internal.h"
#include "display/scene.h"
#include "platform/common/vm.h"
#include "platform/pc98.h"

namespace {

struct Changes {
  bool whole = false;
  std::vector<VmScreenRect> rects;
};

// Taking also empties the pending list, so a second call reports only what changed since the
// first.
Changes Take() {
  Changes c;
  VmScreenRect rects[VmMaxScreenRects];
  const int n = VmTakeScreenChanges(rects, c.whole);
  c.rects.assign(rects, rects + n);
  return c;
}

// The corners x2 and y2 belong to the rectangle. A whole-screen report covers every pixel, so a
// test that wants to see rectangles must check that flag first.
bool Inside(const Changes& c, int x, int y) {
  if (c.whole) return true;
  for (const VmScreenRect& r : c.rects)
    if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) return true;
  return false;
}

// Overlapping rectangles count twice, since each is converted on its own. A whole-screen report
// counts as 307200 pixels, far above the limits below, so a writer can't pass by reporting
// everything.
long Area(const Changes& c) {
  long area = 0;
  for (const VmScreenRect& r : c.rects) area += long(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1);
  return c.whole ? 640L * 480 : area;
}

// Runs a writer over a random screen and returns the pixels it changed
// that no rectangle reports, and the area reported.
struct Outcome {
  long missed = 0, reported = 0, changed = 0;
};

Outcome RunWriter(int depth, const std::function<void()>& writer) {
  StartDisplayTest();
  SetSceneDepth(depth);
  std::mt19937 rng(5);
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) ScreenPaletteRgb[i][k] = uint8_t(rng());
  // Both the 8-bit and the 32-bit screen are filled, by direct writes that go through none of the
  // writers under test.
  for (long i = 0; i < 640L * 480; ++i) {
    GraphicsMemory()[i] = uint8_t(rng());
    GraphicsMemory32()[i] = rng() & 0xFFFFFF;
  }
  const std::vector<uint8_t> before8(GraphicsMemory(), GraphicsMemory() + 640 * 480);
  const std::vector<uint32_t> before32(GraphicsMemory32(), GraphicsMemory32() + 640 * 480);
  // Drops what the setup reported; a pending whole-screen change would otherwise cover every pixel
  // the writer misses.
  Take();
  writer();
  const Changes c = Take();
  Outcome o;
  o.reported = Area(c);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const size_t i = size_t(y) * 640 + x;
      // Only the screen of the depth under test is compared.
      const bool changed = depth == 32 ? GraphicsMemory32()[i] != before32[i] : GraphicsMemory()[i] != before8[i];
      o.changed += changed;
      o.missed += changed && !Inside(c, x, y);
    }
  return o;
}

TEST(ScreenChanges, EveryWriterReportsWhatItChangedAndLittleMore) {
  // Static, so the lambdas can use them without a capture and CursorMask and CursorImage never
  // point at a dead stack frame.
  static uint8_t mask[256], image[256], block[64 * 40];
  std::memset(mask, 0, sizeof mask);
  std::memset(image, 7, sizeof image);
  std::memset(block, 9, sizeof block);
  struct Case {
    const char* what;
    int depth;
    std::function<void()> writer;
    // Upper limit for Area: the exact size of the rectangle for plain writers, with some slack for
    // the cursor.
    long mostReported;
  };
  const Case cases[] = {
      {"a rectangle put", 8, [] { PutScreenRect(100, 50, 163, 89, block); }, 64 * 40},
      {"a rectangle put, true colour", 32, [] { PutScreenRect(100, 50, 163, 89, block); }, 64 * 40},
      {"a fill", 8, [] { FillScreenRect(10, 10, 49, 29, 3); }, 40 * 20},
      {"a fill, true colour", 32, [] { FillScreenRect(10, 10, 49, 29, 3); }, 40 * 20},
      {"a framed box", 8, [] { DrawFramedBox(200, 100, 299, 149, 1, 2); }, 100 * 50},
      {"a copy", 8, [] { CopyScreenRect(0, 0, 99, 99, 50, 30); }, 100 * 100},
      {"a copy, true colour", 32, [] { CopyScreenRect(0, 0, 99, 99, 50, 30); }, 100 * 100},
      {"the border, true colour", 32, [] { FillBorderRect(0, 400, 639, 479); }, 640 * 80},
      {"the cursor moving", 8,
       [] {
         // The second position overlaps the first, and both the pixels put back and the ones newly
         // drawn must be reported. Two 16 x 16 cursors are 512 pixels, and 64 more are allowed.
         CursorMask = mask;
         CursorImage = image;
         ShowCursorAt(300, 200);
         ShowCursorAt(304, 203);
       },
       2 * 256 + 64},
      {"the cursor moving, true colour", 32,
       [] {
         CursorMask = mask;
         CursorImage = image;
         ShowCursorAt(300, 200);
         ShowCursorAt(304, 203);
       },
       2 * 256 + 64},
      {"the cursor at the right edge", 8,
       [] {
         CursorMask = mask;
         CursorImage = image;
         ShowCursorAt(630, 470);
       },
       256},
      {"a redraw, true colour", 32,
       [] {
         // Installed inside the writer because RunWriter starts a fresh machine first, which would
         // wipe a scene set up earlier.
         SetBuilder()
             .Cel("a.cel", 8, 40, 30, Bytes(40 * 30, 5))
             .Object(1, "a.cel")
             .At(1, 110, 110)
             .Install();
         RedrawRect(100, 100, 64, 48);
       },
       64 * 48},
      // Reaching past the right edge continues on the next line.
      {"a run past the right edge", 8, [] { PutScreenRect(600, 10, 679, 10, block); }, 2 * 640},
  };
  for (const Case& c : cases) {
    const Outcome o = RunWriter(c.depth, c.writer);
    // A writer that changed nothing would pass the check for missed pixels without testing
    // anything.
    EXPECT_GT(o.changed, 0) << c.what;
    EXPECT_EQ(o.missed, 0) << c.what;
    EXPECT_LE(o.reported, c.mostReported) << c.what;
  }
}

TEST(ScreenChanges, APaletteRegisterOrTheDepthChangesEverything) {
  StartDisplayTest();
  Take();
  PortOut(0xA8, 5);
  PortOut(0xAA, 0);  // as it was: nothing changed
  EXPECT_FALSE(VmScreenChanged());
  // Every 8-bit pixel using entry 5 takes the new colour, wherever it is, so the whole screen
  // counts as changed.
  PortOut(0xAA, 40);
  EXPECT_TRUE(Take().whole);
  SetScreenDepth(32);
  EXPECT_TRUE(Take().whole);
  SetScreenDepth(32);
  EXPECT_FALSE(VmScreenChanged());
}

TEST(ScreenChanges, ManyScatteredChangesMergeIntoFewRectanglesCoveringThemAll) {
  StartDisplayTest();
  Take();
  std::mt19937 rng(9);
  std::vector<VmScreenRect> made;
  for (int i = 0; i < 60; ++i) {
    // At most 599 + 39 = 638 across and 439 + 39 = 478 down, so every rectangle lies on the
    // screen.
    const int x = int(rng() % 600), y = int(rng() % 440);
    made.push_back({x, y, x + int(rng() % 40), y + int(rng() % 40)});
    GraphicsChanged(made.back().x1, made.back().y1, made.back().x2, made.back().y2);
  }
  const Changes c = Take();
  // With the whole screen reported, the corner checks below would hold whatever the rectangles
  // were.
  ASSERT_FALSE(c.whole);
  EXPECT_LE(c.rects.size(), size_t(VmMaxScreenRects));
  for (const VmScreenRect& r : made)
    EXPECT_TRUE(Inside(c, r.x1, r.y1) && Inside(c, r.x2, r.y2) && Inside(c, r.x1, r.y2) && Inside(c, r.x2, r.y1));
  EXPECT_FALSE(VmScreenChanged());
}

}  // namespace
