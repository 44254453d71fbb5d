// RedrawRect: the one way a change of the scene reaches the screen. The
// rectangle is recomposed from the cels of the current set, front to back,
// into the scratch buffers and then copied onto the screen.
//
// Scratch byte 0 means "nothing has covered this pixel yet", so every byte
// is written at most once and the frontmost opaque pixel wins. Hidden parts
// of back cels cost a look at a row's coverage bits and nothing else.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "platform/ems.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

namespace {

using Vec16 = uint8_t __attribute__((vector_size(16)));
using Vec2x64 = uint64_t __attribute__((vector_size(16)));

inline Vec16 Load16(const uint8_t* p) {
  Vec16 v;
  std::memcpy(&v, p, 16);
  return v;
}

inline void Store16(uint8_t* p, Vec16 v) { std::memcpy(p, &v, 16); }

inline bool AnyLane(Vec16 v) {
  const Vec2x64 halves = (Vec2x64)v;
  return (halves[0] | halves[1]) != 0;
}

// The rectangle being composed and the layout of its bands.
struct Frame {
  int x, y, width, height, right, bottom;
  int rowsPerBand;
  uint64_t* full;  // per row of the rectangle: its 16-byte blocks with no 0 left
};

// Where the cel pixels are read from: the store handle's pages as one run.
// Only the pages the store counts as in use are visible, as through the
// window, which never maps pages at or beyond StorePages.
struct StoreView {
  const uint8_t* bytes;
  size_t size;
};

// A 4-bit source byte turned into its two colours, the left pixel in the
// low byte (so that the word's bytes lie in screen order). One table per
// palette file; rebuilt when that file's PaletteBase changes (a reload of
// another CNF).
static_assert(std::endian::native == std::endian::little);
uint16_t PairColours[MaxPaletteFiles][256];
int PairColoursBase[MaxPaletteFiles];
bool PairColoursReady = false;

const uint16_t* PairTableFor(int palette) {
  if (!PairColoursReady) {
    std::fill(std::begin(PairColoursBase), std::end(PairColoursBase), -1);
    PairColoursReady = true;
  }
  int base = PaletteBase[palette];
  if (PairColoursBase[palette] != base) {
    uint8_t colour[16];
    colour[0] = 0;
    for (int v = 1; v < 16; ++v) colour[v] = uint8_t(base - 1 + v);
    for (int b = 0; b < 256; ++b)
      PairColours[palette][b] = uint16_t(colour[b >> 4] | colour[b & 15] << 8);
    PairColoursBase[palette] = base;
  }
  return PairColours[palette];
}

// Colours of n cel pixels from cel column `column` of a row, into out.
void RunColours(uint8_t* out, const uint8_t* row, int column, int n, const uint16_t* pairs) {
  if (!pairs) {
    std::memcpy(out, row + column, size_t(n));
    return;
  }
  for (int k = 0; k < n; ++k, ++column)
    out[k] = uint8_t(pairs[row[column >> 1]] >> ((column & 1) * 8));
}

inline uint64_t FourPairs(const uint16_t* pairs, const uint8_t* src) {
  return uint64_t(pairs[src[0]]) | uint64_t(pairs[src[1]]) << 16 |
         uint64_t(pairs[src[2]]) << 32 | uint64_t(pairs[src[3]]) << 48;
}

// Colours of the 16 cel pixels from `column`, two pixels (one source byte)
// at a time, put together in registers. When the run starts on an odd
// column its first and last pixels come from half a byte each.
Vec16 BlockColours4(const uint8_t* row, int column, const uint16_t* pairs) {
  const uint8_t* src = row + (column >> 1);
  uint64_t low = FourPairs(pairs, src), high = FourPairs(pairs, src + 4);
  if (column & 1) {
    const uint64_t last = pairs[src[8]];
    low = low >> 8 | high << 56;
    high = high >> 8 | last << 56;
  }
  // Built as a vector value, not through memory: a 16-byte load of bytes
  // just stored in pieces would stall.
  const Vec2x64 v = {low, high};
  return (Vec16)v;
}

// Merges colours into one 16-byte block: only its empty bytes take them.
// True when the block has no empty byte left.
inline bool MergeBlock(uint8_t* block, Vec16 colours) {
  Vec16 d = Load16(block);
  d |= colours & (Vec16)(d == 0);
  Store16(block, d);
  return !AnyLane((Vec16)(d == 0));
}

// Part of a block, lanes [s, e] of it, or the short last block of a row
// (`blockBytes` below 16), where a 16-byte access would run past the row.
bool MergePartBlock(uint8_t* block, int blockBytes, int s, int e, const uint8_t* row, int column,
                    const uint16_t* pairs) {
  uint8_t part[16] = {};
  RunColours(part + s, row, column, e - s + 1, pairs);
  if (blockBytes == 16) return MergeBlock(block, Load16(part));
  bool covered = true;
  for (int k = 0; k < blockBytes; ++k) {
    if (!block[k]) block[k] = part[k];
    covered &= block[k] != 0;
  }
  return covered;
}

// One cel row over rect columns [first, last] of a scratch row. The row is
// seen as 16-byte blocks; a bit of `full` marks a block with no empty byte
// left, so a covered run of the row is passed over with a test of its bits
// and only blocks that still hold a 0 are looked at. Blocks past the 64th
// have no bit and are always looked at.
void MergeCelRow(uint8_t* dst, int width, uint64_t& fullBits, const uint8_t* row,
                 int celColumnOfFirst, int first, int last, const uint16_t* pairs) {
  const int b0 = first >> 4, b1 = last >> 4;
  uint64_t full = fullBits;
  if (b1 < 64) {
    const uint64_t range = (b1 == 63 ? ~0ull : (1ull << (b1 + 1)) - 1) & ~((1ull << b0) - 1);
    if ((full & range) == range) return;
  }
  const int shift = celColumnOfFirst - first;  // cel column = rect column + shift
  for (int b = b0; b <= b1; ++b) {
    const uint64_t bit = b < 64 ? 1ull << b : 0;
    if (full & bit) continue;
    const int blockStart = b * 16;
    const int s = std::max(first, blockStart), e = std::min(last, blockStart + 15);
    const int blockBytes = std::min(16, width - blockStart);
    bool covered;
    if (blockBytes == 16 && e - s == 15) {
      const int column = blockStart + shift;
      covered = MergeBlock(dst + blockStart,
                           pairs ? BlockColours4(row, column, pairs) : Load16(row + column));
    } else {
      covered = MergePartBlock(dst + blockStart, blockBytes, s - blockStart, e - blockStart, row,
                               s + shift, pairs);
    }
    if (covered) full |= bit;
  }
  fullBits = full;
}

void ComposeCel(const Frame& f, const StoreView& store, int index) {
  const CelRecord& cel = CelTable[index];
  if (!((cel.sets >> CurrentSet) & 1) || cel.object >= ObjectCount) return;
  const ObjectRecord& obj = ObjectTable[cel.object];
  const uint16_t cx = uint16_t(obj.x[CurrentSet] + cel.xOffset);
  const uint16_t cy = uint16_t(obj.y[CurrentSet] + cel.yOffset);
  // Compared unsigned: a cel at a negative position lies "far away".
  if (!(cx <= uint16_t(f.right) && uint16_t(cx + cel.width) > uint16_t(f.x) &&
        cy <= uint16_t(f.bottom) && uint16_t(cy + cel.height) > uint16_t(f.y)))
    return;

  const bool nibbles = cel.bitsPerPixel == 4;
  const size_t rowBytes = nibbles ? (cel.width + 1u) / 2 : cel.width;
  if (rowBytes == 0) return;
  const uint8_t* pixels;
  size_t available;
  if (index == 0) {
    pixels = PanelImage + 4;
    available = sizeof PanelImage - 4;
  } else {
    size_t start = size_t(cel.storePage) * EmmPageBytes + cel.storeOffset;
    if (!store.bytes || start >= store.size) return;
    pixels = store.bytes + start;
    available = store.size - start;
  }
  // A cel whose bytes run past the store shows only its complete rows.
  const int rowsPresent = int(std::min<size_t>(available / rowBytes, cel.height));

  const int colFirst = std::max<int>(f.x, cx);
  const int colLast = std::min<int>(f.right, cx + cel.width - 1);
  const int rowFirst = std::max<int>(f.y, cy);
  const int rowLast = std::min<int>({f.bottom, cy + cel.height - 1, cy + rowsPresent - 1});
  if (colFirst > colLast || rowFirst > rowLast) return;
  const uint16_t* pairs = nibbles ? PairTableFor(cel.palette % MaxPaletteFiles) : nullptr;

  int band = (rowFirst - f.y) / f.rowsPerBand;
  int bandRow = (rowFirst - f.y) % f.rowsPerBand;
  const uint8_t* src = pixels + size_t(rowFirst - cy) * rowBytes;
  for (int py = rowFirst; py <= rowLast; ++py, src += rowBytes) {
    MergeCelRow(ScratchBuffers[band] + bandRow * f.width, f.width, f.full[py - f.y], src,
                colFirst - cx, colFirst - f.x, colLast - f.x, pairs);
    if (++bandRow == f.rowsPerBand) {
      bandRow = 0;
      ++band;
    }
  }
}

// The rows above the play area are the panel strip: what no cel covers
// there shows the border colour.
void FillPanelStrip(const Frame& f) {
  if (f.y >= ViewOrigin.y) return;
  const int last = std::min<int>(f.bottom, ViewOrigin.y - 1);
  const uint8_t border = uint8_t(BorderColour);
  for (int py = f.y; py <= last; ++py) {
    int rel = py - f.y;
    uint8_t* row = ScratchBuffers[rel / f.rowsPerBand] + (rel % f.rowsPerBand) * f.width;
    for (int i = 0; i < f.width; ++i)
      if (!row[i]) row[i] = border;
  }
}

StoreView CurrentStore() {
  uint16_t owned = 0;
  const uint8_t* bytes = EmmHandleMemory(StoreHandle);
  if (!bytes || EmmGetHandlePages(StoreHandle, owned) != 0) return {nullptr, 0};
  return {bytes, size_t(std::min(owned, StorePages)) * EmmPageBytes};
}

// Steps from the band layout on, for a rectangle that is already clipped
// and widened; splits itself when the scratch buffers are too few.
void ComposeAndShow(int x, int y, int width, int height) {
  const int rows = 65000 / width;
  const int bands = (height - 1) / rows + 1;
  if (bands > ScratchBufferCount) {
    // The cut lies one row short of what the buffers hold.
    const int cut = rows * ScratchBufferCount - 1;
    ComposeAndShow(x, y, width, cut);
    ComposeAndShow(x, y + cut, width, height - cut);
    return;
  }
  static std::vector<uint64_t> coverage;
  coverage.assign(size_t(height), 0);
  const Frame f{x, y, width, height, x + width - 1, y + height - 1, rows, coverage.data()};
  for (int b = 0; b < bands; ++b) std::memset(ScratchBuffers[b], 0, size_t(width) * rows);

  if (CelTable && ObjectTable && CurrentSet < MaxSets) {
    const StoreView store = CurrentStore();
    for (int i = 0; i < CelCount; ++i) ComposeCel(f, store, i);
  }
  FillPanelStrip(f);

  HideCursor();
  const int sx = ScrollOffset.x, sy = ScrollOffset.y;
  for (int b = 0; b < bands; ++b) {
    const int top = y + b * rows;
    const int last = b == bands - 1 ? f.bottom : top + rows - 1;
    PutScreenRect(x - sx, top - sy, f.right - sx, last - sy, ScratchBuffers[b]);
  }
}

}  // namespace

void RedrawRect(int16_t x16, int16_t y16, int16_t width16, int16_t height16) {
  int x = x16, y = y16, width = width16, height = height16;
  const int sx = ScrollOffset.x, sy = ScrollOffset.y;
  if (x < sx) {
    width -= sx - x;
    x = sx;
  }
  if (x + width > sx + ScreenWidth) width = sx + ScreenWidth - x;
  if (y < sy) {
    height -= sy - y;
    y = sy;
  }
  if (y + height > sy + ScreenHeight) height = sy + ScreenHeight - y;
  if (width <= 0 || height <= 0) return;
  // Without scratch memory nothing can be composed (and the split below
  // would never end).
  if (ScratchBufferCount <= 0) return;

  const int r = width % 4;
  if (r != 0) {
    int left = std::max({x - (4 - r), int(ViewOrigin.x), sx});
    // A rectangle that already starts in the margin (the panel over a
    // narrow set) must not move right: its own first columns would be left
    // stale. It widens to the right instead.
    if (left > x) left = x;
    x = left;
    width += 4 - r;
  }
  ComposeAndShow(x, y, width, height);
}
