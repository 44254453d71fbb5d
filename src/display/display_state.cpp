// The display subsystem's own state, in one place so that a test (or a
// fresh start) can put all of it back at once.
#include <cstring>

#include "display/display.h"
#include "platform/pc98.h"

namespace {
// Until the mouse code chooses a shape the cursor leaves the screen as it is.
uint8_t BlankMask[256];
uint8_t BlankImage[256];
struct BlankShapeInit {
  BlankShapeInit() { std::memset(BlankMask, 0xFF, sizeof BlankMask); }
} blankShapeInit;
}  // namespace

uint8_t* ScreenImage = GraphicsMemory();
uint16_t ScreenWidth = 0, ScreenHeight = 0;
ScrollPoint ScrollOffset = {0, 0};
uint16_t ScrollFlags = 0;

uint16_t CursorShown = 0;
uint16_t CursorShapeChanged = 0;
const uint8_t* CursorMask = BlankMask;
const uint8_t* CursorImage = BlankImage;
uint8_t CursorSaveArea[256];
int16_t CursorSavedX = 0, CursorSavedY = 0;

uint16_t TextForeground = 0, TextBackground = 0;

uint8_t SceneDepth = 8;
uint32_t* ScreenImage32 = GraphicsMemory32();
uint8_t ScreenPaletteRgb[256][3];

uint16_t StartupDisplayMode = 0;
uint8_t ExitTo16Colours = 1, StartupDisplayBit2 = 0;
uint8_t CrtExtensionPresent = 0, CrtExtensionSaved[2] = {0, 0};

uint8_t PopupBufferChunks = 0, PopupEmsChunks = 0, PopupEmsAvailable = 0;
uint16_t PopupHandle = 0xFF;
int16_t PopupUnsavedY = 0, PopupUnsavedRows = 0;

long ScreenImageBytes() {
  return long(GraphicsLineBytes) * GraphicsLines + GraphicsSpareBytes;
}

void ResetDisplayState() {
  ScreenImage = GraphicsMemory();
  ScreenWidth = ScreenHeight = 0;
  ScrollOffset = {0, 0};
  ScrollFlags = 0;
  CursorShown = 0;
  CursorShapeChanged = 0;
  CursorMask = BlankMask;
  CursorImage = BlankImage;
  std::memset(CursorSaveArea, 0, sizeof CursorSaveArea);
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
  PopupBufferChunks = PopupEmsChunks = PopupEmsAvailable = 0;
  PopupHandle = 0xFF;
  PopupUnsavedY = PopupUnsavedRows = 0;
}
