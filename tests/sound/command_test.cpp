#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fake/fake.h"
#include "setdata/setdata.h"
#include "sound/sound_internal.h"
#include "startup/startup.h"
#include "support/test_support.h"
#include "ui/scene_fixture.h"
#include "ui/ui_internal.h"

namespace {

// A set directory with "rec", a program that appends its working directory
// and its arguments (each in brackets) to a log, and a COMSPEC stand-in that
// logs the same way and then hands its arguments to /bin/sh.
class CommandTest : public ::testing::Test {
 protected:
  std::string dir, log, home;

  void SetUp() override {
    ResetAll();
    home = DosCurrentDirectory();
    dir = MakeTempDir();
    log = dir + "log";
    WriteScript("rec", "");
    WriteScript("interp", "[ $# -eq 0 ] || exec /bin/sh \"$@\"\n");
    setenv("COMSPEC", (dir + "interp").c_str(), 1);
    DisplayMode = 0x310C;
    StartupDisplayMode = 0x310C;
    TopUpScratchBuffers();
    MouseStart();
    EnterGraphics(1);
    FakeCrtCalls();
  }

  void TearDown() override {
    unsetenv("COMSPEC");
    DosChangeDirectory(home);
    MouseStop();
    ConsoleCapture(false);
  }

  void WriteScript(const std::string& name, const std::string& tail) {
    WriteFile(dir + name, "#!/bin/sh\n{ printf '%s' \"" + name +
                              " $(pwd)\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } "
                              ">> '" +
                              log + "'\n" + tail);
    chmod((dir + name).c_str(), 0755);
  }

  std::string Log() { return ReadFile(log); }
  std::string Cwd() { return dir.substr(0, dir.size() - 1); }
};

TEST_F(CommandTest, PassesAtMostNineteenWords) {
  std::string line = "rec";
  std::string expected = "rec " + Cwd();
  for (int i = 1; i < 25; ++i) {
    line += "  w" + std::to_string(i);
    if (i < 19) expected += " [w" + std::to_string(i) + "]";
  }
  EXPECT_EQ(RunCommand(dir, line, KeepScreen, ChangeToDirectory, NoErrorBox), 0);
  EXPECT_EQ(Log(), expected + "\n");
}

// Only a program that is itself a batch file (".BAT" in any case) goes to
// the interpreter, as a script with the other words as its arguments (it
// needs no execute bit); every other line runs its program directly. No
// text of the line is ever read by the shell, and a batch file with DOS
// line ends runs as DOS would run it.
TEST_F(CommandTest, BatchRuleDecidesWhetherTheInterpreterRuns) {
  WriteFile(dir + "Panic.Bat", "echo \"panic $(pwd) $*\" >> '" + log + "'\n");
  WriteFile(dir + "dos.bat", "echo \"dos $*\" >> '" + log + "'\r\necho two >> '" + log + "'\r\n\x1a");
  const std::string interp = "interp " + Cwd() + " [" + dir + "Panic.Bat]";
  const std::string tmp = MakeTempDir();
  setenv("TMP", tmp.c_str(), 1);
  struct Case {
    std::string line, expected;
  } cases[] = {
      {"panic.bat", interp + "\npanic " + Cwd() + " \n"},
      {"PANIC.BAT a b", interp + " [a] [b]\npanic " + Cwd() + " a b\n"},
      {"panic.bat x.BAT", interp + " [x.BAT]\npanic " + Cwd() + " x.BAT\n"},
      {"panic.bat $(touch m1) ;touch m2", interp + " [$(touch] [m1)] [;touch] [m2]\npanic " +
                                              Cwd() + " $(touch m1) ;touch m2\n"},
      {"rec x.bAt", "rec " + Cwd() + " [x.bAt]\n"},
      {"rec one; touch m3; y.bat", "rec " + Cwd() + " [one;] [touch] [m3;] [y.bat]\n"},
      {"rec x.bat y", "rec " + Cwd() + " [x.bat] [y]\n"},
      {"rec a.ba t", "rec " + Cwd() + " [a.ba] [t]\n"},
      {"dos.bat a", "dos a\ntwo\n"},
  };
  for (const auto& c : cases) {
    WriteFile(log, "");
    EXPECT_EQ(RunCommand(dir, c.line, KeepScreen, ChangeToDirectory, NoErrorBox), 0) << c.line;
    std::string logged = Log();
    // The interpreter stand-in logs the private copy of a DOS batch file.
    if (c.line.rfind("dos.bat", 0) == 0) logged = logged.substr(logged.find('\n') + 1);
    EXPECT_EQ(logged, c.expected) << c.line;
  }
  for (const char* marker : {"m1", "m2", "m3"}) EXPECT_FALSE(DosExists(dir + marker)) << marker;
  EXPECT_EQ(DosFindFiles(tmp + "*.*", false).size(), 0u) << "no private copy is left";
  unsetenv("TMP");
}

TEST_F(CommandTest, StatusTellsWhatHappened) {
  WriteScript("fails", "exit 3\n");
  WriteFile(dir + "data", "not a program\n");
  WriteFile(dir + "long.bat", "echo long >> '" + log + "'\n");
  std::string longName(128 - dir.size(), 'r');
  struct Case {
    std::string line;
    int status;
  } cases[] = {
      {"rec", 0},
      {"fails", 3},
      {"nowhere-to-be-found x", 2},
      {"data", -1},                               // there, but cannot be started
      {" rec", 2},                                // the program name is empty
      {"rec " + std::string(251, 'a'), 0},        // 255 characters fit
      {"rec " + std::string(252, 'a'), -1},       // 256 do not
      {longName, -1},                             // directory + program past 127
      {"long.bat " + std::string(124, 'b'), -1},  // too long for the interpreter
  };
  for (const auto& c : cases)
    EXPECT_EQ(RunCommand(dir, c.line, KeepScreen, ChangeToDirectory, NoErrorBox), c.status)
        << c.line;
  // Nothing refused for its length reached a program.
  EXPECT_EQ(Log(), "rec " + Cwd() + "\nfails " + Cwd() + "\nrec " + Cwd() + " [" +
                       std::string(251, 'a') + "]\n");
}

TEST_F(CommandTest, ProgramsAreFoundWithoutRegardToCaseAndAlongPath) {
  EXPECT_EQ(RunCommand(dir, "REC one", KeepScreen, ChangeToDirectory, NoErrorBox), 0);
  const char* oldPath = std::getenv("PATH");
  std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
  std::string other = MakeTempDir();
  EXPECT_EQ(RunCommand(other, "Rec two", KeepScreen, ChangeToDirectory, NoErrorBox), 0);
  setenv("PATH", savedPath.c_str(), 1);
  std::string otherCwd = other.substr(0, other.size() - 1);
  EXPECT_EQ(Log(), "rec " + Cwd() + " [one]\nrec " + otherCwd + " [two]\n");
}

TEST_F(CommandTest, EmptyLineOpensTheInterpreterWhereWeAre) {
  EXPECT_EQ(RunCommand(dir, "", TextScreen, StayInDirectory, ShowErrorBox), 0);
  EXPECT_EQ(Log(), "interp " + home + "\n");
  EXPECT_EQ(DosCurrentDirectory(), home);
}

// Around the child: hooks and tick removed, memory given back, the text
// screen unless the child keeps the screen; all of it back afterwards.
TEST_F(CommandTest, MachineStateComesBackAfterTheChild) {
  for (CommandScreen screen : {TextScreen, KeepScreen}) {
    ASSERT_EQ(ScratchBufferCount, 10);
    EXPECT_EQ(RunCommand(dir, "rec", screen, ChangeToDirectory, NoErrorBox), 0);
    std::vector<std::string> crt = FakeCrtCalls();
    EXPECT_EQ(crt.empty(), screen == KeepScreen) << int(screen);
    EXPECT_TRUE(FakeGraphicsShown()) << int(screen);
    EXPECT_EQ(ScratchBufferCount, 10);
    EXPECT_EQ(DosCurrentDirectory(), home);
  }
  EXPECT_EQ(Log(), "rec " + Cwd() + "\nrec " + Cwd() + "\n");
}

TEST_F(CommandTest, MemoryLostAroundTheChildEndsTheProgram) {
  FakeSetFarBudget(0);
  EXPECT_EXIT(RunCommand(dir, "rec", TextScreen, ChangeToDirectory, NoErrorBox),
              ::testing::ExitedWithCode(1), "Failed in allocating a buffer");
}

TEST(ChangeDirectoryTest, KeepsTheRootAndDropsOtherTrailingSlashes) {
  std::string home = DosCurrentDirectory();
  std::string dir = MakeTempDir();
  ChangeDirectory("/");
  EXPECT_EQ(DosCurrentDirectory(), "/");
  ChangeDirectory(dir);
  EXPECT_EQ(DosCurrentDirectory() + "/", dir);
  ChangeDirectory("");
  EXPECT_EQ(DosCurrentDirectory() + "/", dir);
  ChangeDirectory("C:/");
  EXPECT_EQ(DosCurrentDirectory(), "/");
  DosChangeDirectory(home);
}

// The main menu's "Shell " entry (the third of four items, chosen by the
// script) opens the interpreter the user named, without asking, in the
// directory the viewer was started in.
TEST_F(CommandTest, ShellEntryOfTheMainMenuOpensComspec) {
  MouseStop();
  scene::StartScript("wait 20\nmove 300 236\npress left\nwait 20\nrelease left\n");
  MouseStart();
  SetPointer(320, 200);
  SetDirectory = dir;
  EXPECT_EQ(MainMenu(), 2);
  EXPECT_EQ(Log(), "interp " + home + "\n");
  EXPECT_FALSE(MachineQuitRequested());
  MouseStop();
  scene::EndScript();
  MouseStart();
}

// FKiSS actions that start programs, raised from a one-line script.
class ActionTest : public CommandTest {
 protected:
  void RaiseAction(const std::string& action) {
    ModeFlags |= ModeFkiss;
    FkissInit();
    std::string cnf = dir + "sound.cnf";
    WriteFile(cnf, ";@begin() " + action + "\n");
    DosFile* file = DosOpen(cnf, DosReadText);
    ASSERT_NE(file, nullptr);
    ParseEventScript(file);
    DosClose(file);
    SetDirectory = dir;
    ConsoleCapture(true);
    RaiseEvent(EventBegin, 0);
  }
  void TearDown() override {
    RemoveTickTimer();
    FkissRelease();
    CommandTest::TearDown();
  }
};

// The SOUND action's external player gets the sound's name as one plain
// word, whatever the set put into it, with the set directory current.
TEST_F(ActionTest, SoundPlayerGetsTheNameInTheSetDirectory) {
  PcmPlayer = "rec";
  RaiseAction("sound(\"it's;touch${IFS}x;.bat\")");
  EXPECT_EQ(Log(), "rec " + Cwd() + " [it's;touch${IFS}x;.bat]\n");
  EXPECT_FALSE(DosFileExists(dir + "x"));
  EXPECT_EQ(ConsoleCaptured(StdOut), "");
  EXPECT_EQ(DosCurrentDirectory(), home);
}

TEST_F(ActionTest, WithoutASoundPlayerNothingRunsAndTheLineIsPrinted) {
  PcmPlayer = "";
  RaiseAction("sound(\"bell.voc\")");
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(ConsoleCaptured(StdOut), " bell.voc\n");
}

// A SHELL action came with the set: the user is asked once per command line
// (a menu at the pointer: the line, " Run  ", " Skip "), and the answer
// stands. The script picks the item; a second question would find no
// script left and end with the machine's quit request.
TEST_F(ActionTest, ShellActionRunsOnlyWhenAllowedAndAsksOnce) {
  const struct {
    int itemY;
    std::string log;
  } answers[] = {
      {198 + 2 + 16 + 4, "rec " + Cwd() + " [hi]\nrec " + Cwd() + " [hi]\n"},  // " Run  "
      {198 + 2 + 32 + 4, ""},                                                  // " Skip "
  };
  for (const auto& a : answers) {
    MouseStop();
    AgreementTable.clear();
    WriteFile(log, "");
    scene::StartScript("wait 20\nmove 300 " + std::to_string(a.itemY) +
                       "\npress left\nwait 20\nrelease left\n");
    MouseStart();
    SetPointer(320, 200);
    RaiseAction("shell(\"rec hi\")");
    RaiseEvent(EventBegin, 0);
    EXPECT_FALSE(MachineQuitRequested()) << "asked twice";
    EXPECT_EQ(Log(), a.log);
    RemoveTickTimer();
    FkissRelease();
    MouseStop();
    scene::EndScript();
    MouseStart();
  }
}

// A set that asks for an empty command line asks for nothing: no question,
// and the interpreter (what an empty line means in the main menu) stays shut.
TEST_F(ActionTest, AnEmptyShellLineRunsNothingAndAsksNothing) {
  MouseStop();
  MouseStart();
  RaiseAction("shell(\"\")");
  EXPECT_FALSE(MachineQuitRequested()) << "a question was asked";
  EXPECT_EQ(Log(), "");
}

}  // namespace
