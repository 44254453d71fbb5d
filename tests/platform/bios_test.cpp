// The CRT and keyboard BIOS of INT 18h, the BIOS work area, the STOP key's
// vector, the keyboard buffer and the random generator.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/common/exit_work.h"
#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "support/test_support.h"

namespace {

// Calls the CRT BIOS with AH as the function number and AL as its parameter, and returns the
// registers as the call left them.
Regs Crt(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  Int86(0x18, r);
  return r;
}

// Function 31h splits the mode over two registers: BH 31h and AL 0Ch make 0x310C.
uint16_t ModeWord() {
  Regs r = Crt(0x3100);
  return uint16_t(r.bh() << 8 | r.al());
}

class BiosTest : public ::testing::Test {
 protected:
  // The display mode, held keys and waiting keys outlive a single call, so each test begins with a
  // reset.
  void SetUp() override { ResetAll(); }
};

TEST_F(BiosTest, StartsAsA256ColourPc9821In310Ch) {
  EXPECT_TRUE(BiosByte(0x045C) & 0x40);
  EXPECT_EQ(BiosByte(0x054D), 0);
  EXPECT_FALSE(BiosByte(0x0501) & 0x80);
  EXPECT_EQ(ModeWord(), 0x310C);
  EXPECT_EQ(VmDisplayLines(), 480);
  EXPECT_FALSE(FakeGraphicsShown());

  FakeSetStartupDisplayMode(0x2108);
  EXPECT_EQ(ModeWord(), 0x2108);
  EXPECT_EQ(VmDisplayLines(), 400);
}

TEST_F(BiosTest, ModeSetAcceptsTheThreeWordsAndRefusesOthers) {
  // This makes the fake refuse 0x2108; 0x3108 and 0x0000 need no such preparation to be refused.
  FakeRefuseDisplayMode(0x2108);
  struct Case {
    uint16_t word;
    bool accepted;
    // For a refused word this is the line count of the mode set before it, so the order of the
    // cases matters: 0x310C comes second and its 480 lines must survive the three refusals.
    int lines;
  } cases[] = {{0x210C, true, 400}, {0x310C, true, 480}, {0x2108, false, 480}, {0x3108, false, 480}, {0x0000, false, 480}};
  for (const Case& c : cases) {
    // The low byte goes into AL and the whole word into BX: 0x210C is sent as AX=300C, BX=210C.
    // Success is AX=0500 with BH zero.
    Regs r = Crt(uint16_t(0x3000 | (c.word & 0xFF)), c.word);
    bool accepted = r.ax == 0x0500 && r.bh() == 0;
    EXPECT_EQ(accepted, c.accepted) << std::hex << c.word;
    EXPECT_EQ(VmDisplayLines(), c.lines) << std::hex << c.word;
    if (c.accepted) {
      EXPECT_EQ(ModeWord(), c.word);
    }
  }
  EXPECT_EQ(ModeWord(), 0x310C) << "a refused word leaves the mode as it was";
}

TEST_F(BiosTest, GraphicsAreShownOnlyWithGraphicsOnAndTextOff) {
  // Functions 40h and 41h turn graphics on and off, 0Ch and 0Dh text. Each switch keeps its state,
  // so graphics appear only once text goes off as well.
  Crt(0x4000);
  EXPECT_FALSE(FakeGraphicsShown());
  Crt(0x0D00);
  EXPECT_TRUE(FakeGraphicsShown());
  Crt(0x0C00);
  EXPECT_FALSE(FakeGraphicsShown());
  Crt(0x0D00);
  Crt(0x4100);
  EXPECT_FALSE(FakeGraphicsShown());
}

TEST_F(BiosTest, ExtensionAnswersItsSignatureOnlyWhenPresent) {
  // Without the extension AX comes back as it was sent.
  EXPECT_EQ(Crt(0x1800, 0x5454).ax, 0x1800);
  FakeSetCrtExtension(true, 0x19, 0x03);
  EXPECT_EQ(Crt(0x1800, 0x5454).ax, 0x5454);
  EXPECT_EQ(Crt(0x1801).al(), 0x19);
  EXPECT_EQ(Crt(0x1802).al(), 0x03);
}

TEST_F(BiosTest, KeyStateSenseReportsTheHeldKeys) {
  struct Case {
    int which;
    uint8_t group, bit;
  } cases[] = {{1, 0x06, 0x40}, {2, 0x06, 0x80}, {3, 0x0E, 0x01}};
  // AL selects a key group and AH returns its bits. Keys 1 and 2 share group 06h, so holding both
  // gives 0x40 | 0x80 = 0xC0, while key 3 answers in group 0Eh.
  for (const Case& c : cases) {
    EXPECT_EQ(Crt(uint16_t(0x0400 | c.group)).ah() & c.bit, 0) << c.which;
    FakeHoldKey(c.which, true);
    EXPECT_EQ(Crt(uint16_t(0x0400 | c.group)).ah(), c.bit) << "only this key is held";
    FakeHoldKey(c.which, false);
  }
  FakeHoldKey(1, true);
  FakeHoldKey(2, true);
  EXPECT_EQ(Crt(0x0406).ah(), 0xC0);
  EXPECT_EQ(Crt(0x040E).ah(), 0);
}

TEST_F(BiosTest, CallsAreLoggedWithTheRegistersTheyCameWith) {
  Crt(0x4D00, 0, 0x0100);
  Crt(0x0E00, 0x1234, 0, 0xBEEF);
  std::vector<std::string> calls = FakeCrtCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "AH=4D AL=00 BX=0000 CX=0100 DX=0000");
  EXPECT_EQ(calls[1], "AH=0E AL=00 BX=1234 CX=0000 DX=BEEF");
  // Reading the log empties it.
  EXPECT_TRUE(FakeCrtCalls().empty());
}

TEST_F(BiosTest, SystemPortKeepsWhatIsWritten) {
  PortOut(0x31, uint8_t(PortIn(0x31) & 0x7F));
  EXPECT_EQ(PortIn(0x31) & 0x80, 0);
  PortOut(0x31, 0xA5);
  EXPECT_EQ(PortIn(0x31), 0xA5);
}

// Does nothing, since the test depends only on the vector no longer holding the BIOS handler.
void StopKeyHandler(Regs&) {}

// Ctrl-C of the terminal is the STOP key: while the program holds vector
// 06h it closes the viewer as the window's close button does; with the
// BIOS handler back it ends the program with status 130.
TEST_F(BiosTest, CtrlCClosesTheViewerWhileTheProgramHoldsTheStopVector) {
  InterruptHandler bios = GetVector(0x06);
  // The statements run in a child process, and the exit status tells where it ended: 1 if the
  // first signal asked for no quit, 2 if the last one did not end the program, 130 if all went as
  // expected.
  EXPECT_EXIT(
      {
        struct sigaction now {};
        sigaction(SIGINT, nullptr, &now);
        if (now.sa_handler == SIG_IGN) signal(SIGINT, SIG_DFL);  // a background run
        VmCatchFatalSignals();
        SetVector(0x06, StopKeyHandler);
        raise(SIGINT);
        if (!VmQuitRequested()) _exit(1);
        SetVector(0x06, StopKeyHandler);  // hooking twice changes nothing
        raise(SIGINT);
        SetVector(0x06, bios);
        raise(SIGINT);
        _exit(2);
      },
      ::testing::ExitedWithCode(130), "");
}

TEST_F(BiosTest, KeyboardGivesKeysInOrderThenEscapeForeverAfterQuit) {
  FakePushKey('a');
  FakePushKey(13);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_FALSE(KeyWaiting());
  // This key is still unread when the quit comes, and it is never delivered: Escape takes its
  // place.
  FakePushKey('b');
  FakeRequestQuit();
  for (int i = 0; i < 3; i++) {
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), 27);
  }
}

TEST_F(BiosTest, AReadThatNoInputCanSatisfyEndsAsIfTheWindowClosed) {
  // The buffer is empty, so waiting would hang; the read returns Escape and requests the quit
  // itself.
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_TRUE(VmQuitRequested());
}

TEST_F(BiosTest, RandomGeneratorRepeatsForASeedAndStaysIn15Bits) {
  RandomSeed(1);
  // 1103515245 * 1 + 12345 = 1103527590, and its upper 16 bits are 16838. The next step gives
  // 38526 there, which cut to 15 bits is 5758.
  EXPECT_EQ(RandomNext(), 16838);  // the classic generator's first number for seed 1
  EXPECT_EQ(RandomNext(), 5758);
  RandomSeed(12345);
  int first = RandomNext();
  for (int i = 0; i < 1000; i++) {
    int n = RandomNext();
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 32767);
  }
  RandomSeed(12345);
  EXPECT_EQ(RandomNext(), first);
}

TEST_F(BiosTest, PhysicalAddressesResolveBackAndStayInOne64KPage) {
  // Two buffers of 40000 bytes cannot share one page of 65536, so the second must be placed in
  // another page.
  static uint8_t a[40000], b[40000];
  uint32_t pa = PhysicalAddress(a, sizeof a);
  uint32_t pb = PhysicalAddress(b, sizeof b);
  EXPECT_EQ(PhysicalAddress(a, sizeof a), pa);
  EXPECT_EQ(pa >> 16, (pa + sizeof a - 1) >> 16);
  EXPECT_EQ(pb >> 16, (pb + sizeof b - 1) >> 16);
  EXPECT_LT(pb, 0x1000000u);
  EXPECT_EQ(VmResolvePhysical(pb + 10, 100), b + 10);
  // The range starts 10 bytes before the end of the buffer and would run 90 bytes past it, so it
  // must not resolve.
  EXPECT_EQ(VmResolvePhysical(pa + sizeof a - 10, 100), nullptr);
}

}  // namespace

namespace {

TEST_F(BiosTest, PaletteRegistersTakeGreenRedBlueInPortOrder) {
  // Each row is the register number, then green, red and blue. VmPaletteRegisters() holds red
  // first, so the first row reads back as 0x10, 0x20, 0x30.
  const uint8_t writes[][4] = {{7, 0x20, 0x10, 0x30}, {255, 1, 2, 3}};
  for (const auto& w : writes) {
    PortOut(0xA8, w[0]);
    PortOut(0xAA, w[1]);
    PortOut(0xAC, w[2]);
    PortOut(0xAE, w[3]);
  }
  const uint8_t(*registers)[3] = VmPaletteRegisters();
  EXPECT_EQ(registers[7][0], 0x10);
  EXPECT_EQ(registers[7][1], 0x20);
  EXPECT_EQ(registers[7][2], 0x30);
  EXPECT_EQ(registers[255][0], 2);
  EXPECT_EQ(registers[255][1], 1);
  EXPECT_EQ(registers[255][2], 3);
  // Register 8 was not selected and must stay black, so a write may not run on into the next
  // register.
  EXPECT_EQ(registers[8][0] | registers[8][1] | registers[8][2], 0);
}

}  // namespace
