// The control panel as cel 0 of every set: set-up for a freshly loaded CNF,
// the inverted buttons of the current set and palette group, its colour
// (and hiding it), and the set and palette-group switches that the panel,
// the digit keys and FKiSS share.
#include <cstring>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "setdata/setdata.h"
#include "ui/ui_internal.h"

namespace {
constexpr uint16_t PanelShownSets = 0x3FFF;

uint8_t* PanelRow(int y) { return PanelImage + 4 + y * PanelRowBytes; }
}  // namespace

void RedrawView() {
  RedrawRect(int16_t(ViewOrigin.x + ScrollOffset.x), int16_t(ViewOrigin.y + ScrollOffset.y),
             int16_t(ViewEnd.x - ViewOrigin.x + 1), int16_t(ViewEnd.y - ViewOrigin.y + 1));
}

void RedrawPanel() {
  RedrawRect(ObjectTable[0].x[0], ObjectTable[0].y[0], int16_t(CelTable[0].width),
             int16_t(CelTable[0].height));
}

int SetUpPanel() {
  ObjectTable[0].fix = 0;
  CelRecord& panel = CelTable[0];
  panel.storeOffset = 0;  // cel 0's pixels are read from PanelImage + 4, not from the store
  panel.storePage = 0;
  panel.xOffset = 0;
  panel.yOffset = 0;
  panel.width = uint16_t(PanelImage[0] | PanelImage[1] << 8);
  panel.height = uint16_t(PanelImage[2] | PanelImage[3] << 8);
  panel.object = 0;
  panel.sets = 0x3FF;
  panel.bitsPerPixel = 4;
  panel.palette = 0;
  panel.line = 0;
  panel.fileEntry = 0;

  // The lower row is the master copy of the button strip (pixels 26 to 151):
  // copying it up brings back set buttons that an earlier CNF blanked.
  constexpr int StripLeft = PanelButtonX[0] / 2;
  constexpr int StripBytes = (PanelButtonX[9] + PanelButtonWidth - PanelButtonX[0]) / 2;
  for (int r = 0; r < PanelRowHeight; ++r)
    std::memcpy(PanelRow(PanelRowTop[0] + r) + StripLeft, PanelRow(PanelRowTop[1] + r) + StripLeft,
                StripBytes);
  for (int s = 0; s < 10; ++s) {
    if (SetMask >> s & 1) continue;
    for (int r = 0; r < PanelRowHeight; ++r)
      for (int x = PanelButtonX[s]; x < PanelButtonX[s] + PanelButtonWidth; ++x)
        SetPanelPixel(x, PanelRowTop[0] + r, 0);
  }

  CurrentSet = 0;
  for (int s = 0; s < 10; ++s)
    if (SetMask >> s & 1) {
      CurrentSet = uint8_t(s);
      break;
    }
  ToggleButtonHighlight(0, CurrentSet);
  ToggleButtonHighlight(1, SetPalette[CurrentSet]);
  SetPanelColour(15);
  return 0;
}

void ToggleButtonHighlight(int row, int index) {
  if (index < 0 || index > 9) return;
  const int top = PanelRowTop[row == 0 ? 0 : 1];
  for (int y = top; y < top + PanelRowHeight; ++y)
    for (int x = PanelButtonX[index]; x < PanelButtonX[index] + PanelButtonWidth; ++x) {
      int v = PanelPixel(x, y);
      if (v == PanelColour)
        SetPanelPixel(x, y, 0);
      else if (v == 0)
        SetPanelPixel(x, y, uint8_t(PanelColour));
    }
}

void SetPanelColour(int c) {
  if (c >= 16) {
    c = 2;
    CelTable[0].sets = 0;
  } else {
    CelTable[0].sets = PanelShownSets;
  }
  // The shadow is the palette's colour farthest from the ink among the
  // first sixteen: aiming at the complement with negative components makes
  // NearestColour favour the dark end.
  const uint8_t* rgb = PaletteTable[SetPalette[CurrentSet] % PaletteGroups][c & 0xFF];
  int16_t savedCount = ColourCount;
  ColourCount = 16;
  int shadow = NearestColour(int16_t(~rgb[0]), int16_t(~rgb[1]), int16_t(~rgb[2]));
  ColourCount = savedCount;
  if (shadow == 0 || shadow == c) shadow = 1;

  for (int y = 0; y < PanelHeight; ++y)
    for (int x = 0; x < PanelWidth; ++x) {
      int v = PanelPixel(x, y);
      if (v == PanelColour)
        SetPanelPixel(x, y, uint8_t(c));
      else if (v == PanelShadow)
        SetPanelPixel(x, y, uint8_t(shadow));
    }
  PanelColour = c;
  PanelShadow = shadow;
}

void SwitchSet(int s) {
  if (s < 0 || s > 9 || !(SetMask >> s & 1)) return;
  EndDragForWindow();
  ToggleButtonHighlight(0, CurrentSet);
  ToggleButtonHighlight(1, SetPalette[CurrentSet]);
  ToggleButtonHighlight(0, s);
  ToggleButtonHighlight(1, SetPalette[s]);
  CurrentSet = uint8_t(s);
  // During INITIALIZE only the state changes; the first drawing follows.
  if (!InInitialize) {
    LoadScreenPalette(SetPalette[s]);
    RedrawView();
    RedrawPanel();
  }
  RaiseEvent(EventSet, uint16_t(s));
}

void SwitchPalette(int p) {
  if (p < 0 || p >= PaletteGroupCount) return;
  ToggleButtonHighlight(1, SetPalette[CurrentSet]);
  ToggleButtonHighlight(1, p);
  SetPalette[CurrentSet] = uint8_t(p);
  // During INITIALIZE only the state changes; the first drawing follows.
  if (!InInitialize) {
    LoadScreenPalette(p);
    // Without registers to reload, what shows palette colours changes only
    // when it is drawn again: the border around the view as well as the
    // palette cels.
    if (SceneDepth == 32) {
      HideCursor();
      FillBorderRect(0, 0, ScreenWidth - 1, ScreenHeight - 1);
      RedrawView();
    }
    RedrawPanel();
  }
  RaiseEvent(EventCol, uint16_t(p));
}
