// The hardware palette of the 256-colour screen, and the search for the
// colour of the current palette group nearest to a wanted one, which gives
// the program's own drawings (text, frames, the panel) their colours.
#include <cstdlib>
#include <cstring>

#include "display/display_internal.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"

namespace {

int Group(int group) { return group >= 0 && group < PaletteGroups ? group : 0; }

int Colours() { return ColourCount < 0 ? 0 : ColourCount > 256 ? 256
                                                               : ColourCount; }

}  // namespace

// The registers of the 8-bit screen and their copy for the true-colour one
// always hold the same colours.
void SetHardwareColour(const uint8_t colour[3], int index) {
  std::memcpy(ScreenPaletteRgb[index & 0xFF], colour, 3);
  PortOut(PaletteIndexPort, uint8_t(index));
  PortOut(PaletteGreenPort, colour[1]);
  PortOut(PaletteRedPort, colour[0]);
  PortOut(PaletteBluePort, colour[2]);
}

void LoadScreenPalette(int group) {
  const int g = Group(group);
  const int count = Colours();
  for (int i = 0; i < count; ++i) SetHardwareColour(PaletteTable[g][i], i);
  PickTextColours();
}

// The summed component difference plus a third of how unevenly it is spread:
// of two colours equally far in sum, the one off by the same amount in each
// component looks nearer.
int NearestColour(int16_t r, int16_t g, int16_t b) {
  const int group = Group(SetPalette[CurrentSet < MaxSets ? CurrentSet : 0]);
  const int count = Colours();
  int best = 32767, answer = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* c = PaletteTable[group][i];
    const int dr = std::abs(r - c[0]), dg = std::abs(g - c[1]), db = std::abs(b - c[2]);
    const int d = dr + dg + db + (std::abs(dr - dg) + std::abs(dg - db) + std::abs(db - dr)) / 3;
    if (d < best) {
      best = d;
      answer = i;
    }
  }
  return answer;
}

void PickTextColours() {
  TextForeground = uint16_t(NearestColour(255, 255, 255));
  TextBackground = uint16_t(NearestColour(0, 0, 0));
}
