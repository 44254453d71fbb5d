// What later sets write into a cel line's comment (translucency, ghosting,
// starting unmapped, own offsets, group names) and the border line's colour
// triple. Tags come first in the comment; the first word that is no tag
// begins the comment text that the object information shows.
#include <cstdlib>

#include "fkiss/fkiss.h"
#include "setdata/setdata_internal.h"

namespace {

bool IsTagSpace(char c) { return c == ' ' || c == '\t'; }

bool EndsToken(char c) { return c == '\0' || c == '\n' || c == '\r' || IsTagSpace(c); }

const char* SkipSpace(const char* p) {
  while (IsTagSpace(*p)) ++p;
  return p;
}

const char* TokenEnd(const char* p) {
  while (!EndsToken(*p)) ++p;
  return p;
}

bool IsNumberToken(const char* p) {
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return EndsToken(*p);
}

// A "!" group token may be followed by ":" and frame numbers; they are its
// own and end with it.
const char* SkipGroupFrames(const char* p) {
  const char* q = SkipSpace(p);
  if (*q != ':') return p;
  q = SkipSpace(q + 1);
  while (IsNumberToken(q)) q = SkipSpace(TokenEnd(q));
  return q;
}

// The digits after a tag letter, when there are any.
bool TagNumber(const char* p, long& value) {
  const char* start = p;
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  char* end = nullptr;
  value = std::strtol(start, &end, 10);
  return true;
}

// Each tag counts for the level it belongs to; an unknown one is named by
// its word ("%size" of "%size[...]").
void Count(char letter, const char* token, const char* end) {
  ++TagUseCount[static_cast<unsigned char>(letter) & 127];
  const char* word = token;
  while (word < end && *word != '[') ++word;
  NoteTagUse(letter == '%' || letter == '!' ? std::string(token, letter == '!' ? 1 : word - token)
                                            : std::string("%") + letter,
             CnfLine);
}

// Walks the tag area; when `cel` is given the tags take effect on it.
const char* WalkTags(const char* comment, CelRecord* cel, bool* unmapped) {
  const char* p = SkipSpace(comment);
  while (*p == '%' || *p == '!') {
    const char* end = TokenEnd(p);
    if (*p == '!') {
      if (cel) Count('!', p, end);
      p = SkipSpace(SkipGroupFrames(end));
      continue;
    }
    const char letter = UpperLetter(p[1]);
    const bool bare = end - p == 2;
    long n = 0;
    if (cel) {
      if (letter == 'T' && TagNumber(p + 2, n)) {
        cel->transparency = uint8_t(n < 0 ? 0 : n > 255 ? 255
                                                        : n);
        Count('T', p, end);
      } else if (letter == 'T' && bare) {
        // "%t" without digits says nothing.
      } else if (letter == 'G' && bare) {
        cel->ghost = 1;
        Count('G', p, end);
      } else if (letter == 'U' && bare) {
        *unmapped = true;
        Count('U', p, end);
      } else if ((letter == 'X' || letter == 'Y') && TagNumber(p + 2, n)) {
        const int16_t offset = int16_t(n < -32768 ? -32768 : n > 32767 ? 32767
                                                                       : n);
        (letter == 'X' ? cel->xOffset : cel->yOffset) = offset;
        Count(letter, p, end);
      } else {
        Count('%', p, end);
      }
    }
    p = SkipSpace(end);
  }
  return p;
}

}  // namespace

const char* ReadCelTags(const char* comment, int celIndex, bool& unmapped) {
  unmapped = false;
  return WalkTags(comment, &CelTable[celIndex], &unmapped);
}

const char* CelCommentText(const char* comment) { return WalkTags(comment, nullptr, nullptr); }

void HandleBorderNumbers(char* line) {
  int pos = 1;
  int16_t numbers[3] = {0, 0, 0};
  int count = 0;
  for (;;) {
    while (IsBlank(static_cast<unsigned char>(line[pos])) || line[pos] == ',') ++pos;
    const unsigned char c = static_cast<unsigned char>(line[pos]);
    if (count == 3 || !IsNumberChar(c)) break;
    numbers[count++] = ReadNumber(line, pos);
  }
  if (count == 2) ReportLineError("Bad border line");
  BorderColour = numbers[0];
  BorderIsRgb = count == 3;
  if (count == 3)
    for (int k = 0; k < 3; ++k) BorderRgb[k] = uint8_t(numbers[k]);
}
