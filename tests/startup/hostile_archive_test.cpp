// Archives built to hurt the machine they are unpacked on: a link that a
// later member of the same name would be written through, and archives of
// ten thousand members. Everything stays inside the work directory and the
// set is still found.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "setdata/setdata_internal.h"
#include "startup/archive_writers.h"
#include "startup/startup_fixture.h"

namespace {

class HostileArchiveTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    if (!HaveProgram("7z")) GTEST_SKIP() << "7z is not on PATH";
    tmp_ = NewDir();
    SetEnv("TMP", tmp_);
    src_ = NewDir();
  }
  void TearDown() override {
    if (!WorkDirectory.empty()) RemoveTree(WorkDirectory);
    StartupTest::TearDown();
  }
  std::vector<std::string> WorkNames() {
    std::vector<std::string> names;
    for (const DosDirEntry& e : DosFindFiles(WorkDirectory + "/*.*", false)) names.push_back(e.name);
    return names;
  }
  std::string tmp_, src_;
};

TEST_F(HostileArchiveTest, ALinkIsNeverWrittenThrough) {
  const std::string outside = NewDir();
  WriteFile(outside + "victim.txt", std::string("untouched"));
  WriteFile(src_ + "links.zip",
            MakeZip({{"kiss.cnf", "#0 a.cel\n"},
                     {"a.cel", outside + "victim.txt", true},
                     {"a.cel", "written through the link"},
                     {"b.cel", outside, true}}));
  ASSERT_TRUE(Run({"/a0", src_ + "links.zip"}));
  EXPECT_EQ(ReadFile(outside + "victim.txt"), "untouched");
  EXPECT_EQ(DosFindFiles(outside + "*.*", false).size(), 1u) << "nothing new outside";
  for (const std::string& name : WorkNames())
    EXPECT_FALSE(DosIsSymbolicLink(WorkDirectory + "/" + name)) << name;
  EXPECT_EQ(CnfName, "kiss.cnf");
}

// Archives made on DOS write their paths with backslashes. The LZH
// archivers take them as separators; 7z keeps them in ZIP member names,
// where they are one name inside the work directory. Nothing outside is
// touched either way: not a file where "..\..\" would lead (removing the
// work directory deleted it), not an archive there (the search for archives
// inside the archive unpacked and deleted it), not a link there (dropping
// the links an archive brought deleted it). A Windows name "KISS\BODY.CEL"
// becomes BODY.CEL, and the work directory goes at the end.
TEST_F(HostileArchiveTest, DosPathsInMemberNamesStayInside) {
  std::vector<uint8_t> outsideArchive = MakeLzh({{"outside.cel", "from outside"}}, 0);
  const std::vector<ArchiveMember> members = {
      {"..\\..\\up.cel", "up"}, {"..\\..\\nest.lzh", "not an archive"}, {"..\\..\\link.cel", "link"}, {"C:\\abs.cel", "abs"}, {"\\root.cel", "root"}, {"KISS\\BODY.CEL", "body"}, {"kiss.cnf", "#\n"}};
  const struct {
    int level;
    const char* option;
    const char* program;
  } cases[] = {
      {-1, "/a0", "7z"}, {0, "/a0", "7z"}, {2, "/a0", "7z"}, {0, "/a1", "lhasa"}, {2, "/a1", "lhasa"}};
  for (const auto& c : cases) {
    if (!HaveProgram(c.program)) continue;
    SCOPED_TRACE(std::string(c.program) + " level " + std::to_string(c.level));
    ResetAll();
    ConsoleCapture(true);
    // Where "..\..\" leads from the work directory: two levels above it.
    const std::string above = NewDir() + "a/";
    const std::string tmp = above + "b/";
    DosMakeDirectory(above);
    DosMakeDirectory(tmp);
    SetEnv("TMP", tmp);
    WriteFile(above + "up.cel", std::string("victim"));
    WriteFile(above + "nest.lzh", outsideArchive);
    WriteFile(above + "target", std::string("linked"));
    ASSERT_EQ(symlink((above + "target").c_str(), (above + "link.cel").c_str()), 0);
    const std::string archive = src_ + (c.level < 0 ? "dos.zip" : "dos.lzh");
    WriteFile(archive, c.level < 0 ? MakeZip(members) : MakeLzh(members, c.level));
    ASSERT_TRUE(Run({c.option, archive}));
    EXPECT_EQ(CnfName, "kiss.cnf");
    const std::vector<std::string> names = WorkNames();
    for (const std::string& name : names) EXPECT_EQ(name.find('\\'), std::string::npos) << name;
    EXPECT_EQ(ReadFile(DosHostPath(SetDirectory + "body.cel")), "body");
    EXPECT_FALSE(DosExists(SetDirectory + "outside.cel"));
    const std::string work = WorkDirectory;
    for (int removed = 0; removed < 2; ++removed) {
      SCOPED_TRACE(removed ? "after the removal" : "after the run");
      // Nothing beside the work directory, nor in the two directories above
      // but what stood there, as it was.
      EXPECT_EQ(DosFindFiles(tmp + "*.*", false).size(), 0u);
      EXPECT_EQ(ReadFile(above + "up.cel"), "victim");
      EXPECT_EQ(ReadFile(above + "nest.lzh"),
                std::string(outsideArchive.begin(), outsideArchive.end()));
      EXPECT_TRUE(DosIsSymbolicLink(above + "link.cel"));
      EXPECT_EQ(DosFindFiles(above + "*.*", false).size(), 4u);
      EXPECT_EQ(DosFindFiles(above + "../*.*", false).size(), 0u);
      EXPECT_FALSE(DosExists("/abs.cel"));
      EXPECT_FALSE(DosExists("/root.cel"));
      RemoveTree(work);
    }
    EXPECT_FALSE(DosExists(work));
  }
}

TEST_F(HostileArchiveTest, TenThousandMembers) {
  std::vector<ArchiveMember> members = {{"kiss.cnf", "#0 m00000.cel\n#1 m09999.cel\n"}};
  for (int i = 0; i < 10000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%05d.cel", i);
    members.push_back({name, std::string(4, char(i))});
  }
  const struct {
    const char* file;
    const char* option;
    const char* program;
    int level;
  } cases[] = {
      {"many.zip", "/a0", "7z", -1}, {"many.lzh", "/a0", "7z", 2}, {"many.lzh", "/a1", "lhasa", 0}};
  for (const auto& c : cases) {
    if (!HaveProgram(c.program)) continue;
    SCOPED_TRACE(std::string(c.program) + " " + c.file);
    ResetAll();
    ConsoleCapture(true);
    SetEnv("TMP", NewDir());
    WriteFile(src_ + c.file, c.level < 0 ? MakeZip(members) : MakeLzh(members, c.level));
    ASSERT_TRUE(Run({c.option, src_ + c.file}));
    EXPECT_EQ(WorkNames().size(), 10001u);
    EXPECT_EQ(CnfName, "kiss.cnf");
    EXPECT_EQ(ReadFile(SetDirectory + "m09999.cel"), std::string(4, char(9999 & 0xFF)));
    // Every cel file of the directory gets its row for sharing.
    EXPECT_EQ(CountCelFiles(), 0);
    EXPECT_EQ(CelFileCapacity, 10000);
    RemoveTree(WorkDirectory);
  }
}
void MakeOld(const std::string& path) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 120;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Ten work directories left by viewers that were killed must not stop the
// next archive. One whose lock can be taken and that nobody changed for a
// minute is emptied and used; one that is locked (its viewer lives), one
// made a moment ago, a link and another user's are passed over as they are.
TEST_F(HostileArchiveTest, WorkDirectoriesLeftBehindAreTakenOver) {
  const std::string outside = NewDir();
  WriteFile(outside + "keep.cel", std::string("outside"));
  for (char n = '0'; n <= '9'; ++n) {
    const std::string dir = tmp_ + "ZAROVE$" + n;
    if (n == '2') {
      ASSERT_EQ(symlink(outside.c_str(), dir.c_str()), 0);
      continue;
    }
    DosMakeDirectory(dir);
    WriteFile(dir + "/left.cel", std::string(1, n));
    if (n != '1') MakeOld(dir);
  }
  const int held = open((tmp_ + "ZAROVE$0").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((tmp_ + "ZAROVE$3").c_str(), 65534, 65534), 0);
  }

  WriteFile(src_ + "set.zip", MakeZip({{"kiss.cnf", "#\n"}}));
  ASSERT_TRUE(Run({"/a0", src_ + "set.zip"}));
  const char taken = root ? '4' : '3';
  EXPECT_EQ(WorkDirectory, tmp_ + "ZAROVE$" + taken);
  EXPECT_EQ(WorkNames(), std::vector<std::string>{"kiss.cnf"}) << "emptied before it is used";
  EXPECT_EQ(CnfName, "kiss.cnf");
  for (char n = '0'; n <= '9'; ++n) {
    if (n == taken) continue;
    const std::string dir = tmp_ + "ZAROVE$" + n;
    EXPECT_EQ(ReadFile(dir + (n == '2' ? "/keep.cel" : "/left.cel")),
              n == '2' ? "outside" : std::string(1, n))
        << dir;
  }
  EXPECT_TRUE(DosIsSymbolicLink(tmp_ + "ZAROVE$2"));
  close(held);
}

// Unpacking has budgets: archives inside the archives are unpacked up to a
// count, and an archiver is stopped once the work directory holds more than
// a size. What was unpacked is used, and the user is told.
TEST_F(HostileArchiveTest, BudgetsBoundUnpacking) {
  const struct {
    const char* option;
    int inner, unpacked;
  } nests[] = {{"", 258, 256}, {"/nest=3", 5, 3}};
  for (const auto& c : nests) {
    SCOPED_TRACE(c.option);
    ResetAll();
    ConsoleCapture(true);
    SetEnv("TMP", NewDir());
    std::vector<ArchiveMember> members = {{"kiss.cnf", "#\n"}};
    for (int i = 0; i < c.inner; ++i) {
      const std::string number = std::to_string(1000 + i).substr(1);
      std::vector<uint8_t> inner = MakeZip({{"c" + number + ".cel", "cel"}});
      members.push_back({"in" + number + ".zip", std::string(inner.begin(), inner.end())});
    }
    WriteFile(src_ + "nested.zip", MakeZip(members));
    std::vector<std::string> args = {"/a0", src_ + "nested.zip"};
    if (*c.option) args.push_back(c.option);
    ASSERT_TRUE(Run(args));
    EXPECT_EQ(CnfName, "kiss.cnf");
    EXPECT_EQ(int(DosFindFiles(WorkDirectory + "/*.cel", false).size()), c.unpacked);
    const std::string err = ConsoleCaptured(StdErr);
    EXPECT_NE(err.find("More than " + std::to_string(c.unpacked) + " archives"), std::string::npos)
        << err;
    EXPECT_NE(err.find("/nest="), std::string::npos) << err;
    RemoveTree(WorkDirectory);
  }

  // 300 MB of zeros in a few hundred kilobytes, after the CNF.
  ResetAll();
  ConsoleCapture(true);
  SetEnv("TMP", NewDir());
  WriteFile(src_ + "kiss.cnf", std::string("#\n"));
  const std::string make = "cd '" + src_ + "' && 7z a -tzip -bd big.zip kiss.cnf > /dev/null && " +
                           "head -c 300M /dev/zero | 7z a -tzip -mx=1 -bd -sizero.cel big.zip > /dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  ASSERT_TRUE(Run({"/a0", "/unpack=1", src_ + "big.zip"}));
  EXPECT_EQ(CnfName, "kiss.cnf");
  struct stat st;
  const bool partial = stat((WorkDirectory + "/zero.cel").c_str(), &st) != 0 || st.st_size < (150 << 20);
  EXPECT_TRUE(partial) << "the archiver was not stopped";
  const std::string err = ConsoleCaptured(StdErr);
  EXPECT_NE(err.find("more than 1 MB"), std::string::npos) << err;
  EXPECT_NE(err.find("/unpack="), std::string::npos) << err;
}
}  // namespace

namespace {
// A member stored with the directory method that carries a file's bytes:
// the outside archiver makes an empty directory of it (7z) or nothing
// (lhasa); the bytes are taken from the archive itself, under the name's
// last component, inside the work directory, never over anything there.
TEST_F(HostileArchiveTest, DirectoryMembersCarryingData) {
  const std::string cnf = "(100,80)\n#0 a.cel\n" + std::string(6800, ';') + "\n";
  const std::string outside = NewDir();
  const struct {
    const char* program;
    const char* option;
    int level;
  } archivers[] = {{"7z", "/a0", 0}, {"7z", "/a0", 2}, {"lhasa", "/a1", 0}, {"lhasa", "/a1", 2}};
  for (const auto& a : archivers) {
    if (!HaveProgram(a.program)) continue;
    SCOPED_TRACE(std::string(a.program) + " level " + std::to_string(a.level));
    ArchiveMember member{"KISS.CNF", cnf};
    member.directoryMethod = true;
    ArchiveMember escape{"..\\..\\" + outside.substr(1) + "EVIL.CEL", "far"};
    escape.directoryMethod = true;
    ArchiveMember claims{"big.kcf", "only this"};
    claims.directoryMethod = true;
    claims.sizeField = 0x7FFFFFF0;  // far more than the archive holds
    ResetAll();
    ConsoleCapture(true);
    SetEnv("TMP", NewDir());
    WriteFile(src_ + "lhd.lzh", MakeLzh({member, escape, {"a.cel", "cel"}, claims}, a.level));
    ASSERT_TRUE(Run({a.option, src_ + "lhd.lzh"}));
    EXPECT_TRUE(DosSameName(CnfName, "KISS.CNF")) << CnfName;
    EXPECT_EQ(ReadFile(WorkDirectory + "/KISS.CNF"), cnf) << "the member's bytes, all of them";
    EXPECT_EQ(ReadFile(WorkDirectory + "/EVIL.CEL"), "far") << "the last component, inside";
    EXPECT_EQ(DosFindFiles(outside + "*.*", false).size(), 0u);
    const std::string big = ReadFile(WorkDirectory + "/big.kcf");
    EXPECT_LE(big.size(), std::string("only this").size() + 1) << "never more than the archive holds";
    RemoveTree(WorkDirectory);
  }
}

// A file already standing under the member's name stays as it is; a link
// there is never written through.
TEST_F(HostileArchiveTest, DirectoryMemberNeverReplacesAFile) {
  ArchiveMember member{"kiss.cnf", "#0 from the directory member\n"};
  member.directoryMethod = true;
  const std::vector<uint8_t> archive = MakeLzh({member}, 2);
  WriteFile(src_ + "lhd.lzh", archive);
  const std::string work = NewDir();
  WorkDirectory = work.substr(0, work.size() - 1);
  WriteFile(work + "kiss.cnf", std::string("mine\n"));
  EXPECT_EQ(RecoverDirectoryMembers(src_ + "lhd.lzh"), 0);
  EXPECT_EQ(ReadFile(work + "kiss.cnf"), "mine\n");
  DosDeleteFile(work + "kiss.cnf");
  const std::string target = NewDir() + "target.txt";
  WriteFile(target, std::string("untouched"));
  ASSERT_EQ(symlink(target.c_str(), (work + "kiss.cnf").c_str()), 0);
  EXPECT_EQ(RecoverDirectoryMembers(src_ + "lhd.lzh"), 0);
  EXPECT_EQ(ReadFile(target), "untouched");
  DosDeleteFile(work + "kiss.cnf");
  EXPECT_EQ(RecoverDirectoryMembers(src_ + "lhd.lzh"), 1);
  EXPECT_EQ(ReadFile(work + "kiss.cnf"), "#0 from the directory member\n");
  WorkDirectory.clear();
}

// The header walk on archives cut short or lying about their sizes: every
// member it reports lies inside the bytes it was given.
TEST(LzhHeaders, MembersStayInsideTheArchive) {
  ArchiveMember dir{"dir/KISS.CNF", std::string(300, 'c')};
  dir.directoryMethod = true;
  for (int level : {0, 2}) {
    const std::vector<uint8_t> whole =
        MakeLzh({{"a.cel", "0123456789"}, dir, {"b.cel", "xyz"}}, level);
    const std::vector<LzhMember> all = WalkLzhHeaders(whole.data(), whole.size());
    ASSERT_EQ(all.size(), 3u) << level;
    EXPECT_EQ(all[1].name, level == 0 ? "dir/KISS.CNF" : "KISS.CNF");
    EXPECT_TRUE(all[1].directoryMethod);
    EXPECT_EQ(all[1].dataBytes, 300u);
    EXPECT_EQ(std::string(whole.begin() + long(all[1].dataOffset),
                          whole.begin() + long(all[1].dataOffset + 300)),
              std::string(300, 'c'));
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      for (const LzhMember& m : WalkLzhHeaders(whole.data(), cut))
        ASSERT_LE(m.dataOffset + m.dataBytes, cut) << "level " << level << " cut " << cut;
    }
  }
}
}  // namespace
