// The message box and the document viewer: cutting lines, sizing windows,
// the viewer's limits, and what the windows show while they are open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/memory.h"
#include "ui/scene_fixture.h"
#include "ui/screen_snap.h"
#include "ui/ui_internal.h"

namespace {

// The pieces belong to the caller, so each is copied and then released with MemFree.
std::vector<std::string> Wrap(const std::string& line, int columns) {
  char* pieces[64];
  int n = WrapLine(line.c_str(), columns, pieces, 64);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(pieces[i]);
    MemFree(pieces[i]);
  }
  return out;
}

TEST(WrapLineTest, CutsAtTheWidthWithoutSplittingCharacters) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string line;
    int columns;
    Lines expected;
  };
  // 82 A0 is one character two columns wide: after "abcd" only one of 5 columns is left, so it
  // moves whole to the next piece. A line end counts as a blank, which is why a full line of 10
  // gets a second piece. Tab stops are 8 apart, so "a" is followed by seven blanks. The control
  // characters are in separate literals because a following b or c would be read as part of the
  // hex escape.
  const Case cases[] = {
      {"line end becomes a blank", "abc\n", 10, {"abc "}},
      {"exact width gives an extra blank line", "0123456789\n", 10, {"0123456789", " "}},
      {"a bare line end", "\n", 10, {" "}},
      {"empty", "", 10, {}},
      {"cut in the middle", "abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
      {"a pair never splits", "abcd\x82\xa0\x82\xa2", 5, {"abcd", "\x82\xa0\x82\xa2"}},
      {"a pair that fits", "abc\x82\xa0z", 5, {"abc\x82\xa0", "z"}},
      {"E0 to FC lead too", "abcd\xe0\x40", 5, {"abcd", "\xe0\x40"}},
      {"a tab goes to the next stop", "a\tb", 20, {"a       b"}},
      {"a tab that reaches the width ends the piece", "abcdefghij\tk", 16, {"abcdefghij", "k"}},
      {"controls become blanks",
       "a\x01"
       "b\x1b"
       "c",
       10,
       {"a b c"}},
      {"a lead byte without partner", "ab\x82", 10, {"ab "}},
      {"one column still moves on", "\x82\xa0x", 1, {"\x82\xa0", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrap(c.line, c.columns), c.expected) << c.what;
}

TEST(WrapLineTest, FailedAllocationGivesNoPieces) {
  ResetAll();
  // The text needs three pieces, "abcd", "efgh" and "ij". The second allocation fails, and the
  // result must be 0 although the first piece was made.
  FakeFailAllocation(2);
  char* pieces[8];
  EXPECT_EQ(WrapLine("abcdefghij", 4, pieces, 8), 0);
  FakeReset();
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::ResetInteraction();
    scene::StartScene();
  }
};

TEST_F(WindowTest, MessageBoxIsSizedFromItsLinesAndPlacedAtThePointer) {
  // The cases keep bare pointers into these strings, so they must outlive the loop.
  const std::string hundred(100, 'm'), fortyFive(45, 'f');
  struct Case {
    const char* what;
    int columns, rows;
    std::vector<const char*> lines;
    int px, py;
    WindowRect expected;
  };
  // A box is 8 pixels a column and 16 a row, plus 4 each way: 40 columns by 3 rows is 324 x 52.
  // Its lower right corner is one pixel up and left of the pointer, unless that would put the
  // other corner off the screen, as at 10,5. The 200 columns are cut to 79, or 636 pixels.
  const Case cases[] = {
      {"100 characters: 40 columns, 3 rows", 0, 0, {hundred.c_str()}, 400, 300, {400 - 324, 300 - 52, 399, 299}},
      {"short lines", 0, 0, {"abc", "defgh"}, 400, 300, {400 - 44, 300 - 36, 399, 299}},
      {"a long line makes it 40 wide", 0, 0, {"ab", fortyFive.c_str()}, 400, 300, {400 - 324, 300 - 52, 399, 299}},
      {"near the corner", 0, 0, {"abc"}, 10, 5, {0, 0, 27, 19}},
      {"given size, too wide for the screen", 200, 2, {"x"}, 639, 100, {639 - 636, 64, 638, 99}},
  };
  for (const Case& c : cases) {
    WindowRect r = MessageBoxWindow(c.columns, c.rows, int(c.lines.size()), c.lines.data(), c.px, c.py);
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
  }
}

TEST_F(WindowTest, MessageBoxLosesRowsThatTheScratchBuffersCannotHold) {
  ReleaseScratchBuffers(9);
  const char* lines[1] = {"x"};
  // 79 columns are 636 bytes a row: 102 rows fit 65000 bytes, 101 do not.
  WindowRect r = MessageBoxWindow(79, 20, 1, lines, 639, 399);
  // Seven text rows would be 116 pixel rows, or 73776 bytes, which is over 65000; six are 100 rows
  // and 63600 bytes.
  EXPECT_EQ(r.bottom - r.top + 1, 6 * 16 + 4);
}

// ------------------------------------------------------- reading documents
class DocumentTest : public WindowTest {
 protected:
  std::string Document(const std::string& text) {
    std::string path = MakeTempDir() + "doc.txt";
    WriteFile(path, text);
    return path;
  }
  // Each line is its number padded with dots to the width, not counting the line end: 12 at width
  // 5 is "12...".
  static std::string Numbered(int count, int width) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      std::string line = std::to_string(i);
      line.resize(size_t(width), '.');
      text += line + "\n";
    }
    return text;
  }
};

TEST_F(DocumentTest, KeepsAtMost1999LinesAndWholeSourceLinesOnly) {
  struct Case {
    const char* what;
    int sourceLines, width, columns, first, count, total;
    const char* firstLine;
  };
  // 100 characters and the line-end blank make pieces of 40, 40 and 21. So 666 source lines fill
  // 1998 display lines, and the next would reach 2001, over the limit of 1999. The first line
  // counts from 1, so 10 starts at "9....", and a count of 0 sets no limit.
  const Case cases[] = {
      {"one display line each", 2500, 5, 40, 0, 0, 1999, "0.... "},
      {"three display lines each: the 667th no longer fits", 700, 100, 40, 0, 0, 1998, nullptr},
      {"from line 10, five lines", 30, 5, 40, 10, 5, 5, "9.... "},
      {"first 1 is first 0", 30, 5, 40, 1, 2, 2, "0.... "},
      {"fewer lines than asked for", 3, 5, 40, 2, 10, 2, "1.... "},
  };
  for (const Case& c : cases) {
    DocumentText doc;
    ASSERT_EQ(ReadDocument(Document(Numbered(c.sourceLines, c.width)), c.first, c.count, c.columns, doc), 0)
        << c.what;
    EXPECT_EQ(doc.total, c.total) << c.what;
    if (c.firstLine) {
      EXPECT_STREQ(doc.lines[0], c.firstLine) << c.what;
    }
    FreeDocument(doc);
  }
}

TEST_F(DocumentTest, LongSourceLinesAndNulBytes) {
  DocumentText doc;
  // 1023 bytes are one source line; the rest of the line is the next one.
  ASSERT_EQ(ReadDocument(Document(std::string(1500, 'a') + "\nb\n"), 0, 1, 79, doc), 0);
  // The count of 1 stops after the 1023-byte piece: 12 lines of 79 are 948 bytes, and the other 75
  // make the 13th.
  EXPECT_EQ(doc.total, 13);
  FreeDocument(doc);

  // The explicit length of 6 is needed because a string built from the bare literal would stop at
  // its first NUL.
  ASSERT_EQ(ReadDocument(Document(std::string("\0ab\0c\n", 6) + "next\n"), 0, 0, 40, doc), 0);
  ASSERT_EQ(doc.total, 2) << "a NUL does not end the document";
  EXPECT_STREQ(doc.lines[0], " ab c ");
  FreeDocument(doc);
}

TEST_F(DocumentTest, FailuresOfOpeningAndMemory) {
  DocumentText doc;
  EXPECT_EQ(ReadDocument(MakeTempDir() + "missing.txt", 0, 0, 40, doc), 1);

  const std::string path = Document("one\ntwo\nthree\nfour\n");
  // Failures are counted in allocations from this call on, so 1 hits the first one ReadDocument
  // makes. The results differ by stage: 1 for opening, 2 for the line table, 3 for a line's text.
  FakeFailAllocation(1);
  EXPECT_EQ(ReadDocument(path, 0, 0, 40, doc), 2) << "the line table";
  EXPECT_EQ(doc.lines, nullptr);

  FakeFailAllocation(4);  // table, "one", "two", then "three" fails
  EXPECT_EQ(ReadDocument(path, 0, 0, 40, doc), 3);
  ASSERT_EQ(doc.total, 2) << "what was read before is kept";
  EXPECT_STREQ(doc.lines[1], "two ");
  // Even after a failure with result 3 the lines already read belong to the caller and must be
  // freed.
  FreeDocument(doc);
  FakeFailAllocation(0);
}

// ------------------------------------------------ the windows on screen
class ShownTest : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    scene::ResetInteraction();
    scene::StartScript(script);
    MouseStart();
    scene::StartScene();
    // Colour 0 everywhere differs from the text colours 15 and 1 set below, so a snapshot shows
    // where a window begins. The pointer at 400,300 is the base of the coordinates expected in the
    // tests.
    std::memset(ScreenImage, 0, 640 * 480);
    TextForeground = 15;
    TextBackground = 1;
    SetPointer(400, 300);
  }
  void TearDown() override {
    MouseStop();
    scene::EndScript();
  }
  snap::Screen Snap(const std::string& name) {
    snap::Screen s;
    // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void.
    EXPECT_TRUE(snap::Read(dir_ + name, s)) << name;
    return s;
  }
  // The bytes DrawTextRun gives `text`, drawn where the window was not.
  std::vector<uint8_t> Rendered(const std::string& text) {
    // Comparing with the program's own drawing keeps font bitmaps out of the tests. It overwrites
    // screen rows 420 to 435, so a test must check that the screen was restored before calling
    // this.
    DrawTextRun(0, 420, text.c_str(), TextForeground, TextBackground);
    std::vector<uint8_t> bytes(text.size() * 8 * 16);
    GetScreenRect(0, 420, int(text.size()) * 8 - 1, 435, bytes.data());
    return bytes;
  }
  std::string dir_;
};

TEST_F(ShownTest, MessageBoxPutsTheLastLinesInTheBottomRows) {
  dir_ = MakeTempDir();
  // The script has to be set up beforehand: it takes the snapshot while MessageBox is still open,
  // and its ESC is what lets the call return.
  Start("wait 40\nsnap " + dir_ + "box.png\nwait 8\nkey ESC\n");
  const std::vector<uint8_t> before(ScreenImage, ScreenImage + 640 * 480);
  const char* lines[3] = {"AAA", "BBB", "CCC"};
  MessageBox(10, 4, 3, lines);
  EXPECT_FALSE(MachineQuitRequested()) << "ended by ESC";
  EXPECT_TRUE(std::equal(before.begin(), before.end(), ScreenImage)) << "the screen comes back";

  snap::Screen s = Snap("box.png");
  ASSERT_EQ(s.width, 640);
  // 10 x 4 at the pointer (400, 300): corners (316, 232) and (399, 299).
  EXPECT_EQ(s.At(316, 232), 15);
  EXPECT_EQ(s.At(399, 299), 15);
  EXPECT_EQ(s.At(400, 300), 0);
  // Text starts 2 pixels inside the corner at 316,232. With three lines for four rows the first
  // stays at the top and the other two take the bottom rows, leaving the second row empty.
  const int rowY[4] = {234, 250, 266, 282};
  EXPECT_EQ(s.Rect(318, rowY[0], 341, rowY[0] + 15), Rendered("AAA"));
  EXPECT_FALSE(s.Holds(318, rowY[1], 397, rowY[1] + 15, 15)) << "the second row stays empty";
  EXPECT_EQ(s.Rect(318, rowY[2], 341, rowY[2] + 15), Rendered("BBB"));
  EXPECT_EQ(s.Rect(318, rowY[3], 341, rowY[3] + 15), Rendered("CCC"));
}

TEST_F(ShownTest, ViewerScrollsByLinesAndPages) {
  std::string text;
  // Numbers from 100 to 129 keep each label at 8 characters, so one 64-pixel rectangle fits them
  // all.
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(100 + i) + "\n";
  const std::string dir = MakeTempDir();
  WriteFile(dir + "doc.txt", text);
  dir_ = MakeTempDir();
  Start("wait 40\nsnap " + dir_ +
        "a.png\n"
        "key DOWN\nwait 8\nsnap " +
        dir_ +
        "b.png\n"
        "key CTRL-A\nwait 8\nsnap " +
        dir_ +
        "c.png\n"
        "hold shift\nkey UP\nwait 8\nfree shift\nsnap " +
        dir_ +
        "d.png\n"
        "move 300 200\nwait 8\nsnap " +
        dir_ +
        "e.png\n"
        "key ESC\n");
  const std::vector<uint8_t> before(ScreenImage, ScreenImage + 640 * 480);
  ViewDocument(dir, "doc.txt", 0, 0, 20, 5);
  EXPECT_FALSE(MachineQuitRequested()) << "ended by ESC";
  EXPECT_TRUE(std::equal(before.begin(), before.end(), ScreenImage));
  EXPECT_EQ(ScratchBufferCount, 10);

  // 20 x 5 at (400, 300): text rows from (238, 218), 16 pixels apart.
  struct Step {
    const char* picture;
    int firstShown;
    const char* what;
  };
  const Step steps[] = {
      {"a.png", 0, "opened at the top, although the pointer sat on the lower edge"},
      {"b.png", 1, "down arrow: one line"},
      {"c.png", 5, "Ctrl-A: a page down, keeping one line"},
      {"d.png", 1, "SHIFT with the up arrow: a page up"},
      {"e.png", 0, "the pointer pushed against the upper edge: one line"},
  };
  for (const Step& step : steps) {
    snap::Screen s = Snap(step.picture);
    // The first and last rows together check both the scroll position and that five rows are
    // filled.
    for (int row : {0, 4}) {
      std::string expected = "line " + std::to_string(100 + step.firstShown + row);
      EXPECT_EQ(s.Rect(238, 218 + 16 * row, 238 + 63, 218 + 16 * row + 15), Rendered(expected))
          << step.what << ", row " << row;
    }
  }
}

TEST_F(ShownTest, ViewerReportsADocumentThatCannotBeOpened) {
  dir_ = MakeTempDir();
  Start("wait 40\nsnap " + dir_ + "msg.png\nkey ESC\n");
  // The failure is shown in a message box, so the script needs its ESC here too.
  ViewDocument(dir_, "gone.txt", 0, 0, 0, 0);
  snap::Screen s = Snap("msg.png");
  // "Can't open gone.txt": 19 columns and one row above and left of (400, 300).
  EXPECT_EQ(s.Rect(400 - 156 + 2, 300 - 20 + 2, 400 - 156 + 2 + 19 * 8 - 1, 300 - 20 + 17),
            Rendered("Can't open gone.txt"));
  EXPECT_EQ(ScratchBufferCount, 10) << "the buffer released for reading comes back";
}

}  // namespace
