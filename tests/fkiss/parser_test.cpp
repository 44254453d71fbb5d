// Compiling the ";@" lines: the instructions produced, the handlers that
// headers register, block layout, names, and the compiler's messages.
#include <string>
#include <vector>

#include "fkiss_fixture.h"
#include "platform/console.h"
#include "platform/fake/fake.h"
#include "setdata/setdata.h"

using Firsts = std::vector<uint32_t>;

namespace {

// Object 5 owns cels 3 and 8, with different set masks; "b.cel" is shared by
// cels 2 and 4.
void BuildSampleSet() {
  // SetBuilder numbers the cels from 1 in the order of these calls, so a row put in between shifts
  // the cel numbers that the listings below expect. Objects 3, 4 and 8 and upward stay out on
  // purpose of the cases: #4, #9 and #99 must be unknown.
  SetBuilder()
      .Object(1, "a.cel", 0, 0x001)
      .Object(2, "b.cel", 0, 0x002)
      .Object(5, "head.cel", 0, 0x003)
      .Object(6, "b.cel", 0, 0x004)
      .Object(6, "c.cel", 0, 0x004)
      .Object(7, "d.cel", 0, 0x001)
      .Object(7, "e.cel", 0, 0x001)
      .Object(5, "hat.cel", 0, 0x204)
      .Install();
}

class ParserTest : public FkissTest {
 protected:
  // CnfName is the file name that the compiler's messages begin with, as in "test.cnf(1): ...".
  void SetUp() override {
    FkissTest::SetUp();
    BuildSampleSet();
    CnfName = "test.cnf";
  }
  // Releases the previous script first, so a test can compile several in a row and instruction
  // numbers start at 0 each time. Out() drops what compiling printed, so a later Out() holds only
  // what the handlers print. Err() is left unread for the test to check.
  void Compile(const std::string& script) {
    FkissRelease();
    CompileScript(script);
    Out();
  }
};

TEST_F(ParserTest, WorkedExampleCompilesToItsInstructions) {
  // This set replaces the one from SetUp(), so the numbers differ from the other tests:
  // "button1.cel" is cel 2 and "a.cel" is cel 3.
  SetBuilder()
      .Object(15, "x.cel", 0, 1)
      .Object(20, "button1.cel", 0, 1)
      .Object(21, "a.cel", 0, 1)
      .Install();
  Compile(
      ";@EventHandler\n"
      ";@initialize() unmap(#15) let(P,-1)\n"
      ";@press(\"button1.cel\") letset(S) add(P,S,1) changeset(P)\n"
      ";@set(0) iflessthan(P,0) notify(\"first\") else() notify(\"again\") endif()\n"
      ";@alarm(7) ifmapped(\"a.cel\",7,250)\n");
  // Instructions are numbered through the whole program, each block's "end" included. The blocks
  // start at 0, 3, 7 and 12. In the set block the test at 7 jumps to the else part at 10 when it
  // fails; otherwise the notify at 8 runs and the jump at 9 skips to the end at 11.
  EXPECT_EQ(Listing(),
            "unmap [1]\nlet p -1\nend\n"
            "letset s\nadd p s 1\nchangeset p\nend\n"
            "jumpifnot p < 0 -> 10\nnotify \"first\"\njump -> 11\nnotify \"again\"\nend\n"
            "ifmapped [3] alarm 7 250\nend\n");
  EXPECT_EQ(HandlersOf(EventInitialize, 0), Firsts{0});
  EXPECT_EQ(HandlersOf(EventPress, 2), Firsts{3});
  EXPECT_EQ(HandlersOf(EventSet, 0), Firsts{7});
  EXPECT_EQ(HandlersOf(EventAlarm, 7), Firsts{12});
  EXPECT_EQ(RequiredLevel(), L3);
  EXPECT_EQ(Err(), "");
}

// One statement list with the exact listing and messages it must give; an empty err means that
// nothing may be reported.
struct CompileCase {
  const char* script;   // the text after ";@press(#1) "
  const char* listing;  // the press handler's instructions, "end" included
  const char* err;      // compile messages
};

// The cases separate three kinds of failure. An unknown cel or object keeps its command with an
// empty list, an unsuitable command or argument drops that command alone, and broken syntax drops
// the rest of the line but keeps what was compiled before it.
TEST_F(ParserTest, StatementsCompileToTheirInstructions) {
  // An if without endif() ends where the next if begins: the jump of the first goes to instruction
  // 2, which is the second test. A semicolon ends the statements unless it stands inside quotes.
  // Both moves name object 5, which is listed by cel 3, the first of its two cels. Ring is read as
  // a variable here because let() uses it as one.
  const CompileCase cases[] = {
      {"map(#2)unmap(#5)", "map [2]\nunmap [3,8]\nend\n", ""},
      {"debug(\"a;b\") ; map(#2)", "debug \"a;b\"\nend\n", ""},
      {"debug(\"\") map(#2)", "debug \"\"\nmap [2]\nend\n", ""},
      {"MaP(#2) NOP() nop", "map [2]\nnop\nnop\nend\n", ""},
      {"move(#5, -3, 4) move(\"hat.cel\",1,1)", "move obj3 -3 4\nmove obj3 1 1\nend\n", ""},
      {"debug(\"n=\", N, 7)", "debug \"n=\" n 7\nend\n", ""},
      {"ifequal(A,1) map(#2) ifequal(B,2) map(#5)",
       "jumpifnot a == 1 -> 2\nmap [2]\njumpifnot b == 2 -> 4\nmap [3,8]\nend\n", ""},
      {"else() map(#2)", "map [2]\nend\n", "test.cnf(1): else() without if\n"},
      {"endif()", "end\n", ""},
      {"let(Ring,5) timer(Ring,100)", "let ring 5\ntimer alarm(ring) 100\nend\n", ""},
      {"goto(9)", "goto label 9\nend\n", "test.cnf(1): Label 9 is not defined\n"},
      {"setframe(!G,1) map(#2)", "map [2]\nend\n",
       "test.cnf(1): Unsupported FKiSS 4 command 'setframe' skipped\n"},
      {"unmap(!G1) map(#2)", "map [2]\nend\n",
       "test.cnf(1): Unsupported FKiSS 4 argument '!G1' in unmap; command skipped\n"},
      {"timer(2147483648,5)", "timer alarm 2147483647 5\nend\n", "test.cnf(1): Number out of range\n"},
      {"map(\"nosuch.cel\") unmap(#2)", "map []\nunmap [2]\nend\n",
       "test.cnf(1): Unknown Cel \"NOSUCH.CEL\"\n"},
      {"map(#99) map(#4)", "map []\nmap []\nend\n",
       "test.cnf(1): Unknown Object #99\ntest.cnf(1): Unknown Object #4\n"},
      {"timer(-1, 5) map(#2)", "map [2]\nend\n", "test.cnf(1): Bad alarm number\n"},
      {"goto(-1) map(#2)", "map [2]\nend\n", "test.cnf(1): Bad argument 1 for goto\n"},
      {"map(#2,#3) unmap(#2)", "unmap [2]\nend\n", "test.cnf(1): Wrong number of arguments for map\n"},
      {"move(\"a.cel\",\"b\",1) nop()", "nop\nend\n", "test.cnf(1): Bad argument 2 for move\n"},
      {"map(#2 unmap(#2)", "end\n", "test.cnf(1): Bad FKiSS syntax\n"},
      {"map(#2),,unmap(#2)", "map [2]\nunmap [2]\nend\n", ""},
      {"timer(1,,2) map(#2)", "end\n", "test.cnf(1): Bad FKiSS syntax\n"},
      {"debug(\"open", "debug \"open\"\nend\n", "test.cnf(1): Missing quote\n"},
      {"wobble(3) map(#2)", "map [2]\nend\n", "test.cnf(1): Unknown FKiSS command 'wobble' skipped\n"},
      {"transparent(#2,10,bound) map(#2)", "map [2]\nend\n",
       "test.cnf(1): Unsupported FKiSS 5 argument 'bound' in transparent; command skipped\n"},
      {"map #2", "end\n", "test.cnf(1): Bad FKiSS syntax\n"},
      {"nop() debug() map(#2)", "nop\nend\n", "test.cnf(1): Bad FKiSS syntax\n"},
      {"% nop()", "end\n", "test.cnf(1): Bad FKiSS syntax\n"},
  };
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.script);
    Compile(std::string(";@press(#1) ") + c.script + "\n");
    EXPECT_EQ(Listing(), c.listing);
    EXPECT_EQ(Err(), c.err);
    // The handler is registered even when nothing of its body compiled and its only instruction is
    // "end".
    EXPECT_EQ(HandlersOf(EventPress, 1), Firsts{0});
  }
}

// The event a header should register, by code and argument, and the first instructions of its
// handlers; an empty firsts means that the header must register nothing.
struct HeaderCase {
  const char* script;
  uint16_t code;
  int32_t argument;
  Firsts firsts;
  const char* err;
};

TEST_F(ParserTest, HeadersRegisterTheirEvents) {
  // For press and release the argument is a cel number. The release header stands twice because
  // one header must register for both cels that share the file, 2 and 4, whatever the case of the
  // name. Set numbers end at 9, while alarm numbers may exceed 16 bits.
  const HeaderCase cases[] = {
      {"end()", EventEnd, 0, {0}, ""},
      {"alarm(7)", EventAlarm, 7, {0}, ""},
      {"alarm(70000)", EventAlarm, 70000, {0}, ""},
      {"set(9)", EventSet, 9, {0}, ""},
      {"col(0)", EventCol, 0, {0}, ""},
      {"version(7)", EventVersion, 7, {0}, ""},
      {"set(10)", EventSet, 10, {}, "test.cnf(1): Bad argument 1 for set\n"},
      {"col(-1)", EventCol, -1, {}, "test.cnf(1): Bad argument 1 for col\n"},
      {"set(N)", EventSet, 0, {}, "test.cnf(1): Bad argument 1 for set\n"},
      {"alarm(-2)", EventAlarm, -2, {}, "test.cnf(1): Bad alarm number\n"},
      {"release(\"b.CEL\")", EventRelease, 2, {0}, ""},
      {"release(\"b.CEL\")", EventRelease, 4, {0}, ""},
      {"fixdrop(#9)", EventFixDrop, 9, {}, "test.cnf(1): Unknown Object #9\n"},
      {"keypress(\"a\")", EventPress, 1, {}, "test.cnf(1): Unsupported FKiSS 4 command 'keypress' skipped\n"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.script);
    // When the header is refused, the map(#2) behind it must not add a message of its own.
    Compile(std::string(";@") + c.script + " map(#2)\n");
    EXPECT_EQ(HandlersOf(c.code, c.argument), c.firsts);
    EXPECT_EQ(Err(), c.err);
  }
}

TEST_F(ParserTest, SeveralHeadersForOneEventAllRunInScriptOrder) {
  Compile(";@begin() debug(\"one\")\n;@press(#1) nop()\n;@BEGIN() debug(\"two\")\n");
  // The first begin block takes instructions 0 and 1 and the press block 2 and 3, so the second
  // begin block starts at 4.
  EXPECT_EQ(HandlersOf(EventBegin, 0), (Firsts{0, 4}));
  RaiseEvent(EventBegin, 0);
  EXPECT_EQ(Out(), "one\ntwo\n");
}

TEST_F(ParserTest, ActionsJoinTheOpenHandlerAcrossLines) {
  Compile(
      ";@nop() debug(\"before any header\")\n"
      "#1.0 a.cel ;@ not script\n"
      ";@end()\n"
      ";@ nop()\n"
      "; @ nop()\n"
      ";@EVENTHANDLER\n"
      ";@ unmap(#1)\n");
  // Only ";@" at the start of a line is script, so "; @ nop()" and the text behind the cel line
  // add nothing. The bare EVENTHANDLER line leaves the end handler open, and unmap still joins it.
  EXPECT_EQ(Listing(), "nop\nunmap [1]\nend\n");
  EXPECT_EQ(HandlersOf(EventEnd, 0), Firsts{0});
  // Each of the two actions on the first line is reported, not just the line.
  EXPECT_EQ(Err(), "test.cnf(1): Action outside an event\ntest.cnf(1): Action outside an event\n");
}

TEST_F(ParserTest, NamedAlarmsAndLabels) {
  Compile(
      ";@press(#1) timer(Ring,100) gosub(Tally) goto(3)\n"
      ";@alarm(Ring) notify(\"x\")\n"
      ";@label(Tally) add(N,N,1)\n"
      ";@label(3) nop()\n"
      ";@label(3) map(#2)\n");
  // Ring is no variable in this script, so it stays an alarm name. Both blocks of label 3 are
  // compiled; the duplicate only decides which one goto reaches.
  EXPECT_EQ(Listing(),
            "timer alarm Ring 100\ngosub label Tally\ngoto label 3\nend\n"
            "notify \"x\"\nend\nadd n n 1\nend\nnop\nend\nmap [2]\nend\n");
  EXPECT_EQ(Err(), "test.cnf(5): Duplicate label 3; the later one is used\n");
  EXPECT_EQ(RequiredLevel(), L4);
  EXPECT_TRUE(UnsupportedTable.empty());
}

TEST_F(ParserTest, LongLinesAreReadWhole) {
  // The 40 maps end at column 329 and the spaces push nop() past column 600. 40 maps, the nop and
  // the end make 42 instructions.
  std::string line = ";@begin()";
  for (int i = 0; i < 40; ++i) line += " map(#2)";
  line.resize(600, ' ');
  Compile(line + "nop()\n");
  EXPECT_EQ(FkissProgram.size(), 42u);
  // The map(#2) lies beyond the longest line accepted and is lost, but the next line must still be
  // read as a line of its own.
  std::string huge = ";@begin() nop()" + std::string(5000, ' ') + "map(#2)\n;@end() nop()\n";
  Compile(huge);
  EXPECT_EQ(Listing(), "nop\nend\nnop\nend\n");
  EXPECT_EQ(Err(), "test.cnf(1): Line too long\n");
}

TEST_F(ParserTest, LevelsAreCountedAndOnlyTheFirstUseIsReported) {
  Compile(
      ";@press(#1) setframe(1) notify(\"a\") movetorand(#2)\n"
      ";@release(#1) setframe(2) setframe(3) letinitx(X,#1)\n");
  // Skipped commands count towards the level the script needs, although they produce no
  // instructions.
  EXPECT_EQ(RequiredLevel(), L4);
  ASSERT_EQ(UnsupportedTable.size(), 2u);
  EXPECT_EQ(UnsupportedTable[0].keyword, "setframe");
  EXPECT_EQ(UnsupportedTable[0].uses, 3u);
  EXPECT_EQ(UnsupportedTable[0].line, 1);
  EXPECT_EQ(Err(),
            "test.cnf(1): Unsupported FKiSS 4 command 'setframe' skipped\n"
            "test.cnf(2): Unsupported FKiSS 4 command 'letinitx' skipped\n");
  // A new compile starts the level and the table afresh; nothing of the level 4 script before may
  // remain.
  Compile(";@press(#1) notify(\"a\") movetorand(#2)\n");
  EXPECT_EQ(RequiredLevel(), L21);
  EXPECT_TRUE(UnsupportedTable.empty());
}

TEST_F(ParserTest, LoweredLevelSkipsLaterCommands) {
  ASSERT_TRUE(SetSupportedLevel("2"));
  Compile(";@press(#1) let(A,1) map(#2)\n");
  EXPECT_EQ(Listing(), "map [2]\nend\n");
  EXPECT_EQ(Err(), "test.cnf(1): Unsupported FKiSS 3 command 'let' skipped\n");
  EXPECT_FALSE(SetSupportedLevel("4"));
  // "4" was refused above; level 3 is set again before the test ends.
  ASSERT_TRUE(SetSupportedLevel("3"));
}

TEST_F(ParserTest, NamesMatchNothingWhileSharingIsOff) {
  ModeFlags |= ModeNoSharing;
  Compile(";@press(\"a.cel\") map(\"a.cel\") map(#1)\n");
  // With sharing off a name finds no cel, yet it is not reported as unknown, unlike a misspelt
  // name.
  EXPECT_TRUE(HandlersOf(EventPress, 1).empty());
  EXPECT_EQ(Err(), "");
}

TEST_F(ParserTest, StringsAreCutAtTheirLimit) {
  Compile(";@begin() debug(\"" + std::string(1100, 'x') + "\") nop()\n");
  EXPECT_EQ(StringTable[0].size(), 1023u);
  EXPECT_EQ(Err(), "test.cnf(1): String too long\n");
}

}  // namespace
