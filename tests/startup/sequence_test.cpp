// The main sequence from the stop-key hook on: what it prints, in which
// order, and the exit status of each way out.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc98.h"
#include "setdata/set_fixture.h"
#include "startup/startup_internal.h"

namespace {
class SequenceTest : public SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    Write("wide.cel", SolidCel(4, 700, 2, 0x11));
    Write("a.cel", OldCel(2, 2, {0x12, 0x34}));
    Write("pal.kcf", OldPalette());
    Write("kiss.cnf", std::string("(640,400)\n%pal.kcf\n#0 wide.cel\n#1 a.cel :0 1\n$0 0,0 5,5\n"));
    // The main loop ends at once, through its normal closing sequence.
    FakeRequestQuit();
    // The options files of the person running the tests stay out.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config ? std::optional<std::string>(config) : std::nullopt;
    setenv("XDG_CONFIG_HOME", MakeTempDir().c_str(), 1);
  }
  void TearDown() override {
    if (savedConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    SetTest::TearDown();
  }
  std::optional<std::string> savedConfig_;
  const std::string banner_ = "Pupaloo " PUPALO_VERSION " - KiSS paper-doll viewer\n";
};

TEST_F(SequenceTest, ASuccessfulRunReportsTheLoadedSet) {
  InterruptHandler stopKey = GetVector(0x06);
  EXPECT_EQ(MainSequenceOnSet(dir_, "kiss.cnf"), 0);
  EXPECT_EQ(GetVector(0x06), stopKey) << "the STOP key has its start-up handler back";
  std::string out = Out();
  std::string head = banner_ + "Configuration file '" + dir_ + "kiss.cnf'\nNow loading...\r";
  EXPECT_EQ(out.substr(0, head.size()), head);
  std::string stats =
      "Screen size : (700,400)\n"  // widened for the cel, not the CNF's size
      "Used Buffer : 10 (* 64Kbytes)\n"
      "Used EMS    : 16 Kbytes\n"
      "Used Cells  : 2\n"
      "Used Objects: 2\n"
      "Used Palette: 1 file(s), 16 color(s)\n";
  ASSERT_GE(out.size(), stats.size());
  EXPECT_EQ(out.substr(out.size() - stats.size()), stats);
  EXPECT_EQ(ScratchBufferCount, 0);
  EXPECT_EQ(ObjectTable, nullptr);
  EXPECT_EQ(EmsRelease(StoreHandle), 1) << "the store handle was released";
}

TEST_F(SequenceTest, EveryWayOut) {
  struct Case {
    const char* what;
    void (*setUp)();
    std::string cnf;
    std::string err;
    bool configurationLine;
  } cases[] = {
      {"no expanded memory", [] { FakeSetEmsDeviceName("EMMXXXX_"); }, "kiss.cnf", "EMS error\n", false},
      {"no page for the store", [] { FakeSetEmsPages(0); }, "kiss.cnf", "_EMS_alloc error\a\n", false},
      {"no CNF found", [] {}, "", "", false},
      {"a bad line", [] {}, "bad.cnf", "bad.cnf(2): Bad format\n\a\n", true},
  };
  Write("bad.cnf", std::string("#0 a.cel\n(640)\n"));
  for (const Case& c : cases) {
    Restart();
    FakeRequestQuit();
    c.setUp();
    InterruptHandler stopKey = GetVector(0x06);
    EXPECT_EQ(MainSequenceOnSet(dir_, c.cnf), 1) << c.what;
    EXPECT_EQ(GetVector(0x06), stopKey) << c.what;
    std::string err = Err();
    std::string expected = c.cnf.empty() ? "Can't open " + dir_ + "\n" : c.err;
    EXPECT_EQ(err, expected) << c.what;
    std::string out = Out();
    EXPECT_EQ(out.find("Configuration file") != std::string::npos, c.configurationLine) << c.what;
    EXPECT_EQ(out.substr(0, banner_.size()), banner_) << c.what;
    if (!c.configurationLine) {
      EXPECT_EQ(out, banner_) << c.what;
    }
  }
}

// Through the real command line: a directory argument is the set, and a
// request for the usage text ends before expanded memory is looked at.
TEST_F(SequenceTest, FromTheCommandLine) {
  std::string program = MakeTempDir() + "pupalo";
  auto run = [&](std::string argument) {
    std::vector<char*> argv = {program.data(), argument.data(), nullptr};
    return MainSequence(2, argv.data());
  };
  EXPECT_EQ(run(dir_.substr(0, dir_.size() - 1)), 0);
  EXPECT_NE(Out().find("Configuration file '" + dir_ + "kiss.cnf'\n"), std::string::npos);
  Restart();
  FakeSetEmsDeviceName("________");
  EXPECT_EQ(run("/?"), 0);
  EXPECT_EQ(Err().find("EMS error"), std::string::npos);
  EXPECT_NE(Out().find("Usage"), std::string::npos);
}

// A run starts from the start values, whatever the run before it was given.
TEST_F(SequenceTest, EachRunStartsFromTheStartValues) {
  std::string program = MakeTempDir() + "pupalo";
  std::string set = dir_.substr(0, dir_.size() - 1);
  auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    FakeRequestQuit();
    return MainSequence(int(arguments.size()), argv.data());
  };
  ASSERT_EQ(run({"/editor=vi", "/pcm=play", "/wss=1", "/a2", "/nest=3", set}), 0);
  EXPECT_EQ(EditorCommand, "vi");
  ASSERT_EQ(run({set}), 0);
  EXPECT_EQ(EditorCommand, "");
  EXPECT_EQ(PcmPlayer, "");
  EXPECT_EQ(WssSetting, 255);
  EXPECT_EQ(ArchiverIndex, 255);
  EXPECT_EQ(NestedArchiveLimit, DefaultNestedArchiveLimit);
}
// The screen is chosen from what the set holds: translucency from a tag or
// from a transparent() anywhere in the script (here in an alarm that never
// fires) takes the true-colour screen; a script that only asks for
// translucency does not.
TEST_F(SequenceTest, TheScreenDepthFollowsWhatTheSetCanShow) {
  struct Case {
    const char* what;
    std::string lines;
    int depth;
  } cases[] = {
      {"palette cels only", "", 8},
      {"a tagged cel", "#2 a.cel ;%t100\n", 32},
      {"transparent() in an alarm that never fires",
       ";@EventHandler\n;@alarm(7) transparent(#1,50)\n", 32},
      {"lettransparent() only", ";@EventHandler\n;@begin() lettransparent(V,#1)\n", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Write("kiss.cnf", "(640,400)\n%pal.kcf\n#0 a.cel\n#1 a.cel :0 1\n$0 0,0 5,5\n" + c.lines);
    FakeRequestQuit();
    EXPECT_EQ(MainSequenceOnSet(dir_, "kiss.cnf"), 0);
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(SceneDepth, c.depth);
  }
}
}  // namespace
