/*
 * Runs the startup code on small LZH and ZIP archives written by the tests, then compares the
 * globals WorkDirectory, SetDirectory and CnfName, and the files on disk, with what should have
 * come out. The archives go into one fresh directory and the unpacking into another named by TMP.
 * One test puts a shell script in the archiver's place, one calls the nested unpacking directly,
 * and RemoveTree is also tested by itself.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>

#include <string>
#include <vector>

#include "startup/archive_writers.h"
#include "startup/startup_fixture.h"

namespace {

enum Kind { Lzh0,
            Lzh2,
            Zip };

void WriteArchive(const std::string& path, Kind kind, const std::vector<ArchiveMember>& members) {
  WriteFile(path, kind == Zip ? MakeZip(members) : MakeLzh(members, kind == Lzh0 ? 0 : 2));
}

// Nothing is sorted here, yet the tests compare with exact lists, so they depend on DosFindFiles
// giving names in order. The false leaves directories out: Names(tmp) below is expected empty
// although ZAROVE$0 stands there.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const DosDirEntry& e : DosFindFiles(dir + "/*.*", false)) names.push_back(e.name);
  return names;
}

// Each test unpacks for real, into a TMP of its own.
class ArchiveTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    if (!HaveProgram("7z")) GTEST_SKIP() << "7z is not on PATH";
    tmp_ = NewDir();
    SetEnv("TMP", tmp_);
    src_ = NewDir();
  }
  std::string tmp_, src_;
};

TEST_F(ArchiveTest, EachFormatUnpacksThroughEachArchiverThatReadsIt) {
  const struct {
    Kind kind;
    const char* file;
    const char* option;
    const char* program;
  } cases[] = {
      {Lzh0, "doll.lzh", "/a0", "7z"},
      {Lzh2, "DOLL.LZH", "/a0", "7z"},
      {Zip, "doll.Zip", "/a0", "7z"},
      {Lzh0, "doll.lzh", "/a1", "lhasa"},
      {Lzh2, "doll.lzh", "/a1", "lhasa"},
  };
  for (const auto& c : cases) {
    // SetUp insists on 7z alone; without lhasa its rows are passed over and the test can still
    // pass.
    if (!HaveProgram(c.program)) continue;
    ResetAll();
    ConsoleCapture(true);
    WriteArchive(src_ + c.file, c.kind, {{"Doll.CNF", "#doll\n"}, {"body.cel", "pixels"}});
    ASSERT_TRUE(Run({c.option, src_ + c.file})) << c.file << " " << c.program;
    EXPECT_EQ(SetDirectory, tmp_ + "ZAROVE$0/");
    // The name keeps its case while the extension comes back in lower case: Doll.CNF gives
    // Doll.cnf.
    EXPECT_EQ(CnfName, "Doll.cnf");
    EXPECT_EQ(ReadFile(SetDirectory + "body.cel"), "pixels") << c.file << " " << c.program;
    // A search from the end limited to position 0 is a starts-with test: the echoed command must
    // open the output, as ">7z " or ">lhasa ".
    EXPECT_EQ(ConsoleCaptured(StdOut).rfind(std::string(">") + c.program + " ", 0), 0u);
    // Without this the next round would find ZAROVE$0 taken, get a higher digit and miss the
    // expected path.
    RemoveTree(WorkDirectory);
  }
}

TEST_F(ArchiveTest, TwoArchivesShareOneDirectoryAndTheLaterOneWins) {
  WriteArchive(src_ + "a.lzh", Lzh0, {{"kiss.cnf", "one"}, {"a.cel", "A"}});
  WriteArchive(src_ + "b.zip", Zip, {{"kiss.cnf", "two"}, {"b.cel", "B"}});
  ASSERT_TRUE(Run({src_ + "a.lzh", src_ + "b.zip", "/a0"}));
  EXPECT_EQ(Names(WorkDirectory), (std::vector<std::string>{"a.cel", "b.cel", "kiss.cnf"}));
  EXPECT_EQ(ReadFile(SetDirectory + "kiss.cnf"), "two");
  EXPECT_EQ(CnfName, "kiss.cnf");
}

TEST_F(ArchiveTest, ArchivesInsideArchivesAreUnpackedAndRemoved) {
  // Built from the inside out: deep.LZH goes into middle.zip, which goes into outer.lzh, so a
  // single pass over the work directory cannot finish the job.
  std::vector<uint8_t> deep = MakeLzh({{"doll.cnf", "#\n"}, {"deep.cel", "D"}}, 2);
  std::vector<uint8_t> middle = MakeZip({{"deep.LZH", std::string(deep.begin(), deep.end())}});
  WriteArchive(src_ + "outer.lzh", Lzh0,
               {{"middle.zip", std::string(middle.begin(), middle.end())}, {"top.cel", "T"}});
  ASSERT_TRUE(Run({"/a0", src_ + "outer.lzh"}));
  EXPECT_EQ(Names(WorkDirectory), (std::vector<std::string>{"deep.cel", "doll.cnf", "top.cel"}));
  EXPECT_EQ(CnfName, "doll.cnf");
}

TEST_F(ArchiveTest, ShellCharactersInNamesAreOnlyNames) {
  std::string here = DosCurrentDirectory();
  // The archive is then named relative to src_, and a MARKER touched by a shell started here would
  // land there.
  ASSERT_EQ(DosChangeDirectory(src_), 0);
  std::string work = src_ + "tmp 'q' $HOME; touch MARKER1 #";
  DosMakeDirectory(work);
  SetEnv("TMP", work);
  std::vector<uint8_t> inner = MakeZip({{"kiss.cnf", "#\n"}});
  std::string archive = "it's \"$(touch MARKER2)\" `touch MARKER3`; touch MARKER4 &.lzh";
  WriteArchive(src_ + archive, Lzh0,
               {{"n; touch MARKER5 'x'.zip", std::string(inner.begin(), inner.end())}});
  // Kept in a variable so the directory is restored before ASSERT_TRUE can leave the test.
  bool ok = Run({"/a0", archive});
  DosChangeDirectory(here);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Names(WorkDirectory), std::vector<std::string>{"kiss.cnf"});
  EXPECT_EQ(CnfName, "kiss.cnf");
  // MARKER1 hides in TMP, 2 to 4 in the archive's name and 5 in the nested archive's name.
  for (const std::string& dir : {src_, work + "/", WorkDirectory + "/"})
    for (char n = '1'; n <= '5'; ++n) EXPECT_FALSE(DosExists(dir + "MARKER" + n)) << dir << n;
}

TEST_F(ArchiveTest, MembersWithPathsLandFlatInsideTheWorkDirectory) {
  const std::vector<ArchiveMember> members = {
      {"../up.cnf", "up"}, {"/abs.cel", "abs"}, {"a/../../deep.cel", "deep"}, {"sub/x.cel", "x"}};
  const struct {
    Kind kind;
    const char* option;
    const char* program;
  } cases[] = {
      {Lzh0, "/a0", "7z"}, {Lzh2, "/a0", "7z"}, {Zip, "/a0", "7z"}, {Lzh0, "/a1", "lhasa"}, {Lzh2, "/a1", "lhasa"}};
  for (const auto& c : cases) {
    if (!HaveProgram(c.program)) continue;
    ResetAll();
    std::string tmp = NewDir();
    SetEnv("TMP", tmp);
    std::string archive = src_ + (c.kind == Zip ? "paths.zip" : "paths.lzh");
    WriteArchive(archive, c.kind, members);
    ASSERT_TRUE(Run({c.option, archive}));
    EXPECT_EQ(Names(WorkDirectory),
              (std::vector<std::string>{"abs.cel", "deep.cel", "up.cnf", "x.cel"}))
        << c.program << " kind " << c.kind;
    EXPECT_EQ(Names(tmp), std::vector<std::string>{}) << "nothing beside the work directory";
    std::vector<DosDirEntry> dirs = DosFindFiles(tmp + "*.*", true);
    EXPECT_EQ(dirs.size(), 3u) << ". .. and ZAROVE$0 only";
  }
}

// The link bears the preferred name kiss.cnf, so a.cnf can be chosen only if links are dropped
// before the CNF is looked for.
TEST_F(ArchiveTest, LinksUnpackedFromAnArchiveAreDropped) {
  WriteArchive(src_ + "links.zip", Zip,
               {{"kiss.cnf", "/etc/passwd", true}, {"a.cnf", "#\n"}});
  ASSERT_TRUE(Run({"/a0", src_ + "links.zip"}));
  EXPECT_EQ(Names(WorkDirectory), std::vector<std::string>{"a.cnf"});
  EXPECT_EQ(CnfName, "a.cnf");
}

TEST_F(ArchiveTest, AnArchiveThatCannotBeDeletedIsUnpackedOnce) {
  // A name with a backslash, read as a path, named a file that could be
  // neither opened nor deleted; as one name inside the work directory it is
  // renamed there, unpacked once, and deleted.
  WorkDirectory = NewDir() + "ZAROVE$0";
  DosMakeDirectory(WorkDirectory);
  WriteFile(WorkDirectory + "/odd\\name.lzh", std::string("not an archive"));
  ArchiverIndex = 0;
  UnpackNestedArchives();
  std::string out = ConsoleCaptured(StdOut);
  // Each archiver command is echoed after a ">", so the count is the number of attempts.
  EXPECT_EQ(std::count(out.begin(), out.end(), '>'), 1) << out;
}

// An archiver that fails: what it printed stays off the terminal, and its
// last lines come with the message.
TEST_F(StartupTest, AFailingArchiversLastLinesComeWithTheMessage) {
  const std::string bin = NewDir(), tmp = NewDir(), src = NewDir();
  // Eight lines and status 2; the message keeps the last six, so it starts at "said 3" and "said
  // 2" must be missing.
  WriteFile(bin + "7z", "#!/bin/sh\nfor n in 1 2 3 4 5 6 7 8; do echo \"said $n\"; done\nexit 2\n");
  chmod((bin + "7z").c_str(), 0755);
  // The script comes first on PATH and so hides a real 7z; the substr drops the closing slash of
  // bin.
  SetEnv("PATH", bin.substr(0, bin.size() - 1) + ":/usr/bin:/bin");
  SetEnv("TMP", tmp);
  WriteFile(src + "doll.lzh", "not really");
  ConsoleCapture(true);
  std::fflush(stdout);
  // A child process writes to descriptor 1 itself, so the redirection is done there; the flush
  // before each dup2 keeps buffered text on the side it belongs to.
  const int saved = dup(1);
  const std::string out = tmp + "stdout";
  FILE* file = std::fopen(out.c_str(), "w");
  dup2(fileno(file), 1);
  Run({"/a0", src + "doll.lzh"});
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::fclose(file);
  const std::string message = ConsoleCaptured(StdErr);
  EXPECT_EQ(ReadFile(out), "") << "the archiver's own words reached the terminal";
  EXPECT_NE(message.find("7z could not unpack " + src + "doll.lzh (status 2):\nsaid 3\n"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("said 8\n"), std::string::npos) << message;
  EXPECT_EQ(message.find("said 2"), std::string::npos) << message;
  RemoveTree(WorkDirectory);
}

TEST(RemoveTreeTest, LinksAreDeletedNotFollowed) {
  std::string outside = MakeTempDir();
  WriteFile(outside + "keep.txt", std::string("keep"));
  std::string root = MakeTempDir() + "tree";
  DosMakeDirectory(root);
  DosMakeDirectory(root + "/sub");
  DosMakeDirectory(root + "/sub/.hidden");
  WriteFile(root + "/sub/.hidden/f", std::string("f"));
  WriteFile(root + "/a.cel", std::string("a"));
  // Links to a directory, to a file and to nothing: each must vanish itself while the files in
  // outside stay.
  ASSERT_EQ(symlink(outside.c_str(), (root + "/dirlink").c_str()), 0);
  ASSERT_EQ(symlink((outside + "keep.txt").c_str(), (root + "/sub/filelink").c_str()), 0);
  ASSERT_EQ(symlink("/nowhere", (root + "/dangling").c_str()), 0);
  RemoveTree(root);
  EXPECT_FALSE(DosExists(root));
  EXPECT_EQ(ReadFile(outside + "keep.txt"), "keep");

  // The argument itself may be a link; then the link goes and its target keeps its files.
  std::string link = MakeTempDir() + "link";
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  RemoveTree(link);
  EXPECT_FALSE(DosExists(link));
  EXPECT_EQ(ReadFile(outside + "keep.txt"), "keep");
}

}  // namespace
