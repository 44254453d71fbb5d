// The input script: what each command does to the machine, how time passes
// in waits, and that a bad line refuses the whole script with its number.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/vm.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "support/test_support.h"

namespace {

// Writes input scripts to a temporary folder, loads them and steps them with ScriptTurn, then
// checks the effects where the program would see them: the key buffer, the mouse ports, the BIOS
// key groups, the random numbers, the captured error output and a PNG file. One turn runs one
// command or one slice of a wait, and returns the milliseconds that pass. Loading checks the whole
// text first, so a test must take turns before it looks for a command's effect; a seed on the
// first line is the exception.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    dir = MakeTempDir();
  }
  void TearDown() override {
    // An empty script leaves the machine unscripted for the next test.
    WriteFile(dir + "empty.script", "");
    ScriptLoad(dir + "empty.script");
    // Some tests end with capture still on, so it is switched off here for the next one.
    ConsoleCapture(false);
  }
  // The fixed file name matters: the error test looks for "run.script(4): ", and relative drop
  // paths are resolved against this folder.
  bool Load(const std::string& text) {
    WriteFile(dir + "run.script", text);
    return ScriptLoad(dir + "run.script");
  }
  void Turns(int count) {
    for (int i = 0; i < count; i++) ScriptTurn();
  }
  std::string dir;
};

// The latched movement counts of the bus mouse, as its handler reads them.
void LatchCounts(int& dx, int& dy) {
  // Every select used here has the top bit set, so all four nibbles belong to one latch.
  auto nibble = [](uint8_t select) {
    PortOut(0x7FDD, select);
    return uint8_t(PortIn(0x7FD9) & 0x0F);
  };
  dx = int8_t(nibble(0x80) | nibble(0xA0) << 4);
  dy = int8_t(nibble(0xC0) | nibble(0xE0) << 4);
  // Ends the latch. A movement of 200 therefore takes two calls, giving 127 and then 73.
  PortOut(0x7FDD, 0x00);
}

uint8_t KeyGroup(uint8_t group) {
  Regs regs;
  // INT 18h function 04h takes the key group in AL and returns its keys as bits in AH, where a set
  // bit means held.
  regs.ax = uint16_t(0x0400 | group);
  Int86(0x18, regs);
  return regs.ah();
}

TEST_F(ScriptTest, BadLineRefusesTheScriptNamingItsLine) {
  const char* badLines[] = {
      "jump 3",
      "wait",
      "wait -1",
      "wait soon",
      "move 10",
      "move 1 2 3",
      "move a b",
      "press middle",
      "release",
      "key",
      "key F1",
      "key ab",
      "key CTRL-1",
      "hold ctrl",
      "free",
      "snap",
      "seed x",
      "seed -2",
      "quit now",
      "wheel",
      "wheel left",
      "drop",
      "drop a b",
  };
  for (const char* bad : badLines) {
    SCOPED_TRACE(bad);
    ConsoleCapture(true);
    // The comment and the blank line count too, which makes the bad line number 4. The valid lines
    // around it must not leave a script active.
    EXPECT_FALSE(Load("# a comment\n\nwait 5\n" + std::string(bad) + "\nquit\n"));
    std::string message = ConsoleCaptured(StdErr);
    EXPECT_NE(message.find("run.script(4): "), std::string::npos) << message;
    EXPECT_FALSE(ScriptActive());
  }
  ConsoleCapture(true);
  EXPECT_FALSE(ScriptLoad(dir + "missing.script"));
  EXPECT_NE(ConsoleCaptured(StdErr).find("missing.script"), std::string::npos);
}

TEST_F(ScriptTest, KeysArriveAsTheProgramsCharacterCodes) {
  ASSERT_TRUE(Load(
      "key a\nkey ESC\nkey bs\nkey TAB\nkey ENTER\nkey SPACE\nkey UP\nkey DOWN\n"
      "key CTRL-A\nkey ctrl-z\nkey #  # the sign itself, then a comment\nkey 7\n"));
  Turns(12);
  // One code for each of the twelve turns. Key names work in either case, and CTRL with a letter
  // gives its place in the alphabet: A is 1, Z is 26.
  const int expected[] = {'a', 27, 8, 9, 13, 32, 11, 10, 1, 26, '#', '7'};
  for (int code : expected) EXPECT_EQ(ReadKey(), code);
  EXPECT_TRUE(VmKeyBufferEmpty());

  // Wheel steps arrive through the same key buffer as codes of their own.
  ASSERT_TRUE(Load("key HOME\nkey end\nwheel up\nwheel DOWN\n"));
  Turns(4);
  for (int code : {KeyHomeCode, KeyEndCode, WheelUpCode, WheelDownCode}) EXPECT_EQ(ReadKey(), code);
}

TEST_F(ScriptTest, DropHandsOverFilesRelativeToTheScriptsFolder) {
  ASSERT_TRUE(Load("drop set.lzh\ndrop /tmp/other.cnf\n"));
  std::string path;
  // Loading alone drops nothing; each command queues its file on its own turn, and each successful
  // take removes the oldest one.
  EXPECT_FALSE(MachineTakeDroppedFile(path));
  Turns(2);
  ASSERT_TRUE(MachineTakeDroppedFile(path));
  EXPECT_EQ(path, dir + "set.lzh");
  ASSERT_TRUE(MachineTakeDroppedFile(path));
  EXPECT_EQ(path, "/tmp/other.cnf");
  EXPECT_FALSE(MachineTakeDroppedFile(path));
}

TEST_F(ScriptTest, WaitPassesInStepsAndEveryOtherCommandTakesOneTurn) {
  ASSERT_TRUE(Load("wait 10\nkey a\nwait 0\nkey b\n"));
  EXPECT_TRUE(ScriptActive());
  std::vector<uint32_t> steps;
  for (int i = 0; i < 3; i++) steps.push_back(ScriptTurn());
  // A wait is cut into slices of at most 4 ms, so 10 ms pass as 4 + 4 + 2 and the key after it
  // must wait for the fourth turn.
  EXPECT_EQ(steps, (std::vector<uint32_t>{4, 4, 2}));
  EXPECT_TRUE(VmKeyBufferEmpty());
  EXPECT_EQ(ScriptTurn(), 0u);  // key a
  EXPECT_FALSE(VmKeyBufferEmpty());
  EXPECT_EQ(ScriptTurn(), 0u);  // wait 0: a turn with no time
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(VmKeyBufferEmpty());
  EXPECT_EQ(ScriptTurn(), 0u);  // key b, the last command
  EXPECT_EQ(ReadKey(), 'b');
  // Ran out without quit: the machine is the user's again and stands still.
  EXPECT_FALSE(ScriptActive());
  EXPECT_EQ(ScriptTurn(), 0u);
  EXPECT_FALSE(VmQuitRequested());
}

TEST_F(ScriptTest, MoveCountsFromWhereTheProgramPutItsPointer) {
  MouseSyncPosition(100, 50);
  ASSERT_TRUE(Load("move 90 250\nmove 0 0\n"));
  ScriptTurn();
  int dx = 0, dy = 0;
  LatchCounts(dx, dy);
  // Movement is target minus synced position: 90 - 100 = -10 and 250 - 50 = 200, of which 127 fits
  // the first latch.
  EXPECT_EQ(dx, -10);
  EXPECT_EQ(dy, 127);  // one byte a latch; the rest waits for the next
  LatchCounts(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 73);
  // The program clamped the pointer at (90, 200): the next move starts there.
  MouseSyncPosition(90, 200);
  ScriptTurn();
  LatchCounts(dx, dy);
  EXPECT_EQ(dx, -90);
  // 0 - 200 = -200, read as -128 and then -72. Counting from the script's own last target, 250,
  // would have given -250.
  EXPECT_EQ(dy, -128);
  LatchCounts(dx, dy);
  EXPECT_EQ(dy, -72);
}

TEST_F(ScriptTest, ButtonsAndHeldKeysStayUntilReleased) {
  ASSERT_TRUE(Load(
      "press left\npress right\nrelease left\nhold rollup\nhold shift\n"
      "hold rolldown\nfree rollup\nfree shift\n"));
  ScriptTurn();
  EXPECT_EQ(PortIn(0x7FD9) & 0xA0, 0x20);  // 0 bit = pressed: left only
  ScriptTurn();
  EXPECT_EQ(PortIn(0x7FD9) & 0xA0, 0x00);
  ScriptTurn();
  EXPECT_EQ(PortIn(0x7FD9) & 0xA0, 0x80);  // right still held
  Turns(3);
  // In group 06h bit 6 is rollup and bit 7 rolldown, so C0h means both and 80h rolldown alone.
  // Unlike the mouse buttons, a held key reads 1.
  EXPECT_EQ(KeyGroup(0x06), 0xC0);
  EXPECT_EQ(KeyGroup(0x0E) & 0x01, 0x01);
  Turns(2);
  EXPECT_EQ(KeyGroup(0x06), 0x80);
  EXPECT_EQ(KeyGroup(0x0E) & 0x01, 0x00);
}

TEST_F(ScriptTest, SeedAtTheHeadHoldsFromTheStartAndALaterOneReseeds) {
  // Both reference sequences are drawn before the script is loaded, because afterwards its seed
  // overrides the one passed to RandomSeed.
  RandomSeed(7);
  std::vector<int> fromSeven, fromNine;
  for (int i = 0; i < 4; i++) fromSeven.push_back(RandomNext());
  RandomSeed(9);
  for (int i = 0; i < 4; i++) fromNine.push_back(RandomNext());

  ASSERT_TRUE(Load("seed 7\nkey a\nseed 9\nkey b\n"));
  EXPECT_EQ(ScriptSeed(), 7u);
  RandomSeed(12345);  // the program's own seed gives way to the script's
  for (int expected : fromSeven) EXPECT_EQ(RandomNext(), expected);
  // Three turns run seed 7, key a and seed 9; the last restarts the sequence.
  Turns(3);
  EXPECT_EQ(ScriptSeed(), 9u);
  for (int expected : fromNine) EXPECT_EQ(RandomNext(), expected);

  ASSERT_TRUE(Load("key a\nseed 3\n"));
  // A seed after another command does not count at load time, so the value stays 1 until its turn
  // comes.
  EXPECT_EQ(ScriptSeed(), 1u);
}

TEST_F(ScriptTest, QuitClosesAndLetsTimeGoOn) {
  ASSERT_TRUE(Load("quit\n"));
  EXPECT_FALSE(VmQuitRequested());
  EXPECT_EQ(ScriptTurn(), 0u);
  EXPECT_TRUE(VmQuitRequested());
  // The closing sequence still runs on the virtual clock, and never stalls.
  EXPECT_TRUE(ScriptActive());
  // A script that merely ran out returns 0 here; after quit each turn must pass time, or code
  // waiting on the clock would hang.
  EXPECT_EQ(ScriptTurn(), 4u);
}

TEST_F(ScriptTest, SnapWritesTheScreenOfTheCurrentModeWithThePaletteRegisters) {
  for (int i = 0; i < 256; i++) {
    PortOut(0xA8, uint8_t(i));
    PortOut(0xAA, uint8_t(i));        // green
    PortOut(0xAC, uint8_t(255 - i));  // red
    // The cast keeps the low byte, so entry 100 gets 300 - 256 = 44.
    PortOut(0xAE, uint8_t(i * 3));    // blue
  }
  uint8_t* screen = GraphicsMemory();
  screen[0] = 1;
  // Rows are 640 bytes apart. The marks sit at both ends of the first row, in row 399, the last of
  // the 400-line mode, and on the final pixel of the 480-line mode.
  screen[639] = 200;
  screen[399 * 640 + 5] = 77;
  screen[479 * 640 + 639] = 255;

  struct Mode {
    uint16_t word;
    int lines;
  };
  for (Mode mode : {Mode{0x310C, 480}, Mode{0x2108, 400}}) {
    SCOPED_TRACE(mode.lines);
    Regs regs;
    // The mode word is split over two registers: for 310Ch, AX is 300Ch (function 30h, low byte
    // 0Ch) and BX is 3100h.
    regs.ax = uint16_t(0x3000 | (mode.word & 0xFF));
    regs.bx = uint16_t(mode.word & 0xFF00);
    Int86(0x18, regs);
    ASSERT_TRUE(Load("snap " + dir + "shot.png\n"));
    ScriptTurn();
    IndexedPicture picture;
    ASSERT_TRUE(ReadIndexedPng(dir + "shot.png", picture));
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, mode.lines);
    EXPECT_EQ(picture.colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(picture.paletteCount, 256);
    EXPECT_EQ(picture.palette[10][0], 245);
    EXPECT_EQ(picture.palette[10][1], 10);
    EXPECT_EQ(picture.palette[10][2], 30);
    EXPECT_EQ(picture.pixels[0], 1);
    EXPECT_EQ(picture.pixels[639], 200);
    EXPECT_EQ(picture.pixels[399 * 640 + 5], 77);
    // A 400-line picture holds 256000 pixels, so index 307199 exists only in the taller mode.
    if (mode.lines == 480) {
      EXPECT_EQ(picture.pixels[479 * 640 + 639], 255);
    }
  }
}

TEST_F(ScriptTest, SnapThatCannotBeWrittenIsReportedAndTheScriptGoesOn) {
  // The path is not tried at load time; the failure shows only when the snap takes its turn, and
  // the message names the script line.
  ASSERT_TRUE(Load("snap " + dir + "no/such/dir/shot.png\nkey a\n"));
  ConsoleCapture(true);
  ScriptTurn();
  EXPECT_NE(ConsoleCaptured(StdErr).find("line 1"), std::string::npos);
  ScriptTurn();
  EXPECT_EQ(ReadKey(), 'a');
}

}  // namespace
