// Archives built to hurt the machine they are unpacked on: a link that a
// later member of the same name would be written through, and archives of
// ten thousand members. Everything stays inside the work directory and the
// set is still found.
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
