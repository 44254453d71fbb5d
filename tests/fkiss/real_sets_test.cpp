// The scripts of real doll sets, compiled by the readers' passes and run:
// every reference must resolve, and the lists must do what the sets mean.
// Skipped where the sets or 7z are absent.
#include <cstdlib>
#include <string>

#include "fkiss_fixture.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "display/display.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"
#include "support/test_support.h"

namespace {

class RealScriptsTest : public FkissTest {
 protected:
  // Unpacks the archive and runs the readers' passes, which compile the
  // script; false when it cannot be unpacked. The caller has checked that
  // the sets and 7z are there.
  bool Load(const char* archive, const char* cnf) {
    std::string sets = KissSetsDir();
    FkissRelease();
    ResetAll();
    WatchRedraws();
    ModeFlags &= uint16_t(~ModeWavInternal);
    ConsoleCapture(true);
    std::string work = MakeTempDir();
    std::string command = "7z e -y -o" + work + " " + sets + "/" + archive + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    SetDirectory = work;
    CnfName = cnf;
    EXPECT_EQ(EmsDetect(), 0);
    StoreHandle = EmsAllocate(1);
    EXPECT_EQ(CountCelFiles(), 0);
    EXPECT_EQ(CountingPass(), 0);
    EXPECT_TRUE(TopUpScratchBuffers());
    EXPECT_EQ(ParsePass(), 0);
    Err();
    return true;
  }
  int CelNamed(const std::string& name) {
    for (int j = 1; j < CelCount; ++j)
      if (CelFileTable[CelTable[j].fileEntry].name == name) return j;
    return -1;
  }
};

TEST_F(RealScriptsTest, ReferencesResolve) {
  const char* sets[][2] = {
      {"kayla.lzh", "kayla.cnf"}, {"aurora.lzh", "AURORA.CNF"}, {"frkismi4.lzh", "frkismi.cnf"}};
  if (std::string why = RealSetsMissing(); !why.empty()) GTEST_SKIP() << why;
  for (auto& set : sets) {
    SCOPED_TRACE(set[0]);
    ASSERT_TRUE(Load(set[0], set[1]));
    EXPECT_TRUE(ModeFlags & ModeFkiss);
    EXPECT_EQ(Out(), "Using fkiss commands\n");
  }
}

TEST_F(RealScriptsTest, AuroraBlinks) {
  if (std::string why = RealSetsMissing(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(Load("aurora.lzh", "AURORA.CNF"));
  int blink = CelNamed("BLINK.CEL");
  ASSERT_GT(blink, 0);
  uint16_t shown = CelTable[blink].sets;
  ASSERT_NE(shown, 0);
  RaiseEvent(EventInitialize, 0);
  RaiseEvent(EventBegin, 0);
  CelTable[blink].sets = 0;
  struct Step {
    uint16_t ms;
    bool mapped;
  } steps[] = {{2999, false}, {1, true}, {149, true}, {1, false}, {6499, false}, {1, true}};
  for (const Step& s : steps) {
    TickCount += s.ms;
    AdvanceTimers();
    EXPECT_EQ(CelTable[blink].sets, s.mapped ? shown : 0) << s.ms;
  }
}

TEST_F(RealScriptsTest, FrkismiRunsItsLists) {
  if (std::string why = RealSetsMissing(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(Load("frkismi4.lzh", "frkismi.cnf"));
  Out();
  RaiseEvent(EventInitialize, 0);
  RaiseEvent(EventBegin, 0);
  // The set has two BEGIN headers; both run, the first one first.
  EXPECT_TRUE(AlarmTable[size_t(AlarmRowOfNumberIfAny(0))].armed);
  EXPECT_EQ(AlarmTable[size_t(AlarmRowOfNumberIfAny(0))].due, 1000);
  EXPECT_TRUE(AlarmTable[size_t(AlarmRowOfNumberIfAny(7))].armed);
  // Without a player the sounds' command lines are printed, as a command
  // that did not run is.
  EXPECT_EQ(Out(), " ikkuzo.pcm\n");  // the first BEGIN's sound
  for (int j = 1; j < CelCount; ++j)
    for (uint16_t code = EventPress; code <= EventUnfix; ++code) RaiseEvent(code, uint16_t(j));
  for (int turn = 0; turn < 3000; ++turn) {
    TickCount += 20;
    AdvanceTimers();
  }
  std::string out = Out();
  const size_t end = out.find(".pcm\n");  // the first sound since
  ASSERT_NE(end, std::string::npos) << out;
  const size_t start = out.rfind('\n', end) + 1;              // 0 when it is the first line
  EXPECT_EQ(out.substr(start, end + 4 - start), " ufu.pcm");  // PRESS of object 0
  RaiseEvent(EventEnd, 0);
  EXPECT_EQ(Out(), " makenaimon.pcm\nSee you again!\\n\n");  // END's sound, then its note
}

}  // namespace
