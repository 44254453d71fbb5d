// The end of the program, however it comes: the signals that end it, the
// helper child that must be ended first, and the directories it holds.
// Only files of src/platform include this header.
#pragma once
#include <signal.h>
#include <sys/types.h>

// Catches every signal whose default action ends the process and that is
// neither ignored nor caught by someone else (a sanitizer, a profiler) when
// this runs, and arranges the exit work for the normal end. Called by the
// real build's MachineStart and before the first directory is held; the
// second and later calls do nothing.
void VmCatchFatalSignals();

// What Ctrl-C (SIGINT) does: true while the program owns the STOP key (it
// closes the viewer as the window's close button does), false otherwise (it
// ends the program after the exit work with status 130).
void VmInterruptCloses(bool closes);
// A descriptor that a Ctrl-C which closes the viewer writes one byte to, so
// that an idle wait blocked elsewhere ends at once (a pipe's write end that
// does not block); -1 for none.
void VmWakeOnInterrupt(int fd);

// The helper child being waited for (DosRunHelper), 0 for none. Signals
// that end the program end it first.
void VmNoteHelper(pid_t pid);
// Ends a helper and waits for it. Async-signal-safe.
void VmEndHelper(pid_t pid);

// The signals above, blocked around the moments when the exit work must not
// run half-way: while a child is started or a directory is made and held.
void VmBlockFatalSignals(sigset_t& previous);
void VmRestoreSignals(const sigset_t& previous);

// Removes every directory this process holds. Async-signal-safe: no
// allocation, no stdio, only descriptors opened beforehand and the *at calls.
void VmRemoveHeldDirectories();
