// The 256 palette registers, the font ROM behind its ports, and the graphics
// memory.
#include <cstring>

#include "platform/common/font_table.h"
#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/pc98.h"

namespace {

uint8_t PaletteRegisterTable[256][3];  // red, green, blue
uint8_t paletteIndex = 0;

// The font ROM's code latch: A1h the low byte, A3h the high byte of the code
// (a JIS code less 2000h; 09h and 0Ah select the half-width ranges), and
// A5h the row with bit 5 choosing the left half.
struct FontLatch {
  uint8_t low, high, row, mode;
};
FontLatch font = {0, 0, 0, 0x0A};

uint8_t GraphicsMemoryBlock[GraphicsLineBytes * GraphicsLines + GraphicsSpareBytes];
uint32_t GraphicsMemory32Block[GraphicsLineBytes * GraphicsLines + GraphicsSpareBytes];
int screenDepth = 8;

// What the screen's writers changed since the window last took it: a few
// rectangles, merged as they come, or the whole screen (a palette register
// or the depth changed, which recolours every pixel).
VmScreenRect changedRects[VmMaxScreenRects];
int changedCount = 0;
bool changedWhole = true;

long Area(const VmScreenRect& r) { return long(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1); }

VmScreenRect Union(const VmScreenRect& a, const VmScreenRect& b) {
  return {a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1,
          a.x2 > b.x2 ? a.x2 : b.x2, a.y2 > b.y2 ? a.y2 : b.y2};
}

// Two rectangles are one when their union costs little more than both:
// the cursor's old and new places, the rows of a fill.
bool WorthMerging(const VmScreenRect& a, const VmScreenRect& b) {
  return Area(Union(a, b)) <= Area(a) + Area(b) + 256;
}

void AddChange(VmScreenRect r) {
  if (changedWhole) return;
  for (;;) {
    int merged = -1;
    for (int i = 0; i < changedCount && merged < 0; i++)
      if (WorthMerging(changedRects[i], r)) merged = i;
    if (merged < 0) break;
    r = Union(changedRects[merged], r);
    changedRects[merged] = changedRects[--changedCount];
  }
  if (changedCount == VmMaxScreenRects) {
    // Full: into the one it grows least.
    int best = 0;
    long growth = -1;
    for (int i = 0; i < changedCount; i++) {
      long g = Area(Union(changedRects[i], r)) - Area(changedRects[i]);
      if (growth < 0 || g < growth) best = i, growth = g;
    }
    r = Union(changedRects[best], r);
    changedRects[best] = changedRects[--changedCount];
  }
  changedRects[changedCount++] = r;
}

void PaletteWrite(uint8_t& reg, uint8_t value) {
  if (reg != value) changedWhole = true;
  reg = value;
}

uint8_t FontRead() {
  int r = font.row & 0x0F;
  bool left = font.row & 0x20;
  if (font.high == 0x09 || font.high == 0x0A) {
    if (!left) return 0;  // a half-width glyph has no right half
    int code = font.high == 0x09 ? font.low : font.low + 0x80;
    return FontHalfWidthTable[code & 0xFF][r];
  }
  int jisRow = font.high + 0x20, cell = font.low;
  if (jisRow < 0x21 || jisRow > 0x7E || cell < 0x21 || cell > 0x7E) return 0;
  const uint8_t* glyph = FontFullWidthTable[(jisRow - 0x21) * FontJisCells + (cell - 0x21)];
  return glyph[r * 2 + (left ? 0 : 1)];
}

}  // namespace

void VmResetVideo() {
  memset(PaletteRegisterTable, 0, sizeof PaletteRegisterTable);
  paletteIndex = 0;
  font = {0, 0, 0, 0x0A};
  memset(GraphicsMemoryBlock, 0, sizeof GraphicsMemoryBlock);
  memset(GraphicsMemory32Block, 0, sizeof GraphicsMemory32Block);
  screenDepth = 8;
  changedWhole = true;
  changedCount = 0;
}

bool VmVideoPortIn(uint16_t port, uint8_t& value) {
  switch (port) {
    case PaletteIndexPort: value = paletteIndex; return true;
    case PaletteGreenPort: value = PaletteRegisterTable[paletteIndex][1]; return true;
    case PaletteRedPort: value = PaletteRegisterTable[paletteIndex][0]; return true;
    case PaletteBluePort: value = PaletteRegisterTable[paletteIndex][2]; return true;
    case FontDataPort: value = FontRead(); return true;
    default: return false;
  }
}

bool VmVideoPortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case PaletteIndexPort: paletteIndex = value; return true;
    case PaletteGreenPort: PaletteWrite(PaletteRegisterTable[paletteIndex][1], value); return true;
    case PaletteRedPort: PaletteWrite(PaletteRegisterTable[paletteIndex][0], value); return true;
    case PaletteBluePort: PaletteWrite(PaletteRegisterTable[paletteIndex][2], value); return true;
    case FontModePort: font.mode = value; return true;
    case FontCodeLowPort: font.low = value; return true;
    case FontCodeHighPort: font.high = value; return true;
    case FontRowPort: font.row = value; return true;
    default: return false;
  }
}

const uint8_t (*VmPaletteRegisters())[3] { return PaletteRegisterTable; }

uint8_t* GraphicsMemory() { return GraphicsMemoryBlock; }

uint32_t* GraphicsMemory32() { return GraphicsMemory32Block; }

void SetScreenDepth(int depth) {
  depth = depth == 32 ? 32 : 8;
  if (depth != screenDepth) changedWhole = true;
  screenDepth = depth;
}

// A run that reaches past either edge of a line continues on the next one
// (the memory is linear): its lines are taken whole.
void GraphicsChanged(int x1, int y1, int x2, int y2) {
  if (x2 < x1 || y2 < y1 || changedWhole) return;
  if (x1 < 0 || x2 >= GraphicsLineBytes) {
    const long first = long(y1) * GraphicsLineBytes + x1;
    const long last = long(y2) * GraphicsLineBytes + x2;
    y1 = int(first >= 0 ? first / GraphicsLineBytes : -1);
    y2 = int(last / GraphicsLineBytes);
    x1 = 0;
    x2 = GraphicsLineBytes - 1;
  }
  if (y1 < 0) y1 = 0;
  if (y2 >= GraphicsLines) y2 = GraphicsLines - 1;
  if (y2 < y1) return;
  AddChange({x1, y1, x2, y2});
}

bool VmScreenChanged() { return changedWhole || changedCount > 0; }

int VmTakeScreenChanges(VmScreenRect* rects, bool& whole) {
  whole = changedWhole;
  const int count = changedWhole ? 0 : changedCount;
  for (int i = 0; i < count; i++) rects[i] = changedRects[i];
  changedWhole = false;
  changedCount = 0;
  return count;
}

void VmScreenChangedWhole() { changedWhole = true; }

int VmScreenDepth() { return screenDepth; }
