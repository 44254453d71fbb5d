// The two mouse cursors, kept as they are drawn: '.' lets the screen show
// through, 'o' is the dark outline (colour 0) and '#' the body (colour 255,
// which the main loop makes white). The compositor draws a cursor pixel as
// (screen AND mask) XOR image, so the mask and image tables below are
// derived from the drawing at compile time, sixteen pixels a row.
#include "ui/ui_internal.h"

namespace {
constexpr uint8_t MaskOf(char c) { return c == '.' ? 0xFF : 0x00; }
constexpr uint8_t ImageOf(char c) { return c == '#' ? 0xFF : 0x00; }
}  // namespace

#define CURSOR_ROW(F, s)                                                           \
  F(s[0]), F(s[1]), F(s[2]), F(s[3]), F(s[4]), F(s[5]), F(s[6]), F(s[7]), F(s[8]), \
      F(s[9]), F(s[10]), F(s[11]), F(s[12]), F(s[13]), F(s[14]), F(s[15])

#define OPEN_HAND(R)                                                       \
  R(".ooo............"), R("o###oooo........"), R("o####o##ooo....."),     \
      R(".o####o#o##ooo.."), R("..o###o##o##o#o."), R("...o###o##o#o#o."), \
      R("....o###o#o####o"), R("....o###o######o"), R(".....o#########o"), \
      R("..oo.o#########o"), R(".o##oo#########o"), R(".o###oo#######o."), \
      R(".o###########o.."), R("..o#########o..."), R("...oo######o...."), \
      R(".....oooooo.....")

#define GRAB_HAND(R)                                                       \
  R("...oooooooo....."), R("..oo##o##o#o...."), R(".o##o##o##o#o..."),     \
      R("o####o#######o.."), R("o############o.."), R("o#############o."), \
      R("o##o##########o."), R("o#ooo#########o."), R(".o##oo########o."), \
      R(".o###o########o."), R("..o##########oo."), R("...o#######oo..."), \
      R("....oo###oo....."), R("......ooo......."), R("................"), \
      R("................")

#define MASK_ROW(s) CURSOR_ROW(MaskOf, s)
#define IMAGE_ROW(s) CURSOR_ROW(ImageOf, s)

const uint8_t OpenHandMask[256] = {OPEN_HAND(MASK_ROW)};
const uint8_t OpenHandImage[256] = {OPEN_HAND(IMAGE_ROW)};
const uint8_t GrabHandMask[256] = {GRAB_HAND(MASK_ROW)};
const uint8_t GrabHandImage[256] = {GRAB_HAND(IMAGE_ROW)};
