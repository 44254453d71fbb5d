// Display and rendering: what the other subsystems call.
#pragma once
#include <cstdint>

// ------------------------------------------------------------ compositor
extern uint8_t* ScreenImage;            // 640 bytes a line (the graphics memory)
extern uint16_t ScreenWidth, ScreenHeight;
struct ScrollPoint { int16_t x, y; };
extern ScrollPoint ScrollOffset;        // scene = screen + ScrollOffset
extern uint16_t ScrollFlags;            // 1 left, 2 right, 4 up, 8 down

extern uint16_t CursorShown;
extern uint16_t CursorShapeChanged;
extern const uint8_t* CursorMask;       // 16 x 16 AND mask (chosen by SetCursorShape)
extern const uint8_t* CursorImage;      // 16 x 16 XOR image

void RedrawRect(int16_t x, int16_t y, int16_t width, int16_t height);
// True when pixel (column, row) of the cel covers what lies behind it, at
// any depth (picking and collisions); false outside the cel.
bool OpaqueAt(int celIndex, int column, int row);
// Whether a cel box at (cx, cy) meets the scene rectangle [x, right] x
// [y, bottom]: the one test of both compositors and of PickCel. Compared
// unsigned, so a cel at a negative position lies "far away" and is neither
// drawn nor picked. Most cels miss a small rectangle in no pattern a
// predictor could learn, so the four tests are one.
inline bool BoxMeets(uint16_t cx, uint16_t cy, uint16_t width, uint16_t height, int x, int y,
                     int right, int bottom) {
  return (cx <= uint16_t(right)) & (uint16_t(cx + width) > uint16_t(x)) &
         (cy <= uint16_t(bottom)) & (uint16_t(cy + height) > uint16_t(y));
}
void PutScreenRect(int x1, int y1, int x2, int y2, const uint8_t* source);
void GetScreenRect(int x1, int y1, int x2, int y2, uint8_t* destination);
void ShowCursorAt(int x, int y);
// The entries the 8-bit cursor is drawn with: 255 (body) while it is lighter
// than 75% grey, else the register nearest to white; 0 (outline) while it is
// darker than 25% grey, else the register nearest to black.
void CursorColours(uint8_t& body, uint8_t& outline);
void HideCursor();
extern uint8_t CursorSaveArea[256];     // the screen under the drawn cursor
extern int16_t CursorSavedX, CursorSavedY;
// Bytes of ScreenImage that may be touched: the lines plus the spare room
// after the last one. Every screen writer stays inside them.
long ScreenImageBytes();

// -------------------------------------------------------- screen palettes
extern uint16_t TextForeground, TextBackground;
void LoadScreenPalette(int group);
void SetHardwareColour(const uint8_t colour[3], int index);
int NearestColour(int16_t r, int16_t g, int16_t b);
void PickTextColours();

// --------------------------------------------------------- display set-up
struct DisplayModeRow { uint16_t width, height; const char* label; uint16_t modeWord; };
extern const DisplayModeRow DisplayModeTable[3];
extern uint16_t StartupDisplayMode;
extern uint8_t ExitTo16Colours, StartupDisplayBit2;
extern uint8_t CrtExtensionPresent, CrtExtensionSaved[2];
int PrepareDisplay();          // 0 ok, 1 no scratch buffer, 2 not a PC-9821
int CheckMachine();            // 0 or -1
int ChooseDisplayMode();       // 0 ok, 3 bad option value
uint16_t ReadDisplayMode();
int TryDisplayMode(uint16_t mode);
void SetDisplayMode(uint16_t mode);
void EnterGraphics(int on);
void CrtExtensionState(int restore);
void RestoreDisplay();

// -------------------------------------------------------------- EMS store
int EmsDetect();                                  // 0, 1 none, 2 fails a check
uint16_t EmsAllocate(int16_t pages);              // handle, 0x100 no pages, 0x101 other
int EmsGrow(uint16_t handle, int16_t pages);      // 0, 1 not enough, 2 other
int EmsRelease(uint16_t handle);                  // 0, 1 refused
int EmsFreePages();                               // pages, or -1
int EmsMapWindow(uint16_t handle, uint16_t first, uint16_t limit);  // 0, 1, 2
extern uint16_t PageFrame;
uint8_t* EmsWindow();                             // PageFrame:0000

// -------------------------------------------------------- pop-ups and text
extern uint8_t PopupBufferChunks, PopupEmsChunks, PopupEmsAvailable;
extern uint16_t PopupHandle;
// Rows of the open pop-up that could not be saved because expanded memory
// was refused; ClosePopup recomposes them from the scene instead.
extern int16_t PopupUnsavedY, PopupUnsavedRows;
int32_t PopupBytes(int16_t w, int16_t h);
void OpenPopup(int x1, int y1, int x2, int y2);
void ClosePopup(int x1, int y1, int x2, int y2);
void FillScreenRect(int x1, int y1, int x2, int y2, int colour);
void DrawFramedBox(int x1, int y1, int x2, int y2, int border, int fill);
void DrawTextRun(int x, int y, const char* text, int ink, int paper);
int DrawWrappedText(char* text, int& x, int& y, int left, int top, int right, int bottom);

// --------------------------------------------------------------- scrolling
void ScrollView(int direction);
// One 16-pixel step in that direction, the pointer left where it is (the
// mouse wheel, an object carried against an edge); false when the view
// cannot go that way.
bool ScrollViewStep(int direction);
// viewport(): scrolls by dx, dy pixels as far as the set reaches, in the
// directions where the set is larger than the screen (FKiSS).
void ScrollViewBy(int dx, int dy);
void CopyScreenRect(int x1, int y1, int x2, int y2, int tx, int ty);

// ------------------------------------------------------ true-colour screen
// A set with 32-bit cels, translucency, or more colours than one palette
// holds is shown on a screen of 32 bits per pixel; everything else keeps
// the 8-bit screen. The program's own drawings (text, frames, menus, the
// panel, the cursor) compute palette indices as on the 8-bit screen and
// write ScreenPaletteRgb[index], the emulated palette registers.
extern uint8_t SceneDepth;                 // 8 or 32
extern uint32_t* ScreenImage32;            // 640 words a line, 0x00RRGGBB
extern uint8_t ScreenPaletteRgb[256][3];
// 32 when option TC was given, a 32-bit cel was loaded, the palette files
// overflowed, or a cel is translucent; else 8. After the parse pass.
int ChooseSceneDepth();
// SceneDepth and the platform's surface (EnterGraphics does it too).
void SetSceneDepth(int depth);
void PutScreenRect32(int x1, int y1, int x2, int y2, const uint32_t* source);
void GetScreenRect32(int x1, int y1, int x2, int y2, uint32_t* destination);
// The colour of the border (the panel strip and what lies beside the play
// area): the border line's triple in true colour, else its index.
void FillBorderRect(int x1, int y1, int x2, int y2);
uint32_t BorderPixel();
// The true-colour compositor (compositor32.cpp) for a rectangle that
// RedrawRect has clipped and widened.
void ComposeTrueColour(int x, int y, int width, int height);

// Every display variable above back to its start-up value (for tests and a
// fresh start).
void ResetDisplayState();
