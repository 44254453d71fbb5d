// The virtual PC-9821 as a whole: starting and stopping it, and the points
// at which its "interrupts" (bus mouse, 1 ms tick, sound cards) reach the
// program.
//
// Nothing here runs on another thread: an interrupt handler that the program
// installed with SetVector runs inside MachinePoll or MachineWait, on the
// program's own thread, exactly as if the hardware had interrupted it there.
#pragma once
#include <cstdint>
#include <string>

// Called once by main() before anything else. Reads PUPALO_SCRIPT,
// PUPALO_EMS_KB, PUPALO_SOUND and PUPALO_SCALE; opens nothing visible (the
// window appears when the program switches the graphics display on).
// Returns false with a message printed when the machine cannot be made.
bool MachineStart(int argc, char** argv);

// The program stops with a failure (`text`, what it wrote to the error
// stream). Started without a terminal on the error stream (from a file
// manager), the text is also shown in a desktop message box, so that the
// failure is not invisible.
void MachineShowFailure(const std::string& text);

// Called once at the very end of main(): closes the window and audio.
void MachineStop();

// Delivers whatever the devices have pending: host input turned into mouse
// counts and keys, elapsed milliseconds as timer interrupts, sound-card
// interrupts. Never blocks. Cheap enough to call in every loop turn.
void MachinePoll();

// Delivers what MachinePoll delivers, without looking at the picture (in
// the middle of a turn it may be half drawn: a redraw lifts the cursor until
// the loop puts it back), and when nothing happened since the previous
// wait, shows the picture the turn drew and sleeps until something does:
// the next host event (input, the window), the next deadline the program
// named with MachineWakeAfter (an armed FKiSS timer), or the next moment a
// device needs the clock (a sound buffer playing out, a picture still to be
// presented, a sound playing out). An idle viewer thus wakes only when there
// is something to do; with nothing due the sleep has no bound, and a Ctrl-C
// that closes the viewer wakes it at once. A deadline costs one wake-up: a
// wake-up a little short of it (the host rounds and gathers its timers, by
// up to a millisecond and a thousandth of the sleep) takes it as reached,
// the tick running that much ahead until the host's clock catches up. The
// program's polling primitives call it (the pointer read and the key test),
// so no loop of the program spins. In a scripted run this is instead where
// the next script command is taken, and the clock is the script's: it never
// sleeps.
void MachineWait();

// The program's next deadline, in milliseconds from now (counted on the
// 1 ms tick as delivered so far): MachineWait need not return before then
// unless something happens. A later call replaces it; once it has passed it
// is forgotten, so a loop that stops serving its timers does not spin.
constexpr uint32_t MachineNoDeadline = 0xFFFFFFFFu;
void MachineWakeAfter(uint32_t ms);

// True once the program is to end: the window was closed (or the script
// said "quit") while the program had nothing to ask, or MachineEndProgram
// was called. The keyboard then reports ESC, so the main loop ends through
// its normal closing sequence; modal loops that wait for a button check
// this too.
bool MachineQuitRequested();

// While `asks` is true (there is unsaved work to ask about), a close of the
// window, the script's quit or Ctrl-C is only a request, which the main
// loop takes with MachineTakeCloseRequest and turns into its question;
// modal loops go on meanwhile. While false, a close ends the program at once.
void MachineSetCloseAsks(bool asks);
bool MachineTakeCloseRequest();  // true once per request; clears it
// The program decided to end after a close request: as a close that asked
// nothing, from now on.
void MachineEndProgram();

// A file dropped onto the window (or by the script's drop), oldest first;
// false when none is waiting.
bool MachineTakeDroppedFile(std::string& path);

// The window's title; in a scripted run "title: TEXT" is printed whenever
// it changes.
void MachineSetTitle(const std::string& text);

// True while an input script (PUPALO_SCRIPT) drives the machine: the clock
// is virtual and the random generator is seeded by the script.
bool MachineScripted();
