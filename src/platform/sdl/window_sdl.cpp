// The window that stands for the PC-9821's monitor: the graphics memory
// seen through the palette registers, kept sharp by whole-factor scaling.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/vm.h"
#include "platform/pc98.h"
#include "platform/sdl/sdl_host.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool videoUp = false;
bool videoFailed = false;
bool shown = false;
bool fullScreen = false;
bool redrawWanted = true;
int scaleSetting = 0;        // PUPALO_SCALE, 0 = fit the desktop
int windowScale = 1;
int windowLines = GraphicsLines;
uint64_t lastPresentMs = 0;
int refreshMs = 16;
bool lookPending = false;    // a look at the picture was put off
uint64_t lastLookMs = 0;

// The title, and a note shown in its place for a moment.
constexpr uint64_t TitleNoteMs = 3000;
std::string windowTitle = "Pupaloo";
std::string titleNote;
uint64_t titleNoteUntilMs = 0;

// The last picture presented, to see whether anything changed since.
std::vector<uint8_t> presentedPixels;
std::vector<uint32_t> presentedPixels32;
uint8_t presentedPalette[256][3];
int presentedLines = 0;
int presentedDepth = 8;

int DisplayLines() {
  int lines = VmDisplayLines();
  return (lines > 0 && lines <= GraphicsLines) ? lines : GraphicsLines;
}

int FitOnDesktop(int lines, const SDL_Rect& usable) {
  int scale = 1;
  while (GraphicsLineBytes * (scale + 1) <= usable.w && lines * (scale + 1) + 48 <= usable.h) scale++;
  return scale;
}

// The largest whole factor whose window still fits the desktop's usable
// area, leaving room for the window's frame. A PUPALO_SCALE too large for
// the desktop would put the window's corner off the screen: it is reduced,
// and said so once.
int FittingScale(int lines) {
  SDL_Rect usable;
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0)
    return scaleSetting > 0 ? scaleSetting : 1;
  int fitting = FitOnDesktop(lines, usable);
  if (scaleSetting <= 0) return fitting;
  if (scaleSetting <= fitting) return scaleSetting;
  static bool told = false;
  if (!told)
    std::fprintf(stderr, "PUPALO_SCALE=%d does not fit the %d x %d desktop; scale %d is used\n",
                 scaleSetting, usable.w, usable.h, fitting);
  told = true;
  return fitting;
}

// Sized for the display mode and centred on its desktop again, so that a
// change of mode does not leave the window hanging off the bottom.
void SizeWindow(int lines) {
  windowLines = lines;
  windowScale = FittingScale(lines);
  if (!fullScreen) {
    SDL_SetWindowSize(window, GraphicsLineBytes * windowScale, lines * windowScale);
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) display = 0;
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  redrawWanted = true;
  HostPictureMoved();
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A display was asked for but what SDL found is none: with nothing to show
// on, it settles for its offscreen driver without a word.
bool NoDisplayFound() {
  if (Set("SDL_VIDEODRIVER")) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

bool OpenVideo() {
  bool failed = false;
  if (Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) {
    // Only an X display: trying Wayland as well would just print its own
    // complaint about the missing session.
    if (!Set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      if (!NoDisplayFound()) return true;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    } else {
      failed = true;
    }
  }
  // No display (a terminal session, a CI machine): run on without one, so
  // that a scripted run still produces its snapshots.
  std::fprintf(stderr, "No display could be opened%s%s%s; running without a window.\n",
               failed ? " (" : "", failed ? SDL_GetError() : "", failed ? ")" : "");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  std::fprintf(stderr, "Not even SDL's dummy display could be opened (%s).\n", SDL_GetError());
  return false;
}

void ShowTitle() {
  if (!window) return;
  const std::string& text = titleNote.empty() ? windowTitle : titleNote;
  if (text != SDL_GetWindowTitle(window)) SDL_SetWindowTitle(window, text.c_str());
}

bool OpenWindow() {
  int lines = DisplayLines();
  window = SDL_CreateWindow(windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            GraphicsLineBytes, lines,
                            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return false;
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return false;
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              GraphicsLineBytes, GraphicsLines);
  if (!texture) return false;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    refreshMs = 1000 / mode.refresh_rate;
  SDL_SetWindowMinimumSize(window, GraphicsLineBytes / 2, lines / 2);
  SizeWindow(lines);
  return true;
}

// The picture's place in output pixels: the largest whole factor that fits,
// or, in a window smaller than the picture, the best fit keeping its shape.
SDL_Rect PictureRect(int outputW, int outputH, int lines) {
  int factor = outputW / GraphicsLineBytes;
  if (outputH / lines < factor) factor = outputH / lines;
  SDL_Rect rect;
  if (factor >= 1) {
    rect.w = GraphicsLineBytes * factor;
    rect.h = lines * factor;
  } else if (outputW * lines <= outputH * GraphicsLineBytes) {
    rect.w = outputW;
    rect.h = outputW * lines / GraphicsLineBytes;
  } else {
    rect.h = outputH;
    rect.w = outputH * GraphicsLineBytes / lines;
  }
  rect.x = (outputW - rect.w) / 2;
  rect.y = (outputH - rect.h) / 2;
  return rect;
}

// Whether the screen still shows what was presented last, at either depth.
bool SameAsPresented(int lines) {
  const size_t pixels = size_t(GraphicsLineBytes) * size_t(lines);
  if (lines != presentedLines || presentedDepth != VmScreenDepth()) return false;
  if (presentedDepth == 32)
    return std::memcmp(presentedPixels32.data(), GraphicsMemory32(), pixels * 4) == 0;
  return std::memcmp(presentedPalette, VmPaletteRegisters(), sizeof presentedPalette) == 0 &&
         std::memcmp(presentedPixels.data(), GraphicsMemory(), pixels) == 0;
}

bool PictureChanged32(int lines) {
  const size_t pixels = size_t(GraphicsLineBytes) * size_t(lines);
  if (!redrawWanted && SameAsPresented(lines)) return false;
  presentedPixels32.assign(GraphicsMemory32(), GraphicsMemory32() + pixels);
  presentedLines = lines;
  presentedDepth = 32;
  return true;
}

bool PictureChanged(int lines) {
  if (VmScreenDepth() == 32) return PictureChanged32(lines);
  const uint8_t (*registers)[3] = VmPaletteRegisters();
  size_t bytes = size_t(GraphicsLineBytes) * size_t(lines);
  if (!redrawWanted && SameAsPresented(lines)) return false;
  presentedPixels.assign(GraphicsMemory(), GraphicsMemory() + bytes);
  std::memcpy(presentedPalette, registers, sizeof presentedPalette);
  presentedLines = lines;
  presentedDepth = 8;
  return true;
}

// The true-colour screen is already in the texture's format.
void CopyPicture32(int lines) {
  void* target = nullptr;
  int pitch = 0;
  SDL_Rect area{0, 0, GraphicsLineBytes, lines};
  if (SDL_LockTexture(texture, &area, &target, &pitch) != 0) return;
  for (int y = 0; y < lines; y++) {
    const uint32_t* from = presentedPixels32.data() + y * GraphicsLineBytes;
    uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + y * pitch);
    for (int x = 0; x < GraphicsLineBytes; x++) to[x] = 0xFF000000u | from[x];
  }
  SDL_UnlockTexture(texture);
}

void ConvertPicture(int lines) {
  if (presentedDepth == 32) {
    CopyPicture32(lines);
    return;
  }
  uint32_t colours[256];
  for (int i = 0; i < 256; i++)
    colours[i] = 0xFF000000u | uint32_t(presentedPalette[i][0]) << 16 |
                 uint32_t(presentedPalette[i][1]) << 8 | presentedPalette[i][2];
  void* target = nullptr;
  int pitch = 0;
  SDL_Rect area{0, 0, GraphicsLineBytes, lines};
  if (SDL_LockTexture(texture, &area, &target, &pitch) != 0) return;
  for (int y = 0; y < lines; y++) {
    const uint8_t* from = presentedPixels.data() + y * GraphicsLineBytes;
    uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + y * pitch);
    for (int x = 0; x < GraphicsLineBytes; x++) to[x] = colours[from[x]];
  }
  SDL_UnlockTexture(texture);
}

void Present(int lines) {
  int outputW = 0, outputH = 0;
  SDL_GetRendererOutputSize(renderer, &outputW, &outputH);
  SDL_Rect source{0, 0, GraphicsLineBytes, lines};
  SDL_Rect target = PictureRect(outputW, outputH, lines);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, &source, &target);
  SDL_RenderPresent(renderer);
}

}  // namespace

void HostSetScaleSetting(int scale) { scaleSetting = scale; }

bool HostVideoStart() {
  if (videoUp) return true;
  if (videoFailed) return false;
  // Signals are the machine's own: Ctrl-C closes the viewer while the
  // program owns the STOP key and ends it otherwise, the others run the exit
  // work first. SDL must not catch them for itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!OpenVideo()) {
    videoFailed = true;
    return false;
  }
  // Without a window nobody can give the viewer any input, and without a
  // script nothing else will: it would wait for ever.
  if (!HostVideoHasEvents() && !Set("PUPALO_SCRIPT")) {
    std::fprintf(stderr, "There is no display to show the set on and no input script "
                         "(PUPALO_SCRIPT) to run it: the viewer ends.\n");
    std::exit(1);
  }
  if (!OpenWindow()) {
    std::fprintf(stderr, "The window could not be opened (%s); running without it.\n",
                 SDL_GetError());
    HostVideoStop();
    videoFailed = true;
    return false;
  }
  videoUp = true;
  SDL_StartTextInput();
  return true;
}

bool HostVideoUp() { return videoUp; }

bool HostVideoHasEvents() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void HostVideoStop() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  if (videoUp || SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoUp = false;
  shown = false;
}

SDL_Window* HostWindow() { return window; }

bool HostWindowShown() { return shown; }

void HostUpdateWindow(bool look) {
  bool wanted = VmGraphicsVisible();
  if (wanted && !videoUp && !HostVideoStart()) return;
  if (!videoUp) return;
  if (wanted != shown) {
    if (wanted) {
      SDL_ShowWindow(window);
      SDL_RaiseWindow(window);
      SDL_ShowCursor(SDL_DISABLE);
      redrawWanted = true;
    } else {
      HostReleaseInput();
      SDL_HideWindow(window);
    }
    shown = wanted;
  }
  if (!titleNote.empty() && SDL_GetTicks64() >= titleNoteUntilMs) {
    titleNote.clear();
    ShowTitle();
  }
  if (!shown) return;
  int lines = DisplayLines();
  if (lines != windowLines) SizeWindow(lines);
  uint64_t now = SDL_GetTicks64();
  // A change is presented at most once per display refresh. Looking for
  // one costs a comparison, done at most once a millisecond; a look that
  // finds nothing does not hold back the next, so that what a timer woke the
  // program to draw is shown in that same wake-up.
  if (!redrawWanted && (!look || now - lastPresentMs < uint64_t(refreshMs) || now == lastLookMs)) {
    lookPending = true;
    return;
  }
  lookPending = false;
  lastLookMs = now;
  if (!PictureChanged(lines)) return;
  lastPresentMs = now;
  redrawWanted = false;
  ConvertPicture(lines);
  Present(lines);
}

void HostRedrawWindow() { redrawWanted = true; }

void HostSetTitle(const std::string& text, bool print) {
  if (text == windowTitle) return;
  windowTitle = text;
  ShowTitle();
  if (!print) return;
  std::fflush(stderr);
  std::printf("title: %s\n", text.c_str());
  std::fflush(stdout);
}

void HostShowTitleNote(const std::string& text) {
  titleNote = text + " - Pupaloo";
  titleNoteUntilMs = SDL_GetTicks64() + TitleNoteMs;
  ShowTitle();
}

// A look put off only matters when the picture did change since the last
// one; asked just before an idle sleep, this costs one comparison a sleep.
// A note in the title goes away at its time, too.
uint32_t HostWindowDue() {
  if (!shown) return HostNothingDue;
  uint64_t now = SDL_GetTicks64();
  uint64_t next = ~0ull;
  if (!titleNote.empty()) next = titleNoteUntilMs;
  if (lookPending && !redrawWanted && SameAsPresented(DisplayLines())) lookPending = false;
  uint64_t look = lastPresentMs + uint64_t(refreshMs);
  if (look <= lastLookMs) look = lastLookMs + 1;
  if ((lookPending || redrawWanted) && look < next) next = look;
  if (next == ~0ull) return HostNothingDue;
  return next > now ? uint32_t(next - now) : 0;
}

// Full screen is asked of the window manager; without one nobody would
// resize the window, while SDL takes it for the size of the desktop and
// places the picture for that. So the window is first made to cover the
// desktop itself.
void HostToggleFullScreen() {
  if (!window) return;
  fullScreen = !fullScreen;
  SDL_Rect bounds;
  int display = SDL_GetWindowDisplayIndex(window);
  if (fullScreen && SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
  }
  SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullScreen) SizeWindow(windowLines);
  redrawWanted = true;
  HostPictureMoved();
}

PictureArea HostPictureArea() {
  PictureArea area;
  if (!window || !renderer) return area;
  int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
  SDL_GetWindowSize(window, &windowW, &windowH);
  SDL_GetRendererOutputSize(renderer, &outputW, &outputH);
  if (windowW <= 0 || outputW <= 0) return area;
  SDL_Rect rect = PictureRect(outputW, outputH, DisplayLines());
  double pointsPerPixel = double(windowW) / outputW;
  area.x = rect.x * pointsPerPixel;
  area.y = rect.y * pointsPerPixel;
  area.scale = rect.w * pointsPerPixel / GraphicsLineBytes;
  return area;
}

void HostWriteScreenFile() {
  std::string path;
  if (!VmWriteScreenFile(path)) {
    if (path.empty())
      std::fprintf(stderr, "No folder for the snapshot could be made "
                           "(neither the pictures folder nor $HOME).\n");
    else
      std::fprintf(stderr, "Cannot write %s.\n", path.c_str());
    HostShowTitleNote("The snapshot could not be written");
    return;
  }
  std::fflush(stderr);
  std::printf("Snapshot written: %s\n", path.c_str());
  std::fflush(stdout);
  HostShowTitleNote("Snapshot " + path);
}
