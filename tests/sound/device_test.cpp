// Finding the sound device: the identification port, the 86 board's chip,
// buffers that cannot be had, closing, and the FKiSS engine's probe and
// SOUND action reaching the real drivers.
#include <gtest/gtest.h>

#include "fkiss/fkiss_internal.h"
#include "platform/common/sound_cards.h"
#include "platform/dos.h"
#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound_internal.h"
#include "sound_fixture.h"
#include "support/test_support.h"

namespace {

class DeviceTest : public SoundTest {};

// Each row pairs the installed card with the value its identification port gives, and the two must
// agree. An id of 0x60 finds the WSS when that card is installed but no device on a machine with
// the 86 board, while 0x40 finds only the 86 board.
TEST_F(DeviceTest, IdentificationPortDecidesTheDevice) {
  struct Case {
    const char* card;
    int id;
    uint8_t device;
  } cases[] = {
      {"86", 0x20, 1},
      {"86", 0x3F, 1},
      {"86", 0x40, 1},
      {"86", 0x5A, 1},
      {"wss", 0x60, 2},
      {"wss", 0x7C, 2},
      {"wss", 0x8F, 2},
      {"86", 0x00, 0},
      {"86", 0x1F, 0},
      {"86", 0x60, 0},
      {"86", 0x90, 0},
      {"wss", 0x40, 0},
      {"wss", 0x9F, 0},
      {"wss", 0xF0, 0},
      {"none", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.card << " " << c.id);
    Restart();
    VmSoundCardSettings.boardId = c.id;
    EXPECT_EQ(Init(c.card), c.device ? 0 : -1);
    EXPECT_EQ(SoundDevice, c.device);
    EXPECT_EQ(Out(), c.device ? "" : "PC9801-86 or WSS not detected\n");
  }
}

// The chip's register 0Eh carries the interrupt jumper, so a vector that
// follows the jumper shows that the chip was read where it answered.
TEST_F(DeviceTest, ChipAnswersAtOneAddressOrTheBoardIsAbsent) {
  struct Case {
    uint16_t base;
    // Vector 0 marks the row where the chip answers at no address and Init must fail. The other
    // rows pair a jumper value with the vector it selects, such as 3 with 0x14.
    uint8_t jumper, vector;
  } cases[] = {{0x188, 3, 0x14}, {0x288, 2, 0x12}, {0x88, 0, 0x0B}, {0x288, 1, 0x15}, {0, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    Restart();
    VmSoundCardSettings.chipBase = c.base;
    VmSoundCardSettings.jumper86 = c.jumper;
    if (c.vector == 0) {
      EXPECT_EQ(Init("86"), -1);
      EXPECT_EQ(SoundDevice, 0);
      continue;
    }
    ASSERT_EQ(Init("86"), 0);
    EXPECT_EQ(FmBase, c.base);
    EXPECT_EQ(SoundVector, c.vector);
    EXPECT_EQ(GetVector(c.vector), Board86Interrupt);
    WavParts p;
    p.data = SampleBytes(20000);
    Play("j.wav", p);
    // 20000 mono bytes at 22050 Hz last about 0.9 s, so the limit of 5000 ms is reached only if
    // the driver fails to see the sound through to its end.
    PlayOut(5000);
    EXPECT_EQ(SoundPlaying, 0);
    EXPECT_EQ(FakeSoundOutput(), HostSamples(1, 8, p.data));
  }
}

TEST_F(DeviceTest, NoBufferMeansNoDevice) {
  struct Case {
    const char* card;
    // Which allocation fails, counted from 1. The WSS has a row for its second one too, where a
    // first buffer has already been had.
    int failingAllocation;
  } cases[] = {{"86", 1}, {"wss", 1}, {"wss", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.card << " " << c.failingAllocation);
    Restart();
    InterruptHandler before = GetVector(0x14);
    FakeFailAllocation(c.failingAllocation);
    EXPECT_EQ(Init(c.card), -1);
    EXPECT_EQ(Err(), "Can't alloc buffer for pcm\n");
    EXPECT_EQ(Out(), "PC9801-86 or WSS not detected\n");
    EXPECT_EQ(GetVector(0x14), before);
    // Whichever allocation failed, no buffer pointer may stay set, not even one filled before the
    // failure.
    EXPECT_EQ(DmaBuffer[0], nullptr);
    EXPECT_EQ(ChunkBuffer, nullptr);
    if (std::string(c.card) == "wss") {
      EXPECT_EQ(PortIn(0xF40), 0x22);
    }
  }
}

TEST_F(DeviceTest, CloseRestoresTheMachineAndTwiceChangesNothing) {
  for (const char* card : {"86", "wss"}) {
    SCOPED_TRACE(card);
    Restart();
    InterruptHandler before = GetVector(0x14);
    uint8_t slaveMask = PortIn(0x0A);
    ASSERT_EQ(Init(card), 0);
    WavParts p;
    // About 4.5 s of sound, so it is still playing when SoundClose is called and the close has to
    // stop it as well.
    p.data = SampleBytes(100000);
    Play("c.wav", p);
    ASSERT_EQ(SoundPlaying, 1);
    SoundClose();
    EXPECT_EQ(SoundDevice, 0);
    EXPECT_EQ(SoundPlaying, 0);
    EXPECT_EQ(WavFile, nullptr);
    EXPECT_EQ(GetVector(0x14), before);
    EXPECT_EQ(PortIn(0x0A), slaveMask);
    // Read after the first close, so it checks only that the second close leaves the configuration
    // alone, not that the first one restored it.
    uint8_t config = PortIn(0xF40);
    SoundClose();
    EXPECT_EQ(GetVector(0x14), before);
    EXPECT_EQ(PortIn(0x0A), slaveMask);
    EXPECT_EQ(PortIn(0xF40), config);
    // Reading the output also empties it. This drops what was heard before the close, and whatever
    // turns up after the next second would come from a card still running.
    FakeSoundOutput();
    Advance(1000);
    EXPECT_TRUE(FakeSoundOutput().empty());
  }
}

TEST_F(DeviceTest, FkissProbeAndSoundActionReachTheDriver) {
  WavParts p;
  p.data = SampleBytes(3000);
  // The case differs from the name in the script on purpose: the sound action must still find the
  // file.
  WriteFile(dir + "Chime.WAV", BuildWav(p));
  WriteFile(dir + "set.cnf", ";@EventHandler\n;@initialize() sound(\"chime.wav\")\n");

  // The card is only installed here, without Init, so that FkissInit itself has to probe for it.
  FakeSetSoundCard("86");
  ModeFlags = uint16_t(ModeFlags | ModeFkiss | ModeWavInternal);
  FkissInit();
  EXPECT_EQ(WavEnabled, 1);
  EXPECT_EQ(SoundDevice, 1);
  DosFile* cnf = DosOpen(dir + "set.cnf", DosReadText);
  ASSERT_NE(cnf, nullptr);
  ParseEventScript(cnf);
  DosClose(cnf);
  RaiseEvent(EventInitialize, 0);
  EXPECT_EQ(SoundPlaying, 1);
  PlayOut();
  EXPECT_EQ(FakeSoundOutput(), HostSamples(1, 8, p.data));
  RemoveTickTimer();
  FkissRelease();
  EXPECT_EQ(SoundDevice, 0);

  // The 86 board is still installed, so finding no device now is due to the cleared mode bit
  // alone. The missing message below shows that the probe was not even tried.
  ModeFlags = uint16_t(ModeFlags & ~ModeWavInternal);
  FkissInit();
  EXPECT_EQ(WavEnabled, 0);
  EXPECT_EQ(SoundDevice, 0);
  EXPECT_EQ(Out().find("not detected"), std::string::npos);
  RemoveTickTimer();
  FkissRelease();
}

}  // namespace
