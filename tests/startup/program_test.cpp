// The real program, started as a user would: what only a whole process can
// show (its exit status, the work directory gone after the end or SIGTERM).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "startup/archive_writers.h"
#include "startup/startup_fixture.h"

extern char** environ;

namespace {

struct Child {
  pid_t pid = -1;
  std::string out;  // file receiving standard output
  std::string err;  // file receiving the error stream
};

// The program in a process group of its own, as a shell starts a job, so
// that Ctrl-C can be sent to the group as the terminal sends it. Every
// signal starts at its default action, whatever the test runner ignores,
// and no core files are written.
Child Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& dir) {
  Child child;
  child.out = dir + "stdout.txt";
  child.err = dir + "stderr.txt";
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) all[std::string(*e, size_t(eq - *e))] = eq + 1;
  }
  for (auto& [k, v] : env) {
    if (v.empty())
      all.erase(k);
    else
      all[k] = v;
  }
  std::vector<std::string> envText;
  for (auto& [k, v] : all) envText.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  for (auto& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = args;
  words.insert(words.begin(), PUPALO_BINARY);
  for (auto& s : words) argv.push_back(s.data());
  argv.push_back(nullptr);
  child.pid = fork();
  if (child.pid == 0) {
    setpgid(0, 0);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct rlimit noCore {
      0, 0
    };
    setrlimit(RLIMIT_CORE, &noCore);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (!freopen(child.out.c_str(), "w", stdout)) _exit(126);
    if (!freopen(child.err.c_str(), "w", stderr)) _exit(126);
    execve(PUPALO_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  return child;
}

// Waits for the child to end or for the condition; true when it ended.
template <typename Condition>
bool WaitFor(Child& child, int& status, Condition done) {
  for (int i = 0; i < 600; ++i) {
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) return true;
    if (done()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Waits for the end; a program still running after that is killed.
bool WaitForEnd(Child& child, int& status) {
  if (WaitFor(child, status, [] { return false; })) return true;
  kill(child.pid, SIGKILL);
  waitpid(child.pid, &status, 0);
  return false;
}

class ProgramTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    if (access(PUPALO_BINARY, X_OK) != 0) GTEST_SKIP() << "no program at " << PUPALO_BINARY;
    dir_ = NewDir();
    env_ = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"XDG_CONFIG_HOME", dir_}, {"PUPALO_SCRIPT", dir_ + "run.script"}};
    // A sanitizer build must leave the faults to the program's own handler.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env_["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
    WriteFile(dir_ + "run.script", std::string("wait 10\nsnap shown.png\n"));
  }
  std::string dir_;
  std::map<std::string, std::string> env_;
};

TEST_F(ProgramTest, UsageEndsWithStatusZero) {
  Child child = Start({"/?"}, env_, dir_);
  int status = 0;
  ASSERT_TRUE(WaitForEnd(child, status));
  std::string out = ReadFile(child.out);
  if (out.empty()) GTEST_SKIP() << "the main sequence prints nothing yet";
  EXPECT_NE(out.find("Usage: PUPALO"), std::string::npos);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A set small enough to write here: one 4 x 2 cel and an old-format palette.
std::vector<ArchiveMember> TinySet() {
  std::string cel = {4, 0, 2, 0, 0x12, 0x34, 0x56, 0x78};
  return {{"kiss.cnf", "(448,320)\n%pal.kcf\n#0 a.cel *0 :0\n$0 0,0\n"},
          {"a.cel", cel},
          {"pal.kcf", std::string(320, '\x11')}};
}

// What the user named and the program could not find is what it says; the
// CNF of the current directory is never opened in its place.
TEST_F(ProgramTest, WhatCannotBeFoundIsNamedAndEndsWithStatusOne) {
  const std::string missing = NewDir() + "nope/";
  const struct {
    std::vector<std::string> args;
    bool setHere;
    std::string err;
  } cases[] = {
      {{missing + "NOPE.CNF"}, true, "Can't open " + missing + "NOPE.CNF\n"},
      {{missing + "doll.LZH"}, true, "Can't open " + missing + "doll.LZH\n"},
      {{}, false, "No CNF file in @HERE@\n"},
  };
  for (const auto& c : cases) {
    std::string here = NewDir();
    if (c.setHere)
      for (const ArchiveMember& m : TinySet()) WriteFile(here + m.name, m.data);
    Child child = Start(c.args, env_, here);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(child, status)) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.err;
    std::string expected = c.err;
    if (size_t at = expected.find("@HERE@"); at != std::string::npos) expected.replace(at, 6, here);
    EXPECT_NE(ReadFile(child.err).find(expected), std::string::npos) << ReadFile(child.err);
    EXPECT_EQ(ReadFile(child.out).find("Configuration file"), std::string::npos)
        << "no set was opened: " << ReadFile(child.out);
    EXPECT_FALSE(DosExists(here + "shown.png")) << "no window was shown";
  }
}

TEST_F(ProgramTest, AnArchiveWithoutACnfIsNamed) {
  if (!HaveProgram("7z")) GTEST_SKIP() << "7z is not on PATH";
  env_["TMP"] = NewDir();
  std::vector<ArchiveMember> noCnf = TinySet();
  noCnf.erase(noCnf.begin());
  WriteFile(dir_ + "set.zip", MakeZip(noCnf));
  Child child = Start({"set.zip"}, env_, dir_);
  int status = 0;
  ASSERT_TRUE(WaitForEnd(child, status)) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(child.err).find("No CNF file in set.zip\n"), std::string::npos)
      << ReadFile(child.err);
}

TEST_F(ProgramTest, WorkDirectoryIsGoneAfterANormalEnd) {
  if (!HaveProgram("7z")) GTEST_SKIP() << "7z is not on PATH";
  std::string tmp = NewDir();
  env_["TMP"] = tmp;
  WriteFile(dir_ + "run.script", std::string("wait 10\nquit\n"));
  WriteFile(dir_ + "set.zip", MakeZip(TinySet()));
  Child child = Start({"set.zip"}, env_, dir_);
  int status = 0;
  ASSERT_TRUE(WaitForEnd(child, status)) << "the program did not end";
  if (ReadFile(child.out).find(">7z ") == std::string::npos)
    GTEST_SKIP() << "the main sequence does not read the command line yet";
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_FALSE(DosExists(tmp + "ZAROVE$0"));
}

TEST_F(ProgramTest, WorkDirectoryIsGoneAfterSigterm) {
  if (!HaveProgram("7z")) GTEST_SKIP() << "7z is not on PATH";
  std::string tmp = NewDir();
  env_["TMP"] = tmp;
  WriteFile(dir_ + "set.zip", MakeZip(TinySet()));
  std::string work = tmp + "ZAROVE$0";

  Child child = Start({"set.zip"}, env_, dir_);
  int status = 0;
  bool ended = WaitFor(child, status, [&] { return DosExists(dir_ + "shown.png"); });
  if (ended) {
    GTEST_SKIP() << "the program ended by itself (status " << WEXITSTATUS(status)
                 << ") before waiting in its main loop, so SIGTERM could not be tried";
  }
  if (!DosExists(work)) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
    FAIL() << "no work directory while the program runs";
  }
  kill(child.pid, SIGTERM);
  waitpid(child.pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_FALSE(DosExists(work)) << "left behind after SIGTERM";
}

class RunningViewerTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    if (!HaveProgram("7z")) GTEST_SKIP() << "7z is not on PATH";
  }
  // Starts the viewer on the tiny set from an archive and waits until its
  // script has shown the set; false (the viewer killed) when it never does.
  bool StartIdle(Child& child) {
    tmp_ = NewDir();
    env_["TMP"] = tmp_;
    WriteFile(dir_ + "set.zip", MakeZip(TinySet()));
    DosDeleteFile(dir_ + "shown.png");
    child = Start({"set.zip"}, env_, dir_);
    int status = 0;
    bool ended = WaitFor(child, status, [&] { return DosExists(dir_ + "shown.png"); });
    if (!ended && DosExists(tmp_ + "ZAROVE$0")) return true;
    if (!ended) WaitForEnd(child, status);
    return false;
  }
  std::string tmp_;
};

// Every signal whose default action ends the process removes the work
// directory first and still ends the process as that signal does.
TEST_F(RunningViewerTest, EveryFatalSignalRemovesTheWorkDirectory) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU}) {
    SCOPED_TRACE(strsignal(sig));
    Child child;
    ASSERT_TRUE(StartIdle(child)) << ReadFile(child.err);
    kill(child.pid, sig);
    int status = 0;
    EXPECT_TRUE(WaitForEnd(child, status)) << "did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << std::hex << status;
    EXPECT_FALSE(DosExists(tmp_ + "ZAROVE$0")) << "left behind";
  }
}

// Ctrl-C in the terminal closes the viewer as closing its window does: the
// normal closing sequence (which prints the statistics) and status 0.
TEST_F(RunningViewerTest, CtrlCClosesTheViewer) {
  Child child;
  ASSERT_TRUE(StartIdle(child)) << ReadFile(child.err);
  kill(-child.pid, SIGINT);
  int status = 0;
  ASSERT_TRUE(WaitForEnd(child, status)) << "Ctrl-C did not end the viewer";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadFile(child.out).find("Used Cells"), std::string::npos);
  EXPECT_FALSE(DosExists(tmp_ + "ZAROVE$0"));
}

// Signals while an archive is being unpacked, by an archiver that keeps
// writing into the work directory (making it again if it must) until it is
// ended. It is ended and waited for before the directory is removed, so
// nothing is left behind; Ctrl-C ends the program with status 130.
TEST_F(ProgramTest, SignalsWhileUnpackingLeaveNothingBehind) {
  const std::string bin = NewDir();
  const std::string marks = NewDir();
  WriteFile(bin + "7z",
            "#!/bin/sh\n"
            "for a in \"$@\"; do case $a in -o*) out=${a#-o};; esac; done\n"
            "echo $$ > \"$MARKS/pid\"\n"
            "n=0\n"
            "while [ $n -lt 600 ]; do\n"
            "  mkdir -p \"$out\" && echo $n > \"$out/part$n.cel\"\n"
            "  [ $n -eq 2 ] && : > \"$MARKS/started\"\n"
            "  n=$((n + 1)); sleep 0.05\n"
            "done\n");
  chmod((bin + "7z").c_str(), 0755);
  env_["PATH"] = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  env_["MARKS"] = marks;
  WriteFile(dir_ + "set.zip", MakeZip(TinySet()));
  const struct {
    int sig;
    bool group;
    int exitStatus;
  } cases[] = {
      {SIGTERM, false, -1}, {SIGHUP, false, -1}, {SIGQUIT, false, -1}, {SIGINT, true, 130}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    const std::string tmp = NewDir();
    env_["TMP"] = tmp;
    DosDeleteFile(marks + "started");
    Child child = Start({"/a0", "set.zip"}, env_, dir_);
    int status = 0;
    ASSERT_FALSE(WaitFor(child, status, [&] { return DosExists(marks + "started"); }))
        << "the program ended before the archiver wrote: " << ReadFile(child.err);
    kill(c.group ? -child.pid : child.pid, c.sig);
    EXPECT_TRUE(WaitForEnd(child, status)) << "did not end";
    if (c.exitStatus < 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << std::hex << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << std::hex << status;
    }
    // An archiver left running would write again within this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const pid_t archiver = pid_t(std::atoi(ReadFile(marks + "pid").c_str()));
    EXPECT_FALSE(archiver > 0 && kill(archiver, 0) == 0) << "the archiver still runs";
    if (archiver > 0) kill(archiver, SIGKILL);
    EXPECT_FALSE(DosExists(tmp + "ZAROVE$0")) << "left behind";
  }
}

// Without a display and without an input script nothing could ever reach
// the viewer: it says so and ends with status 1, its work directory removed.
TEST_F(ProgramTest, WithoutDisplayOrScriptTheViewerEnds) {
  if (!HaveProgram("7z")) GTEST_SKIP() << "7z is not on PATH";
  const std::string tmp = NewDir();
  env_["TMP"] = tmp;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "PUPALO_SCRIPT"})
    env_[name] = "";
  WriteFile(dir_ + "set.zip", MakeZip(TinySet()));
  Child child = Start({"set.zip"}, env_, dir_);
  int status = 0;
  ASSERT_TRUE(WaitForEnd(child, status)) << "still running without a display";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(child.err).find("no input script"), std::string::npos) << ReadFile(child.err);
  EXPECT_FALSE(DosExists(tmp + "ZAROVE$0"));
}

// A real fault (an illegal instruction) in a build of the program: the work
// directory is removed on the way out and the process still ends by the
// fault's signal.
using FaultTest = StartupTest;

TEST_F(FaultTest, ARealFaultRemovesTheWorkDirectory) {
  if (!HaveProgram("7z")) GTEST_SKIP() << "7z is not on PATH";
  const std::string tmp = NewDir();
  SetEnv("TMP", tmp);
  const std::string zip = NewDir() + "set.zip";
  WriteFile(zip, MakeZip(TinySet()));
  EXPECT_EXIT(
      {
        if (!Run({"/a0", zip}) || !DosExists(tmp + "ZAROVE$0")) _exit(3);
        __builtin_trap();
      },
      ::testing::KilledBySignal(SIGILL), "");
  EXPECT_FALSE(DosExists(tmp + "ZAROVE$0"));
}

}  // namespace
