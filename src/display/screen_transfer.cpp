// The two transfers between memory and the screen that every screen writer
// uses, and the software cursor, which lives in screen memory and so has to
// be lifted before anything else writes there.
//
// The screen is one linear image of 640-byte lines: a rectangle that reaches
// past column 639 continues at the start of the next line, as on the
// machine's graphics memory. Bytes that would fall outside the image block
// (before its start or beyond its spare room) are dropped.
#include <cstring>

#include "display/display_internal.h"
#include "platform/pc98.h"

namespace {

// Clips the run [offset, offset + count) to the image block; returns how
// many bytes at the start were cut off and shortens count accordingly.
long ClipRun(long offset, long& count) {
  long skip = offset < 0 ? -offset : 0;
  long end = offset + count;
  if (end > ScreenImageBytes()) end = ScreenImageBytes();
  count = end - (offset + skip);
  return skip;
}


// On the true-colour screen the indices of the program's own drawings
// become the colours of the emulated registers.
void PutIndicesAsColours(int x1, int y1, int x2, int y2, const uint8_t* source) {
  const long w = long(x2) - x1 + 1;
  uint32_t row[GraphicsLineBytes];
  for (int y = y1; y <= y2; ++y, source += w)
    for (long x0 = 0; x0 < w; x0 += GraphicsLineBytes) {
      const long n = w - x0 < GraphicsLineBytes ? w - x0 : GraphicsLineBytes;
      for (long k = 0; k < n; ++k) {
        const uint8_t* c = ScreenPaletteRgb[source[x0 + k]];
        row[k] = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
      }
      PutScreenRect32(int(x1 + x0), y, int(x1 + x0 + n - 1), y, row);
    }
}

}  // namespace

void PutScreenRect(int x1, int y1, int x2, int y2, const uint8_t* source) {
  long w = long(x2) - x1 + 1;
  if (w <= 0 || y2 < y1) return;
  if (SceneDepth == 32) {
    PutIndicesAsColours(x1, y1, x2, y2, source);
    return;
  }
  if (!ScreenImage) return;
  long offset = long(y1) * GraphicsLineBytes + x1;
  for (int y = y1; y <= y2; ++y, offset += GraphicsLineBytes, source += w) {
    long count = w;
    long skip = ClipRun(offset, count);
    if (count > 0) std::memcpy(ScreenImage + offset + skip, source + skip, size_t(count));
  }
  GraphicsChanged(x1, y1, x2, y2);
}

void GetScreenRect(int x1, int y1, int x2, int y2, uint8_t* destination) {
  long w = long(x2) - x1 + 1;
  if (w <= 0 || y2 < y1 || !ScreenImage) return;
  long offset = long(y1) * GraphicsLineBytes + x1;
  for (int y = y1; y <= y2; ++y, offset += GraphicsLineBytes, destination += w) {
    long count = w;
    long skip = ClipRun(offset, count);
    if (skip > 0 || count < w) std::memset(destination, 0, size_t(w));
    if (count > 0) std::memcpy(destination + skip, ScreenImage + offset + skip, size_t(count));
  }
}

namespace {

// The cursor box is cut at the right edge of the screen: on the machine its
// right part would continue at the start of the next line, which here would
// show as a stray piece of cursor at the left edge.
void PutCursorBox(int x, int y, const uint8_t* box) {
  const int w = x > GraphicsLineBytes - 16 ? GraphicsLineBytes - x : 16;
  if (w <= 0) return;
  for (int r = 0; r < 16; ++r) PutScreenRect(x, y + r, x + w - 1, y + r, box + 16 * r);
}

// The same cut at the right edge on the true-colour screen.
void PutCursorBox32(int x, int y, const uint32_t* box) {
  const int w = x > GraphicsLineBytes - 16 ? GraphicsLineBytes - x : 16;
  if (w <= 0) return;
  for (int r = 0; r < 16; ++r) PutScreenRect32(x, y + r, x + w - 1, y + r, box + 16 * r);
}

// The AND mask and XOR image per pixel: mask FFh with image 0 keeps the
// pixel, mask 0 paints the image's colour, mask FFh with an image colour
// inverts the pixel, as the two operations do to an index.
void ShowCursor32(int x, int y) {
  uint32_t box[256];
  GetScreenRect32(x, y, x + 15, y + 15, box);
  std::memcpy(CursorSaveArea32, box, sizeof box);
  for (int i = 0; i < 256; ++i) {
    if (CursorMask[i] == 0) {
      // No palette to fit: the body pure white, the outline pure black.
      box[i] = CursorImage[i] != 0 ? 0x00FFFFFFu : 0;
    } else if (CursorImage[i] != 0) {
      box[i] ^= 0x00FFFFFFu;
    }
  }
  PutCursorBox32(x, y, box);
}

}  // namespace

namespace {

// Lightness of a register as the eye weighs red, green and blue, 0 to 255000.
int Lightness(const uint8_t* c) { return 299 * c[0] + 587 * c[1] + 114 * c[2]; }

int NearestRegister(int r, int g, int b) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = ScreenPaletteRgb[i];
    const int d = (c[0] - r) * (c[0] - r) + (c[1] - g) * (c[1] - g) + (c[2] - b) * (c[2] - b);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

void CursorColours(uint8_t& body, uint8_t& outline) {
  constexpr int LightGrey = 255 * 750, DarkGrey = 255 * 250;  // 75% and 25% grey
  body = Lightness(ScreenPaletteRgb[255]) > LightGrey ? 255 : uint8_t(NearestRegister(255, 255, 255));
  outline = Lightness(ScreenPaletteRgb[0]) < DarkGrey ? 0 : uint8_t(NearestRegister(0, 0, 0));
}

void ShowCursorAt(int x, int y) {
  if (CursorShown == 1 && x == CursorSavedX && y == CursorSavedY && CursorShapeChanged == 0)
    return;
  HideCursor();
  if (SceneDepth == 32) {
    ShowCursor32(x, y);
    CursorSavedX = int16_t(x);
    CursorSavedY = int16_t(y);
    CursorShown = 1;
    CursorShapeChanged = 0;
    return;
  }
  uint8_t box[256];
  GetScreenRect(x, y, x + 15, y + 15, box);
  std::memcpy(CursorSaveArea, box, sizeof box);
  // The drawing's body and outline are entries 255 and 0; on a palette where
  // they would not stand out, the lightest and darkest entries stand in.
  uint8_t body, outline;
  CursorColours(body, outline);
  for (int i = 0; i < 256; ++i) {
    if (CursorMask[i] == 0)
      box[i] = CursorImage[i] == 0xFF ? body : CursorImage[i] == 0 ? outline
                                                                   : CursorImage[i];
    else
      box[i] = uint8_t((box[i] & CursorMask[i]) ^ CursorImage[i]);
  }
  PutCursorBox(x, y, box);
  CursorSavedX = int16_t(x);
  CursorSavedY = int16_t(y);
  CursorShown = 1;
  CursorShapeChanged = 0;
}

void HideCursor() {
  if (CursorShown == 1) {
    if (SceneDepth == 32)
      PutCursorBox32(CursorSavedX, CursorSavedY, CursorSaveArea32);
    else
      PutCursorBox(CursorSavedX, CursorSavedY, CursorSaveArea);
  }
  CursorShown = 0;
}
