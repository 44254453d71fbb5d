// The interaction code among itself: the pieces its files share and that
// its tests look at. What the other subsystems call is in ui.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc98.h"
#include "ui/ui.h"

struct DosFile;

// ----------------------------------------------------------------- state
// Defined in ui_state.cpp, start values written only by ResetUiState.

// ButtonState: the upper four bits of the mouse interface's port A at the
// last interrupt; bit 7 the left button, bit 5 the right one, 0 = held.
extern uint8_t ButtonState;
// The hooks of the mouse code: the handler's re-entry flag, the shown flag
// of the mouse-driver interface (functions 1 and 2), and the vectors taken
// over (null until then).
struct MouseHookRecord {
  uint8_t busy;
  uint8_t shown;
  InterruptHandler savedMouse, savedDriver, savedStop;
};
extern MouseHookRecord MouseHooks;

// The panel's ink and shadow colours, and the ink while "/" hides it (0
// while it shows).
extern int PanelColour, PanelShadow, SavedPanelColour;

// Objects or palette groups changed by the user since the set was loaded
// or saved (what FKiSS moves does not count).
extern bool UnsavedChanges;

// The drag under way.
struct DragRecord {
  bool active;    // DragObject is running
  bool cut;       // a modal window ended it
  bool showInfo;  // the coordinates box is shown
};
extern DragRecord Drag;

extern uint8_t CoordinatesSide;  // of the coordinates box: 0 left corner, 1 right corner

// The answers given about the command lines that came with a set.
struct AgreementRecord {
  std::string commandLine;
  bool run;
};
extern std::vector<AgreementRecord> AgreementTable;

// The file of the main loop's drop command.
extern std::string DroppedFile;

// ------------------------------------------------------ mouse and hooks
extern const uint8_t OpenHandMask[256], OpenHandImage[256];
extern const uint8_t GrabHandMask[256], GrabHandImage[256];
void SetPointerRange(int16_t minX, int16_t minY, int16_t maxX, int16_t maxY);
int RightButtonDown();
int AnyButtonDown();
// The keys whose state the keyboard BIOS senses.
enum HeldKey { HeldRollUp = 1,
               HeldRollDown = 2,
               HeldShift = 3 };
int KeyHeld(HeldKey which);
void SetCursorShape(const uint8_t* mask, const uint8_t* image);
int MouseShown();  // the driver interface's shown flag

// ------------------------------------------------------------ main loop
void LayoutView();
// Called by every modal window before it opens: a drag under way ends
// where the object stands, and a window opened by INITIALIZE, before the
// set is first drawn, gets the set's screen palette so that it can be seen.
void BeforeModalWindow();

// ------------------------------------------------------- panel geometry
// Relative to the panel's top-left corner; the picture, its set-up and the
// hit test all go by these.
constexpr int PanelWidth = 210, PanelHeight = 40;
constexpr int PanelRowBytes = PanelWidth / 2;  // 4-bit pixels
static_assert(sizeof PanelImage == 4 + PanelRowBytes * PanelHeight);
// The upper row holds the set buttons, the lower row the palette-group
// buttons; a button is a 9 x 17 frame whose shadow fills its tenth column
// and eighteenth row, so x .. x + 9 of a row's 18 lines is the whole button.
constexpr int PanelRowTop[2] = {0, 22};
constexpr int PanelRowHeight = 18;
inline constexpr uint8_t PanelButtonX[10] = {26, 38, 50, 62, 76, 90, 102, 116, 128, 142};
constexpr int PanelButtonWidth = 10;
// The three icon columns after the buttons; a click counts on the eleven
// pixels after a column's left edge.
constexpr int PanelIconX[3] = {156, 176, 196};
constexpr int PanelIconHitWidth = 12;

// -------------------------------------------------- picking and dragging
// What PanelHitTest finds under a point: the command of the panel's button.
enum PanelCommand {
  PanelNoButton = 0,     // elsewhere, or the panel is hidden
  PanelSetButton = 1,    // upper row, a numbered button
  PanelColButton = 2,    // lower row, a numbered button
  PanelMainMenu = 3,     // upper row, the cross
  PanelNothing = 4,      // a command that does nothing; no position yields it
  PanelRestore = 5,      // lower row, the arrow
  PanelScreenModes = 6,  // upper row, the monitor
  PanelDocuments = 7,    // upper row, the page
  PanelCnfList = 8,      // lower row, "CNF"
};
// `button` (0 to 9) is written for the two numbered rows only.
PanelCommand PanelHitTest(int16_t x, int16_t y, int& button);
void PickCel(int16_t x, int16_t y, int& objectSlot, int& celIndex);
int DragObject(int objectSlot, int celIndex);
// Ends the drag under way, if any, where the object stands; DragObject then
// raises the drop events once the event that opened the window is done.
void EndDragForWindow();

// ------------------------------------------------------------ unsaved work
void NoteUnsaved(bool changed);  // and the window title with it
std::string WindowTitle();
// Before quitting (or, with `loading`, before another CNF replaces the set):
// true at once when nothing is unsaved, else the question " Save and quit "
// / " Quit without saving " / " Cancel "; false means stay.
bool MayLeave(bool loading);
bool LeavingAsks();  // whether MayLeave would ask now

// ------------------------------------------------------- panel and menus
int SetUpPanel();
void ToggleButtonHighlight(int row, int index);
void SetPanelColour(int colour);
void RestorePositions();
void RedrawPanel();
// The panel picture redrawn from its built-in artwork, and its 4-bit
// pixels by image position.
void DrawPanelImage();
uint8_t PanelPixel(int x, int y);
void SetPanelPixel(int x, int y, uint8_t colour);
int PopupMenu(const char* const* items, int count, int width);
int MainMenu();
void ScreenModeMenu();
void ChangeScreenMode(uint16_t mode);
void DocumentList();
int LoadOtherCnf();
// A file dropped onto the window: a CNF, LZH or ZIP opens as if the program
// had been started with it (after the question about unsaved work). 1 when
// loading it failed and the set tables are gone.
int OpenDroppedFile(const std::string& path);
void RunEditor();

// The names the document list and the CNF list offer (at most 24 each).
constexpr int MenuNameLimit = 24;
std::vector<std::string> DocumentNames();
std::vector<std::string> CnfMenuItems();

// The editor's command line: the EDITOR option (else $VISUAL, $EDITOR or
// vi) followed by the set's CNF names, quoted, until it passes 118 characters.
std::string EditorCommandLine();

// ---------------------------------------------------------- object info
// The cel's comment line is read from the CNF at cnfPath; the documents and
// commands it names are in directory.
void ShowCelInfo(const std::string& directory, const std::string& cnfPath, int celIndex);
int ParseCelComment(const char* line, std::string& text, int& columns, int& rows,
                    int& first, int& count);
void ShowCoordinates(int16_t x, int16_t y);
void EraseCoordinates();
// Line n (1-based) of the file, read from its start as the CNF reader
// counts lines (whole lines, cut after 4095 characters); empty when the
// file has fewer lines.
void ReadLineN(char* buffer, int n, DosFile* file);
constexpr int CelLineBytes = 4096;  // a ReadLineN buffer

// ---------------------------------------- message box and document viewer
// A window's inclusive screen corners.
struct WindowRect {
  int left, top, right, bottom;
};

// Whether the screen under a pop-up window of w x h pixels fits the scratch
// buffers, with `storeChunks` chunks of the store counted as room too.
bool PopupFits(int w, int h, int storeChunks = 0);

// Where MessageBox puts its window for these lines with the pointer at
// (px, py): sized from the lines when columns or rows is 0, shortened until
// the screen under it fits the scratch buffers, above and left of the pointer.
WindowRect MessageBoxWindow(int columns, int rows, int n, const char* const* lines, int px,
                            int py);

// The modal windows' wait for a click or ESC; the cursor follows the
// pointer meanwhile. It also ends when the window was closed.
void WaitForButtonOrEsc();

void ViewDocument(const std::string& directory, const std::string& name, int first,
                  int count, int columns, int rows);
int WrapLine(const char* line, int columns, char** pieces, int maxPieces);

// The display lines of a document as ViewDocument reads them.
constexpr int DocumentLineLimit = 2000;  // table size; at most 1999 lines are kept
struct DocumentText {
  char** lines = nullptr;  // DocumentLineLimit pointers, `total` of them filled
  int total = 0;
};
// Reads source lines from `first` (1-based; 0 is 1), `count` of them (0 = up
// to the table's size), cut at `columns`. 0 read; 1 the file cannot be
// opened; 2 no memory for the table; 3 no memory for a line (what was read
// before it is kept).
int ReadDocument(const std::string& path, int first, int count, int columns, DocumentText& doc);
void FreeDocument(DocumentText& doc);
