// Moving an object with the left button held. A fixed object (fix > 0)
// resists: each press is a tug that lets it stray only `limit` pixels from
// where it stood before it snaps back, and the tugs count up to its fix
// value, after which it moves freely; one fixed with the maximal value never
// moves. Where the drag ends, the collision rules of the object are tested.
//
// A modal window that opens while an object is held (a question the set's
// events ask, a message box) ends the drag where the object stands: the
// click that answers the window must not move it, and the drop events come
// once the window is closed and the event that opened it has finished.
#include <cstdlib>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

namespace {
struct DragRecord {
  bool active;     // DragObject is running
  bool cut;        // a modal window ended it
  bool showInfo;   // the coordinates box is shown
};
DragRecord Drag = {false, false, false};

// What the user sees of a drag goes: the coordinates box, the confined
// pointer and the grab hand.
void EndDragLook() {
  if (Drag.showInfo) EraseCoordinates();
  SetPointerRange(0, 0, int16_t(ScreenWidth - 1), int16_t(ScreenHeight - 1));
  SetCursorShape(OpenHandMask, OpenHandImage);
}

// -1 means free. fix 0 (or a fix already used up) needs no tug.
int32_t TugLimit(const ObjectRecord& o) {
  if (o.fix == 0 || o.fixCount == o.fix) return -1;
  int32_t limit = (int32_t(o.fixCount) - o.fix / 2) * 50 / o.fix;
  return limit < 0 ? 0 : limit;
}

// The pointer range that keeps the grabbed object's box inside the play area.
void ConfinePointer(int16_t grabX, int16_t grabY, uint16_t w, uint16_t h) {
  int16_t minX = ScrollOffset.x > grabX ? 0 : int16_t(ViewOrigin.x + grabX - ScrollOffset.x);
  int16_t minY = ScrollOffset.y > grabY ? 0 : int16_t(ViewOrigin.y + grabY - ScrollOffset.y);
  int16_t maxX = int16_t(ViewOrigin.x + SetWidth - 1 + grabX - (w - 1) - ScrollOffset.x);
  int16_t maxY = int16_t(ViewOrigin.y + SetHeight - 1 + grabY - (h - 1) - ScrollOffset.y);
  if (uint16_t(maxX) >= ScreenWidth) maxX = int16_t(ScreenWidth - 1);
  if (uint16_t(maxY) >= ScreenHeight) maxY = int16_t(ScreenHeight - 1);
  SetPointerRange(minX, minY, maxX, maxY);
}

// Small moves redraw the union of the old and new boxes; a jump larger than
// the object redraws the two boxes apart instead of everything between.
void RedrawMove(int16_t x, int16_t y, int16_t oldX, int16_t oldY, uint16_t w, uint16_t h) {
  int dX = std::abs(x - oldX), dY = std::abs(y - oldY);
  if (dX > w || dY > h) {
    RedrawRect(x, y, int16_t(w), int16_t(h));
    RedrawRect(oldX, oldY, int16_t(w), int16_t(h));
  } else {
    RedrawRect(x < oldX ? x : oldX, y < oldY ? y : oldY, int16_t(w + dX), int16_t(h + dY));
  }
}

// An object carried against an edge of a set larger than the screen takes
// the view along, a step a push, as the pointer alone does: the pointer
// goes one pixel back in, so that holding it there keeps pushing. An edge
// is where the pointer's range ends: the screen's, or, once the object has
// reached the end of the set, where the object stops; the view then goes
// on by itself until the object shows.
bool CarryAtEdge(int16_t& px, int16_t& py) {
  const PointerRangeRect r = PointerRange;
  ScrollDirection direction;
  int16_t nx = px, ny = py;
  if (px <= r.minX && (ScrollFlags & ScrollLeft)) {
    direction = ScrollLeft;
    nx = int16_t(r.minX + 1);
  } else if (px >= r.maxX && (ScrollFlags & ScrollRight)) {
    direction = ScrollRight;
    nx = int16_t(r.maxX - 1);
  } else if (py <= r.minY && (ScrollFlags & ScrollUp)) {
    direction = ScrollUp;
    ny = int16_t(r.minY + 1);
  } else if (py >= r.maxY && (ScrollFlags & ScrollDown)) {
    direction = ScrollDown;
    ny = int16_t(r.maxY - 1);
  } else {
    return false;
  }
  if (!ScrollViewStep(direction)) return false;
  SetPointer(nx, ny);
  GetPointer(px, py);
  return true;
}

// The pick-up's fix check: the tug limit (-1 free) and FIXCATCH. A tug is
// counted only when the FIXCATCH handlers left the fix state alone; a
// permanently fixed object is never counted.
int32_t PickUp(int objectSlot, uint16_t cel, bool& counted) {
  counted = false;
  ObjectRecord* o = &ObjectTable[objectSlot];
  if (o->fix >= MaxFix) {
    RaiseEvent(EventFixCatch, cel);
    return 0;
  }
  const int32_t limit = TugLimit(*o);
  if (limit == -1) return -1;
  const int16_t fix = o->fix, fixCount = o->fixCount;
  RaiseEvent(EventFixCatch, cel);
  o = &ObjectTable[objectSlot];
  if (o->fix == fix && o->fixCount == fixCount) {
    o->fixCount = int16_t(o->fixCount + 1);
    counted = true;
  }
  return limit;
}

// DROP, then FIXDROP or UNFIX for a tug or a drag that setfix ended.
void DropEvents(int objectSlot, uint16_t cel, int32_t limit, bool counted, bool requested) {
  const ObjectRecord* o = &ObjectTable[objectSlot];
  if (o->fix < MaxFix) RaiseEvent(EventDrop, cel);
  if (limit == -1 && !requested) return;
  o = &ObjectTable[objectSlot];
  if (DragFixChanged) {
    if (o->fix != 0 && (o->fix >= MaxFix || o->fixCount < o->fix)) RaiseEvent(EventFixDrop, cel);
  } else if (counted && o->fix < MaxFix && o->fixCount == o->fix && !requested) {
    RaiseEvent(EventUnfix, cel);
  } else {
    RaiseEvent(EventFixDrop, cel);
  }
}
}  // namespace

void EndDragForWindow() {
  if (!Drag.active || Drag.cut) return;
  Drag.cut = true;
  EndDragLook();
}

int DragObject(int objectSlot, int celIndex) {
  const uint8_t s = CurrentSet;
  const uint16_t cel = uint16_t(celIndex);
  const bool showInfo = ModeFlags & ModeRightInfo;
  const bool hideCursor = ModeFlags & ModeHideCursorDrag;
  int16_t px, py;
  GetPointer(px, py);
  px = int16_t(px + ScrollOffset.x);
  py = int16_t(py + ScrollOffset.y);
  ObjectRecord* o = &ObjectTable[objectSlot];
  const uint16_t w = o->width, h = o->height;
  Drag = {true, false, showInfo};

  if (showInfo) ShowCoordinates(o->x[s], o->y[s]);
  SetCursorShape(GrabHandMask, GrabHandImage);
  ShowCursorAt(PointerX, PointerY - 3);
  if (hideCursor) HideCursor();

  HeldObject = uint16_t(objectSlot);
  DropRequested = DragFixChanged = false;
  DragStartedFree = TugLimit(*o) == -1 && o->fix < MaxFix;
  bool counted = false;
  const int32_t limit = PickUp(objectSlot, cel, counted);
  if (ObjectTable[objectSlot].fix < MaxFix) RaiseEvent(EventCatch, cel);
  RaiseEvent(EventPress, cel);

  // The press handlers may have moved the object: the drag goes on from
  // where they left it.
  o = &ObjectTable[objectSlot];
  const int16_t startX = o->x[s], startY = o->y[s];
  const int16_t grabX = int16_t(px - startX), grabY = int16_t(py - startY);
  CollisionSnapshot* snapshot = SnapshotCollisions(uint16_t(objectSlot));
  DragSnapshot = snapshot;
  if (!Drag.cut) ConfinePointer(grabX, grabY, w, h);

  for (bool done = Drag.cut || DropRequested; !done;) {
    AdvanceTimers();
    if (Drag.cut || DropRequested) break;
    GetPointer(px, py);
    if (limit == -1 && CarryAtEdge(px, py)) ConfinePointer(grabX, grabY, w, h);
    px = int16_t(px + ScrollOffset.x);
    py = int16_t(py + ScrollOffset.y);
    o = &ObjectTable[objectSlot];
    // An FKiSS move of the held object lasts until this turn.
    const int16_t oldX = o->x[s], oldY = o->y[s];
    int16_t x = int16_t(px - grabX), y = int16_t(py - grabY);
    if (limit != -1 && (std::abs(x - startX) > limit || std::abs(y - startY) > limit)) {
      x = startX;
      y = startY;
      done = true;
    } else if (!LeftButtonDown() || MachineQuitRequested()) {
      done = true;
      if (limit != -1) {
        x = startX;
        y = startY;
      }
    }
    o->x[s] = x;
    o->y[s] = y;
    if (x == oldX && y == oldY) continue;
    RedrawMove(x, y, oldX, oldY, w, h);
    if (showInfo) ShowCoordinates(x, y);
    if (!hideCursor) ShowCursorAt(px - ScrollOffset.x, py - ScrollOffset.y - 3);
  }
  const bool requested = DropRequested;

  // A tug that a window (or a set switch) ended goes back like any other.
  o = &ObjectTable[objectSlot];
  if (Drag.cut && !requested && limit != -1 && (o->x[s] != startX || o->y[s] != startY)) {
    const int16_t oldX = o->x[s], oldY = o->y[s];
    o->x[s] = startX;
    o->y[s] = startY;
    if (CurrentSet == s) RedrawMove(startX, startY, oldX, oldY, w, h);
  }
  if (!Drag.cut) EndDragLook();
  Drag.active = false;
  DragSnapshot = nullptr;
  // Only where the drag ended counts, and nothing after a set switch.
  if (CurrentSet == s && (o->x[s] != startX || o->y[s] != startY))
    EvaluateCollisions(uint16_t(objectSlot), snapshot);
  FreeSnapshot(snapshot);
  DropEvents(objectSlot, cel, limit, counted, requested);
  RaiseEvent(EventRelease, cel);
  HeldObject = NoHeldObject;
  DropRequested = DragFixChanged = false;
  return 0;
}
