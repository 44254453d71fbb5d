// The engine on small scripts: variables, arithmetic and overflow, blocks,
// labels with goto and gosub, the limits, and the actions of later levels.
#include <string>
#include <vector>

#include "display/display.h"
#include "fkiss_fixture.h"
#include "platform/console.h"
#include "platform/fake/fake.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound.h"

namespace {

// Compiles short scripts over one set of four objects, raises events on it and compares what the
// engine leaves behind: variables, object positions, console text and flags such as QuitRequested.
// SetUp installs the set and places objects 1 and 2; Press then swaps in a new script and raises
// the press, so a whole table of cases can run through one test. Press does not put objects back,
// so a test that depends on positions calls PlaceObject first or orders its cases to suit.
// Expected positions leave out ViewOrigin, which the object table includes.
class EngineTest : public FkissTest {
 protected:
  void SetUp() override {
    FkissTest::SetUp();
    ViewOrigin = {96, 80};
    SetWidth = 448;
    SetHeight = 320;
    CnfName = "test.cnf";
    SetBuilder()
        .Cel("a.cel", 4, 40, 30)
        .Cel("wide.cel", 4, 500, 10)
        .Object(1, "a.cel", 0, 0x001)
        .Object(2, "b.cel", 0, 0x001)
        .Object(3, "dup.cel", 0, 0x001)
        .Object(3, "dup.cel", 0, 0x001)
        .Object(3, "c.cel", 0, 0x000)
        .Object(4, "wide.cel", 0, 0x001)
        .Install();
    PlaceObject(1, 196, 180);  // (100, 100) of the play area
    PlaceObject(2, 396, 130);  // (300, 50)
  }
  // Compiles the handler of one press of object 1 (and any further lines),
  // and presses.
  void Press(const std::string& handler, const std::string& more = "") {
    FkissRelease();
    CompileScript(";@press(#1) " + handler + "\n" + more);
    // Compiling prints a line of its own; reading the output here drops it, so a later Out()
    // returns just what the handlers printed.
    Out();
    RaiseEvent(EventPress, 1);
  }
};

struct VariableCase {
  const char* handler;
  const char* more;
  std::vector<std::pair<const char*, int32_t>> expected;
};

// Results keep their low 32 bits: 65536 * 65536 is 2^32, so B becomes 0, and 2147483647 + 1
// becomes INT32_MIN. Dividing by zero raises the overflow event too but leaves the target alone,
// so B stays 9. The multiplication inside the overflow handler overflows again, yet Z ends at 1
// because the handler is not started a second time.
TEST_F(EngineTest, VariablesAfterOnePress) {
  // A goto does not come back, so X stays 0 after goto(2); a gosub does, unless exitevent() ends
  // the whole handler. A new if closes an open one instead of nesting in it: with A at 0 the first
  // body is skipped and the second still sets Y. transparent adds to the current value within 0 to
  // 255, so 200 and then 100 give 255.
  const VariableCase cases[] = {
      {"let(A,7) div(B,A,2) mod(C,A,2)", "", {{"b", 3}, {"c", 1}}},
      {"let(A,-7) div(B,A,2) mod(C,A,3)", "", {{"b", -3}, {"c", -1}}},
      {"let(A,1) let(B,9) div(B,A,0)", ";@overflow() let(Z,1)\n", {{"b", 9}, {"z", 1}}},
      {"let(A,2147483647) add(B,A,1)", ";@overflow() add(Z,Z,1)\n", {{"b", INT32_MIN}, {"z", 1}}},
      {"let(A,-2147483648) div(B,A,-1) mod(C,A,-1)", ";@overflow() add(Z,Z,1)\n", {{"b", INT32_MIN}, {"c", 0}, {"z", 1}}},
      {"let(A,65536) mul(B,A,A)", ";@overflow() add(Z,Z,1) mul(Y,A,A)\n", {{"b", 0}, {"y", 0}, {"z", 1}}},
      {"random(R,5,5)", "", {{"r", 5}}},
      {"let(N,0) gosub(1) let(X,N)", ";@label(1) add(N,N,1) iflessthan(N,5) goto(1) endif()\n", {{"n", 5}, {"x", 5}}},
      {"goto(2) let(X,1)", ";@label(2)\n", {{"x", 0}}},
      {"gosub(3) let(X,1)", ";@label(3) exitevent()\n", {{"x", 0}}},
      {"ifequal(A,0) let(X,1) else() let(X,2) endif() let(Y,3)", "", {{"x", 1}, {"y", 3}}},
      {"let(A,1) ifequal(A,0) let(X,1) else() let(X,2) endif()", "", {{"x", 2}}},
      {"ifequal(A,1) let(X,1) ifequal(A,0) let(Y,1)", "", {{"x", 0}, {"y", 1}}},
      {"ifgreaterthan(A,-1) let(X,1) endif() ifnotequal(A,0) let(Y,1)", "", {{"x", 1}, {"y", 0}}},
      {"setfix(#1,3) letfix(F,#1)", "", {{"f", 3}}},
      {"setfix(#1,99999) letfix(F,#1)", "", {{"f", 32767}}},
      {"transparent(#1,200) transparent(#1,100) lettransparent(T,#1)", "", {{"t", 255}}},
      {"transparent(#3,-5) lettransparent(T,#3)", "", {{"t", 0}}},
      {"letmapped(N,\"dup.cel\") letmapped(M,#3)", "", {{"n", 1}, {"m", 2}}},
      {"letobjectx(X,#1) letobjecty(Y,#1) letcatch(C) letset(S)", "", {{"x", 100}, {"y", 100}, {"c", -1}, {"s", 0}}},
      {"let(O,2) letobjectx(X,O) let(Q,77) letobjectx(Y,Q)", "", {{"x", 300}, {"y", 0}}},
      {"letinside(I,#1,#2) moveto(#1,290,45) letinside(J,#1,#2)", "", {{"i", 0}, {"j", 1}}},
      {"gotorandom(100,5,6)", ";@label(5) let(X,5)\n;@label(6) let(X,6)\n", {{"x", 5}}},
      {"gosubrandom(0,5,6) let(Y,1)", ";@label(5) let(X,5)\n;@label(6) let(X,6)\n", {{"x", 6}, {"y", 1}}},
      {"let(L,7) gosub(L) let(Y,1)", ";@label(7) let(X,7)\n", {{"x", 7}, {"y", 1}}},
  };
  for (const VariableCase& c : cases) {
    SCOPED_TRACE(c.handler);
    Press(c.handler, c.more);
    // Names written in capitals in the script are looked up in lower case. A variable that was
    // never assigned reads as 0, which is how a skipped let is checked.
    for (auto& [name, value] : c.expected) EXPECT_EQ(Variable(name), value) << name;
  }
}

TEST_F(EngineTest, MovementCases) {
  // Object 1 is 40 x 30 in an area of 448 x 320, so its corner stays within 0 to 408 and 0 to 290.
  // movebyx and movebyy count from object 2 at (300, 50): 300 - 15 gives 285, and 50 + 400 = 450
  // is cut to 290.
  struct Case {
    const char* action;
    int16_t x, y;  // play-area position of object 1 afterwards
  } cases[] = {
      {"moveto(#1,-20,500)", 0, 290},
      {"moveto(#1,600,10)", 408, 10},
      {"movebyx(#1,#2,-15)", 285, 100},
      {"movebyy(#1,#2,400)", 100, 290},
      {"move(#1,0,0)", 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    PlaceObject(1, 196, 180);
    Redraws.clear();
    Press(c.action);
    EXPECT_EQ(ObjectTable[SlotOf(1)].x[0] - ViewOrigin.x, c.x);
    EXPECT_EQ(ObjectTable[SlotOf(1)].y[0] - ViewOrigin.y, c.y);
    // This is the move by (0, 0): an object that stays where it was must not cause a redraw.
    if (c.x == 100 && c.y == 100) {
      EXPECT_TRUE(Redraws.empty());
    }
  }
  // The targets are random, so the bounds are tried repeatedly. Object 4 is 500 wide in an area of
  // 448, which leaves it no room to vary, and it has to end at the left edge.
  for (int i = 0; i < 50; ++i) {
    PlaceObject(1, 196, 180);
    Press("movetorand(#1) moverandx(#4,10,-10) movetorand(#4)");
    int16_t x = int16_t(ObjectTable[SlotOf(1)].x[0] - ViewOrigin.x);
    int16_t y = int16_t(ObjectTable[SlotOf(1)].y[0] - ViewOrigin.y);
    EXPECT_TRUE(x >= 0 && x <= 408 && y >= 0 && y <= 290) << x << "," << y;
    EXPECT_EQ(ObjectTable[SlotOf(4)].x[0], ViewOrigin.x) << "an object wider than the area";
  }
}

TEST_F(EngineTest, LimitsEndWithTheirMessages) {
  struct Case {
    const char* handler;
    const char* more;
    const char* err;
  } cases[] = {
      {"gosub(4)", ";@label(4) gosub(4)\n", "FKiSS: gosub nested too deeply; handler stopped\n"},
      {"goto(5)", ";@label(5) goto(5)\n", "FKiSS: event stopped after 1000000 actions (endless loop?)\n"},
      {"let(A,-3) timer(A,10) goto(A)", "", "FKiSS: bad alarm number -3\nFKiSS: bad label number -3\n"},
      {"let(O,99) map(O) letobjectx(X,O)", "", "FKiSS: no object #99\nFKiSS: no such object or cel\n"},
      {"windowsize(1,1) music(\"a.mid\") music(\"\")", "",
       "FKiSS: windowsize() has no effect\nFKiSS: music() is not supported: a.mid\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    // A runtime message is printed once until this reset, so without it a message already given
    // would be missing from a later case.
    ResetRuntimeMessages();
    Press(c.handler, c.more);
    EXPECT_EQ(Err(), c.err);
    // Later presses work and print nothing again.
    RaiseEvent(EventPress, 1);
    EXPECT_EQ(Err(), "");
  }
}

TEST_F(EngineTest, HandlersOfOneEventRunInOrderAndExiteventEndsOnlyItsOwn) {
  // The event's argument is a cel number. Cel 1 is a.cel of object 1, so a handler for the object
  // and one for the cel name both answer this press, in script order.
  Press("debug(\"a\") exitevent() debug(\"x\")", ";@press(\"a.cel\") debug(\"b\")\n");
  EXPECT_EQ(Out(), "a\nb\n");
}

TEST_F(EngineTest, SetfixRaisesUnfixOncePerHandlerAndStopsAFreeDrag) {
  // The fix value has to start above zero, since the unfix event comes from setfix bringing it
  // down to 0. Two cels are called dup.cel, yet that handler must run once.
  ObjectTable[SlotOf(3)].fix = 3;
  Press("setfix(#3,0)", ";@unfix(#3) debug(\"unfix\")\n;@unfix(\"dup.cel\") debug(\"dup\")\n");
  EXPECT_EQ(Out(), "unfix\ndup\n");
  FkissRelease();
  CompileScript(";@press(#1) setfix(#2,5)\n");
  HeldObject = SlotOf(2);
  DragStartedFree = true;
  RaiseEvent(EventPress, 1);
  EXPECT_TRUE(DropRequested);
  HeldObject = NoHeldObject;
}

// The note's box stays until ESC (waiting in the keyboard) closes it; the
// view, which shows only part of the play area, scrolls by (1, -2) and
// stops at its edges.
TEST_F(EngineTest, NotifyQuitViewportAndSound) {
  ViewEnd = {int16_t(ViewOrigin.x + 99), int16_t(ViewOrigin.y + 99)};
  ScrollOffset = {0, 1};
  // The key is queued before the press because notify waits for it inside the handler, before
  // RaiseEvent returns.
  FakePushKey(27);  // ESC
  Press("notify(\"n=\",7) quit() viewport(1,-2) sound(\"\")");
  EXPECT_FALSE(KeyWaiting()) << "the note's box took the ESC";
  EXPECT_FALSE(FakeIdleLimitReached());
  EXPECT_TRUE(QuitRequested);
  EXPECT_EQ(ScrollOffset.x, 1);
  EXPECT_EQ(ScrollOffset.y, 0);
  EXPECT_EQ(SoundPlaying, 0) << "nothing plays";
  // Cleared so that the last check sees what the END handler does and not the flag left by the
  // press.
  QuitRequested = false;
  FkissRelease();
  CompileScript(";@end() quit()\n");
  RaiseEvent(EventEnd, 0);
  EXPECT_FALSE(QuitRequested) << "quit() in END is ignored";
}

}  // namespace
