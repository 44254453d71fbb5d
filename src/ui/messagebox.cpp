// The message box: a few lines at the pointer until a click or ESC, and the
// waits that every modal window of ours is built on.
#include <algorithm>
#include <cstring>
#include <string>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "ui/menus.h"
#include "ui/ui.h"

namespace {
constexpr int WrapColumns = 40;
constexpr int KeyEsc = 27;

int RoundUpTo4(int w) { return (w + 3) & ~3; }

// Shorter windows until the screen under them fits the scratch buffers (and
// the screen itself); one text row is always kept.
int FittingHeight(int w, int h) {
  const int32_t room = int32_t(ScratchBufferCount) * ScratchBufferBytes;
  while (h > 20 && (PopupBytes(int16_t(w), int16_t(h)) >= room || h > ScreenHeight)) h -= 16;
  return h;
}

void FollowPointer() {
  int16_t px, py;
  GetPointer(px, py);
  ShowCursorAt(px, py);
}
}  // namespace

void WaitForNoButton() {
  while (AnyButtonDown() && !MachineQuitRequested()) FollowPointer();
}

void WaitForButtonOrEsc() {
  for (;;) {
    FollowPointer();
    if (MachineQuitRequested() || AnyButtonDown()) return;
    if (KeyWaiting() && ReadKey() == KeyEsc) return;
  }
}

WindowRect MessageBoxWindow(int columns, int rows, int n, const char* const* lines, int px,
                            int py) {
  if (columns <= 0 || rows <= 0) {
    columns = rows = 0;
    for (int i = 0; i < n; ++i) {
      int length = lines[i] ? int(std::strlen(lines[i])) : 0;
      columns = std::max(columns, length);
      ++rows;
      for (; length > WrapColumns; length -= WrapColumns) {
        columns = WrapColumns;
        ++rows;
      }
    }
  } else {
    columns = std::min(columns, ScreenWidth / 8 - 1);
  }
  // Nothing taller than the screen can be shown; the limit also keeps the
  // arithmetic small for whatever a cel comment asks for.
  rows = std::min(rows, int(ScreenHeight) / 16 + 1);
  const int w = RoundUpTo4(columns * 8 + 4);
  const int h = FittingHeight(w, rows * 16 + 4);
  WindowRect r;
  r.left = std::max(0, px - w);
  r.top = std::max(0, py - h);
  r.right = r.left + w - 1;
  r.bottom = r.top + h - 1;
  return r;
}

void MessageBox(int columns, int rows, int n, const char* const* lines) {
  BeforeModalWindow();
  int16_t px, py;
  GetPointer(px, py);
  const WindowRect r = MessageBoxWindow(columns, rows, n, lines, px, py);
  OpenPopup(r.left, r.top, r.right, r.bottom);
  // The first line fills rows from the top; the others take the last rows,
  // the last line in the bottom row. A window with fewer rows than lines
  // keeps the first line in its top row and shows only the lines that fit
  // below it: nothing is drawn outside the window.
  for (int i = 0; i < n; ++i) {
    if (!lines[i]) continue;
    std::string text = lines[i];
    int x = r.left + 2;
    int y = i == 0 ? r.top + 2 : r.bottom - 1 - (n - i) * 16;
    if (i > 0 && y < r.top + 2 + 16) continue;
    DrawWrappedText(text.data(), x, y, r.left, r.top, r.right, r.bottom);
  }
  WaitForNoButton();
  WaitForButtonOrEsc();
  ClosePopup(r.left, r.top, r.right, r.bottom);
  ClearTicks();
}

// The script's message box (a drag in progress ends when it opens, as for
// every modal window); in a scripted run its text is also written out, so
// that a test can read it.
void NotifyBox(const std::string& text) {
  if (MachineScripted()) ConsolePrintf(StdOut, "notify: %s\n", text.c_str());
  const char* lines[1] = {text.c_str()};
  MessageBox(0, 0, 1, lines);
}
