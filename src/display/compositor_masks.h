// The compositor's opacity masks: a bit per cel pixel whose colour is not
// 0, 64 pixels a word, worked out once from the cel's bytes and kept while
// the cel's bytes, size and palette offset stay as they were. Against a
// bit per rectangle pixel that is drawn already, a cel row then costs a
// few word operations per 64 pixels where it is hidden, and only what
// shows of it is read from its bytes. Private to the compositor.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/compositor_blocks.h"

namespace compositor {

struct CelMask {
  // What the bits were worked out from.
  bool built = false;
  const uint8_t* bytes = nullptr;
  uint32_t storeWrites = 0;
  int width = 0, rows = 0, bitsPerPixel = 0;
  uint8_t colourBase = 0;
  // The panel's picture is redrawn in place by the program, so its mask
  // is checked against a copy of the bytes it came from.
  std::vector<uint8_t> copy;
  // Bit k of word j of a row is column 64 j + k. The words are kept by
  // column, the rows of one word column one after the other, since a cel
  // is composed a word column at a time; a column of zero words lies on
  // each side, so that 64 bits can be read from any column in [-63, width).
  int columns = 0;
  std::vector<uint64_t> words;

  // Word column j, -1 <= j <= columns: its word of each row.
  const uint64_t* Column(int j) const { return words.data() + size_t(j + 1) * size_t(rows); }
};

// The 16 bits of the lanes that are not 0.
inline uint32_t NonZeroLanes(Vec16 v) {
#if defined(__SSE2__)
  return ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8((__m128i)v, _mm_setzero_si128()))) & 0xFFFF;
#else
  uint32_t bits = 0;
  for (int k = 0; k < 16; ++k) bits |= uint32_t(v[k] != 0) << k;
  return bits;
#endif
}

template <Pixels kind>
void BuildMaskRows(CelMask& m, const CelBytes& cel, long rowBytes) {
  constexpr int bytesPerBlock = kind == Pixels::Nibbles ? 8 : 16;
  const int blocks = (m.width + 15) / 16;
  for (int r = 0; r < m.rows; ++r) {
    const long at = r * rowBytes;
    for (int b = 0; b < blocks; ++b) {
      uint32_t bits = NonZeroLanes(BlockColours<kind>(cel, at + long(b) * bytesPerBlock));
      // Lanes past the row's end read the next row's bytes.
      if (b * 16 + 16 > m.width) bits &= (1u << (m.width - b * 16)) - 1;
      m.words[size_t((b >> 2) + 1) * size_t(m.rows) + size_t(r)] |= uint64_t(bits) << (16 * (b & 3));
    }
  }
}

// The mask of a cel of `rows` complete rows from `cel`, its pixels 4 or 8
// bits.
inline void BuildMask(CelMask& m, const CelBytes& cel, int width, int rows, int bitsPerPixel,
                      uint8_t colourBase) {
  m.width = width;
  m.rows = rows;
  m.bitsPerPixel = bitsPerPixel;
  m.colourBase = colourBase;
  m.columns = (width + 63) / 64;
  m.words.assign(size_t(m.columns + 2) * size_t(rows), 0);
  const long rowBytes = bitsPerPixel == 4 ? (width + 1L) / 2 : width;
  if (bitsPerPixel == 4)
    BuildMaskRows<Pixels::Nibbles>(m, cel, rowBytes);
  else if (colourBase == 0)
    BuildMaskRows<Pixels::Bytes>(m, cel, rowBytes);
  else
    BuildMaskRows<Pixels::OffsetBytes>(m, cel, rowBytes);
  m.built = true;
}

// What a cel row shows in one word column of the rectangle: the row, and
// the bits of the columns it draws.
struct Show {
  uint64_t bits;
  int row;
};

// For n rows: the bits of the 64 columns from bit `bit` of word column
// `left` on (the rest from `right`, the next word column), where `covered`
// has them clear. They are set in `covered`, and the rows where there are
// any are listed in `shows`; returns how many. Most rows of a back cel
// show nothing, in no pattern a predictor could learn, so the list is
// made without a branch.
inline int ShowWords(const uint64_t* left, const uint64_t* right, int bit, uint64_t* covered,
                     Show* shows, int n) {
  int m = 0;
  auto note = [&](uint64_t show, int k) {
    shows[m] = {show, k};
    m += show != 0;
  };
  // Two shifts for the next column's bits, so that bit 0 takes none.
  int k = 0;
  for (; k + 2 <= n; k += 2) {
    Vec2x64 l, r, c;
    std::memcpy(&l, left + k, 16);
    std::memcpy(&r, right + k, 16);
    std::memcpy(&c, covered + k, 16);
    const Vec2x64 show = ((l >> bit) | ((r << 1) << (63 - bit))) & ~c;
    c |= show;
    std::memcpy(covered + k, &c, 16);
    note(show[0], k);
    note(show[1], k + 1);
  }
  if (k < n) {
    const uint64_t show = ((left[k] >> bit) | ((right[k] << 1) << (63 - bit))) & ~covered[k];
    covered[k] |= show;
    note(show, k);
  }
  return m;
}

// The colours of the 16 pixels of a cel row from pixel `column` on, read
// from the 16 bytes at the byte that holds it. Lanes past the row hold
// garbage. The two nibble alignments are both worked out and one is kept,
// since which one a piece starts on is anybody's guess.
template <bool nibbles>
inline Vec16 Colours16(const uint8_t* row, int column, const CelBytes& cel) {
  if constexpr (!nibbles) {
    return ColoursOf<Pixels::OffsetBytes>(Load16(row + column), cel);
  } else {
    const Vec16 pairs = Load16(row + (column >> 1));
    const Vec16 odd = Splat16(uint8_t(-(column & 1)));
    return (ColoursOf<Pixels::NibblesOdd>(pairs, cel) & odd) | (ColoursOf<Pixels::Nibbles>(pairs, cel) & ~odd);
  }
}

// n opaque pixels of a cel row from pixel `column` on, drawn at `dst`, in
// whole blocks of 16, the last one merged with what `dst` holds past the
// piece. That needs the last block's 16 bytes to lie in the rectangle row
// (which ends at `dstEnd`) and the bytes read to lie in the cel's bytes;
// a piece at either end is drawn a pixel at a time instead.
template <bool nibbles>
inline void DrawPiece(uint8_t* dst, const uint8_t* dstEnd, const uint8_t* row, int column, int n,
                      const CelBytes& cel) {
  const long lastRead = (nibbles ? (column + n - 1) >> 1 : column + n - 1) + 16;
  if ((unsigned long)(row - cel.bytes + lastRead) <= (unsigned long)cel.size &&
      dstEnd - dst >= ((n + 15) & ~15)) {
    int k = 0;
    for (; k + 16 <= n; k += 16) Store16(dst + k, Colours16<nibbles>(row, column + k, cel));
    if (k < n) {
      const Vec16 keep = LaneRange(n - k, 15);
      const Vec16 c = Colours16<nibbles>(row, column + k, cel);
      Store16(dst + k, (c & ~keep) | (Load16(dst + k) & keep));
    }
    return;
  }
  const uint8_t base = cel.colourBase[0];
  for (int k = 0; k < n; ++k) {
    const int c = column + k;
    const uint8_t v = nibbles ? (c & 1 ? row[c >> 1] & 15 : row[c >> 1] >> 4) : row[c];
    dst[k] = uint8_t(v + base);
  }
}

}  // namespace compositor
