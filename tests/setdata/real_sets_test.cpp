// The four real doll sets, unpacked into a scratch directory and loaded by
// the readers on the fake machine. Skipped where the sets or 7z are absent.
#include <cstdlib>

#include "set_fixture.h"

namespace {
struct RealSet {
  const char* archive;
  const char* cnf;
  int width, height, emsKb, cels, objects, paletteFiles, colours;
  int syntaxErrors;
};

const RealSet RealSetTable[] = {
    {"sk_kimux.lzh", "KISS.CNF", 640, 400, 480, 118, 72, 1, 16, 0},
    {"kayla.lzh", "kayla.cnf", 600, 320, 384, 57, 37, 1, 256, 0},
    {"aurora.lzh", "AURORA.CNF", 700, 430, 336, 83, 83, 1, 256, 0},
    // One comment line is longer than 253 characters: read whole, it stays a comment.
    {"frkismi4.lzh", "frkismi.cnf", 640, 400, 112, 73, 28, 1, 16, 0},
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class RealSetsTest : public SetTest {};

TEST_F(RealSetsTest, LoadWithTheirStatistics) {
  if (std::string why = RealSetsMissing(); !why.empty()) GTEST_SKIP() << why;
  std::string sets = KissSetsDir();
  for (const RealSet& set : RealSetTable) {
    SCOPED_TRACE(set.archive);
    std::string work = MakeTempDir();
    std::string command = "7z e -y -o" + work + " " + sets + "/" + set.archive + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Restart();
    SetDirectory = work;
    CnfName = set.cnf;
    OpenStore();
    ASSERT_EQ(CountCelFiles(), 0);
    ASSERT_EQ(CountingPass(), 0);
    ASSERT_EQ(TopUpScratchBuffers(), true);
    ASSERT_EQ(ParsePass(), 0);
    std::string err = Err();
    EXPECT_EQ(SetWidth, set.width);
    EXPECT_EQ(SetHeight, set.height);
    EXPECT_EQ(StorePages * 16, set.emsKb);
    EXPECT_EQ(CelCount - 1, set.cels);
    EXPECT_EQ(ObjectCount - 1, set.objects);
    EXPECT_EQ(PaletteFileCount, set.paletteFiles);
    EXPECT_EQ(ColourCount, set.colours);
    EXPECT_EQ(Count(err, "Syntax error"), set.syntaxErrors) << err;
    EXPECT_EQ(LoadFlags & 1, 0) << err;
  }
}
}  // namespace
