// The pieces of the menus, the message box and the document viewer that
// they share among themselves and that the tests look at; what the other
// subsystems call is in ui.h.
#pragma once
#include <string>
#include <vector>

// A window's inclusive screen corners.
struct WindowRect {
  int left, top, right, bottom;
};

// Where MessageBox puts its window for these lines with the pointer at
// (px, py): sized from the lines when columns or rows is 0, shortened until
// the screen under it fits the scratch buffers, above and left of the pointer.
WindowRect MessageBoxWindow(int columns, int rows, int n, const char* const* lines, int px,
                            int py);

// The modal windows' wait for a click or ESC; the cursor follows the
// pointer meanwhile. It also ends when the window was closed.
void WaitForButtonOrEsc();

// The display lines of a document as ViewDocument reads them.
constexpr int DocumentLineLimit = 2000;   // table size; at most 1999 lines are kept
struct DocumentText {
  char** lines = nullptr;   // DocumentLineLimit pointers, `total` of them filled
  int total = 0;
};
// Reads source lines from `first` (1-based; 0 is 1), `count` of them (0 = up
// to the table's size), cut at `columns`. 0 read; 1 the file cannot be
// opened; 2 no memory for the table; 3 no memory for a line (what was read
// before it is kept).
int ReadDocument(const std::string& path, int first, int count, int columns, DocumentText& doc);
void FreeDocument(DocumentText& doc);

// The names the document list and the CNF list offer (at most 24 each).
constexpr int MenuNameLimit = 24;
std::vector<std::string> DocumentNames();
std::vector<std::string> CnfMenuItems();

// The editor's command line: the EDITOR option (else $VISUAL, $EDITOR or
// vi) followed by the set's CNF names, quoted, until it passes 118 characters.
std::string EditorCommandLine();
