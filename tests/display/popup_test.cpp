/*
 * Checks that a popup saves the pixels it covers and puts them back on closing, whether the rows
 * went to scratch buffers, to expanded memory or nowhere. The popup tests start a fresh machine,
 * fill the screen with random bytes, copy the block, then open and close the same rectangle and
 * compare. Between the two calls they look at the chunk counts and free pages, which show where
 * the rows went. The last test covers plain fills and framed boxes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "display/display_internal.h"
#include "display/scene.h"
#include "platform/ems.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"

namespace {

// The seed fixes the sequence, so a failure repeats, and random bytes expose a row restored to the
// wrong place.
void RandomScreen(unsigned seed) {
  std::mt19937 rng(seed);
  uint8_t* screen = GraphicsMemory();
  for (long i = 0; i < ScreenImageBytes(); ++i) screen[i] = uint8_t(rng());
}

uint8_t Pixel(int x, int y) { return GraphicsMemory()[y * 640 + x]; }

// All four bounds are included. With y2 below y1 nothing is compared and the answer is true, as
// when no chunk reached expanded memory below.
bool RowsEqual(const std::vector<uint8_t>& before, int x1, int x2, int y1, int y2) {
  for (int y = y1; y <= y2; ++y)
    if (std::memcmp(&before[size_t(y) * 640 + x1], GraphicsMemory() + y * 640 + x1, size_t(x2 - x1 + 1)))
      return false;
  return true;
}

// 5 rounds up to 8, and 8 * 10 = 80; 640 is already a multiple of four.
TEST(PopupBytes, RoundsTheWidthUpToFour) {
  EXPECT_EQ(PopupBytes(5, 10), 80);
  EXPECT_EQ(PopupBytes(640, 480), 307200);
}

TEST(Popup, SmallPopupUsesOneScratchBufferAndRestoresTheScreen) {
  StartDisplayTest();
  TextForeground = 15;
  TextBackground = 1;
  RandomScreen(1);
  const std::vector<uint8_t> before = ScreenBlock();
  const int freePages = EmsFreePages();
  // Both corners belong to the popup: 200 x 100 pixels, 20000 bytes, less than one chunk of 101 *
  // 640.
  OpenPopup(100, 100, 299, 199);
  EXPECT_EQ(PopupBufferChunks, 1);
  EXPECT_EQ(PopupEmsChunks, 0);
  EXPECT_EQ(PopupHandle, 0xFF);
  EXPECT_EQ(EmsFreePages(), freePages);
  EXPECT_EQ(Pixel(100, 100), 15);  // frame
  EXPECT_EQ(Pixel(299, 150), 15);
  EXPECT_EQ(Pixel(150, 199), 15);
  EXPECT_EQ(Pixel(101, 101), 1);  // inside
  EXPECT_EQ(Pixel(298, 198), 1);
  EXPECT_EQ(Pixel(300, 150), before[150 * 640 + 300]);
  ClosePopup(100, 100, 299, 199);
  EXPECT_EQ(ScreenBlock(), before);
}

// 640 x 300 with two scratch buffers: 101 rows in buffer 0, 101 rows in EMS
// chunk 0, the last 98 rows in buffer 1.
TEST(Popup, LargePopupSpillsIntoExpandedMemory) {
  StartDisplayTest(2);
  RandomScreen(2);
  const std::vector<uint8_t> before = ScreenBlock();
  const int freePages = EmsFreePages();
  OpenPopup(0, 50, 639, 349);
  EXPECT_EQ(PopupBufferChunks, 2);
  EXPECT_EQ(PopupEmsChunks, 1);
  EXPECT_NE(PopupHandle, 0xFF);
  EXPECT_EQ(EmsFreePages(), freePages - 4);
  EXPECT_EQ(0, std::memcmp(ScratchBuffers[0], &before[50 * 640], 101 * 640));
  EXPECT_EQ(0, std::memcmp(ScratchBuffers[1], &before[252 * 640], 98 * 640));
  // ClosePopup has to map its own pages again, or rows 151 to 251 would come back as store bytes.
  EmsMapWindow(StoreHandle, 0, StorePages);  // someone else moves the window meanwhile
  PopupEmsAvailable = 3;
  ClosePopup(0, 50, 639, 349);
  EXPECT_EQ(ScreenBlock(), before);
  EXPECT_EQ(PopupHandle, 0xFF);
  EXPECT_EQ(PopupEmsAvailable, 0);
  EXPECT_EQ(EmsFreePages(), freePages);
}

// When expanded memory is refused the rows it would have held are not
// written anywhere (least of all into the store's pages) and are composed
// from the scene again on close.
TEST(Popup, RefusedExpandedMemoryNeverTouchesOtherPages) {
  struct Case {
    int freePagesLeft;
    int emsChunks;
    int unsavedRows;
  };
  // 480 rows make four chunks of 101 and a last one of 76, which gets the only scratch buffer. A
  // chunk needs four whole pages, so 7 free pages still hold just one, leaving 3 * 101 = 303 rows
  // unsaved.
  for (const Case& c : {Case{0, 0, 404}, Case{4, 1, 303}, Case{7, 1, 303}}) {
    StartDisplayTest(1);
    // The scene is solid 9 and the screen random, so composed rows can be told from restored ones.
    SetBuilder()
        .PanelCel(8, 1, {}, 0)
        .Cel("solid.cel", 8, 640, 480, Bytes(640 * 480, 9))
        .Object(1, "solid.cel")
        .At(1, 0, 0)
        .Install();
    EmsAllocate(int16_t(EmsFreePages() - c.freePagesLeft));
    const uint8_t* store = EmmHandleMemory(StoreHandle);
    const std::vector<uint8_t> storeBefore(store, store + StorePages * EmmPageBytes);
    RandomScreen(3);
    const std::vector<uint8_t> before = ScreenBlock();

    OpenPopup(0, 0, 639, 479);
    EXPECT_EQ(PopupEmsChunks, c.emsChunks) << c.freePagesLeft;
    EXPECT_EQ(PopupUnsavedRows, c.unsavedRows) << c.freePagesLeft;
    EXPECT_TRUE(std::vector<uint8_t>(store, store + StorePages * EmmPageBytes) == storeBefore);

    ClosePopup(0, 0, 639, 479);
    const int unsavedFrom = 101 * c.emsChunks;
    EXPECT_TRUE(RowsEqual(before, 0, 639, 0, unsavedFrom - 1)) << c.freePagesLeft;
    EXPECT_EQ(Pixel(0, unsavedFrom), 9);
    EXPECT_EQ(Pixel(639, unsavedFrom + c.unsavedRows - 1), 9);
    EXPECT_TRUE(RowsEqual(before, 0, 639, unsavedFrom + c.unsavedRows, 479)) << c.freePagesLeft;
    EXPECT_EQ(PopupHandle, 0xFF);
  }
}

TEST(FillScreenRect, FillsAnyWidthAndStaysInsideTheScreenBlock) {
  StartDisplayTest();
  RandomScreen(4);
  const std::vector<uint8_t> before = ScreenBlock();
  FillScreenRect(3, 10, 5, 11, 200);
  EXPECT_EQ(Pixel(3, 10), 200);
  EXPECT_EQ(Pixel(5, 11), 200);
  EXPECT_EQ(Pixel(6, 11), before[11 * 640 + 6]);
  EXPECT_EQ(Pixel(2, 10), before[10 * 640 + 2]);
  FillScreenRect(0, 470, 639, 600, 7);  // far past the last line
  FillScreenRect(-700, -5, 10, 0, 7);   // before the first
  EXPECT_EQ(Pixel(0, 479), 7);
  EXPECT_EQ(Pixel(10, 0), 7);
  EXPECT_EQ(Pixel(11, 0), before[11]);

  DrawFramedBox(20, 20, 23, 22, 1, 2);
  const int want[3][4] = {{1, 1, 1, 1}, {1, 2, 2, 1}, {1, 1, 1, 1}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(20 + x, 20 + y), want[y][x]) << x << "," << y;
}

}  // namespace
