// Sets as they arrive from outside, damaged or built to hurt: every one is
// loaded by the whole start-up sequence (and, when it loads, laid out and
// drawn), and each ends with the program's message for it or a clear one.
#include <string>

#include "set_fixture.h"
#include "startup/startup_internal.h"
#include "setdata/messages.h"

namespace {

class HostileSetTest : public SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
    Write("pal.kcf", OldPalette());
  }
  // The viewer on the set: its exit status, with the main loop ended at once.
  int Run(const std::string& cnf) {
    Restart();
    Write("kiss.cnf", cnf);
    FakeRequestQuit();
    return MainSequenceOnSet(dir_, "kiss.cnf");
  }
};

// A file cut after every byte of its header (and a little of its data) is
// either read with the missing bytes as zeros or refused by its mark, which
// is the one field whose absence is an error.
TEST_F(HostileSetTest, CelsCutShortAtEveryHeaderField) {
  const Bytes kiss = KissCel(8, 6, 5, -2, 3, Bytes(30, 7));
  const Bytes old = OldCel(6, 5, Bytes(15, 0x21));
  for (const Bytes* whole : {&kiss, &old}) {
    const size_t header = whole == &kiss ? 32 : 4;
    for (size_t cut = 0; cut <= header + 3; ++cut) {
      Write("cut.cel", Bytes(whole->begin(), whole->begin() + cut));
      const bool refused = whole == &kiss && cut == 4;  // "KiSS" and no mark
      SCOPED_TRACE((whole == &kiss ? "header cel cut at " : "old cel cut at ") + std::to_string(cut));
      EXPECT_EQ(Run("%pal.kcf\n#0 a.cel\n#1 cut.cel\n$0 0,0 10,10\n"), refused ? 1 : 0);
      std::string err = Err();
      if (refused)
        EXPECT_EQ(err, "kiss.cnf(3): Bad Cel file\n\a\n");
      else
        EXPECT_EQ(err.find("Bad Cel file"), std::string::npos) << err;
    }
  }
}

TEST_F(HostileSetTest, PalettesCutShortAtEveryHeaderField) {
  const Bytes kiss = KissPalette(24, 4, 2, Bytes(24, 0x40));
  for (size_t cut = 0; cut <= 40; ++cut) {
    Write("cut.kcf", Bytes(kiss.begin(), kiss.begin() + cut));
    SCOPED_TRACE("palette cut at " + std::to_string(cut));
    const bool refused = cut == 4;
    // The cut file comes second, so that a short count is merged after
    // colours already there.
    EXPECT_EQ(Run("%pal.kcf\n%cut.kcf\n#0 a.cel *1\n"), refused ? 1 : 0);
    if (refused) {
      EXPECT_EQ(Err(), "kiss.cnf(2): Bad Palette File\n\a\n");
    } else {
      EXPECT_EQ(Err(), "");
      EXPECT_GE(ColourCount, 16) << "a short file never lowers the count";
    }
  }
  // An old-format file cut anywhere: the missing colours repeat group 0.
  const Bytes old = OldPalette();
  for (size_t cut : {size_t(0), size_t(1), size_t(31), size_t(33), size_t(319)}) {
    Write("cut.kcf", Bytes(old.begin(), old.begin() + cut));
    SCOPED_TRACE("old palette cut at " + std::to_string(cut));
    EXPECT_EQ(Run("%cut.kcf\n#0 a.cel\n"), 0);
    EXPECT_EQ(ColourCount, 16);
  }
}

// Geometry at the ends of the 16-bit ranges: cels as wide as a row can be,
// offsets and positions that wrap when the view origin is added. The set is
// composed (in the sanitizer build any stray write shows).
TEST_F(HostileSetTest, ExtremeGeometryLoadsAndIsDrawn) {
  Write("wide.cel", KissCel(8, 65535, 1, 32767, -32768, Bytes(100, 9)));
  Write("tall.cel", KissCel(4, 1, 65535, -32768, 32767, Bytes(100, 0x90)));
  Write("zero.cel", KissCel(8, 0, 0, 0, 0, Bytes{}));
  EXPECT_EQ(Run("(65535,65535)\n%pal.kcf\n#0 wide.cel\n#1 tall.cel\n#2 zero.cel\n"
                "#3 a.cel\n$0 32767,32767 -32768,-32768 0,0 -1,-1\n"),
            0);
  EXPECT_NE(Out().find("Used Cells  : 4\n"), std::string::npos);
  EXPECT_EQ(SetWidth, 65535);
  EXPECT_EQ(SetHeight, 65535);
}

// A cel that claims more pixels than the whole store holds stops the load
// with the store's message, whatever its format.
TEST_F(HostileSetTest, CelsClaimingSixtyFiveThousandSquared) {
  const Bytes claims[] = {KissCel(8, 65535, 65535, 0, 0, Bytes(64, 1)),
                          KissCel(4, 65535, 65535, 0, 0, Bytes(64, 1)),
                          OldCel(65535, 65535, Bytes(64, 1))};
  for (const Bytes& claim : claims) {
    Write("huge.cel", claim);
    EXPECT_EQ(Run("%pal.kcf\n#0 a.cel\n#1 huge.cel\n"), 1);
    const std::string widened = Message(MsgCelTooLarge);
    EXPECT_EQ(Err(), "kiss.cnf(3): " + widened + "\nkiss.cnf(3): " + widened +
                         "\nEMS not enough\n\a\n");
  }
}

// A CNF far longer than any real one: the counting pass stops at the cel
// limit with its line, and a long file of comments still loads to its end.
TEST_F(HostileSetTest, AHundredThousandLines) {
  std::string cels;
  cels.reserve(100000 * 10);
  for (int i = 0; i < 100000; ++i) cels += "#" + std::to_string(i % 1000) + " a.cel\n";
  EXPECT_EQ(Run(cels), 1);
  EXPECT_EQ(Err(), "kiss.cnf(65536): Too many Cells\n");

  std::string comments = "%pal.kcf\n#0 a.cel\n#1 a.cel\n";
  for (int i = 0; i < 30000; ++i) comments += "; a comment line\n";
  comments += "what is this\n";  // line 30004
  for (int i = 0; i < 69995; ++i) comments += i % 2 ? "\n" : "    \t\n";
  comments += "$0 1,2 3,4\n";
  EXPECT_EQ(Run(comments), 0);
  EXPECT_EQ(Err(), "kiss.cnf(30004): \aSyntax error\n");
  EXPECT_NE(Out().find("Used Cells  : 2\n"), std::string::npos);
}

// The cel limit exactly: 65535 lines naming one file share one stored image,
// and one line more is refused before anything is allocated.
TEST_F(HostileSetTest, OneFileOnEveryCelLine) {
  std::string cnf = "%pal.kcf\n";
  for (int i = 0; i < 65535; ++i) cnf += "#" + std::to_string(i % 32500) + " a.cel\n";
  Write("kiss.cnf", cnf);
  ASSERT_EQ(Load(cnf), 0);
  EXPECT_EQ(CelCount, 65536);
  EXPECT_EQ(ObjectCount, 32501);
  EXPECT_EQ(CelFileCount, 1) << "the file is read once";
  EXPECT_EQ(StorePages, 1);
  for (int c = 2; c < CelCount; ++c) {
    ASSERT_EQ(CelTable[c].storeOffset, CelTable[1].storeOffset) << c;
    ASSERT_EQ(CelTable[c].fileEntry, 0) << c;
  }
  EXPECT_EQ(Run(cnf), 0);

  EXPECT_EQ(Run(cnf + "#0 a.cel\n"), 1);
  EXPECT_EQ(Err(), "kiss.cnf(65537): Too many Cells\n");
}

// Lines, names and numbers far past their buffers; bytes that are no text.
TEST_F(HostileSetTest, OverlongAndBinaryLines) {
  const std::string longName(5000, 'N');
  const std::string digits(5000, '9');
  const char binary[] = "#0 a.cel\n\0\0\xff\xfe\x80\n#1 a.cel\x01\x02\n";
  struct Case {
    const char* what;
    std::string cnf;
    int status;
    std::string message;  // the first complaint
  } cases[] = {
      // Read whole up to 4095 characters, the rest passed over.
      {"a cel name of 5000 characters", "#0 " + longName + ".cel\n#1 a.cel\n", 0,
       "kiss.cnf(1): Line too long\n"},
      {"a number of 5000 digits", "#0 a.cel\n$" + digits + " " + digits + "," + digits + "\n", 0,
       "kiss.cnf(2): Bad palette group. Regarding as 0\n"},
      {"a set line of 20000 entries", "#0 a.cel\n$0" + [] {
         std::string s;
         for (int i = 0; i < 20000; ++i) s += " 1,1";
         return s + "\n";
       }(),
       0, "kiss.cnf(2): Line too long\n"},
      {"NUL bytes and high bytes", std::string(binary, sizeof binary - 1), 0, ""},
      {"a play area of one number", "(640\n#0 a.cel\n", 1, "kiss.cnf(1): Bad format\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.cnf), c.status) << c.what;
    std::string err = Err();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err.substr(0, 300);
  }
}
// The later cel and palette formats pushed past their ends: each gives its
// message, and the set loads (with what could be read) unless the store
// cannot hold it; 32-bit cels and colours past one palette take the
// true-colour screen, ten groups of sixteen colours do not.
TEST_F(HostileSetTest, TrueColourCelsAndPalettesPastTheirLimits) {
  Bytes colours257, groups11;
  for (int i = 0; i < 257 * 3; ++i) colours257.push_back(uint8_t(i));
  for (int i = 0; i < 11 * 16 * 3; ++i) groups11.push_back(uint8_t(i * 7));
  const std::string widened = Message(MsgCelTooLarge);
  struct Case {
    const char* what;
    const char* file;
    Bytes bytes;
    int status;
    std::string err;
    int depth;  // of the screen the set is shown on
  } cases[] = {
      {"a 32-bit cel of 65535 x 65535", "huge.cel", KissCel(32, 65535, 65535, 0, 0, Bytes(64, 0xFF)), 1,
       "kiss.cnf(3): " + widened + "\nkiss.cnf(3): " + widened + "\nEMS not enough\n\a\n", 0},
      {"a 32-bit cel with mark 33", "mark.cel", KissCel(32, 2, 2, 0, 0, Bytes(16, 0x80), 33), 0, "", 32},
      {"a 32-bit cel one pixel and a byte short", "short.cel", KissCel(32, 3, 2, 0, 0, Bytes(19, 0xFF)), 0,
       "kiss.cnf(3): Cel file too short\n", 32},
      {"a palette of 257 colours", "many.kcf", KissPalette(24, 257, 1, colours257), 0,
       "kiss.cnf(2): Too many colors in palette file\n", 32},
      {"a palette of 11 groups", "groups.kcf", KissPalette(24, 16, 11, groups11), 0,
       "kiss.cnf(2): Palette file has 11 groups; only 10 are used\n", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file, c.bytes);
    const std::string name = c.file;
    const bool palette = name.ends_with(".kcf");
    const std::string cnf = palette ? "%pal.kcf\n%" + name + "\n#0 a.cel *1\n#1 a.cel\n$0 0,0 10,10\n"
                                    : "%pal.kcf\n#0 a.cel\n#1 " + name + "\n$0 0,0 10,10\n";
    EXPECT_EQ(Run(cnf), c.status);
    EXPECT_EQ(Err(), c.err);
    if (c.status != 0) continue;
    EXPECT_NE(Out().find("Used Cells  : 2\n"), std::string::npos) << Out();
    EXPECT_EQ(SceneDepth, c.depth);
  }
}
}  // namespace
