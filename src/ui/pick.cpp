// What lies under the pointer: the panel's buttons and the frontmost opaque
// cel of the current set. All points here are scene points.
#include "platform/ems.h"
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

namespace {
// The byte the store window would show at linear position `position` from
// the start of the handle's pages. Bytes past the pages in use read as 0,
// so a cel record that points past the store is simply transparent.
struct StoreView {
  const uint8_t* bytes;
  uint32_t size;
};

StoreView CurrentStore() {
  uint16_t handlePages = 0;
  const uint8_t* bytes = EmmHandleMemory(StoreHandle);
  if (!bytes || EmmGetHandlePages(StoreHandle, handlePages) != 0) return {nullptr, 0};
  uint32_t pages = handlePages < StorePages ? handlePages : StorePages;
  return {bytes, pages * uint32_t(EmmPageBytes)};
}

uint8_t CelByte(int cel, uint32_t k, const StoreView& store) {
  if (cel == 0) return k < 105u * 40u ? PanelImage[4 + k] : 0;
  const CelRecord& c = CelTable[cel];
  uint32_t position = uint32_t(c.storePage) * EmmPageBytes + c.storeOffset + k;
  return position < store.size ? store.bytes[position] : 0;
}
}  // namespace

void PickCel(int16_t x, int16_t y, int& objectSlot, int& celIndex) {
  objectSlot = celIndex = -1;
  StoreView store{nullptr, 0};
  bool storeRead = false;
  for (int i = 0; i < CelCount; ++i) {
    const CelRecord& c = CelTable[i];
    if (!(c.sets >> CurrentSet & 1)) continue;
    const ObjectRecord& o = ObjectTable[c.object];
    // The compositor's box test, unsigned: a cel at a negative position is
    // never drawn, so nothing of it can be picked either.
    const uint16_t cx = uint16_t(o.x[CurrentSet] + c.xOffset);
    const uint16_t cy = uint16_t(o.y[CurrentSet] + c.yOffset);
    if (!(cx <= uint16_t(x) && uint16_t(cx + c.width) > uint16_t(x) && cy <= uint16_t(y) &&
          uint16_t(cy + c.height) > uint16_t(y)))
      continue;
    const int32_t column = uint16_t(x) - cx;
    const int32_t row = uint16_t(y) - cy;
    if (i != 0 && !storeRead) {
      store = CurrentStore();
      storeRead = true;
    }
    uint8_t value;
    if (c.bitsPerPixel == 4) {
      uint32_t rowBytes = (uint32_t(c.width) + 1) / 2;
      uint8_t b = CelByte(i, uint32_t(row) * rowBytes + uint32_t(column) / 2, store);
      value = (column & 1) ? (b & 0x0F) : (b >> 4);
    } else {
      value = CelByte(i, uint32_t(row) * c.width + uint32_t(column), store);
    }
    if (value == 0) continue;
    objectSlot = c.object;
    celIndex = i;
    return;
  }
}
