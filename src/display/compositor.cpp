// RedrawRect: the one way a change of the scene reaches the screen. The
// rectangle is recomposed from the cels of the current set, front to back,
// into the scratch buffers and then copied onto the screen.
//
// Scratch byte 0 means "nothing has covered this pixel yet", so every byte
// is written at most once and the frontmost opaque pixel wins. Each row of
// the rectangle keeps a bit per 16-byte block that has no 0 left; a cel row
// visits only the blocks whose bit is clear, so hidden parts of back cels
// cost a test of a few bits and nothing else.
//
// That bookkeeping pays only in deep scenes. Where the cels meeting the
// rectangle cover it about three times or less, they are painted back to
// front instead, each block of a cel row straight over the one behind: the
// same pixels, since a colour 0 is transparent either way.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "display/compositor_blocks.h"
#include "display/display_internal.h"
#include "display/store_view.h"
#include "platform/ems.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

namespace {

using namespace compositor;

// The rectangle being composed and the layout of its bands. A row of the
// rectangle is seen as blocks of 16 scratch bytes; blocks past the 64th
// (only in rows wider than any screen) have no coverage bit and are always
// looked at.
struct Frame {
  int x, y, width, height, right, bottom;
  uint64_t* full;  // per row: bit b set when block b has no 0 left
  uint8_t** row;   // per row: its bytes in the scratch buffer of its band
  bool paint;      // back to front, without coverage
};

// Bits first to last of a word, 0 <= first <= last <= 63.
uint64_t RangeBits(int first, int last) { return ~0ull << first & ~0ull >> (63 - last); }

// What the rows of one cel do to rectangle columns [first, last]: the
// blocks they touch and the lanes of each block that belong to the cel
// (all of them but in the two end blocks).
struct RowSpan {
  int firstBlock, lastBlock;
  uint64_t bits;       // the touched blocks that have a coverage bit
  int shortBlock;      // the row's last block when it is touched and short, else -1
  uint64_t shortBit;   // its coverage bit, if it has one
  bool beyondBits;     // touches blocks past the 64th
  const Vec16* lanes;  // per touched block, from firstBlock on
};

RowSpan SpanOf(const Frame& f, int first, int last) {
  static std::vector<Vec16> lanes;
  RowSpan s;
  s.firstBlock = first >> 4;
  s.lastBlock = last >> 4;
  s.bits = s.firstBlock < 64 ? RangeBits(s.firstBlock, std::min(s.lastBlock, 63)) : 0;
  s.shortBlock = f.width % 16 && s.lastBlock == f.width / 16 ? s.lastBlock : -1;
  s.shortBit = s.shortBlock >= 0 && s.shortBlock < 64 ? 1ull << s.shortBlock : 0;
  s.beyondBits = s.lastBlock >= 64;
  lanes.assign(size_t(s.lastBlock - s.firstBlock + 1), Splat16(0xFF));
  lanes.front() = LaneRange(first & 15, 15);
  lanes.back() &= LaneRange(0, last & 15);
  s.lanes = lanes.data();
  return s;
}

// One cel row. `at` is the offset of the cel byte that holds the pixel
// under rectangle column 0 (outside the cel more often than not: only the
// offsets of the blocks it touches are ever read).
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
void MergeCelRow(uint8_t* dst, int width, uint64_t& full, const CelBytes& cel, long at,
                 const RowSpan& s) {
  constexpr int bytesPerBlock = kind == Pixels::Bytes || kind == Pixels::OffsetBytes ? 16 : 8;
  auto colours = [&](int b) {
    return BlockColours<kind>(cel, at + long(b) * bytesPerBlock) & s.lanes[b - s.firstBlock];
  };
  // The blocks with a coverage bit are visited only while they hold a 0;
  // blocks past the 64th always.
  uint64_t todo = s.bits & ~full, covered = 0;
  if (todo & s.shortBit) {
    todo &= ~s.shortBit;
    if (MergeShortBlock(dst + s.shortBlock * 16, width - s.shortBlock * 16, colours(s.shortBlock)))
      covered = s.shortBit;
  }
  while (todo) {
    const int b = std::countr_zero(todo);
    todo &= todo - 1;
    covered |= uint64_t(MergeBlock(dst + b * 16, colours(b))) << b;
  }
  full |= covered;
  if (!s.beyondBits) return;
  for (int b = std::max(64, s.firstBlock); b <= s.lastBlock; ++b) {
    if (b == s.shortBlock)
      MergeShortBlock(dst + b * 16, width - b * 16, colours(b));
    else
      MergeBlock(dst + b * 16, colours(b));
  }
}

// The rows [rowFirst, rowLast] of the rectangle that a cel covers.
template <Pixels kind>
void MergeCelRows(const Frame& f, const CelBytes& cel, long at, long rowBytes, int rowFirst,
                  int rowLast, const RowSpan& span) {
  if (f.paint) {
    for (int r = rowFirst; r <= rowLast; ++r)
      PaintCelRow<kind>(f.row[r], f.width, cel, at + (r - rowFirst) * rowBytes, span);
    return;
  }
  // Most rows of a back cel are hidden already. They are sorted out first,
  // without a branch per row: whether a row has work is what no predictor
  // can guess.
  static std::vector<int> workRows;
  workRows.resize(size_t(rowLast - rowFirst + 1));
  int* const rows = workRows.data();
  int n = 0;
  if (span.beyondBits) {
    for (int r = rowFirst; r <= rowLast; ++r) rows[n++] = r;
  } else {
    for (int r = rowFirst; r <= rowLast; ++r) {
      rows[n] = r;
      n += (span.bits & ~f.full[r]) != 0;
    }
  }
  for (int k = 0; k < n; ++k) {
    const int r = rows[k];
    MergeCelRow<kind>(f.row[r], f.width, f.full[r], cel, at + (r - rowFirst) * rowBytes, span);
  }
}

void ComposeCel(const Frame& f, const StoreView& store, int index) {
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
  const RowSpan span = SpanOf(f, colFirst - f.x, colLast - f.x);

  // The cel column under rectangle column 0, and the byte that holds it in
  // the first row drawn (>> rounds down for a cel right of the rectangle's
  // start, so the odd/even test stays right too).
  const int column = f.x - cx;
  const long rowAt = long(rowFirst - cy) * rowBytes;
  const int r0 = rowFirst - f.y, r1 = rowLast - f.y;
  if (!nibbles && colourBase == 0)
    MergeCelRows<Pixels::Bytes>(f, source, rowAt + column, rowBytes, r0, r1, span);
  else if (!nibbles)
    MergeCelRows<Pixels::OffsetBytes>(f, source, rowAt + column, rowBytes, r0, r1, span);
  else if (column & 1)
    MergeCelRows<Pixels::NibblesOdd>(f, source, rowAt + (column >> 1), rowBytes, r0, r1, span);
  else
    MergeCelRows<Pixels::Nibbles>(f, source, rowAt + (column >> 1), rowBytes, r0, r1, span);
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

// The rows above the play area are the panel strip: what no cel covers
// there shows the border colour.
void FillPanelStrip(const Frame& f) {
  if (f.y >= ViewOrigin.y) return;
  const int last = std::min<int>(f.bottom, ViewOrigin.y - 1);
  const Vec16 border = Splat16(uint8_t(BorderColour));
  const int blocks = (f.width + 15) / 16;
  for (int py = f.y; py <= last; ++py) {
    uint8_t* row = f.row[py - f.y];
    const uint64_t full = f.full[py - f.y];
    for (int b = 0; b < blocks; ++b) {
      if (b < 64 && ((full >> b) & 1)) continue;
      if (b * 16 + 16 > f.width)
        MergeShortBlock(row + b * 16, f.width - b * 16, border);
      else
        MergeBlock(row + b * 16, border);
    }
  }
}

// The cels over a frame whose rows are cleared, then the panel strip.
void ComposeFrame(Frame& f) {
  if (CelTable && ObjectTable && CurrentSet < MaxSets) {
    const StoreView store = CurrentStore();
    f.paint = CelAreaMeeting(f) <= PaintingDepth * long(f.width) * f.height;
    if (f.paint)
      for (int i = CelCount - 1; i >= 0; --i) ComposeCel(f, store, i);
    else
      for (int i = 0; i < CelCount; ++i) ComposeCel(f, store, i);
  }
  FillPanelStrip(f);
}

std::vector<uint64_t> Coverage;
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
  Coverage.assign(size_t(height), 0);
  RowStarts.resize(size_t(height));
  for (int r = 0; r < height; ++r) {
    RowStarts[size_t(r)] = ScreenImage + long(sy + r) * GraphicsLineBytes + sx;
    std::memset(RowStarts[size_t(r)], 0, size_t(width));
  }
  Frame f{x, y, width, height, x + width - 1, y + height - 1, Coverage.data(), RowStarts.data(), false};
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
  Coverage.assign(size_t(height), 0);
  RowStarts.resize(size_t(height));
  for (int r = 0; r < height; ++r) RowStarts[size_t(r)] = ScratchBuffers[r / rows] + (r % rows) * width;
  Frame f{x, y, width, height, x + width - 1, y + height - 1, Coverage.data(), RowStarts.data(), false};
  // Only the rows of the rectangle are cleared: a small rectangle would
  // otherwise pay for a whole band of 65000 bytes, and the rows below it
  // are never read.
  for (int b = 0; b < bands; ++b) {
    const int bandRows = b == bands - 1 ? height - b * rows : rows;
    std::memset(ScratchBuffers[b], 0, size_t(width) * bandRows);
  }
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
