// What lies under the pointer: the panel's buttons and the frontmost opaque
// cel of the current set. All points here are scene points.
#include "display/display.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

const uint8_t PanelButtonX[10] = {26, 38, 50, 62, 76, 90, 102, 116, 128, 142};

int PanelHitTest(int16_t x, int16_t y, int& button) {
  if (!(CelTable[0].sets >> CurrentSet & 1)) return 0;
  int16_t dx = int16_t(x - ObjectTable[0].x[0]);
  int16_t dy = int16_t(y - ObjectTable[0].y[0]);
  int row;
  if (dy > 0 && dy < 18)
    row = 1;
  else if (dy > 22 && dy < 40)
    row = 2;
  else
    return 0;
  for (int i = 0; i < 10; ++i) {
    if (dx > PanelButtonX[i] && dx < PanelButtonX[i] + 10) {
      button = i;
      return row;
    }
  }
  if (dx > 156 && dx < 168) return row == 2 ? 5 : 6;
  if (dx > 176 && dx < 188) return row == 2 ? 8 : 7;
  if (dx > 196 && dx < 208 && row == 1) return 3;
  return 0;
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
