// What the right button tells about a cel: the comment of its own CNF line,
// or with option X the document, command, window size or sibling lookup its
// "@" commands name; in "COMMENT&INFO" mode also the cel's file, rectangle,
// object, priority and fix state. And the little box that shows a dragged
// object's position.
#include <cstdio>
#include <cstring>
#include <string>

#include "display/display.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "ui/ui_internal.h"

namespace {

// Bits that ParseCelComment combines and ShowCelInfo acts on. Zero means that there is nothing to
// show except the cel's own data.
enum : int {
  CommentText = 1,
  NoComment = 2,
  WindowSize = 4,
  ShowFile = 8,
  RunFile = 0x10,
};

// Room for the 13 characters of "(%5d,%5d)" at 8 pixels each and one row of 16, with 2 pixels of
// margin on every side: 13 * 8 + 4 = 108 and 16 + 4 = 20.
constexpr int BoxWidth = 108, BoxHeight = 20;

bool LineEnds(char c) { return c == '\0' || c == '\n'; }

// "%d" as scanf reads it: white space, a sign, digits. False (p unmoved)
// when there is no number.
bool ScanNumber(const char*& p, int& value) {
  const char* q = p;
  while (IsBlank(*q)) ++q;
  bool negative = *q == '-';
  if (*q == '-' || *q == '+') ++q;
  if (*q < '0' || *q > '9') return false;
  long v = 0;
  while (*q >= '0' && *q <= '9') {
    // Digits after the ninth are passed over but not added, so the value cannot overflow:
    // 1234567890 gives 123456789.
    if (v < 100000000) v = v * 10 + (*q - '0');
    ++q;
  }
  value = int(negative ? -v : v);
  p = q;
  return true;
}

const char* PastClosing(const char* p) {
  // Without a ")" the result is the terminator, which ends the parser's loop.
  const char* close = std::strchr(p, ')');
  return close ? close + 1 : p + std::strlen(p);
}

// @E(command): the command runs to the ")" or to the line end.
const char* TakeCommand(const char* p, const char* lastUsable, std::string& text) {
  // Passes the letter and the character after it, but never steps over the end of the string.
  if (p[0] && p[1]) p += 2;
  while (*p && *p != ')' && p < lastUsable) text += *p++;
  return *p ? p + 1 : p;
}

// @F(name[,first[,count]]): the name is one word, cut at "," or ")".
const char* TakeFile(const char* p, std::string& text, int& first, int& count) {
  ++p;
  if (*p == '(') {
    const char* word = p + 1;
    while (IsBlank(*word)) ++word;
    const char* end = word;
    while (*end && !IsBlank(*end)) ++end;
    // For "(readme.doc,10,5)" the blank-delimited word includes the numbers. The cut leaves
    // "readme.doc" and puts p on the first comma, from where 10 becomes first and 5 becomes count.
    size_t name = std::strcspn(word, ",)");
    if (name > size_t(end - word)) name = size_t(end - word);
    text.assign(word, name);
    if (end > word) p = word + name;
  }
  const char* q = p;
  int n = 0;
  if (*q == ',' && ScanNumber(++q, n)) {
    first = n;
    if (*q == ',' && ScanNumber(++q, n)) count = n;
  } else {
    first = count = 0;
  }
  return PastClosing(p);
}

// @S(columns,rows)
const char* TakeSize(const char* p, int& columns, int& rows) {
  ++p;
  const char* q = p;
  int n = 0;
  // A number that is missing leaves its output as the caller set it. ShowCelInfo starts both at 0,
  // which makes MessageBoxWindow size the box from its lines.
  if (*q == '(' && ScanNumber(++q, n)) {
    columns = n;
    if (*q == ',' && ScanNumber(++q, n)) rows = n;
  }
  return PastClosing(p);
}

// The object number the CNF wrote for an object slot.
int ObjectNumberOf(uint16_t slot) {
  if (!ObjectIndex) return -1;
  // ObjectIndex leads from number to slot, so the way back is a search; the lowest matching number
  // wins.
  for (int n = 0; n <= MaxObjectNumber; ++n)
    if (ObjectIndex[n] == slot) return n;
  return -1;
}

void ShowInfoWindow(int columns, int rows, int cel, const std::string& text, const char* ownLine) {
  char word1[CelLineBytes] = "", word2[CelLineBytes] = "";
  // The width 253 keeps each word inside its buffer and must stay below CelLineBytes.
  std::sscanf(ownLine, "%253s %253s", word1, word2);
  const CelRecord& c = CelTable[cel];
  const ObjectRecord& o = ObjectTable[c.object];
  int16_t left = int16_t(o.x[CurrentSet] + c.xOffset - ViewOrigin.x);
  int16_t top = int16_t(o.y[CurrentSet] + c.yOffset - ViewOrigin.y);
  // The corners are inclusive: left 10 and width 32 give right 41.
  int16_t right = int16_t(left + c.width - 1), bottom = int16_t(top + c.height - 1);
  char rect[64], object[32], priority[48], fix[48];
  std::snprintf(rect, sizeof rect, "(%d,%d)-(%d,%d)", left, top, right, bottom);
  std::snprintf(object, sizeof object, "Object  : %4d", ObjectNumberOf(c.object));
  std::snprintf(priority, sizeof priority, Message(MsgPriority), cel);
  std::snprintf(fix, sizeof fix, Message(MsgFixValue), o.fix - o.fixCount, int(o.fix));
  // MessageBox puts the last five lines in the bottom rows, so a long comment, being the first,
  // can wrap in the rows above them.
  const char* lines[6] = {text.c_str(), word2, rect, object, priority, fix};
  MessageBox(columns, rows, 6, lines);
}

}  // namespace

int ParseCelComment(const char* line, std::string& text, int& columns, int& rows, int& first,
                    int& count) {
  text.clear();
  const char* semicolon = std::strchr(line, ';');
  if (!semicolon || LineEnds(semicolon[1])) return NoComment;
  // The line holds at least the semicolon here, so this never points before its start. TakeCommand
  // stops at this character, normally the newline.
  const char* lastUsable = line + std::strlen(line) - 1;
  const char* p = CelCommentText(semicolon + 1);
  const char* start = semicolon + 1;
  while (*start == ' ' || *start == '\t') ++start;
  // A comment of tags alone is no comment for the information.
  if (start != p && LineEnds(*p)) return NoComment;
  int flags = 0;
  // Commands add up until plain text or the line end. With ModeAnnotations set, "@S(20,3)Hello"
  // sets columns 20 and rows 3, then takes "Hello" as text and returns WindowSize | CommentText,
  // which is 5.
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (LineEnds(*p)) return flags;
    if (*p == '@' && (ModeFlags & ModeAnnotations)) {
      ++p;
      switch (UpperLetter(*p)) {
        case 'E':
          p = TakeCommand(p, lastUsable, text);
          flags |= RunFile;
          continue;
        case 'F':
          p = TakeFile(p, text, first, count);
          flags |= ShowFile;
          continue;
        case 'S':
          p = TakeSize(p, columns, rows);
          flags |= WindowSize;
          continue;
        case 'O':
          ++p;
          // This sends ShowCelInfo to the other cels of the object, even if the line has text as
          // well.
          flags |= NoComment;
          continue;
        // An unknown letter makes the rest plain text, without its "@".
        default: break;
      }
    }
    // After @F or @E, text already holds the file name or command and must not be overwritten.
    if (!(flags & (ShowFile | RunFile))) {
      text = p;
      flags |= CommentText;
    }
    return flags;
  }
}

void ReadLineN(char* buffer, int n, DosFile* file) {
  buffer[0] = '\0';
  if (n < 1 || !DosSeek(file, 0)) return;
  for (int i = 1; i <= n; ++i) {
    const int length = DosReadLine(file, buffer, CelLineBytes);
    if (length == 0) {
      buffer[0] = '\0';
      return;
    }
    // The rest of a cut line belongs to it, not to the lines after.
    if (length == CelLineBytes - 1 && buffer[length - 1] != '\n') {
      char rest[256];
      int k;
      while ((k = DosReadLine(file, rest, sizeof rest)) > 0 && rest[k - 1] != '\n') {
      }
    }
  }
}

void ShowCelInfo(const std::string& directory, const std::string& cnfPath, int celIndex) {
  // Both ways out of the file reading call TopUpScratchBuffers, before any window that saves the
  // screen under it opens.
  ReleaseScratchBuffers(1);
  const uint16_t obj = CelTable[celIndex].object;
  DosFile* file = DosOpen(cnfPath, DosReadText);
  if (!file) {
    TopUpScratchBuffers();
    return;
  }
  int columns = 0, rows = 0, first = 0, count = 0;
  std::string text;
  char ownLine[CelLineBytes], line[CelLineBytes];
  ReadLineN(ownLine, CelTable[celIndex].line, file);
  int flags = ParseCelComment(ownLine, text, columns, rows, first, count);
  if (flags & NoComment) {
    int found = 0;
    // Cel 0 is the panel, so the search starts at 1. It ends at the first cel of the object with a
    // comment or document; a command alone does not count.
    for (int i = 1; i < CelCount; ++i) {
      if (CelTable[i].object != obj) continue;
      ReadLineN(line, CelTable[i].line, file);
      found = ParseCelComment(line, text, columns, rows, first, count);
      if (found & (CommentText | ShowFile)) break;
    }
    flags = (found & (CommentText | ShowFile)) ? found : 0;
  }
  DosClose(file);
  TopUpScratchBuffers();

  if (flags & WindowSize) {
    // Keeps the window on the screen once MessageBoxWindow has added its 4 pixels of margin.
    if (columns > ScreenWidth / 8 - 1) columns = ScreenWidth / 8 - 1;
    if (rows > ScreenHeight / 16 - 1) rows = ScreenHeight / 16 - 1;
  }
  const bool info = ModeFlags & ModeRightInfo;
  // A comment comes before a document, and a document before a command. A line with only a window
  // size opens nothing.
  if ((flags & CommentText) || (flags == 0 && info)) {
    if (info) {
      ShowInfoWindow(columns, rows, celIndex, text, ownLine);
    } else {
      const char* lines[1] = {text.c_str()};
      MessageBox(columns, rows, 1, lines);
    }
  } else if (flags & ShowFile) {
    ViewDocument(directory, text, first, count, columns, rows);
  } else if (flags & RunFile) {
    RunSetCommand(directory, text, KeepScreen, ChangeToDirectory, ShowErrorBox);
  }
  // Holds on until the click that closed a window is released, so that the caller does not meet it
  // as a new press.
  WaitForNoButton();
}

void EraseCoordinates() {
  HideCursor();
  // CoordinatesSide tells where the box was last drawn: 0 left, 1 right. The scene is redrawn
  // first, then the part of the strip outside the view gets its border back.
  if (CoordinatesSide == 0) {
    RedrawRect(ScrollOffset.x, ScrollOffset.y, BoxWidth, BoxHeight);
    if (ViewOrigin.x > 0) FillBorderRect(0, 0, ViewOrigin.x - 1, BoxHeight - 1);
  } else {
    RedrawRect(int16_t(ScrollOffset.x + ScreenWidth - BoxWidth), ScrollOffset.y, BoxWidth,
               BoxHeight);
    if (ViewEnd.x + 1 <= ScreenWidth - 1)
      FillBorderRect(ViewEnd.x + 1, 0, ScreenWidth - 1, BoxHeight - 1);
  }
}

// The box stays out of the way of an object dragged into the top-left
// corner by moving to the other corner.
void ShowCoordinates(int16_t x, int16_t y) {
  HideCursor();
  // Both distances must be small: an object at (50,10) on the scrolled scene moves the box right,
  // one at (50,20) does not.
  uint8_t side = (int16_t(x - ScrollOffset.x) <= BoxWidth - 1 &&
                  int16_t(y - ScrollOffset.y) <= BoxHeight - 1)
                     ? 1
                     : 0;
  if (side != CoordinatesSide) {
    // Must run before CoordinatesSide changes, because it erases the box on the side stored there.
    EraseCoordinates();
    CoordinatesSide = side;
  }
  int boxLeft = side ? ScreenWidth - BoxWidth : 0;
  DrawFramedBox(boxLeft, 0, boxLeft + BoxWidth - 1, BoxHeight - 1, TextForeground, TextBackground);
  char position[32];
  std::snprintf(position, sizeof position, "(%5d,%5d)", int16_t(x - ViewOrigin.x),
                int16_t(y - ViewOrigin.y));
  DrawTextRun(boxLeft + 2, 2, position, TextForeground, TextBackground);
}
