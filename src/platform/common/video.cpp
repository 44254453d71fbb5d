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
}

bool VmVideoPortIn(uint16_t port, uint8_t& value) {
  switch (port) {
    case 0xA8: value = paletteIndex; return true;
    case 0xAA: value = PaletteRegisterTable[paletteIndex][1]; return true;
    case 0xAC: value = PaletteRegisterTable[paletteIndex][0]; return true;
    case 0xAE: value = PaletteRegisterTable[paletteIndex][2]; return true;
    case 0xA9: value = FontRead(); return true;
    default: return false;
  }
}

bool VmVideoPortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0xA8: paletteIndex = value; return true;
    case 0xAA: PaletteRegisterTable[paletteIndex][1] = value; return true;
    case 0xAC: PaletteRegisterTable[paletteIndex][0] = value; return true;
    case 0xAE: PaletteRegisterTable[paletteIndex][2] = value; return true;
    case 0x68: font.mode = value; return true;
    case 0xA1: font.low = value; return true;
    case 0xA3: font.high = value; return true;
    case 0xA5: font.row = value; return true;
    default: return false;
  }
}

const uint8_t (*VmPaletteRegisters())[3] { return PaletteRegisterTable; }

uint8_t* GraphicsMemory() { return GraphicsMemoryBlock; }

uint32_t* GraphicsMemory32() { return GraphicsMemory32Block; }

void SetScreenDepth(int depth) { screenDepth = depth == 32 ? 32 : 8; }

int VmScreenDepth() { return screenDepth; }
