// Inside the virtual machine: how the builds (SDL, fake) and the input
// script feed the virtual devices and read what they show. Only files of
// src/platform include this header.
#pragma once
#include <cstdint>
#include <string>

// ------------------------------------------------------------- inputs
// Movement counts (one count per screen pixel) and buttons for the bus mouse.
void VmMouseCounts(int dx, int dy);
void VmMouseButtons(bool left, bool right);
// A character code into the keyboard buffer (ESC 27, BS 8, TAB 9, ENTER 13,
// Ctrl+letter 1 to 26, up 11, down 10, printable characters as typed).
void VmKeyPush(int code);
// Key states for the key-state sense: 1 ROLL UP, 2 ROLL DOWN, 3 SHIFT.
void VmKeyHold(int which, bool held);
// A close of the window or the script's quit (MachineSetCloseAsks decides
// what it becomes); VmEndProgram ends the program whatever it would ask.
void VmRequestQuit();
void VmEndProgram();
// A file dropped onto the window (MachineTakeDroppedFile hands it over).
void VmDropFile(const std::string& path);
bool VmQuitRequested();
bool VmKeyBufferEmpty();
// The program's pointer as it last told us (MouseSyncPosition).
void VmProgramPointer(int& x, int& y);
// True once after the program put its pointer somewhere itself (not its
// mouse handler applying counts): the host pointer is to be moved there.
bool VmTakePointerPlaced();

// ----------------------------------------------------------- delivery
// Lets elapsed milliseconds pass: delivers the timer interrupts (one per
// millisecond while IRQ 0 is unmasked and vector 08h is the program's),
// the bus-mouse interrupt when counts or buttons are pending and IRQ 13 is
// enabled, and the sound cards' interrupts. Returns true when anything was
// delivered.
bool VmDeliverInterrupts(uint32_t elapsedMs);

// -------------------------------------------------------- presentation
// The 256 palette registers (red, green, blue).
const uint8_t (*VmPaletteRegisters())[3];
// True while the graphics display is on and the text display off.
bool VmGraphicsVisible();
// Lines of the current display mode (400 or 480).
int VmDisplayLines();
// 8 or 32, as SetScreenDepth last set it.
int VmScreenDepth();
// What changed on the screen since the window last took it (see
// GraphicsChanged): up to VmMaxScreenRects rectangles in pixels, inclusive,
// or the whole screen (whole set, no rectangles), after a palette register
// or the depth changed, a reset, or VmScreenChangedWhole.
struct VmScreenRect {
  int x1, y1, x2, y2;
};
constexpr int VmMaxScreenRects = 16;
bool VmScreenChanged();
int VmTakeScreenChanges(VmScreenRect* rects, bool& whole);
void VmScreenChangedWhole();
// Writes the graphics screen (VmDisplayLines() lines) as an indexed PNG, or
// at depth 32 as an RGB PNG.
bool VmWriteSnapshot(const std::string& path);
// Where F12 writes: pupalo/ in the pictures directory ($XDG_PICTURES_DIR,
// else the user-dirs.dirs of $XDG_CONFIG_HOME or ~/.config, else
// ~/Pictures), made when missing; else the home directory. Ends in "/";
// "" when there is nowhere to write.
std::string VmSnapshotDirectory();
// F12: the screen under the next free name pupaloNNN.png there. `path` is
// the file written or tried ("" when there was no directory).
bool VmWriteScreenFile(std::string& path);

// --------------------------------------------------------- DOS services
// The order of names in a directory listing (byte-wise, case folded).
// The file services' resolved directories are forgotten: something was
// created, renamed or deleted (by the program or a child program), or the
// current directory changed.
void VmFilesChanged();
bool VmDirectoryOrder(const std::string& a, const std::string& b);

// ------------------------------------------------------------- script
// The input script of PUPALO_SCRIPT (both builds).
bool ScriptLoad(const std::string& path);  // false with a message on a bad script
bool ScriptActive();
// One turn of the script, called by MachineWait: runs the next command (not
// a wait) or lets up to a few ms of a pending wait pass. Returns the virtual
// milliseconds that passed.
uint32_t ScriptTurn();
// Seed requested by the script (1 unless it says otherwise).
uint32_t ScriptSeed();

// Machine settings read at start (environment) or set by the fake controls.
void VmInit();  // everything to the start-up state (pool size from PUPALO_EMS_KB etc.)
