// The virtual PC-9821 on a Linux desktop, presented through SDL2.
//
// What this build implements (machine_sdl.cpp, window_sdl.cpp, input_sdl.cpp):
//   [x] MachineStart / MachineStop: the devices (VmInit), the input script of
//       PUPALO_SCRIPT, SDL opened only when the graphics display first shows
//   [x] Headless runs: SDL_VIDEODRIVER=dummy/offscreen, SDL_AUDIODRIVER=
//       dummy/disk; without any display the dummy driver is taken with a note
//   [x] Window: shown while the graphics display is on, hidden around the
//       text screen; whole-factor scale fitting the desktop (PUPALO_SCALE),
//       resizable and letterboxed, F11 or Alt+Enter full screen, closing
//       it quits as ESC does
//   [x] Picture: graphics memory through the 256 palette registers into a
//       texture, only when changed, at most once per display refresh
//   [x] F12: the screen as an indexed PNG in pupalo/ of the pictures folder
//       (else $HOME), its name printed and shown in the title for a moment
//   [x] Mouse: movement counts (one per screen pixel), both buttons, host
//       pointer hidden over the window, warped where the program puts its
//       pointer, confined while a button is held or at a screen edge
//   [x] Keyboard: character codes, SHIFT+digit as the digit, key states
//       SHIFT / ROLL UP (Page Down) / ROLL DOWN (Page Up)
//   [x] Time: the monotonic clock as the 1 ms tick; idle waits sleep in
//       SDL_WaitEventTimeout; scripted runs on the virtual clock
//   [x] Audio output of the sound cards (audio_sdl.cpp; the cards attach to
//       the machine through vm_devices.h)
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/machine.h"
#include "platform/sdl/sdl_host.h"

namespace {

// The longest idle sleep: the tick then arrives in bursts of at most this
// many milliseconds, which no timer of a set can tell from steady ticking.
constexpr int IdleSleepMs = 4;

uint64_t clockBaseUs = 0;        // monotonic time up to which ms were handed out
uint64_t virtualNowMs = 0;       // the script's clock
uint64_t virtualPolledMs = 0;    // up to which the script's clock was delivered
bool wasScripted = false;
bool started = false;

uint64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

// Whole milliseconds since the last call; the fraction stays for the next,
// so the tick neither gains nor loses over a long run.
uint32_t ElapsedMs(bool scripted) {
  if (scripted) {
    uint32_t ms = uint32_t(virtualNowMs - virtualPolledMs);
    virtualPolledMs = virtualNowMs;
    return ms;
  }
  uint64_t now = MonotonicUs();
  uint64_t ms = (now - clockBaseUs) / 1000u;
  clockBaseUs += ms * 1000u;
  // A stopped process (a debugger, a suspended laptop) must not flood the
  // program with a minute of ticks at once.
  return ms > 1000 ? 1000 : uint32_t(ms);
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

bool PollOnce(bool afterWait = false) {
  bool scripted = Scripted();
  uint32_t elapsed = ElapsedMs(scripted);
  uint64_t now = SDL_GetTicks64();
  if (HostVideoUp() && (afterWait || scripted || now != lastPumpMs)) {
    lastPumpMs = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HostHandleEvent(event, scripted);
  }
  HostUpdateWindow();
  bool delivered = VmDeliverInterrupts(elapsed);
  HostSyncPointer(scripted);
  return delivered;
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
  HostAudioStop();
  HostVideoStop();
  SDL_Quit();
  started = false;
}

void MachinePoll() { PollOnce(); }

void MachineWait() {
  bool delivered = PollOnce();
  if (Scripted()) {
    virtualNowMs += ScriptTurn();
    PollOnce();
    return;
  }
  if (delivered) return;
  // The dummy and offscreen drivers have no events to wait for, and SDL
  // would poll them every millisecond: a plain sleep costs less.
  if (HostVideoUp() && HostVideoHasEvents()) {
    if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) SDL_WaitEventTimeout(nullptr, IdleSleepMs);
  } else {
    SDL_Delay(IdleSleepMs);
  }
  PollOnce(true);
}

bool MachineQuitRequested() { return VmQuitRequested(); }

bool MachineScripted() { return ScriptActive(); }

void MachineSetTitle(const std::string& text) { HostSetTitle(text, ScriptActive()); }

void MouseSyncPosition(int x, int y) { VmNoteProgramPointer(x, y); }
