/*
 * Checks how arguments, environment and directory contents decide which CNF is used, where the
 * set's files are read and where the work directory is made. Tests fill the globals and call
 * LocateCnf or ArchiverCommandLine, or hand an argument list to Run, then read the globals and the
 * captured console. The tables that call Run or LocateCnf use ResetAll before each round, since
 * results live in globals. Archives are not really unpacked here: /bin/true stands in for the
 * command interpreter.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "startup/startup_fixture.h"
#include "setdata/messages.h"

namespace {

using LocateTest = StartupTest;

struct LocateCase {
  std::vector<std::string> files;
  std::string named;     // CnfName before LocateCnf
  std::string expected;  // name + extension after it
};

TEST_F(LocateTest, LocateCnfFindsTheSetsCnf) {
  // Without a name, kiss.cnf wins in whatever letter case; with a wildcard, the first match in
  // directory order does. That order ignores case: d* gives doll1.cnf before Doll2.CNF. A found
  // extension comes back in lower case, as DOLL.cnf from DOLL.CNF.
  const LocateCase cases[] = {
      {{"a.cnf", "kiss.cnf"}, "", "kiss.cnf"},
      {{"KISS.CNF", "a.cnf"}, "", "kiss.cnf"},
      {{"b.cnf", "A.cnf"}, "", "A.cnf"},  // first in directory order
      {{"readme.txt"}, "", ""},
      {{}, "", ""},
      {{"a.cnf", "kiss.cnf"}, "*.cnf", "a.cnf"},  // kiss.cnf not preferred
      {{"b.cnf", "a.cnf"}, "*.*", "a.cnf"},
      {{"DOLL.CNF"}, "DOLL", "DOLL.cnf"},
      {{"a.cnf", "kiss.cnf"}, ".cnf", "kiss.cnf"},
      {{"b.cnf", "a.cnf"}, ".cnf", "a.cnf"},
      {{"x.txt"}, ".cnf", ".cnf"},  // nothing found: the name stays empty
      {{"Doll2.CNF", "doll1.cnf"}, "d*", "doll1.cnf"},
      {{"x.cnf"}, "zz?.cnf", "zz?.cnf"},  // no match: stays as given
      {{"kiss.cnf"}, "other.cnf", "other.cnf"},
      {{"a very.long set-name.cnf"}, "", "a very.long set-name.cnf"},
  };
  for (const LocateCase& c : cases) {
    ResetAll();
    SetDirectory = NewDir();
    for (const auto& f : c.files) WriteFile(SetDirectory + f, std::string("#\n"));
    CnfName = c.named;
    std::string name, extension;
    LocateCnf(name, extension);
    EXPECT_EQ(name + extension, c.expected) << "named '" << c.named << "'";
  }
}

TEST_F(LocateTest, FileArgumentsGiveTheSetDirectoryAndCnf) {
  std::string dir = NewDir();
  WriteFile(dir + "kiss.cnf", std::string("#\n"));
  WriteFile(dir + "Other.CNF", std::string("#\n"));
  std::string other = NewDir();
  WriteFile(other + "x.cnf", std::string("#\n"));

  // A CNF named in full keeps its spelling, Other.CNF, and a directory given without its closing
  // slash comes back with one.
  const struct {
    std::vector<std::string> args;
    std::string directory, cnf;
  } cases[] = {
      {{dir}, dir, "kiss.cnf"},  // a directory names the set
      {{dir.substr(0, dir.size() - 1)}, dir, "kiss.cnf"},
      {{dir + "Other.CNF"}, dir, "Other.CNF"},
      {{dir + "Other.CNF", other + "x.cnf"}, dir, "x.cnf"},  // the first directory stays
  };
  for (const auto& c : cases) {
    ResetAll();
    EXPECT_TRUE(Run(c.args)) << c.args[0];
    EXPECT_EQ(SetDirectory, c.directory) << c.args[0];
    EXPECT_EQ(CnfName, c.cnf) << c.args[0];
  }

  // Relative names, as typed at the prompt in the set's directory.
  std::string here = DosCurrentDirectory();
  ASSERT_EQ(DosChangeDirectory(dir), 0);
  WriteFile(dir + "DOLL.cnf", std::string("#\n"));
  ResetAll();
  // The missing extension is filled in, and an empty SetDirectory stands for the current
  // directory.
  EXPECT_TRUE(Run({"DOLL"}));
  EXPECT_EQ(SetDirectory, "");
  EXPECT_EQ(CnfName, "DOLL.cnf");
  ResetAll();
  // The directory also holds kiss.cnf and Other.CNF; a pattern takes the first in order, with no
  // preference for kiss.cnf.
  EXPECT_TRUE(Run({"*.cnf"}));
  EXPECT_EQ(CnfName, "DOLL.cnf");
  // The current directory belongs to the whole process, so later tests would otherwise start in
  // dir.
  DosChangeDirectory(here);
}

// The work directory is made before the archiver runs; with /bin/true as the
// command interpreter nothing is unpacked and no archiver is needed, so the
// archive only has to be there.
class WorkDirectoryTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    SetEnv("COMSPEC", "/bin/true");
    archive_ = NewDir() + "doll.lzh";
    WriteFile(archive_, std::string());
  }
  std::string archive_;
};

TEST_F(WorkDirectoryTest, TakenNamesAreSkipped) {
  std::string tmp = NewDir();
  SetEnv("TMP", tmp);
  // A directory and a plain file both count as taken, so the digit goes from 0 to 2.
  DosMakeDirectory(tmp + "ZAROVE$0");
  WriteFile(tmp + "ZAROVE$1", std::string("a file takes the name too"));
  ASSERT_TRUE(Run({"/a0", archive_}));
  EXPECT_EQ(WorkDirectory, tmp + "ZAROVE$2");
  EXPECT_EQ(SetDirectory, tmp + "ZAROVE$2/");
  struct stat st;
  ASSERT_EQ(stat((tmp + "ZAROVE$2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Owner only, so that other users of a shared temporary directory cannot enter.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(WorkDirectoryTest, AfterNineRaisesTheLastNameIsTriedAndFailsCleanly) {
  std::string tmp = NewDir();
  SetEnv("TMP", tmp);
  // Ten fresh directories use up the digits 0 to 9; the message then names the last one tried.
  for (char c = '0'; c <= '9'; ++c) DosMakeDirectory(tmp + "ZAROVE$" + c);
  EXPECT_FALSE(Run({"/a0", archive_}));
  EXPECT_EQ(StopStatus, 1);
  EXPECT_EQ(ConsoleCaptured(StdErr),
            std::string(Message(MsgTemporaryDirectory)) + "'" + tmp + "ZAROVE$9'");
}

TEST_F(WorkDirectoryTest, PrefixComesFromOptionWThenTmpTempTmpdir) {
  std::string a = NewDir(), b = NewDir(), c = NewDir(), w = NewDir();
  const struct {
    const char *tmp, *temp, *tmpdir;
    std::string option;
    std::string expected;
  } cases[] = {
      {"a", "b", "c", "", a},
      {"", "b", "c", "", b},  // an empty variable counts as unset
      {nullptr, nullptr, "c", "", c},
      {"a", nullptr, nullptr, "/w" + w, w},  // ends in "/"
      {"a", nullptr, nullptr, "/w" + w.substr(0, w.size() - 1), w},
  };
  // Turns a row's letter into its directory. A nullptr gives nullopt, no value at all, while ""
  // gives an empty string, two cases the table keeps apart.
  auto pick = [&](const char* v) -> std::optional<std::string> {
    if (!v) return std::nullopt;
    if (*v == 'a') return a;
    if (*v == 'b') return b;
    if (*v == 'c') return c;
    return std::string();
  };
  for (const auto& row : cases) {
    ResetAll();
    SetEnv("TMP", pick(row.tmp));
    SetEnv("TEMP", pick(row.temp));
    SetEnv("TMPDIR", pick(row.tmpdir));
    std::vector<std::string> args = {"/a0", archive_};
    if (!row.option.empty()) args.insert(args.begin(), row.option);
    ASSERT_TRUE(Run(args));
    EXPECT_EQ(WorkDirectory, row.expected + "ZAROVE$0");
    // The last two rows share w: left standing, ZAROVE$0 would push the fifth row to ZAROVE$1.
    RemoveTree(WorkDirectory);
  }
}

TEST_F(WorkDirectoryTest, NoArchiverOnPathStopsWithStatusOne) {
  SetEnv("TMP", NewDir());
  // An empty directory as PATH hides every archiver; the work directory is made before the search,
  // hence the check below that it exists.
  SetEnv("PATH", NewDir());
  EXPECT_FALSE(Run({archive_}));
  EXPECT_EQ(StopStatus, 1);
  EXPECT_EQ(ConsoleCaptured(StdErr), Message(MsgNoArchiver));
  EXPECT_TRUE(DosDirectoryExists(WorkDirectory)) << "made, and removed at exit";

  // Option A names a row without looking for it.
  ResetAll();
  ConsoleCapture(true);
  // Row 2 is lha; /bin/true answers for it, so Run succeeds although PATH leads to an empty
  // directory.
  EXPECT_TRUE(Run({"/a2", archive_}));
  EXPECT_EQ(ConsoleCaptured(StdOut).rfind(">lha ", 0), 0u);
}

// A dressing saved from an archive lies beside it; named by a path of its
// own, it is read from there while the set's files come from the archive.
TEST_F(WorkDirectoryTest, ACnfNamedByAPathThatExistsIsReadFromThere) {
  const std::string here = NewDir();
  WriteFile(here + "kiss.cnf", std::string("#\n"));
  const std::string other = NewDir();
  WriteFile(other + "x.cnf", std::string("#\n"));
  const std::string start = DosCurrentDirectory();
  ASSERT_EQ(DosChangeDirectory(here), 0);
  // "@A" stands for archive_ and "@W" for WorkDirectory, which is known only after Run; with
  // archive true the directory column is not read.
  const struct {
    std::vector<std::string> args;
    bool archive;
    std::string directory, path;
  } cases[] = {
      {{"./kiss.cnf", "@A"}, true, "", "./kiss.cnf"},
      {{"@A", here + "kiss.cnf"}, true, "", here + "kiss.cnf"},
      {{"kiss.cnf", "@A"}, true, "", "@W/kiss.cnf"},               // no path: inside the archive
      {{here + "nothere.cnf", "@A"}, true, "", "@W/nothere.cnf"},  // not there: inside too
      {{here + "kiss.cnf"}, false, here, here + "kiss.cnf"},
      {{here, other + "x.cnf"}, false, here, other + "x.cnf"},
      {{here, other + "x.cnf", here}, false, here, here + "kiss.cnf"},  // the last names the set
  };
  for (const auto& c : cases) {
    ResetAll();
    SetEnv("TMP", NewDir());
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "@A") a = archive_;
    EXPECT_TRUE(Run(args)) << args[0];
    std::string path = c.path;
    if (path.rfind("@W", 0) == 0) path = WorkDirectory + path.substr(2);
    EXPECT_EQ(CnfPath(), path) << args[0];
    EXPECT_EQ(SetDirectory, c.archive ? WorkDirectory + "/" : c.directory) << args[0];
  }
  DosChangeDirectory(start);
}

TEST_F(WorkDirectoryTest, ArchiverCommandLines) {
  SetEnv("TMP", NewDir());
  WorkDirectory = "/t/ZAROVE$0";
  // Options replace a default inside one quoted word. For 7z that is bd after the dash, so "bb0
  // -x" gives '-bb0 -x' and not two arguments; for the other two rows it is qfi between e and w=,
  // so "fi" gives efiw=.
  const struct {
    uint8_t row;
    const char* options;
    std::string line;
  } cases[] = {
      {0, "", "7z e -y '-o/t/ZAROVE$0' '-bd' 'doll.lzh'"},
      {1, "", "lhasa 'eqfiw=/t/ZAROVE$0' 'doll.lzh'"},
      {2, "", "lha 'eqfiw=/t/ZAROVE$0' 'doll.lzh'"},
      {0, "bb0 -x", "7z e -y '-o/t/ZAROVE$0' '-bb0 -x' 'doll.lzh'"},
      {2, "fi", "lha 'efiw=/t/ZAROVE$0' 'doll.lzh'"},
  };
  for (const auto& c : cases) {
    ArchiverIndex = c.row;
    ArchiverOptions = c.options;
    EXPECT_EQ(ArchiverCommandLine("doll.lzh"), c.line);
  }
  ArchiverIndex = 0;
  ArchiverOptions.clear();
  // The added "./" names the same file but keeps the argument from starting with "@".
  EXPECT_EQ(ArchiverCommandLine("@list.zip"), "7z e -y '-o/t/ZAROVE$0' '-bd' './@list.zip'")
      << "not taken for 7z's list file";
}

}  // namespace
