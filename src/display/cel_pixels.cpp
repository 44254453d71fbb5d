// Whether a cel covers one of its own pixels: the single rule that picking
// and collision tests share for every depth. A palette pixel covers when
// its value is not 0, a pixel of 32 bits when its alpha is not 0; a cel's
// translucency plays no part.
#include "display/display_internal.h"
#include "display/store_view.h"
#include "platform/ems.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

StoreView CurrentStore() {
  uint16_t owned = 0;
  const uint8_t* bytes = EmmHandleMemory(StoreHandle);
  if (!bytes || EmmGetHandlePages(StoreHandle, owned) != 0) return {nullptr, 0};
  return {bytes, size_t(owned < StorePages ? owned : StorePages) * EmmPageBytes};
}

namespace {
// Bytes past the pages in use read as 0, so a cel that points past the
// store is transparent.
uint8_t StoreByte(const CelRecord& c, uint64_t k) {
  const StoreView store = CurrentStore();
  const uint64_t position = uint64_t(c.storePage) * EmmPageBytes + c.storeOffset + k;
  return position < store.size ? store.bytes[position] : 0;
}
}  // namespace

bool OpaqueAt(int celIndex, int column, int row) {
  const CelRecord& c = CelTable[celIndex];
  if (column < 0 || row < 0 || column >= c.width || row >= c.height) return false;
  const uint64_t r = uint64_t(row), col = uint64_t(column);
  if (celIndex == 0) {
    const uint64_t k = r * ((c.width + 1u) / 2u) + col / 2;
    const uint8_t b = k < sizeof PanelImage - 4 ? PanelImage[4 + k] : 0;
    return ((column & 1) ? (b & 0x0F) : (b >> 4)) != 0;
  }
  switch (c.bitsPerPixel) {
    case 4: {
      const uint8_t b = StoreByte(c, r * ((c.width + 1u) / 2u) + col / 2);
      return ((column & 1) ? (b & 0x0F) : (b >> 4)) != 0;
    }
    case 8: return StoreByte(c, r * c.width + col) != 0;
    case 32: return StoreByte(c, (r * c.width + col) * 4 + 3) != 0;
    default: return false;
  }
}
