// The compositor's 16-byte blocks: a rectangle row is seen as blocks of 16
// scratch bytes, and the colours a cel gives one block are put together in
// a register before they are merged into it. Private to the compositor.
//
// Written with the compiler's generic vectors, so the same code is SSE2 on
// x86-64 and the matching instructions elsewhere.
#pragma once
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace compositor {

using Vec16 = uint8_t __attribute__((vector_size(16)));
using Vec2x64 = uint64_t __attribute__((vector_size(16)));

inline Vec16 Load16(const uint8_t* p) {
  Vec16 v;
  std::memcpy(&v, p, 16);
  return v;
}

inline void Store16(uint8_t* p, Vec16 v) { std::memcpy(p, &v, 16); }

inline Vec16 Splat16(uint8_t b) {
  return Vec16{b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b};
}

inline Vec16 EmptyLanes(Vec16 v) { return (Vec16)(v == 0); }

inline bool AnyEmpty(Vec16 v) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(_mm_cmpeq_epi8((__m128i)v, _mm_setzero_si128())) != 0;
#else
  const Vec2x64 halves = (Vec2x64)EmptyLanes(v);
  return (halves[0] | halves[1]) != 0;
#endif
}

// All ones in lanes [first, last], 0 elsewhere.
inline Vec16 LaneRange(int first, int last) {
  const Vec16 lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return (Vec16)(lane >= Splat16(uint8_t(first))) & (Vec16)(lane <= Splat16(uint8_t(last)));
}

// How a cel's bytes hold its pixels, as far as a block cares: one byte a
// pixel (as it is, or moved by the palette offset), or two pixels a byte
// with the block starting on a left (high) or a right (low) nibble. Fixed
// for all blocks of a cel, since blocks lie 16 pixels apart.
enum class Pixels { Bytes,
                    OffsetBytes,
                    Nibbles,
                    NibblesOdd };

// Where the pixel bytes of one cel are read from, and how they turn into
// colours. Reads may reach up to 15 bytes beyond the pixels a block needs
// (the lanes outside the cel are masked off afterwards), so every read is
// checked against the bytes that really exist.
struct CelBytes {
  const uint8_t* bytes;
  long size;
  unsigned long wholeLoads;  // offsets below this have all 16 bytes in [0, size)
  Vec16 colourBase;          // PaletteBase - 1 of the cel's file: v becomes v + colourBase
};

inline CelBytes CelBytesAt(const uint8_t* bytes, long size, uint8_t colourBase) {
  return {bytes, size, (unsigned long)(size >= 16 ? size - 15 : 0), Splat16(colourBase)};
}

// 16 bytes from byte offset `at`; bytes outside [0, size) read as 0.
inline Vec16 LoadCelBytes(const CelBytes& cel, long at) {
  // One unsigned test covers both ends: a negative offset wraps to a huge one.
  if ((unsigned long)at < cel.wholeLoads) return Load16(cel.bytes + at);
  uint8_t part[16] = {};
  for (int k = 0; k < 16; ++k)
    if (at + k >= 0 && at + k < cel.size) part[k] = cel.bytes[at + k];
  return Load16(part);
}

// The colours of the 16 pixels of a block, from the 16 cel bytes that
// start at the byte of the block's first pixel. Lanes left or right of
// the cel hold garbage that the caller masks off.
template <Pixels kind>
inline Vec16 ColoursOf(Vec16 pairs, const CelBytes& cel) {
  if constexpr (kind == Pixels::Bytes) return pairs;
  if constexpr (kind == Pixels::OffsetBytes)
    return (Vec16)(pairs + cel.colourBase) & (Vec16)(pairs != 0);
  if constexpr (kind == Pixels::NibblesOdd) {
    // Starting on a right nibble: shift the nibble stream by one so that
    // every byte again holds a left and a right pixel.
    const Vec16 next = __builtin_shufflevector(pairs, Vec16{}, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                               12, 13, 14, 15, 16);
    pairs = (Vec16)(pairs << 4) | (Vec16)(next >> 4);
  }
  const Vec16 left = pairs >> 4, right = pairs & 15;
  const Vec16 v = __builtin_shufflevector(left, right, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21,
                                          6, 22, 7, 23);
  // v 0 is transparent; the rest is moved by the palette offset, modulo
  // 256 as the byte arithmetic gives it.
  return (Vec16)(v + cel.colourBase) & (Vec16)(v != 0);
}

// The same read from byte offset `at` of the cel.
template <Pixels kind>
inline Vec16 BlockColours(const CelBytes& cel, long at) {
  return ColoursOf<kind>(LoadCelBytes(cel, at), cel);
}

// Only the empty bytes of the block take the colours. True when the block
// has no empty byte left.
inline bool MergeBlock(uint8_t* block, Vec16 colours) {
  Vec16 d = Load16(block);
  d |= colours & EmptyLanes(d);
  Store16(block, d);
  return !AnyEmpty(d);
}

// The short last block of a row whose width is no multiple of 16: a
// 16-byte access would run into the next row or past the band, so it is
// merged a byte at a time. True when it has no empty byte left.
inline bool MergeShortBlock(uint8_t* block, int bytes, Vec16 colours) {
  uint8_t c[16];
  Store16(c, colours);
  bool covered = true;
  for (int k = 0; k < bytes; ++k) {
    if (!block[k]) block[k] = c[k];
    covered &= block[k] != 0;
  }
  return covered;
}

// Painting back to front instead: the cel's opaque pixels replace what
// lies behind them.
inline void PaintBlock(uint8_t* block, Vec16 colours) {
  Store16(block, colours | (Load16(block) & EmptyLanes(colours)));
}

inline void PaintShortBlock(uint8_t* block, int bytes, Vec16 colours) {
  uint8_t c[16];
  Store16(c, colours);
  for (int k = 0; k < bytes; ++k)
    if (c[k]) block[k] = c[k];
}

}  // namespace compositor
