// Compiling the ";@" lines: the byte layout of MacroSpace, the slots that
// headers register, and the limits and messages of the compiler.
#include <string>
#include <vector>

#include "fkiss_fixture.h"
#include "platform/console.h"
#include "platform/fake/fake.h"
#include "setdata/setdata.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Object 5 owns cels 3 and 8, with different set masks; "b.cel" is shared by
// cels 2 and 4.
void BuildSampleSet() {
  BuildSet({{1, "a.cel", 0x001},
            {2, "b.cel", 0x002},
            {5, "head.cel", 0x003},
            {6, "b.cel", 0x004},
            {6, "c.cel", 0x004},
            {7, "d.cel", 0x001},
            {7, "e.cel", 0x001},
            {5, "hat.cel", 0x204}});
}

class ParserTest : public FkissTest {
 protected:
  void SetUp() override {
    FkissTest::SetUp();
    BuildSampleSet();
  }
};

TEST_F(ParserTest, ObjectOfTwoCelsGivesOneSlotPerCelAndOneMapPerCel) {
  CompileScript("#5.0 head.cel\n;@EventHandler\n;@press(#5)\n;@ map(#5)\n");
  EXPECT_EQ(MacroBytes(), (Bytes{0x1F, 0x19, 3, 0, 0x03, 0x00, 0x19, 8, 0, 0x04, 0x02, 0x1F}));
  EXPECT_EQ(FilledSlots(), (std::vector<uint32_t>{PerCelSlot(EventPress, 3), PerCelSlot(EventPress, 8)}));
  EXPECT_EQ(EventSlotTable[PerCelSlot(EventPress, 3)], 1);
  EXPECT_EQ(EventSlotTable[PerCelSlot(EventPress, 8)], 1);
  EXPECT_EQ(Out(), "Using fkiss commands\n");
  EXPECT_EQ(Err(), "");
}

struct ActionCase {
  const char* script;   // the text after ";@begin() "
  Bytes compiled;       // what lands in the BEGIN list
  const char* out;      // standard output after the banner
  const char* err;
};

TEST_F(ParserTest, ActionsCompileToTheirBytes) {
  const ActionCase cases[] = {
      {"nop()", {0x13}, "", ""},
      {"debug(\"hi there\")", {0x14, 'h', 'i', ' ', 't', 'h', 'e', 'r', 'e', 0}, "", ""},
      {"timer(7, 100)", {0x15, 7, 100, 0}, "", ""},
      {"randomtimer(2,-5,300)", {0x16, 2, 0xFB, 0xFF, 0x2C, 0x01}, "", ""},
      {"shell(\"ls\")", {0x17, 'l', 's', 0}, "", ""},
      // An unquoted name runs to the end of the line.
      {"sound(x.wav) nop()", {0x18, 'x', '.', 'w', 'a', 'v', ')', ' ', 'n', 'o', 'p', '(', ')', '\n', 0}, "", ""},
      {"unmap(\"B.cel\")", {0x1A, 2, 0, 0x1A, 4, 0}, "", ""},
      {"altmap(#1)", {0x1B, 1, 0, 0x01, 0}, "", ""},
      {"move(#5, -3, 4)", {0x1C, 3, 0, 0xFD, 0xFF, 4, 0}, "", ""},
      {"move(\"hat.cel\",1,1)", {0x1C, 3, 0, 1, 0, 1, 0}, "", ""},
      {"changeset(3) changecol(12) changecol(256)", {0x1D, 3, 0x1E, 12, 0x1E, 0xFF}, "", ""},
      // The empty text's quotes are separators: the text is the rest of the line.
      {"debug(\"\") map(#1)", {0x14, 'm', 'a', 'p', '(', '#', '1', ')', '\n', 0}, "", ""},
      {"MaP(#1) NOP()", {0x19, 1, 0, 1, 0, 0x13}, "", ""},
      {"nop()map(#1)", {0x13}, "", ""},
      {"nop() ; map(#1)", {0x13}, "", ""},
      {"transparent(#1,10) nop()", {0x13}, "", ""},
      // Signs count only in front; an empty number is 0.
      {"timer(1, 1-2) timer(2,)", {0x15, 1, 1, 0, 0x15, 2, 0, 0}, "", ""},
      {"timer(300, 5) nop()", {0x13}, "", "\aToo much timer (max=255)\n"},
      {"timer(-1, 5)", {}, "", "\aToo much timer (max=255)\n"},
      {"map(#99) map(#4) nop()", {0x13}, "\aUnknown Object #99\n\aUnknown Object #4\n", ""},
      {"map(\"nosuch.cel\")", {}, "\aUnknown Cel \"NOSUCH.CEL\"\n", ""},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.script);
    FkissRelease();
    CompileScript(std::string(";@begin() ") + c.script + "\n");
    Bytes expected{0x1F};
    expected.insert(expected.end(), c.compiled.begin(), c.compiled.end());
    expected.push_back(0x1F);
    EXPECT_EQ(MacroBytes(), expected);
    EXPECT_EQ(Out(), std::string("Using fkiss commands\n") + c.out);
    EXPECT_EQ(Err(), c.err);
    EXPECT_EQ(EventSlotTable[EventBegin], 1);
  }
}

struct HeaderCase {
  const char* script;
  std::vector<uint32_t> slots;
  uint16_t highestTimer;
};

TEST_F(ParserTest, HeadersRegisterTheirSlotsOnly) {
  const HeaderCase cases[] = {
      {"end()", {EventEnd}, 0},
      {"alarm(7)", {EventAlarm + 7}, 7},
      {"alarm(254)", {EventAlarm + 254}, 254},
      {"set(9)", {EventSet + 9}, 9},
      {"col(0)", {EventCol}, 0},
      // Out of range: SET 10 must not land on COL 0, ALARM 255 not on SET 0.
      {"set(10)", {}, 10},
      {"col(-1)", {}, 0},
      {"alarm(255)", {}, 0},
      {"alarm(-2)", {}, 0},
      {"release(\"b.CEL\")", {PerCelSlot(EventRelease, 2), PerCelSlot(EventRelease, 4)}, 0},
      {"fixdrop(#9)", {}, 0},
      {"in(#1, #7)", {PerCelSlot(0x122, 1), PerCelSlot(0x122, 6), PerCelSlot(0x122, 7)}, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.script);
    FkissRelease();
    CompileScript(std::string(";@") + c.script + "\n");
    EXPECT_EQ(FilledSlots(), c.slots);
    EXPECT_EQ(HighestTimer, c.highestTimer);
  }
}

TEST_F(ParserTest, ActionsJoinTheOpenListAcrossLines) {
  CompileScript(
      ";@nop() debug(\"before any header\")\n"
      "#1.0 a.cel ;@ not script\n"
      ";@end()\n"
      ";@ nop()\n"
      "; @ nop()\n"
      ";@unknown(#5)map(#1)\n"
      ";@EVENTHANDLER\n"
      ";@ unmap(#1)\n");
  EXPECT_EQ(MacroBytes(), (Bytes{0x1F, 0x13, 0x1A, 1, 0, 0x1F}));
  EXPECT_EQ(FilledSlots(), (std::vector<uint32_t>{EventEnd}));
}

TEST_F(ParserTest, ScriptWithoutScriptLinesLeavesOneEndOfList) {
  CompileScript("; a comment\n#1.0 a.cel *0 :0\n");
  EXPECT_EQ(MacroBytes(), (Bytes{0x1F}));
  EXPECT_TRUE(FilledSlots().empty());
}

TEST_F(ParserTest, SecondHeaderForASlotReplacesTheFirst) {
  CompileScript(";@begin() debug(\"one\")\n;@begin() debug(\"two\")\n");
  EXPECT_EQ(EventSlotTable[EventBegin], 7);
  Out();
  RaiseEvent(EventBegin, 0);
  EXPECT_EQ(Out(), "two\n");
}

TEST_F(ParserTest, LongLineArrivesInPieces) {
  // 254 characters fill the first piece; the rest is a line of its own.
  std::string first = ";@begin()";
  first.resize(254, ' ');
  CompileScript(first + ";@nop()\n");
  EXPECT_EQ(MacroBytes(), (Bytes{0x1F, 0x13, 0x1F}));
}

TEST_F(ParserTest, NamesMatchNothingWhileSharingIsOff) {
  ModeFlags |= ModeNoSharing;
  CompileScript(";@press(\"a.cel\") map(\"a.cel\") map(#1)\n");
  EXPECT_TRUE(FilledSlots().empty());
  EXPECT_EQ(MacroBytes(), (Bytes{0x1F, 0x19, 1, 0, 1, 0, 0x1F}));
  EXPECT_EQ(Out(), "Using fkiss commands\n");
}

TEST_F(ParserTest, LongStringsAreCutToTheCompiledActionLimit) {
  std::string text(200, 'x');
  CompileScript(";@begin() debug(\"" + text + "\") nop()\n");
  Bytes bytes = MacroBytes();
  ASSERT_EQ(bytes.size(), 1u + 128 + 1 + 1);   // separator, DEBUG, NOP, end
  EXPECT_EQ(bytes[1], 0x14);
  EXPECT_EQ(bytes[128], 0);
  EXPECT_EQ(bytes[129], 0x13);
}

// 1 separator + 160 DEBUGs of 102 bytes leave MacroSpaceCount at 16321.
std::string FillScript(const std::string& tail) {
  std::string script = ";@begin()\n";
  for (int i = 0; i < 160; ++i) script += ";@ debug(\"" + std::string(100, 'a') + "\")\n";
  return script + tail;
}

TEST_F(ParserTest, SpaceTestRefusesTheActionThatWouldReachTheEnd) {
  struct Case {
    int textLength;
    bool fits;
  } cases[] = {{60, true}, {61, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textLength);
    FkissRelease();
    ModeFlags |= ModeFkiss;
    CompileScript(FillScript(";@ debug(\"" + std::string(c.textLength, 'z') + "\")\n"));
    EXPECT_EQ(MacroSpaceCount, c.fits ? 16384 : 16322);
    EXPECT_EQ(MacroSpace[MacroSpaceCount - 1], 0x1F);
    EXPECT_EQ((ModeFlags & ModeFkiss) != 0, c.fits);
    EXPECT_EQ(Err(), c.fits ? "" : "\aOut of macro space\n");
  }
}

TEST_F(ParserTest, FailedCopyRemovesTheCopiesAlreadyStored) {
  // 16321 + DEBUG of 55 bytes = 16376: the first MAP copy fits, the second not.
  CompileScript(FillScript(";@ debug(\"" + std::string(53, 'z') + "\")\n;@ map(#5)\n"));
  EXPECT_EQ(MacroSpaceCount, 16377);
  EXPECT_EQ(MacroSpace[16376], 0x1F);
  EXPECT_EQ(Err(), "\aOut of macro space\n");
  EXPECT_FALSE(ModeFlags & ModeFkiss);
}

TEST_F(ParserTest, FullSpaceNeverStoresPastItsEnd) {
  // Fill to 16383, then headers with nothing to hold: no list may open at
  // 16384 and no separator may be written there.
  std::string script = FillScript(";@ debug(\"" + std::string(60, 'z') + "\")\n");
  for (int i = 0; i < 5; ++i) script += ";@end() nop()\n;@press(#1)\n";
  script += ";@ nop()\n";
  CompileScript(script);
  EXPECT_EQ(MacroSpaceCount, 16384);
  for (uint32_t slot : FilledSlots()) EXPECT_LT(EventSlotTable[slot], 16384) << slot;
  EXPECT_EQ(EventSlotTable[EventEnd], 0);
  EXPECT_NE(Err().find("\aOut of macro space\n"), std::string::npos);
}

TEST_F(ParserTest, WithoutMemoryTheSetRunsWithoutEvents) {
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    ModeFlags |= ModeFkiss;
    FakeFailAllocation(failing);
    FkissInit();
    EXPECT_EQ(Out(), "Using fkiss commands\n");
    EXPECT_EQ(Err(), "Not enough memory for fkiss\n");
    EXPECT_FALSE(ModeFlags & ModeFkiss);
    EXPECT_EQ(MacroSpace, nullptr);
    EXPECT_EQ(EventSlotTable, nullptr);
    ModeFlags |= ModeFkiss;   // even so, nothing may run over the missing tables
    RaiseEvent(EventBegin, 0);
    AdvanceTimers();
    ModeFlags &= uint16_t(~ModeFkiss);
  }
}

TEST_F(ParserTest, EventSlotTableIsSizedByTheCelCount) {
  CompileScript(";@out(#5, #5)\n");
  EXPECT_EQ(EventSlotCount, 279 + 13 * 9);
  EXPECT_EQ(FilledSlots().back(), uint32_t(279 + 13 * 9 - 1));
}

}  // namespace
