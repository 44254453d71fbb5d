// The PC-9821 as the program drives it: I/O ports, the interrupt vector
// table, the BIOS work area, software interrupts (CRT and keyboard BIOS,
// mouse driver) and the graphics memory.
#pragma once
#include <cstdint>

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// The ports, each named once: the program's drivers and the virtual
// machine's devices both use these names.
//
// Interrupt controllers (8259): command and mask ports of the master and of
// the slave (cascaded on the master's line 7), and the commands written to
// the command ports.
constexpr uint16_t MasterCommandPort = 0x00, MasterMaskPort = 0x02;
constexpr uint16_t SlaveCommandPort = 0x08, SlaveMaskPort = 0x0A;
constexpr uint8_t EndOfInterruptCommand = 0x20;  // non-specific end of interrupt
constexpr uint8_t ReadInServiceCommand = 0x0B;   // the next read gives the lines in service
// Interval timer counter 0 and its control port.
constexpr uint16_t TimerCounter0Port = 0x71, TimerControlPort = 0x77;
// Writes to the wait ports only take time, which the controllers need
// between two accesses.
constexpr uint16_t WaitPort = 0x5F, SecondWaitPort = 0x5A;
// System port: bit 7 is read back by the display exit.
constexpr uint16_t SystemPort = 0x31;
// Graphics: the page shown, and the 256 palette registers (index, then
// green, red and blue).
constexpr uint16_t GraphicsPagePort = 0xA4;
constexpr uint16_t PaletteIndexPort = 0xA8, PaletteGreenPort = 0xAA;
constexpr uint16_t PaletteRedPort = 0xAC, PaletteBluePort = 0xAE;
// Font ROM (the virtual machine's glyphs come from GNU Unifont's Japanese
// build): access mode, character code (low, high), glyph row, pattern.
constexpr uint16_t FontModePort = 0x68, FontCodeLowPort = 0xA1, FontCodeHighPort = 0xA3;
constexpr uint16_t FontRowPort = 0xA5, FontDataPort = 0xA9;
// Bus-mouse interface (8255): port A (counter and buttons), port C (counter
// select, interrupt off), the control word, and the interrupt rate.
constexpr uint16_t MousePortA = 0x7FD9, MousePortC = 0x7FDD, MouseControlPort = 0x7FDF;
constexpr uint16_t MouseRatePort = 0xBFDB;
// Sound: the id port both cards answer, the PC-9801-86 board's PCM ports and
// the places its sound chip may sit at (in the order they are probed), and
// the WSS card's configuration, its codec's index, data and status ports,
// and its interrupt setting.
constexpr uint16_t SoundIdPort = 0xA460;
constexpr uint16_t Board86VolumePort = 0xA466, Board86ControlPort = 0xA468;
constexpr uint16_t Board86ModePort = 0xA46A, Board86FifoPort = 0xA46C;
constexpr uint16_t Board86ChipPorts[3] = {0x188, 0x288, 0x88};
constexpr uint16_t WssConfigPort = 0xF40, WssIndexPort = 0xF44, WssDataPort = 0xF45;
constexpr uint16_t WssStatusPort = 0xF46, WssIrqSettingPort = 0x881E;
// DMA controller: status, single mask, mode, byte-pointer reset; per
// channel 0 to 3 an address port (the count port is two above it) and a
// page port.
constexpr uint16_t DmaStatusPort = 0x11, DmaMaskPort = 0x15, DmaModePort = 0x17;
constexpr uint16_t DmaFlipFlopPort = 0x19;
constexpr uint16_t DmaPagePorts[4] = {0x27, 0x21, 0x23, 0x25};
constexpr uint16_t DmaAddressPort(int channel) { return uint16_t(0x01 + channel * 4); }

// How an interrupt handler ends its interrupt: for a line of the slave the
// slave is told first, then, after a wait, the master.
inline void EndOfInterrupt(bool slaveLine) {
  if (slaveLine) {
    PortOut(SlaveCommandPort, EndOfInterruptCommand);
    PortOut(WaitPort, 0);
  }
  PortOut(MasterCommandPort, EndOfInterruptCommand);
}
// The same for a slave line whose handler may run while another line of the
// slave is in service: the master hears of it only once none is.
inline void EndOfSlaveInterruptWhenLast() {
  PortOut(SlaveCommandPort, EndOfInterruptCommand);
  PortOut(SlaveCommandPort, ReadInServiceCommand);
  PortOut(WaitPort, 0);
  if (PortIn(SlaveCommandPort) == 0) PortOut(MasterCommandPort, EndOfInterruptCommand);
}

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
  KeyDownCode = 10,  // the arrow keys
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
