// The CNF writer: the new set blocks, what is kept of the old file, the
// second name that keeps the previous contents, and that a save which fails
// part way leaves every file as it was.
#include <algorithm>

#include "set_fixture.h"
#include "startup/startup.h"

namespace {

constexpr int OriginX = 96, OriginY = 40;

class CnfWriterTest : public SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
  }
  void LoadAsShown() { LoadPlaced(OriginX, OriginY); }
  std::string Read(const std::string& name) { return ReadFile(dir_ + name); }
};

// Objects 0, 1 and 3 (2 is unused); cels in sets 0, 1 and 3, while the file
// has four set lines, so set 2 is below SetCount without cels. Object 1 has
// a position in set 1 but no cel there; object 3 lies at the origin in set 0.
const char* const ShapesCnf =
    "; head comment\r\n"
    "#0 a.cel :0 1 3\r\n"
    "#1 a.cel :0\r\n"
    "#3 a.cel :0 1 3\r\n"
    "$0 10,20 30,40 99,99 0,0 ; old block\r\n"
    "$5 5,6 7,8\r\n"
    " * 9,10\r\n"
    "; between the blocks\r\n"
    "$7 1,1 * * 2,2\r\n"
    "$9 -5,+7 * * 11,12\r\n"
    "\r\n"
    "; tail comment\r\n"
    ";@alarm(1) unmap(\"a.cel\")\r\n";

const char* const ShapesSaved =
    "; head comment\n"
    "#0 a.cel :0 1 3\n"
    "#1 a.cel :0\n"
    "#3 a.cel :0 1 3\n"
    "$0 13,24 30,40 * *\n"
    "$5 5,6 * * 9,10\n"
    "$7 *\n"
    "$9 -5,7 * * 11,12\n"
    "; between the blocks\n"
    "\n"
    "; tail comment\n"
    ";@alarm(1) unmap(\"a.cel\")\n";

TEST_F(CnfWriterTest, WritesNewBlocksAndKeepsTheRestAndThePreviousFile) {
  Write("kiss.cnf", ShapesCnf);
  Write("kiss.bak", "an older backup\n");
  LoadAsShown();
  ASSERT_EQ(SetCount, 4);
  ObjectTable[ObjectIndex[0]].x[0] += 3;
  ObjectTable[ObjectIndex[0]].y[0] += 4;

  ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(Read("kiss.cnf"), ShapesSaved);
  EXPECT_EQ(Read("kiss.bak"), ShapesCnf) << "the previous contents, byte for byte";

  // The writer reads back what it wrote: a second save changes nothing.
  ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);
  EXPECT_EQ(Read("kiss.cnf"), ShapesSaved);
  EXPECT_EQ(Read("kiss.bak"), ShapesSaved);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"a.cel", "kiss.bak", "kiss.cnf"}))
      << "no temporary file is left behind";
  EXPECT_EQ(ScratchBufferCount, 10);
}

TEST_F(CnfWriterTest, SecondNameFollowsTheExtension) {
  struct Case {
    const char* cnf;
    const char* second;
  };
  const Case cases[] = {
      {"NAME.BAK", "NAME.CNF"},
      {"name.bak", "name.cnf"},
      {"KISS.CNF", "KISS.BAK"},
      {"doll", "doll.BAK"},
  };
  for (const Case& c : cases) {
    dir_ = MakeTempDir();
    Restart();
    CnfName = c.cnf;
    Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
    Write(c.cnf, "#0 a.cel :0\n$0 1,2\n");
    LoadAsShown();
    ASSERT_EQ(WriteCnf(OriginX, OriginY), 0) << c.cnf;
    EXPECT_EQ(Read(c.second), "#0 a.cel :0\n$0 1,2\n") << c.cnf;
    EXPECT_EQ(Read(c.cnf), "#0 a.cel :0\n$0 1,2\n") << c.cnf;
  }
}

TEST_F(CnfWriterTest, LongBlocksAreSplitAndReadBackTheSame) {
  std::string cnf;
  for (int i = 0; i <= 40; ++i) cnf += "#" + std::to_string(i) + " a.cel :0\n";
  cnf += "$0";
  for (int i = 0; i <= 40; ++i) cnf += " " + std::to_string(i + 1) + "," + std::to_string(2 * i + 1);
  cnf += "\n";
  Write("kiss.cnf", cnf);
  LoadAsShown();
  ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);

  std::string saved = Read("kiss.cnf");
  size_t blockStart = saved.find('$');
  ASSERT_NE(blockStart, std::string::npos);
  std::string block = saved.substr(blockStart);
  int lines = 0;
  for (size_t pos = 0; pos < block.size(); ++lines) {
    size_t end = block.find('\n', pos);
    std::string line = block.substr(pos, end - pos);
    EXPECT_GT(line.size(), 0u);
    EXPECT_LE(line.size(), 80u) << line;
    if (end + 1 < block.size()) {
      EXPECT_GT(line.size(), 70u) << "only the last line is short: " << line;
    }
    if (lines > 0) {
      EXPECT_EQ(line[0], ' ') << line;
    }
    pos = end + 1;
  }
  EXPECT_GE(lines, 3);

  Restart();
  LoadAsShown();
  for (int i = 0; i <= 40; ++i) {
    EXPECT_EQ(ObjectTable[ObjectIndex[i]].x[0], OriginX + i + 1) << i;
    EXPECT_EQ(ObjectTable[ObjectIndex[i]].y[0], OriginY + 2 * i + 1) << i;
  }
}

TEST_F(CnfWriterTest, LongHeadLinesAreKeptWhole) {
  std::string longComment = "; " + std::string(300, 'x') + "$ not a set line\n";
  Write("kiss.cnf", longComment + "#0 a.cel :0\n$0 1,2\n");
  LoadAsShown();
  ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);
  EXPECT_EQ(Read("kiss.cnf"), longComment + "#0 a.cel :0\n$0 1,2\n");
}

// The failure control counts the bytes of both files: first the copy of
// the previous contents, then the new CNF.
TEST_F(CnfWriterTest, AFailedWriteLeavesEveryFileAsItWas) {
  const std::string original = "#0 a.cel :0\n$0 1,2\n; tail\n";
  const long failPoints[] = {0, 5, long(original.size()) + 3};
  for (long failAfter : failPoints) {
    dir_ = MakeTempDir();
    Restart();
    Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
    Write("kiss.cnf", original);
    Write("kiss.bak", "older\n");
    LoadAsShown();
    ObjectTable[1].x[0] += 50;
    FakeFailWritesAfter(failAfter);
    EXPECT_EQ(WriteCnf(OriginX, OriginY), 1) << failAfter;
    EXPECT_EQ(Err(), "Error in writing cnf file\n");
    EXPECT_EQ(Read("kiss.cnf"), original) << failAfter;
    EXPECT_EQ(Read("kiss.bak"), "older\n") << failAfter;
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"a.cel", "kiss.bak", "kiss.cnf"}));
    EXPECT_EQ(ScratchBufferCount, 10);
  }
}

TEST_F(CnfWriterTest, ACnfThatCannotBeReadIsNotWritten) {
  Write("kiss.cnf", "#0 a.cel :0\n$0 1,2\n");
  LoadAsShown();
  CnfName = "gone.cnf";
  EXPECT_EQ(WriteCnf(OriginX, OriginY), 1);
  EXPECT_EQ(Err(), "Error in writing cnf file\n");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"a.cel", "kiss.cnf"}));
}

// In archive mode the CNF lives in the work directory, which goes at exit:
// the user's copy is the file of its name in the current directory.
TEST_F(CnfWriterTest, ArchiveModeSavesIntoTheCurrentDirectoryToo) {
  const std::string here = MakeTempDir();
  const std::string start = DosCurrentDirectory();
  for (bool userFileThere : {true, false}) {
    dir_ = MakeTempDir();
    Restart();
    Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
    Write("kiss.cnf", "#0 a.cel :0\n$0 1,2\n");
    DosDeleteFile(here + "kiss.cnf");
    DosDeleteFile(here + "kiss.bak");
    if (userFileThere) WriteFile(here + "KISS.CNF", "the user's own\n");
    LoadAsShown();
    ArchiveMode = true;
    ObjectTable[1].x[0] += 10;
    ASSERT_EQ(DosChangeDirectory(here), 0);
    int status = WriteCnf(OriginX, OriginY);
    DosChangeDirectory(start);
    ASSERT_EQ(status, 0);

    const std::string saved = "#0 a.cel :0\n$0 11,2\n";
    EXPECT_EQ(Read("kiss.cnf"), saved) << "undo and reloading read the work directory's copy";
    EXPECT_EQ(ReadFile(DosHostPath(here + "KISS.CNF")), saved);
    EXPECT_EQ(DosFileExists(here + "KISS.BAK"), userFileThere);
    if (userFileThere) {
      EXPECT_EQ(ReadFile(DosHostPath(here + "KISS.BAK")), "the user's own\n");
    }
    EXPECT_FALSE(DosFileExists(dir_ + "kiss.bak"));
  }
}

// Started again with that copy and the archive, the copy is the CNF in use:
// it is saved in place with its backup, and the work directory is left alone.
TEST_F(CnfWriterTest, ACnfReadFromBesideTheArchiveIsSavedInPlace) {
  const std::string here = MakeTempDir();
  Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
  Write("kiss.cnf", "#0 a.cel :0\n$0 1,2\n");
  WriteFile(here + "kiss.cnf", "#0 a.cel :0\n$0 5,6\n");
  CnfDirectory = here;
  LoadAsShown();
  ArchiveMode = true;
  EXPECT_EQ(ObjectTable[1].x[0], OriginX + 5) << "read from beside the archive";
  ObjectTable[1].x[0] += 10;
  ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);
  EXPECT_EQ(ReadFile(here + "kiss.cnf"), "#0 a.cel :0\n$0 15,6\n");
  EXPECT_EQ(ReadFile(here + "kiss.bak"), "#0 a.cel :0\n$0 5,6\n");
  EXPECT_EQ(Read("kiss.cnf"), "#0 a.cel :0\n$0 1,2\n");
  EXPECT_FALSE(DosFileExists(dir_ + "kiss.bak"));
}

}  // namespace
