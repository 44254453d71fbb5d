// The window that stands for the PC-9821's monitor: the graphics memory
// seen through the palette registers, kept sharp by whole-factor scaling.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/vm.h"
#include "platform/pc98.h"
#include "platform/sdl/sdl_host.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#define PUPALO_XLIB 1
#endif

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool videoUp = false;
bool videoFailed = false;
bool shown = false;
bool fullScreen = false;
bool redrawWanted = true;
int scaleSetting = 0;  // PUPALO_SCALE, 0 = fit the desktop
int windowScale = 1;
int windowLines = GraphicsLines;
uint64_t lastPresentMs = 0;
int refreshMs = 16;
bool lookPending = false;  // a look at the picture was put off
uint64_t lastLookMs = 0;

// The title, and a note shown in its place for a moment.
constexpr uint64_t TitleNoteMs = 3000;
std::string windowTitle = "Pupaloo";
std::string titleNote;
uint64_t titleNoteUntilMs = 0;

// How the picture reaches the window. On the window's own surface only the
// changed rectangles are scaled and sent to the display server (under X a
// shared-memory put of just those pixels); through the renderer the changed
// rectangles are converted into a streaming texture, which is then drawn
// and presented whole. The surface is the default: it costs a small part of
// what the renderer costs per frame (bench_present measures both);
// PUPALO_PRESENT=texture chooses the renderer.
bool useSurface = true;
uint32_t picture[GraphicsLineBytes * GraphicsLines];  // the screen as 0x00RRGGBB
int presentedLines = 0;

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

#ifdef PUPALO_XLIB
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
XErrorHandlerFunction nextXErrorHandler = nullptr;

// SDL wakes its own wait for events by sending an event to the window, over
// a second connection to the X server. One sent just before the window is
// destroyed (on quitting, when the key that quits arrives) can reach the
// server after it on a busy machine, and Xlib's handler would end the
// program for it, with status 1, as SDL closes that connection. Nothing is
// lost when an event finds its window gone; every other error goes on to
// the handler before.
int IgnoreEventForGoneWindow(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return nextXErrorHandler ? nextXErrorHandler(display, error) : 0;
}

// Installed before SDL opens X, so that SDL's own handler passes errors on
// to it, and SDL puts it back (not Xlib's) before it closes its connections.
// Xlib is reached at run time, as SDL reaches it.
void CatchXErrors() {
  static bool done = false;
  if (done) return;
  done = true;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!xlib) return;
  using SetHandler = XErrorHandlerFunction (*)(XErrorHandlerFunction);
  auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (set) nextXErrorHandler = set(IgnoreEventForGoneWindow);
}
#else
void CatchXErrors() {}
#endif

bool OpenVideo() {
  bool failed = false;
  if (Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) {
    // Only an X display: trying Wayland as well would just print its own
    // complaint about the missing session.
    if (!Set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (Set("DISPLAY")) CatchXErrors();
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
  const char* present = std::getenv("PUPALO_PRESENT");
  useSurface = !(present && std::strcmp(present, "texture") == 0);
  // SDL would otherwise back the surface with a renderer of its own.
  if (useSurface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (useSurface && !SDL_GetWindowSurface(window)) useSurface = false;
  if (!useSurface) {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                GraphicsLineBytes, GraphicsLines);
    if (!texture) return false;
  }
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

void OutputSize(int& w, int& h) {
  w = h = 0;
  if (renderer) {
    SDL_GetRendererOutputSize(renderer, &w, &h);
  } else if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
    w = surface->w;
    h = surface->h;
  }
}

// One rectangle of the screen into the picture, through the palette
// registers or as the true-colour screen holds it.
void ConvertRect(const VmScreenRect& r, const uint32_t colours[256]) {
  const int w = r.x2 - r.x1 + 1;
  for (int y = r.y1; y <= r.y2; y++) {
    uint32_t* to = picture + y * GraphicsLineBytes + r.x1;
    if (VmScreenDepth() == 32) {
      const uint32_t* from = GraphicsMemory32() + y * GraphicsLineBytes + r.x1;
      for (int x = 0; x < w; x++) to[x] = from[x] & 0x00FFFFFFu;
    } else {
      const uint8_t* from = GraphicsMemory() + y * GraphicsLineBytes + r.x1;
      for (int x = 0; x < w; x++) to[x] = colours[from[x]];
    }
  }
}

// The changed rectangles of the picture, clipped to the lines shown; the
// whole picture when everything changed. Returns their number.
int TakeChanges(int lines, bool all, VmScreenRect* rects) {
  bool whole = false;
  int count = VmTakeScreenChanges(rects, whole);
  if (whole || all) {
    rects[0] = {0, 0, GraphicsLineBytes - 1, GraphicsLines - 1};
    count = 1;
  }
  uint32_t colours[256];
  const uint8_t(*registers)[3] = VmPaletteRegisters();
  for (int i = 0; i < 256; i++)
    colours[i] = uint32_t(registers[i][0]) << 16 | uint32_t(registers[i][1]) << 8 | registers[i][2];
  int kept = 0;
  for (int i = 0; i < count; i++) {
    VmScreenRect r = rects[i];
    if (r.y1 >= lines) continue;
    if (r.y2 >= lines) r.y2 = lines - 1;
    ConvertRect(r, colours);
    rects[kept++] = r;
  }
  return kept;
}

// Pixels of the picture into the window surface, each as a square of
// factor x factor.
void ScaleRect(SDL_Surface* surface, const SDL_Rect& place, int factor, const VmScreenRect& r) {
  uint8_t* base = static_cast<uint8_t*>(surface->pixels);
  for (int y = r.y1; y <= r.y2; y++) {
    const uint32_t* from = picture + y * GraphicsLineBytes;
    uint32_t* first = reinterpret_cast<uint32_t*>(base + size_t(place.y + y * factor) * surface->pitch) +
                      place.x + r.x1 * factor;
    uint32_t* to = first;
    for (int x = r.x1; x <= r.x2; x++)
      for (int k = 0; k < factor; k++) *to++ = from[x];
    const size_t bytes = size_t(r.x2 - r.x1 + 1) * factor * 4;
    for (int k = 1; k < factor; k++)
      std::memcpy(reinterpret_cast<uint8_t*>(first) + size_t(k) * surface->pitch, first, bytes);
  }
}

void PresentOnSurface(int lines, bool all) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  VmScreenRect rects[VmMaxScreenRects];
  const SDL_Rect place = PictureRect(surface->w, surface->h, lines);
  const int factor = place.w / GraphicsLineBytes;
  const bool exact = factor >= 1 && place.w == GraphicsLineBytes * factor &&
                     surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0x00FF0000u;
  const int count = TakeChanges(lines, all || !exact, rects);
  if (count == 0) return;
  if (!exact || all) {
    // The border as well, and on a window smaller than the picture (or
    // of another format) SDL's scaling of the whole.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (!exact) {
      SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
          picture, GraphicsLineBytes, lines, 32, GraphicsLineBytes * 4, SDL_PIXELFORMAT_RGB888);
      if (source) {
        SDL_Rect target = place;
        SDL_BlitScaled(source, nullptr, surface, &target);
        SDL_FreeSurface(source);
      }
      SDL_UpdateWindowSurface(window);
      return;
    }
  }
  SDL_Rect shown[VmMaxScreenRects];
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (int i = 0; i < count; i++) {
    ScaleRect(surface, place, factor, rects[i]);
    shown[i] = {place.x + rects[i].x1 * factor, place.y + rects[i].y1 * factor,
                (rects[i].x2 - rects[i].x1 + 1) * factor, (rects[i].y2 - rects[i].y1 + 1) * factor};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (all) SDL_UpdateWindowSurface(window);
  else SDL_UpdateWindowSurfaceRects(window, shown, count);
}

void PresentThroughTexture(int lines, bool all) {
  VmScreenRect rects[VmMaxScreenRects];
  const int count = TakeChanges(lines, all, rects);
  if (count == 0) return;
  for (int i = 0; i < count; i++) {
    const VmScreenRect& r = rects[i];
    SDL_Rect area{r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1};
    SDL_UpdateTexture(texture, &area, picture + r.y1 * GraphicsLineBytes + r.x1, GraphicsLineBytes * 4);
  }
  int outputW = 0, outputH = 0;
  SDL_GetRendererOutputSize(renderer, &outputW, &outputH);
  SDL_Rect source{0, 0, GraphicsLineBytes, lines};
  SDL_Rect target = PictureRect(outputW, outputH, lines);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, &source, &target);
  SDL_RenderPresent(renderer);
}

// Shows what changed since the last present (everything when asked to);
// false when nothing did.
bool PresentChanges(int lines, bool all) {
  if (lines != presentedLines) all = true;
  if (!all && !VmScreenChanged()) return false;
  presentedLines = lines;
  if (useSurface) PresentOnSurface(lines, all);
  else PresentThroughTexture(lines, all);
  return true;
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
    std::fprintf(stderr,
                 "There is no display to show the set on and no input script "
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

void HostUpdateWindow(bool look, bool turnEnded) {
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
  // A change is presented at most once per display refresh; a look that
  // finds nothing changed does not hold back the next, so that what a timer
  // woke the program to draw is shown in that same wake-up. Looks while the
  // program works come at most once a millisecond; the look at the end of
  // its turn always comes.
  if (!redrawWanted && (!look || now - lastPresentMs < uint64_t(refreshMs) ||
                        (now == lastLookMs && !turnEnded))) {
    lookPending = true;
    return;
  }
  lookPending = false;
  lastLookMs = now;
  if (!PresentChanges(lines, redrawWanted)) return;
  lastPresentMs = now;
  redrawWanted = false;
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

// A look put off only matters when the screen's writers changed something
// since the last present. A note in the title goes away at its time, too.
uint32_t HostWindowDue() {
  if (!shown) return HostNothingDue;
  uint64_t now = SDL_GetTicks64();
  uint64_t next = ~0ull;
  if (!titleNote.empty()) next = titleNoteUntilMs;
  if (lookPending && !redrawWanted && !VmScreenChanged()) lookPending = false;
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
  if (!window) return area;
  int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
  SDL_GetWindowSize(window, &windowW, &windowH);
  OutputSize(outputW, outputH);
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
      std::fprintf(stderr,
                   "No folder for the snapshot could be made "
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
