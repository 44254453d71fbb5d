// How the files of the SDL build share the host: the window and its picture
// (window_sdl.cpp), the host's mouse and keyboard (input_sdl.cpp), and the
// machine's clock and turns (machine_sdl.cpp). Only src/platform/sdl
// includes this header.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

// Milliseconds until a part of the host next needs a turn, for the idle
// wait; HostNothingDue when it waits for nothing.
constexpr uint32_t HostNothingDue = 0xFFFFFFFFu;

// ------------------------------------------------------------- window
// Where the 640-pixel-wide picture lies in the window, in window points, and
// how many points one screen pixel takes.
struct PictureArea {
  double x = 0, y = 0;
  double scale = 1;
};

// Opens video and the (hidden) window on first need. False when no video at
// all could be had, not even SDL's dummy driver; the machine then runs on
// without a window.
bool HostVideoStart();
bool HostVideoUp();
// False for the drivers without a display (dummy, offscreen).
bool HostVideoHasEvents();
void HostVideoStop();
SDL_Window* HostWindow();
// Shows the window while the graphics display is on, hides it around the
// text screen, and presents the graphics memory when it changed, at most
// once per display refresh.
// `look` false puts off looking at the picture (right after an idle sleep
// that was not for the window, the program has not drawn anything yet; in
// the middle of its turn, what it draws may be half done). `turnEnded`: the
// program is about to sleep, so what it drew is complete and is shown now,
// if the display's refresh allows.
void HostUpdateWindow(bool look = true, bool turnEnded = false);
void HostToggleFullScreen();
void HostWriteScreenFile();  // F12: into VmSnapshotDirectory(), the name printed
// The window's title; `print` (a scripted run) writes "title: TEXT" to
// standard output when it changes, so that a test can follow it.
void HostSetTitle(const std::string& text, bool print);
// Shows `text` in the window's title for a few seconds, then the title again.
void HostShowTitleNote(const std::string& text);
void HostRedrawWindow();  // exposed or resized: present again
// When the picture is next to be looked at: a look put off to the next
// display refresh must still happen when the program then goes idle.
uint32_t HostWindowDue();
PictureArea HostPictureArea();
bool HostWindowShown();
// The whole-factor scale of PUPALO_SCALE; 0 when it is not set.
void HostSetScaleSetting(int scale);

// -------------------------------------------------------------- input
void HostInputReset();
// One host event; in a scripted run only the window's own events count.
void HostHandleEvent(const SDL_Event& event, bool scripted);
// After the interrupts were delivered: the host pointer is moved where the
// program put its pointer itself, and confined to the window while a button
// is held or while the view scrolls at a screen edge.
void HostSyncPointer(bool scripted);
// The picture changed its place or scale in the window (resize, full
// screen, another display mode): the next sync puts the host pointer over
// the program's cursor again.
void HostPictureMoved();
void HostReleaseInput();  // focus lost, window hidden

// -------------------------------------------------------------- audio
// The sound cards' output (audio_sdl.cpp) opens itself with the first
// sound; this plays out what is queued and closes it, before SDL_Quit.
void HostAudioStop();
// A device that has played nothing for a while is closed, so that its
// thread (SDL keeps feeding a paused device silence) does not wake the
// process; the next sound opens it again. Says when to look again.
uint32_t HostAudioDue();
