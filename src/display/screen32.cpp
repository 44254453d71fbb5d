// The true-colour screen: choosing it for a set, the transfers of 32-bit
// pixels, and the border colour both screens fill with. The screen is one
// linear image of 640-word lines, as the 8-bit one is of 640-byte lines,
// and the same clipping to the image block applies.
#include <cstring>

#include "display/display_internal.h"
#include "fkiss/fkiss.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"

namespace {

long ScreenPixels() { return long(GraphicsLineBytes) * GraphicsLines + GraphicsSpareBytes; }

long ClipRun(long offset, long& count) {
  long skip = offset < 0 ? -offset : 0;
  long end = offset + count;
  if (end > ScreenPixels()) end = ScreenPixels();
  count = end - (offset + skip);
  return skip;
}

uint32_t Pixel(const uint8_t rgb[3]) { return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]; }

}  // namespace

int ChooseSceneDepth() {
  if (ModeFlags & ModeTrueColour) return 32;
  if (CkissCelCount != 0 || PaletteOverflow) return 32;
  for (int i = 1; i < CelCount && CelTable; ++i)
    if (CelTable[i].transparency > 0) return 32;
  if (AnyTransparentAction) return 32;
  return 8;
}

void SetSceneDepth(int depth) {
  SceneDepth = uint8_t(depth == 32 ? 32 : 8);
  SetScreenDepth(SceneDepth);
}

void PutScreenRect32(int x1, int y1, int x2, int y2, const uint32_t* source) {
  long w = long(x2) - x1 + 1;
  if (w <= 0 || y2 < y1 || !ScreenImage32) return;
  long offset = long(y1) * GraphicsLineBytes + x1;
  for (int y = y1; y <= y2; ++y, offset += GraphicsLineBytes, source += w) {
    long count = w;
    long skip = ClipRun(offset, count);
    if (count > 0) std::memcpy(ScreenImage32 + offset + skip, source + skip, size_t(count) * 4);
  }
  GraphicsChanged(x1, y1, x2, y2);
}

void GetScreenRect32(int x1, int y1, int x2, int y2, uint32_t* destination) {
  long w = long(x2) - x1 + 1;
  if (w <= 0 || y2 < y1 || !ScreenImage32) return;
  long offset = long(y1) * GraphicsLineBytes + x1;
  for (int y = y1; y <= y2; ++y, offset += GraphicsLineBytes, destination += w) {
    long count = w;
    long skip = ClipRun(offset, count);
    if (skip > 0 || count < w) std::memset(destination, 0, size_t(w) * 4);
    if (count > 0) std::memcpy(destination + skip, ScreenImage32 + offset + skip, size_t(count) * 4);
  }
}

// On the 8-bit screen the border is an index whose colour the registers
// hold once the set's palette is loaded. The true-colour fill must show
// that colour even when it happens before the load, so it is taken from
// the palette the load will write.
uint32_t BorderPixel() {
  if (BorderIsRgb) return Pixel(BorderRgb);
  const int index = BorderColour & 0xFF;
  if (index < ColourCount) return Pixel(PaletteTable[SetPalette[CurrentSet % MaxSets] % PaletteGroups][index]);
  return Pixel(ScreenPaletteRgb[index]);
}

void FillBorderRect(int x1, int y1, int x2, int y2) {
  if (SceneDepth != 32) {
    FillScreenRect(x1, y1, x2, y2, BorderColour);
    return;
  }
  if (x2 < x1) return;
  const uint32_t colour = BorderPixel();
  for (int y = y1; y <= y2; ++y) {
    long count = long(x2) - x1 + 1;
    long offset = long(y) * GraphicsLineBytes + x1;
    const long skip = ClipRun(offset, count);
    for (long k = 0; k < count; ++k) ScreenImage32[offset + skip + k] = colour;
  }
  GraphicsChanged(x1, y1, x2, y2);
}
