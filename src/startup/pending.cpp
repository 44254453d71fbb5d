// Operations of subsystems that are still being built. Every definition here
// is weak: the real one, once it exists, replaces it at link time. This file
// disappears when the last subsystem lands.
#include <cstdio>
#include <string>
#include "display/display.h"
#include "fkiss/fkiss.h"
#include "setdata/readers.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "startup/startup.h"
#include "ui/ui.h"
#include "platform/dos.h"

// Gives the display, ui, fkiss, sound, startup and setdata operations bodies that do nothing or
// return a fixed answer, and gives their shared variables start values. The answers matter,
// because callers such as RunFromStopKey, AskUser and ReadDocument branch on them. A few bodies do
// real work: the pointer pair shares PointerX and PointerY, PrepareDisplay tops up the scratch
// buffers, and FkissInit changes ModeFlags. A replacement must match the parameter types exactly,
// or C++ name mangling makes it a separate function.
#define PENDING __attribute__((weak))

// display
PENDING uint8_t* ScreenImage = nullptr;
// While the width is 0, AskUser wraps a command line at one column, as 0 / 8 is not above 1.
PENDING uint16_t ScreenWidth = 0, ScreenHeight = 0;
PENDING ScrollPoint ScrollOffset = {0, 0};
PENDING uint16_t ScrollFlags = 0;
PENDING uint16_t CursorShown = 0, CursorShapeChanged = 0;
PENDING const uint8_t* CursorMask = nullptr;
PENDING const uint8_t* CursorImage = nullptr;
PENDING void RedrawRect(int16_t, int16_t, int16_t, int16_t) {}
PENDING void PutScreenRect(int, int, int, int, const uint8_t*) {}
PENDING void GetScreenRect(int, int, int, int, uint8_t*) {}
PENDING void ShowCursorAt(int, int) {}
PENDING void HideCursor() {}
PENDING uint16_t TextForeground = 0, TextBackground = 0;
PENDING void LoadScreenPalette(int) {}
PENDING void SetHardwareColour(const uint8_t*, int) {}
PENDING int NearestColour(int16_t, int16_t, int16_t) { return 0; }
PENDING void PickTextColours() {}
PENDING uint16_t StartupDisplayMode = 0;
// The result is turned round: a non-zero top-up gives 0. RunFromStopKey compares it with
// DisplayReady and leaves through FailAfterCounting on any other value, before ParsePass.
PENDING int PrepareDisplay() { return TopUpScratchBuffers() ? 0 : 1; }
PENDING int CheckMachine() { return 0; }
PENDING int ChooseDisplayMode() { return 0; }
PENDING uint16_t ReadDisplayMode() { return 0x310C; }
PENDING int TryDisplayMode(uint16_t) { return 0; }
PENDING void SetDisplayMode(uint16_t) {}
PENDING void EnterGraphics(int) {}
PENDING void CrtExtensionState(int) {}
PENDING void RestoreDisplay() {}
PENDING uint8_t PopupBufferChunks = 0, PopupEmsChunks = 0, PopupEmsAvailable = 0;
PENDING uint16_t PopupHandle = 0xFF;
// The width is rounded up to a multiple of 4 before multiplying: 321 by 200 gives 324 * 200 =
// 64800 bytes, too large for int16_t, hence the int32_t.
PENDING int32_t PopupBytes(int16_t w, int16_t h) { return int32_t((w + 3) & ~3) * h; }
PENDING void OpenPopup(int, int, int, int) {}
PENDING void ClosePopup(int, int, int, int) {}
PENDING void FillScreenRect(int, int, int, int, int) {}
PENDING void DrawFramedBox(int, int, int, int, int, int) {}
PENDING void DrawTextRun(int, int, const char*, int, int) {}
PENDING int DrawWrappedText(char*, int&, int&, int, int, int, int) { return 0; }
PENDING void ScrollView(int) {}
PENDING void CopyScreenRect(int, int, int, int, int, int) {}

// ui
PENDING int16_t PointerX = 0, PointerY = 0;
// Both ends are inclusive, so this spans 640 by 400 positions. SetPointer below stores its values
// without clamping them to it.
PENDING PointerRangeRect PointerRange = {0, 0, 639, 399};
PENDING uint8_t ButtonState = 0xF0;
PENDING int MouseStart() { return 1; }
PENDING void MouseStop() {}
PENDING void MouseResume() {}
// Reads back what SetPointer stored. The viewer's Scroll depends on that: it moves the pointer
// back inside the edge so that the next turn does not scroll again.
PENDING void GetPointer(int16_t& x, int16_t& y) { x = PointerX; y = PointerY; }
PENDING void SetPointer(int16_t x, int16_t y) { PointerX = x; PointerY = y; }
PENDING void SetPointerRange(int16_t, int16_t, int16_t, int16_t) {}
PENDING int LeftButtonDown() { return 0; }
PENDING int RightButtonDown() { return 0; }
PENDING int AnyButtonDown() { return 0; }
PENDING int KeyHeld(int) { return 0; }
PENDING void SetCursorShape(const uint8_t*, const uint8_t*) {}
PENDING void HookStopKey() {}
// RunAndUnhook calls this after every return from RunFromStopKey, early failures included.
PENDING void UnhookStopKey() {}
PENDING void RunMainLoop() {}
PENDING void LayoutView() {}
PENDING int PanelHitTest(int16_t, int16_t, int&) { return 0; }
// Both outputs are written, so a caller that left them unset still reads -1.
PENDING void PickCel(int16_t, int16_t, int& o, int& c) { o = c = -1; }
PENDING int DragObject(int, int) { return 0; }
PENDING int SetUpPanel() { return 0; }
PENDING void ToggleButtonHighlight(int, int) {}
PENDING void SetPanelColour(int) {}
PENDING void SwitchSet(int) {}
PENDING void SwitchPalette(int) {}
PENDING void RestorePositions() {}
// A negative choice makes AskUser return false, so AgreeToRun records a refusal. An answer of 0
// would be a row of the command line itself, and AskUser would ask again.
PENDING int PopupMenu(const char* const*, int, int) { return -1; }
PENDING int MainMenu() { return 3; }
PENDING void ScreenModeMenu() {}
PENDING void ChangeScreenMode(uint16_t) {}
PENDING void DocumentList() {}
PENDING int LoadOtherCnf() { return 0; }
PENDING void RunEditor() {}
PENDING void ShowCelInfo(const std::string&, const std::string&, int) {}
PENDING int ParseCelComment(const char*, std::string&, int&, int&, int&, int&) { return 2; }
PENDING void ShowCoordinates(int16_t, int16_t) {}
PENDING void EraseCoordinates() {}
PENDING void MessageBox(int, int, int, const char* const*) {}
PENDING void ViewDocument(const std::string&, const std::string&, int, int, int, int) {}
// ReadDocument takes 0 pieces as a failed allocation, status 3, unless the file is at its end.
PENDING int WrapLine(const char*, int, char**, int) { return 0; }

// fkiss
PENDING uint8_t WavEnabled = 0;
PENDING uint16_t TickCount = 0;
// Clears just the ModeFkiss bits; the other mode flags keep their values.
PENDING void FkissInit() { ModeFlags &= ~ModeFkiss; }
PENDING void ParseEventScript(DosFile*) {}
PENDING void FkissRelease() {}
PENDING void RaiseEvent(uint16_t, uint16_t) {}
PENDING void AdvanceTimers() {}
PENDING void InstallTickTimer() {}
PENDING void StartTickTimer() {}
// Reached at the normal end and through FailAfterCounting, so it must also work when the main loop
// has not run.
PENDING void RemoveTickTimer() {}
PENDING void ClearTicks() {}

// sound
PENDING uint8_t SoundDevice = 0;
PENDING uint16_t SoundPlaying = 0;
PENDING bool IsWavName(const std::string&) { return false; }
PENDING void PlayWav(const std::string&) {}
PENDING void StopSound() {}
PENDING void PollSound() {}
PENDING int SoundInit() { return -1; }
PENDING void SoundClose() {}
PENDING int RunCommand(const std::string&, const std::string&, int, int, int) { return -1; }
PENDING void ChangeDirectory(const std::string&) {}

// startup
PENDING int MainSequence(int, char**) { return 0; }
// True lets MainSequence go on to test CnfName; false makes it return StopStatus.
PENDING bool ReadCommandLine(int, char**) { return true; }
PENDING bool ApplyOption(const std::string&) { return true; }
PENDING void ReadOptionsFile(const std::string&) {}
PENDING int AddFileArgument(const std::string&) { return 0; }
PENDING void UnpackNestedArchives() {}
// Clearing both strings keeps old contents from passing for a find; MainSequence reports an empty
// CnfName as no CNF file.
PENDING void LocateCnf(std::string& n, std::string& e) { n.clear(); e.clear(); }
PENDING int RunArchiver(const std::string&) { return 0; }
PENDING void RemoveTree(const std::string&) {}

// setdata
PENDING int WriteCnf(int, int) { return 1; }
