// RedrawRect: the one way a change of the scene reaches the screen. The
// rectangle is recomposed from the cels of the current set, front to back,
// into the scratch buffers and then copied onto the screen.
//
// Scratch byte 0 means "nothing has covered this pixel yet", so every byte
// is written at most once and the frontmost opaque pixel wins. Hidden parts
// of back cels cost a scan for the next 0 byte and nothing else.
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "platform/ems.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

namespace {

using Vec16 = uint8_t __attribute__((vector_size(16)));

inline Vec16 Load16(const uint8_t* p) {
  Vec16 v;
  std::memcpy(&v, p, 16);
  return v;
}

inline void Store16(uint8_t* p, Vec16 v) { std::memcpy(p, &v, 16); }

inline bool AnyLane(Vec16 v) {
  uint64_t halves[2];
  std::memcpy(halves, &v, 16);
  return (halves[0] | halves[1]) != 0;
}

// The rectangle being composed and the layout of its bands.
struct Frame {
  int x, y, width, height, right, bottom;
  int rowsPerBand;
};

// Where the cel pixels are read from: the store handle's pages as one run.
// Only the pages the store counts as in use are visible, as through the
// window, which never maps pages at or beyond StorePages.
struct StoreView {
  const uint8_t* bytes;
  size_t size;
};

// A 4-bit source byte turned into its two colours, left pixel first. One
// table per palette file; rebuilt when that file's PaletteBase changes (a
// reload of another CNF).
uint8_t PairColours[MaxPaletteFiles][256][2];
int PairColoursBase[MaxPaletteFiles];
bool PairColoursReady = false;

const uint8_t (*PairTableFor(int palette))[2] {
  if (!PairColoursReady) {
    std::fill(std::begin(PairColoursBase), std::end(PairColoursBase), -1);
    PairColoursReady = true;
  }
  int base = PaletteBase[palette];
  if (PairColoursBase[palette] != base) {
    uint8_t colour[16];
    colour[0] = 0;
    for (int v = 1; v < 16; ++v) colour[v] = uint8_t(base - 1 + v);
    for (int b = 0; b < 256; ++b) {
      PairColours[palette][b][0] = colour[b >> 4];
      PairColours[palette][b][1] = colour[b & 15];
    }
    PairColoursBase[palette] = base;
  }
  return PairColours[palette];
}

// Fills the still-empty bytes of dst[0, n) from src. Covered runs are
// skipped with one memchr for the next empty byte.
void MergeRow8(uint8_t* dst, const uint8_t* src, int n) {
  int i = 0;
  while (i + 16 <= n) {
    Vec16 d = Load16(dst + i);
    Vec16 empty = (Vec16)(d == 0);
    if (!AnyLane(empty)) {
      const void* next = std::memchr(dst + i + 16, 0, size_t(n - i - 16));
      if (!next) return;
      i = int(static_cast<const uint8_t*>(next) - dst);
      continue;
    }
    Store16(dst + i, d | (Load16(src + i) & empty));
    i += 16;
  }
  for (; i < n; ++i)
    if (!dst[i]) dst[i] = src[i];
}

// The same for a 4-bit row: column is the cel column of dst[0], n the pixel
// count. Pairs of pixels are taken a source byte at a time; a lone pixel at
// either end is handled on its own.
void MergeRow4(uint8_t* dst, const uint8_t* row, int column, int n,
               const uint8_t (*pairs)[2]) {
  const uint8_t* src = row + (column >> 1);
  if (column & 1) {
    if (!*dst) *dst = pairs[*src][1];
    ++dst;
    ++src;
    --n;
  }
  int pairCount = n >> 1;
  int k = 0;
  while (k + 8 <= pairCount) {
    uint8_t* d8 = dst + 2 * k;
    Vec16 d = Load16(d8);
    Vec16 empty = (Vec16)(d == 0);
    if (!AnyLane(empty)) {
      int left = 2 * (pairCount - k) - 16;
      const void* next = left > 0 ? std::memchr(d8 + 16, 0, size_t(left)) : nullptr;
      if (!next) {
        k = pairCount;
        break;
      }
      // Keep the pairing: resume at the pair that holds the empty byte.
      k = int((static_cast<const uint8_t*>(next) - dst) >> 1);
      continue;
    }
    uint8_t colours[16];
    for (int j = 0; j < 8; ++j) std::memcpy(colours + 2 * j, pairs[src[k + j]], 2);
    Store16(d8, d | (Load16(colours) & empty));
    k += 8;
  }
  for (; k < pairCount; ++k) {
    uint8_t* d8 = dst + 2 * k;
    if (!d8[0]) d8[0] = pairs[src[k]][0];
    if (!d8[1]) d8[1] = pairs[src[k]][1];
  }
  if (n & 1) {
    uint8_t* d8 = dst + 2 * pairCount;
    if (!*d8) *d8 = pairs[src[pairCount]][0];
  }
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
  const int n = colLast - colFirst + 1;
  const int column = colFirst - cx;
  const uint8_t (*pairs)[2] = nibbles ? PairTableFor(cel.palette % MaxPaletteFiles) : nullptr;

  int band = (rowFirst - f.y) / f.rowsPerBand;
  int bandRow = (rowFirst - f.y) % f.rowsPerBand;
  const uint8_t* src = pixels + size_t(rowFirst - cy) * rowBytes;
  for (int py = rowFirst; py <= rowLast; ++py, src += rowBytes) {
    uint8_t* dst = ScratchBuffers[band] + bandRow * f.width + (colFirst - f.x);
    if (nibbles)
      MergeRow4(dst, src, column, n, pairs);
    else
      MergeRow8(dst, src + column, n);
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
  const Frame f{x, y, width, height, x + width - 1, y + height - 1, rows};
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
