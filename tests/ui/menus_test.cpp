// The pop-up menu and the menus built on it: choosing and dismissing, the
// items that do not fit, saving from the main menu, the screen modes, the
// document and CNF lists, loading another CNF, undo and the editor's line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "setdata/setdata_internal.h"
#include "setdata/set_fixture.h"
#include "startup/startup.h"
#include "ui/scene_fixture.h"
#include "ui/ui_internal.h"

namespace {

// The menu opens with its top two pixels above the pointer, so with the
// pointer at (300, 100) item i covers rows 100 + 16 i to 115 + 16 i.
std::string Choose(int item, const char* button = "left") {
  return "wait 20\nmove 290 " + std::to_string(104 + 16 * item) + "\nwait 40\npress " + button +
         "\nwait 8\n";
}

class PopupMenuTest : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    scene::ResetInteraction();
    scene::StartScript(script);
    MouseStart();
    scene::StartScene();
    TextForeground = 15;
    TextBackground = 1;
    SetPointer(300, 100);
  }
  void TearDown() override {
    MouseStop();
    scene::EndScript();
  }
};

TEST_F(PopupMenuTest, ChoosesTheItemUnderThePointerOrNothing) {
  static const char* const Items[4] = {"one", "two", "three", "four"};
  struct Case {
    const char* what;
    std::string script;
    int expected;
  };
  const Case cases[] = {
      {"first item", Choose(0), 0},
      {"third item", Choose(2), 2},
      {"below the last item the pointer stops on it", Choose(9), 3},
      {"the right button dismisses", Choose(1, "right"), -1},
      {"closing the window dismisses", "wait 20\nquit\n", -1},
  };
  for (const Case& c : cases) {
    Start(c.script);
    std::memset(ScreenImage, 7, 640 * 480);
    const std::vector<uint8_t> before(ScreenImage, ScreenImage + 640 * 480);
    EXPECT_EQ(PopupMenu(Items, 4, 6), c.expected) << c.what;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ScreenImage)) << c.what << ": screen back";
    EXPECT_EQ(TextForeground, 15) << c.what;
    EXPECT_EQ(TextBackground, 1) << c.what;
    EXPECT_EQ(PointerRange.maxX, 639) << c.what;
    EXPECT_EQ(PointerRange.maxY, 399) << c.what;
    MouseStop();
  }
}

TEST_F(PopupMenuTest, DropsTheItemsThatTheScratchBuffersCannotHold) {
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) names.push_back("item " + std::to_string(i));
  std::vector<const char*> items;
  for (const std::string& n : names) items.push_back(n.c_str());
  Start(Choose(18));
  ReleaseScratchBuffers(9);
  // 79 columns are 636 bytes a row: 6 items (100 rows) fit 65000 bytes.
  EXPECT_EQ(PopupMenu(items.data(), 24, 79), 5);
  TopUpScratchBuffers();
  MouseStop();
  // All 24 fit ten buffers; too tall to hang from the pointer, the menu
  // moves to the top of the screen.
  Start("wait 20\nmove 290 294\nwait 40\npress left\nwait 8\n");
  EXPECT_EQ(PopupMenu(items.data(), 24, 79), 18);
}

// --------------------------------------------------- menus on a loaded set
class MenuSetTest : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    scene::ResetInteraction();
    scene::StartScript(script);
    if (emsPages_ > 0) FakeSetEmsPages(emsPages_);
    MouseStart();
    ConsoleCapture(true);
    dir_ = MakeTempDir();
    SetDirectory = dir_;
    CnfName = "kiss.cnf";
    WriteFile(dir_ + "a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
    WriteFile(dir_ + "kiss.cnf", KissCnf);
    WriteFile(dir_ + "other.cnf", "#0 a.cel :0 2\n$4 5,5\n$0 *\n$0 7,7\n");
    if (moreFiles_) moreFiles_();
    ASSERT_EQ(EmsDetect(), 0);
    StoreHandle = EmsAllocate(1);
    ASSERT_EQ(CountCelFiles(), 0);
    ASSERT_EQ(CountingPass(), 0);
    TopUpScratchBuffers();
    ASSERT_EQ(ParsePass(), 0);
    ScreenWidth = 640;
    ScreenHeight = 400;
    DisplayMode = int16_t(0x210C);
    SetUpPanel();
    LayoutView();
    SetPointer(300, 100);
  }
  void TearDown() override {
    FakeFailWritesAfter(-1);
    ConsoleCapture(false);
    MouseStop();
    scene::EndScript();
  }
  static constexpr const char* KissCnf = "#0 a.cel :0 1\n#1 a.cel :0 1\n$2 10,20 30,40\n$3 50,60 70,80\n";
  ObjectRecord& Object(int number) { return ObjectTable[ObjectIndex[number]]; }
  std::string dir_;
  int emsPages_ = 0;                 // the machine's expanded memory, when not the default
  std::function<void()> moreFiles_;  // written into dir_ before the first load
};

// Layout on a 640 x 400 screen puts the 448 x 320 play area at (96, 40).
TEST_F(MenuSetTest, SaveWritesThePositionsAndWithSeEndsTheProgram) {
  for (bool endAfterSave : {false, true}) {
    Start(Choose(1));
    if (endAfterSave) ModeFlags |= ModeEndAfterSave;
    Object(0).x[0] += 5;
    EXPECT_EQ(MainMenu(), endAfterSave ? 0 : 1);
    EXPECT_EQ(ReadFile(dir_ + "kiss.cnf"), "#0 a.cel :0 1\n#1 a.cel :0 1\n$2 15,20 30,40\n$3 50,60 70,80\n");
    EXPECT_EQ(ReadFile(dir_ + "kiss.bak"), KissCnf);
    MouseStop();
  }
}

TEST_F(MenuSetTest, AFailedSaveIsShownToTheUser) {
  Start(Choose(1) + "release left\nwait 20\nkey ESC\nwait 8\n");
  FakeFailWritesAfter(0);
  EXPECT_EQ(MainMenu(), 1);
  EXPECT_EQ(ConsoleCaptured(StdErr), "Error in writing cnf file\n");
  EXPECT_FALSE(KeyWaiting()) << "the message box took the ESC";
  EXPECT_EQ(ReadFile(dir_ + "kiss.cnf"), KissCnf);
}

TEST_F(MenuSetTest, ChangingTheScreenModeLaysTheSetOutAgain) {
  Start("");
  ModeFlags |= ModeFkiss;
  ChangeScreenMode(0x210C);
  EXPECT_EQ(Object(0).y[0], 40 + 20) << "the mode in use: nothing happens";
  ChangeScreenMode(0x310C);
  EXPECT_EQ(ScreenHeight, 480);
  EXPECT_EQ(DisplayMode, int16_t(0x310C));
  EXPECT_EQ(ViewOrigin.y, 80);
  EXPECT_EQ(Object(0).x[0], 96 + 10);
  EXPECT_EQ(Object(0).y[0], 80 + 20);
  EXPECT_EQ(Object(1).y[1], 80 + 80);
  EXPECT_TRUE(ModeFlags & ModeFkiss) << "the script stays on";
}

TEST_F(MenuSetTest, RestorePositionsReadsTheCurrentSetBack) {
  Start("");
  SwitchSet(1);
  Object(0).x[1] = 300;
  Object(1).y[1] = 10;
  Object(0).x[0] = 222;
  SwitchPalette(7);
  RestorePositions();
  EXPECT_EQ(Object(0).x[1], 96 + 50);
  EXPECT_EQ(Object(1).y[1], 40 + 80);
  EXPECT_EQ(SetPalette[1], 3);
  EXPECT_EQ(Object(0).x[0], 222) << "other sets stay as they are";

  // Without the file nothing can be read back, and nothing moves.
  DosDeleteFile(dir_ + "kiss.cnf");
  Object(0).x[1] = 300;
  RestorePositions();
  EXPECT_EQ(Object(0).x[1], 300);
}

TEST_F(MenuSetTest, LoadsAnotherCnfOrTheOneInUseAgain) {
  // Items: "*kiss.cnf", " other.cnf". The list is the set directory's, also
  // when the CNF in use was read from elsewhere.
  Start(Choose(1));
  CnfDirectory = MakeTempDir();
  EXPECT_EQ(LoadOtherCnf(), 0);
  EXPECT_EQ(CnfName, "other.cnf");
  EXPECT_EQ(CnfPath(), dir_ + "other.cnf");
  EXPECT_EQ(SetMask, 0x5);
  EXPECT_EQ(CurrentSet, 0);
  EXPECT_EQ(Object(0).x[0], 96 + 5);
  EXPECT_EQ(SetPalette[0], 4);
  EXPECT_EQ(PanelPixel(PanelButtonX[1] + 4, 8), 0) << "set button 1 is blanked for this CNF";

  Start(Choose(0));
  Object(0).x[0] = 333;
  EXPECT_EQ(LoadOtherCnf(), 0);
  EXPECT_EQ(CnfName, "kiss.cnf");
  EXPECT_EQ(Object(0).x[0], 96 + 10) << "the positions on disk";

  Start(Choose(1, "right"));
  Object(0).x[0] = 333;
  EXPECT_EQ(LoadOtherCnf(), 0);
  EXPECT_EQ(CnfName, "kiss.cnf");
  EXPECT_EQ(Object(0).x[0], 333) << "dismissed: nothing changes";

  Start(Choose(1));
  WriteFile(dir_ + "other.cnf", "#0 a.cel :0\n$0 1 2\n");
  EXPECT_EQ(LoadOtherCnf(), 1);
  EXPECT_NE(ConsoleCaptured(StdErr).find("\a\n"), std::string::npos);
}

TEST_F(MenuSetTest, ASetWithoutASetLineInTheNextCnfStartsFromGroupZero) {
  // kiss.cnf gives set 1 group 3; third.cnf uses set 1 without a line for it.
  Start(Choose(2));
  WriteFile(dir_ + "third.cnf", "#0 a.cel :0 1\n$5 5,5\n");
  ASSERT_EQ(SetPalette[1], 3);
  ASSERT_EQ(LoadOtherCnf(), 0);
  ASSERT_EQ(CnfName, "third.cnf");
  EXPECT_EQ(SetPalette[1], 0);
  ASSERT_EQ(WriteCnf(ViewOrigin.x, ViewOrigin.y), 0);
  EXPECT_EQ(ReadFile(dir_ + "third.cnf"), "#0 a.cel :0 1\n$5 5,5\n$0 5,5\n");
}

// The lines a terminal shows for what the program wrote to it: a line end
// starts a new line, cursor-up with erase-line takes the last line back.
std::vector<std::string> TerminalLines(const std::string& written) {
  static const std::string EraseLineAbove = "\x1b[1A\x1b[K";
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < written.size(); ++i) {
    if (written.compare(i, EraseLineAbove.size(), EraseLineAbove) == 0) {
      if (current.empty() && !lines.empty()) lines.pop_back();
      current.clear();
      i += EraseLineAbove.size() - 1;
    } else if (written[i] == '\n') {
      lines.push_back(current);
      current.clear();
    } else if (written[i] != '\a') {
      current += written[i];
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

TEST_F(MenuSetTest, AStoreThatRunsOutIsRestartedAndOnlyItsOwnLineIsErased) {
  // One page of expanded memory: big.cel (16380 bytes) fits into it only
  // from offset 0, once the store no longer holds kiss.cnf's cel; the
  // missing cel makes the second pass print lines of its own.
  emsPages_ = 1;
  moreFiles_ = [this] {
    WriteFile(dir_ + "big.cnf", "#0 missing.cel :0\n#1 big.cel :0\n$0 0,0 0,0\n");
    WriteFile(dir_ + "big.cel", OldCel(104, 315, std::vector<uint8_t>(52 * 315, 0x11)));
  };
  Start(Choose(0));
  ASSERT_EQ(LoadOtherCnf(), 0) << ConsoleCaptured(StdErr);
  ASSERT_EQ(CnfName, "big.cnf");
  EXPECT_EQ(CelCount, 2) << "big.cel is loaded";

  const std::string written = ConsoleCaptured(StdErr);
  const std::vector<std::string> lines = TerminalLines(written);
  ASSERT_GE(lines.size(), 2u) << written;
  EXPECT_EQ(lines.back(), "Ignoring the unloaded cells.") << written;
  EXPECT_EQ(lines[lines.size() - 2], "'" + dir_ + "missing.cel' Open error!") << written;
  for (const std::string& line : lines) EXPECT_NE(line, "EMS not enough") << written;
}

TEST(MenuListTest, DocumentListLeavesOutTheSetsOwnFilesAndStopsAt24) {
  ResetAll();
  SetDirectory = MakeTempDir();
  for (const char* name : {"readme.txt", "A.CEL", "b.Kcf", "c.cnf", "d.lzh", "e.MAG", "f.$$$",
                           "g.doc", "noext", "chime.wav"})
    WriteFile(SetDirectory + name, "x");
  DosMakeDirectory(SetDirectory + "sub.txt");
  EXPECT_EQ(DocumentNames(), (std::vector<std::string>{"chime.wav", "g.doc", "noext", "readme.txt"}));

  for (int i = 0; i < 30; ++i) WriteFile(SetDirectory + "m" + std::to_string(100 + i) + ".txt", "x");
  std::vector<std::string> names = DocumentNames();
  ASSERT_EQ(names.size(), 24u);
  EXPECT_EQ(names.front(), "chime.wav");
  EXPECT_EQ(names.back(), "m121.txt");
}

TEST(MenuListTest, DocumentListLeavesOutFilesThatAreNotText) {
  ResetAll();
  SetDirectory = MakeTempDir();
  WriteFile(SetDirectory + "doll.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  WriteFile(SetDirectory + "tune.mid", std::string("MThd\0\0\0\x06\0\x01", 10));
  WriteFile(SetDirectory + "late.txt", std::string(4096, 'a') + std::string(1, '\0'));
  WriteFile(SetDirectory + "early.txt", std::string(4095, 'a') + std::string(1, '\0'));
  WriteFile(SetDirectory + "empty.txt", "");
  WriteFile(SetDirectory + "sjis.txt", Sjis("説明書\r\n"));
  EXPECT_EQ(DocumentNames(), (std::vector<std::string>{"empty.txt", "late.txt", "sjis.txt"}))
      << "a NUL byte in the first 4 KB marks a file that is not text";
}

TEST(MenuListTest, CnfListMarksTheOneInUse) {
  ResetAll();
  SetDirectory = MakeTempDir();
  for (const char* name : {"b.cnf", "KISS.CNF", "a.Cnf", "notes.txt"}) WriteFile(SetDirectory + name, "x");
  CnfName = "kiss.cnf";
  EXPECT_EQ(CnfMenuItems(), (std::vector<std::string>{" a.Cnf", " b.cnf", "*KISS.CNF"}));
  CnfDirectory = MakeTempDir();
  EXPECT_EQ(CnfMenuItems(), (std::vector<std::string>{" a.Cnf", " b.cnf", " KISS.CNF"}))
      << "the CNF in use was read from elsewhere";
}

TEST(MenuListTest, EditorLineQuotesTheNamesAndStopsPastTheLimit) {
  ResetAll();
  SetDirectory = MakeTempDir();
  WriteFile(SetDirectory + "a b.cnf", "x");
  WriteFile(SetDirectory + "it's;rm.cnf", "x");
  EditorCommand = "myedit -x";
  EXPECT_EQ(EditorCommandLine(), "myedit -x 'a b.cnf' 'it'\\''s;rm.cnf'");

  EditorCommand.clear();
  unsetenv("VISUAL");
  setenv("EDITOR", "ed", 1);
  EXPECT_EQ(EditorCommandLine().substr(0, 3), "ed ");
  unsetenv("EDITOR");
  EXPECT_EQ(EditorCommandLine().substr(0, 3), "vi ");

  for (int i = 0; i < 20; ++i) WriteFile(SetDirectory + "set" + std::to_string(10 + i) + ".cnf", "x");
  std::string line = EditorCommandLine();
  EXPECT_GT(line.size(), 118u);
  EXPECT_LT(line.size(), 118u + 13u) << "the name that crossed the limit is the last";
  EXPECT_EQ(line.substr(line.size() - 11), "'set17.cnf'");

  // The editor runs in the set directory: a CNF read from elsewhere is
  // named by its full path, first.
  CnfDirectory = MakeTempDir();
  CnfName = "saved.cnf";
  EditorCommand = "ed";
  EXPECT_EQ(EditorCommandLine().rfind("ed '" + CnfDirectory + "saved.cnf' 'a b.cnf' ", 0), 0u);
}

}  // namespace
