// Archives built to hurt the machine they are unpacked on: a link that a
// later member of the same name would be written through, and archives of
// ten thousand members. Everything stays inside the work directory and the
// set is still found.
#include <unistd.h>

#include <string>
#include <vector>

#include "setdata/readers.h"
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

// Archives made on DOS write their paths with backslashes.
TEST_F(HostileArchiveTest, DosPathsInMemberNamesStayInside) {
  const std::vector<ArchiveMember> members = {
      {"..\\..\\up.cel", "up"}, {"C:\\abs.cel", "abs"}, {"\\root.cel", "root"}, {"kiss.cnf", "#\n"}};
  const struct { int level; const char* option; const char* program; } cases[] = {
      {0, "/a0", "7z"}, {2, "/a0", "7z"}, {0, "/a1", "lhasa"}, {2, "/a1", "lhasa"}};
  for (const auto& c : cases) {
    if (!HaveProgram(c.program)) continue;
    SCOPED_TRACE(std::string(c.program) + " level " + std::to_string(c.level));
    ResetAll();
    ConsoleCapture(true);
    const std::string tmp = NewDir() + "a/b/";
    DosMakeDirectory(tmp.substr(0, tmp.size() - 3));
    DosMakeDirectory(tmp);
    SetEnv("TMP", tmp);
    WriteFile(src_ + "dos.lzh", MakeLzh(members, c.level));
    ASSERT_TRUE(Run({c.option, src_ + "dos.lzh"}));
    EXPECT_EQ(CnfName, "kiss.cnf");
    // Nothing beside the work directory, nor in the two directories above.
    EXPECT_EQ(DosFindFiles(tmp + "*.*", false).size(), 0u);
    EXPECT_EQ(DosFindFiles(tmp + "../*.*", false).size(), 0u);
    EXPECT_EQ(DosFindFiles(tmp + "../../*.*", false).size(), 0u);
    EXPECT_FALSE(DosExists("/abs.cel"));
    EXPECT_FALSE(DosExists("/root.cel"));
    RemoveTree(WorkDirectory);
  }
}

TEST_F(HostileArchiveTest, TenThousandMembers) {
  std::vector<ArchiveMember> members = {{"kiss.cnf", "#0 m00000.cel\n#1 m09999.cel\n"}};
  for (int i = 0; i < 10000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%05d.cel", i);
    members.push_back({name, std::string(4, char(i))});
  }
  const struct { const char* file; const char* option; const char* program; int level; } cases[] = {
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
    claims.sizeField = 0x7FFFFFF0;   // far more than the archive holds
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
