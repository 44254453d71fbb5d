// The doll sets from the internet that sit beside the project, when they are
// there: each must unpack through 7z into a set whose CNF is found.
#include <string>

#include "startup/startup_fixture.h"

namespace {

using RealSetsTest = StartupTest;

TEST_F(RealSetsTest, EachArchiveUnpacksThrough7zAndHasACnf) {
  if (std::string why = RealSetsMissing(); !why.empty()) GTEST_SKIP() << why;
  std::string sets = KissSetsDir();
  for (const char* archive : {"sk_kimux.lzh", "kayla.lzh", "aurora.lzh", "frkismi4.lzh"}) {
    ResetAll();
    ConsoleCapture(true);
    SetEnv("TMP", NewDir());
    ASSERT_TRUE(Run({"/a0", sets + "/" + archive})) << archive;
    EXPECT_FALSE(CnfName.empty()) << archive;
    EXPECT_TRUE(DosFileExists(SetDirectory + CnfName)) << archive << ": " << CnfName;
    EXPECT_FALSE(DosFindFiles(SetDirectory + "*.cel", false).empty()) << archive;
    RemoveTree(WorkDirectory);
  }
}

}  // namespace
