// The pop-up menus of the panel: the menu itself, the main menu, the screen
// modes, the document list, the CNF list with the reload of another CNF,
// and the two panel commands that go back to the file (undo, the editor).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "startup/startup.h"
#include "ui/ui_internal.h"

namespace {
// The editor's command line stops growing once it is longer than this.
constexpr int EditorCommandLineLimit = 118;


struct MenuWindow {
  WindowRect r;
  const char* const* items;
};

void DrawItem(const MenuWindow& m, int i, bool inverted) {
  std::string text = m.items[i] ? m.items[i] : "";
  int x = m.r.left + 2, y = m.r.top + 2 + 16 * i;
  if (inverted) std::swap(TextForeground, TextBackground);
  DrawWrappedText(text.data(), x, y, m.r.left, m.r.top, m.r.right, m.r.bottom);
  if (inverted) std::swap(TextForeground, TextBackground);
}

// Names wider than the lists' own 12 (or 13) columns are common off DOS; the
// menu grows to the longest so that none runs into the next row.
int WidestItem(const std::vector<std::string>& names, int least) {
  int width = least;
  for (const std::string& n : names) width = std::max(width, int(n.size()));
  return width;
}

std::vector<const char*> Pointers(const std::vector<std::string>& names) {
  std::vector<const char*> items;
  for (const std::string& n : names) items.push_back(n.c_str());
  return items;
}

void LoadFailed() { ConsoleWrite(StdErr, "\a\n"); }

// Loads the CNF named by CnfName into freshly released tables, as the
// start-up sequence does; a store that runs out is restarted once.
int LoadCnf() {
  if ((ModeFlags & ModeNoSharing) && RestartStore() != 0) return 1;
  if (CountingPass() != 0) return 1;
  TopUpScratchBuffers();
  int status = ParsePass();
  if (status == ReadStoreFull && !(ModeFlags & ModeNoSharing)) {
    if (RestartStore() != 0) return 1;
    // "EMS not enough" is the last line of the cut pass; it goes before the
    // second pass prints, so that no message of the second pass is erased.
    ConsoleWrite(StdErr, "\x1b[1A\x1b[K");
    status = ParsePass();
  }
  return status == 0 ? 0 : 1;
}
}  // namespace

int PopupMenu(const char* const* items, int count, int width) {
  if (count <= 0) return -1;
  const uint16_t foreground = TextForeground, background = TextBackground;
  width = std::min(width, ScreenWidth / 8 - 1);
  const int w = (width * 8 + 4 + 3) & ~3;
  int h = count * 16 + 4;
  // Items that do not fit the scratch buffers (or the screen) are dropped
  // from the end rather than failing the menu.
  while (count > 1 && (!PopupFits(w, h) || h > ScreenHeight)) {
    h -= 16;
    --count;
  }

  BeforeModalWindow();
  int16_t px, py;
  GetPointer(px, py);
  MenuWindow m{{std::max(0, px - w), std::max(0, py - 2), 0, 0}, items};
  m.r.right = m.r.left + w - 1;
  m.r.bottom = m.r.top + h - 1;
  if (m.r.right >= ScreenWidth) {
    m.r.left = 0;
    m.r.right = w - 1;
  }
  if (m.r.bottom >= ScreenHeight) {
    m.r.top = 0;
    m.r.bottom = h - 1;
  }
  OpenPopup(m.r.left, m.r.top, m.r.right, m.r.bottom);
  for (int i = 0; i < count; ++i) DrawItem(m, i, false);
  SetPointerRange(int16_t(m.r.left + 2), int16_t(m.r.top + 2), int16_t(m.r.right - 2),
                  int16_t(m.r.bottom - 2));
  SetPointer(int16_t(m.r.right - 2), int16_t(m.r.top + 2));
  // The click that opened the menu is still held (a right click, when a cel
  // comment's command asks): the menu would take it for an answer.
  WaitForNoButton();

  int highlighted = -1, item = 0;
  for (;;) {
    GetPointer(px, py);
    item = std::clamp((py - (m.r.top + 2)) / 16, 0, count - 1);
    if (MachineQuitRequested() || AnyButtonDown()) break;
    if (item != highlighted) {
      if (highlighted >= 0) DrawItem(m, highlighted, false);
      DrawItem(m, item, true);
      highlighted = item;
    }
    ShowCursorAt(px, py);
  }
  const int result = (MachineQuitRequested() || RightButtonDown()) ? -1 : item;
  ClosePopup(m.r.left, m.r.top, m.r.right, m.r.bottom);
  SetPointerRange(0, 0, int16_t(ScreenWidth - 1), int16_t(ScreenHeight - 1));
  ClearTicks();
  TextForeground = foreground;
  TextBackground = background;
  return result;
}

int MainMenu() {
  static const char* const Items[4] = {"Quit  ", "Save  ", "Shell ", "Cancel"};
  int result = PopupMenu(Items, 4, 6);
  if (result == 1) {
    // The error stream is hidden behind the graphics screen: the user learns
    // of a failed save here, before the program may end after it.
    if (WriteCnf(ViewOrigin.x, ViewOrigin.y) != 0) {
      const char* lines[1] = {"Error in writing cnf file"};
      MessageBox(0, 0, 1, lines);
    } else {
      NoteUnsaved(false);
    }
    if (ModeFlags & ModeEndAfterSave) result = 0;
  } else if (result == 2) {
    RunCommand(SetDirectory, "", TextScreen, StayInDirectory, ShowErrorBox);
  }
  return result;
}

void ScreenModeMenu() {
  char texts[3][32];
  for (int i = 0; i < 3; ++i) {
    const DisplayModeRow& row = DisplayModeTable[i];
    std::snprintf(texts[i], sizeof texts[i], " %3d x %-3d %s", int(row.width), int(row.height),
                  row.label);
    if (row.modeWord == uint16_t(DisplayMode)) texts[i][0] = '*';
  }
  const char* const items[4] = {texts[0], texts[1], texts[2], " Cancel"};
  int choice = PopupMenu(items, 4, int(std::strlen(texts[0])));
  if (choice < 0 || choice == 3) return;
  ChangeScreenMode(DisplayModeTable[choice].modeWord);
}

void ChangeScreenMode(uint16_t mode) {
  if (mode == uint16_t(DisplayMode)) return;
  // Set first, so that a mode the BIOS refuses leaves its fallback here.
  DisplayMode = int16_t(mode);
  SetDisplayMode(mode);
  for (int slot = 1; slot < ObjectCount; ++slot)
    for (int s = 0; s < SetCount && s < MaxSets; ++s) {
      ObjectTable[slot].x[s] = int16_t(ObjectTable[slot].x[s] - ViewOrigin.x);
      ObjectTable[slot].y[s] = int16_t(ObjectTable[slot].y[s] - ViewOrigin.y);
    }
  // Laid out again, but the set does not start over: no INITIALIZE, BEGIN,
  // SET or COL.
  const uint16_t kept = ModeFlags;
  ModeFlags = uint16_t(ModeFlags & ~ModeFkiss);
  LayoutView();
  ModeFlags = kept;
}

namespace {

// A picture, a MIDI file or a sound has a NUL byte near its start; a text
// has none. A file that cannot be read is offered, and the viewer says why.
bool LooksLikeText(const std::string& path) {
  DosFile* file = DosOpen(path, DosReadBinary);
  if (!file) return true;
  static char head[4096];
  const size_t length = DosRead(file, head, sizeof head);
  DosClose(file);
  return std::memchr(head, '\0', length) == nullptr;
}

}  // namespace

std::vector<std::string> DocumentNames() {
  static const char* const Excluded[] = {".CEL", ".KCF", ".CNF", ".LZH", ".MAG", ".$$$"};
  std::vector<std::string> names;
  for (const DosDirEntry& e : DosFindFiles(SetDirectory + "*.*", false)) {
    const std::string extension = DosSplitPath(e.name).extension;
    bool excluded = false;
    for (const char* x : Excluded) excluded = excluded || SameIgnoringCase(extension, x);
    if (excluded || !LooksLikeText(SetDirectory + e.name)) continue;
    names.push_back(e.name);
    if (int(names.size()) == MenuNameLimit) break;
  }
  return names;
}

void DocumentList() {
  const std::vector<std::string> names = DocumentNames();
  if (names.empty()) {
    const char* lines[1] = {Message(MsgNoDocuments)};
    MessageBox(0, 0, 1, lines);
    return;
  }
  const std::vector<const char*> items = Pointers(names);
  int choice = PopupMenu(items.data(), int(items.size()), WidestItem(names, 12));
  if (choice >= 0) ViewDocument(SetDirectory, names[size_t(choice)], 0, 0, 80, 0);
}

std::vector<std::string> CnfMenuItems() {
  std::vector<std::string> items;
  for (const DosDirEntry& e : DosFindFiles(SetDirectory + "*.CNF", false)) {
    // A CNF read from elsewhere is none of these, whatever its name.
    bool inUse = CnfDirectory.empty() && SameIgnoringCase(e.name, CnfName);
    items.push_back((inUse ? "*" : " ") + e.name);
    if (int(items.size()) == MenuNameLimit) break;
  }
  return items;
}

namespace {

// The tables of the set shown give way to those of the CNF that SetDirectory
// and CnfName name now; `newSet` when it is another set altogether (its own
// cel files). 1 when it failed and the set tables are gone.
int ReplaceSet(bool newSet) {
  ReleaseAllScratchBuffers();
  FreeSetTables();
  if (ModeFlags & ModeFkiss) {
    RemoveTickTimer();
    FkissRelease();
    ModeFlags = uint16_t(ModeFlags & ~ModeFkiss);
  }
  // The panel loses its highlights before it is set up for the new CNF.
  ToggleButtonHighlight(0, CurrentSet);
  ToggleButtonHighlight(1, SetPalette[CurrentSet]);
  if ((newSet && CountCelFiles() != 0) || LoadCnf() != 0) {
    LoadFailed();
    return 1;
  }
  const int depth = ChooseSceneDepth();
  if (depth != SceneDepth) SetSceneDepth(depth);
  SetUpPanel();
  LayoutView();
  NoteUnsaved(false);
  if (ModeFlags & ModeFkiss) StartTickTimer();
  return 0;
}

}  // namespace

int LoadOtherCnf() {
  const std::vector<std::string> names = CnfMenuItems();
  const std::vector<const char*> items = Pointers(names);
  int choice = PopupMenu(items.data(), int(items.size()), WidestItem(names, 13));
  if (choice < 0 || !MayLeave(true)) return 0;
  CnfName = names[size_t(choice)].substr(1);
  CnfDirectory.clear();
  return ReplaceSet(false);
}

int OpenDroppedFile(const std::string& path) {
  if (!IsSetFile(path) || !DosExists(path)) {
    const std::string text = "Not a CNF, LZH or ZIP file: " + DosSplitPath(path).name +
                             DosSplitPath(path).extension;
    const char* lines[1] = {text.c_str()};
    MessageBox(0, 0, 1, lines);
    return 0;
  }
  if (!MayLeave(true)) return 0;
  const std::string oldWork = ArchiveMode ? WorkDirectory : "";
  std::string problem;
  if (LocateSetFile(path, problem) != 0) {
    const char* lines[1] = {problem.c_str()};
    MessageBox(0, 0, 1, lines);
    return 0;
  }
  ConsolePrintf(StdOut, "Configuration file '%s'\n", CnfPath().c_str());
  if (ReplaceSet(true) != 0) return 1;
  // Only once the new set shows: until then the old one could be needed.
  if (!oldWork.empty() && oldWork != WorkDirectory) RemoveTree(oldWork);
  return 0;
}

void RestorePositions() {
  const uint8_t group = SetPalette[CurrentSet];
  ToggleButtonHighlight(1, SetPalette[CurrentSet]);
  const int status = RevertSet(CurrentSet);
  ToggleButtonHighlight(1, SetPalette[CurrentSet]);
  // Only positions read back from the file are in CNF coordinates; after a
  // failed read they are still where the user left them.
  if (status == 0)
    for (int slot = 1; slot < ObjectCount; ++slot) {
      ObjectTable[slot].x[CurrentSet] = int16_t(ObjectTable[slot].x[CurrentSet] + ViewOrigin.x);
      ObjectTable[slot].y[CurrentSet] = int16_t(ObjectTable[slot].y[CurrentSet] + ViewOrigin.y);
    }
  RedrawView();
  if (SetPalette[CurrentSet] != group) RedrawPanel();
  LoadScreenPalette(SetPalette[CurrentSet]);
}

std::string EditorCommandLine() {
  std::string command = EditorCommand;
  if (command.empty()) {
    const char* visual = DosGetEnv("VISUAL");
    const char* editor = DosGetEnv("EDITOR");
    command = visual && *visual ? visual : editor && *editor ? editor
                                                             : "vi";
  }
  // The editor is the user's own command line; the names come from the set
  // and are quoted for the command interpreter. It runs in the set
  // directory, so a CNF read from elsewhere is named by its full path.
  if (!CnfDirectory.empty()) {
    std::string path = DosHostPath(CnfPath());
    if (path[0] != '/') path = DosCurrentDirectory() + "/" + path;
    command += " " + DosShellQuote(path);
  }
  for (const DosDirEntry& e : DosFindFiles(SetDirectory + "*.cnf", false)) {
    command += " " + DosShellQuote(e.name);
    if (int(command.size()) > EditorCommandLineLimit) break;
  }
  return command;
}

void RunEditor() {
  RunCommand(SetDirectory, EditorCommandLine(), TextScreen, ChangeToDirectory, NoErrorBox);
}
