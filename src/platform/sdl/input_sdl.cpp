// The host's mouse and keyboard as the PC-98 bus mouse and keyboard.
//
// The host pointer is hidden over the window; what the user sees is the
// program's own cursor. Movement counts are the differences between the
// host pointer's successive absolute positions in the window, in screen
// pixels, so that a tablet, a touchscreen, a remote desktop or a virtual
// machine's pointer moves the program's pointer exactly as a mouse does.
// The host pointer is warped only where the program put its pointer itself,
// and confined to the window (SDL's mouse grab, never by warping) while a
// button is held or while the program keeps pushing the pointer back from a
// screen edge, which is what it does while the view scrolls.
#include "platform/common/vm.h"
#include "platform/pc98.h"
#include "platform/sdl/sdl_host.h"

namespace {

// How far from a screen edge the pointer may stray while scrolling there
// still holds it in the window.
constexpr int EdgeBand = 2;

struct Axis {
  int host = 0;     // screen position the host pointer stands for
  int program = 0;  // the program's pointer as last seen
};

Axis axisX, axisY;
bool leftHeld = false;
bool rightHeld = false;
bool shiftLeft = false;
bool shiftRight = false;
bool dropNextText = false;
bool edgeHold = false;  // the program pushes the pointer back from an edge
bool grabbed = false;
bool remapWanted = true;  // the picture moved under the pointer

int ScreenCoordinate(double point, double origin, double scale, int last) {
  double pixel = (point - origin) / scale;
  int coordinate = pixel < 0 ? -int(-pixel) - 1 : int(pixel);
  // Beyond the picture (a letterbox border, the crossing point of a pointer
  // leaving the window) the pointer stands on the picture's edge, so that
  // leaving and coming back at the same place is no movement.
  return coordinate < 0 ? 0 : coordinate > last ? last
                                                : coordinate;
}

void AbsoluteMotion(int x, int y) {
  PictureArea area = HostPictureArea();
  int sx = ScreenCoordinate(x, area.x, area.scale, GraphicsLineBytes - 1);
  int sy = ScreenCoordinate(y, area.y, area.scale, VmDisplayLines() - 1);
  int dx = sx - axisX.host, dy = sy - axisY.host;
  axisX.host = sx;
  axisY.host = sy;
  if (dx != 0 || dy != 0) VmMouseCounts(dx, dy);
}

void Buttons(uint8_t button, bool down) {
  if (button == SDL_BUTTON_LEFT) leftHeld = down;
  else if (button == SDL_BUTTON_RIGHT) rightHeld = down;
  else return;
  VmMouseButtons(leftHeld, rightHeld);
}

bool IsDigitKey(SDL_Scancode code, int& digit) {
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) digit = '1' + (code - SDL_SCANCODE_1);
  else if (code == SDL_SCANCODE_0) digit = '0';
  else if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) digit = '1' + (code - SDL_SCANCODE_KP_1);
  else if (code == SDL_SCANCODE_KP_0) digit = '0';
  else return false;
  return true;
}

void HoldKey(const SDL_KeyboardEvent& key, bool down) {
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_LSHIFT: shiftLeft = down; break;
    case SDL_SCANCODE_RSHIFT: shiftRight = down; break;
    case SDL_SCANCODE_PAGEDOWN: VmKeyHold(1, down); return;
    case SDL_SCANCODE_PAGEUP: VmKeyHold(2, down); return;
    default: return;
  }
  VmKeyHold(3, shiftLeft || shiftRight);
}

void KeyDown(const SDL_KeyboardEvent& key) {
  HoldKey(key, true);
  SDL_Keycode sym = key.keysym.sym;
  uint16_t mod = key.keysym.mod;
  if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT))) {
    if (!key.repeat) HostToggleFullScreen();
    return;
  }
  if (sym == SDLK_F12) {
    if (!key.repeat) HostWriteScreenFile();
    return;
  }
  int digit = 0;
  if ((shiftLeft || shiftRight) && IsDigitKey(key.keysym.scancode, digit)) {
    // The layout's shifted sign may come as text right after (a keypad
    // key with SHIFT sends none); the program wants the digit, whatever
    // the keyboard prints on the key.
    VmKeyPush(digit);
    dropNextText = true;
    return;
  }
  switch (sym) {
    case SDLK_ESCAPE: VmKeyPush(KeyEscCode); return;
    case SDLK_BACKSPACE: VmKeyPush(KeyBackspaceCode); return;
    case SDLK_TAB: VmKeyPush(KeyTabCode); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: VmKeyPush(KeyEnterCode); return;
    case SDLK_UP: VmKeyPush(KeyUpCode); return;
    case SDLK_DOWN: VmKeyPush(KeyDownCode); return;
    case SDLK_HOME: VmKeyPush(KeyHomeCode); return;
    case SDLK_END: VmKeyPush(KeyEndCode); return;
    default: break;
  }
  // Ctrl with Alt is AltGr on many layouts: that types text, not controls.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z)
    VmKeyPush(int(sym - SDLK_a) + 1);
}

// Printable characters as typed: ASCII, and the half-width katakana that a
// Japanese layout types, as their one-byte Shift-JIS codes.
void TextTyped(const char* text) {
  if (dropNextText) {
    dropNextText = false;
    return;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    if (*p < 0x80) {
      if (*p >= 0x20 && *p < 0x7F) VmKeyPush(*p);
      p++;
    } else if (p[0] == 0xEF && (p[1] == 0xBD || p[1] == 0xBE) && p[2]) {
      int code = 0xFF00 + ((p[1] & 0x03) << 6) + (p[2] & 0x3F);  // U+FF40..U+FFBF
      if (code >= 0xFF61 && code <= 0xFF9F) VmKeyPush(code - 0xFF61 + 0xA1);
      p += 3;
    } else {
      p++;
      while ((*p & 0xC0) == 0x80) p++;
    }
  }
}

void WindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: VmRequestQuit(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: HostReleaseInput(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      HostPictureMoved();
      HostRedrawWindow();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED: HostRedrawWindow(); break;
    default: break;
  }
}

// Each notch of the wheel is one code in the keyboard buffer (SHIFT with
// it, which the program reads as a held key, makes it scroll sideways).
void Wheel(const SDL_MouseWheelEvent& wheel) {
  int notches = wheel.y;
  if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  for (int i = 0; i < notches && i < 8; i++) VmKeyPush(WheelUpCode);
  for (int i = 0; i < -notches && i < 8; i++) VmKeyPush(WheelDownCode);
}

bool NearEdge(int position, int last) { return position <= EdgeBand || position >= last - EdgeBand; }

// The program put its pointer one pixel back from the screen edge it stood
// on: the view scrolls there (or would, were it not at its end).
bool PushedBack(int from, int to, int last) {
  return (from <= 0 && to == 1) || (from >= last && to == last - 1);
}

void FollowEdge(int x, int y, bool placed) {
  int right = GraphicsLineBytes - 1, bottom = VmDisplayLines() - 1;
  if (placed && (PushedBack(axisX.program, x, right) || PushedBack(axisY.program, y, bottom)))
    edgeHold = true;
  else if (!NearEdge(x, right) && !NearEdge(y, bottom))
    edgeHold = false;
  axisX.program = x;
  axisY.program = y;
}

bool HasInputFocus(SDL_Window* window) {
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS);
}

// The host pointer to where the program's pointer is. A pointer outside the
// window is left alone, unless the program is scrolling at an edge it just
// crossed.
void WarpHost() {
  axisX.host = axisX.program;
  axisY.host = axisY.program;
  SDL_Window* window = HostWindow();
  if (!window) return;
  if (SDL_GetMouseFocus() != window && !(edgeHold && HasInputFocus(window))) return;
  PictureArea area = HostPictureArea();
  SDL_WarpMouseInWindow(window, int(area.x + (axisX.host + 0.5) * area.scale),
                        int(area.y + (axisY.host + 0.5) * area.scale));
}

void SetGrab(bool on) {
  if (on == grabbed) return;
  SDL_Window* window = HostWindow();
  if (!window) return;
  grabbed = on;
  SDL_SetWindowMouseGrab(window, on ? SDL_TRUE : SDL_FALSE);
}

}  // namespace

void HostInputReset() {
  axisX = Axis();
  axisY = Axis();
  leftHeld = rightHeld = shiftLeft = shiftRight = dropNextText = edgeHold = grabbed = false;
  remapWanted = true;
}

void HostHandleEvent(const SDL_Event& event, bool scripted) {
  // A shifted digit's sign comes, if at all, as the very next event.
  if (event.type != SDL_TEXTINPUT) dropNextText = false;
  if (event.type == SDL_QUIT) {
    VmRequestQuit();
    return;
  }
  if (event.type == SDL_WINDOWEVENT) {
    WindowEvent(event.window);
    return;
  }
  if (event.type == SDL_DROPFILE) {
    if (!scripted && event.drop.file) VmDropFile(event.drop.file);
    SDL_free(event.drop.file);
    return;
  }
  // The script replaces the mouse and the keyboard while it runs.
  if (scripted || !HostWindowShown()) return;
  switch (event.type) {
    case SDL_MOUSEMOTION: AbsoluteMotion(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      AbsoluteMotion(event.button.x, event.button.y);
      Buttons(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_KEYDOWN: KeyDown(event.key); break;
    case SDL_KEYUP: HoldKey(event.key, false); break;
    case SDL_TEXTINPUT: TextTyped(event.text.text); break;
    case SDL_MOUSEWHEEL: Wheel(event.wheel); break;
    default: break;
  }
}

void HostPictureMoved() { remapWanted = true; }

void HostSyncPointer(bool scripted) {
  int x = 0, y = 0;
  VmProgramPointer(x, y);
  bool placed = VmTakePointerPlaced();
  if (scripted || !HostWindowShown()) {
    axisX.program = axisX.host = x;
    axisY.program = axisY.host = y;
    remapWanted = true;
    return;
  }
  FollowEdge(x, y, placed);
  // After a resize the same host position means another screen pixel: the
  // host pointer goes to where the program's cursor is now shown, so the
  // next movement starts from there.
  if (placed || remapWanted) WarpHost();
  remapWanted = false;
  SetGrab(HasInputFocus(HostWindow()) && (leftHeld || rightHeld || edgeHold));
}

void HostReleaseInput() {
  if (leftHeld || rightHeld) VmMouseButtons(false, false);
  leftHeld = rightHeld = false;
  if (shiftLeft || shiftRight) VmKeyHold(3, false);
  shiftLeft = shiftRight = false;
  VmKeyHold(1, false);
  VmKeyHold(2, false);
  edgeHold = false;
  SetGrab(false);
}
