#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "display/display_internal.h"
#include "display/scene.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

namespace {

// Pixel values of a cel of one colour.
Bytes Solid(int w, int h, uint8_t value) { return Bytes(size_t(w) * h, value); }

void FillScreen(uint8_t value) { std::memset(GraphicsMemory(), value, ScreenImageBytes()); }

uint8_t Pixel(int x, int y) { return GraphicsMemory()[y * 640 + x]; }

// Columns of row y that the last redraw changed away from the fill value.
std::pair<int, int> ChangedColumns(int y, uint8_t fill) {
  int first = -1, last = -1;
  for (int x = 0; x < 640; ++x)
    if (Pixel(x, y) != fill) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

// Redraws and compares the whole screen block with the plain painter.
void ExpectMatchesPainter(int x, int y, int w, int h) {
  const std::vector<uint8_t> before = ScreenBlock();
  int ex, ey, ew, eh;
  const bool drawn = ExpectedRect(x, y, w, h, ex, ey, ew, eh);
  RedrawRect(int16_t(x), int16_t(y), int16_t(w), int16_t(h));
  const std::vector<uint8_t> want = drawn ? PaintReference(before, ex, ey, ew, eh) : before;
  const std::vector<uint8_t> got = ScreenBlock();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(int(got[i]), int(want[i]))
        << "at screen " << i % 640 << "," << i / 640 << " for rect " << x << "," << y << " "
        << w << "x" << h;
}

TEST(RedrawRect, WidensLeftButNotPastThePlayAreaOrItsOwnStart) {
  struct Case {
    int originX, x, w, wantX, wantW;
  };
  const Case cases[] = {
      {0, 10, 5, 7, 8},    // widened to the left
      {9, 10, 5, 9, 8},    // stopped at the play area, rest to the right
      {0, 0, 3, 0, 4},     // stopped at the screen edge
      {96, 50, 6, 50, 8},  // already in the margin: never moved right
      {0, 20, 8, 20, 8},   // a multiple of 4 is left alone
  };
  for (const Case& c : cases) {
    StartDisplayTest();
    ViewOrigin = {int16_t(c.originX), 0};
    SetBuilder()
        .Cel("a.cel", 8, 640, 480, Solid(640, 480, 9))
        .Object(1, "a.cel")
        .At(1, 0, 0)
        .Install();
    FillScreen(0xEE);
    RedrawRect(int16_t(c.x), 100, int16_t(c.w), 3);
    auto [first, last] = ChangedColumns(100, 0xEE);
    EXPECT_EQ(first, c.wantX) << "origin " << c.originX << " x " << c.x;
    EXPECT_EQ(last - first + 1, c.wantW) << "origin " << c.originX << " x " << c.x;
    EXPECT_EQ(ChangedColumns(99, 0xEE).first, -1);
    EXPECT_EQ(ChangedColumns(103, 0xEE).first, -1);
  }
}

TEST(RedrawRect, ClipsToTheVisibleScreenAndIgnoresRectanglesOffIt) {
  StartDisplayTest();
  ScrollOffset = {32, 16};
  SetBuilder()
      .Cel("a.cel", 8, 700, 500, Solid(700, 500, 9))
      .Cel("b.cel", 4, 33, 17, Solid(33, 17, 3))
      .Object(1, "a.cel")
      .Object(1, "b.cel")
      .At(1, 40, 30)
      .Install();
  FillScreen(0xEE);
  ExpectMatchesPainter(-50, -20, 200, 100);  // partly above and left
  ExpectMatchesPainter(600, 400, 200, 200);  // partly right and below

  ShowCursorAt(100, 100);
  const std::vector<uint8_t> before = ScreenBlock();
  RedrawRect(700, 10, 40, 40);   // right of the screen
  RedrawRect(10, -100, 40, 80);  // above it
  RedrawRect(100, 100, 0, 10);   // no width
  EXPECT_EQ(ScreenBlock(), before);
  EXPECT_EQ(CursorShown, 1);
}

// Cel 1 (8-bit, in front) over cel 2 (4-bit, odd width 5, palette 1 whose
// colour 1 is at index 100; the padding nibble of each row is F).
TEST(RedrawRect, FrontCelWinsAndTransparentPixelsShowWhatIsBehind) {
  StartDisplayTest();
  PaletteBase[1] = 100;
  SetBuilder()
      .Cel("front.cel", 8, 4, 2, {7, 0, 7, 7, 7, 7, 7, 0})
      .StoredCel("back.cel", 4, 5, 2, {0x12, 0x34, 0x5F, 0x00, 0x60, 0x1F})
      .Object(1, "front.cel")
      .Object(2, "back.cel", 1)
      .At(1, 10, 10)
      .At(2, 9, 10)
      .Install();
  const int want[2][7] = {{100, 7, 102, 7, 7, 0, 0}, {0, 7, 7, 7, 100, 0, 0}};
  // Every start column cuts the 4-bit cel at a different nibble.
  for (int x = 6; x <= 12; ++x) {
    FillScreen(0xEE);
    RedrawRect(int16_t(x), 10, 4, 2);
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 7; ++col) {
        const int px = 9 + col;
        if (px < x || px >= x + 4) continue;
        EXPECT_EQ(Pixel(px, 10 + row), want[row][col]) << "rect at " << x << " pixel " << px;
      }
  }
}

// One 8-bit file named by two cel lines with palettes 0 and 1 (palette 1
// merged from index 16): each line shows the file's values in its own
// colours, v and v + 15. The store holds the bytes once, as they are.
TEST(RedrawRect, EightBitFileSharedByTwoPalettes) {
  StartDisplayTest();
  PaletteBase[1] = 16;
  SetBuilder()
      .Cel("shared.cel", 8, 4, 1, {1, 0, 2, 250})
      .Object(1, "shared.cel")
      .Object(2, "shared.cel", 1)
      .At(1, 10, 10)
      .At(2, 10, 20)
      .Install();
  ASSERT_EQ(CelTable[2].storePage, CelTable[1].storePage);
  ASSERT_EQ(CelTable[2].storeOffset, CelTable[1].storeOffset);
  FillScreen(0xEE);
  RedrawRect(10, 10, 4, 11);
  const int want[2][4] = {{1, 0, 2, 250}, {16, 0, 17, 9}};
  for (int col = 0; col < 4; ++col) {
    EXPECT_EQ(Pixel(10 + col, 10), want[0][col]) << col;
    EXPECT_EQ(Pixel(10 + col, 20), want[1][col]) << col;
  }
}

TEST(RedrawRect, PanelCoversEverythingUnlessHidden) {
  StartDisplayTest();
  PaletteBase[0] = 1;
  SetBuilder()
      .PanelCel(8, 4, Solid(8, 4, 2))
      .PanelAt(100, 0)
      .Cel("a.cel", 8, 16, 8, Solid(16, 8, 9))
      .Object(1, "a.cel")
      .At(1, 100, 0)
      .Install();
  RedrawRect(100, 0, 8, 4);
  EXPECT_EQ(Pixel(100, 0), 2);
  CelTable[0].sets = 0;
  RedrawRect(100, 0, 8, 4);
  EXPECT_EQ(Pixel(100, 0), 9);
}

TEST(RedrawRect, EmptyPixelsAboveThePlayAreaTakeTheBorderColour) {
  StartDisplayTest();
  ViewOrigin = {96, 40};
  BorderColour = 0x1234;  // only the low byte counts
  SetBuilder().Cel("a.cel", 8, 8, 20, Solid(8, 20, 9)).Object(1, "a.cel").At(1, 100, 30).Install();
  FillScreen(0xEE);
  RedrawRect(0, 20, 200, 40);
  EXPECT_EQ(Pixel(0, 20), 0x34);  // strip, beside the play area too
  EXPECT_EQ(Pixel(50, 39), 0x34);
  EXPECT_EQ(Pixel(100, 35), 9);  // a cel in the strip keeps its colour
  EXPECT_EQ(Pixel(50, 40), 0);   // side margin below the strip
  EXPECT_EQ(Pixel(150, 45), 0);  // inside the play area
}

// With one scratch buffer and width 640 (101 rows a band) 300 rows are
// drawn as three pieces of 100 rows; the buffer ends up holding the last.
TEST(RedrawRect, SplitsIntoPiecesWhenScratchBuffersAreFew) {
  StartDisplayTest(1);
  ASSERT_EQ(ScratchBufferCount, 1);
  std::vector<uint8_t> ramp(640 * 480);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(1 + i % 251);
  SetBuilder().Cel("big.cel", 8, 640, 480, ramp).Object(1, "big.cel").At(1, 0, 0).Install();
  FillScreen(0xEE);
  ExpectMatchesPainter(0, 50, 640, 300);
  EXPECT_EQ(0, std::memcmp(ScratchBuffers[0], GraphicsMemory() + 250 * 640, 100 * 640));
}

// A cel starting 37 bytes before the 64 KB boundary of its window crosses
// it in the middle of its first row; a tall cel's lower rows lie more than
// 64 KB of pixel bytes below its top.
TEST(RedrawRect, CelsAcrossStoreWindowBoundariesHaveNoSeam) {
  StartDisplayTest();
  std::mt19937 rng(7);
  auto random = [&](int bpp, int w, int h) {
    Bytes px(size_t(w) * h);
    for (auto& p : px) p = uint8_t(bpp == 4 ? rng() % 16 : rng() % 256);
    return px;
  };
  SetBuilder set;
  set.Cel("crossing8.cel", 8, 101, 5, random(8, 101, 5));
  set.Cel("crossing4.cel", 4, 99, 5, random(4, 99, 5));
  set.Cel("tall.cel", 8, 300, 400, random(8, 300, 400));
  PaletteBase[0] = 1;
  set.Object(1, "crossing8.cel").StoreAt(3 * 16384 + 16384 - 37).At(1, 10, 10).Object(2, "crossing4.cel").StoreAt(7 * 16384 + 16384 - 21).At(2, 10, 20).Object(3, "tall.cel").StoreAt(9 * 16384 + 1000).At(3, 300, 0).Install();
  FillScreen(0xEE);
  ExpectMatchesPainter(8, 8, 120, 20);
  ExpectMatchesPainter(320, 300, 64, 64);
}

// Kinds of random scene, each with what it puts in the way of the
// compositor; every kind is also redrawn in rectangles of odd widths.
enum class SceneKind {
  Plain,
  WrappingBases,   // palette offsets that carry some pixel values round to colour 0
  Dithered,        // every other pixel transparent, or two in three
  TruncatedStore,  // the store counts fewer pages than the cels need
  Changing,        // between redraws: objects move, the set switches, a palette
                   // offset changes, another set is put into the same store
};

struct SceneRandom {
  std::mt19937 rng;
  int Pick(int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; }
};

// Objects 1 .. objects - 1 in slots of their number; the panel's place
// first, as slot 0.
void InstallRandomSet(SceneRandom& r, SceneKind kind) {
  const int objects = r.Pick(2, 12);
  SetBuilder set;
  set.PanelAt(r.Pick(-60, 720), r.Pick(-60, 560));
  for (int o = 1; o < objects; ++o) {
    const int x = r.Pick(-60, 720), y = r.Pick(-60, 560);
    set.At(o, x, y);
  }
  const int panelWidth = r.Pick(1, 210), panelHeight = r.Pick(1, 40);
  const uint16_t panelSets = r.Pick(0, 1) ? uint16_t(1 << CurrentSet) : 0;
  Bytes panelPixels(size_t(panelWidth) * panelHeight);
  for (auto& v : panelPixels) v = uint8_t(r.Pick(0, 3) ? r.Pick(1, 15) : 0);
  set.PanelCel(panelWidth, panelHeight, panelPixels, panelSets);
  for (int c = r.Pick(1, 25); c > 0; --c) {
    const std::string file = std::to_string(c) + ".cel";
    const int bits = r.Pick(0, 1) ? 4 : 8;
    const int width = r.Pick(1, 130);
    const int height = r.Pick(1, 110);
    const int xOffset = r.Pick(-20, 20);
    const int yOffset = r.Pick(-20, 20);
    const int object = r.Pick(1, objects - 1);
    // Cels in other sets too, so that a switch shows something else.
    const uint16_t sets = uint16_t(r.Pick(0, 5) ? 1 << CurrentSet | r.Pick(0, 1023)
                                                : r.Pick(0, 1023) & ~(1 << CurrentSet));
    const int palette = r.Pick(0, 31);
    Bytes px(size_t(width) * height);
    const int holes = r.Pick(0, 4);
    const int ditherPeriod = r.Pick(2, 3);
    for (size_t k = 0; k < px.size(); ++k) {
      const bool hole = kind == SceneKind::Dithered
                            ? (k % size_t(width) + k / size_t(width)) % size_t(ditherPeriod) != 0
                            : r.Pick(0, 4) < holes;
      px[k] = uint8_t(hole ? 0 : r.Pick(1, bits == 4 ? 15 : 255));
    }
    set.Cel(file, bits, width, height, px).Offset(xOffset, yOffset).Object(object, file, palette, sets);
    // Truncated: cel c across the end of page c - 1, so that wherever the
    // store is cut, a cel runs past it.
    if (kind == SceneKind::TruncatedStore)
      set.StoreAt(uint32_t(c) * 16384 - uint32_t(r.Pick(1, px.size())));
    else if (r.Pick(0, 3) == 0)
      set.StoreAt(uint32_t(r.Pick(1, 40)) * 16384 - uint32_t(r.Pick(0, 200)));
  }
  set.Install();
}

void SetRandomBases(SceneRandom& r, SceneKind kind) {
  for (int p = 0; p < MaxPaletteFiles; ++p)
    PaletteBase[p] = uint16_t(kind == SceneKind::WrappingBases && r.Pick(0, 1) ? 256 - r.Pick(0, 14)
                                                                               : r.Pick(0, 250));
}

// What Changing does to the scene before a redraw, the k-th time.
void ChangeScene(SceneRandom& r, int k) {
  switch (k % 4) {
    case 0:
      for (int moves = r.Pick(1, 4); moves > 0 && ObjectCount > 1; --moves) {
        ObjectRecord& o = ObjectTable[r.Pick(1, ObjectCount - 1)];
        o.x[CurrentSet] = int16_t(o.x[CurrentSet] + r.Pick(-40, 40));
        o.y[CurrentSet] = int16_t(o.y[CurrentSet] + r.Pick(-40, 40));
      }
      break;
    case 1:
      CurrentSet = uint8_t(r.Pick(0, 9));
      break;
    case 2:
      PaletteBase[r.Pick(0, 31)] = uint16_t(r.Pick(0, 256));
      break;
    default:
      InstallRandomSet(r, SceneKind::Changing);
      break;
  }
}

TEST(RedrawRect, AgreesWithAPlainPainterOnRandomScenes) {
  const SceneKind kinds[] = {SceneKind::Plain, SceneKind::WrappingBases, SceneKind::Dithered,
                             SceneKind::TruncatedStore, SceneKind::Changing};
  SceneRandom r{std::mt19937(12345)};
  for (int scene = 0; scene < 60; ++scene) {
    const SceneKind kind = kinds[scene % 5];
    SCOPED_TRACE("scene " + std::to_string(scene) + " kind " + std::to_string(int(kind)));
    StartDisplayTest(r.Pick(1, 10));
    CurrentSet = uint8_t(r.Pick(0, 9));
    ViewOrigin = {int16_t(r.Pick(0, 100)), int16_t(r.Pick(0, 60))};
    ScrollOffset = r.Pick(0, 2) ? ScreenPoint{0, 0} : ScreenPoint{int16_t(r.Pick(0, 90)), int16_t(r.Pick(0, 90))};
    BorderColour = int16_t(r.Pick(1, 255));
    SetRandomBases(r, kind);
    InstallRandomSet(r, kind);
    if (kind == SceneKind::TruncatedStore) StorePages = uint16_t(r.Pick(1, StorePages));
    std::memset(GraphicsMemory(), r.Pick(0, 255), ScreenImageBytes());
    for (int k = 0; k < 10; ++k) {
      if (kind == SceneKind::Changing && k > 0) ChangeScene(r, k - 1);
      // Half of them of an odd width, from an odd column.
      if (k % 2)
        ExpectMatchesPainter(r.Pick(-50, 380) * 2 + 1, r.Pick(-100, 560), r.Pick(-5, 350) * 2 + 1,
                             r.Pick(-10, 560));
      else
        ExpectMatchesPainter(r.Pick(-100, 760), r.Pick(-100, 560), r.Pick(-10, 700), r.Pick(-10, 560));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Cursor, DrawsOnceAndRedrawsInPlaceAfterAShapeChange) {
  StartDisplayTest();
  FillScreen(0x10);
  uint8_t mask[256], image[256];
  std::memset(mask, 0x00, sizeof mask);
  std::memset(image, 0x77, sizeof image);
  CursorMask = mask;
  CursorImage = image;
  ShowCursorAt(630, 470);  // reaches past the right and bottom edges
  EXPECT_EQ(Pixel(630, 470), 0x77);
  EXPECT_EQ(Pixel(639, 470), 0x77);
  EXPECT_EQ(Pixel(2, 471), 0x10);  // cut at column 639, not continued on the next line

  GraphicsMemory()[471 * 640 + 631] = 0x55;  // drawn over by someone else
  ShowCursorAt(630, 470);
  EXPECT_EQ(Pixel(631, 471), 0x55) << "a second call at the same place redrew";

  std::memset(image, 0x66, sizeof image);
  CursorShapeChanged = 1;
  ShowCursorAt(630, 470);
  EXPECT_EQ(Pixel(630, 470), 0x66);
  EXPECT_EQ(CursorShapeChanged, 0);
  HideCursor();
  EXPECT_EQ(Pixel(630, 470), 0x10);
  EXPECT_EQ(Pixel(2, 471), 0x10);
  EXPECT_EQ(CursorShown, 0);
}

TEST(ScreenTransfers, StayInsideTheScreenBlock) {
  StartDisplayTest();
  FillScreen(0x10);
  std::vector<uint8_t> rows(64 * 40, 0x99);
  PutScreenRect(600, 470, 663, 509, rows.data());  // runs past the spare room
  PutScreenRect(-64, -3, -1, 0, rows.data());      // before the block
  EXPECT_EQ(Pixel(600, 470), 0x99);
  EXPECT_EQ(Pixel(639, 0), 0x10);
  EXPECT_EQ(GraphicsMemory()[0], 0x10);
  std::vector<uint8_t> back(64 * 40, 0xAB);
  GetScreenRect(600, 470, 663, 509, back.data());
  EXPECT_EQ(back[0], 0x99);
  EXPECT_EQ(back.back(), 0);  // beyond the block reads as 0
}

}  // namespace
