// The DOS file services and the console, as the program relies on them.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"
#include "support/test_support.h"

TEST(DosNames, LookupIgnoresCaseAndPrefersTheExactName) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "body.cel", "lower");
  WriteFile(dir + "BODY.CEL", "upper");
  WriteFile(dir + "Face.Cel", "mixed");
  EXPECT_EQ(DosHostPath(dir + "BODY.CEL"), dir + "BODY.CEL");
  EXPECT_EQ(DosHostPath(dir + "body.cel"), dir + "body.cel");
  // No exact match: the first match in directory order ("BODY.CEL" < "body.cel").
  EXPECT_EQ(DosHostPath(dir + "Body.cel"), dir + "BODY.CEL");
  EXPECT_EQ(DosHostPath(dir + "FACE.CEL"), dir + "Face.Cel");
  // Backslashes and a drive prefix as set files write them.
  std::string sub = dir + "Parts/";
  ASSERT_EQ(DosMakeDirectory(sub), 0);
  WriteFile(sub + "hat.cel", "hat");
  EXPECT_EQ(ReadFile(DosHostPath("C:" + dir + "PARTS\\HAT.CEL")), "hat");
  EXPECT_TRUE(DosFileExists(dir + "parts/HAT.cel"));
  EXPECT_FALSE(DosFileExists(dir + "parts"));
  EXPECT_TRUE(DosDirectoryExists(dir + "PARTS"));
}

TEST(DosNames, RelativeLookupFollowsTheCurrentDirectory) {
  // Two directories of the same modification time (as an unpacker leaves
  // them): what "." held in the first must not answer for the second.
  std::string dir = MakeTempDir();
  ASSERT_EQ(DosMakeDirectory(dir + "one"), 0);
  ASSERT_EQ(DosMakeDirectory(dir + "two"), 0);
  WriteFile(dir + "one/first.cel", "1");
  WriteFile(dir + "two/second.cel", "2");
  ASSERT_EQ(DosRunShell("touch -d '2020-01-01 00:00:00' " + DosShellQuote(dir + "one") + " " +
                        DosShellQuote(dir + "two")),
            0);
  std::string previous = DosCurrentDirectory();
  ASSERT_EQ(DosChangeDirectory(dir + "one"), 0);
  EXPECT_EQ(DosHostPath("FIRST.CEL"), "first.cel");
  ASSERT_EQ(DosChangeDirectory(dir + "two"), 0);
  EXPECT_EQ(DosHostPath("SECOND.CEL"), "second.cel");
  EXPECT_EQ(DosFindFiles("*.CEL", false).size(), 1u);
  DosChangeDirectory(previous);
}

// Directories are resolved once and their names kept; what this program
// or a child program changes must show at once, and what someone else
// changes is found the long way.
TEST(DosNames, ResolvedDirectoriesFollowEveryChange) {
  // Each change leaves another spelling of a name the one to find, which a
  // stale listing would not know.
  std::string dir = MakeTempDir();
  WriteFile(dir + "hat.cel", "hat");
  EXPECT_EQ(DosHostPath(dir + "Hat.Cel"), dir + "hat.cel");
  ASSERT_EQ(DosRunShell("mv " + DosShellQuote(dir + "hat.cel") + " " + DosShellQuote(dir + "HAT.CEL")), 0);
  EXPECT_EQ(DosHostPath(dir + "Hat.Cel"), dir + "HAT.CEL") << "renamed by a child program";
  DosFile* made = DosOpen(dir + "Hat.cel", DosWriteBinary);  // the existing HAT.CEL
  ASSERT_NE(made, nullptr);
  DosClose(made);
  ASSERT_EQ(DosRename(dir + "HAT.CEL", dir + "CAP.CEL"), 0);
  WriteFile(dir + "cap.cel", "cap");
  ASSERT_EQ(DosDeleteFile(dir + "CAP.CEL"), 0);
  EXPECT_EQ(DosHostPath(dir + "Cap.Cel"), dir + "cap.cel") << "renamed, then deleted by the program";
  // Behind the program's back: a new name, and a file gone in favour of
  // another spelling, which opens all the same.
  WriteFile(dir + "Gloves.cel", "gloves");
  EXPECT_EQ(DosHostPath(dir + "GLOVES.CEL"), dir + "Gloves.cel");
  std::remove((dir + "cap.cel").c_str());
  WriteFile(dir + "Cap.cel", "beret");
  DosFile* cap = DosOpen(dir + "CAP.CEL", DosReadBinary);
  ASSERT_NE(cap, nullptr);
  char bytes[8] = {};
  EXPECT_EQ(DosRead(cap, bytes, sizeof bytes), 5u);
  EXPECT_STREQ(bytes, "beret");
  DosClose(cap);
}

TEST(DosFiles, TextModeTurnsCrLfIntoLfAndStopsAtCtrlZ) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "a.cnf", std::string("one\r\ntwo\nthree\rx\r\n\x1A"
                                       "after\r\n"));
  DosFile* f = DosOpen(dir + "A.CNF", DosReadText);
  ASSERT_NE(f, nullptr);
  char line[64];
  std::vector<std::string> lines;
  while (DosReadLine(f, line, sizeof line) > 0) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "three\rx\n"}));
  EXPECT_TRUE(DosAtEnd(f));
  ASSERT_TRUE(DosSeek(f, 0));
  EXPECT_EQ(DosReadLine(f, line, sizeof line), 4);
  DosClose(f);

  f = DosOpen(dir + "a.cnf", DosReadBinary);
  char raw[64];
  size_t n = DosRead(f, raw, sizeof raw);
  EXPECT_EQ(n, 26u);
  DosClose(f);
}

// Headers, palette colours and pixels: small reads come from the reader's
// buffer and large ones go around it, and either way the bytes, the
// position and the end are the file's.
TEST(DosFiles, BinaryReadsOfEverySizeGiveTheFileInOrder) {
  std::string dir = MakeTempDir();
  std::string bytes(20000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 13 + i / 256);
  WriteFile(dir + "pal.kcf", bytes);
  DosFile* f = DosOpen(dir + "pal.kcf", DosReadBinary);
  ASSERT_NE(f, nullptr);
  std::vector<char> got(bytes.size() + 100);
  size_t at = 0;
  for (size_t size : {32, 3, 3, 3, 600, 3, 5000, 1, 8190, 3, 511, 512, 6000}) {
    const size_t n = DosRead(f, got.data(), size);
    const size_t expected = std::min(size, bytes.size() - at);
    ASSERT_EQ(n, expected) << size;
    EXPECT_EQ(std::string(got.data(), n), bytes.substr(at, n)) << "read of " << size << " at " << at;
    at += n;
    EXPECT_EQ(DosTell(f), long(at));
  }
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(DosRead(f, got.data(), 3), 0u);
  EXPECT_TRUE(DosAtEnd(f));
  ASSERT_TRUE(DosSeek(f, 100));
  ASSERT_EQ(DosRead(f, got.data(), 3), 3u);
  EXPECT_EQ(std::string(got.data(), 3), bytes.substr(100, 3));
  ASSERT_EQ(DosRead(f, got.data(), 3), 3u);
  EXPECT_EQ(std::string(got.data(), 3), bytes.substr(103, 3));
  EXPECT_EQ(DosTell(f), 106);
  DosClose(f);
}

TEST(DosFiles, LongLinesArriveInPiecesAndCrAtABufferEdgeIsJoined) {
  std::string dir = MakeTempDir();
  // A CR LF pair that straddles the reader's internal buffer boundary.
  std::string text(8191, 'a');
  text += "\r\nend\r\n";
  WriteFile(dir + "long.txt", text);
  DosFile* f = DosOpen(dir + "long.txt", DosReadText);
  ASSERT_NE(f, nullptr);
  std::vector<char> buf(254);
  size_t total = 0;
  int pieces = 0, n;
  std::string last;
  while ((n = DosReadLine(f, buf.data(), int(buf.size()))) > 0) {
    total += size_t(n);
    ++pieces;
    last = buf.data();
  }
  EXPECT_EQ(total, 8191u + 1 + 4);
  EXPECT_EQ(last, "end\n");
  EXPECT_EQ(pieces, 8192 / 253 + 1 + 1);
  DosClose(f);
}

TEST(DosFiles, MissingFilesAndDirectoriesDoNotOpen) {
  std::string dir = MakeTempDir();
  EXPECT_EQ(DosOpen(dir + "none.cnf", DosReadText), nullptr);
  EXPECT_EQ(DosOpen(dir, DosReadBinary), nullptr);
  EXPECT_EQ(DosOpen("", DosReadBinary), nullptr);
}

TEST(DosFind, WildCardsFollowDosAndComeBackInDirectoryOrder) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.CEL", "body.cel", true},
      {"*.cel", "BODY.CEL", true},
      {"*.CEL", "body.kcf", false},
      {"KISS.*", "kiss", true},
      {"?ody.cel", "body.cel", true},
      {"?ody.cel", "bbody.cel", false},
      {"*", "x.y.z", true},
      {"*.lzh", "a.lzh.txt", false},
      {"b*y.*", "BODY.CEL", true},
  };
  for (const auto& c : cases) EXPECT_EQ(DosMatchName(c.pattern, c.name), c.match) << c.pattern << " " << c.name;

  std::string dir = MakeTempDir();
  for (const char* n : {"b.cnf", "A.CNF", "c.CNF", "a.cnf", "z.cel"}) WriteFile(dir + n, "x");
  DosMakeDirectory(dir + "sub.cnf");
  std::vector<std::string> names;
  for (const auto& e : DosFindFiles(dir + "*.cnf", false)) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.CNF", "a.cnf", "b.cnf", "c.CNF"}));
  bool sawDir = false;
  for (const auto& e : DosFindFiles(dir + "*.*", true)) sawDir |= (e.directory && e.name == "sub.cnf");
  EXPECT_TRUE(sawDir);
}

TEST(DosPaths, SplitAsDosDoes) {
  struct Case {
    const char* path;
    const char *drive, *dir, *name, *ext;
    bool wild;
  } cases[] = {
      {"C:\\DOLL\\KISS.CNF", "C:", "/DOLL/", "KISS", ".CNF", false},
      {"/tmp/set/doll", "", "/tmp/set/", "doll", "", false},
      {".cnf", "", "", "", ".cnf", false},
      {"*.cnf", "", "", "*", ".cnf", true},
      {"a.b/c.d.lzh", "", "a.b/", "c.d", ".lzh", false},
      {"dir/", "", "dir/", "", "", false},
  };
  for (const auto& c : cases) {
    DosPathParts p = DosSplitPath(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.directory, c.dir) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.extension, c.ext) << c.path;
    EXPECT_EQ(p.hasWildcards, c.wild) << c.path;
  }
}

TEST(DosPrograms, QuotedTextCannotRunAnythingElse) {
  std::string dir = MakeTempDir();
  std::string hostile = "a'b\"c; touch " + dir + "MARKER $(touch " + dir + "MARKER2) `x`";
  std::string out = dir + "out.txt";
  int status = DosRunShell("printf %s " + DosShellQuote(hostile) + " > " + DosShellQuote(out));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(out), hostile);
  EXPECT_FALSE(DosExists(dir + "MARKER"));
  EXPECT_FALSE(DosExists(dir + "MARKER2"));
  EXPECT_EQ(DosRunShell("exit 3"), 3);
  EXPECT_EQ(DosRunProgram("/nonexistent/program", {"program"}), -1);
}

TEST(DosPrograms, PathSearchIgnoresCase) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "MyTool", "#!/bin/sh\nexit 0\n");
  WriteFile(dir + "notexec", "x");
  std::string cmd = "chmod +x '" + dir + "MyTool'";
  ASSERT_EQ(DosRunShell(cmd), 0);
  std::string saved = DosGetEnv("PATH") ? DosGetEnv("PATH") : "";
  setenv("PATH", (dir + ":" + saved).c_str(), 1);
  EXPECT_EQ(DosSearchProgram("mytool"), dir + "MyTool");
  EXPECT_EQ(DosSearchProgram("notexec"), "");
  EXPECT_EQ(DosSearchProgram("no-such-program-here"), "");
  // Wild cards are no part of a program name: a set asking for "m*" or
  // "?ytool" must not get MyTool run instead.
  for (const char* name : {"m*", "?ytool", "MyToo?", "*"}) EXPECT_EQ(DosSearchProgram(name), "") << name;
  setenv("PATH", saved.c_str(), 1);
}

TEST(Console, JapaneseLiteralsBecomeShiftJisAndBackForTheTerminal) {
  const char* s = Sjis("ドキュメントはありません");
  EXPECT_EQ(std::strlen(s), 24u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 0x83);
  EXPECT_EQ(Sjis("ドキュメントはありません"), Sjis("ドキュメントはありません"));
  EXPECT_EQ(SjisToUtf8(s), "ドキュメントはありません");
  // A byte that is no Shift-JIS character does not stop the conversion.
  EXPECT_EQ(SjisToUtf8(std::string("a\xFF") + "b"), "a?b");

  ConsoleCapture(true);
  ConsolePrintf(StdErr, "%s(%d): %s\n", "KISS.CNF", 3, "Bad format");
  ConsoleWrite(StdOut, s);
  EXPECT_EQ(ConsoleCaptured(StdErr), "KISS.CNF(3): Bad format\n");
  EXPECT_EQ(ConsoleCaptured(StdOut), s);
  EXPECT_EQ(ConsoleCaptured(StdOut), "");
  ConsoleCapture(false);
}
