// The CNF reader: objects, cels, set blocks and the other line kinds as
// the parse pass fills them, and every message of the two passes.
#include <cstring>
#include <vector>

#include "set_fixture.h"

namespace {
class CnfReaderTest : public SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    Write("a.cel", OldCel(4, 2, {0x12, 0x34, 0x56, 0x78}));
    Write("b.cel", KissCel(4, 2, 3, 5, 6, {0x10, 0x20, 0x30}));
    Write("c.cel", OldCel(10, 1, {1, 2, 3, 4, 5}));
    Write("pal.kcf", OldPalette());
  }
};

TEST_F(CnfReaderTest, ObjectsAndCelsFollowTheFile) {
  ASSERT_EQ(Load("(640,400)\n"
                 "%pal.kcf\n"
                 "#3 a.cel :0 1\n"
                 "#1.5 b.cel *0 :1\n"
                 "#3.2 c.cel\n"
                 "#1.7 A.CEL :2 ; the same file as line 3\n"
                 "$2 * 11,12 * 31,32\n"),
            0);
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(ObjectCount, 3);
  EXPECT_EQ(ObjectIndex[3], 1) << "slots follow the first appearance";
  EXPECT_EQ(ObjectIndex[1], 2);
  EXPECT_EQ(ObjectIndex[0], NoObject);
  EXPECT_EQ(ObjectIndex[2], NoObject);
  EXPECT_EQ(Object(3).fix, 2) << "0 then 2: the first non-zero value";
  EXPECT_EQ(Object(1).fix, 5) << "5 then 7: stays 5";
  EXPECT_EQ(Object(3).sets, 0x3FF);
  EXPECT_EQ(Object(1).sets, 0x006);
  EXPECT_EQ(Object(3).width, 10);
  EXPECT_EQ(Object(3).height, 2);
  EXPECT_EQ(Object(1).width, 7) << "b.cel at x offset 5";
  EXPECT_EQ(Object(1).height, 9);

  ASSERT_EQ(CelCount, 5);
  EXPECT_EQ(CelTable[1].object, 1);
  EXPECT_EQ(CelTable[1].sets, 0x003);
  EXPECT_EQ(CelTable[1].line, 3);
  EXPECT_EQ(CelTable[3].sets, 0x3FF);
  EXPECT_EQ(CelTable[4].object, 2);
  EXPECT_EQ(CelTable[4].fileEntry, CelTable[1].fileEntry);
  EXPECT_EQ(CelTable[4].storePage, CelTable[1].storePage);
  EXPECT_EQ(CelTable[4].storeOffset, CelTable[1].storeOffset);
  EXPECT_EQ(CelFileCount, 3);

  EXPECT_EQ(SetWidth, 640);
  EXPECT_EQ(SetHeight, 400);
  EXPECT_EQ(SetMask, 0x3FF);
  EXPECT_EQ(SetCount, 10);
  EXPECT_EQ(SetPalette[0], 2);
  for (int s = 0; s < 10; ++s) {
    EXPECT_EQ(Object(1).x[s], 11) << s;
    EXPECT_EQ(Object(3).y[s], 32) << s;
  }
  EXPECT_EQ(PaletteFileCount, 1);
  EXPECT_EQ(ColourCount, 16);
}

TEST_F(CnfReaderTest, CelsThatAddNoRecord) {
  ASSERT_EQ(Load("#0 a.cel :\n"
                 "#1 gone.cel :4 5\n"
                 "#2 c.cel *1 :0\n"
                 "$0 1,1 2,2 3,3\n"),
            0);
  std::string err = Err();
  EXPECT_NE(err.find("'" + dir_ + "gone.cel' Open error!\n"), std::string::npos) << err;
  EXPECT_NE(err.find("kiss.cnf(3): Bad palette number. Regarding as 0\n"), std::string::npos) << err;
  EXPECT_NE(err.find("\aIgnoring the unloaded cells.\n"), std::string::npos) << err;
  EXPECT_EQ(LoadFlags & 1, 1);
  // The empty set list still reads the file; the missing file still names
  // its sets; only c.cel becomes a record.
  EXPECT_EQ(ObjectCount, 4);
  EXPECT_EQ(CelCount, 2);
  EXPECT_EQ(CelTable[1].object, ObjectIndex[2]);
  EXPECT_EQ(CelTable[1].palette, 0);
  EXPECT_EQ(CelFileCount, 2);
  EXPECT_EQ(SetMask, 0x031);
  EXPECT_EQ(SetCount, 6);
  EXPECT_EQ(Object(1).sets, 0x030);
  EXPECT_EQ(Object(1).width, 0) << "a cel that was not loaded does not widen its object";
  EXPECT_EQ(Object(0).width, 4);
}

TEST_F(CnfReaderTest, SetBlocks) {
  ASSERT_EQ(Load("#0 a.cel :0 1 2 3\n"
                 "#1 a.cel :0\n"
                 "#2 a.cel :0\n"
                 "$1 10,11\t 20 , 21 ;positions\n"
                 "\n"
                 "; a comment between continuation lines\n"
                 "  30,31 40,41 50,51\n"
                 "$12 5,5\n"
                 "[7\n"),
            0);
  EXPECT_EQ(Err(), "kiss.cnf(8): Bad palette group. Regarding as 0\n");
  EXPECT_EQ(Object(2).x[0], 30) << "continuation line";
  EXPECT_EQ(Object(2).y[0], 31);
  EXPECT_EQ(SetPalette[0], 1);
  EXPECT_EQ(SetPalette[1], 0);
  EXPECT_EQ(Object(0).x[1], 5);
  EXPECT_EQ(Object(1).x[1], 0) << "no entry: stays at (0, 0)";
  EXPECT_EQ(BorderColour, 7) << "the line that ends the block is a line of its own";
  // Only two set lines, cels up to set 3: sets 2 and 3 copy set 0.
  EXPECT_EQ(SetCount, 4);
  EXPECT_EQ(Object(1).x[3], 20);
  EXPECT_EQ(Object(1).y[2], 21);
  EXPECT_EQ(SetPalette[3], 0);
}

TEST_F(CnfReaderTest, SetBlockErrors) {
  struct Case {
    std::string sets;
    int result;
    std::string message;
  } cases[] = {
      {"$0 5 6\n", 2, "kiss.cnf(2): ',' expected\n"},
      {"$0 x\n", 2, "kiss.cnf(2): '*' or digit expected\n"},
      {"$0 5,6 x\n", 0, ""},  // entries past the last object are not read
      {"$0\n x\n", 2, "kiss.cnf(3): '*' or digit expected\n"},
      {"$0 *\n$1 *\n$2 *\n$3 *\n$4 *\n$5 *\n$6 *\n$7 *\n$8 *\n$9 *\n$0 *\n", 1,
       "kiss.cnf(12): Too many sets\n"},
      {"$0 *\n$1 *\n$2 *\n$3 *\n$4 *\n$5 *\n$6 *\n$7 *\n$8 *\n$9 *\n", 0, ""},
  };
  for (const Case& c : cases) {
    Restart();
    EXPECT_EQ(Load("#0 a.cel\n" + c.sets), c.result) << c.sets;
    EXPECT_EQ(Err(), c.message) << c.sets;
  }
}

TEST_F(CnfReaderTest, OtherLineKinds) {
  std::string longComment = ";" + std::string(300, 'x') + "\n";
  ASSERT_EQ(Load(longComment +        // line 1, read whole
                 "   \t\n"            // 2: blanks only
                 " text\n"            // 3
                 "=ignored\n"         // 4
                 "?\n"                // 5
                 "[\n"                // 6
                 "( 700 x 500 )\n"),  // 7
            0);
  EXPECT_EQ(Err(),
            "kiss.cnf(3): \aSyntax error\n"
            "kiss.cnf(5): \aSyntax error\n");
  EXPECT_EQ(BorderColour, 0);
  EXPECT_EQ(SetWidth, 700);
  EXPECT_EQ(SetHeight, 500);

  Restart();
  EXPECT_EQ(Load("#0 a.cel\n(640)\n"), 1);
  EXPECT_EQ(Err(), "kiss.cnf(2): Bad format\n");
}

// Quirks of sets found on the internet, all in one file.
TEST_F(CnfReaderTest, RealWorldQuirks) {
  Write("pal2.kcf", OldPalette());
  std::string cnf =
      "; \x83\x5a\x83\x8b\x82\xcc\x90\xe0\x96\xbe\r\n"  // Shift-JIS comment, CRLF
      "(640,400)\n"                                     // LF
      "%pal.kcf\t\tcolours of the doll\r\n"             // text after the name, no ";"
      "%pal2.kcf;second\n"
      "#59.\ta.cel\t*1\t:0 1\r\n"  // empty fix value, tabs
      "#2.32767 b.cel ;\x83\x4a\x83\x5e\n"
      "[\r\n"
      "$0 *\n"
      "$0 * * 4,5\r\n"
      "\x1a";  // Ctrl-Z ends the file
  ASSERT_EQ(Load(cnf), 0);
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(Object(59).fix, 0);
  EXPECT_EQ(Object(2).fix, 32767);
  EXPECT_EQ(CelTable[1].palette, 1);
  EXPECT_EQ(PaletteFileCount, 2);
  EXPECT_EQ(BorderColour, 0);
  EXPECT_EQ(SetCount, 10);
  EXPECT_EQ(Object(2).x[1], 4);
  EXPECT_EQ(Object(2).x[0], 0);
}

TEST_F(CnfReaderTest, CountingPassLimits) {
  auto objects = [](int count, int first) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "#" + std::to_string(first + i) + " x.cel\n";
    return s;
  };
  auto sameObject = [](int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "#1 x.cel\n";
    return s;
  };
  struct Case {
    std::string what, cnf;
    int result;
    std::string message;
  } cases[] = {
      {"largest object number", "#32499 x.cel\n", 0, ""},
      {"object number too large", "#0 x.cel\n#32500 x.cel\n", 4, "kiss.cnf(2): Object Number Too Large\n"},
      {"negative object number", "#-1 x.cel\n", 4, "kiss.cnf(1): Bad object number\n"},
      {"every object number", objects(32500, 0), 0, ""},
      {"65535 cels", sameObject(65535), 0, ""},
      {"65536 cels", sameObject(65536), 2, "kiss.cnf(65536): Too many Cells\n"},
  };
  for (const Case& c : cases) {
    Write("kiss.cnf", c.cnf);
    EXPECT_EQ(CountingPass(), c.result) << c.what;
    EXPECT_EQ(Err(), c.message) << c.what;
    FreeSetTables();
  }
}

TEST_F(CnfReaderTest, LargestObjectNumberHasItsIndexEntry) {
  ASSERT_EQ(Load("#32499 a.cel\n#0 a.cel\n$0 4,5\n"), 0);
  EXPECT_EQ(ObjectIndex[32499], 1);
  EXPECT_EQ(Object(0).x[0], 4);
}

TEST_F(CnfReaderTest, FilesThatCannotBeRead) {
  CnfName = "";
  EXPECT_EQ(CountingPass(), 1);
  EXPECT_EQ(Err(), "Can't open " + dir_ + "\n");
  CnfName = "kiss.cnf";
  EXPECT_EQ(Load(""), 0) << "an empty CNF is an empty set";
  EXPECT_EQ(ObjectCount, 1);
  EXPECT_EQ(SetCount, 0);
  CnfName = "other.cnf";
  EXPECT_EQ(ParsePass(), 1);
  EXPECT_EQ(Err(), "Can't open " + dir_ + "other.cnf\n");

  // Noise named as a CNF: whatever it says, nothing breaks.
  Bytes noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    uint8_t b = uint8_t(seed >> 16);
    noise.push_back(i % 97 == 0 ? '#' : i % 89 == 0 ? '$'
                                    : i % 83 == 0   ? '\n'
                                                    : b);
  }
  for (int reset = 0; reset < 2; ++reset) {
    FreeSetTables();
    CnfName = "noise.cnf";
    Write("noise.cnf", noise);
    int status = CountingPass();
    if (status == 0) status = ParsePass();
    EXPECT_LE(CelCount, MaxCelEntries);
    Err();
  }
}

TEST_F(CnfReaderTest, EachAllocationFailureIsReported) {
  Write("kiss.cnf", std::string("#0 a.cel\n"));
  for (int nth = 1; nth <= 4; ++nth) {
    FreeSetTables();
    FakeFailAllocation(nth);
    EXPECT_EQ(CountingPass(), 1) << nth;
    EXPECT_EQ(Err(), "Not enough memory\n") << nth;
    EXPECT_EQ(ObjectTable, nullptr) << nth;
  }
  FakeFailAllocation(0);
  EXPECT_EQ(CountingPass(), 0);
}

TEST_F(CnfReaderTest, EventScriptMarkerWithFkissDisabled) {
  ModeFlags |= ModeFkissDisabled;
  ASSERT_EQ(Load(";@EventHandler\n;@ initialize()\n#0 a.cel\n"), 0);
  EXPECT_EQ(ModeFlags & ModeFkiss, 0);
  EXPECT_EQ(CelCount, 2);
}

TEST_F(CnfReaderTest, RevertSetReadsOneSetBack) {
  ASSERT_EQ(Load("#0 a.cel\n#1 a.cel\n$3 1,2 3,4\n$4 5,6 7,8\n"), 0);
  for (int s = 0; s < 10; ++s) Object(0).x[s] = Object(1).y[s] = int16_t(100 + s);
  SetPalette[0] = 9;

  EXPECT_EQ(RevertSet(1), 0);
  EXPECT_EQ(Object(0).x[1], 5);
  EXPECT_EQ(Object(1).y[1], 8);
  EXPECT_EQ(SetPalette[1], 4);
  EXPECT_EQ(Object(0).x[2], 102) << "other sets stay as they were";

  EXPECT_EQ(RevertSet(5), 0) << "no line for set 5: it takes the file's set 0";
  EXPECT_EQ(Object(0).x[5], 1);
  EXPECT_EQ(Object(1).y[5], 4);
  EXPECT_EQ(SetPalette[5], 3);
  EXPECT_EQ(Object(0).x[0], 100) << "set 0 stays as it was in memory";
  EXPECT_EQ(SetPalette[0], 9);

  DosDeleteFile(dir_ + "kiss.cnf");
  EXPECT_EQ(RevertSet(2), 1);
  EXPECT_EQ(Err(), "\a");
  EXPECT_EQ(Object(0).x[2], 102);
}

// What a CNF may change, as numbers to compare.
std::vector<long> CnfValues() {
  std::vector<long> values = {SetWidth, SetHeight, BorderColour, BorderIsRgb, SetMask, SetCount,
                              PaletteFileCount, ColourCount, PaletteGroupCount, PaletteOverflow,
                              CkissCelCount, MaxObjectNumber, ObjectCount, CelCount,
                              FallbackPaletteInUse()};
  values.insert(values.end(), SetPalette, SetPalette + MaxSets);
  return values;
}

// The program's start and the reset before each CNF give a set the same
// values, whatever the CNF before it set; the reset of the whole state puts
// back the rest too.
TEST_F(CnfReaderTest, EveryCnfStartsFromTheStartValues) {
  const std::vector<long> start = CnfValues();
  EXPECT_EQ(SetWidth, 448);
  EXPECT_EQ(SetHeight, 320);
  EXPECT_EQ(BorderColour, 5);
  EXPECT_EQ(PaletteGroupCount, 10);
  Write("deep.cel", KissCel(32, 1, 1, 0, 0, Bytes(4, 0xFF)));
  ASSERT_EQ(Load("(640,400)\n[1,2,3]\n%pal.kcf\n#3 a.cel :0 4\n#1 deep.cel :2\n"
                 "$3 1,1\n$5 2,2\n"),
            0);
  ASSERT_NE(CnfValues(), start);

  FreeSetTables();
  Write(CnfName, "; nothing but a comment\n");
  ASSERT_EQ(CountingPass(), 0);
  EXPECT_EQ(CnfValues(), start) << "the reset before the next CNF";

  ViewOrigin = {96, 40};
  CurrentSet = 2;
  ResetSetDataState();
  EXPECT_EQ(CnfValues(), start);
  EXPECT_EQ(ObjectTable, nullptr);
  EXPECT_EQ(StoreHandle, 0);
  EXPECT_EQ(StorePages, 0);
  EXPECT_EQ(ScratchBufferCount, 0);
  EXPECT_EQ(CelFileCount, 0);
  EXPECT_EQ(BorderRgb[0] | BorderRgb[1] | BorderRgb[2], 0);
  EXPECT_EQ(ViewOrigin.x | ViewOrigin.y | CurrentSet, 0);
  EXPECT_EQ(ModeFlags, InitialModeFlags);
  EXPECT_EQ(SetDirectory + CnfName, "");
}

TEST_F(CnfReaderTest, RestartStoreLetsTheSetLoadAgain) {
  ASSERT_EQ(Load("#0 a.cel\n#1 c.cel\n#2 a.cel\n"), 0);
  uint16_t pages = StorePages;
  StoreCursor = {0, 77};
  ASSERT_EQ(RestartStore(), 0);
  EXPECT_EQ(StorePages, 0);
  EXPECT_EQ(CelFileCount, 0);
  EXPECT_EQ(ObjectCount, 1);
  EXPECT_EQ(ObjectIndex[2], NoObject);
  ASSERT_EQ(ParsePass(), 0);
  EXPECT_EQ(StorePages, pages);
  EXPECT_EQ(CelTable[1].storeOffset, 0);
  EXPECT_EQ(CelFileCount, 2);
  EXPECT_EQ(CelTable[3].fileEntry, CelTable[1].fileEntry);

  FakeSetEmsPages(0);
  EmsRelease(StoreHandle);
  EXPECT_EQ(RestartStore(), 1);
}
}  // namespace

namespace {
// What later sets write into cel lines: the tag area of the comment, fix
// values beyond 16 bits, and the border line's colour triple.
TEST_F(CnfReaderTest, CelLineTagsFixValuesAndBorderTriples) {
  Write("h.cel", KissCel(4, 4, 2, 0, 200, Bytes(4, 0x11)));
  struct Case {
    const char* line;
    int transparency, ghost, sets, cnfSets, xOffset, yOffset, fix;
    const char* text;  // the comment text proper
  } cases[] = {
      {"#0 a.cel *0 : 0 ;%t128", 128, 0, 0x001, 0x001, 0, 0, 0, ""},
      {"#0 a.cel ;%t192 %g", 192, 1, 0x3FF, 0x3FF, 0, 0, 0, ""},
      {"#0 a.cel ; %t40 shiny", 40, 0, 0x3FF, 0x3FF, 0, 0, 0, "shiny"},
      {"#0 a.cel ;50% off", 0, 0, 0x3FF, 0x3FF, 0, 0, 0, "50% off"},
      {"#0 a.cel ;%T999 %t", 255, 0, 0x3FF, 0x3FF, 0, 0, 0, ""},
      {"#5.3 h.cel :1 4 7 ;%t128 %g %u %x12 !MyGroup :3 6  long skirt", 128, 1, 0, 0x092, 12, 200,
       3, "long skirt"},
      {"#1.9999 h.cel : 0 ;%x0 %y-42 !G : 3", 0, 0, 0x001, 0x001, 0, -42, 9999, ""},
      {"#0.32768 a.cel ;%size[3] later", 0, 0, 0x3FF, 0x3FF, 0, 0, 32767, "later"},
      {"#0.99999 a.cel", 0, 0, 0x3FF, 0x3FF, 0, 0, 32767, nullptr},
      {"#0.-5 a.cel", 0, 0, 0x3FF, 0x3FF, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Restart();
    ASSERT_EQ(Load(std::string("%pal.kcf\n") + c.line + "\n"), 0);
    EXPECT_EQ(Err(), "");
    const CelRecord& cel = CelTable[1];
    EXPECT_EQ(CelCount, 2);
    EXPECT_EQ(cel.transparency, c.transparency);
    EXPECT_EQ(cel.ghost, c.ghost);
    EXPECT_EQ(cel.sets, c.sets);
    EXPECT_EQ(cel.cnfSets, c.cnfSets);
    EXPECT_EQ(cel.xOffset, c.xOffset);
    EXPECT_EQ(cel.yOffset, c.yOffset);
    EXPECT_EQ(ObjectTable[1].fix, c.fix);
    EXPECT_EQ(SetMask, c.cnfSets) << "a cel that starts unmapped keeps its sets selectable";
    const char* semicolon = std::strchr(c.line, ';');
    if (c.text) {
      EXPECT_EQ(std::string(CelCommentText(semicolon + 1)), c.text);
    }
  }
  // The tagged offsets decide the extent; one below 0 does not raise it.
  EXPECT_EQ(ObjectTable[1].width, 4);
  Restart();
  ASSERT_EQ(Load("%pal.kcf\n#1 h.cel ;%x0 %y-42\n#1 a.cel ;%x-9\n"), 0);
  EXPECT_EQ(Object(1).height, 2) << "a.cel's own 2 rows; h.cel ends above the object";
  EXPECT_EQ(Object(1).width, 4);
  EXPECT_EQ(CelTable[2].xOffset, -9);
  EXPECT_EQ(CelFileTable[0].yOffset, 200) << "the shared row keeps the header's offsets";
  EXPECT_EQ(TagUseCount['Y'], 1u);
  EXPECT_EQ(TagUseCount['X'], 2u);

  const struct {
    const char* line;
    int colour, isRgb, r, g, b;
    const char* err;
  } borders[] = {
      {"[204,255,255", 204, 1, 204, 255, 255, ""},
      {"[ 300 , 2 ,  -1 ; comment", 300, 1, 44, 2, 255, ""},
      {"[7", 7, 0, 0, 0, 0, ""},
      {"[7,8", 7, 0, 0, 0, 0, "kiss.cnf(1): Bad border line\n"},
      {"[", 0, 0, 0, 0, 0, ""},
  };
  for (const auto& b : borders) {
    SCOPED_TRACE(b.line);
    Restart();
    ASSERT_EQ(Load(std::string(b.line) + "\n"), 0);
    EXPECT_EQ(Err(), b.err);
    EXPECT_EQ(BorderColour, b.colour);
    EXPECT_EQ(BorderIsRgb, b.isRgb);
    if (b.isRgb) {
      EXPECT_EQ((std::vector<int>{BorderRgb[0], BorderRgb[1], BorderRgb[2]}),
                (std::vector<int>{b.r, b.g, b.b}));
    }
  }
}

// Positions as the CNF wrote them are kept apart from the ones that move.
TEST_F(CnfReaderTest, InitialPositionsAreTheFilesOwn) {
  ASSERT_EQ(Load("%pal.kcf\n#0 a.cel :0 1 2\n#1 a.cel :0 1 2\n$0 3,4 5,6\n$1 7,8 *\n"), 0);
  EXPECT_EQ(Object(0).initialX[0], 3);
  EXPECT_EQ(Object(1).initialY[0], 6);
  EXPECT_EQ(Object(0).initialX[1], 7);
  EXPECT_EQ(Object(0).initialY[2], 4) << "a set without a line starts from set 0";
}

// Lines are read whole; one past 4095 characters is cut, reported once,
// and its rest is not taken for lines of its own.
TEST_F(CnfReaderTest, WholeLinesUpTo4095Characters) {
  const std::string exact = "; " + std::string(4093, 'x') + "\n";
  const std::string over = "; " + std::string(6000, '#') + "\n";
  ASSERT_EQ(Load("%pal.kcf\n" + exact + over + "?\n#0 a.cel\n"), 0);
  EXPECT_EQ(Err(), "kiss.cnf(3): Line too long\nkiss.cnf(4): \aSyntax error\n");
  EXPECT_EQ(CelTable[1].line, 5u);
}
}  // namespace
