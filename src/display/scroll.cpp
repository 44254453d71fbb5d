// Scrolling a play area larger than the screen: each 16-pixel step moves
// the visible picture with a screen-to-screen copy and recomposes only the
// strip that was uncovered. The panel stays at its screen place.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fkiss/fkiss.h"

#include "display/display_internal.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

namespace {

bool OptionL() { return (ModeFlags & ModeScrollNeedsLeft) != 0; }

bool PanelExists() { return CelTable && ObjectTable && CelCount > 0 && ObjectCount > 0; }

void RedrawPanelArea() {
  RedrawRect(ObjectTable[0].x[0], ObjectTable[0].y[0], int16_t(CelTable[0].width),
             int16_t(CelTable[0].height));
}

// One step's offset change, before clamping; also moves the pointer one
// pixel back from the edge, even when no step is possible.
void StepFor(ScrollDirection direction, int& dx, int& dy) {
  int16_t px, py;
  GetPointer(px, py);
  switch (direction) {
    case ScrollLeft:
      if (ScrollOffset.x > 0) dx = -16;
      px = int16_t(PointerRange.minX + 1);
      break;
    case ScrollRight:
      if (ViewEnd.x + ScrollOffset.x < SetWidth - 1) dx = 16;
      px = int16_t(PointerRange.maxX - 1);
      break;
    case ScrollUp:
      if (ScrollOffset.y > 0) dy = -16;
      py = int16_t(PointerRange.minY + 1);
      break;
    case ScrollDown:
      if (ViewEnd.y + ScrollOffset.y < SetHeight - 1) dy = 16;
      py = int16_t(PointerRange.maxY - 1);
      break;
    default:
      break;
  }
  SetPointer(px, py);
}

void ClampStep(int& dx, int& dy) {
  if (ScrollOffset.x + dx < 0) dx = -ScrollOffset.x;
  if (ScrollOffset.y + dy < 0) dy = -ScrollOffset.y;
  if (uint16_t(ViewEnd.x + ScrollOffset.x + dx) >= uint16_t(ViewOrigin.x + SetWidth))
    dx = ViewOrigin.x + SetWidth - 1 - (ViewEnd.x + ScrollOffset.x);
  if (uint16_t(ViewEnd.y + ScrollOffset.y + dy) >= uint16_t(ViewOrigin.y + SetHeight))
    dy = ViewOrigin.y + SetHeight - 1 - (ViewEnd.y + ScrollOffset.y);
}

void MovePicture(ScrollDirection direction, int dx, int dy) {
  const ScreenPoint o = ViewOrigin, e = ViewEnd;
  const int l = o.x + ScrollOffset.x, r = e.x + ScrollOffset.x;
  const int t = o.y + ScrollOffset.y, b = e.y + ScrollOffset.y;
  switch (direction) {
    case ScrollDown:
      CopyScreenRect(o.x, o.y + dy, e.x, e.y, o.x, o.y);
      RedrawRect(int16_t(l), int16_t(b - dy), int16_t(r - l + 1), int16_t(dy + 1));
      break;
    case ScrollRight:
      CopyScreenRect(o.x + dx, o.y + dy, e.x, e.y, o.x, o.y);
      RedrawRect(int16_t(r - dx), int16_t(t), int16_t(dx + 1), int16_t(b - t + 1));
      break;
    case ScrollUp:
      CopyScreenRect(o.x, o.y, e.x + dx, e.y + dy, o.x - dx, o.y - dy);
      RedrawRect(int16_t(l), int16_t(t), int16_t(r - l + 1), int16_t(1 - dy));
      break;
    case ScrollLeft:
      CopyScreenRect(o.x, o.y, e.x + dx, e.y + dy, o.x - dx, o.y - dy);
      RedrawRect(int16_t(l), int16_t(t), int16_t(1 - dx), int16_t(b - t + 1));
      break;
    default:
      break;
  }
}

bool StillPushing(ScrollDirection direction) {
  if (OptionL()) return LeftButtonDown() != 0;
  int16_t px, py;
  GetPointer(px, py);
  switch (direction) {
    case ScrollLeft: return px == PointerRange.minX;
    case ScrollRight: return px == PointerRange.maxX;
    case ScrollUp: return py == PointerRange.minY;
    case ScrollDown: return py == PointerRange.maxY;
    default: return false;
  }
}

}  // namespace

namespace {

// The panel stays at its screen place while the picture moves under it:
// hidden for the move, and then at the scene position that is that place.
uint16_t HidePanel() {
  if (!PanelExists() || CelTable[0].sets == 0) return 0;
  const uint16_t panelSets = CelTable[0].sets;
  CelTable[0].sets = 0;
  RedrawPanelArea();
  return panelSets;
}

void ShowPanel(uint16_t panelSets, const ScreenPoint& old) {
  if (!PanelExists()) return;
  for (int s = 0; s < MaxSets; ++s) {
    ObjectTable[0].x[s] = int16_t(ObjectTable[0].x[s] + ScrollOffset.x - old.x);
    ObjectTable[0].y[s] = int16_t(ObjectTable[0].y[s] + ScrollOffset.y - old.y);
  }
  if (panelSets != 0) {
    CelTable[0].sets = panelSets;
    RedrawPanelArea();
  }
}

void NoteScrollRoom() {
  ScrollFlags = 0;
  if (ScrollOffset.x > 0) ScrollFlags |= ScrollLeft;
  if (ScrollOffset.y > 0) ScrollFlags |= ScrollUp;
  if (uint16_t(ViewEnd.x + ScrollOffset.x) < uint16_t(SetWidth - 1)) ScrollFlags |= ScrollRight;
  if (uint16_t(ViewEnd.y + ScrollOffset.y) < uint16_t(SetHeight - 1)) ScrollFlags |= ScrollDown;
}

}  // namespace

void ScrollView(ScrollDirection direction) {
  if (OptionL() && !LeftButtonDown()) return;

  const uint16_t panelSets = HidePanel();
  const ScreenPoint old = ScrollOffset;

  for (;;) {
    int dx = 0, dy = 0;
    StepFor(direction, dx, dy);
    if (dx == 0 && dy == 0) break;
    ClampStep(dx, dy);
    ScrollOffset.x = int16_t(ScrollOffset.x + dx);
    ScrollOffset.y = int16_t(ScrollOffset.y + dy);
    MovePicture(direction, dx, dy);
    if (!StillPushing(direction)) break;
  }

  if (OptionL()) WaitForNoButton();
  ShowPanel(panelSets, old);
  NoteScrollRoom();
}

bool ScrollViewStep(ScrollDirection direction) {
  int dx = 0, dy = 0;
  switch (direction) {
    case ScrollLeft: dx = -16; break;
    case ScrollRight: dx = 16; break;
    case ScrollUp: dy = -16; break;
    case ScrollDown: dy = 16; break;
    default: return false;
  }
  if (!(ScrollFlags & direction)) return false;
  ClampStep(dx, dy);
  if (dx == 0 && dy == 0) return false;
  const uint16_t panelSets = HidePanel();
  const ScreenPoint old = ScrollOffset;
  ScrollOffset.x = int16_t(ScrollOffset.x + dx);
  ScrollOffset.y = int16_t(ScrollOffset.y + dy);
  MovePicture(direction, dx, dy);
  ShowPanel(panelSets, old);
  NoteScrollRoom();
  return true;
}

void ScrollViewBy(int dx, int dy) {
  const ScreenPoint old = ScrollOffset;
  const int reachX = ViewOrigin.x + SetWidth - 1 - ViewEnd.x;
  const int reachY = ViewOrigin.y + SetHeight - 1 - ViewEnd.y;
  int64_t x = ScrollOffset.x, y = ScrollOffset.y;
  if (reachX > 0) x = std::clamp<int64_t>(x + dx, 0, reachX);
  if (reachY > 0) y = std::clamp<int64_t>(y + dy, 0, reachY);
  if (x == old.x && y == old.y) return;
  ScrollOffset = {int16_t(x), int16_t(y)};
  if (PanelExists())
    for (int s = 0; s < MaxSets; ++s) {
      ObjectTable[0].x[s] = int16_t(ObjectTable[0].x[s] + ScrollOffset.x - old.x);
      ObjectTable[0].y[s] = int16_t(ObjectTable[0].y[s] + ScrollOffset.y - old.y);
    }
  NoteScrollRoom();
  if (InInitialize) return;
  RedrawView();
}

// Rows are copied in an order that never reads a byte after it has been
// overwritten: forwards when the target lies before the source in screen
// order, backwards otherwise. Each row is one memmove, which is exact for
// the overlap inside a row.
void CopyScreenRect(int x1, int y1, int x2, int y2, int tx, int ty) {
  HideCursor();
  const long w = long(x2) - x1 + 1;
  if (w <= 0 || y2 < y1 || !ScreenImage) return;
  const bool forwards =
      uint16_t(ty) < uint16_t(y1) || (ty == y1 && uint16_t(tx) <= uint16_t(x1));
  const long size = ScreenImageBytes();
  const int rows = y2 - y1 + 1;
  // The true-colour screen is moved the same way, a word for each byte.
  const bool words = SceneDepth == 32;
  for (int k = 0; k < rows; ++k) {
    const int row = forwards ? k : rows - 1 - k;
    long from = long(y1 + row) * GraphicsLineBytes + x1;
    long to = long(ty + row) * GraphicsLineBytes + tx;
    long start = 0, end = w;
    if (from + start < 0) start = -from;
    if (to + start < 0) start = -to;
    if (from + end > size) end = size - from;
    if (to + end > size) end = size - to;
    if (end > start && words)
      std::memmove(ScreenImage32 + to + start, ScreenImage32 + from + start, size_t(end - start) * 4);
    else if (end > start)
      std::memmove(ScreenImage + to + start, ScreenImage + from + start, size_t(end - start));
  }
  GraphicsChanged(tx, ty, int(tx + w - 1), ty + rows - 1);
}
