// The true-colour compositor's arithmetic on one-pixel scenes, and a few
// of its rules on larger ones: the pictures must be exact, because golden
// pictures are compared byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "display/display_internal.h"
#include "display/scene.h"
#include "platform/ems.h"
#include "platform/pc98.h"
#include "setdata/setdata_internal.h"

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

// Object `object` at (10, 10): one pixel of a 32-bit cel (blue, green,
// red, alpha).
void Pixel32(SetBuilder& set, Rgb c, int alpha, int object) {
  const std::string file = std::to_string(object) + ".cel";
  set.Cel(file, 32, 1, 1, {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), uint8_t(alpha)})
      .Object(object, file)
      .At(object, 10, 10);
}

// The same for an 8-bit cel of palette file `palette`, value `value`,
// which the file shows as colour `c` in every group.
void Pixel8(SetBuilder& set, int palette, Rgb c, int object, uint8_t value = 1) {
  for (auto& group : PaletteFileTable[palette].colours) {
    group[value][0] = uint8_t(c.r);
    group[value][1] = uint8_t(c.g);
    group[value][2] = uint8_t(c.b);
  }
  const std::string file = std::to_string(object) + ".cel";
  set.Cel(file, 8, 1, 1, {value}).Object(object, file, palette).At(object, 10, 10);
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
    bool palette;  // the front cel: a palette colour (opaque) or a 32-bit pixel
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
    SetBuilder set;
    if (c.palette)
      Pixel8(set, 0, c.colour, 1);
    else
      Pixel32(set, c.colour, c.alpha, 1);
    set.Transparency(c.transparency);
    Pixel32(set, c.under, 255, 2);
    set.Install();
    RedrawRect(8, 10, 4, 1);
    EXPECT_EQ(ScreenAt(10, 10), c.result);
  }
  // Two translucent cels over white, blended from the back.
  StartTrueColour();
  SetBuilder two;
  Pixel32(two, {255, 0, 0}, 128, 1);
  Pixel32(two, {0, 0, 0}, 128, 2);
  Pixel32(two, {255, 255, 255}, 255, 3);
  two.Install();
  RedrawRect(8, 10, 4, 1);
  EXPECT_EQ(ScreenAt(10, 10), (Rgb{191, 63, 63}));
}

// Three depths over one pixel, front to back: a 32-bit red at alpha 64, a
// 4-bit pixel of a file with several groups at T 128, and an 8-bit pixel
// of a one-group file, which stops the walk. The group decides cel B only.
TEST(TrueColourCompositor, MixedDepthsFollowThePaletteGroup) {
  StartTrueColour();
  SetBuilder set;
  Pixel32(set, {255, 0, 0}, 64, 1);
  set.Cel("b.cel", 4, 1, 1, {3}).Object(2, "b.cel", 1).Transparency(128).At(2, 10, 10);
  for (int g = 0; g < PaletteGroups; ++g) {
    const uint8_t blue[3] = {0, 0, 255}, green[3] = {0, 255, 0};
    std::memcpy(PaletteFileTable[1].colours[g][3], g == 2 ? green : blue, 3);
  }
  Pixel8(set, 2, {100, 100, 100}, 3, 200);
  set.Install();
  const struct {
    int group;
    Rgb result;
  } groups[] = {{0, {101, 37, 133}}, {2, {101, 133, 37}}};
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
  Bytes glass;
  for (int k = 0; k < 6; ++k) glass.insert(glass.end(), {255, 0, 0, uint8_t(k * 40)});
  SetBuilder().Cel("glass.cel", 32, 3, 2, glass).Object(1, "glass.cel").At(1, 20, 39).Install();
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

// Back to front over the base colours, every cel with the formulas, one
// pixel at a time: what the compositor must give on any scene of palette
// and 32-bit cels (the panel hidden, nothing scrolled).
std::vector<uint32_t> PaintTrueColour(int x, int y, int w, int h) {
  std::vector<uint32_t> out(GraphicsMemory32(), GraphicsMemory32() + 640 * 480);
  const uint32_t border = BorderPixel();
  const uint32_t colour0 = uint32_t(ScreenPaletteRgb[0][0]) << 16 | ScreenPaletteRgb[0][1] << 8 |
                           ScreenPaletteRgb[0][2];
  for (int py = y; py < y + h; ++py)
    for (int px = x; px < x + w; ++px) out[size_t(py) * 640 + px] = py < ViewOrigin.y ? border : colour0;
  auto blend = [](uint32_t under, uint32_t colour, uint32_t a) {
    uint32_t result = 0;
    for (int shift : {0, 8, 16})
      result |= ((colour >> shift & 255) * a + (under >> shift & 255) * (255 - a) + 127) / 255 << shift;
    return result;
  };
  const uint8_t* store = EmmHandleMemory(StoreHandle);
  for (int i = CelCount - 1; i >= 1; --i) {
    const CelRecord& cel = CelTable[i];
    if (!(cel.sets >> CurrentSet & 1) || cel.transparency == 255) continue;
    const int cx = ObjectTable[cel.object].x[CurrentSet] + cel.xOffset;
    const int cy = ObjectTable[cel.object].y[CurrentSet] + cel.yOffset;
    const uint8_t* bytes = store + size_t(cel.storePage) * EmmPageBytes + cel.storeOffset;
    const long rowBytes = cel.bitsPerPixel == 4 ? (cel.width + 1) / 2 : long(cel.width) * cel.bitsPerPixel / 8;
    for (int r = 0; r < cel.height; ++r)
      for (int c = 0; c < cel.width; ++c) {
        const int px = cx + c, py = cy + r;
        if (px < x || px >= x + w || py < y || py >= y + h) continue;
        const uint8_t* row = bytes + r * rowBytes;
        uint32_t colour, alpha;
        if (cel.bitsPerPixel == 32) {
          colour = uint32_t(row[4 * c + 2]) << 16 | row[4 * c + 1] << 8 | row[4 * c];
          alpha = row[4 * c + 3];
        } else {
          const int v = cel.bitsPerPixel == 4 ? (c % 2 ? row[c / 2] & 15 : row[c / 2] >> 4) : row[c];
          if (v == 0) continue;
          const uint8_t* rgb = KcfColour(cel.palette, SetPalette[CurrentSet], v);
          colour = uint32_t(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
          alpha = 255;
        }
        const uint32_t a = (alpha * (255u - cel.transparency) + 127) / 255;
        uint32_t& p = out[size_t(py) * 640 + px];
        p = blend(p, colour, a);
      }
  }
  return out;
}

TEST(TrueColourCompositor, AgreesWithAPlainPainterOnRandomScenes) {
  std::mt19937 rng(4242);
  auto pick = [&](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
  for (int scene = 0; scene < 30; ++scene) {
    StartTrueColour();
    ViewOrigin = {0, int16_t(pick(0, 40))};
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) ScreenPaletteRgb[i][c] = uint8_t(pick(0, 255));
    for (int f = 0; f < 4; ++f)
      for (auto& group : PaletteFileTable[f].colours)
        for (auto& colour : group)
          for (auto& c : colour) c = uint8_t(pick(0, 255));
    SetPalette[CurrentSet] = uint8_t(pick(0, PaletteGroups - 1));
    // Objects 1 .. objects - 1 in slots of their number; the panel's place
    // first, as slot 0.
    const int objects = pick(2, 40);
    SetBuilder set;
    for (int o = 0; o < objects; ++o) {
      const int x = pick(0, 520), y = pick(0, 360);
      if (o == 0)
        set.PanelAt(x, y);
      else
        set.At(o, x, y);
    }
    for (int n = pick(1, 60); n > 0; --n) {
      const std::string file = std::to_string(n) + ".cel";
      const int depth = pick(0, 2);
      const int bits = depth == 0 ? 4 : depth == 1 ? 8
                                                   : 32;
      const int width = pick(1, 120);
      const int height = pick(1, 120);
      const int object = pick(1, objects - 1);
      const int palette = pick(0, 3);
      const int holes = pick(0, 4), glass = pick(0, 4);
      Bytes pixels;
      for (int k = 0; k < width * height; ++k) {
        if (bits == 32) {
          const int a = pick(0, 4) < holes ? 0 : pick(0, 4) < glass ? pick(1, 254)
                                                                    : 255;
          const int b = pick(0, 255), g = pick(0, 255), r = pick(0, 255);
          pixels.insert(pixels.end(), {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)});
        } else {
          pixels.push_back(uint8_t(pick(0, 4) < holes ? 0 : pick(1, bits == 4 ? 15 : 255)));
        }
      }
      set.Cel(file, bits, width, height, pixels).Object(object, file, palette);
      set.Transparency(pick(0, 5) == 0 ? pick(0, 255) : 0);
    }
    set.Install();
    for (int r = 0; r < 4; ++r) {
      const int x = pick(0, 159) * 4, y = pick(0, 479);
      const int w = pick(1, (640 - x) / 4) * 4, h = pick(1, 480 - y);
      const std::vector<uint32_t> want = PaintTrueColour(x, y, w, h);
      RedrawRect(int16_t(x), int16_t(y), int16_t(w), int16_t(h));
      for (size_t k = 0; k < want.size(); ++k)
        ASSERT_EQ(GraphicsMemory32()[k] & 0xFFFFFF, want[k])
            << "scene " << scene << " at " << k % 640 << "," << k / 640 << " for rect " << x << ","
            << y << " " << w << "x" << h;
    }
  }
}


// More partly covered pixels in one row than the compositor holds at once:
// it composes the row in narrower pieces, with the same result.
TEST(TrueColourCompositor, ARowOfManyTranslucentCelsIsExact) {
  StartTrueColour();
  std::mt19937 rng(77);
  SetBuilder set;
  for (int n = 0; n < 1700; ++n) {
    Bytes pixels;
    for (int k = 0; k < 640; ++k)
      pixels.insert(pixels.end(), {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()),
                                   uint8_t(1 + rng() % 254)});
    const std::string file = std::to_string(n) + ".cel";
    set.Cel(file, 32, 640, 1, pixels).Object(1, file, 0, 1);
  }
  set.At(1, 0, 100).Install();
  const std::vector<uint32_t> want = PaintTrueColour(0, 90, 640, 20);
  RedrawRect(0, 90, 640, 20);
  for (size_t k = 0; k < want.size(); ++k)
    ASSERT_EQ(GraphicsMemory32()[k] & 0xFFFFFF, want[k]) << "at " << k % 640 << "," << k / 640;
}

}  // namespace
