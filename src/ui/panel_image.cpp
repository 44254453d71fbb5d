// The control panel's picture, drawn by our own code into PanelImage: a
// 16-bit width and height, then 4-bit pixels, the left pixel of each pair in
// the high nibble, 105 bytes a row. Strokes are colour 15; every stroke then
// gets a colour-1 shadow one pixel below and to the right, which keeps the
// panel readable over any border colour.
//
// The upper row holds "SET", the ten set buttons, and in the icon columns a
// monitor, a page of text and a framed cross; the lower row holds "COL", the
// ten palette-group buttons, the restore arrow and "CNF" (the geometry is
// in ui_internal.h, shared with the hit test).
#include <cstring>

#include "ui/ui_internal.h"

namespace {
constexpr int LowerRowTop = PanelRowTop[1];
constexpr uint8_t Ink = 15;
constexpr uint8_t Shadow = 1;

// 5 x 9 letters and digits, one string per row.
struct Glyph {
  char c;
  const char* rows[9];
};
const Glyph GlyphTable[] = {
    {'0', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "#.#..", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'2', {".###.", "#...#", "....#", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'3', {".###.", "#...#", "....#", "....#", "..##.", "....#", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#..#.", "#####", "...#.", "...#.", "...#."}},
    {'5', {"#####", "#....", "#....", "####.", "....#", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "#....", "####.", "#...#", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "...#.", "..#..", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", "#...#", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", "#...#", ".####", "....#", "....#", "...#.", ".##.."}},
    {'S', {".###.", "#...#", "#....", "#....", ".###.", "....#", "....#", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "#....", "####.", "#....", "#....", "#....", "#####"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#....", "#....", "#...#", ".###."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#.#.#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'F', {"#####", "#....", "#....", "#....", "####.", "#....", "#....", "#....", "#...."}},
};

// Icons of 13 columns; the shadow takes the fourteenth.
const char* const MonitorIcon[] = {
    ".###########.",
    "#...........#",
    "#.#########.#",
    "#.#.......#.#",
    "#.#.......#.#",
    "#.#.......#.#",
    "#.#.......#.#",
    "#.#########.#",
    "#...........#",
    ".###########.",
    ".....###.....",
    ".....###.....",
    "..#########..",
};
const char* const PageIcon[] = {
    ".#######.....",
    ".#.....##....",
    ".#.....#.#...",
    ".#.....#..#..",
    ".#.....####..",
    ".#.........#.",
    ".#.######..#.",
    ".#.........#.",
    ".#.######..#.",
    ".#.........#.",
    ".#.######..#.",
    ".#.........#.",
    ".#.####....#.",
    ".#.........#.",
    ".###########.",
};
const char* const CrossIcon[] = {
    "#############",
    "#...........#",
    "#.##.....##.#",
    "#..##...##..#",
    "#...##.##...#",
    "#....###....#",
    "#.....#.....#",
    "#....###....#",
    "#...##.##...#",
    "#..##...##..#",
    "#.##.....##.#",
    "#...........#",
    "#############",
};
// Up the right, over the top and back down the left, ending in a point.
const char* const RestoreIcon[] = {
    "....#####....",
    "...#######...",
    "..###...###..",
    "..##.....##..",
    "..##.....##..",
    "..##.....##..",
    "######...##..",
    ".####....##..",
    "..##.....##..",
    "...#.....##..",
    ".........##..",
    ".........##..",
    "........####.",
};

void SetPixel(int x, int y, uint8_t v) {
  if (x < 0 || x >= PanelWidth || y < 0 || y >= PanelHeight) return;
  uint8_t& b = PanelImage[4 + y * PanelRowBytes + x / 2];
  b = (x & 1) ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | (v << 4));
}

uint8_t GetPixel(int x, int y) {
  uint8_t b = PanelImage[4 + y * PanelRowBytes + x / 2];
  return (x & 1) ? (b & 0x0F) : (b >> 4);
}

void DrawRows(int x, int y, const char* const* rows, int count) {
  for (int r = 0; r < count; ++r)
    for (int c = 0; rows[r][c]; ++c)
      if (rows[r][c] == '#') SetPixel(x + c, y + r, Ink);
}

void DrawText(int x, int y, const char* text, int pitch) {
  for (; *text; ++text, x += pitch)
    for (const Glyph& g : GlyphTable)
      if (g.c == *text) DrawRows(x, y, g.rows, 9);
}

// A 9 x 17 frame with its digit in the middle.
void DrawButton(int x, int top, int digit) {
  for (int i = 0; i < 9; ++i) {
    SetPixel(x + i, top, Ink);
    SetPixel(x + i, top + 16, Ink);
  }
  for (int j = 1; j < 16; ++j) {
    SetPixel(x, top + j, Ink);
    SetPixel(x + 8, top + j, Ink);
  }
  char text[2] = {char('0' + digit), 0};
  DrawText(x + 2, top + 4, text, 6);
}

void DrawShadows() {
  for (int y = PanelHeight - 2; y >= 0; --y)
    for (int x = PanelWidth - 2; x >= 0; --x)
      if (GetPixel(x, y) == Ink && GetPixel(x + 1, y + 1) == 0) SetPixel(x + 1, y + 1, Shadow);
}

// The two corners of a button's box that its shadow leaves empty. Were they
// background, the inverted (highlighted) button would show them as stray
// ink dots, so they join the shadow.
void CloseButtonShadow(int x, int top) {
  SetPixel(x + 9, top, Shadow);
  SetPixel(x, top + 17, Shadow);
}
}  // namespace

void DrawPanelImage() {
  std::memset(PanelImage, 0, sizeof PanelImage);
  PanelImage[0] = PanelWidth & 0xFF;
  PanelImage[1] = PanelWidth >> 8;
  PanelImage[2] = PanelHeight & 0xFF;
  PanelImage[3] = PanelHeight >> 8;
  DrawText(2, 4, "SET", 7);
  DrawText(2, LowerRowTop + 4, "COL", 7);
  for (int i = 0; i < 10; ++i) {
    DrawButton(PanelButtonX[i], PanelRowTop[0], i);
    DrawButton(PanelButtonX[i], LowerRowTop, i);
  }
  DrawRows(PanelIconX[0], 1, MonitorIcon, 13);
  DrawRows(PanelIconX[1], 1, PageIcon, 15);
  DrawRows(PanelIconX[2], 2, CrossIcon, 13);
  DrawRows(PanelIconX[0] - 1, LowerRowTop + 2, RestoreIcon, 13);
  DrawText(PanelIconX[1] - 2, LowerRowTop + 4, "CNF", 6);
  DrawShadows();
  for (int i = 0; i < 10; ++i) {
    CloseButtonShadow(PanelButtonX[i], PanelRowTop[0]);
    CloseButtonShadow(PanelButtonX[i], LowerRowTop);
  }
}

uint8_t PanelPixel(int x, int y) {
  if (x < 0 || x >= PanelWidth || y < 0 || y >= PanelHeight) return 0;
  return GetPixel(x, y);
}

void SetPanelPixel(int x, int y, uint8_t colour) { SetPixel(x, y, colour & 0x0F); }
