// The true-colour compositor's arithmetic on one-pixel scenes, and a few
// of its rules on larger ones: the pictures must be exact, because golden
// pictures are compared byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/scene.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb ScreenAt(int x, int y) {
  const uint32_t p = GraphicsMemory32()[y * 640 + x];
  return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

// One pixel of a 32-bit cel: blue, green, red, alpha.
SceneCel Pixel32(Rgb c, int alpha, uint16_t object) {
  SceneCel cel;
  cel.bitsPerPixel = 32;
  cel.width = cel.height = 1;
  cel.object = object;
  cel.bytes = {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), uint8_t(alpha)};
  return cel;
}

// One pixel of an 8-bit cel of palette file `file`, value 1, which the
// file shows as colour `c` in every group.
SceneCel Pixel8(int file, Rgb c, uint16_t object) {
  for (auto& group : PaletteFileTable[file].colours) {
    group[1][0] = uint8_t(c.r);
    group[1][1] = uint8_t(c.g);
    group[1][2] = uint8_t(c.b);
  }
  SceneCel cel;
  cel.bitsPerPixel = 8;
  cel.width = cel.height = 1;
  cel.object = object;
  cel.palette = uint8_t(file);
  cel.bytes = {1};
  return cel;
}

void StartTrueColour() {
  StartDisplayTest();
  SceneDepth = 32;
  ViewOrigin = {0, 0};
  std::memset(ScreenPaletteRgb, 0, sizeof ScreenPaletteRgb);
}

// The worked numbers: a cel over an opaque one that gives the colour under
// it. Each scene is one pixel at (10, 10).
TEST(TrueColourCompositor, WorkedNumbers) {
  struct Case {
    const char* what;
    Rgb under;
    bool palette;     // the front cel: a palette colour (opaque) or a 32-bit pixel
    Rgb colour;
    int alpha, transparency;
    Rgb result;
  } cases[] = {
      {"32-bit alpha 128", {255, 255, 255}, false, {255, 0, 0}, 128, 0, {255, 127, 127}},
      {"palette colour at T 128", {255, 255, 255}, true, {0, 0, 0}, 255, 128, {128, 128, 128}},
      {"alpha 128 and T 128", {0, 0, 255}, false, {255, 0, 0}, 128, 128, {64, 0, 191}},
      {"T 255 hides an opaque pixel", {10, 20, 30}, false, {200, 100, 50}, 255, 255, {10, 20, 30}},
      {"an opaque palette colour", {77, 88, 99}, true, {1, 2, 3}, 255, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartTrueColour();
    SceneCel front = c.palette ? Pixel8(0, c.colour, 1) : Pixel32(c.colour, c.alpha, 1);
    BuildScene({0, 10, 10}, {0, 10, 10}, {HiddenPanel(), front, Pixel32(c.under, 255, 2)});
    CelTable[1].transparency = uint8_t(c.transparency);
    RedrawRect(8, 10, 4, 1);
    EXPECT_EQ(ScreenAt(10, 10), c.result);
  }
  // Two translucent cels over white, blended from the back.
  StartTrueColour();
  BuildScene({0, 10, 10, 10}, {0, 10, 10, 10},
             {HiddenPanel(), Pixel32({255, 0, 0}, 128, 1), Pixel32({0, 0, 0}, 128, 2),
              Pixel32({255, 255, 255}, 255, 3)});
  RedrawRect(8, 10, 4, 1);
  EXPECT_EQ(ScreenAt(10, 10), (Rgb{191, 63, 63}));
}

// Three depths over one pixel, front to back: a 32-bit red at alpha 64, a
// 4-bit pixel of a file with several groups at T 128, and an 8-bit pixel
// of a one-group file, which stops the walk. The group decides cel B only.
TEST(TrueColourCompositor, MixedDepthsFollowThePaletteGroup) {
  StartTrueColour();
  SceneCel a = Pixel32({255, 0, 0}, 64, 1);
  SceneCel b;
  b.bitsPerPixel = 4;
  b.width = b.height = 1;
  b.object = 2;
  b.palette = 1;
  b.bytes = {0x30};
  for (int g = 0; g < PaletteGroups; ++g) {
    const uint8_t blue[3] = {0, 0, 255}, green[3] = {0, 255, 0};
    std::memcpy(PaletteFileTable[1].colours[g][3], g == 2 ? green : blue, 3);
  }
  SceneCel c = Pixel8(2, {100, 100, 100}, 3);
  c.bytes = {200};
  for (auto& group : PaletteFileTable[2].colours) std::memset(group[200], 100, 3);
  BuildScene({0, 10, 10, 10}, {0, 10, 10, 10}, {HiddenPanel(), a, b, c});
  CelTable[2].transparency = 128;
  const struct { int group; Rgb result; } groups[] = {{0, {101, 37, 133}}, {2, {101, 133, 37}}};
  for (const auto& g : groups) {
    SetPalette[CurrentSet] = uint8_t(g.group);
    RedrawRect(8, 10, 4, 1);
    EXPECT_EQ(ScreenAt(10, 10), g.result) << "group " << g.group;
  }
}

// What no cel covers: colour 0 of the registers in the play area, the
// border (a triple here) above it; and the same rectangle redrawn twice
// gives the same pixels.
TEST(TrueColourCompositor, BaseColoursAndRepeatability) {
  StartTrueColour();
  ViewOrigin = {0, 40};
  const uint8_t colour0[3] = {5, 6, 7};
  std::memcpy(ScreenPaletteRgb[0], colour0, 3);
  BorderIsRgb = 1;
  BorderRgb[0] = 204;
  BorderRgb[1] = 255;
  BorderRgb[2] = 204;
  SceneCel glass = Pixel32({0, 0, 255}, 100, 1);
  glass.width = 3;
  glass.height = 2;
  glass.bytes.clear();
  for (int k = 0; k < 6; ++k) glass.bytes.insert(glass.bytes.end(), {255, 0, 0, uint8_t(k * 40)});
  BuildScene({0, 20}, {0, 39}, {HiddenPanel(), glass});
  RedrawRect(16, 36, 12, 8);
  EXPECT_EQ(ScreenAt(16, 38), (Rgb{204, 255, 204})) << "the panel strip";
  EXPECT_EQ(ScreenAt(16, 41), (Rgb{5, 6, 7})) << "the play area";
  EXPECT_EQ(ScreenAt(20, 39), (Rgb{204, 255, 204})) << "alpha 0 shows the border";
  EXPECT_EQ(ScreenAt(21, 39), (Rgb{(0 * 40 + 204 * 215 + 127) / 255, (255 * 215 + 127) / 255,
                                   (255 * 40 + 204 * 215 + 127) / 255}));
  std::vector<uint32_t> first(GraphicsMemory32(), GraphicsMemory32() + 640 * 480);
  RedrawRect(16, 36, 12, 8);
  EXPECT_EQ(std::vector<uint32_t>(GraphicsMemory32(), GraphicsMemory32() + 640 * 480), first);
  BorderIsRgb = 0;
}

}  // namespace
