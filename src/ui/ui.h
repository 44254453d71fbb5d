// Interaction: what the other subsystems call. The interaction code's own
// pieces, which its tests look at too, are in ui_internal.h.
#pragma once
#include <cstdint>
#include <string>

// ------------------------------------------------------ mouse and hooks
// The pointer on the screen, kept by the mouse handler: FKiSS reads it for
// mousex and mousey, the scrolling of the view for the edges.
extern int16_t PointerX, PointerY;
extern struct PointerRangeRect { int16_t minX, minY, maxX, maxY; } PointerRange;
// The main sequence takes the mouse before the loop and gives it back at
// the end; RunCommand gives it to a child program and takes it back.
int MouseStart();
void MouseStop();
void MouseResume();
// The scrolling of the view pushing against an edge: where the pointer is,
// putting it back one pixel inside, and option L's held button.
void GetPointer(int16_t& x, int16_t& y);
void SetPointer(int16_t x, int16_t y);
int LeftButtonDown();
// Until no button is held, the cursor following the pointer; also ends
// when the window was closed, as every wait of a modal loop does.
void WaitForNoButton();
// The STOP key silenced for the whole run (main sequence) and handed to a
// child program meanwhile (RunCommand).
void HookStopKey();
void UnhookStopKey();

// ------------------------------------------------------------ main loop
// The main sequence, once the set is loaded and the screen in graphics mode.
void RunMainLoop();
// The play area redrawn as it is on screen, after the view moved by a
// viewport action.
void RedrawView();

// ------------------------------------------------------------ the panel
// Cel 0 of every set, which the compositors read from here: width and
// height (16-bit each), then 4-bit pixels, 105 bytes a row, 40 rows.
extern uint8_t PanelImage[4 + 105 * 40];
// The set and palette-group switches of the panel, which FKiSS's
// changeset and changecol share.
void SwitchSet(int set);
void SwitchPalette(int group);

// --------------------------------------------------- windows for others
// RunCommand, the first time a command line that came with a set would run:
// asks whether to run it (a menu at the pointer: the line, " Run  ",
// " Skip "); the answer holds for that line until the program ends.
bool AgreeToRun(const std::string& commandLine);
// RunCommand's error messages: n lines at the pointer until a click or ESC
// (columns or rows 0 = sized from the lines).
void MessageBox(int columns, int rows, int n, const char* const* lines);
// FKiSS's notify(): the script's text in a message box.
void NotifyBox(const std::string& text);

// ----------------------------------------------------------------- state
// Everything of the interaction code back to its start (the mouse, the
// hooks, the panel's picture and colours, the drag, unsaved work, the
// agreements): the main sequence before it starts, and the tests.
void ResetUiState();
