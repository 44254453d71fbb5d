// The display subsystem's own state, in one place so that a test (or a
// fresh start) can put all of it back at once. ResetDisplayState is the only
// place its start values are written.
#include <cstring>

#include "display/display_internal.h"
#include "platform/pc98.h"

namespace {
// Until the mouse code chooses a shape the cursor leaves the screen as it is.
uint8_t BlankMask[256];
uint8_t BlankImage[256];
}  // namespace

uint8_t* ScreenImage;
uint16_t ScreenWidth, ScreenHeight;
ScreenPoint ScrollOffset;
uint16_t ScrollFlags;

uint16_t CursorShown;
uint16_t CursorShapeChanged;
const uint8_t* CursorMask;
const uint8_t* CursorImage;
uint8_t CursorSaveArea[256];
uint32_t CursorSaveArea32[256];
int16_t CursorSavedX, CursorSavedY;

uint16_t TextForeground, TextBackground;

uint8_t SceneDepth;
uint32_t* ScreenImage32;
uint8_t ScreenPaletteRgb[256][3];

uint16_t StartupDisplayMode;
uint8_t ExitTo16Colours, StartupDisplayBit2;
uint8_t CrtExtensionPresent, CrtExtensionSaved[2];

uint16_t PageFrame;

uint8_t PopupBufferChunks, PopupEmsChunks, PopupEmsAvailable;
uint16_t PopupHandle;
int16_t PopupUnsavedY, PopupUnsavedRows;

long ScreenImageBytes() {
  return long(GraphicsLineBytes) * GraphicsLines + GraphicsSpareBytes;
}

void ResetDisplayState() {
  std::memset(BlankMask, 0xFF, sizeof BlankMask);
  std::memset(BlankImage, 0, sizeof BlankImage);
  ScreenImage = GraphicsMemory();
  ScreenWidth = ScreenHeight = 0;
  ScrollOffset = {0, 0};
  ScrollFlags = 0;
  CursorShown = 0;
  CursorShapeChanged = 0;
  CursorMask = BlankMask;
  CursorImage = BlankImage;
  std::memset(CursorSaveArea, 0, sizeof CursorSaveArea);
  std::memset(CursorSaveArea32, 0, sizeof CursorSaveArea32);
  CursorSavedX = CursorSavedY = 0;
  TextForeground = TextBackground = 0;
  SceneDepth = 8;
  ScreenImage32 = GraphicsMemory32();
  std::memset(ScreenPaletteRgb, 0, sizeof ScreenPaletteRgb);
  StartupDisplayMode = 0;
  ExitTo16Colours = 1;
  StartupDisplayBit2 = 0;
  CrtExtensionPresent = 0;
  CrtExtensionSaved[0] = CrtExtensionSaved[1] = 0;
  PageFrame = 0;
  PopupBufferChunks = PopupEmsChunks = PopupEmsAvailable = 0;
  PopupHandle = NoPopupHandle;
  PopupUnsavedY = PopupUnsavedRows = 0;
}

namespace {
// The start values hold from the first instruction on, also in a program
// (a benchmark, a fuzz target) that never runs the main sequence.
const bool StartValuesWritten = (ResetDisplayState(), true);
}  // namespace
