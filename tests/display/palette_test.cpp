/*
 * Checks the search for the nearest palette colour and the loading of a colour group into the
 * palette registers. NearestColour searches the group that SetPalette holds for CurrentSet, so the
 * group filled by SetGroup has to be that one. ColourCount bounds both the search and the load,
 * and is shared by all groups: the last SetGroup decides it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/display_internal.h"
#include "display/scene.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"

namespace {

struct Rgb {
  int r, g, b;
};

void SetGroup(int group, const std::vector<Rgb>& colours) {
  for (size_t i = 0; i < colours.size(); ++i) {
    PaletteTable[group][i][0] = uint8_t(colours[i].r);
    PaletteTable[group][i][1] = uint8_t(colours[i].g);
    PaletteTable[group][i][2] = uint8_t(colours[i].b);
  }
  ColourCount = int16_t(colours.size());
}

// The index goes out first to select the register; red, green and blue are then read from ports
// that are not in that order.
Rgb Register(int index) {
  PortOut(0xA8, uint8_t(index));
  return {PortIn(0xAC), PortIn(0xAA), PortIn(0xAE)};
}

TEST(NearestColour, PicksTheSmallestDistanceAndTheLowerIndexOnTies) {
  struct Case {
    const char* what;
    std::vector<Rgb> group;
    Rgb wanted;
    int answer;
  };
  // The even spread tells squares from plain sums: 60 off in one component is 3600, 20 off in
  // three is 1200, while plain sums would tie at 60 and give index 0.
  const Case cases[] = {
      {"equal totals: the lower index", {{9, 9, 9}, {200, 0, 0}, {255, 55, 0}}, {255, 0, 0}, 1},
      {"equal totals, other order", {{9, 9, 9}, {255, 55, 0}, {200, 0, 0}}, {255, 0, 0}, 1},
      {"an even spread is nearer", {{160, 100, 100}, {120, 120, 120}}, {100, 100, 100}, 1},
      {"identical colours", {{0, 0, 0}, {50, 60, 70}, {50, 60, 70}}, {50, 60, 70}, 1},
      {"components out of range", {{250, 250, 250}, {255, 255, 255}, {0, 0, 0}}, {400, 400, 400}, 1},
      {"negative components", {{30, 30, 30}, {0, 0, 0}}, {-50, -50, -50}, 1},
  };
  for (const Case& c : cases) {
    StartDisplayTest();
    CurrentSet = 3;
    SetPalette[3] = 6;
    SetGroup(6, c.group);
    EXPECT_EQ(NearestColour(int16_t(c.wanted.r), int16_t(c.wanted.g), int16_t(c.wanted.b)), c.answer)
        << c.what;
  }
}

TEST(NearestColour, SearchesOnlyTheFirstColourCountColours) {
  StartDisplayTest();
  SetGroup(0, {{90, 90, 90}, {80, 80, 80}, {0, 0, 0}});
  // Hides the exact match at index 2, so the nearer of the first two wins.
  ColourCount = 2;
  EXPECT_EQ(NearestColour(0, 0, 0), 1);
  ColourCount = 0;
  EXPECT_EQ(NearestColour(0, 0, 0), 0);
}

TEST(LoadScreenPalette, WritesTheGroupsColoursAndPicksTheTextColours) {
  StartDisplayTest();
  // Longer than the group loaded next, so that registers 8 to 19 hold known values which the
  // second load must not touch.
  std::vector<Rgb> big(20, Rgb{1, 2, 3});
  SetGroup(1, big);
  LoadScreenPalette(1);  // fills registers 0 to 19

  std::vector<Rgb> small = {{0, 0, 0}, {10, 20, 30}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {90, 90, 0}, {0, 90, 90}, {255, 255, 255}};
  SetGroup(4, small);
  SetPalette[0] = 4;
  LoadScreenPalette(4);
  for (int i = 0; i < 8; ++i) {
    const Rgb got = Register(i);
    EXPECT_EQ(got.r, small[i].r) << i;
    EXPECT_EQ(got.g, small[i].g) << i;
    EXPECT_EQ(got.b, small[i].b) << i;
  }
  EXPECT_EQ(Register(8).g, 2) << "registers past ColourCount keep what they had";
  EXPECT_EQ(TextForeground, 7);
  EXPECT_EQ(TextBackground, 0);
}

}  // namespace
