// Display and rendering: what the other subsystems call. The display's own
// files and its tests find the rest in display_internal.h.
#pragma once
#include <cstdint>

#include "setdata/setdata.h"

// ------------------------------------------------------------ compositor
// The screen's size in pixels, set with the display mode; the main loop lays
// the set out in it and the pop-ups centre themselves in it.
extern uint16_t ScreenWidth, ScreenHeight;
// scene = screen + ScrollOffset; the layout, the pointer's scene position and
// FKiSS read it.
extern ScreenPoint ScrollOffset;
// The directions the view can be moved in, one bit each, as ScrollFlags holds
// them and ScrollView takes them (the main loop, the drag code).
enum ScrollDirection : uint16_t { ScrollLeft = 1,
                                  ScrollRight = 2,
                                  ScrollUp = 4,
                                  ScrollDown = 8 };
extern uint16_t ScrollFlags;  // ScrollDirection bits; the layout sets it

// The software cursor, as the mouse code chooses and moves it.
extern uint16_t CursorShown;
extern uint16_t CursorShapeChanged;
extern const uint8_t* CursorMask;   // 16 x 16 AND mask (chosen by SetCursorShape)
extern const uint8_t* CursorImage;  // 16 x 16 XOR image
extern int16_t CursorSavedX, CursorSavedY;

// Recomposes a scene rectangle onto the screen: every change of the scene
// (the ui, FKiSS) ends here.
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
// The cursor drawn at a screen position, and lifted before the screen is
// written under it (the ui's loops and pop-ups).
void ShowCursorAt(int x, int y);
void HideCursor();

// -------------------------------------------------------- screen palettes
// The colours the program's own text and frames are drawn in (menus, the
// document viewer, the object information).
extern uint16_t TextForeground, TextBackground;
// A palette group into the hardware registers (set and palette switches).
void LoadScreenPalette(int group);
// One register (the main loop's colour cycling).
void SetHardwareColour(const uint8_t colour[3], int index);
// The index of the current group nearest to a colour (the panel's colours).
int NearestColour(int16_t r, int16_t g, int16_t b);

// --------------------------------------------------------- display set-up
// The modes the option and the menu offer.
struct DisplayModeRow {
  uint16_t width, height;
  const char* label;
  uint16_t modeWord;
};
extern const DisplayModeRow DisplayModeTable[3];
// The mode found at start, back in place when the set is left (main loop).
extern uint16_t StartupDisplayMode;
// Results of PrepareDisplay and ChooseDisplayMode; the start-up sequence
// ends the program on any but DisplayReady.
enum DisplayStatus { DisplayReady = 0,
                     NoScratchBuffer = 1,
                     NotPc9821 = 2,
                     BadDisplayMode = 3 };
// The start-up sequence: after the counting pass, after the parse pass, then
// the graphics screen on (and off through RestoreDisplay at the end).
int PrepareDisplay();
int ChooseDisplayMode();
void CrtExtensionState(int restore);
void EnterGraphics(int on);  // also around a child program (sound/command)
void RestoreDisplay();
// A mode word (the menu's mode change).
void SetDisplayMode(uint16_t mode);

// -------------------------------------------------------------- EMS store
// The expanded memory behind the cel store (start-up, the cel reader,
// loading another CNF) and the pop-ups.
enum EmsDetectStatus { EmsUsable = 0,
                       EmsMissing = 1,
                       EmsUnfit = 2 };
int EmsDetect();
// A handle, or a value above EmsLastHandle when none could be had.
constexpr uint16_t EmsLastHandle = 255;
uint16_t EmsAllocate(int16_t pages);
enum EmsGrowStatus { EmsGrown = 0,
                     EmsNotEnough = 1,
                     EmsGrowFailed = 2 };
int EmsGrow(uint16_t handle, int16_t pages);
int EmsRelease(uint16_t handle);  // 0, 1 refused
int EmsFreePages();               // pages, or -1
// Up to four pages of the handle from `first`, none at or past `limit`,
// into the window (the cel reader writes cel pixels through it).
int EmsMapWindow(uint16_t handle, uint16_t first, uint16_t limit);
uint8_t* EmsWindow();  // PageFrame:0000

// -------------------------------------------------------- pop-ups and text
// The document viewer's allowance of 64 KB chunks of expanded memory for
// its pop-up.
extern uint8_t PopupEmsAvailable;
// The pop-ups of the menus, message boxes and the document viewer: the
// screen under them is saved and put back; PopupBytes is what a save takes.
int32_t PopupBytes(int16_t w, int16_t h);
void OpenPopup(int x1, int y1, int x2, int y2);
void ClosePopup(int x1, int y1, int x2, int y2);
// What the pop-ups and the object information are drawn with.
void FillScreenRect(int x1, int y1, int x2, int y2, int colour);
void DrawFramedBox(int x1, int y1, int x2, int y2, int border, int fill);
void DrawTextRun(int x, int y, const char* text, int ink, int paper);
int DrawWrappedText(char* text, int& x, int& y, int left, int top, int right, int bottom);

// --------------------------------------------------------------- scrolling
// The main loop, when the pointer touches an edge the view can move past.
void ScrollView(ScrollDirection direction);
// One 16-pixel step in that direction, the pointer left where it is (the
// mouse wheel, an object carried against an edge); false when the view
// cannot go that way.
bool ScrollViewStep(ScrollDirection direction);
// viewport(): scrolls by dx, dy pixels as far as the set reaches, in the
// directions where the set is larger than the screen (FKiSS).
void ScrollViewBy(int dx, int dy);
// A screen-to-screen copy (the document viewer's scrolling text).
void CopyScreenRect(int x1, int y1, int x2, int y2, int tx, int ty);

// ------------------------------------------------------ true-colour screen
// A set with 32-bit cels, translucency, or more colours than one palette
// holds is shown on a screen of 32 bits per pixel; everything else keeps
// the 8-bit screen. The program's own drawings (text, frames, menus, the
// panel, the cursor) compute palette indices as on the 8-bit screen.
extern uint8_t SceneDepth;  // 8 or 32
// 32 when option TC was given, a 32-bit cel was loaded, the palette files
// overflowed, or a cel is translucent; else 8. After the parse pass (the
// start-up sequence, the menu's loading of another CNF).
int ChooseSceneDepth();
// SceneDepth and the platform's surface (EnterGraphics does it too).
void SetSceneDepth(int depth);
// The colour of the border (the panel strip and what lies beside the play
// area): the border line's triple in true colour, else its index.
void FillBorderRect(int x1, int y1, int x2, int y2);

// Every display variable back to its start value: the main sequence, before
// anything else.
void ResetDisplayState();
