/*
 * Checks how option words become settings, whether they come from the command line, from two
 * options files or straight through ApplyOption. Most cases call Run with the arguments alone and
 * then read the global settings, the stop status and the captured console output. Because those
 * settings are global, loops and second halves call ResetAll first, so that a value left by one
 * case cannot satisfy the next. The later tests cover the words that could be either an option or
 * an absolute path, since both begin with a slash.
 */
#include <string>
#include <vector>

#include "startup/startup_fixture.h"

namespace {

using OptionsTest = StartupTest;

struct FlagCase {
  std::vector<std::string> args;
  // The whole flag word after the run, not just the bits that changed, so a case also fails when
  // an option disturbs a bit it does not own.
  uint16_t flags;
  // -1 is the value when no display mode was given or its number could not be read.
  int16_t displayMode;
};

TEST_F(OptionsTest, OptionsSetModeFlagsAndDisplayMode) {
  // Rows start from 0x0408, which the lone "/" leaves as it is. /r2 adds 0x0010, giving 0x0418; a
  // following /r0 takes away 0x0008 and leaves 0x0410. /wav=0 takes away 0x0400, leaving 0x0008,
  // and a later /WAV=3 puts it back.
  const FlagCase cases[] = {
      {{"/m=2"}, 0x0408, 2},
      {{"/m2"}, 0x0408, 2},
      {{"/M=2"}, 0x0408, 2},
      {{"/ms"}, 0x0408, -1},  // MS is its own row, not M
      {{"/mx"}, 0x0408, -1},  // unreadable number: unchanged
      {{"/m=1", "/m=junk"}, 0x0408, 1},
      {{"/r2"}, 0x0418, -1},
      {{"/r2", "/r0"}, 0x0410, -1},  // R0 clears only the comment bit
      {{"/r0"}, 0x0400, -1},
      {{"/r0", "/r1"}, 0x0408, -1},
      {{"/r0", "/rx"}, 0x0400, -1},
      {{"/wav=0"}, 0x0008, -1},
      {{"/wav=0", "/WAV=3"}, 0x0408, -1},
      {{"/se"}, 0x0C08, -1},  // SE, not S
      {{"/s"}, 0x0488, -1},
      {{"-f"}, 0x0608, -1},
      {{"/F"}, 0x0608, -1},
      {{"/l", "-t", "/X", "/d"}, 0x046E, -1},
      {{"/"}, 0x0408, -1},
      {{"-"}, 0x0408, -1},
      {{"/c", "/ml", "/mm", "/mh", "/zzz"}, 0x0408, -1},
  };
  for (const FlagCase& c : cases) {
    ResetAll();
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    EXPECT_TRUE(Run(c.args)) << label;
    EXPECT_EQ(ModeFlags, c.flags) << label;
    EXPECT_EQ(DisplayMode, c.displayMode) << label;
  }
}

TEST_F(OptionsTest, ValuesKeepTheirCaseAndAreCutToTheirLimits) {
  // The values are not treated alike: W keeps the blank inside its path, EDITOR stops at the first
  // blank, and both hyphens after O are dropped. Upper-case letters survive in all the text
  // values, although option names match in either case.
  EXPECT_TRUE(Run({"/wss=2", "/o--Mh", "/a1", "/w/No/Such Dir", "/EDITOR=Vim -x", "/pcm=Play.sh"}));
  EXPECT_EQ(WssSetting, 2);
  EXPECT_EQ(ArchiverOptions, "Mh");
  EXPECT_EQ(ArchiverIndex, 1);
  EXPECT_EQ(WorkDirectory, "/No/Such Dir");
  EXPECT_EQ(EditorCommand, "Vim");
  EXPECT_EQ(PcmPlayer, "Play.sh");

  ResetAll();
  std::string longText(120, 'q');
  // ApplyOption takes the option without its leading slash or hyphen. Each text of 120 characters
  // exceeds its limit, so the sizes below are those limits; overlong text is shortened, not
  // refused.
  ApplyOption("o-" + longText);
  ApplyOption("w" + longText);
  ApplyOption("editor=" + longText);
  ApplyOption("pcm=" + longText);
  EXPECT_EQ(ArchiverOptions.size(), 19u);
  EXPECT_EQ(WorkDirectory.size(), 79u);
  EXPECT_EQ(EditorCommand.size(), 63u);
  EXPECT_EQ(PcmPlayer.size(), 79u);
}

TEST_F(OptionsTest, ArchiverChoiceOutsideTheTableMeansSearch) {
  const struct {
    const char* text;
    uint8_t index;
  } cases[] = {
      {"a0", 0}, {"a2", 2}, {"a7", 255}, {"a-1", 255}, {"a258", 255}, {"ax", 255}};
  for (const auto& c : cases) {
    ResetAll();
    ApplyOption(c.text);
    EXPECT_EQ(ArchiverIndex, c.index) << c.text;
  }
  // Choosing 1 first makes the next check meaningful: a bare "a" must leave that 1 standing
  // instead of going back to 255.
  ApplyOption("a1");
  ApplyOption("a");
  EXPECT_EQ(ArchiverIndex, 1) << "a missing number leaves the choice";
}

TEST_F(OptionsTest, WssIsNotTheWorkDirectoryAndMissingNumbersChangeNothing) {
  // WSS begins with W. Matched by the shorter name, it would set the work directory to "ss", and
  // "wss=7" would set it to "ss=7".
  ApplyOption("wss");
  EXPECT_EQ(WssSetting, 255);
  EXPECT_EQ(WorkDirectory, "");
  ApplyOption("wss=7");
  EXPECT_EQ(WssSetting, 7);
  EXPECT_EQ(WorkDirectory, "");
}

TEST_F(OptionsTest, OptionsFilesAreReadUserFileFirstThenBesideTheProgram) {
  std::string config = NewDir();
  SetEnv("XDG_CONFIG_HOME", config);
  DosMakeDirectory(config + "pupalo");
  // Leading blanks, a tab between options and a CRLF line end must all be accepted. The /l after
  // the semicolon would add 0x0002, which the expected flags lack.
  WriteFile(config + "pupalo/pupalo.cfg", std::string("  /s\t/t ; /l is only a comment\r\n/m=1\n"));
  std::string bin = NewDir();
  program_ = bin + "pupalo.exe";
  // The options file takes the program's name with .cfg in place of .exe. The byte 0x1A is the DOS
  // end-of-text mark.
  WriteFile(bin + "pupalo.cfg", std::string("word /m=2 -x\n/?\n\x1a/d\n"));

  EXPECT_TRUE(Run({})) << "a /? in the file shows the usage and goes on";
  EXPECT_EQ(ModeFlags, 0x0408 | 0x0080 | 0x0004 | 0x0020);
  EXPECT_EQ(DisplayMode, 2) << "the file beside the program comes second";
  EXPECT_NE(ConsoleCaptured(StdOut).find("Usage: PUPALO"), std::string::npos);

  ResetAll();
  EXPECT_TRUE(Run({"/m=0"}));
  EXPECT_EQ(DisplayMode, 0) << "the command line overrides the files";
}

TEST_F(OptionsTest, WithoutXdgTheUserFileIsUnderHome) {
  std::string home = NewDir();
  // XDG_CONFIG_HOME must be unset here, or it would be used ahead of the .config directory under
  // HOME.
  SetEnv("XDG_CONFIG_HOME", std::nullopt);
  SetEnv("HOME", home);
  DosMakeDirectory(home + ".config");
  DosMakeDirectory(home + ".config/pupalo");
  WriteFile(home + ".config/pupalo/pupalo.cfg", std::string("/l\n"));
  EXPECT_TRUE(Run({}));
  EXPECT_EQ(ModeFlags, 0x0408 | 0x0002);
}

TEST_F(OptionsTest, UsageStopsWithStatusZeroBeforeAnyFileArgument) {
  std::string tmp = NewDir();
  SetEnv("TMP", tmp);
  // LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed to let LANG alone choose
  // the language of the usage text.
  SetEnv("LC_ALL", std::nullopt);
  SetEnv("LC_MESSAGES", std::nullopt);
  SetEnv("LANG", "ja_JP.UTF-8");
  for (const char* option : {"/?", "-H", "--help"}) {
    ResetAll();
    ConsoleCapture(true);
    // The archive name comes first on purpose: the request for help must win even over an argument
    // that stands before it.
    EXPECT_FALSE(Run({"doll.lzh", option})) << option;
    EXPECT_EQ(StopStatus, 0);
    EXPECT_FALSE(ArchiveMode);
    EXPECT_FALSE(DosExists(tmp + "ZAROVE$0")) << "no archive work after the usage text";
    std::string out = ConsoleCaptured(StdOut);
    // A backward search limited to position 0 can only match at the start, so this demands that
    // the output begin with the text.
    EXPECT_EQ(out.rfind("\nUsage: PUPALO [options] [.cnf] [.lzh .lzh ...]\noptions:\n", 0), 0u);
    EXPECT_NE(out.find(Sjis(" /a<n>\t アーカイバの選択(n= 0..7z, 1..lhasa, 2..lha)\n")), std::string::npos);
    EXPECT_NE(out.find("(0)\x81\x40"), std::string::npos) << "ideographic space in Shift-JIS";
    EXPECT_NE(out.find("\n     0:  640 x 400  24.8kHz \n     1:  640 x 400  31.5kHz\n"
                       "     2:  640 x 480  31.5kHz\n"),
              std::string::npos);
    EXPECT_EQ(ConsoleCaptured(StdErr), "") << option;
  }
}

// In English the usage text names every option the program takes.
TEST_F(OptionsTest, EnglishUsageListsEveryOption) {
  SetEnv("LC_ALL", std::nullopt);
  SetEnv("LC_MESSAGES", std::nullopt);
  SetEnv("LANG", "C");
  ConsoleCapture(true);
  EXPECT_FALSE(Run({"/?"}));
  std::string out = ConsoleCaptured(StdOut);
  EXPECT_NE(out.find(" /l\t scrolling needs the left button held\n"), std::string::npos) << out;
  // The tab after /s, /t and /f keeps the longer names /se, /tc and /fl from satisfying the
  // search.
  for (const char* name : {"/l", "/r<n>", "/s\t", "/t\t", "/a<n>", "/o<s>", "/w<s>", "/se", "/f\t",
                           "/fl<n>", "/tc", "/pcm=", "/wav=", "/?", "/h", "--help", "/m=<n>", "/x",
                           "/d", "/nq", "/editor=", "/wss=", "/unpack=", "/nest=", "/c,", "/ml",
                           "/mm", "/mh", "/ms"})
    EXPECT_NE(out.find(name), std::string::npos) << name;
  // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
  // the cast.
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "all English";
}

TEST_F(OptionsTest, SlashBeginsAPathWhenTheArgumentExists) {
  std::string dir = NewDir();
  WriteFile(dir + "doll.cnf", std::string("#\n"));
  EXPECT_TRUE(Run({dir + "doll.cnf"}));
  EXPECT_EQ(SetDirectory, dir);
  EXPECT_EQ(CnfName, "doll.cnf");
  // The path begins with a slash and a letter, so unchanged flags show that no part of it was also
  // applied as an option.
  EXPECT_EQ(ModeFlags, InitialModeFlags);
}

// A mistyped absolute path begins with the letters of some option: /tmp is
// T, /home is H, /work is W. Naming a set's file, it is still a path.
TEST_F(OptionsTest, AnAbsolutePathThatIsNotThereIsAPathWhenItNamesASetsFile) {
  std::string tmp = NewDir();
  SetEnv("TMP", tmp);
  const std::string missing = NewDir() + "nope/";
  // The T case depends on where temporary directories are made; elsewhere the path would begin
  // with another letter and test something else.
  ASSERT_EQ(missing.rfind("/tmp/", 0), 0u) << "the directory must begin with /t";
  // A missing CNF is still split into directory and name and the run goes on, while a missing
  // archive stops it at once with an error.
  const struct {
    std::string argument;
    bool goesOn;
    std::string directory, cnf, err;
  } cases[] = {
      {missing + "NOPE.CNF", true, missing, "NOPE.CNF", ""},
      {missing + "nope.cnf", true, missing, "nope.cnf", ""},
      {"/home/nobody-pupalo/sets/NOPE.CNF", true, "/home/nobody-pupalo/sets/", "NOPE.CNF", ""},
      {"/work/nobody-pupalo/x.Cnf", true, "/work/nobody-pupalo/", "x.Cnf", ""},
      {missing + "doll.LZH", false, "", "", "Can't open " + missing + "doll.LZH\n"},
      {missing + "doll.zip", false, "", "", "Can't open " + missing + "doll.zip\n"},
  };
  for (const auto& c : cases) {
    ResetAll();
    ConsoleCapture(true);
    EXPECT_EQ(Run({c.argument}), c.goesOn) << c.argument;
    EXPECT_EQ(ConsoleCaptured(StdErr), c.err) << c.argument;
    // These three checks match the three misreadings: H would print the usage text, T would change
    // the flags, and W would store the rest of the path as the work directory.
    EXPECT_EQ(ConsoleCaptured(StdOut), "") << c.argument << ": no usage text";
    EXPECT_EQ(ModeFlags, InitialModeFlags) << c.argument;
    EXPECT_EQ(WorkDirectory, "") << c.argument;
    EXPECT_FALSE(DosExists(tmp + "ZAROVE$0")) << c.argument << ": no work directory";
    if (c.goesOn) {
      EXPECT_EQ(SetDirectory, c.directory) << c.argument;
      EXPECT_EQ(CnfName, c.cnf) << c.argument;
    } else {
      EXPECT_EQ(StopStatus, 1) << c.argument;
    }
  }
}

TEST_F(OptionsTest, OptionsWhoseValueIsAPathStayOptions) {
  const struct {
    std::string argument;
    // Points at the global itself, so the comparison reads the value after Run has set it.
    const std::string* setting;
    std::string value;
  } cases[] = {
      {"/w/tmp/work", &WorkDirectory, "/tmp/work"},
      {"/editor=/usr/bin/vim", &EditorCommand, "/usr/bin/vim"},
      {"/pcm=/usr/bin/aplay", &PcmPlayer, "/usr/bin/aplay"},
  };
  for (const auto& c : cases) {
    ResetAll();
    ConsoleCapture(true);
    EXPECT_TRUE(Run({c.argument})) << c.argument;
    EXPECT_EQ(*c.setting, c.value) << c.argument;
    EXPECT_EQ(ConsoleCaptured(StdErr), "") << c.argument;
  }
}

TEST_F(OptionsTest, AWordOnTheCommandLineThatIsNoOptionIsNamed) {
  // The wording depends on the shape of the word: one with a further slash may have been meant as
  // a path, so its message mentions a file too. Neither kind stops the run.
  const struct { std::string argument, err; } cases[] = {
      {"/b", "Unknown option: /b\n"},
      {"-zoom", "Unknown option: -zoom\n"},
      {"/nobody-pupalo/dir", "No such file, nor an option: /nobody-pupalo/dir\n"},
      {"/", ""},                   // an empty option text, as before
      {"/tmp/nobody-pupalo", ""},  // T: still an option
  };
  for (const auto& c : cases) {
    ResetAll();
    ConsoleCapture(true);
    EXPECT_TRUE(Run({c.argument})) << c.argument;
    EXPECT_EQ(ConsoleCaptured(StdErr), c.err) << c.argument;
  }

  // The options file stays silent about its stray words.
  ResetAll();
  ConsoleCapture(true);
  std::string bin = NewDir();
  program_ = bin + "pupalo";
  // The valid /s comes last, so its flag also proves that the stray words do not end the reading
  // of the line.
  WriteFile(bin + "pupalo.cfg", std::string("/b -zoom /s\n"));
  EXPECT_TRUE(Run({}));
  EXPECT_EQ(ModeFlags, InitialModeFlags | ModeHideCursorDrag);
  EXPECT_EQ(ConsoleCaptured(StdErr), "");
}

}  // namespace
