// Placing a set on the screen and the one polling loop that turns the
// pointer, the buttons and the keyboard into commands while a set is shown.
#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/machine.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "ui/ui_internal.h"

namespace {
constexpr int PanelRoom = 40;  // screen lines kept free above the play area when possible
constexpr uint16_t CommandLeft = 1, CommandRight = 2, CommandEsc = KeyEscCode;
constexpr uint16_t CommandClose = 0x100;  // the window closed, while there is work to ask about
constexpr uint16_t CommandDrop = 0x101;   // a file was dropped onto the window

// One axis of the layout: centred when the screen is large enough, else at
// 0 and scrollable.
void PlaceAxis(uint16_t screen, uint16_t set, int16_t& origin, int16_t& end, ScrollDirection scrollBit) {
  if (screen >= set) {
    origin = int16_t((screen - set) / 2);
    end = int16_t(origin + set - 1);
  } else {
    origin = 0;
    end = int16_t(screen - 1);
    ScrollFlags |= scrollBit;
  }
}

bool IsWheel(uint16_t command) { return command == WheelUpCode || command == WheelDownCode; }

// A notch of the wheel scrolls a set larger than the screen by one step;
// with SHIFT, sideways.
void WheelScroll(uint16_t command) {
  const bool sideways = KeyHeld(HeldShift) != 0;
  if (command == WheelUpCode)
    ScrollViewStep(sideways ? ScrollLeft : ScrollUp);
  else
    ScrollViewStep(sideways ? ScrollRight : ScrollDown);
}

void NextRightButtonMode() {
  switch (ModeFlags & (ModeRightComment | ModeRightInfo)) {
    case 0: ModeFlags |= ModeRightComment; break;
    case ModeRightComment: ModeFlags |= ModeRightInfo; break;
    default: ModeFlags &= uint16_t(~(ModeRightComment | ModeRightInfo)); break;
  }
}

void TogglePanel() {
  if (SavedPanelColour == 0) {
    SavedPanelColour = PanelColour;
    SetPanelColour(16);
  } else {
    SetPanelColour(SavedPanelColour);
    SavedPanelColour = 0;
  }
  RedrawPanel();
}

// Left click: a panel button, else the object under the pointer. Quit is
// the main menu's "Quit"; Broken means another CNF failed to load and the
// set tables are gone.
enum class LeftResult { Done,
                        Quit,
                        Broken };

// The user's own palette-group switch (the script's do not count as work).
void ChoosePalette(int group) {
  const uint8_t before = SetPalette[CurrentSet];
  SwitchPalette(group);
  if (SetPalette[CurrentSet] != before) NoteUnsaved(true);
}

void Revert() {
  RestorePositions();
  NoteUnsaved(true);
}

LeftResult LeftClick(int16_t x, int16_t y) {
  int button = 0;
  switch (PanelHitTest(x, y, button)) {
    case PanelSetButton: SwitchSet(button); return LeftResult::Done;
    case PanelColButton: ChoosePalette(button); return LeftResult::Done;
    case PanelMainMenu: return MainMenu() == 0 ? LeftResult::Quit : LeftResult::Done;
    case PanelNothing: return LeftResult::Done;
    case PanelRestore: Revert(); return LeftResult::Done;
    case PanelScreenModes: ScreenModeMenu(); return LeftResult::Done;
    case PanelDocuments: DocumentList(); return LeftResult::Done;
    case PanelCnfList: return LoadOtherCnf() != 0 ? LeftResult::Broken : LeftResult::Done;
    case PanelNoButton: break;
  }
  int slot, cel;
  PickCel(x, y, slot, cel);
  if (slot < 1) return LeftResult::Done;
  const int16_t fromX = ObjectTable[slot].x[CurrentSet], fromY = ObjectTable[slot].y[CurrentSet];
  const uint8_t set = CurrentSet;
  DragObject(slot, cel);
  if (ObjectTable[slot].x[set] != fromX || ObjectTable[slot].y[set] != fromY) NoteUnsaved(true);
  return LeftResult::Done;
}

void RightClick(int16_t x, int16_t y) {
  if (ModeFlags & (ModeRightComment | ModeRightInfo)) {
    int slot, cel;
    PickCel(x, y, slot, cel);
    if (cel >= 1) ShowCelInfo(SetDirectory, CnfPath(), cel);
  } else {
    SetPanelColour(PanelColour + 1);
    RedrawPanel();
  }
}

// A way out that asks first when there is unsaved work. Answered, the
// loop ends whatever keys are waiting (`decided`); with nothing to ask, the
// command goes on as ESC always did.
uint16_t Leave(bool& decided) {
  if (!LeavingAsks()) return CommandEsc;
  if (!MayLeave(false)) return 0;
  decided = true;
  return CommandEsc;
}

// Carries out one command; `broken` is set when the loaded set is gone (or
// the user decided to quit) and the loop must end whatever keys are waiting.
uint16_t Dispatch(uint16_t command, int16_t x, int16_t y, bool& broken) {
  switch (command) {
    case CommandDrop:
      if (OpenDroppedFile(DroppedFile) == 0) break;
      broken = true;
      return CommandEsc;
    case CommandLeft:
      switch (LeftClick(x, y)) {
        case LeftResult::Quit: return Leave(broken);
        case LeftResult::Broken: broken = true; return CommandEsc;
        case LeftResult::Done: break;
      }
      break;
    case CommandEsc: return Leave(broken);
    case CommandClose:
      if (!MayLeave(false)) return 0;
      MachineEndProgram();
      broken = true;
      return CommandEsc;
    case CommandRight: RightClick(x, y); break;
    case KeyBackspaceCode: ChangeScreenMode(StartupDisplayMode); break;
    case KeyTabCode: NextRightButtonMode(); break;
    case KeyCtrlZCode: Revert(); break;
    case KeySpaceCode:
      RunSetCommand(SetDirectory, "panic.bat", TextScreen, ChangeToDirectory, ShowErrorBox);
      break;
    case '/': TogglePanel(); break;
    case 'E':
    case 'e': RunEditor(); break;
    case WheelUpCode:
    case WheelDownCode: WheelScroll(command); break;
    default:
      if (IsDigit(command)) {
        if (KeyHeld(HeldShift))
          ChoosePalette(command - '0');
        else
          SwitchSet(command - '0');
      }
      break;
  }
  return command;
}

// Edge scrolling, one direction a turn.
void ScrollAtEdge(int16_t px, int16_t py) {
  if (py <= 0 && (ScrollFlags & ScrollUp))
    ScrollView(ScrollUp);
  else if (px <= 0 && (ScrollFlags & ScrollLeft))
    ScrollView(ScrollLeft);
  else if (uint16_t(py) >= uint16_t(PointerRange.maxY) && (ScrollFlags & ScrollDown))
    ScrollView(ScrollDown);
  else if (uint16_t(px) >= uint16_t(PointerRange.maxX) && (ScrollFlags & ScrollRight))
    ScrollView(ScrollRight);
}

void AutoView() {
  for (int s = 1; s <= 9; ++s) {
    if (!(SetMask >> s & 1)) continue;
    CurrentSet = uint8_t(s);
    LoadScreenPalette(SetPalette[s]);
    RedrawView();
  }
}

void CloseLoop() {
  // Decided: a close of the window from now on ends the closing sequence's
  // wait for a sound, as it always did.
  MachineSetCloseAsks(false);
  if (SoundPlaying) StopSound();
  RaiseEvent(EventEnd, 0);
  while (SoundPlaying) {
    PollSound();
    if (KeyWaiting()) {
      ReadKey();
      break;
    }
  }
  SoundClose();
  HideCursor();
}
}  // namespace

void LayoutView() {
  ScrollFlags = 0;
  ScrollOffset = {0, 0};
  PlaceAxis(ScreenWidth, SetWidth, ViewOrigin.x, ViewEnd.x, ScrollRight);
  PlaceAxis(ScreenHeight, SetHeight, ViewOrigin.y, ViewEnd.y, ScrollDown);
  if (ViewOrigin.y < PanelRoom) {
    int16_t freeLines = int16_t(ScreenHeight - SetHeight);
    int16_t shift = freeLines >= PanelRoom ? int16_t(PanelRoom - ViewOrigin.y) : ViewOrigin.y;
    ViewOrigin.y = int16_t(ViewOrigin.y + shift);
    ViewEnd.y = int16_t(ViewEnd.y + shift);
  }
  for (int slot = 1; slot < ObjectCount; ++slot)
    for (int s = 0; s < SetCount && s < MaxSets; ++s) {
      ObjectTable[slot].x[s] = int16_t(ObjectTable[slot].x[s] + ViewOrigin.x);
      ObjectTable[slot].y[s] = int16_t(ObjectTable[slot].y[s] + ViewOrigin.y);
    }
  for (int s = 0; s < MaxSets; ++s) {
    ObjectTable[0].x[s] = int16_t((ScreenWidth - CelTable[0].width) / 2);
    ObjectTable[0].y[s] = 0;
  }
  HideCursor();
  FillBorderRect(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  SetPointerRange(0, 0, int16_t(ScreenWidth - 1), int16_t(ScreenHeight - 1));
  SetPointer(int16_t(ScreenWidth / 2), int16_t(ScreenHeight / 2));
  SetCursorShape(OpenHandMask, OpenHandImage);
  InInitialize = true;
  RaiseEvent(EventInitialize, 0);
  InInitialize = false;
  LoadScreenPalette(SetPalette[CurrentSet]);
  RedrawView();
  RedrawPanel();
  ShowCursorAt(PointerX, PointerY);
  RaiseEvent(EventBegin, 0);
  for (int n = 0; n <= HighestVersionEvent(); ++n) RaiseEvent(EventVersion, n);
  RaiseEvent(EventSet, CurrentSet);
  RaiseEvent(EventCol, SetPalette[CurrentSet]);
}

void BeforeModalWindow() {
  EndDragForWindow();
  FlushRedraw();
  if (InInitialize) LoadScreenPalette(SetPalette[CurrentSet]);
}

void RunMainLoop() {
  static const uint8_t White[3] = {255, 255, 255};
  SetHardwareColour(White, 255);
  SetUpPanel();
  LayoutView();
  NoteUnsaved(false);
  if (ModeFlags & ModeAutoView) {
    AutoView();
    return;
  }
  StartTickTimer();
  while (!QuitRequested) {
    uint16_t command = 0;
    int16_t px = 0, py = 0;
    while (command == 0) {
      if (QuitRequested) {
        command = CommandEsc;
        break;
      }
      AdvanceTimers();
      // A timer's handlers lift the cursor to redraw; it goes back before the
      // pointer is read, because that read sleeps until something happens.
      if (!CursorShown) ShowCursorAt(PointerX, PointerY);
      GetPointer(px, py);
      ShowCursorAt(px, py);
      if (KeyWaiting()) command = uint16_t(ReadKey());
      if (LeftButtonDown()) command = CommandLeft;
      if (RightButtonDown()) command = CommandRight;
      if (MachineTakeCloseRequest()) command = CommandClose;
      if (command == 0 && MachineTakeDroppedFile(DroppedFile)) command = CommandDrop;
      ScrollAtEdge(px, py);
    }
    bool broken = false;
    command = Dispatch(command, int16_t(px + ScrollOffset.x), int16_t(py + ScrollOffset.y),
                       broken);
    while (AnyButtonDown() && !MachineQuitRequested()) {
      AdvanceTimers();
      if (!CursorShown) ShowCursorAt(PointerX, PointerY);
      GetPointer(px, py);
      ShowCursorAt(px, py);
    }
    // Keys typed ahead of anything but a digit are dropped (and cancel an
    // ESC among them); digits (and notches of the wheel) typed ahead run in
    // the following turns. Once
    // the window is closed the keyboard reports ESC for good, so flushing
    // would never finish: the loop just ends.
    if (MachineQuitRequested() || broken || QuitRequested) break;
    if (!IsDigit(command) && !IsWheel(command))
      while (KeyWaiting()) {
        ReadKey();
        command = 0;
      }
    if (command == CommandEsc) break;
  }
  CloseLoop();
}
