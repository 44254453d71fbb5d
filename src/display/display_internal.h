// What the display's own files (and its tests) share beyond display.h.
#pragma once
#include <cstdint>

#include "display/display.h"

// ------------------------------------------------------------ compositor
extern uint8_t* ScreenImage;  // 640 bytes a line (the graphics memory)
// Bytes of ScreenImage that may be touched: the lines plus the spare room
// after the last one. Every screen writer stays inside them.
long ScreenImageBytes();
void PutScreenRect(int x1, int y1, int x2, int y2, const uint8_t* source);
void GetScreenRect(int x1, int y1, int x2, int y2, uint8_t* destination);
// The entries the 8-bit cursor is drawn with: 255 (body) while it is lighter
// than 75% grey, else the register nearest to white; 0 (outline) while it is
// darker than 25% grey, else the register nearest to black.
void CursorColours(uint8_t& body, uint8_t& outline);
extern uint8_t CursorSaveArea[256];     // the screen under the drawn cursor
extern uint32_t CursorSaveArea32[256];  // the same on the true-colour screen

// -------------------------------------------------------- screen palettes
void PickTextColours();

// --------------------------------------------------------- display set-up
extern uint8_t ExitTo16Colours, StartupDisplayBit2;
extern uint8_t CrtExtensionPresent, CrtExtensionSaved[2];
int CheckMachine();  // 0 or -1
uint16_t ReadDisplayMode();
int TryDisplayMode(uint16_t mode);

// -------------------------------------------------------------- EMS store
extern uint16_t PageFrame;
// EmsAllocate's results that are not handles.
enum EmsAllocateFailure : uint16_t { EmsNoFreePages = 0x100,
                                     EmsAllocateFailed = 0x101 };
enum EmsMapStatus { EmsMapped = 0,
                    EmsPageOutside = 1,
                    EmsMapFailed = 2 };

// -------------------------------------------------------- pop-ups and text
extern uint8_t PopupBufferChunks, PopupEmsChunks;
extern uint16_t PopupHandle;
constexpr uint16_t NoPopupHandle = 0xFF;
// Rows of the open pop-up that could not be saved because expanded memory
// was refused; ClosePopup recomposes them from the scene instead.
extern int16_t PopupUnsavedY, PopupUnsavedRows;

// ------------------------------------------------------ true-colour screen
extern uint32_t* ScreenImage32;  // 640 words a line, 0x00RRGGBB
// The emulated palette registers: the program's own drawings on the
// true-colour screen write ScreenPaletteRgb[index].
extern uint8_t ScreenPaletteRgb[256][3];
void PutScreenRect32(int x1, int y1, int x2, int y2, const uint32_t* source);
void GetScreenRect32(int x1, int y1, int x2, int y2, uint32_t* destination);
uint32_t BorderPixel();
// The true-colour compositor (compositor32.cpp) for a rectangle that
// RedrawRect has clipped and widened.
void ComposeTrueColour(int x, int y, int width, int height);
