// Running action lists: what each action changes, what gets redrawn, and
// that nothing outside the tables is ever run.
#include <string>
#include <vector>

#include "fkiss_fixture.h"
#include "platform/dos.h"
#include "setdata/setdata.h"
#include "startup/startup.h"

namespace {

// The play area runs from (16, 8) to (463, 327).
class EventsTest : public FkissTest {
 protected:
  void SetUp() override {
    FkissTest::SetUp();
    ViewOrigin = {16, 8};
    SetWidth = 448;
    SetHeight = 320;
    BuildSet({{1, "body.cel", 0x003, 0, 0, 40, 60},
              {2, "ball.cel", 0x001, 2, 3, 10, 10},
              {3, "hat.cel", 0x005, 5, 6, 20, 30}});
    PlaceObject(1, 200, 100);
    PlaceObject(2, 100, 100);
    PlaceObject(3, 100, 50);
  }
};

TEST_F(EventsTest, MapUnmapAndAltMapRedrawTheCel) {
  CompileScript(";@press(#1) unmap(#3)\n;@release(#1) map(#3)\n;@catch(#1) altmap(#3)\n");
  const Redraw hat{105, 56, 20, 30};
  struct Step {
    uint16_t event;
    uint16_t sets;
  } steps[] = {{EventCatch, 0}, {EventCatch, 0x005}, {EventPress, 0}, {EventRelease, 0x005},
               {EventRelease, 0x005}};
  for (const Step& s : steps) {
    Log.redraws.clear();
    RaiseEvent(s.event, 1);
    EXPECT_EQ(CelTable[3].sets, s.sets) << s.event;
    EXPECT_EQ(Log.redraws, std::vector<Redraw>{hat}) << s.event;
  }
}

TEST_F(EventsTest, ChangedRectangleIsClippedToTheSetArea) {
  CompileScript(";@press(#1) unmap(#3)\n");
  struct Case {
    int16_t x, y;
    std::vector<Redraw> expected;
  } cases[] = {
      {100, 50, {{105, 56, 20, 30}}},
      {450, 300, {{455, 306, 9, 22}}},
      {-5, 50, {{16, 56, 4, 30}}},
      // Wholly outside the near edges: nothing of the cel is in the area.
      {-12, 50, {}},
      {-50, 50, {}},
  };
  for (const Case& c : cases) {
    Log.redraws.clear();
    PlaceObject(3, c.x, c.y);
    RaiseEvent(EventPress, 1);
    EXPECT_EQ(Log.redraws, c.expected) << c.x;
  }
}

TEST_F(EventsTest, MoveStaysInsideTheSetArea) {
  // The ball object is 12 x 13 (its cel sits at offset 2, 3).
  struct Case {
    int16_t x, y, dx, dy, newX, newY;
  } cases[] = {
      {442, 100, 20, 0, 452, 100},   // 10 pixels from the right edge: flush with it
      {18, 100, -5, 0, 16, 100},     // 2 pixels from the left edge: on it
      {100, 100, 5, -3, 105, 97},
      {100, 312, 0, 5, 100, 315},
      {100, 10, 0, -5, 100, 8},
      {-30, 100, 5, 0, -25, 100},    // partly off the near edge: moves, no jump
  };
  CurrentSet = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    FkissRelease();
    CompileScript(";@press(#1) move(#2," + std::to_string(c.dx) + "," + std::to_string(c.dy) + ")\n");
    PlaceObject(2, c.x, c.y);
    ObjectTable[SlotOf(2)].x[0] = 77;
    RaiseEvent(EventPress, 1);
    EXPECT_EQ(ObjectTable[SlotOf(2)].x[2], c.newX);
    EXPECT_EQ(ObjectTable[SlotOf(2)].y[2], c.newY);
    EXPECT_EQ(ObjectTable[SlotOf(2)].x[0], 77);
  }
}

TEST_F(EventsTest, SmallMoveRedrawsOnceAndLongMoveTwice) {
  CompileScript(";@press(#1) move(#2, 3, 0)\n;@release(#1) move(#2, 300, 0)\n");
  RaiseEvent(EventPress, 1);
  EXPECT_EQ(Log.redraws, (std::vector<Redraw>{{100, 100, 15, 13}}));
  Log.redraws.clear();
  PlaceObject(2, 100, 100);
  RaiseEvent(EventRelease, 1);
  EXPECT_EQ(Log.redraws, (std::vector<Redraw>{{400, 100, 12, 13}, {100, 100, 12, 13}}));
}

TEST_F(EventsTest, InitializeAndEmptyListsRedrawNothing) {
  CompileScript(";@initialize() unmap(#3) move(#2, 5, 5)\n;@press(#2) nop()\n");
  RaiseEvent(EventInitialize, 0);
  EXPECT_EQ(CelTable[3].sets, 0);
  EXPECT_EQ(ObjectTable[SlotOf(2)].x[0], 105);
  RaiseEvent(EventPress, 1);   // cel 1 has no PRESS list
  RaiseEvent(EventPress, 2);   // a list with nothing to draw
  EXPECT_TRUE(Log.redraws.empty());
  EXPECT_EQ(Out(), "Using fkiss commands\n");
}

TEST_F(EventsTest, ArgumentsOutsideTheTablesRunNothing) {
  // Each list sits on the slot that the bad argument would reach if it
  // were not checked.
  CompileScript(
      ";@set(0) debug(\"set 0\")\n;@col(0) debug(\"col 0\")\n"
      ";@release(#1) debug(\"release 1\")\n;@begin() debug(\"begin\")\n");
  Out();
  struct Case {
    uint16_t code, argument;
  } cases[] = {{EventAlarm, 255},   {EventAlarm, 0xFFFF}, {EventSet, 10},     {EventCol, 0xFFFF},
               {EventPress, 0},     {EventPress, 4},      {EventPress, 5},    {EventUnfix, 0xFFFF},
               {0x124, 1},          {0x004, 0xFFFD},      {0x101, 0},         {0xFFFF, 0xFFFF}};
  for (const Case& c : cases) {
    RaiseEvent(c.code, c.argument);
    EXPECT_EQ(Out(), "") << c.code << " " << c.argument;
  }
  RaiseEvent(EventSet, 0);
  EXPECT_EQ(Out(), "set 0\n");
}

TEST_F(EventsTest, NestedEventsCompleteBeforeTheOuterListGoesOn) {
  Log.setsRaiseEvents = true;
  CompileScript(";@set(4) changecol(5) debug(\"after\")\n;@col(5) debug(\"col 5\") unmap(#3)\n");
  Out();
  RaiseEvent(EventSet, 4);
  EXPECT_EQ(Out(), "col 5\nafter\n");
  EXPECT_EQ(Log.palettes, std::vector<int>{5});
  EXPECT_EQ(Log.redraws, (std::vector<Redraw>{{105, 56, 20, 30}}));
}

// Each level of a self-switching chain runs to its end once the 17th event
// is refused; the viewer goes on normally afterwards.
TEST_F(EventsTest, SelfSwitchingHandlersEndAtTheNestingLimit) {
  struct Case {
    const char* script;
    uint16_t first;
    size_t switches, agains;
    const char* err;
  } cases[] = {
      {";@set(0) changeset(0) debug(\"again\")\n", 0, 16, 16,
       "FKiSS: events nested too deeply; set not run\n"},
      {";@set(2) changecol(3)\n;@col(3) changeset(2) debug(\"again\")\n", 2, 16, 8,
       "FKiSS: events nested too deeply; set not run\n"},
  };
  Log.setsRaiseEvents = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    FkissRelease();
    ResetRuntimeMessages();
    CompileScript(std::string(c.script) + ";@begin() debug(\"begin\")\n");
    Out();
    Err();
    Log.sets.clear();
    Log.palettes.clear();
    RaiseEvent(EventSet, c.first);
    std::string out = Out();
    size_t agains = 0;
    for (size_t at = out.find("again"); at != std::string::npos; at = out.find("again", at + 1)) ++agains;
    EXPECT_EQ(agains, c.agains);
    EXPECT_EQ(Err(), c.err);
    EXPECT_EQ(Log.sets.size() + Log.palettes.size(), c.switches);
    RaiseEvent(EventBegin, 0);
    EXPECT_EQ(Out(), "begin\n");
  }
}

TEST_F(EventsTest, SoundsAndShellCommands) {
  struct Case {
    const char* action;
    uint8_t wavEnabled;
    bool wavName;
    int status;
    std::vector<std::string> wavs;
    std::string line;   // the command run, "" for none
    int keepScreen;
    std::string out;
  } cases[] = {
      {"sound(\"Bell.wav\")", 1, true, 0, {"Bell.wav"}, "", 0, ""},
      {"sound(\"a b.wav\")", 1, true, 0, {"a"}, "", 0, ""},
      {"sound(\"bell.wav\")", 0, true, 0, {}, "play " + DosShellQuote("bell.wav"), 1, ""},
      {"sound(\"x.voc\")", 1, false, 0, {}, "play " + DosShellQuote("x.voc"), 1, ""},
      {"sound(\"x;rm\")", 0, true, -1, {}, "play " + DosShellQuote("x;rm"), 1, "play x;rm\n"},
      {"shell(\"echo hi\")", 1, true, 3, {}, "echo hi", 0, "echo hi\n"},
      {"shell(\"true\")", 1, true, 0, {}, "true", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    FkissRelease();
    CompileScript(std::string(";@begin() ") + c.action + "\n");
    Out();
    SetDirectory = "/sets/doll/";
    PcmPlayer = "play";
    WavEnabled = c.wavEnabled;
    Log.wavNames = c.wavName;
    Log.commandStatus = c.status;
    Log.wavs.clear();
    Log.commands.clear();
    RaiseEvent(EventBegin, 0);
    EXPECT_EQ(Log.wavs, c.wavs);
    if (c.line.empty()) {
      EXPECT_TRUE(Log.commands.empty());
    } else {
      ASSERT_EQ(Log.commands.size(), 1u);
      EXPECT_EQ(Log.commands[0].directory, "/sets/doll/");
      EXPECT_EQ(Log.commands[0].line, c.line);
      EXPECT_EQ(Log.commands[0].keepScreen, c.keepScreen);
      EXPECT_EQ(Log.commands[0].changeDirectory, 1);
      EXPECT_EQ(Log.commands[0].showError, 0);
    }
    EXPECT_EQ(Out(), c.out);
  }
}

TEST_F(EventsTest, NothingRunsWhileTheScriptIsOff) {
  CompileScript(";@begin() debug(\"begin\") unmap(#3)\n");
  Out();
  ModeFlags &= uint16_t(~ModeFkiss);
  RaiseEvent(EventBegin, 0);
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(CelTable[3].sets, 0x005);
}

}  // namespace
