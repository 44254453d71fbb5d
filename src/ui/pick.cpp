// What lies under the pointer: the panel's buttons and the frontmost opaque
// cel of the current set. All points here are scene points.
#include "display/display.h"
#include "setdata/setdata.h"
#include "ui/ui_internal.h"

namespace {
// Strictly inside: a row's or a button's first line and column do not count.
bool Inside(int d, int start, int length) { return d > start && d < start + length; }
}  // namespace

PanelCommand PanelHitTest(int16_t x, int16_t y, int& button) {
  if (!(CelTable[0].sets >> CurrentSet & 1)) return PanelNoButton;
  int16_t dx = int16_t(x - ObjectTable[0].x[0]);
  int16_t dy = int16_t(y - ObjectTable[0].y[0]);
  bool upper;
  if (Inside(dy, PanelRowTop[0], PanelRowHeight))
    upper = true;
  else if (Inside(dy, PanelRowTop[1], PanelRowHeight))
    upper = false;
  else
    return PanelNoButton;
  for (int i = 0; i < 10; ++i) {
    if (Inside(dx, PanelButtonX[i], PanelButtonWidth)) {
      button = i;
      return upper ? PanelSetButton : PanelColButton;
    }
  }
  if (Inside(dx, PanelIconX[0], PanelIconHitWidth)) return upper ? PanelScreenModes : PanelRestore;
  if (Inside(dx, PanelIconX[1], PanelIconHitWidth)) return upper ? PanelDocuments : PanelCnfList;
  if (Inside(dx, PanelIconX[2], PanelIconHitWidth) && upper) return PanelMainMenu;
  return PanelNoButton;
}

// Ghosted cels let clicks through; a translucent one still takes them.
void PickCel(int16_t x, int16_t y, int& objectSlot, int& celIndex) {
  objectSlot = celIndex = -1;
  for (int i = 0; i < CelCount; ++i) {
    const CelRecord& c = CelTable[i];
    if (!(c.sets >> CurrentSet & 1) || c.ghost) continue;
    const ObjectRecord& o = ObjectTable[c.object];
    // What the compositor does not draw cannot be picked.
    const uint16_t cx = uint16_t(o.x[CurrentSet] + c.xOffset);
    const uint16_t cy = uint16_t(o.y[CurrentSet] + c.yOffset);
    if (!BoxMeets(cx, cy, c.width, c.height, x, y, x, y)) continue;
    const int32_t column = uint16_t(x) - cx;
    const int32_t row = uint16_t(y) - cy;
    if (!OpaqueAt(i, column, row)) continue;
    objectSlot = c.object;
    celIndex = i;
    return;
  }
}
