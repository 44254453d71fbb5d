// The PC-9821 as the program drives it: I/O ports, the interrupt vector
// table, the BIOS work area, software interrupts (CRT and keyboard BIOS,
// mouse driver) and the graphics memory.
//
// Devices behind the ports (see the virtual machine's sources):
//   A4h, A8h-AEh        graphics page and the 256 palette registers
//   68h, A1h-A9h        font ROM (glyphs from GNU Unifont's Japanese build)
//   00h, 02h, 08h, 0Ah  master and slave interrupt controllers
//   71h, 77h, 5Fh, 5Ah  interval timer counter 0 and the wait ports
//   7FD9h-7FDFh, BFDBh  bus-mouse interface (8255)
//   31h                 system port (bit 7 read back by the display exit)
//   A460h-A46Ch, 88h/188h/288h   PC-9801-86 board and its sound chip
//   F40h-F46h, 881Eh    WSS card with its codec
//   01h-19h, 21h-27h    DMA controller
#pragma once
#include <cstdint>

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// Registers of a software interrupt call (and the frame a handler sees).
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  void setAh(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void setAl(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  void setBh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
};

using InterruptHandler = void (*)(Regs&);

// The vector table. At start every vector holds the machine's own handler
// (the BIOS's, or one that does nothing). Hardware interrupts are delivered
// through it by MachinePoll when their controller line is unmasked.
//   06h STOP key: while it holds anything but the BIOS handler, Ctrl-C in
//       the terminal asks the program to close (MachineQuitRequested), as
//       the window's close button does; with the BIOS handler back it ends
//       the program with status 130 after the exit work.
//   08h timer (IRQ 0), 15h bus mouse (IRQ 13), sound card vectors.
//   18h CRT and keyboard BIOS, 33h mouse driver (software interrupts).
InterruptHandler GetVector(uint8_t number);
void SetVector(uint8_t number, InterruptHandler handler);

// A software interrupt: calls the handler in the vector table.
void Int86(uint8_t number, Regs& regs);

// cli / sti: while disabled, MachinePoll delivers no hardware interrupt.
void DisableInterrupts();
void EnableInterrupts();

// Bytes of the BIOS work area in segment 0 (045Ch machine flags, 054Dh
// display flags, 0501h system flags).
uint8_t BiosByte(uint16_t address);
void SetBiosByte(uint16_t address, uint8_t value);

// The 256-colour graphics memory as one packed-pixel image: 640 bytes a
// line, 480 lines, followed by spare room (GraphicsSpareBytes) so that
// writes reaching a little past the last pixel stay inside the block.
constexpr int GraphicsLineBytes = 640;
constexpr int GraphicsLines = 480;
constexpr int GraphicsSpareBytes = 640 * 16 + 64;
uint8_t* GraphicsMemory();

// The true-colour screen of this platform (the machine has none): the same
// lines, one 32-bit word 0x00RRGGBB a pixel (bytes blue, green, red, 0),
// with spare room as above. SetScreenDepth(8) shows GraphicsMemory()
// through the palette registers, SetScreenDepth(32) shows GraphicsMemory32()
// as it is; snapshots follow the depth. Called by the display set-up when
// a set is shown.
uint32_t* GraphicsMemory32();
void SetScreenDepth(int depth);

// Every writer of either screen says which rectangle (inclusive, in
// pixels) it changed, so that the window converts and uploads only that.
// A rectangle reaching past the right or left edge wraps, as the memory
// does, and stands for the whole lines it touches.
void GraphicsChanged(int x1, int y1, int x2, int y2);

// The program's own pointer position after it moved the pointer itself, or
// after its mouse handler applied counts: lets the host pointer follow.
void MouseSyncPosition(int x, int y);

// Keyboard through DOS: a non-blocking test for a waiting key (it calls
// MachineWait) and a blocking read of one character code without echo.
bool KeyWaiting();
int ReadKey();
// The character codes of the named keys, as ReadKey returns them (the
// script's key words and the window's keys type these). HOME, END and a
// notch of the mouse wheel (the bus mouse has none) are keys that the
// PC-9821 keyboard lacks or DOS does not pass on.
enum ConsoleKey : int {
  KeyBackspaceCode = 8,
  KeyTabCode = 9,
  KeyDownCode = 10,   // the arrow keys
  KeyUpCode = 11,
  KeyEnterCode = 13,
  KeyCtrlZCode = 26,
  KeyEscCode = 27,
  WheelUpCode = 0x1C,
  WheelDownCode = 0x1D,
  KeyHomeCode = 0x1E,
  KeyEndCode = 0x1F,
  KeySpaceCode = 32,
};

// Seconds of calendar time (for seeding), and the standard pseudo-random
// generator (0 to 32767). In a scripted run the seed is the script's.
uint32_t CalendarSeconds();
void RandomSeed(uint32_t seed);
int RandomNext();

// A "physical address" for a buffer that a DMA transfer reads (the virtual
// DMA controller turns it back into the buffer). The buffer must stay
// allocated while transfers may use it.
uint32_t PhysicalAddress(const void* buffer, uint32_t bytes);
