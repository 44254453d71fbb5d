// The true-colour compositor: RedrawRect on the screen of 32 bits per pixel.
//
// Every pixel gets exactly the colour of painting, from the back to the
// front over the base colour, the cels in front of its first fully covering
// cel, each with
//   Blend(under, colour, a) = (colour * a + under * (255 - a) + 127) / 255
// per channel, a being the cel's coverage after its translucency T:
//   a = (alpha * (255 - T) + 127) / 255.
// The rounding makes the order matter, so the work is done in two sweeps.
// The first goes through the cels from the front, as the 8-bit compositor
// does: a pixel that meets a fully covering cel takes its colour and is
// done (its alpha byte in the buffer becomes FFh, which later cels test);
// partly covering pixels in front of that are noted, four neighbours at a
// time, in the order met. The second gives every pixel left open its base
// colour and then applies the notes from the end of the list: for each
// pixel that is from its back cel to its front one, which is the order of
// the formula. A note's pixels that the cel does not partly cover have
// coverage 0, which leaves them exactly as they are.
//
// Each rectangle row keeps a bit per 16-pixel block that is done, so the
// hidden parts of back cels cost a test of a few bits, and one per block
// that a cel has met: a block no cel meets is not cleared before the
// sweeps, only filled with its base colour after them.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/display_internal.h"
#include "display/store_view.h"
#include "platform/ems.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

namespace {

constexpr uint32_t Done = 0xFF000000u;
// Rows have coverage bits for this many columns; wider rectangles are
// composed in pieces.
constexpr int MostColumns = 64 * 16;

using U32x4 = uint32_t __attribute__((vector_size(16)));
using I32x4 = int32_t __attribute__((vector_size(16)));

// Notes of partly covered pixels, four neighbours of a row each, held for
// one rectangle. A rectangle that has more is composed in bands of fewer
// rows, a row that has more in narrower pieces; a piece four pixels wide
// gets at most one note a cel, so this many always do.
constexpr size_t MostNotes = size_t(1) << 18;
static_assert(MostNotes >= MaxCelEntries);

struct Frame {
  int x, y, width, height, right, bottom;
  uint32_t* pixels;  // the screen itself, or SceneBuffer32
  int pitch;         // pixels from one row to the next
  uint64_t* done;    // per row: bit b set when block b has no open pixel
  uint64_t* met;     // per row: bit b set when block b is cleared for the cels
};

// Allocated once, for the largest rectangle a screen can have.
std::vector<uint32_t> SceneBuffer32;
std::vector<uint64_t> DoneBits, MetBits;
// Note k: the pixel index in the rectangle of its first pixel, and the
// four contributions, coverage << 24 | red << 16 | green << 8 | blue.
std::vector<uint32_t> NoteAt;
std::vector<U32x4> NoteColours;
size_t NoteCount = 0;
bool NotesFull = false;

inline uint32_t Rgb(const uint8_t c[3]) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; }

// x / 255 for 0 <= x <= 65534, which every numerator here is.
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

#if !defined(__SSE2__)
// The three channels at once, each in 16 bits of its own, where the
// numerators (at most 255 * 255 + 127) cannot carry into the next. (Only
// the painter without SSE2 below needs it one pixel at a time.)
inline uint32_t Blend(uint32_t under, uint32_t note) {
  const uint64_t a = note >> 24;
  auto spread = [](uint32_t c) { return (uint64_t(c) & 0xFF0000) << 16 | (c & 0xFF00) << 8 | (c & 0xFF); };
  uint64_t x = spread(note) * a + spread(under) * (255 - a) + 0x007F007F007Full;
  x = (x + 0x0001000100010001ull + (x >> 8 & 0x00FF00FF00FF00FFull)) >> 8 & 0x00FF00FF00FF00FFull;
  return uint32_t(x >> 16 & 0xFF0000) | uint32_t(x >> 8 & 0xFF00) | uint32_t(x & 0xFF);
}
#endif

// Blend for four pixels at once; lanes of coverage 0 keep the pixel under
// them. The alpha bytes of the result are 0.
inline U32x4 Blend4(U32x4 under, U32x4 notes) {
#if defined(__SSE2__)
  // Each channel in 16 bits: a numerator is at most 255 * 255 + 127 and
  // the rounding adds at most 255 to it.
  const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255), c127 = _mm_set1_epi16(127),
                one = _mm_set1_epi16(1);
  auto half = [&](__m128i u, __m128i n) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(n, 0xFF), 0xFF);
    const __m128i x = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(n, a), _mm_mullo_epi16(u, _mm_sub_epi16(c255, a))), c127);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
  };
  const __m128i u = reinterpret_cast<__m128i>(under), n = reinterpret_cast<__m128i>(notes);
  const __m128i lo = half(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(n, zero));
  const __m128i hi = half(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(n, zero));
  return reinterpret_cast<U32x4>(_mm_packus_epi16(lo, hi)) & 0xFFFFFFu;
#else
  return U32x4{Blend(under[0], notes[0]), Blend(under[1], notes[1]), Blend(under[2], notes[2]),
               Blend(under[3], notes[3])};
#endif
}

// How a cel row turns into colours with coverage: the colour table of a
// palette cel (index 0 is 0: transparent), or the pixels of a 32-bit cel.
struct CelSource {
  const uint8_t* bytes;
  long rowBytes;
  int depth;
  uint32_t table[256];  // palette cels: coverage << 24 | colour
  uint32_t keep;        // 32-bit cels: 255 - T
};

inline U32x4 Div255(U32x4 x) { return (x + 1 + (x >> 8)) >> 8; }

// Bit k set when the top bit of lane k is: for a buffer pixel, that it is
// done; for a comparison, that it holds.
inline unsigned Lanes(U32x4 v) {
#if defined(__SSE2__)
  using F32x4 = float __attribute__((vector_size(16)));
  return unsigned(__builtin_ia32_movmskps(reinterpret_cast<F32x4>(v)));
#else
  return v[0] >> 31 | (v[1] >> 31) << 1 | (v[2] >> 31) << 2 | (v[3] >> 31) << 3;
#endif
}
inline unsigned Lanes(I32x4 v) { return Lanes(reinterpret_cast<U32x4>(v)); }

// Pixel c of a cel row as coverage << 24 | colour, translucency applied
// when the cel has any (`dim`).
template <int depth, bool dim>
inline uint32_t CelPixel(const CelSource& s, const uint8_t* row, int c) {
  if constexpr (depth == 4) {
    const uint8_t b = row[c >> 1];
    return s.table[(c & 1) ? (b & 15) : (b >> 4)];
  } else if constexpr (depth == 8) {
    return s.table[row[c]];
  } else {
    uint32_t p;
    std::memcpy(&p, row + long(c) * 4, 4);
    if constexpr (!dim) return p;
    const uint32_t a = Div255((p >> 24) * s.keep + 127);
    return a << 24 | (p & 0xFFFFFF);
  }
}

// Four pixels from cel column c on.
template <int depth, bool dim>
inline U32x4 CelPixels(const CelSource& s, const uint8_t* row, int c) {
  if constexpr (depth == 32) {
    U32x4 p;
    std::memcpy(&p, row + long(c) * 4, 16);
    if constexpr (!dim) return p;
    const U32x4 a = Div255((p >> 24) * s.keep + 127);
    return a << 24 | (p & 0xFFFFFF);
  } else if constexpr (depth == 8) {
    const uint8_t* v = row + c;
    return U32x4{s.table[v[0]], s.table[v[1]], s.table[v[2]], s.table[v[3]]};
  } else {
    // Whether the group starts on a byte's high nibble is the same for
    // every group of a block, so this test is always guessed right.
    const uint8_t* v = row + (c >> 1);
    if (!(c & 1)) return U32x4{s.table[v[0] >> 4], s.table[v[0] & 15], s.table[v[1] >> 4], s.table[v[1] & 15]};
    return U32x4{s.table[v[0] & 15], s.table[v[1] >> 4], s.table[v[1] & 15], s.table[v[2] >> 4]};
  }
}

// Columns [first, last] of one rectangle row from one cel row; `shift` is
// the cel column under rectangle column 0. Whether a pixel is open, and
// whether the cel covers it fully, partly or not at all, follows no
// pattern a predictor could learn, so pixels are worked four at a time
// without a branch: the colour is selected, and a group with partly
// covered open pixels is noted whole. Only 32-bit cels and translucent
// palette cels (`dim`) can cover a pixel partly.
template <int depth, bool dim>
void MergeRow(const Frame& f, int r, const CelSource& s, const uint8_t* row, int shift, int first,
              int last) {
  constexpr bool partial = depth == 32 || dim;
  uint32_t* dst = f.pixels + size_t(r) * f.pitch;
  uint64_t& done = f.done[r];
  uint64_t& met = f.met[r];
  const uint32_t rowAt = uint32_t(r) * uint32_t(f.pitch);
  uint32_t* const noteAt = NoteAt.data();
  U32x4* const noteColours = NoteColours.data();
  size_t count = NoteCount;
  // Four pixels from column px on, with the cel's contributions p.
  auto merge = [&](int px, U32x4 p, U32x4 d) {
    const I32x4 a = reinterpret_cast<I32x4>(p >> 24);
    const I32x4 open = reinterpret_cast<I32x4>(d) >= 0;
    const I32x4 full = a == 255;
    const U32x4 take = reinterpret_cast<U32x4>(open & full);
    const U32x4 out = (p & take) | (d & ~take);
    std::memcpy(dst + px, &out, 16);
    if constexpr (partial) {
      const U32x4 partly = reinterpret_cast<U32x4>(open & ~full & (a != 0));
      noteAt[count] = rowAt + uint32_t(px);
      noteColours[count] = p & partly;
      count += Lanes(partly) != 0;
    }
  };
  // Columns [from, to] four at a time. The one to three left over go as
  // the group that ends at `to`, its pixels done already given nothing; in
  // a run shorter than a group, as one that ends at the row's end if it
  // must (rectangles are a multiple of four wide).
  auto run = [&](int from, int to) {
    int px = from;
    for (; px + 3 <= to; px += 4) {
      U32x4 d;
      std::memcpy(&d, dst + px, 16);
      // Behind the front cels most groups of palette cels are done
      // already; their pixels cost four look-ups. A 32-bit group costs
      // less than a missed guess.
      if (depth != 32 && Lanes(d) == 15) continue;
      const U32x4 p = CelPixels<depth, dim>(s, row, px + shift);
      // Most of a real 32-bit cel is often clear: its groups change nothing.
      if (depth == 32 && Lanes(reinterpret_cast<I32x4>(p >> 24) != 0) == 0) continue;
      merge(px, p, d);
    }
    if (px > to) return;
    U32x4 p = {0, 0, 0, 0}, d;
    int at;
    if (to - from >= 3) {
      at = to - 3;
      const U32x4 lane = {0, 1, 2, 3};
      p = CelPixels<depth, dim>(s, row, at + shift) &
          reinterpret_cast<U32x4>(reinterpret_cast<I32x4>(lane) >= px - at);
    } else {
      at = std::min(px, f.width - 4);
      for (int k = px; k <= to; ++k) p[k - at] = CelPixel<depth, dim>(s, row, k + shift);
    }
    std::memcpy(&d, dst + at, 16);
    merge(at, p, d);
  };
  // The blocks go by runs of blocks still open, so a row costs a loop per
  // run rather than per block.
  const int firstBlock = first >> 4, lastBlock = last >> 4;
  const uint64_t span = (~0ull << firstBlock) & (~0ull >> (63 - lastBlock));
  for (uint64_t fresh = span & ~met; fresh != 0; fresh &= fresh - 1) {
    const int b = std::countr_zero(fresh);
    std::memset(dst + b * 16, 0, size_t(std::min(16, f.width - b * 16)) * 4);
  }
  met |= span;
  uint64_t open = span & ~done;
  while (open != 0) {
    const int b0 = std::countr_zero(open);
    const int b1 = b0 + std::countr_one(open >> b0) - 1;
    open = b1 >= 63 ? 0 : open & (~0ull << (b1 + 1));
    const int from = std::max(first, b0 * 16), to = std::min(last, b1 * 16 + 15);
    // Each group gives at most one note.
    if (partial && count + size_t(to - from + 4) / 4 > MostNotes) {
      NotesFull = true;
      break;
    }
    run(from, to);
    // The pixels of a block outside the cel count too. A whole block is
    // read again at once: cheaper than following the edges of the cel.
    for (int b = b0; b <= b1; ++b) {
      bool all;
      if (f.width - b * 16 >= 16) {
        U32x4 q[4];
        std::memcpy(q, dst + b * 16, 64);
        all = Lanes(q[0] & q[1] & q[2] & q[3]) == 15;
      } else {
        all = true;
        for (int k = b * 16; k < f.width; ++k) all &= (dst[k] & Done) != 0;
      }
      done |= uint64_t(all) << b;
    }
  }
  NoteCount = count;
}

// The colour table of a palette cel: the panel takes the emulated
// registers, every other cel its own palette file in the current group.
void FillTable(CelSource& s, int index, const CelRecord& cel) {
  const uint32_t cover = index == 0 ? 255 : (255u * (255u - cel.transparency) + 127) / 255;
  const int group = SetPalette[CurrentSet] % PaletteGroups;
  s.table[0] = 0;
  const uint8_t* colours = KcfColour(cel.palette, group, 0);
  const int values = s.depth == 4 ? 16 : 256;
  for (int v = 1; v < values; ++v) {
    const uint8_t* c = index == 0 ? ScreenPaletteRgb[(PaletteBase[0] - 1 + v) & 0xFF] : colours + 3 * v;
    s.table[v] = cover << 24 | Rgb(c);
  }
}

void ComposeCel(const Frame& f, const StoreView& store, int index) {
  const CelRecord& cel = CelTable[index];
  if (!((cel.sets >> CurrentSet) & 1) || cel.object >= ObjectCount) return;
  if (index != 0 && cel.transparency == 255) return;
  const ObjectRecord& obj = ObjectTable[cel.object];
  const uint16_t cx = uint16_t(obj.x[CurrentSet] + cel.xOffset);
  const uint16_t cy = uint16_t(obj.y[CurrentSet] + cel.yOffset);
  if (!BoxMeets(cx, cy, cel.width, cel.height, f.x, f.y, f.right, f.bottom)) return;
  const int depth = index == 0 ? 4 : cel.bitsPerPixel;
  if (depth != 4 && depth != 8 && depth != 32) return;

  static CelSource s;
  s.depth = depth;
  s.rowBytes = depth == 4 ? (cel.width + 1L) / 2 : depth == 8 ? long(cel.width)
                                                              : cel.width * 4L;
  if (s.rowBytes == 0) return;
  long size;
  if (index == 0) {
    s.bytes = PanelImage + 4;
    size = long(sizeof PanelImage - 4);
  } else {
    const size_t start = size_t(cel.storePage) * EmmPageBytes + cel.storeOffset;
    if (!store.bytes || start >= store.size) return;
    s.bytes = store.bytes + start;
    size = long(store.size - start);
  }
  // A cel whose bytes run past the store shows only its complete rows.
  const int rowsPresent = int(std::min<long>(size / s.rowBytes, cel.height));
  const int colFirst = std::max<int>(f.x, cx);
  const int colLast = std::min<int>(f.right, cx + cel.width - 1);
  const int rowFirst = std::max<int>(f.y, cy);
  const int rowLast = std::min<int>({f.bottom, cy + cel.height - 1, cy + rowsPresent - 1});
  if (colFirst > colLast || rowFirst > rowLast) return;
  const int first = colFirst - f.x, last = colLast - f.x;
  const uint64_t span = (~0ull << (first >> 4)) & (~0ull >> (63 - (last >> 4)));
  // A cel hidden here by the cels in front needs no colour table.
  int open = rowFirst;
  while (open <= rowLast && (f.done[open - f.y] & span) == span) ++open;
  if (open > rowLast) return;
  if (depth == 32)
    s.keep = 255u - (index == 0 ? 0 : cel.transparency);
  else
    FillTable(s, index, cel);

  const bool dim = index != 0 && cel.transparency != 0;
  const int shift = f.x - cx;
  for (int py = open; py <= rowLast; ++py) {
    const int r = py - f.y;
    if ((f.done[r] & span) == span) continue;
    const uint8_t* row = s.bytes + long(py - cy) * s.rowBytes;
    if (depth == 4)
      dim ? MergeRow<4, true>(f, r, s, row, shift, first, last) : MergeRow<4, false>(f, r, s, row, shift, first, last);
    else if (depth == 8)
      dim ? MergeRow<8, true>(f, r, s, row, shift, first, last) : MergeRow<8, false>(f, r, s, row, shift, first, last);
    else
      dim ? MergeRow<32, true>(f, r, s, row, shift, first, last) : MergeRow<32, false>(f, r, s, row, shift, first, last);
  }
}

// What shows where no cel covers: the border colour above the play area,
// colour 0 of palette file 0 inside it, or the border colour again for a
// set that names no palette file of its own.
void FillBase(const Frame& f) {
  const uint32_t border = BorderPixel();
  const uint32_t background = FallbackPaletteInUse() ? border : Rgb(ScreenPaletteRgb[0]);
  for (int r = 0; r < f.height; ++r) {
    const uint32_t base = f.y + r < ViewOrigin.y ? border : background;
    uint32_t* row = f.pixels + size_t(r) * f.pitch;
    for (int from = 0; from < f.width; from += 16) {
      const int to = std::min(f.width, from + 16);
      int c = from;
      if (!(f.met[r] >> (from / 16) & 1)) {
        for (; c < to; ++c) row[c] = base;
        continue;
      }
      for (; c + 3 < to; c += 4) {
        U32x4 v;
        std::memcpy(&v, row + c, 16);
        const U32x4 closed = reinterpret_cast<U32x4>(reinterpret_cast<I32x4>(v) < 0);
        v = (v & closed & 0xFFFFFF) | (base & ~closed);
        std::memcpy(row + c, &v, 16);
      }
      for (; c < to; ++c) row[c] = (row[c] & Done) ? row[c] & 0xFFFFFFu : base;
    }
  }
}

void ComposeBand(int x, int y, int width, int height, const StoreView& store) {
  // A rectangle that lies on the screen's image is composed where it is
  // shown, which spares a copy; the screen is only looked at between
  // redraws. One widened past the image's lines goes through the buffer.
  const int sx = x - ScrollOffset.x, sy = y - ScrollOffset.y;
  const bool inPlace = ScreenImage32 && sx >= 0 && sy >= 0 && sx + width <= GraphicsLineBytes &&
                       sy + height <= GraphicsLines;
  const Frame f{x, y, width, height, x + width - 1, y + height - 1,
                inPlace ? ScreenImage32 + long(sy) * GraphicsLineBytes + sx : SceneBuffer32.data(),
                inPlace ? GraphicsLineBytes : width, DoneBits.data(), MetBits.data()};
  if (inPlace) HideCursor();
  std::memset(f.done, 0, size_t(height) * 8);
  std::memset(f.met, 0, size_t(height) * 8);
  NoteCount = 0;
  NotesFull = false;
  for (int i = 0; i < CelCount; ++i) ComposeCel(f, store, i);
  if (NotesFull && height > 1) {
    const int half = height / 2;
    ComposeBand(x, y, width, half, store);
    ComposeBand(x, y + half, width, height - half, store);
    return;
  }
  if (NotesFull && width > 4) {
    // One row with more contributions than the list holds: narrower
    // pieces, down to four pixels, which always fit.
    const int half = width / 8 * 4;
    ComposeBand(x, y, half, height, store);
    ComposeBand(x + half, y, width - half, height, store);
    return;
  }
  FillBase(f);
  for (size_t k = NoteCount; k-- > 0;) {
    uint32_t* p = f.pixels + NoteAt[k];
    U32x4 under;
    std::memcpy(&under, p, 16);
    const U32x4 out = Blend4(under, NoteColours[k]);
    std::memcpy(p, &out, 16);
  }
  if (inPlace) return;
  HideCursor();
  PutScreenRect32(sx, sy, sx + width - 1, sy + height - 1, f.pixels);
}

}  // namespace

void ComposeTrueColour(int x, int y, int width, int height) {
  // Once per screen: the largest rectangle (a row widened by up to three
  // pixels past the screen's width) on the tallest screen.
  if (SceneBuffer32.empty()) {
    SceneBuffer32.resize(size_t(640 + 4) * 480);
    DoneBits.resize(480);
    MetBits.resize(480);
    NoteAt.resize(MostNotes);
    NoteColours.resize(MostNotes);
  }
  // Rectangles are a multiple of four wide, which the notes rely on.
  if (width % 4 != 0 || size_t(width) * size_t(height) > SceneBuffer32.size() ||
      size_t(height) > DoneBits.size())
    return;
  if (!CelTable || !ObjectTable || CurrentSet >= MaxSets) return;
  const StoreView store = CurrentStore();
  // Bands of rows whose pixels and notes stay in the second-level cache
  // while all the cels pass over them.
  constexpr int Band = 64;
  for (int left = 0; left < width; left += MostColumns)
    for (int top = 0; top < height; top += Band)
      ComposeBand(x + left, y + top, std::min(MostColumns, width - left), std::min(Band, height - top),
                  store);
}
