// The scripts of real doll sets, compiled by the readers' passes and run for
// a while: nothing may be reported as broken and nothing may run astray.
#include <cstdlib>
#include <string>

#include "display/display.h"
#include "fkiss_fixture.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "setdata/readers.h"
#include "setdata/setdata.h"
#include "support/test_support.h"

namespace {

struct ScriptSet {
  const char* archive;
  const char* cnf;
};

const ScriptSet ScriptSetTable[] = {
    {"kayla.lzh", "kayla.cnf"},
    {"aurora.lzh", "AURORA.CNF"},
    {"frkismi4.lzh", "frkismi.cnf"},
};

class RealScriptsTest : public FkissTest {};

TEST_F(RealScriptsTest, CompileAndRun) {
  std::string sets = KissSetsDir();
  if (sets.empty() || !DosFileExists("/usr/bin/7z")) GTEST_SKIP() << "no real sets or no 7z";
  for (const ScriptSet& set : ScriptSetTable) {
    SCOPED_TRACE(set.archive);
    FkissRelease();
    ResetAll();
    std::string work = MakeTempDir();
    std::string command = "7z e -y -o" + work + " " + sets + "/" + set.archive + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    SetDirectory = work;
    CnfName = set.cnf;
    ASSERT_EQ(EmsDetect(), 0);
    StoreHandle = EmsAllocate(1);
    ASSERT_EQ(CountCelFiles(), 0);
    ASSERT_EQ(CountingPass(), 0);
    ASSERT_TRUE(TopUpScratchBuffers());
    ASSERT_EQ(ParsePass(), 0);
    std::string out = Out();
    std::string err = Err();
    printf("%s: %u bytes, highest %u\n%s\n%s\n", set.archive, MacroSpaceCount, HighestTimer, out.c_str(), err.c_str());
    ASSERT_TRUE(ModeFlags & ModeFkiss);
    RaiseEvent(EventInitialize, 0);
    RaiseEvent(EventBegin, 0);
    RaiseEvent(EventSet, 0);
    RaiseEvent(EventCol, 0);
    for (int j = 1; j < CelCount; ++j)
      for (uint16_t code = EventPress; code <= EventUnfix; ++code) RaiseEvent(code, uint16_t(j));
    for (int turn = 0; turn < 2000; ++turn) {
      TickCount = uint16_t(TickCount + 10);
      AdvanceTimers();
    }
    out = Out();
    printf("%s\n", out.substr(0, 2000).c_str());
    EXPECT_EQ(out.find("MacroError"), std::string::npos);
  }
}

}  // namespace
