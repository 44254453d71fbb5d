#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fake/fake.h"
#include "ui/scene_fixture.h"

namespace {

struct DragOutcome {
  int16_t x, y, fixCount;
  bool stillHeld;  // the drag ended before the button was released
  bool cursorShown;
};

// Every mouse event of object number 1 (in slot 1, as the set builder put
// it) prints its name, so that the order in which a drag raises them can be
// read back.
void CompileEventNames(const std::string& extra) {
  std::string script;
  for (const char* name : {"press", "release", "catch", "drop", "fixcatch", "fixdrop", "unfix"})
    script += std::string(";@") + name + "(#1) debug(\"" + name + "\")\n";
  script += extra;
  std::string path = MakeTempDir() + "events.cnf";
  WriteFile(path, script);
  ModeFlags |= ModeFkiss;
  FkissInit();
  DosFile* file = DosOpen(path, DosReadText);
  ASSERT_NE(file, nullptr);
  ParseEventScript(file);
  DosClose(file);
  ConsoleCapture(true);
}

// A 20 x 20 object at (200, 150) in set 0, grabbed at (205, 155) and moved
// by (dx, dy) in one step; the button is released ten turns later. With
// `events`, the names of the events raised, one a line.
DragOutcome Drag(int16_t fix, int16_t fixCount, int dx, int dy, uint16_t flags = 0,
                 std::string* events = nullptr, const std::string& extra = "") {
  scene::ResetInteraction();
  scene::StartScript("wait 4\nmove " + std::to_string(205 + dx) + " " + std::to_string(155 + dy) +
                     "\nwait 40\nrelease left\n");
  MouseStart();
  scene::StartScene();
  SetBuilder()
      .Cel("a.cel", 8, 20, 20, Bytes(20 * 20, 9))
      .Object(1, "a.cel")
      .At(1, 0, 200, 150)
      .At(1, 1, 50, 60)
      .Install();
  scene::PlacePanel();
  ModeFlags |= flags;
  const int cel = 1;
  ObjectTable[1].fix = fix;
  ObjectTable[1].fixCount = fixCount;
  if (events) CompileEventNames(extra);
  SetPointer(205, 155);
  FakeMouseButtons(true, false);
  MachinePoll();
  EXPECT_EQ(DragObject(1, cel), 0);
  if (events) {
    *events = ConsoleCaptured(StdOut);
    ConsoleCapture(false);
    FkissRelease();
    ModeFlags &= uint16_t(~ModeFkiss);
  }
  DragOutcome out{ObjectTable[1].x[0], ObjectTable[1].y[0], ObjectTable[1].fixCount,
                  LeftButtonDown() == 1, CursorShown == 1};
  EXPECT_EQ(ObjectTable[1].x[1], 50);  // other sets keep their positions
  EXPECT_EQ(ObjectTable[1].y[1], 60);
  EXPECT_EQ(PointerRange.minX, 0);
  EXPECT_EQ(PointerRange.maxX, 639);
  EXPECT_EQ(PointerRange.maxY, 399);
  EXPECT_EQ(CursorMask, OpenHandMask);
  MouseStop();
  scene::EndScript();
  return out;
}

TEST(DragObject, FreeObjectFollowsThePointer) {
  DragOutcome out = Drag(0, 0, 7, -3);
  EXPECT_EQ(out.x, 207);
  EXPECT_EQ(out.y, 147);
  EXPECT_EQ(out.fixCount, 0);
  EXPECT_FALSE(out.stillHeld);
  EXPECT_TRUE(out.cursorShown);
  // With "/s" the cursor stays hidden for the whole drag.
  out = Drag(0, 0, 7, -3, ModeHideCursorDrag);
  EXPECT_EQ(out.x, 207);
  EXPECT_FALSE(out.cursorShown);
}

TEST(DragObject, ObjectStaysInsideThePlayArea) {
  struct Case {
    int dx, dy;
    int16_t x, y;
  };
  const Case cases[] = {
      {-205, 0, 96, 150},
      {600, 0, 96 + 448 - 20, 150},
      {0, -155, 200, 40},
      {0, 400, 200, 40 + 320 - 20},
  };
  for (const Case& c : cases) {
    DragOutcome out = Drag(0, 0, c.dx, c.dy);
    EXPECT_EQ(out.x, c.x) << c.dx << "," << c.dy;
    EXPECT_EQ(out.y, c.y) << c.dx << "," << c.dy;
  }
}

// Each tug may stray `limit` pixels along either axis: a move of exactly
// the limit lasts until the release (then the object goes back), one pixel
// more snaps it back at once. Once the tugs reach the fix value it is free.
TEST(DragObject, FixedObjectResistsItsTugs) {
  struct FixCase {
    int16_t fix;
    std::vector<int> limits;
  };
  const FixCase cases[] = {
      {1, {0}},
      {2, {0, 0}},
      {4, {0, 0, 0, 12}},
      {10, {0, 0, 0, 0, 0, 0, 5, 10, 15, 20}},
  };
  for (const FixCase& c : cases) {
    for (int tug = 0; tug < c.fix; ++tug) {
      const int limit = c.limits[size_t(tug)];
      const std::string what = "fix " + std::to_string(c.fix) + " tug " + std::to_string(tug + 1);
      DragOutcome within = Drag(c.fix, int16_t(tug), limit, -limit);
      EXPECT_FALSE(within.stillHeld) << what;
      EXPECT_EQ(within.x, 200) << what;
      EXPECT_EQ(within.y, 150) << what;
      EXPECT_EQ(within.fixCount, tug + 1) << what;
      DragOutcome beyondX = Drag(c.fix, int16_t(tug), limit + 1, 0);
      EXPECT_TRUE(beyondX.stillHeld) << what;
      EXPECT_EQ(beyondX.x, 200) << what;
      DragOutcome beyondY = Drag(c.fix, int16_t(tug), 0, -limit - 1);
      EXPECT_TRUE(beyondY.stillHeld) << what;
      EXPECT_EQ(beyondY.y, 150) << what;
    }
    DragOutcome free = Drag(c.fix, c.fix, 30, 0);
    EXPECT_EQ(free.x, 230) << "fix " << c.fix << " used up";
    EXPECT_EQ(free.fixCount, c.fix);
  }
}

TEST(DragObject, RaisesTheMouseEventsInOrder) {
  struct Case {
    int16_t fix, fixCount;
    int dx;
    const char* events;
  };
  const Case cases[] = {
      {0, 0, 5, "catch\npress\ndrop\nrelease\n"},
      {1, 0, 1, "fixcatch\ncatch\npress\ndrop\nunfix\nrelease\n"},  // snaps back at once
      {2, 0, 0, "fixcatch\ncatch\npress\ndrop\nfixdrop\nrelease\n"},
      {2, 1, 0, "fixcatch\ncatch\npress\ndrop\nunfix\nrelease\n"},
      {1, 1, 5, "catch\npress\ndrop\nrelease\n"},            // fix used up: free
      {32767, 0, 5, "fixcatch\npress\nfixdrop\nrelease\n"},  // fixed for good: never caught
  };
  for (const Case& c : cases) {
    std::string events;
    Drag(c.fix, c.fixCount, c.dx, 0, 0, &events);
    EXPECT_EQ(events, c.events) << "fix " << c.fix << " after " << c.fixCount << " tugs";
  }
}

// A press handler that moves the object is obeyed: the drag goes on from
// there. A message box opened while the object is picked up ends the drag
// where the object stands; the drop events follow once the box is closed.
TEST(DragObject, PressHandlersMayMoveTheObjectOrEndTheDrag) {
  std::string events;
  DragOutcome out = Drag(0, 0, 7, 0, 0, &events, ";@press(#1) move(#1,10,0)\n");
  EXPECT_EQ(out.x, 217);
  EXPECT_EQ(events, "catch\npress\ndrop\nrelease\n");
  // Nothing closes the box here but the end of the input script.
  out = Drag(0, 0, 7, 0, 0, &events, ";@catch(#1) notify(\"held\")\n");
  EXPECT_EQ(out.x, 200);
  EXPECT_EQ(events, "catch\nnotify: held\npress\ndrop\nrelease\n");
}

}  // namespace
