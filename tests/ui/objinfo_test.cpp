/*
 * Tests how the comment of a cel line is parsed, how one numbered line is read from a file, on
 * which side the coordinates box is drawn, and what showing a cel's information does with a
 * missing file or an "@E" command. The parser and box tests compare results with tables; the last
 * tests write real files and answer the menu through a scripted mouse. All of them work on global
 * state such as ModeFlags, CelTable and ScreenImage, so the tests that draw reset the interaction
 * and start a scene first.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "display/display_internal.h"
#include "platform/dos.h"
#include "ui/scene_fixture.h"

namespace {

// Preset for the output numbers. No case expects -7 as a parsed value, so finding it afterwards
// proves that the parser did not write to that argument.
constexpr int Untouched = -7;

struct CommentCase {
  const char* line;
  bool annotations;
  // The returned bits add up: 1 for text, 4 for "@S", 8 for "@F" and 0x10 for "@E". 2 is returned
  // for a missing or empty comment and for "@O", so "@o Shirt" gives 2 + 1 = 3 and "@S" followed
  // by "@F" gives 4 + 8 = 12.
  int flags;
  const char* text;
  int columns, rows, first, count;
};

TEST(ParseCelComment, ReadsTheCommentFormsAndOnlyWithOptionXTheirCommands) {
  const int U = Untouched;
  // A missing number leaves its argument alone, except that "@F" with a name and no numbers sets
  // both to 0. A blank before the comma also ends the name and gives 0 and 0, while "(doc.txt, 3)"
  // gives 3 and leaves the count alone.
  const CommentCase cases[] = {
      {"#1 a.cel *0 :0 ;Hello there\n", false, 1, "Hello there\n", U, U, U, U},
      {"#1 a.cel ;x;y\n", false, 1, "x;y\n", U, U, U, U},
      {"#1 a.cel *0 :0\n", false, 2, "", U, U, U, U},
      {"#1 a.cel ;\n", true, 2, "", U, U, U, U},
      {"#1 a.cel ;", true, 2, "", U, U, U, U},
      {"#1 a.cel ; \t \n", true, 0, "", U, U, U, U},
      // Without X every "@" is plain text.
      {"#1 a.cel ;@F(doc.txt,10,5) x\n", false, 1, "@F(doc.txt,10,5) x\n", U, U, U, U},
      {"#1 a.cel ;@F(doc.txt,10,5) x\n", true, 8, "doc.txt", U, U, 10, 5},
      {"#1 a.cel ; @f(doc.txt)\n", true, 8, "doc.txt", U, U, 0, 0},
      {"#1 a.cel ;@F( doc.txt , 10)\n", true, 8, "doc.txt", U, U, 0, 0},
      {"#1 a.cel ;@F(doc.txt, 3)\n", true, 8, "doc.txt", U, U, 3, U},
      {"#1 a.cel ;@F(doc.txt,-2,x)\n", true, 8, "doc.txt", U, U, -2, U},
      {"#1 a.cel ;@S(20,3) Hello\n", true, 5, "Hello\n", 20, 3, U, U},
      {"#1 a.cel ;@s( 20, 3)Hi\n", true, 5, "Hi\n", 20, 3, U, U},
      {"#1 a.cel ;@S(20) Hi\n", true, 5, "Hi\n", 20, U, U, U},
      {"#1 a.cel ;@S(20,3) @F(d.txt) not collected\n", true, 12, "d.txt", 20, 3, 0, 0},
      {"#1 a.cel ;@O\n", true, 2, "", U, U, U, U},
      {"#1 a.cel ;@o Shirt\n", true, 3, "Shirt\n", U, U, U, U},
      {"#1 a.cel ;@E(notepad a.txt) ignored\n", true, 0x10, "notepad a.txt", U, U, U, U},
      {"#1 a.cel ;@e(notepad a.txt\n", true, 0x10, "notepad a.txt", U, U, U, U},
      {"#1 a.cel ;@E(abc", true, 0x10, "ab", U, U, U, U},
      {"#1 a.cel ; \t@E(run)\t@O\n", true, 0x12, "run", U, U, U, U},
      {"#1 a.cel ;@X rest\n", true, 1, "X rest\n", U, U, U, U},
  };
  for (const CommentCase& c : cases) {
    ModeFlags = c.annotations ? ModeAnnotations : 0;
    // Starts out non-empty so that the cases expecting "" show that the parser clears the text
    // itself.
    std::string text = "stale";
    int columns = U, rows = U, first = U, count = U;
    EXPECT_EQ(ParseCelComment(c.line, text, columns, rows, first, count), c.flags) << c.line;
    EXPECT_EQ(text, c.text) << c.line;
    EXPECT_EQ(columns, c.columns) << c.line;
    EXPECT_EQ(rows, c.rows) << c.line;
    EXPECT_EQ(first, c.first) << c.line;
    EXPECT_EQ(count, c.count) << c.line;
  }
  // ModeFlags is global, so the default goes back for the tests that run after this one.
  ModeFlags = InitialModeFlags;
}

// Lines are counted as the CNF reader counts them: whole, a line longer
// than the buffer cut and its rest passed over.
TEST(ReadLineN, RewindsAndKeepsLineN) {
  std::string path = MakeTempDir() + "lines.cnf";
  std::string wide(300, 'w'), vast(5000, 'v');
  WriteFile(path, "one\r\ntwo\n" + wide + "\n" + vast + "\nlast\n");
  DosFile* file = DosOpen(path, DosReadText);
  ASSERT_NE(file, nullptr);
  char buffer[CelLineBytes];
  const struct {
    int n;
    std::string line;
  } cases[] = {
      {5, "last\n"},
      {1, "one\n"},
      {2, "two\n"},
      {3, wide + "\n"},
      {4, vast.substr(0, CelLineBytes - 1)},
      {6, ""},
      {0, ""},
  };
  for (const auto& c : cases) {
    ReadLineN(buffer, c.n, file);
    EXPECT_EQ(std::string(buffer), c.line) << c.n;
  }
  DosClose(file);
}

class CoordinatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::ResetInteraction();
    scene::StartScene();
    // Three different colours, so that the value of a pixel tells border, frame and box background
    // apart.
    BorderColour = 5;
    TextForeground = 7;
    TextBackground = 3;
    FillScreenRect(0, 0, 639, 399, BorderColour);
  }
  static int Pixel(int x, int y) { return ScreenImage[y * 640 + x]; }
  // The box's corner is in its frame colour, the rest of its strip is
  // border: nothing of a box drawn there before is left.
  static void ExpectBoxAt(int side) {
    // The box is 108 by 20 pixels and sits in the top left corner or, on side 1, ends at the right
    // edge: 532 + 108 = 640.
    int shown = side ? 532 : 0, other = side ? 0 : 532;
    EXPECT_EQ(Pixel(shown, 0), 7) << "box on side " << side;
    for (int y = 0; y < 20; ++y)
      for (int x = other; x < other + 108; ++x)
        ASSERT_EQ(Pixel(x, y), 5) << "left over at " << x << "," << y;
  }
};

TEST_F(CoordinatesTest, BoxGivesWayToAnObjectInTheTopLeftCorner) {
  // The box moves right only while x minus the scroll offset is below 108 and y is below 20. With
  // a scroll of 64, x = 150 becomes 86 and the box moves; without it, 150 leaves the box on the
  // left.
  const struct {
    int16_t x, y, scrollX;
    int side;
  } moves[] = {
      {200, 150, 0, 0},
      {107, 19, 0, 1},
      {108, 19, 0, 0},
      {-30, -5, 0, 1},
      {107, 20, 0, 0},
      {150, 10, 64, 1},
      {150, 10, 0, 0},
  };
  for (const auto& m : moves) {
    ScrollOffset.x = m.scrollX;
    ShowCoordinates(m.x, m.y);
    EXPECT_EQ(CoordinatesSide, m.side) << m.x << "," << m.y;
    ExpectBoxAt(m.side);
  }
  ScrollOffset.x = 0;
  // The last move left the box on side 0, so its two opposite corners, (0, 0) and (107, 19), must
  // be border again.
  EraseCoordinates();
  EXPECT_EQ(Pixel(0, 0), 5);
  EXPECT_EQ(Pixel(107, 19), 5);
}

TEST_F(CoordinatesTest, ErasingBesideASetThatFillsTheWidthTouchesNoBorder) {
  // The view takes up the whole width and starts at row 40. Pixel (639, 0) is above it, in the far
  // corner of the strip used on side 1, and has to keep the border colour.
  ViewOrigin = {0, 40};
  ViewEnd = {639, 359};
  CoordinatesSide = 1;
  ShowCoordinates(10, 10);
  EraseCoordinates();
  EXPECT_EQ(Pixel(639, 0), 5);
}

TEST(ShowCelInfo, UnreadableCnfShowsNothingAndGivesTheBufferBack) {
  scene::ResetInteraction();
  scene::StartScene();
  SetBuilder().Cel("a.cel", 8, 10, 10, Bytes(100, 9)).Object(1, "a.cel").Install();
  const int cel = 1;
  CelTable[cel].line = 1;
  ASSERT_EQ(ScratchBufferCount, 10);
  ShowCelInfo(MakeTempDir(), MakeTempDir() + "missing.cnf", cel);
  EXPECT_EQ(ScratchBufferCount, 10);
}

// "@E" runs its command with the set directory current, once the user has
// agreed (the script picks " Run  ", the second item of the menu).
TEST(ShowCelInfo, CommandOfAnAnnotationRunsInTheSetDirectoryWhenAllowed) {
  scene::ResetInteraction();
  std::string dir = MakeTempDir();
  // The command writes its working directory to a log, which proves both that it ran and where. It
  // needs the execute bit set below.
  WriteFile(dir + "rec", "#!/bin/sh\npwd > \"" + dir + "log\"\n");
  chmod((dir + "rec").c_str(), 0755);
  WriteFile(dir + "set.cnf", "#1 a.cel *0 :0 ;@E(rec x) a shirt\n");
  scene::StartScript("wait 20\nmove 300 220\npress left\nwait 20\nrelease left\n");
  MouseStart();
  scene::StartScene();
  SetBuilder().Cel("a.cel", 8, 10, 10, Bytes(100, 9)).Object(1, "a.cel").Install();
  const int cel = 1;
  CelTable[cel].line = 1;
  // Without this flag "@E" would be read as plain text and nothing would be run.
  ModeFlags |= ModeAnnotations;
  SetPointer(320, 200);
  std::string home = DosCurrentDirectory();
  ShowCelInfo(dir, dir + "set.cnf", cel);
  // The directory name ends in a slash, which pwd does not print, so it is cut off before
  // comparing.
  EXPECT_EQ(ReadFile(dir + "log"), dir.substr(0, dir.size() - 1) + "\n");
  EXPECT_EQ(DosCurrentDirectory(), home);
  EXPECT_FALSE(MachineQuitRequested());
  MouseStop();
  scene::EndScript();
}

// In the viewer the "@E" question comes from a right click whose button is
// still down: the menu must wait for it to come up, not take it for "Skip".
TEST(ShowCelInfo, QuestionAfterARightClickWaitsForTheButtonToComeUp) {
  scene::ResetInteraction();
  std::string dir = MakeTempDir();
  WriteFile(dir + "rec", "#!/bin/sh\necho ran > \"" + dir + "log\"\n");
  chmod((dir + "rec").c_str(), 0755);
  WriteFile(dir + "set.cnf", "#1 a.cel *0 :0 ;@E(rec x) a shirt\n");
  scene::StartScript(
      "press right\nwait 20\nrelease right\nwait 20\nmove 300 220\npress left\nwait 20\n"
      "release left\n");
  MouseStart();
  scene::StartScene();
  SetBuilder().Cel("a.cel", 8, 10, 10, Bytes(100, 9)).Object(1, "a.cel").Install();
  const int cel = 1;
  CelTable[cel].line = 1;
  ModeFlags |= ModeAnnotations;
  SetPointer(320, 200);
  // Polls until the scripted press is seen, so that the question is asked with the button still
  // down. The limit of 100 turns makes a press that never comes fail the test instead of hanging
  // it.
  for (int turn = 0; turn < 100 && !RightButtonDown(); ++turn) {
    int16_t x, y;
    GetPointer(x, y);
  }
  ASSERT_TRUE(RightButtonDown());
  ShowCelInfo(dir, dir + "set.cnf", cel);
  EXPECT_EQ(ReadFile(dir + "log"), "ran\n");
  MouseStop();
  scene::EndScript();
}

}  // namespace
