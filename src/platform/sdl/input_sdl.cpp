// The host's mouse and keyboard as the PC-98 bus mouse and keyboard.
//
// The host pointer is hidden over the window; what the user sees is the
// program's own cursor. So the host pointer only has to stand where the
// program's pointer is: every motion is turned into movement counts (one
// per screen pixel), and when the program's pointer ends up elsewhere (it
// moved it itself, or clamped it to its range) the host pointer is warped
// after it.
#include <cstdlib>

#include "platform/common/vm.h"
#include "platform/pc98.h"
#include "platform/sdl/sdl_host.h"

namespace {

// Counts pushed against a limit that does not give way before the pointer
// is let go: a range that ends inside the window, or a screen edge the view
// cannot scroll past, would otherwise hold the pointer in the window.
constexpr int EscapeCounts = 64;

struct Axis {
  int host = 0;          // screen position the host pointer stands for
  int program = 0;       // the program's pointer as last seen
  int issued = 0;        // counts sent since the last sync
  int pressure = 0;      // counts swallowed by a limit in a row
  bool escaped = false;  // let go past the limit
  double fraction = 0;   // relative motion not yet worth a whole count
};

Axis axisX, axisY;
bool leftHeld = false;
bool rightHeld = false;
bool shiftLeft = false;
bool shiftRight = false;
bool dropNextText = false;
bool relative = false;

void SendCounts(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  axisX.issued += dx;
  axisY.issued += dy;
  axisX.host += dx;
  axisY.host += dy;
  VmMouseCounts(dx, dy);
}

int ScreenCoordinate(double point, double origin, double scale) {
  double pixel = (point - origin) / scale;
  return pixel < 0 ? -int(-pixel) - 1 : int(pixel);
}

void AbsoluteMotion(int x, int y) {
  PictureArea area = HostPictureArea();
  int sx = ScreenCoordinate(x, area.x, area.scale);
  int sy = ScreenCoordinate(y, area.y, area.scale);
  SendCounts(sx - axisX.host, sy - axisY.host);
}

int RelativeCounts(Axis& axis, int points, double scale) {
  axis.fraction += points / scale;
  int counts = int(axis.fraction);
  axis.fraction -= counts;
  return counts;
}

void RelativeMotion(int dx, int dy) {
  double scale = HostPictureArea().scale;
  int cx = RelativeCounts(axisX, dx, scale);
  int cy = RelativeCounts(axisY, dy, scale);
  SendCounts(cx, cy);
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
    // The layout's shifted sign would come as text right after; the
    // program wants the digit, whatever the keyboard prints on the key.
    VmKeyPush(digit);
    dropNextText = true;
    return;
  }
  switch (sym) {
    case SDLK_ESCAPE: VmKeyPush(27); return;
    case SDLK_BACKSPACE: VmKeyPush(8); return;
    case SDLK_TAB: VmKeyPush(9); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: VmKeyPush(13); return;
    case SDLK_UP: VmKeyPush(11); return;
    case SDLK_DOWN: VmKeyPush(10); return;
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
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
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

bool OnScreenEdge() {
  int bottom = VmDisplayLines() - 1;
  return (!axisX.escaped && (axisX.program <= 0 || axisX.program >= GraphicsLineBytes - 1)) ||
         (!axisY.escaped && (axisY.program <= 0 || axisY.program >= bottom));
}

// One axis after the program had its turn with the counts. True when the
// host pointer has to move to stay with the program's pointer.
bool FollowProgram(Axis& axis, int program) {
  bool moved = program != axis.program;
  bool swallowed = axis.issued != 0 && !moved;
  axis.program = program;
  axis.issued = 0;
  if (moved) {
    axis.pressure = 0;
    axis.escaped = false;
  } else if (swallowed && !axis.escaped) {
    axis.pressure += std::abs(axis.host - program);
    if (axis.pressure >= EscapeCounts) axis.escaped = true;
  }
  if (axis.escaped || program == axis.host) return false;
  axis.host = program;
  return true;
}

void WarpHost() {
  SDL_Window* window = HostWindow();
  if (!window || SDL_GetMouseFocus() != window) return;
  PictureArea area = HostPictureArea();
  SDL_WarpMouseInWindow(window, int(area.x + (axisX.host + 0.5) * area.scale),
                        int(area.y + (axisY.host + 0.5) * area.scale));
}

void SetRelative(bool on) {
  if (on == relative) return;
  relative = on;
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  axisX.fraction = axisY.fraction = 0;
  if (!on) {
    // Back to absolute positions: the host pointer stands where the
    // program's does, inside the picture.
    int bottom = VmDisplayLines() - 1;
    if (!axisX.escaped) axisX.host = axisX.program;
    if (!axisY.escaped) axisY.host = axisY.program;
    if (axisX.host < 0) axisX.host = 0;
    if (axisX.host > GraphicsLineBytes - 1) axisX.host = GraphicsLineBytes - 1;
    if (axisY.host < 0) axisY.host = 0;
    if (axisY.host > bottom) axisY.host = bottom;
    WarpHost();
  }
}

}  // namespace

void HostInputReset() {
  axisX = Axis();
  axisY = Axis();
  leftHeld = rightHeld = shiftLeft = shiftRight = dropNextText = relative = false;
}

void HostHandleEvent(const SDL_Event& event, bool scripted) {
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
    case SDL_MOUSEMOTION:
      if (relative) RelativeMotion(event.motion.xrel, event.motion.yrel);
      else AbsoluteMotion(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!relative) AbsoluteMotion(event.button.x, event.button.y);
      Buttons(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_KEYDOWN: KeyDown(event.key); break;
    case SDL_KEYUP: HoldKey(event.key, false); break;
    case SDL_TEXTINPUT: TextTyped(event.text.text); break;
    case SDL_MOUSEWHEEL: Wheel(event.wheel); break;
    default: break;
  }
}

void HostSyncPointer(bool scripted) {
  int x = 0, y = 0;
  VmProgramPointer(x, y);
  if (scripted || !HostWindowShown()) {
    axisX.program = axisX.host = x;
    axisY.program = axisY.host = y;
    axisX.issued = axisY.issued = 0;
    return;
  }
  bool followX = FollowProgram(axisX, x);
  bool followY = FollowProgram(axisY, y);
  SDL_Window* window = HostWindow();
  bool focused = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS);
  SetRelative(focused && (leftHeld || rightHeld || OnScreenEdge()));
  if ((followX || followY) && !relative) WarpHost();
}

void HostReleaseInput() {
  if (leftHeld || rightHeld) VmMouseButtons(false, false);
  leftHeld = rightHeld = false;
  if (shiftLeft || shiftRight) VmKeyHold(3, false);
  shiftLeft = shiftRight = false;
  VmKeyHold(1, false);
  VmKeyHold(2, false);
  SetRelative(false);
}
