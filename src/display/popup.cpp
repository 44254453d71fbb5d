// Pop-up windows: the screen under a pop-up is saved in chunks of whole
// rows (scratch buffers first, then 64 KB chunks of expanded memory, the
// last chunk always in the next scratch buffer) and put back byte for byte
// when it closes. Also the plain fills the pop-ups are drawn with.
#include <cstring>

#include "display/display_internal.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"

namespace {

// One more chunk of expanded memory for the pop-up; false when the manager
// refuses. The window then shows pages the pop-up does not own (quite
// possibly cel pixels of the store), so nothing may be written into it.
bool MapNextEmsChunk() {
  if (PopupHandle == NoPopupHandle) {
    const uint16_t handle = EmsAllocate(4);
    if (handle > EmsLastHandle) return false;
    PopupHandle = handle;
  } else if (EmsGrow(PopupHandle, 4) != EmsGrown) {
    return false;
  }
  return EmsMapWindow(PopupHandle, uint16_t(4 * PopupEmsChunks),
                      uint16_t(4 * (PopupEmsChunks + 1))) == EmsMapped;
}

// Clips a run of one screen row to the image block; false when nothing of
// it is left.
bool ClipRun(long& offset, long& count) {
  long end = offset + count;
  if (offset < 0) offset = 0;
  if (end > ScreenImageBytes()) end = ScreenImageBytes();
  count = end - offset;
  return count > 0 && ScreenImage;
}

void FillRun(int x1, int x2, int y, int colour) {
  long offset = long(y) * GraphicsLineBytes + x1;
  long count = long(x2) - x1 + 1;
  if (!ClipRun(offset, count)) return;
  if (SceneDepth != 32) {
    std::memset(ScreenImage + offset, uint8_t(colour), size_t(count));
    return;
  }
  const uint8_t* c = ScreenPaletteRgb[colour & 0xFF];
  const uint32_t pixel = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
  for (long k = 0; k < count; ++k) ScreenImage32[offset + k] = pixel;
}

// Bytes one screen pixel takes in a pop-up's save.
int PixelBytes() { return SceneDepth == 32 ? 4 : 1; }

// The rows [y1, y2] of columns [x1, x2] into memory and back, at the
// screen's depth.
void SaveRows(int x1, int y1, int x2, int y2, uint8_t* into) {
  if (SceneDepth == 32)
    GetScreenRect32(x1, y1, x2, y2, reinterpret_cast<uint32_t*>(into));
  else
    GetScreenRect(x1, y1, x2, y2, into);
}

void RestoreRows(int x1, int y1, int x2, int y2, const uint8_t* from) {
  if (SceneDepth == 32)
    PutScreenRect32(x1, y1, x2, y2, reinterpret_cast<const uint32_t*>(from));
  else
    PutScreenRect(x1, y1, x2, y2, from);
}

}  // namespace

int32_t PopupBytes(int16_t w, int16_t h) { return int32_t((w + 3) & ~3) * h * PixelBytes(); }

void OpenPopup(int x1, int y1, int x2, int y2) {
  const int w = x2 - x1 + 1;
  PopupBufferChunks = 0;
  PopupEmsChunks = 0;
  PopupUnsavedRows = 0;
  HideCursor();
  if (w <= 0 || y2 < y1 || ScratchBufferCount <= 0) {
    PopupUnsavedY = int16_t(y1);
    PopupUnsavedRows = int16_t(y2 >= y1 ? y2 - y1 + 1 : 0);
    if (w > 1 && y2 > y1) DrawFramedBox(x1, y1, x2, y2, TextForeground, TextBackground);
    return;
  }
  const int rows = ScratchBufferBytes / (w * PixelBytes());
  int y = y1;
  bool emsRefused = false;
  while (PopupBytes(int16_t(w), int16_t(y2 - y + 1)) > ScratchBufferBytes) {
    if (PopupBufferChunks < ScratchBufferCount - 1) {
      SaveRows(x1, y, x2, y + rows - 1, ScratchBuffers[PopupBufferChunks]);
      ++PopupBufferChunks;
    } else if (!emsRefused && MapNextEmsChunk()) {
      SaveRows(x1, y, x2, y + rows - 1, EmsWindow());
      ++PopupEmsChunks;
    } else {
      // Not saved: ClosePopup recomposes these rows from the scene.
      if (!emsRefused) PopupUnsavedY = int16_t(y);
      emsRefused = true;
      PopupUnsavedRows = int16_t(PopupUnsavedRows + rows);
    }
    y += rows;
  }
  SaveRows(x1, y, x2, y2, ScratchBuffers[PopupBufferChunks]);
  ++PopupBufferChunks;
  DrawFramedBox(x1, y1, x2, y2, TextForeground, TextBackground);
}

void ClosePopup(int x1, int y1, int x2, int y2) {
  const int w = x2 - x1 + 1;
  HideCursor();
  if (w > 0 && y2 >= y1 && PopupBufferChunks > 0) {
    const int rows = ScratchBufferBytes / (w * PixelBytes());
    int y = y1;
    for (int k = 0; k <= PopupBufferChunks + PopupEmsChunks - 2; ++k) {
      const uint8_t* source = nullptr;
      if (k < PopupBufferChunks - 1) {
        source = ScratchBuffers[k];
      } else if (EmsMapWindow(PopupHandle, uint16_t(4 * (k - PopupBufferChunks + 1)),
                              uint16_t(4 * PopupEmsChunks)) == EmsMapped) {
        source = EmsWindow();
      }
      if (source) RestoreRows(x1, y, x2, y + rows - 1, source);
      y += rows;
    }
    y += PopupUnsavedRows;
    RestoreRows(x1, y, x2, y2, ScratchBuffers[PopupBufferChunks - 1]);
  }
  if (PopupEmsChunks != 0 || PopupHandle != NoPopupHandle) {
    EmsRelease(PopupHandle);
    PopupHandle = NoPopupHandle;
    PopupEmsAvailable = 0;
    PopupEmsChunks = 0;
  }
  // The scratch buffers are free again, so what could not be saved can be
  // composed afresh.
  if (PopupUnsavedRows > 0) {
    RedrawRect(int16_t(x1 + ScrollOffset.x), int16_t(PopupUnsavedY + ScrollOffset.y),
               int16_t(w), PopupUnsavedRows);
    PopupUnsavedRows = 0;
  }
}

void FillScreenRect(int x1, int y1, int x2, int y2, int colour) {
  if (x2 < x1) return;
  for (int y = y1; y <= y2; ++y) FillRun(x1, x2, y, colour);
  GraphicsChanged(x1, y1, x2, y2);
}

void DrawFramedBox(int x1, int y1, int x2, int y2, int border, int fill) {
  if (x2 < x1 || y2 < y1) return;
  for (int y = y1; y <= y2; ++y) {
    if (y == y1 || y == y2) {
      FillRun(x1, x2, y, border);
      continue;
    }
    FillRun(x1, x1, y, border);
    if (x2 > x1) {
      FillRun(x1 + 1, x2 - 1, y, fill);
      FillRun(x2, x2, y, border);
    }
  }
  GraphicsChanged(x1, y1, x2, y2);
}
