// The compositor reads cel bytes 16 at a time and keeps its coverage in
// bits per 16-byte block; these scenes sit where that could go wrong: cels
// at the two ends of the store, rows too wide for the bits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "display/display_internal.h"
#include "display/scene.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"

namespace {

Bytes RandomPixels(std::mt19937& rng, int bpp, int w, int h) {
  Bytes px(size_t(w) * h);
  for (auto& p : px) p = uint8_t(rng() % 3 ? 1 + rng() % (bpp == 4 ? 15 : 255) : 0);
  return px;
}

void ExpectMatchesPainter(int x, int y, int w, int h) {
  const std::vector<uint8_t> before = ScreenBlock();
  int ex, ey, ew, eh;
  ASSERT_TRUE(ExpectedRect(x, y, w, h, ex, ey, ew, eh));
  RedrawRect(int16_t(x), int16_t(y), int16_t(w), int16_t(h));
  const std::vector<uint8_t> want = PaintReference(before, ex, ey, ew, eh);
  const std::vector<uint8_t> got = ScreenBlock();
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(int(got[i]), int(want[i])) << "at screen " << i % 640 << "," << i / 640
                                         << " for rect " << x << "," << y << " " << w << "x" << h;
}

// One cel starts at the first store byte, the other ends on the last byte
// of the last page the handle owns: reading a whole block beside either
// would touch memory the store does not have.
TEST(RedrawRectBounds, CelsAtBothEndsOfTheStoreAreDrawnExactly) {
  for (int bpp : {8, 4}) {
    StartDisplayTest();
    PaletteBase[0] = 1;
    std::mt19937 rng{uint32_t(bpp)};
    const Bytes first = RandomPixels(rng, bpp, 13, 6);
    const Bytes last = RandomPixels(rng, bpp, 11, 5);
    const uint32_t lastBytes = uint32_t(PackRows(bpp, 11, last).size());
    SetBuilder()
        .Cel("first.cel", bpp, 13, 6, first)
        .Cel("last.cel", bpp, 11, 5, last)
        .Object(1, "first.cel")
        .StoreAt(0)
        .At(1, 37, 11)
        .Object(2, "last.cel")
        .StoreAt(2 * 16384 - lastBytes)
        .At(2, 203, 101)
        .Install();
    ASSERT_EQ(StorePages, 2) << "the last cel must end on the store's last byte";
    std::memset(GraphicsMemory(), 0xEE, ScreenImageBytes());
    for (int x = 0; x < 40; x += 3) ExpectMatchesPainter(x, 8, 52, 12);
    for (int x = 190; x < 214; x += 5) ExpectMatchesPainter(x, 100, 36, 8);
  }
}

// Rows are cut at the store's end: only the complete rows show.
TEST(RedrawRectBounds, ACelRunningPastTheStoreShowsItsCompleteRows) {
  StartDisplayTest();
  SetBuilder()
      .Cel("a.cel", 8, 20, 4, Bytes(80, 9))
      .Object(1, "a.cel")
      .StoreAt(16384 - 50)  // rows 0 and 1 in the first page, row 2 split
      .At(1, 0, 0)
      .Install();
  StorePages = 1;
  RedrawRect(0, 0, 32, 4);
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(GraphicsMemory()[row * 640 + 5], row < 2 ? 9 : 0) << "row " << row;
}

// A row of more than 64 blocks has blocks without a coverage bit; they
// must still be drawn front to back, short last block included.
TEST(RedrawRectBounds, RowsWiderThanTheCoverageBitsAreComposed) {
  StartDisplayTest();
  ScreenWidth = 1200;
  ScreenHeight = 40;
  PaletteBase[1] = 30;
  std::mt19937 rng(99);
  const Bytes front = RandomPixels(rng, 4, 1150, 12);
  const Bytes back = RandomPixels(rng, 8, 1190, 20);
  SetBuilder()
      .Cel("front.cel", 4, 1150, 12, front)
      .Cel("back.cel", 8, 1190, 20, back)
      .Object(1, "front.cel", 1)
      .At(1, 7, 3)
      .Object(2, "back.cel")
      .At(2, 0, 0)
      .Install();
  std::memset(GraphicsMemory(), 0xEE, ScreenImageBytes());
  ExpectMatchesPainter(0, 0, 1200, 24);
  ExpectMatchesPainter(1001, 2, 190, 10);
  ExpectMatchesPainter(5, 1, 1101, 18);
}

}  // namespace
