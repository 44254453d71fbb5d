// Running action lists: what each action changes, what gets redrawn, and
// that nothing outside the tables is ever run.
#include <string>
#include <vector>

#include "display/display.h"
#include "fkiss_fixture.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fake/fake.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "startup/startup.h"
#include "support/test_support.h"
#include "ui/scene_fixture.h"
#include "ui/ui.h"

namespace {

// The play area runs from (16, 8) to (463, 327).
class EventsTest : public FkissTest {
 protected:
  void SetUp() override {
    FkissTest::SetUp();
    ViewOrigin = {16, 8};
    SetWidth = 448;
    SetHeight = 320;
    SetBuilder()
        .Cel("body.cel", 4, 40, 60)
        .Cel("ball.cel", 4, 10, 10)
        .Offset(2, 3)
        .Cel("hat.cel", 4, 20, 30)
        .Offset(5, 6)
        .Object(1, "body.cel", 0, 0x003)
        .Object(2, "ball.cel", 0, 0x001)
        .Object(3, "hat.cel", 0, 0x005)
        .Install();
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
  } steps[] = {{EventCatch, 0}, {EventCatch, 0x005}, {EventPress, 0}, {EventRelease, 0x005}, {EventRelease, 0x005}};
  for (const Step& s : steps) {
    Redraws.clear();
    RaiseEvent(s.event, 1);
    EXPECT_EQ(CelTable[3].sets, s.sets) << s.event;
    EXPECT_EQ(Redraws, std::vector<Redraw>{hat}) << s.event;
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
    Redraws.clear();
    PlaceObject(3, c.x, c.y);
    RaiseEvent(EventPress, 1);
    EXPECT_EQ(Redraws, c.expected) << c.x;
  }
}

TEST_F(EventsTest, MoveStaysInsideTheSetArea) {
  // The ball object is 12 x 13 (its cel sits at offset 2, 3).
  struct Case {
    int16_t x, y, dx, dy, newX, newY;
  } cases[] = {
      {442, 100, 20, 0, 452, 100},  // 10 pixels from the right edge: flush with it
      {18, 100, -5, 0, 16, 100},    // 2 pixels from the left edge: on it
      {100, 100, 5, -3, 105, 97},
      {100, 312, 0, 5, 100, 315},
      {100, 10, 0, -5, 100, 8},
      {-30, 100, 5, 0, -25, 100},  // partly off the near edge: moves, no jump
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
  EXPECT_EQ(Redraws, (std::vector<Redraw>{{100, 100, 15, 13}}));
  Redraws.clear();
  PlaceObject(2, 100, 100);
  RaiseEvent(EventRelease, 1);
  EXPECT_EQ(Redraws, (std::vector<Redraw>{{400, 100, 12, 13}, {100, 100, 12, 13}}));
}

TEST_F(EventsTest, InitializeAndEmptyListsRedrawNothing) {
  CompileScript(";@initialize() unmap(#3) move(#2, 5, 5)\n;@press(#2) nop()\n");
  RaiseEvent(EventInitialize, 0);
  EXPECT_EQ(CelTable[3].sets, 0);
  EXPECT_EQ(ObjectTable[SlotOf(2)].x[0], 105);
  RaiseEvent(EventPress, 1);  // cel 1 has no PRESS list
  RaiseEvent(EventPress, 2);  // a list with nothing to draw
  EXPECT_TRUE(Redraws.empty());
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
  } cases[] = {{EventAlarm, 255}, {EventAlarm, 0xFFFF}, {EventSet, 10}, {EventCol, 0xFFFF}, {EventPress, 0}, {EventPress, 4}, {EventPress, 5}, {EventUnfix, 0xFFFF}, {0x124, 1}, {0x004, 0xFFFD}, {0x101, 0}, {0xFFFF, 0xFFFF}};
  for (const Case& c : cases) {
    RaiseEvent(c.code, c.argument);
    EXPECT_EQ(Out(), "") << c.code << " " << c.argument;
  }
  RaiseEvent(EventSet, 0);
  EXPECT_EQ(Out(), "set 0\n");
}

TEST_F(EventsTest, NestedEventsCompleteBeforeTheOuterListGoesOn) {
  CompileScript(";@set(4) changecol(5) debug(\"after\")\n;@col(5) debug(\"col 5\") unmap(#3)\n");
  Out();
  RaiseEvent(EventSet, 4);
  EXPECT_EQ(Out(), "col 5\nafter\n");
  EXPECT_EQ(SetPalette[CurrentSet], 5);
  EXPECT_EQ(Redraws, (std::vector<Redraw>{{105, 56, 20, 30}}));
}

// Each level of a self-switching chain runs to its end once the 17th event
// is refused; the viewer goes on normally afterwards. Every switch made
// counts against the chain's budget.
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
  SetMask = 0x3FF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    FkissRelease();
    ResetRuntimeMessages();
    CompileScript(std::string(c.script) + ";@begin() debug(\"begin\")\n");
    Out();
    Err();
    RaiseEvent(EventSet, c.first);
    std::string out = Out();
    size_t agains = 0;
    for (size_t at = out.find("again"); at != std::string::npos; at = out.find("again", at + 1)) ++agains;
    EXPECT_EQ(agains, c.agains);
    EXPECT_EQ(Err(), c.err);
    EXPECT_EQ(ChainBudget / SwitchActionCost, c.switches);
    RaiseEvent(EventBegin, 0);
    EXPECT_EQ(Out(), "begin\n");
  }
}

// A short sound: 8-bit mono at 11025 Hz, a fifth of a second.
std::vector<uint8_t> SmallWav() {
  const uint32_t samples = 2205;
  std::vector<uint8_t> w;
  auto text = [&](const char* t) {
    for (int i = 0; i < 4; ++i) w.push_back(uint8_t(t[i]));
  };
  auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w.push_back(uint8_t(v >> (8 * i)));
  };
  text("RIFF");
  le(36 + samples, 4);
  text("WAVE");
  text("fmt ");
  le(16, 4);
  le(1, 2);
  le(1, 2);
  le(11025, 4);
  le(11025, 4);
  le(1, 2);
  le(8, 2);
  text("data");
  le(samples, 4);
  for (uint32_t i = 0; i < samples; ++i) w.push_back(uint8_t(128 + (i % 32) * 3));
  return w;
}

// The machine answers the child programs; the card plays the WAV files. A
// SHELL action came with the set, so the user is asked first: the input
// script picks " Run  " from the menu that opens at (320, 200).
TEST_F(EventsTest, SoundsAndShellCommands) {
  struct Case {
    const char* action;
    bool wavEnabled;
    int status;
    bool plays;                      // the card played a WAV
    std::vector<std::string> words;  // of the child, its program first; none run when empty
    bool textScreen;                 // the child had the text screen
    std::string out;
  } cases[] = {
      {"sound(\"Bell.wav\")", true, 0, true, {}, false, ""},
      {"sound(\"a.wav b\")", true, 0, true, {}, false, ""},  // the name ends at a blank
      {"sound(\"bell.wav\")", false, 0, false, {"play", "bell.wav"}, false, ""},
      {"sound(\"x.voc\")", true, 0, false, {"play", "x.voc"}, false, ""},
      {"sound(\"x;rm\")", false, -1, false, {"play", "x;rm"}, false, "play x;rm\n"},
      {"shell(\"echo hi\")", true, 3, false, {"echo", "hi"}, true, "echo hi\n"},
      {"shell(\"true\")", true, 0, false, {"true"}, true, ""},
  };
  const std::string dir = MakeTempDir();
  for (const char* name : {"Bell.wav", "a.wav"}) WriteFile(dir + name, SmallWav());
  for (const char* name : {"play", "echo", "true"}) WriteFile(dir + name, "");
  const std::string home = DosCurrentDirectory();
  DisplayMode = 0x310C;
  StartupDisplayMode = 0x310C;
  ResetUiState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    FkissRelease();
    const bool shell = std::string(c.action).rfind("shell", 0) == 0;
    if (shell) {
      scene::StartScript("wait 20\nmove 300 220\npress left\nwait 20\nrelease left\n");
      ConsoleCapture(true);  // the fresh machine forgot it
      MouseStart();
      SetPointer(320, 200);
    }
    FakeSetSoundCard("wss");
    FakeAnswerChildren(c.status);
    TopUpScratchBuffers();
    EnterGraphics(1);
    ModeFlags = uint16_t(c.wavEnabled ? ModeFlags | ModeWavInternal : ModeFlags & ~ModeWavInternal);
    CompileScript(std::string(";@begin() ") + c.action + "\n");
    Out();
    Err();
    SetDirectory = dir;
    PcmPlayer = "play";
    RaiseEvent(EventBegin, 0);
    FakeAdvanceClock(20);
    MachinePoll();
    EXPECT_EQ(!FakeSoundOutput().empty(), c.plays);
    StopSound();
    std::vector<FakeChild> children = FakeChildren();
    if (c.words.empty()) {
      EXPECT_TRUE(children.empty());
    } else {
      ASSERT_EQ(children.size(), 1u);
      std::vector<std::string> words = c.words;
      words[0] = dir + words[0];
      EXPECT_EQ(children[0].words, words);
      EXPECT_EQ(children[0].directory + "/", dir);
      EXPECT_EQ(children[0].graphicsShown, !c.textScreen);
    }
    EXPECT_EQ(DosCurrentDirectory(), home);
    EXPECT_EQ(Out(), c.out);
    EXPECT_FALSE(FakeIdleLimitReached()) << "no error box waits";
    if (shell) {
      MouseStop();
      scene::EndScript();
    }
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
