// The virtual PC-9821 on a Linux desktop, presented through SDL2.
//
// What this build implements (machine_sdl.cpp, window_sdl.cpp, input_sdl.cpp):
//   [x] MachineStart / MachineStop: the devices (VmInit), the input script of
//       PUPALO_SCRIPT, SDL opened only when the graphics display first shows
//   [x] Headless runs: SDL_VIDEODRIVER=dummy/offscreen, SDL_AUDIODRIVER=
//       dummy/disk; without any display the dummy driver is taken with a
//       note, and without an input script as well the program ends (status 1)
//   [x] Signals: Ctrl-C closes the viewer as the window's close button does;
//       every other signal that ends the process runs the exit work first
//   [x] Window: shown while the graphics display is on, hidden around the
//       text screen; whole-factor scale fitting the desktop (PUPALO_SCALE),
//       resizable and letterboxed, F11 or Alt+Enter full screen, closing
//       it quits as ESC does
//   [x] Picture: graphics memory through the 256 palette registers into a
//       texture, or the true-colour screen as it is (SetScreenDepth), only
//       when changed, at most once per display refresh
//   [x] F12: the screen as an indexed PNG (an RGB PNG in true colour) in
//       pupalo/ of the pictures folder (else $HOME), its name printed and
//       shown in the title for a moment
//   [x] Mouse: movement counts from successive absolute positions (one per
//       screen pixel), both buttons, host pointer hidden over the window,
//       warped only where the program puts its pointer itself, confined by
//       a mouse grab while a button is held or the view scrolls at an edge
//   [x] Keyboard: character codes, SHIFT+digit as the digit, key states
//       SHIFT / ROLL UP (Page Down) / ROLL DOWN (Page Up)
//   [x] Time: the monotonic clock as the 1 ms tick; idle waits sleep in
//       SDL_WaitEventTimeout until the next event or deadline (the
//       program's, a sound card's, the window's next look, a sound playing
//       out, closing a silent audio device, SDL's nudge of the screen
//       saver), without a bound when nothing is due; a deadline costs one
//       wake-up; scripted runs on the virtual clock, never sleeping
//   [x] Ctrl-C wakes the idle wait at once: the signal handler writes into a
//       pipe, and a thread blocked on it (started with SDL's wait, ended by
//       MachineStop) turns that into an SDL event
//   [x] Audio output of the sound cards (audio_sdl.cpp; the cards attach to
//       the machine through vm_devices.h)
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/exit_work.h"
#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/machine.h"
#include "platform/sdl/sdl_host.h"

namespace {

// An idle sleep with nothing due has no bound; but without the thread that
// turns a Ctrl-C into an event (it could not be made) the wait is bounded by
// this, the longest a Ctrl-C then waits to be noticed.
constexpr uint32_t UnwakeableSleepMs = 1000;
// While SDL keeps the screen saver off, its X11 driver also resets the
// saver's timer from the event pump every 30 s: an idle wait lets the pump
// run that often.
constexpr uint32_t ScreenSaverNudgeMs = 30000;
// Ticks handed out at once beyond the sleep asked for: more means the
// process was stopped (a debugger, a suspended laptop). After a sleep
// without a bound nothing was waiting for the time that passed.
constexpr uint32_t StoppedMs = 1000;
// SDL counts a timeout in whole milliseconds of its own tick, so its sleep
// may end up to a millisecond before the deadline it was given (and the two
// clocks drift apart by a few microseconds a second).
constexpr uint64_t SdlEarlyUs = 1100;

uint64_t clockBaseUs = 0;      // monotonic time up to which ms were handed out
uint64_t virtualNowMs = 0;     // the script's clock
uint64_t virtualPolledMs = 0;  // up to which the script's clock was delivered
bool wasScripted = false;
bool started = false;
bool activity = false;     // something happened since the last wait returned
uint64_t wakeAtUs = 0;     // the program's deadline on clockBaseUs's clock; 0: none
uint64_t wakeEarlyUs = 0;  // how early a wake-up for it may come
uint64_t elapsedLimitMs = StoppedMs;

uint64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

// Whole milliseconds since the last call; the fraction stays for the next,
// so the tick neither gains nor loses over a long run. `reachedUs`: a time
// taken as reached although the host's clock is a little short of it; the
// tick then runs ahead and hands out nothing until the host catches up.
uint32_t ElapsedMs(bool scripted, uint64_t reachedUs = 0) {
  if (scripted) {
    uint32_t ms = uint32_t(virtualNowMs - virtualPolledMs);
    virtualPolledMs = virtualNowMs;
    return ms;
  }
  uint64_t now = MonotonicUs();
  if (now < reachedUs) now = reachedUs;
  if (now <= clockBaseUs) return 0;
  uint64_t ms = (now - clockBaseUs) / 1000u;
  clockBaseUs += ms * 1000u;
  // A stopped process must not flood the program with a minute of ticks at
  // once; a long idle sleep is no stop.
  if (ms > elapsedLimitMs) ms = elapsedLimitMs;
  return ms > UINT32_MAX ? UINT32_MAX : uint32_t(ms);
}

bool Scripted() {
  bool scripted = ScriptActive();
  if (wasScripted && !scripted) clockBaseUs = MonotonicUs();  // the user takes over
  wasScripted = scripted;
  return scripted;
}

// The host's event queue is read at most once a millisecond: the program's
// polling loops ask several times a turn, and each read is a round trip to
// the display server.
uint64_t lastPumpMs = ~0ull;

// True when anything happened: a host event, an interrupt delivered.
bool PollOnce(bool afterWait = false, bool look = true, uint64_t reachedUs = 0) {
  bool scripted = Scripted();
  uint32_t elapsed = ElapsedMs(scripted, reachedUs);
  uint64_t now = SDL_GetTicks64();
  bool handled = false;
  if (HostVideoUp() && (afterWait || scripted || now != lastPumpMs)) {
    lastPumpMs = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      HostHandleEvent(event, scripted);
      handled = true;
    }
  }
  HostUpdateWindow(look);
  bool delivered = VmDeliverInterrupts(elapsed);
  HostSyncPointer(scripted);
  return handled || delivered;
}

uint32_t Sooner(uint32_t a, uint32_t b) { return a < b ? a : b; }

// ----------------------------------------------------- Ctrl-C into the wait
// SDL resumes its wait by itself after a signal handler ran, so a close asked
// by Ctrl-C would only be seen at the next wake-up. The handler writes a byte
// into this pipe instead; a thread that does nothing but block on it pushes
// an SDL event for each, which ends SDL's wait at once. Where SDL's wait is
// not used, the sleep watches the pipe itself.
int wakePipe[2] = {-1, -1};
SDL_Thread* wakeThread = nullptr;
bool wakeThreadFailed = false;
Uint32 wakeEventType = 0;

bool OpenWakePipe() {
  if (wakePipe[0] >= 0) return true;
  // Children never see it; neither end blocks: a handler must not wait on a
  // full pipe, and the thread and the sleep both ask poll() first.
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
    return false;
  }
  VmWakeOnInterrupt(wakePipe[1]);
  return true;
}

void DrainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Ends when the pipe's write end is closed.
int WakeThread(void*) {
  pollfd watch{wakePipe[0], POLLIN, 0};
  for (;;) {
    if (poll(&watch, 1, -1) < 0) continue;
    char bytes[64];
    ssize_t got = read(wakePipe[0], bytes, sizeof bytes);
    if (got == 0) return 0;
    if (got < 0) continue;
    SDL_Event event{};
    event.type = wakeEventType;
    SDL_PushEvent(&event);
  }
}

bool WakeThreadRunning() {
  if (wakeThread) return true;
  if (wakeThreadFailed) return false;
  wakeEventType = SDL_RegisterEvents(1);
  if (wakeEventType != Uint32(-1) && OpenWakePipe()) {
    // Every signal goes to the other threads: this one only blocks in poll().
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    wakeThread = SDL_CreateThread(WakeThread, "pupalo-wake", nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  wakeThreadFailed = wakeThread == nullptr;
  return !wakeThreadFailed;
}

void StopWaking() {
  if (wakePipe[0] < 0) return;
  VmWakeOnInterrupt(-1);
  close(wakePipe[1]);
  if (wakeThread) SDL_WaitThread(wakeThread, nullptr);
  close(wakePipe[0]);
  wakePipe[0] = wakePipe[1] = -1;
  wakeThread = nullptr;
  wakeThreadFailed = false;
}

// ------------------------------------------------------------- the sleep
// How long the idle wait may sleep: until the program's deadline or the
// next thing a device or the window needs, whichever comes first;
// HostNothingDue when nothing is due.
uint32_t SleepMs() {
  uint32_t ms = HostNothingDue;
  if (wakeAtUs != 0) {
    uint64_t now = MonotonicUs();
    if (wakeAtUs <= now) {
      wakeAtUs = 0;  // served (or the loop stopped serving it): forgotten
      return 0;
    }
    // The kernel may end a sleep up to a thousandth of its length late, to
    // gather wake-ups (4 ms for a timer of 4 s): the sleep is asked that
    // much shorter, so that the deadline is met on average.
    uint64_t left = wakeAtUs - now;
    uint64_t asked = left - left / 1001;
    wakeEarlyUs = left - asked + SdlEarlyUs;
    uint64_t askedMs = (asked + 999) / 1000;
    ms = askedMs < HostNothingDue ? uint32_t(askedMs) : HostNothingDue - 1;
  }
  ms = Sooner(ms, VmAttachedDevicesDue());
  ms = Sooner(ms, HostWindowDue());
  ms = Sooner(ms, HostAudioDue());
  if (HostVideoUp() && !SDL_IsScreenSaverEnabled()) ms = Sooner(ms, ScreenSaverNudgeMs);
  return ms;
}

// poll()'s timeout: -1 waits for ever.
int TimeoutMs(uint32_t ms) {
  if (ms == HostNothingDue) return -1;
  return ms > INT_MAX ? INT_MAX : int(ms);
}

void Sleep(uint32_t ms) {
  if (HostVideoUp() && HostVideoHasEvents()) {
    if (!WakeThreadRunning()) ms = Sooner(ms, UnwakeableSleepMs);
    if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) SDL_WaitEventTimeout(nullptr, TimeoutMs(ms));
    return;
  }
  // The dummy and offscreen drivers have no events to wait for, and SDL
  // would poll them every millisecond; without video there is nothing at
  // all to wait for but the pipe.
  if (!OpenWakePipe()) {
    SDL_Delay(Sooner(ms, UnwakeableSleepMs));
    return;
  }
  pollfd watch{wakePipe[0], POLLIN, 0};
  if (poll(&watch, 1, TimeoutMs(ms)) > 0) DrainWakePipe();
}

// A wake-up short of the program's deadline by no more than the sleep was
// shortened and SDL's rounding takes the deadline as reached: sleeping
// again for the rest would make it two wake-ups.
uint64_t DeadlineReached() {
  if (wakeAtUs == 0) return 0;
  uint64_t now = MonotonicUs();
  return now < wakeAtUs && wakeAtUs - now <= wakeEarlyUs ? wakeAtUs : 0;
}

int ScaleSetting() {
  const char* text = std::getenv("PUPALO_SCALE");
  if (!text || !*text) return 0;
  char* end = nullptr;
  long scale = std::strtol(text, &end, 10);
  if (*end != '\0' || scale < 1 || scale > 16) {
    std::fprintf(stderr, "PUPALO_SCALE=%s is not a whole factor from 1 to 16; ignored\n", text);
    return 0;
  }
  return int(scale);
}

}  // namespace

bool MachineStart(int, char**) {
  VmCatchFatalSignals();
  VmInit();
  HostInputReset();
  HostSetScaleSetting(ScaleSetting());
  const char* script = std::getenv("PUPALO_SCRIPT");
  if (script && *script && !ScriptLoad(script)) return false;
  clockBaseUs = MonotonicUs();
  virtualNowMs = virtualPolledMs = 0;
  wasScripted = ScriptActive();
  started = true;
  return true;
}

void MachineStop() {
  if (!started) return;
  StopWaking();
  HostAudioStop();
  HostVideoStop();
  SDL_Quit();
  started = false;
}

// Only for a desktop: a scripted run, a run without a display or on SDL's
// display-less drivers is a test or a terminal session.
void MachineShowFailure(const std::string& text) {
  if (isatty(2) || ScriptActive()) return;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(x && *x) && !(wayland && *wayland)) return;
  std::string message = text.empty() ? std::string("The viewer stopped with an error.") : text;
  // The box is drawn by the video driver: one that is up, else the X one.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (!(wayland && *wayland)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Pupaloo", message.c_str(), nullptr);
}

void MachinePoll() { PollOnce(); }

// What happened wakes one whole turn of the program's loop, not only the
// primitive that was waiting: the loop's other tests (a key, a button) run
// before the next sleep.
void MachineWait() {
  // Mid-turn the picture may be half drawn (a redraw lifts the cursor until
  // the loop puts it back), so it is looked at once the program has nothing
  // left to do, just before the sleep. A scripted run looks at once.
  bool happened = PollOnce(false, ScriptActive());
  if (Scripted()) {
    virtualNowMs += ScriptTurn();
    PollOnce();
    return;
  }
  if (happened || activity) {
    activity = false;
    return;
  }
  HostUpdateWindow(true, true);
  uint32_t ms = SleepMs();
  uint32_t windowMs = HostWindowDue();
  bool forWindow = windowMs != HostNothingDue && windowMs <= ms;
  if (ms > 0) Sleep(ms);
  elapsedLimitMs = ms == HostNothingDue ? StoppedMs : uint64_t(ms) + StoppedMs;
  activity = PollOnce(true, forWindow, DeadlineReached());
  elapsedLimitMs = StoppedMs;
}

void MachineWakeAfter(uint32_t ms) {
  if (ms == MachineNoDeadline) {
    wakeAtUs = 0;
    return;
  }
  // Counted from the last millisecond handed out, as the tick counts.
  wakeAtUs = clockBaseUs + uint64_t(ms) * 1000u;
  if (wakeAtUs == 0) wakeAtUs = 1;
}

bool MachineQuitRequested() { return VmQuitRequested(); }

bool MachineScripted() { return ScriptActive(); }

void MachineSetTitle(const std::string& text) { HostSetTitle(text, ScriptActive()); }

void MouseSyncPosition(int x, int y) { VmNoteProgramPointer(x, y); }
