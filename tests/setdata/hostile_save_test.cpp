// Saving onto a disk that fills up: whichever byte of the save is the first
// that cannot be written, the CNF and its .BAK keep what they held, no
// half-written file is left beside them, and the next save succeeds. And
// saving into a set directory that holds planted links or files the user
// may not write: nothing is written anywhere else, and nothing the user
// protected changes.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "set_fixture.h"

namespace {

constexpr int OriginX = 96, OriginY = 40;

class HostileSaveTest : public SetTest {
 protected:
  // Placed off the origin, so that the file keeps positions other than " *".
  void Load() { LoadPlaced(OriginX + 7, OriginY); }
  std::vector<std::string> Names() { return DirectoryNames(); }
};

TEST_F(HostileSaveTest, TheDiskFillsAtEveryByteOfTheSave) {
  std::string cnf = "; a set with a head and a tail\n(640,400)\n";
  for (int i = 0; i < 24; ++i) cnf += "#" + std::to_string(i) + " a.cel :0 1 ; cel " + std::to_string(i) + "\n";
  cnf += "$0";
  for (int i = 0; i < 24; ++i) cnf += " " + std::to_string(i * 3) + "," + std::to_string(i);
  cnf += "\n$1 *\n;@EventHandler\n;@initialize() nop()\n";
  const std::string older = "the previous save\n";
  Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
  Write("kiss.cnf", cnf);
  Write("kiss.bak", older);
  Load();

  // What a save writes: the previous contents under .BAK, then the new CNF.
  FakeFailWritesAfter(1 << 30);
  ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);
  const std::string saved = ReadFile(dir_ + "kiss.cnf");
  const long total = long(cnf.size() + saved.size());
  ASSERT_EQ(FakeWriteRoom(), (1 << 30) - total);
  Write("kiss.cnf", cnf);
  Write("kiss.bak", older);
  const std::vector<std::string> names = Names();

  // Every byte near the start and the ends of the two files, and a stride
  // through the rest.
  std::vector<long> failPoints;
  const long backupEnd = long(cnf.size());
  for (long at = 0; at < total; ++at)
    if (at < 40 || at % 17 == 0 || (at >= backupEnd - 3 && at <= backupEnd + 3) || at >= total - 3)
      failPoints.push_back(at);
  for (long failAfter : failPoints) {
    FakeFailWritesAfter(failAfter);
    ASSERT_EQ(WriteCnf(OriginX, OriginY), 1) << failAfter;
    ASSERT_EQ(Err(), "Error in writing cnf file\n") << failAfter;
    ASSERT_EQ(ReadFile(dir_ + "kiss.cnf"), cnf) << failAfter;
    ASSERT_EQ(ReadFile(dir_ + "kiss.bak"), older) << failAfter;
    ASSERT_EQ(Names(), names) << failAfter;
  }
  FakeFailWritesAfter(total);
  EXPECT_EQ(WriteCnf(OriginX, OriginY), 0) << "exactly enough room";
  EXPECT_EQ(ReadFile(dir_ + "kiss.cnf"), saved);
  EXPECT_EQ(ReadFile(dir_ + "kiss.bak"), cnf);
  EXPECT_EQ(Err(), "");
}

// Files from outside end their lines in CR LF, a lone CR, or CRs before
// CR LF. The text reading turns each CR LF into a line feed; whatever was
// left must go out so that the next reading finds the same lines, or every
// save would change the file again.
TEST_F(HostileSaveTest, SavingTwiceGivesTheSameFile) {
  const std::string cnfs[] = {
      "; head\r(640,400)\r\n#0 a.cel\r",
      "#0 a.cel\n[3\r(84,\n43cf\r",
      "#0 a.cel\n$0 5,5\n; tail\r",
      std::string("#0 a.cel\n 2,\0\r\r", 15),
      "#0 a.cel\n\r\r\r",
      "; head\r\r\n#0 a.cel\r\r\n$0 1,1\n; tail\r\r\r\n; end\r",
  };
  Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
  for (const std::string& cnf : cnfs) {
    Restart();
    Write("kiss.cnf", cnf);
    Load();
    ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);
    const std::string once = ReadFile(dir_ + "kiss.cnf");
    ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);
    EXPECT_EQ(ReadFile(dir_ + "kiss.cnf"), once);
  }
}
const char* const PlainCnf = "#0 a.cel :0\n$0 1,2\n";
const char* const PlainSaved = "#0 a.cel :0\n$0 8,2\n";

int ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Links planted where an earlier writer staged its files, and at the
// backup's own name: a save writes only files it made itself.
TEST_F(HostileSaveTest, PlantedLinksAreNeverWrittenThrough) {
  const std::string outside = MakeTempDir();
  WriteFile(outside + "victim", std::string("the victim's own"));
  Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
  Write("kiss.cnf", PlainCnf);
  Load();
  for (const char* name : {"kiss.cnf.#&$", "kiss.bak.#&$", "kiss.bak"})
    ASSERT_EQ(symlink((outside + "victim").c_str(), (dir_ + name).c_str()), 0) << name;

  ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);
  EXPECT_EQ(ReadFile(outside + "victim"), "the victim's own");
  EXPECT_EQ(ReadFile(dir_ + "kiss.cnf"), PlainSaved);
  EXPECT_FALSE(IsLink(dir_ + "kiss.cnf"));
  EXPECT_FALSE(IsLink(dir_ + "kiss.bak")) << "the link itself is replaced, not its target";
  EXPECT_EQ(ReadFile(dir_ + "kiss.bak"), PlainCnf);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.cel", "kiss.bak", "kiss.bak.#&$", "kiss.cnf",
                                               "kiss.cnf.#&$"}))
      << "no file of the save is left, and the planted links are not the save's to remove";
}

// A CNF that is a link: the file it points to gets the new contents and its
// backup beside it, and the link stays a link.
TEST_F(HostileSaveTest, ACnfThatIsALinkIsSavedIntoItsTarget) {
  const std::string elsewhere = MakeTempDir();
  WriteFile(elsewhere + "doll.cnf", std::string(PlainCnf));
  Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
  ASSERT_EQ(symlink((elsewhere + "doll.cnf").c_str(), (dir_ + "kiss.cnf").c_str()), 0);
  Load();

  ASSERT_EQ(WriteCnf(OriginX, OriginY), 0);
  EXPECT_TRUE(IsLink(dir_ + "kiss.cnf"));
  EXPECT_EQ(ReadFile(elsewhere + "doll.cnf"), PlainSaved);
  EXPECT_EQ(ReadFile(elsewhere + "doll.bak"), PlainCnf);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.cel", "kiss.cnf"}));
}

// A CNF the user may not write is not saved, and a saved one keeps its
// permissions (the backup gets them too).
TEST_F(HostileSaveTest, PermissionsOfTheCnfAreKept) {
  const struct {
    int mode;
    bool saved;
  } cases[] = {{0444, false}, {0640, true}, {0600, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    dir_ = MakeTempDir();
    Restart();
    Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
    Write("kiss.cnf", PlainCnf);
    ASSERT_EQ(chmod((dir_ + "kiss.cnf").c_str(), mode_t(c.mode)), 0);
    Load();
    EXPECT_EQ(WriteCnf(OriginX, OriginY), c.saved ? 0 : 1);
    EXPECT_EQ(Err(), c.saved ? "" : "Error in writing cnf file\n");
    EXPECT_EQ(ReadFile(dir_ + "kiss.cnf"), c.saved ? PlainSaved : PlainCnf);
    EXPECT_EQ(ModeOf(dir_ + "kiss.cnf"), c.mode);
    EXPECT_EQ(ModeOf(dir_ + "kiss.bak"), c.saved ? c.mode : -1);
    EXPECT_EQ(Names().size(), c.saved ? 3u : 2u);
  }
}

}  // namespace
