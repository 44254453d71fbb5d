// The document viewer: a text file cut into display lines and shown in a
// window that scrolls by lines and pages, by the pointer or the keyboard.
#include <algorithm>
#include <cstring>
#include <string>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "ui/ui_internal.h"

namespace {
constexpr int SourcePieceBytes = 1024;  // source lines are read 1023 bytes at a time
constexpr int DefaultColumns = 40;
constexpr int PageDownCode = 1, PageUpCode = 2;  // also typed as Ctrl-A and Ctrl-B

bool StorePiece(const std::string& piece, char** pieces, int count) {
  char* copy = static_cast<char*>(MemAlloc(piece.size() + 1));
  if (!copy) {
    for (int i = 0; i < count; ++i) MemFree(pieces[i]);
    return false;
  }
  std::memcpy(copy, piece.c_str(), piece.size() + 1);
  pieces[count] = copy;
  return true;
}

// ------------------------------------------------------------ the window
struct Viewer {
  WindowRect r;
  char** lines;
  int total, visible, firstShown, lastShown;
};

void DrawLine(const Viewer& v, int index, int y) {
  DrawTextRun(v.r.left + 2, y, v.lines[index], TextForeground, TextBackground);
}

void DrawPage(const Viewer& v) {
  HideCursor();
  FillScreenRect(v.r.left + 2, v.r.top + 2, v.r.right - 2, v.r.bottom - 2, TextBackground);
  for (int j = 0; j < v.visible && v.firstShown + j < v.total; ++j)
    DrawLine(v, v.firstShown + j, v.r.top + 2 + 16 * j);
}

void LineUp(Viewer& v) {
  --v.firstShown;
  --v.lastShown;
  CopyScreenRect(v.r.left + 2, v.r.top + 2, v.r.right - 2, v.r.bottom - 18, v.r.left + 2,
                 v.r.top + 18);
  FillScreenRect(v.r.left + 2, v.r.top + 2, v.r.right - 2, v.r.top + 17, TextBackground);
  DrawLine(v, v.firstShown, v.r.top + 2);
}

void LineDown(Viewer& v) {
  ++v.firstShown;
  ++v.lastShown;
  CopyScreenRect(v.r.left + 2, v.r.top + 18, v.r.right - 2, v.r.bottom - 2, v.r.left + 2,
                 v.r.top + 2);
  FillScreenRect(v.r.left + 2, v.r.bottom - 17, v.r.right - 2, v.r.bottom - 2, TextBackground);
  DrawLine(v, v.lastShown, v.r.bottom - 17);
}

constexpr int WheelLines = 3;

void ShowFrom(Viewer& v, int first) {
  v.firstShown = std::clamp(first, 0, v.total - v.visible);
  v.lastShown = v.firstShown + v.visible - 1;
  DrawPage(v);
}

// The keys of a desktop document viewer: the wheel by three lines, Home and
// End to either end, Space a page on. False for any other command.
bool DesktopScroll(Viewer& v, int cmd) {
  switch (cmd) {
    case WheelUpCode:
      for (int i = 0; i < WheelLines && v.firstShown > 0; ++i) LineUp(v);
      return true;
    case WheelDownCode:
      for (int i = 0; i < WheelLines && v.lastShown < v.total - 1; ++i) LineDown(v);
      return true;
    case KeyHomeCode:
      if (v.firstShown > 0) ShowFrom(v, 0);
      return true;
    case KeyEndCode:
      if (v.lastShown < v.total - 1) ShowFrom(v, v.total - v.visible);
      return true;
    case KeySpaceCode:
      if (v.lastShown < v.total - 1) ShowFrom(v, v.lastShown);
      return true;
    default:
      return false;
  }
}

// One turn of the scrolling loop for the command typed (0 for none).
void Scroll(Viewer& v, int cmd, int16_t px, int16_t py) {
  if (DesktopScroll(v, cmd)) return;
  if ((py <= v.r.top || cmd == KeyUpCode) && v.firstShown > 0) {
    // One push against the edge is one line: the pointer goes back inside.
    if (cmd == 0) SetPointer(px, int16_t(v.r.top + 1));
    if (KeyHeld(HeldShift))
      cmd = PageUpCode;
    else
      LineUp(v);
  } else if ((py >= v.r.bottom || cmd == KeyDownCode) && v.lastShown < v.total - 1) {
    if (cmd == 0) SetPointer(px, int16_t(v.r.bottom - 1));
    if (KeyHeld(HeldShift))
      cmd = PageDownCode;
    else
      LineDown(v);
  }
  if (cmd == PageDownCode || KeyHeld(HeldRollUp)) {
    v.lastShown = std::min(v.lastShown + v.visible - 1, v.total - 1);
    v.firstShown = v.lastShown - v.visible + 1;
    DrawPage(v);
  } else if (cmd == PageUpCode || KeyHeld(HeldRollDown)) {
    v.firstShown = std::max(v.firstShown - (v.visible - 1), 0);
    v.lastShown = v.firstShown + v.visible - 1;
    DrawPage(v);
  }
}

// The window for `rows` display lines of `columns` characters, at the
// pointer, until a click or ESC.
void ShowDocument(const DocumentText& doc, int columns, int rows) {
  if (rows <= 0) rows = doc.total;
  rows = std::min({rows, doc.total, ScreenHeight / 16 - 1});
  const int w = ((columns * 8 + 4) + 3) & ~3;
  int h = rows * 16 + 4;
  // The free store pages count as room too, in 64 KB chunks.
  PopupEmsAvailable = uint8_t(std::clamp(EmsFreePages() / 4, 0, 255));
  while (h > 20 && !PopupFits(w, h, PopupEmsAvailable)) h -= 16;

  BeforeModalWindow();
  int16_t px, py;
  GetPointer(px, py);
  Viewer v{};
  v.lines = doc.lines;
  v.total = doc.total;
  v.r.left = std::max(0, px - w);
  v.r.top = std::max(0, py - h);
  v.r.right = v.r.left + w - 1;
  v.r.bottom = v.r.top + h - 1;
  OpenPopup(v.r.left, v.r.top, v.r.right, v.r.bottom);
  v.visible = (h - 4) / 16;
  for (int j = 0; j < v.visible && j < v.total; ++j) DrawLine(v, j, v.r.top + 2 + 16 * j);
  v.firstShown = 0;
  v.lastShown = v.visible - 1;
  WaitForNoButton();

  if (v.visible >= v.total) {
    WaitForButtonOrEsc();
  } else {
    SetPointerRange(int16_t(v.r.left), int16_t(v.r.top), int16_t(v.r.right), int16_t(v.r.bottom));
    // The window opens above and left of the pointer, which would sit on its
    // lower edge and scroll the first line away at once: it starts inside.
    SetPointer(int16_t(std::clamp(int(PointerX), v.r.left + 1, v.r.right - 1)),
               int16_t(std::clamp(int(PointerY), v.r.top + 1, v.r.bottom - 1)));
    for (;;) {
      GetPointer(px, py);
      if (MachineQuitRequested() || AnyButtonDown()) break;
      const int cmd = KeyWaiting() ? ReadKey() : 0;
      if (cmd == KeyEscCode) break;
      Scroll(v, cmd, px, py);
      ShowCursorAt(PointerX, PointerY);
    }
    SetPointerRange(0, 0, int16_t(ScreenWidth - 1), int16_t(ScreenHeight - 1));
  }
  ClosePopup(v.r.left, v.r.top, v.r.right, v.r.bottom);
}
}  // namespace

int WrapLine(const char* line, int columns, char** pieces, int maxPieces) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(line);
  const size_t length = std::strlen(line);
  int count = 0;
  size_t i = 0;
  std::string piece;
  while (i < length && count < maxPieces) {
    piece.clear();
    int column = 0;
    while (i < length && column < columns) {
      const uint8_t c = s[i];
      if (IsLeadByte(c) && i + 1 < length && s[i + 1] >= 0x20) {
        // A too narrow window still takes one character a line, or nothing
        // would ever move on.
        if (column == columns - 1 && column > 0) break;
        piece += char(c);
        piece += char(s[i + 1]);
        i += 2;
        column += 2;
      } else if (c == '\t') {
        ++i;
        const int stop = (column / 8 + 1) * 8;
        if (stop >= columns) break;
        piece.append(size_t(stop - column), ' ');
        column = stop;
      } else {
        // Control bytes, the line end and a lead byte without its partner
        // show as blanks.
        piece += (c < 0x20 || IsLeadByte(c)) ? ' ' : char(c);
        ++i;
        ++column;
      }
    }
    if (!StorePiece(piece, pieces, count)) return 0;
    ++count;
  }
  return count;
}

int ReadDocument(const std::string& path, int first, int count, int columns, DocumentText& doc) {
  doc = DocumentText{};
  DosFile* file = DosOpen(path, DosReadText);
  if (!file) return 1;
  doc.lines = static_cast<char**>(MemAlloc(sizeof(char*) * DocumentLineLimit));
  if (!doc.lines) {
    DosClose(file);
    return 2;
  }
  char line[SourcePieceBytes];
  for (int skipped = 1; skipped < first; ++skipped)
    if (DosReadLine(file, line, sizeof line) == 0) break;
  if (count <= 0) count = DocumentLineLimit;
  static char* pieces[SourcePieceBytes];
  int status = 0;
  for (int k = 0; k < count; ++k) {
    const int length = DosReadLine(file, line, sizeof line);
    if (length == 0) break;
    // A NUL inside a line (any file may be chosen) would cut it short and
    // look like a failed allocation.
    for (int j = 0; j < length; ++j)
      if (line[j] == '\0') line[j] = ' ';
    const bool atEnd = DosAtEnd(file);
    const int n = WrapLine(line, columns, pieces, SourcePieceBytes);
    if (n == 0) {
      if (!atEnd) status = 3;
      break;
    }
    if (doc.total + n >= DocumentLineLimit) {
      for (int j = 0; j < n; ++j) MemFree(pieces[j]);
      break;
    }
    for (int j = 0; j < n; ++j) doc.lines[doc.total++] = pieces[j];
    if (atEnd) break;
  }
  DosClose(file);
  return status;
}

void FreeDocument(DocumentText& doc) {
  if (doc.lines)
    for (int i = 0; i < doc.total; ++i) MemFree(doc.lines[i]);
  MemFree(doc.lines);
  doc = DocumentText{};
}

void ViewDocument(const std::string& directory, const std::string& name, int first, int count,
                  int columns, int rows) {
  ReleaseScratchBuffers(1);
  columns = columns <= 0 ? DefaultColumns : std::min(columns, ScreenWidth / 8 - 1);
  DocumentText doc;
  const int status = ReadDocument(directory + name, first, count, columns, doc);
  if (status == 1 || status == 2) {
    std::string message = status == 1 ? "Can't open " + name : "Not enough memory!";
    const char* lines[1] = {message.c_str()};
    MessageBox(0, 0, 1, lines);
    TopUpScratchBuffers();
    return;
  }
  if (status == 3) {
    const char* lines[1] = {"Not enough memory!"};
    MessageBox(0, 0, 1, lines);
  }
  ShowDocument(doc, columns, rows);
  FreeDocument(doc);
  TopUpScratchBuffers();
  ClearTicks();
}
