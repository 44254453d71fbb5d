#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "startup/startup_internal.h"
#include "ui/scene_fixture.h"

namespace {

// Sets 0, 1 and 2 in use; object 1 (a 50 x 50 cel) at CNF position
// (200, 140), which LayoutView turns into scene position (296, 180).
class MainLoopTest : public ::testing::Test {
 protected:
  void Start(const std::string& script = "") {
    scene::ResetInteraction();
    if (!script.empty()) scene::StartScript(script);
    MouseStart();
    scene::StartScene();
    SetMask = 0x7;
    SetCount = 3;
    SetBuilder()
        .Cel("a.cel", 8, 50, 50, Bytes(50 * 50, 9))
        .Object(1, "a.cel")
        .At(1, 200, 140)
        .Install();
    // The question before unsaved work is left has tests of its own.
    ModeFlags |= ModeNoQuestion;
  }
  void TearDown() override {
    MouseStop();
    scene::EndScript();
  }
  // True when the loop ended by itself (ESC), not because the fake machine
  // gave up waiting for input and closed the window.
  static bool EndedByEsc() { return !MachineQuitRequested(); }
};

TEST_F(MainLoopTest, EscEndsTheLoopOnlyWhenNoOtherKeyWaits) {
  struct Case {
    std::vector<int> keys;
    bool endedByEsc;
  };
  const Case cases[] = {
      {{KeyEscCode}, true},
      {{KeyEscCode, 'a'}, false},  // the flush after ESC drops 'a' and cancels the ESC
      {{'a', KeyEscCode}, false},  // the flush after 'a' drops the ESC
      {{'1', KeyEscCode}, true},   // digits leave the keys typed ahead alone
  };
  for (const Case& c : cases) {
    Start();
    for (int k : c.keys) FakePushKey(k);
    RunMainLoop();
    EXPECT_EQ(EndedByEsc(), c.endedByEsc) << "first key " << c.keys[0];
    MouseStop();
  }
}

TEST_F(MainLoopTest, ClosingTheWindowEndsTheLoop) {
  Start();
  FakeRequestQuit();
  RunMainLoop();
  EXPECT_FALSE(FakeIdleLimitReached()) << "the loop ran on after the window was closed";
}

TEST_F(MainLoopTest, TabCyclesTheRightButtonModes) {
  struct Case {
    uint16_t start;
    int tabs;
    uint16_t expected;
  };
  const Case cases[] = {
      {0x08, 1, 0x18},
      {0x08, 2, 0x00},
      {0x08, 3, 0x08},
      {0x00, 1, 0x08},
      {0x10, 1, 0x00},
  };
  for (const Case& c : cases) {
    std::string script;
    for (int i = 0; i < c.tabs; ++i) script += "key TAB\nwait 8\n";
    Start(script + "key ESC\n");
    ModeFlags = uint16_t((ModeFlags & ~0x18) | c.start);
    RunMainLoop();
    EXPECT_TRUE(EndedByEsc());
    EXPECT_EQ(ModeFlags & 0x18, c.expected) << "from " << c.start << " after " << c.tabs;
  }
}

TEST_F(MainLoopTest, DigitsSwitchSetsAndWithShiftPaletteGroups) {
  Start("hold shift\nkey 4\nwait 8\nfree shift\nkey 2\nwait 8\nkey 7\nwait 8\nkey ESC\n");
  RunMainLoop();
  EXPECT_TRUE(EndedByEsc());
  EXPECT_EQ(SetPalette[0], 4);  // chosen while set 0 was shown
  EXPECT_EQ(CurrentSet, 2);     // set 7 is not in use: ignored
  EXPECT_EQ(SetPalette[2], 0);
}

TEST_F(MainLoopTest, RightButtonWithLeftIsARightClick) {
  // In NORMAL mode a right click recolours the panel (from 15 it hides);
  // the left button held with it must not start a drag. LayoutView puts the
  // pointer at (320, 200), on the object.
  Start("move 330 200\nwait 8\nrelease left\nwait 8\nkey ESC\n");
  FakeMouseButtons(true, true);
  ModeFlags &= uint16_t(~0x18);
  RunMainLoop();
  EXPECT_TRUE(EndedByEsc());
  EXPECT_EQ(PanelColour, 2);
  EXPECT_EQ(CelTable[0].sets, 0);
  EXPECT_EQ(ObjectTable[1].x[0], 296);
}

TEST_F(MainLoopTest, LeftButtonDragsObjectsAndPressesPanelButtons) {
  // Drag object 1 by (+10, +5), then click set button 1 (panel at x 215).
  Start(
      "move 320 200\npress left\nwait 8\nmove 330 205\nwait 8\nrelease left\nwait 8\n"
      "move 257 9\npress left\nwait 8\nrelease left\nwait 8\nkey ESC\n");
  RunMainLoop();
  EXPECT_TRUE(EndedByEsc());
  EXPECT_EQ(ObjectTable[1].x[0], 306);
  EXPECT_EQ(ObjectTable[1].y[0], 185);
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_EQ(ObjectTable[1].x[1], 296);
}

TEST_F(MainLoopTest, SlashHidesAndShowsThePanelKeepingItsColour) {
  Start("key /\nwait 8\nkey /\nwait 8\nkey ESC\n");
  RunMainLoop();
  EXPECT_TRUE(EndedByEsc());
  EXPECT_EQ(PanelColour, 15);
  EXPECT_EQ(SavedPanelColour, 0);
  EXPECT_NE(CelTable[0].sets, 0);

  Start("key /\nwait 8\nkey ESC\n");
  RunMainLoop();
  EXPECT_EQ(SavedPanelColour, 15);
  EXPECT_EQ(CelTable[0].sets, 0);
}

TEST_F(MainLoopTest, AutomaticViewingShowsEachSetAndReturns) {
  struct Case {
    uint16_t mask;
    uint8_t lastSet;
  };
  const Case cases[] = {{0x7, 2}, {0x1, 0}, {0x205, 9}};
  for (const Case& c : cases) {
    Start();
    SetMask = c.mask;
    ModeFlags |= ModeAutoView;
    RunMainLoop();
    EXPECT_TRUE(EndedByEsc());  // returned at once, without waiting for input
    EXPECT_EQ(CurrentSet, c.lastSet) << "mask " << c.mask;
  }
}

TEST_F(MainLoopTest, RaisesLayoutSwitchAndEndEvents) {
  Start("key 1\nwait 8\nhold shift\nkey 4\nwait 8\nfree shift\nkey 7\nwait 8\nkey ESC\n");
  std::string path = MakeTempDir() + "events.cnf";
  WriteFile(path,
            ";@initialize() debug(\"initialize\")\n;@begin() debug(\"begin\")\n"
            ";@end() debug(\"end\")\n;@set(0) debug(\"set 0\")\n;@set(1) debug(\"set 1\")\n"
            ";@col(0) debug(\"col 0\")\n;@col(4) debug(\"col 4\")\n");
  ModeFlags |= ModeFkiss;
  FkissInit();
  DosFile* file = DosOpen(path, DosReadText);
  ASSERT_NE(file, nullptr);
  ParseEventScript(file);
  DosClose(file);
  ConsoleCapture(true);
  RunMainLoop();
  std::string events = ConsoleCaptured(StdOut);
  ConsoleCapture(false);
  FkissRelease();
  EXPECT_TRUE(EndedByEsc());
  EXPECT_EQ(events, "initialize\nbegin\nset 0\ncol 0\nset 1\ncol 4\nend\n");
}

// The question before unsaved work is left. After the drag by (+10, +5)
// the pointer stands at (330, 205); the menu opens there with the pointer
// on its first row (" Save and quit "), the rows 16 lines apart.
class QuestionTest : public MainLoopTest {
 protected:
  void Ask(const std::string& answers) {
    Start("move 320 200\npress left\nwait 8\nmove 330 205\nwait 8\nrelease left\nwait 8\n" +
          answers);
    ModeFlags = uint16_t(ModeFlags & ~ModeNoQuestion);
    RunMainLoop();
  }
};

TEST_F(QuestionTest, CancelKeepsTheViewerRunningAndQuitWithoutSavingEnds) {
  // Cancel (third row), switch to set 1, ESC again: the menu now opens at
  // (327, 240) with the pointer at (324, 240); its second row quits.
  Ask("key ESC\nwait 8\nmove 327 240\nwait 8\npress left\nwait 8\nrelease left\nwait 8\n"
      "key 1\nwait 8\nkey ESC\nwait 8\nmove 324 258\nwait 8\npress left\nwait 8\n"
      "release left\nwait 8\n");
  EXPECT_TRUE(EndedByEsc());
  EXPECT_EQ(CurrentSet, 1);
  EXPECT_TRUE(UnsavedChanges);
}

TEST_F(QuestionTest, TheRightButtonCancelsAndAClosedWindowAsksToo) {
  // A right click cancels the ESC; closing the window asks at (327, 205),
  // and its "Cancel" keeps the viewer running too.
  Ask("key ESC\nwait 8\npress right\nwait 8\nrelease right\nwait 8\n"
      "quit\nwait 8\nmove 324 240\nwait 8\npress left\nwait 8\nrelease left\nwait 8\n"
      "key 2\nwait 8\nkey ESC\nwait 8\nmove 321 258\nwait 8\npress left\nwait 8\n"
      "release left\nwait 8\n");
  EXPECT_EQ(CurrentSet, 2);
  EXPECT_TRUE(EndedByEsc());
}

TEST_F(QuestionTest, AFailedSaveIsShownAndTheViewerStays) {
  // The scene has no CNF to write: " Save and quit " fails, its message
  // box closes with a click, and the viewer is still there for ESC.
  Ask("key ESC\nwait 8\npress left\nwait 8\nrelease left\nwait 8\npress left\nwait 8\n"
      "release left\nwait 8\nkey 1\nwait 8\nkey ESC\nwait 8\nmove 327 222\nwait 8\n"
      "press left\nwait 8\nrelease left\nwait 8\n");
  EXPECT_TRUE(EndedByEsc());
  EXPECT_EQ(CurrentSet, 1);
}

TEST_F(QuestionTest, NothingChangedOrOptionNqAsksNothing) {
  Start("key ESC\n");
  ModeFlags = uint16_t(ModeFlags & ~ModeNoQuestion);
  RunMainLoop();
  EXPECT_TRUE(EndedByEsc());
  EXPECT_FALSE(UnsavedChanges);

  Start(
      "move 320 200\npress left\nwait 8\nmove 330 205\nwait 8\nrelease left\nwait 8\n"
      "key ESC\n");
  RunMainLoop();
  EXPECT_TRUE(EndedByEsc());
  EXPECT_TRUE(UnsavedChanges);
}

TEST(WindowTitleTest, NamesTheSetItsArchiveAndUnsavedWork) {
  struct Case {
    const char* archives;
    bool unsaved;
    const char* title;
  };
  const Case cases[] = {
      {"", false, "LUCCA.CNF - Pupaloo"},
      {"", true, "*LUCCA.CNF - Pupaloo"},
      {"lucca.lzh", true, "*LUCCA.CNF [lucca.lzh] - Pupaloo"},
      {"a.lzh, b.zip", false, "LUCCA.CNF [a.lzh, b.zip] - Pupaloo"},
  };
  for (const Case& c : cases) {
    FakeReset();
    ModeFlags = InitialModeFlags;
    CnfName = "LUCCA.CNF";
    ArchiveNames = c.archives;
    ArchiveMode = *c.archives != 0;
    NoteUnsaved(c.unsaved);
    EXPECT_EQ(FakeTitle(), c.title);
  }
  ResetStartupState();
  NoteUnsaved(false);
}

}  // namespace
