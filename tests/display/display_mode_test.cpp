/*
 * Checks how the screen mode is chosen, set and put back at exit, against a fake BIOS that can
 * refuse a mode and records the CRT calls it gets. ChooseDisplayMode leaves a mode word in
 * DisplayMode, EnterGraphics brings the screen up from it, and RestoreDisplay later undoes this
 * according to the state found at the start. FakeCrtCalls hands over the calls recorded so far and
 * empties the record, so where its result is dropped, counting starts afresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_internal.h"
#include "display/scene.h"
#include "platform/console.h"
#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "startup/startup.h"

namespace {

// rfind from position 0 can match only at the start of a call, so this is a prefix test.
int CountCalls(const std::vector<std::string>& calls, const std::string& prefix) {
  int n = 0;
  for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
  return n;
}

// Option -1 derives the mode from the startup one, and both 31 kHz words, 0x310C and 0x210C, lead
// to 0x310C. Options 0 to 2 name a mode directly, and the numbers just outside the range are
// refused.
TEST(ChooseDisplayMode, FollowsTheStartupModeOrTheOption) {
  struct Case {
    uint16_t startup;
    int16_t option;
    int result;
    uint16_t mode;
    uint16_t height;
  };
  const Case cases[] = {
      {0x310C, -1, 0, 0x310C, 480},  // started from 31 kHz: 640 x 480
      {0x210C, -1, 0, 0x310C, 480},
      {0x2108, -1, 0, 0x2108, 400},  // otherwise 24.8 kHz
      {0x310C, 0, 0, 0x2108, 400},
      {0x310C, 1, 0, 0x210C, 400},
      {0x2108, 2, 0, 0x310C, 480},
      {0x310C, 3, 3, 0, 0},
      {0x310C, -2, 3, 0, 0},
  };
  for (const Case& c : cases) {
    StartDisplayTest();
    FakeSetStartupDisplayMode(c.startup);
    DisplayMode = c.option;
    ConsoleCapture(true);
    EXPECT_EQ(ChooseDisplayMode(), c.result) << c.option;
    const std::string err = ConsoleCaptured(StdErr);
    ConsoleCapture(false);
    if (c.result != 0) {
      EXPECT_EQ(err, "Bad display mode\n");
      continue;
    }
    EXPECT_EQ(err, "");
    EXPECT_EQ(StartupDisplayMode, c.startup);
    // DisplayMode goes in as an option number and comes out as a mode word.
    EXPECT_EQ(uint16_t(DisplayMode), c.mode);
    EnterGraphics(1);
    EXPECT_EQ(ScreenWidth, 640);
    EXPECT_EQ(ScreenHeight, c.height);
    EXPECT_TRUE(FakeGraphicsShown());
  }
}

// One mode is refused per case, so the second try succeeds: either 400-line mode falls back to
// 0x310C, and 0x310C to 0x210C rather than 0x2108. The variable, the height and the mode read back
// must then agree.
TEST(SetDisplayMode, FallsBackOnceWhenTheBiosRefuses) {
  struct Case {
    uint16_t refused;
    uint16_t asked;
    uint16_t mode;
    uint16_t height;
  };
  const Case cases[] = {
      {0x2108, 0x2108, 0x310C, 480},
      {0x210C, 0x210C, 0x310C, 480},
      {0x310C, 0x310C, 0x210C, 400},
  };
  for (const Case& c : cases) {
    StartDisplayTest();
    FakeRefuseDisplayMode(c.refused);
    DisplayMode = int16_t(c.asked);
    SetDisplayMode(c.asked);
    EXPECT_EQ(uint16_t(DisplayMode), c.mode);
    EXPECT_EQ(ScreenHeight, c.height);
    EXPECT_EQ(ReadDisplayMode(), c.mode);
  }
}

TEST(PrepareDisplay, ReportsMissingBuffersAndOtherMachines) {
  StartDisplayTest();
  ReleaseAllScratchBuffers();
  FakeSetFarBudget(0);
  ConsoleCapture(true);
  EXPECT_EQ(PrepareDisplay(), NoScratchBuffer);
  EXPECT_EQ(ConsoleCaptured(StdErr), "Failed in allocating a buffer\a\n");

  FakeSetFarBudget(10);
  // Only bit 6 is cleared, the rest of the byte stays. The buffers are allocated before the
  // machine check, so all 10 are still held after it fails.
  SetBiosByte(0x045C, uint8_t(BiosByte(0x045C) & ~0x40));
  EXPECT_EQ(PrepareDisplay(), NotPc9821);
  EXPECT_EQ(ConsoleCaptured(StdErr), "\aNot PC-9821\n");
  EXPECT_EQ(ScratchBufferCount, 10);

  SetBiosByte(0x045C, uint8_t(BiosByte(0x045C) | 0x40));
  EXPECT_EQ(PrepareDisplay(), DisplayReady);
  ConsoleCapture(false);
}

// In these cases bit 7 at the start or bit 5 at exit leaves the byte as it is. Otherwise bit 2 is
// cleared, and bit 5 is set together with the area call if bit 2 was there at the start, or came
// since with startup mode 0x310C and no extension: 0x04 becomes 0x20 then, and 0x00 in the other
// cases.
TEST(RestoreDisplay, PutsTheBiosBitsBackAsDecided) {
  struct Case {
    const char* what;
    uint8_t atStart, atExit;
    uint16_t startup;
    bool extension;
    uint8_t wantByte;
    bool areaCall;  // INT 18h AH=42h and port 31h bit 7 cleared
  };
  const Case cases[] = {
      {"bit 2 set at start", 0x04, 0x04, 0x310C, false, 0x20, true},
      {"bit 2 set since, 31 kHz 480 lines", 0x00, 0x04, 0x310C, false, 0x20, true},
      {"bit 2 set since, with the extension", 0x00, 0x04, 0x310C, true, 0x00, false},
      {"bit 2 set since, 24.8 kHz", 0x00, 0x04, 0x2108, false, 0x00, false},
      {"bit 5 set", 0x04, 0x24, 0x310C, false, 0x24, false},
      {"bit 7 set at start: nothing at all", 0x84, 0x84, 0x310C, false, 0x84, false},
  };
  for (const Case& c : cases) {
    StartDisplayTest();
    FakeSetStartupDisplayMode(c.startup);
    FakeSetCrtExtension(c.extension, 0x03, 0x04);
    SetBiosByte(0x054D, c.atStart);
    ASSERT_EQ(ChooseDisplayMode(), DisplayReady);
    CrtExtensionState(0);
    EnterGraphics(1);
    // Set only after the start code has run, so that a bit set since differs from one found at the
    // start.
    SetBiosByte(0x054D, c.atExit);
    FakeCrtCalls();
    RestoreDisplay();
    const auto calls = FakeCrtCalls();
    EXPECT_EQ(BiosByte(0x054D), c.wantByte) << c.what;
    EXPECT_EQ(CountCalls(calls, "AH=42 AL=00 BX=0000 CX=C000"), c.areaCall ? 1 : 0) << c.what;
    EXPECT_EQ(bool(PortIn(0x31) & 0x80), !c.areaCall) << c.what;
    EXPECT_EQ(CountCalls(calls, "AH=4D AL=00 BX=0000 CX=0000"), c.atStart & 0x80 ? 0 : 1) << c.what;
    EXPECT_FALSE(FakeGraphicsShown()) << c.what;
  }
}

// CrtExtensionState(0) saves two bytes and CrtExtensionState(1) sends them back in the same order,
// one call each. After a first byte of 0x03 a third call with AL=05 follows, after 0x19 it does
// not.
TEST(CrtExtensionState, SavesAndRestoresOnlyWhenTheExtensionAnswers) {
  StartDisplayTest();
  CrtExtensionState(0);
  EXPECT_EQ(CrtExtensionPresent, 0);
  FakeCrtCalls();
  EnterGraphics(0);
  EXPECT_EQ(CountCalls(FakeCrtCalls(), "AH=18"), 0);

  struct Case {
    uint8_t first, second;
    int calls;
  };
  for (const Case& c : {Case{0x03, 0x04, 3}, Case{0x19, 0x04, 2}}) {
    StartDisplayTest();
    FakeSetCrtExtension(true, c.first, c.second);
    CrtExtensionState(0);
    EXPECT_EQ(CrtExtensionPresent, 1);
    EXPECT_EQ(CrtExtensionSaved[0], c.first);
    EXPECT_EQ(CrtExtensionSaved[1], c.second);
    FakeCrtCalls();
    CrtExtensionState(1);
    const auto calls = FakeCrtCalls();
    ASSERT_EQ(int(calls.size()), c.calls);
    char want[64];
    snprintf(want, sizeof want, "AH=18 AL=%02X BX=5454", c.first);
    EXPECT_EQ(calls[0].rfind(want, 0), 0u) << calls[0];
    snprintf(want, sizeof want, "AH=18 AL=%02X BX=5454", c.second);
    EXPECT_EQ(calls[1].rfind(want, 0), 0u) << calls[1];
    if (c.calls == 3) {
      EXPECT_EQ(calls[2].rfind("AH=18 AL=05 BX=5454", 0), 0u);
    }
  }
}

}  // namespace
