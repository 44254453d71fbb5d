// The built-in font, generated at build time by tools/make_font from GNU
// Unifont's Japanese build. Missing glyphs are all zeros (blank).
#pragma once
#include <cstdint>

// Half-width glyphs (8 x 16) by single-byte code: 21h-7Eh and A1h-DFh
// (half-width katakana); one byte a row, bit 7 the leftmost pixel.
extern const uint8_t FontHalfWidthTable[256][16];

// Full-width glyphs (16 x 16) by JIS X 0208 code: row 21h-7Eh and cell
// 21h-7Eh at index (row - 21h) * 94 + (cell - 21h); two bytes a row, the
// left eight pixels first.
constexpr int FontJisCells = 94;
extern const uint8_t FontFullWidthTable[FontJisCells * FontJisCells][32];
