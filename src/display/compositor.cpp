// RedrawRect: the one way a change of the scene reaches the screen. The
// rectangle is recomposed from the cels of the current set, front to back,
// straight into the screen's image where it lies on it, else into the
// scratch buffers and then copied onto the screen.
//
// Each row of the rectangle keeps a bit per pixel that is drawn already,
// and each cel an opacity mask, a bit per pixel whose colour is not 0
// (compositor_masks.h). A cel row shows where its mask meets the row's
// clear bits: only those pixels are read from its bytes and written, once,
// so hidden parts of back cels cost a few word operations per 64 pixels.
// What no cel covers is written last, 0 or the border colour.
//
// That bookkeeping pays only in deep scenes. Where the cels meeting the
// rectangle cover it about three times or less, they are painted back to
// front instead over cleared rows, each block of a cel row straight over
// the one behind: the same pixels, since a colour 0 is transparent either
// way.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "display/compositor_blocks.h"
#include "display/compositor_masks.h"
#include "display/display_internal.h"
#include "display/store_view.h"
#include "platform/ems.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

namespace {

using namespace compositor;

// The rectangle being composed. A row of it is seen as blocks of 16 bytes
// when cels are painted back to front, and as words of 64 coverage bits
// (the bits past its last column set) when they are composed front to back.
struct Frame {
  int x, y, width, height, right, bottom;
  uint8_t** row;  // per row: where its bytes are composed
  bool paint;     // back to front, over cleared rows
  // Bit k of word j of a row is set once column 64 j + k is drawn; the
  // words are kept by column, word j of every row one after the other.
  int words;          // per row
  uint64_t* covered;  // words * height
  long wordsLeft;     // words with a bit still clear
  Show* shows;        // per row: what a cel shows in the word column at hand
};

// What the rows of one cel painted back to front do to rectangle columns
// [first, last]: the blocks they touch and the lanes of each block that
// belong to the cel (all of them but in the two end blocks).
struct RowSpan {
  int firstBlock, lastBlock;
  int shortBlock;      // the row's last block when it is touched and short, else -1
  const Vec16* lanes;  // per touched block, from firstBlock on
};

RowSpan SpanOf(const Frame& f, int first, int last) {
  static std::vector<Vec16> lanes;
  RowSpan s;
  s.firstBlock = first >> 4;
  s.lastBlock = last >> 4;
  s.shortBlock = f.width % 16 && s.lastBlock == f.width / 16 ? s.lastBlock : -1;
  lanes.assign(size_t(s.lastBlock - s.firstBlock + 1), Splat16(0xFF));
  lanes.front() = LaneRange(first & 15, 15);
  lanes.back() &= LaneRange(0, last & 15);
  s.lanes = lanes.data();
  return s;
}

// One cel row painted over what lies behind it. `at` is the offset of the
// cel byte that holds the pixel under rectangle column 0 (outside the cel
// more often than not: only the offsets of the blocks it touches are ever
// read).
template <Pixels kind>
void PaintCelRow(uint8_t* dst, int width, const CelBytes& cel, long at, const RowSpan& s) {
  constexpr int bytesPerBlock = kind == Pixels::Bytes || kind == Pixels::OffsetBytes ? 16 : 8;
  auto paint = [&](int b) {
    const Vec16 c = BlockColours<kind>(cel, at + long(b) * bytesPerBlock) & s.lanes[b - s.firstBlock];
    if (b == s.shortBlock)
      PaintShortBlock(dst + b * 16, width - b * 16, c);
    else
      PaintBlock(dst + b * 16, c);
  };
  paint(s.firstBlock);
  if (s.lastBlock == s.firstBlock) return;
  // The blocks between the two ends belong to the cel in all their lanes
  // and are never short; when their bytes all lie in the store, they are
  // painted without a mask or a bounds test, which is most of a row.
  const int first = s.firstBlock + 1, last = s.lastBlock - 1;
  if (first <= last && (unsigned long)(at + long(first) * bytesPerBlock) < cel.wholeLoads &&
      (unsigned long)(at + long(last) * bytesPerBlock) < cel.wholeLoads) {
    const uint8_t* const bytes = cel.bytes + at;
    for (int b = first; b <= last; ++b)
      PaintBlock(dst + b * 16, ColoursOf<kind>(Load16(bytes + long(b) * bytesPerBlock), cel));
  } else {
    for (int b = first; b <= last; ++b) paint(b);
  }
  paint(s.lastBlock);
}

template <Pixels kind>
void PaintCelRows(const Frame& f, const CelBytes& cel, long at, long rowBytes, int rowFirst,
                  int rowLast, const RowSpan& span) {
  for (int r = rowFirst; r <= rowLast; ++r)
    PaintCelRow<kind>(f.row[r], f.width, cel, at + (r - rowFirst) * rowBytes, span);
}

// A cel composed front to back: where it meets the rectangle, and its mask.
struct CelPlace {
  const uint8_t* bytes;  // its row 0
  long rowBytes;
  int shift;             // the rectangle column of its column 0
  int celRow;            // its row under rectangle row 0
  int firstWord, lastWord, rowFirst, rowLast;
  const CelBytes* cel;
  const CelMask* mask;
};

// The rows [p.rowFirst, p.rowLast] of the rectangle that a cel covers,
// front to back, one word column at a time: each row takes the cel's
// pixels where it is still clear.
template <bool nibbles>
void ComposeCelColumns(Frame& f, const CelPlace& p) {
  const int n = p.rowLast - p.rowFirst + 1;
  for (int w = p.firstWord; w <= p.lastWord; ++w) {
    const int column = w * 64 - p.shift;
    uint64_t* const covered = f.covered + size_t(w) * size_t(f.height) + size_t(p.rowFirst);
    const int celRow = p.celRow + p.rowFirst;
    const int shown = ShowWords(p.mask->Column(column >> 6) + celRow, p.mask->Column((column >> 6) + 1) + celRow,
                                column & 63, covered, f.shows, n);
    for (int s = 0; s < shown; ++s) {
      uint64_t show = f.shows[s].bits;
      const int k = f.shows[s].row;
      f.wordsLeft -= covered[k] == ~0ull;
      const uint8_t* const src = p.bytes + (celRow + k) * p.rowBytes;
      uint8_t* const dst = f.row[p.rowFirst + k] + w * 64;
      const uint8_t* const dstEnd = f.row[p.rowFirst + k] + f.width;
      // Each run of set bits is one piece of the cel row to draw.
      while (show) {
        const int first = std::countr_zero(show);
        const int count = std::countr_zero(~(show >> first));
        DrawPiece<nibbles>(dst + first, dstEnd, src, column + first, count, *p.cel);
        show &= show + (show & -show);
      }
    }
  }
}

// The masks of the cels by their place in the cel table.
std::vector<CelMask> Masks;

const CelMask& MaskOf(int index, const CelBytes& source, const StoreView& store, int width, int rows,
                      int bitsPerPixel, uint8_t colourBase) {
  if (Masks.size() <= size_t(index)) Masks.resize(size_t(index) + 1);
  CelMask& m = Masks[size_t(index)];
  const size_t bytes = size_t(rows) * size_t(bitsPerPixel == 4 ? (width + 1) / 2 : width);
  const bool same = m.built && m.bytes == source.bytes && m.width == width && m.rows == rows &&
                    m.bitsPerPixel == bitsPerPixel && m.colourBase == colourBase &&
                    (index == 0 ? m.copy.size() == bytes && std::memcmp(m.copy.data(), source.bytes, bytes) == 0
                                : m.storeWrites == store.writes);
  if (same) return m;
  BuildMask(m, source, width, rows, bitsPerPixel, colourBase);
  m.bytes = source.bytes;
  m.storeWrites = store.writes;
  if (index == 0) m.copy.assign(source.bytes, source.bytes + bytes);
  return m;
}

void ComposeCel(Frame& f, const StoreView& store, int index) {
  const CelRecord& cel = CelTable[index];
  if (!((cel.sets >> CurrentSet) & 1) || cel.object >= ObjectCount) return;
  const ObjectRecord& obj = ObjectTable[cel.object];
  const uint16_t cx = uint16_t(obj.x[CurrentSet] + cel.xOffset);
  const uint16_t cy = uint16_t(obj.y[CurrentSet] + cel.yOffset);
  if (!BoxMeets(cx, cy, cel.width, cel.height, f.x, f.y, f.right, f.bottom)) return;

  // Cels of 32 bits per pixel exist only in sets shown on the true-colour
  // screen; this screen has no colours for them.
  if (cel.bitsPerPixel != 4 && cel.bitsPerPixel != 8) return;
  const bool nibbles = cel.bitsPerPixel == 4;
  const long rowBytes = nibbles ? (cel.width + 1L) / 2 : cel.width;
  if (rowBytes == 0) return;
  // The store keeps every pixel as its file has it; the palette file's
  // place among the merged colours is added here, for both depths.
  const uint8_t colourBase = uint8_t(PaletteBase[cel.palette % MaxPaletteFiles] - 1);
  CelBytes source;
  if (index == 0) {
    source = CelBytesAt(PanelImage + 4, long(sizeof PanelImage - 4), colourBase);
  } else {
    const size_t start = size_t(cel.storePage) * EmmPageBytes + cel.storeOffset;
    if (!store.bytes || start >= store.size) return;
    source = CelBytesAt(store.bytes + start, long(store.size - start), colourBase);
  }
  // A cel whose bytes run past the store shows only its complete rows.
  const int rowsPresent = int(std::min<long>(source.size / rowBytes, cel.height));

  const int colFirst = std::max<int>(f.x, cx);
  const int colLast = std::min<int>(f.right, cx + cel.width - 1);
  const int rowFirst = std::max<int>(f.y, cy);
  const int rowLast = std::min<int>({f.bottom, cy + cel.height - 1, cy + rowsPresent - 1});
  if (colFirst > colLast || rowFirst > rowLast) return;
  const int r0 = rowFirst - f.y, r1 = rowLast - f.y;

  if (!f.paint) {
    const CelPlace p{source.bytes, rowBytes, cx - f.x, f.y - cy, (colFirst - f.x) >> 6, (colLast - f.x) >> 6, r0, r1,
                     &source, &MaskOf(index, source, store, cel.width, rowsPresent, cel.bitsPerPixel, colourBase)};
    if (nibbles)
      ComposeCelColumns<true>(f, p);
    else
      ComposeCelColumns<false>(f, p);
    return;
  }

  const RowSpan span = SpanOf(f, colFirst - f.x, colLast - f.x);
  // The cel column under rectangle column 0, and the byte that holds it in
  // the first row drawn (>> rounds down for a cel right of the rectangle's
  // start, so the odd/even test stays right too).
  const int column = f.x - cx;
  const long rowAt = long(rowFirst - cy) * rowBytes;
  if (!nibbles && colourBase == 0)
    PaintCelRows<Pixels::Bytes>(f, source, rowAt + column, rowBytes, r0, r1, span);
  else if (!nibbles)
    PaintCelRows<Pixels::OffsetBytes>(f, source, rowAt + column, rowBytes, r0, r1, span);
  else if (column & 1)
    PaintCelRows<Pixels::NibblesOdd>(f, source, rowAt + (column >> 1), rowBytes, r0, r1, span);
  else
    PaintCelRows<Pixels::Nibbles>(f, source, rowAt + (column >> 1), rowBytes, r0, r1, span);
}

// How many times over the rectangle the cels of the current set that meet
// it would cover it, at most, below which painting back to front is the
// cheaper way.
constexpr long PaintingDepth = 3;

long CelAreaMeeting(const Frame& f) {
  long area = 0;
  for (int i = 0; i < CelCount; ++i) {
    const CelRecord& cel = CelTable[i];
    if (!((cel.sets >> CurrentSet) & 1) || cel.object >= ObjectCount) continue;
    const ObjectRecord& obj = ObjectTable[cel.object];
    const int cx = int16_t(obj.x[CurrentSet] + cel.xOffset);
    const int cy = int16_t(obj.y[CurrentSet] + cel.yOffset);
    const long w = std::min(f.right, cx + cel.width - 1) - std::max(f.x, cx) + 1;
    const long h = std::min(f.bottom, cy + cel.height - 1) - std::max(f.y, cy) + 1;
    if (w > 0 && h > 0) area += w * h;
  }
  return area;
}

std::vector<uint64_t> Coverage;
std::vector<Show> Shows;

// The rows above the play area are the panel strip: what no cel covers
// there shows the border colour, elsewhere 0.
uint8_t EmptyColour(const Frame& f, int r) { return f.y + r < ViewOrigin.y ? uint8_t(BorderColour) : 0; }

// Front to back: every row starts clear, and what is still clear when the
// cels are done takes the empty colour.
void ComposeFrontToBack(Frame& f, const StoreView& store) {
  f.words = (f.width + 63) / 64;
  Coverage.assign(size_t(f.height) * size_t(f.words), 0);
  Shows.resize(size_t(f.height));
  f.covered = Coverage.data();
  f.shows = Shows.data();
  f.wordsLeft = long(f.height) * f.words;
  // The columns past the last one count as drawn.
  if (f.width % 64)
    std::fill_n(f.covered + size_t(f.words - 1) * size_t(f.height), f.height, ~0ull << (f.width % 64));
  if (CelTable && ObjectTable && CurrentSet < MaxSets)
    for (int i = 0; i < CelCount && f.wordsLeft > 0; ++i) ComposeCel(f, store, i);
  for (int w = 0; w < f.words && f.wordsLeft > 0; ++w)
    for (int r = 0; r < f.height; ++r) {
      uint64_t clear = ~f.covered[size_t(w) * size_t(f.height) + size_t(r)];
      if (!clear) continue;
      const uint8_t empty = EmptyColour(f, r);
      for (; clear; clear &= clear + (clear & -clear)) {
        const int first = std::countr_zero(clear);
        std::memset(f.row[r] + w * 64 + first, empty, size_t(std::countr_zero(~(clear >> first))));
      }
    }
}

// Back to front over cleared rows; then the panel strip's empty pixels
// take the border colour.
void PaintBackToFront(Frame& f, const StoreView& store) {
  for (int r = 0; r < f.height; ++r) std::memset(f.row[r], 0, size_t(f.width));
  if (CelTable && ObjectTable && CurrentSet < MaxSets)
    for (int i = CelCount - 1; i >= 0; --i) ComposeCel(f, store, i);
  for (int r = 0; r < f.height && EmptyColour(f, r); ++r) {
    const uint8_t border = EmptyColour(f, r);
    uint8_t* row = f.row[r];
    for (int k = 0; k < f.width; ++k) row[k] = row[k] ? row[k] : border;
  }
}

void ComposeFrame(Frame& f) {
  const StoreView store = CurrentStore();
  f.paint = !(CelTable && ObjectTable && CurrentSet < MaxSets) ||
            CelAreaMeeting(f) <= PaintingDepth * long(f.width) * f.height;
  if (f.paint)
    PaintBackToFront(f, store);
  else
    ComposeFrontToBack(f, store);
}

std::vector<uint8_t*> RowStarts;

// A rectangle that lies on the screen's image is composed where it is
// shown, which spares the copy: the screen is only looked at between
// redraws, and the cursor is lifted first. One that the scratch buffers
// could not hold at once still goes through them in pieces.
bool ComposeInPlace(int x, int y, int width, int height) {
  const int sx = x - ScrollOffset.x, sy = y - ScrollOffset.y;
  if ((height - 1) / (ScratchBufferBytes / width) + 1 > ScratchBufferCount) return false;
  if (!ScreenImage || sx < 0 || sy < 0 || sx + width > std::min<int>(ScreenWidth, GraphicsLineBytes) ||
      sy + height > std::min<int>(ScreenHeight, GraphicsLines))
    return false;
  HideCursor();
  RowStarts.resize(size_t(height));
  for (int r = 0; r < height; ++r) RowStarts[size_t(r)] = ScreenImage + long(sy + r) * GraphicsLineBytes + sx;
  Frame f{x, y, width, height, x + width - 1, y + height - 1, RowStarts.data(), false, 0, nullptr, 0, nullptr};
  ComposeFrame(f);
  GraphicsChanged(sx, sy, sx + width - 1, sy + height - 1);
  return true;
}

// Steps from the band layout on, for a rectangle that is already clipped
// and widened; splits itself when the scratch buffers are too few.
void ComposeAndShow(int x, int y, int width, int height) {
  const int rows = ScratchBufferBytes / width;
  const int bands = (height - 1) / rows + 1;
  if (bands > ScratchBufferCount) {
    // The cut lies one row short of what the buffers hold.
    const int cut = rows * ScratchBufferCount - 1;
    ComposeAndShow(x, y, width, cut);
    ComposeAndShow(x, y + cut, width, height - cut);
    return;
  }
  RowStarts.resize(size_t(height));
  for (int r = 0; r < height; ++r) RowStarts[size_t(r)] = ScratchBuffers[r / rows] + (r % rows) * width;
  Frame f{x, y, width, height, x + width - 1, y + height - 1, RowStarts.data(), false, 0, nullptr, 0, nullptr};
  ComposeFrame(f);

  HideCursor();
  const int sx = ScrollOffset.x, sy = ScrollOffset.y;
  // Widening can reach past the right edge of the screen (a play area 637
  // or 638 pixels wide); those columns would land at the start of the next
  // line, so the rows are cut there, as the cursor box is.
  const int cut = std::max(0, f.right - sx - (ScreenWidth - 1));
  for (int b = 0; b < bands; ++b) {
    const int top = y + b * rows;
    const int last = b == bands - 1 ? f.bottom : top + rows - 1;
    if (cut == 0) {
      PutScreenRect(x - sx, top - sy, f.right - sx, last - sy, ScratchBuffers[b]);
      continue;
    }
    for (int row = top; row <= last; ++row)
      PutScreenRect(x - sx, row - sy, f.right - cut - sx, row - sy,
                    ScratchBuffers[b] + (row - top) * width);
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
  if (SceneDepth == 32) {
    ComposeTrueColour(x, y, width, height);
    // It composes straight into the screen where it can, which no screen
    // writer sees: the window is told here.
    GraphicsChanged(x - sx, y - sy, x - sx + width - 1, y - sy + height - 1);
  } else if (!ComposeInPlace(x, y, width, height)) {
    ComposeAndShow(x, y, width, height);
  }
}
