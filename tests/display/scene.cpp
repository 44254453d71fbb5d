#include "display/scene.h"

#include <algorithm>
#include <cstring>

#include "display/display_internal.h"
#include "platform/ems.h"
#include "platform/fake/fake.h"
#include "platform/memory.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "support/test_support.h"
#include "ui/ui.h"

namespace {

// Reads one store byte the way the window shows it: the four pages from
// storePage + 4 * (p div 65536), at offset p mod 65536.
struct WindowReader {
  int mapped = -1;
  uint8_t Read(const CelRecord& cel, uint32_t k) {
    const uint32_t p = cel.storeOffset + k;
    const int first = cel.storePage + 4 * int(p >> 16);
    if (first != mapped) {
      EmsMapWindow(StoreHandle, uint16_t(first), StorePages);
      mapped = first;
    }
    return EmsWindow()[p & 0xFFFF];
  }
};

}  // namespace

void StartDisplayTest(int scratchBuffers) {
  ResetAll();
  ResetDisplayState();
  ScreenWidth = 640;
  ScreenHeight = 480;
  FakeSetFarBudget(scratchBuffers);
  TopUpScratchBuffers();
  StoreHandle = EmsAllocate(1);
  StorePages = 1;
  // Every palette file first among the merged colours: 8-bit values show
  // as they are stored unless a test moves a file.
  for (uint16_t& base : PaletteBase) base = 1;
}

std::vector<uint8_t> ScreenBlock() {
  return std::vector<uint8_t>(GraphicsMemory(), GraphicsMemory() + ScreenImageBytes());
}

bool ExpectedRect(int x, int y, int w, int h, int& ox, int& oy, int& ow, int& oh) {
  const int sx = ScrollOffset.x, sy = ScrollOffset.y;
  const int left = std::max(x, sx), top = std::max(y, sy);
  const int right = std::min(x + w, sx + int(ScreenWidth));
  const int bottom = std::min(y + h, sy + int(ScreenHeight));
  if (right <= left || bottom <= top) return false;
  ow = right - left;
  oh = bottom - top;
  ox = left;
  oy = top;
  if (ow % 4) {
    const int grow = 4 - ow % 4;
    ox = std::min(left, std::max({left - grow, int(ViewOrigin.x), sx}));
    ow += grow;
  }
  return true;
}

std::vector<uint8_t> PaintReference(const std::vector<uint8_t>& before, int x, int y, int w,
                                    int h) {
  std::vector<uint8_t> scene(size_t(w) * h, 0);
  WindowReader window;
  // Only the pages the store counts as in use hold pixels; a cel running
  // past them shows its complete rows.
  uint16_t owned = 0;
  EmmGetHandlePages(StoreHandle, owned);
  const long storeBytes = long(std::min(owned, StorePages)) * EmmPageBytes;
  for (int i = CelCount - 1; i >= 0; --i) {
    const CelRecord& cel = CelTable[i];
    if (!(cel.sets & (1 << CurrentSet))) continue;
    const int cx = int16_t(ObjectTable[cel.object].x[CurrentSet] + cel.xOffset);
    const int cy = int16_t(ObjectTable[cel.object].y[CurrentSet] + cel.yOffset);
    if (cx < 0 || cy < 0) continue;  // off to the left or top: never drawn
    const int rowBytes = cel.bitsPerPixel == 4 ? (cel.width + 1) / 2 : cel.width;
    int rows = cel.height;
    if (i != 0 && rowBytes > 0) {
      const long start = long(cel.storePage) * EmmPageBytes + cel.storeOffset;
      rows = start >= storeBytes ? 0 : int(std::min<long>(rows, (storeBytes - start) / rowBytes));
    }
    for (int row = 0; row < rows; ++row) {
      const int py = cy + row;
      if (py < y || py >= y + h) continue;
      for (int col = 0; col < cel.width; ++col) {
        const int px = cx + col;
        if (px < x || px >= x + w) continue;
        uint32_t k;
        int v, colour;
        if (cel.bitsPerPixel == 4) {
          k = uint32_t(row * rowBytes + col / 2);
          const uint8_t b = i == 0 ? PanelImage[4 + k] : window.Read(cel, k);
          v = col % 2 ? b & 15 : b >> 4;
          colour = (PaletteBase[cel.palette] - 1 + v) & 0xFF;
        } else {
          k = uint32_t(row * rowBytes + col);
          v = i == 0 ? PanelImage[4 + k] : window.Read(cel, k);
          colour = (PaletteBase[cel.palette] - 1 + v) & 0xFF;
        }
        if (v != 0 && colour != 0) scene[size_t(py - y) * w + (px - x)] = uint8_t(colour);
      }
    }
  }
  for (int py = y; py < std::min(y + h, int(ViewOrigin.y)); ++py)
    for (int px = 0; px < w; ++px)
      if (!scene[size_t(py - y) * w + px]) scene[size_t(py - y) * w + px] = uint8_t(BorderColour);

  // Rows end at the right edge of the screen, also when widening reached
  // past it.
  std::vector<uint8_t> after = before;
  for (int row = 0; row < h; ++row) {
    const long at = long(y - ScrollOffset.y + row) * 640 + (x - ScrollOffset.x);
    for (int col = 0; col < w && x - ScrollOffset.x + col < int(ScreenWidth); ++col)
      if (at + col >= 0 && at + col < long(after.size())) after[at + col] = scene[size_t(row) * w + col];
  }
  return after;
}
