// Text on the graphics screen, with the glyphs of the machine's font ROM:
// 8 x 16 half-width characters (ASCII and half-width katakana) and 16 x 16
// full-width characters addressed by JIS X 0208 code.
#include <cstring>

#include "display/display_internal.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"

namespace {

// The standard Shift-JIS to JIS X 0208 rule; 0 for a trail byte outside
// the Shift-JIS ranges.
uint16_t ShiftJisToJis(uint8_t lead, uint8_t trail) {
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return 0;
  int high = (lead - (lead <= 0x9F ? 0x70 : 0xB0)) << 1;
  int low;
  if (trail < 0x9F) {
    --high;
    low = trail - (trail >= 0x80 ? 0x20 : 0x1F);
  } else {
    low = trail - 0x7E;
  }
  return uint16_t(high << 8 | low);
}

void PaintBits(uint8_t* cells, uint8_t bits, int ink, int paper) {
  for (int b = 0; b < 8; ++b) cells[b] = uint8_t((bits & (0x80 >> b)) ? ink : paper);
}

void DrawFullWidth(int x, int y, uint16_t jis, int ink, int paper) {
  const uint16_t code = uint16_t(jis - 0x2000);
  PortOut(FontCodeLowPort, uint8_t(code & 0xFF));
  PortOut(FontCodeHighPort, uint8_t(code >> 8));
  uint8_t block[16 * 16];
  for (int r = 0; r < 16; ++r) {
    PortOut(FontRowPort, uint8_t(r));
    const uint8_t rightHalf = PortIn(FontDataPort);
    PortOut(FontRowPort, uint8_t(r + 0x20));
    const uint8_t leftHalf = PortIn(FontDataPort);
    PaintBits(block + r * 16, leftHalf, ink, paper);
    PaintBits(block + r * 16 + 8, rightHalf, ink, paper);
  }
  PutScreenRect(x, y, x + 15, y + 15, block);
}

void DrawHalfWidth(int x, int y, uint8_t c, int ink, int paper) {
  uint8_t block[8 * 16];
  const bool ascii = c >= 0x21 && c <= 0x7F;
  const bool kana = c >= 0xA1 && c <= 0xDF;
  if (ascii || kana) {
    PortOut(FontCodeLowPort, ascii ? c : uint8_t(c - 0x80));
    PortOut(FontCodeHighPort, ascii ? 0x09 : 0x0A);
    for (int r = 0; r < 16; ++r) {
      PortOut(FontRowPort, uint8_t(r + 0x20));
      PaintBits(block + r * 8, PortIn(FontDataPort), ink, paper);
    }
  } else {
    std::memset(block, uint8_t(paper), sizeof block);
  }
  PutScreenRect(x, y, x + 7, y + 15, block);
}

}  // namespace

void DrawTextRun(int x, int y, const char* text, int ink, int paper) {
  PortOut(FontModePort, 0x0B);
  HideCursor();
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    // A lead byte with nothing after it draws as a blank half-width cell.
    if (IsLeadByte(p[0]) && p[1]) {
      DrawFullWidth(x, y, ShiftJisToJis(p[0], p[1]), ink, paper);
      x += 16;
      p += 2;
    } else {
      DrawHalfWidth(x, y, IsLeadByte(p[0]) ? 0x20 : p[0], ink, paper);
      x += 8;
      p += 1;
    }
  }
  PortOut(FontModePort, 0x0A);
}

int DrawWrappedText(char* text, int& x, int& y, int left, int /*top*/, int right, int bottom) {
  uint8_t* s = reinterpret_cast<uint8_t*>(text);
  int i = 0;
  while (s[i] && y + 16 < bottom) {
    const int len = int(std::strlen(text + i));
    const int max = (right - x) / 8;
    int n = 0;
    while (n < len && n < max) {
      if (IsLeadByte(s[i + n])) {
        if (n == max - 1) break;
        // A lone lead byte at the very end takes one column, like the blank
        // that DrawTextRun makes of it; two would step over the NUL.
        n += s[i + n + 1] ? 2 : 1;
      } else {
        if (s[i + n] < 0x20) s[i + n] = 0x20;
        ++n;
      }
    }
    const uint8_t kept = s[i + n];
    s[i + n] = 0;
    DrawTextRun(x, y, text + i, TextForeground, TextBackground);
    s[i + n] = kept;
    i += n;
    x += 8 * n;
    if (x > right - 16) {
      x = left + 2;
      y += 16;
    }
  }
  return s[i] ? 1 : 0;
}
