// Interaction: what the other subsystems call.
#pragma once
#include <cstdint>
#include <string>

// ------------------------------------------------------ mouse and hooks
struct PointerRangeRect { int16_t minX, minY, maxX, maxY; };
extern int16_t PointerX, PointerY;
extern PointerRangeRect PointerRange;
extern uint8_t ButtonState;
extern const uint8_t OpenHandMask[256], OpenHandImage[256];
extern const uint8_t GrabHandMask[256], GrabHandImage[256];
int MouseStart();
void MouseStop();
void MouseResume();
void GetPointer(int16_t& x, int16_t& y);
void SetPointer(int16_t x, int16_t y);
void SetPointerRange(int16_t minX, int16_t minY, int16_t maxX, int16_t maxY);
int LeftButtonDown();
int RightButtonDown();
int AnyButtonDown();
int KeyHeld(int which);       // 1 ROLL UP, 2 ROLL DOWN, 3 SHIFT
// Until no button is held, the cursor following the pointer; also ends
// when the window was closed, as every wait of a modal loop does.
void WaitForNoButton();
void SetCursorShape(const uint8_t* mask, const uint8_t* image);
void HookStopKey();
void UnhookStopKey();
// The shown flag of the mouse-driver interface (functions 1 and 2), and
// everything of the mouse and the hooks back to its state at start (tests).
int MouseShown();
void ResetMouseState();

// ------------------------------------------------------------ main loop
void RunMainLoop();
void LayoutView();
// Called by every modal window before it opens: a drag under way ends
// where the object stands, and a window opened by INITIALIZE, before the
// set is first drawn, gets the set's screen palette so that it can be seen.
void BeforeModalWindow();

// -------------------------------------------------- picking and dragging
extern const uint8_t PanelButtonX[10];
int PanelHitTest(int16_t x, int16_t y, int& button);
void PickCel(int16_t x, int16_t y, int& objectSlot, int& celIndex);
int DragObject(int objectSlot, int celIndex);
// Ends the drag under way, if any, where the object stands; DragObject then
// raises the drop events once the event that opened the window is done.
void EndDragForWindow();

// ------------------------------------------------------------ unsaved work
// Objects or palette groups changed by the user since the set was loaded
// or saved (what FKiSS moves does not count).
extern bool UnsavedChanges;
void NoteUnsaved(bool changed);   // and the window title with it
std::string WindowTitle();
// Before quitting (or, with `loading`, before another CNF replaces the set):
// true at once when nothing is unsaved, else the question " Save and quit "
// / " Quit without saving " / " Cancel "; false means stay.
bool MayLeave(bool loading);
bool LeavingAsks();   // whether MayLeave would ask now

// ------------------------------------------------------- panel and menus
extern uint8_t PanelImage[4 + 105 * 40];   // width, height (16-bit each), pixels
extern int PanelColour, PanelShadow, SavedPanelColour;
int SetUpPanel();
void ToggleButtonHighlight(int row, int index);
void SetPanelColour(int colour);
void SwitchSet(int set);
void SwitchPalette(int group);
void RestorePositions();
// RedrawRect over the play area as it is on screen, and over the panel.
void RedrawView();
void RedrawPanel();
// The panel picture redrawn from its built-in artwork (done once at start),
// and its 4-bit pixels by image position.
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

// ---------------------------------------------------------- object info
// The cel's comment line is read from the CNF at cnfPath; the documents and
// commands it names are in directory.
void ShowCelInfo(const std::string& directory, const std::string& cnfPath, int celIndex);
int ParseCelComment(const char* line, std::string& text, int& columns, int& rows,
                    int& first, int& count);
void ShowCoordinates(int16_t x, int16_t y);
void EraseCoordinates();
struct DosFile;
// Line n (1-based) of the file, read from its start as the CNF reader
// counts lines (whole lines, cut after 4095 characters); empty when the
// file has fewer lines.
void ReadLineN(char* buffer, int n, DosFile* file);
constexpr int CelLineBytes = 4096;     // a ReadLineN buffer
extern uint8_t CoordinatesSide;        // 0 left corner, 1 right corner

// ------------------------------------------ commands that came with a set
// Asks, the first time a command line comes, whether to run it (a menu at
// the pointer: the line, " Run  ", " Skip "); the answer holds for that line
// until the program ends.
bool AgreeToRun(const std::string& commandLine);
void ForgetAgreements();   // tests

// ---------------------------------------- message box and document viewer
void MessageBox(int columns, int rows, int n, const char* const* lines);
// notify(): the script's text in a message box (FKiSS, through its services).
void NotifyBox(const std::string& text);
void ViewDocument(const std::string& directory, const std::string& name, int first,
                  int count, int columns, int rows);
int WrapLine(const char* line, int columns, char** pieces, int maxPieces);
