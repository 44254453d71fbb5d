// Event scripts built to hang or overflow the engine, run by the whole
// viewer: set and palette switches that call each other without end, more
// actions than the macro space holds, one reference fanned out over
// thousands of cels. Each run ends, with the program's own message where there
// is one.
#include <string>

#include "fkiss/fkiss.h"
#include "setdata/set_fixture.h"
#include "startup/startup_internal.h"

namespace {

class HostileScriptTest : public SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
    Write("pal.kcf", OldPalette());
  }
  void TearDown() override {
    FkissRelease();
    SetTest::TearDown();
  }
  // The viewer on a set of two objects (in every set) and the script.
  int Run(const std::string& script, const std::string& cels = "#0 a.cel\n#1 a.cel\n") {
    Restart();
    Write("kiss.cnf", "%pal.kcf\n" + cels + "$0 0,0 10,10\n;@EventHandler\n" + script);
    FakeRequestQuit();
    return MainSequenceOnSet(dir_, "kiss.cnf");
  }
};

TEST_F(HostileScriptTest, SwitchLoopsEndAtTheNestingLimit) {
  const char* scripts[] = {
      // Each set switches to the other.
      ";@initialize() changeset(1)\n;@set(1) changeset(0)\n;@set(0) changeset(1)\n",
      // A set that switches to itself twice per list: without the stop the
      // calls would double at every level.
      ";@set(0) changeset(0) changeset(0)\n",
      // Through the palette groups and back.
      ";@begin() changecol(2)\n;@col(2) changeset(0) changecol(2)\n;@set(0) changecol(2)\n",
  };
  for (const char* script : scripts) {
    EXPECT_EQ(Run(script), 0) << script;
    EXPECT_NE(Err().find("FKiSS: events nested too deeply; "), std::string::npos) << script;
  }
}

// Switches that double at every level stay within the nesting limit but
// would redraw the view 65536 times: each switch counts against the chain's
// budget, which ends them after a few hundred.
TEST_F(HostileScriptTest, DoublingSwitchesEndWithTheChainBudget) {
  EXPECT_EQ(Run(";@set(0) changeset(0) changeset(0) add(N,N,1)\n;@end() debug(\"switches \",N)\n"), 0);
  const std::string err = Err(), out = Out();
  EXPECT_NE(err.find("FKiSS: event stopped after 1000000 actions"), std::string::npos) << err;
  const size_t at = out.find("switches ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LT(std::stol(out.substr(at + 9)), 1000) << out;
}

// Scripts far beyond the old 16 KB of compiled actions run; past the
// program's limit of instructions the script is switched off and the set is
// still shown (without events).
TEST_F(HostileScriptTest, ScriptsUpToTheInstructionLimitRun) {
  std::string texts = ";@initialize()\n";
  const std::string long120(120, 'x');
  for (int bytes = 0; bytes < 4 * 16384; bytes += 122) texts += ";@ debug(\"" + long120 + "\")\n";
  texts += ";@begin() debug(\"begun\")\n";
  EXPECT_EQ(Run(texts), 0);
  EXPECT_EQ(Err(), "");
  EXPECT_NE(Out().find("begun"), std::string::npos);

  // Lines the CNF reader takes whole: 50 actions each.
  std::string line = ";@";
  for (int i = 0; i < 50; ++i) line += "nop()";
  std::string noops = ";@begin() debug(\"begun\")\n;@initialize()\n";
  for (int n = 0; n < 1048576 + 1000; n += 50) noops += line + "\n";
  EXPECT_EQ(Run(noops), 0);
  std::string err = Err();
  EXPECT_NE(err.find("\aOut of macro space\n"), std::string::npos) << err.substr(0, 300);
  EXPECT_EQ(ModeFlags & ModeFkiss, 0);
  EXPECT_EQ(Out().find("begun"), std::string::npos) << "no event runs once the script is off";
}

// One object of 2952 cels: a header registers every cel, an action names
// them all, and collision rules between the object and itself are tested
// after each move.
TEST_F(HostileScriptTest, OneObjectOfEveryCel) {
  std::string cels;
  for (int i = 0; i < 2952; ++i) cels += "#0 a.cel\n";
  EXPECT_EQ(Run(";@initialize() map(#0) altmap(\"a.cel\") move(#0,3,3)\n"
                ";@press(#0) unmap(#0) timer(1,10)\n;@alarm(1) changeset(0)\n"
                ";@begin() move(#0,3,3) moveto(#0,20,1) letcollide(C,#0,\"a.cel\")\n"
                ";@collide(#0,\"a.cel\") nop()\n;@apart(\"a.cel\",#0) nop()\n"
                ";@stillin(#0,#0) nop()\n;@out(\"a.cel\",\"a.cel\") nop()\n",
                cels),
            0);
  EXPECT_EQ(Err(), "");
  EXPECT_NE(Out().find("Used Cells  : 2952\n"), std::string::npos);
}
}  // namespace
