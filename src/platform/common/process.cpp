// Child programs: the command interpreter, the PATH search, batch files,
// and the helpers the program runs for itself (the archivers).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/common/exit_work.h"
#include "platform/common/vm.h"
#include "platform/common/vm_settings.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

enum ChildKind { UserChild,
                 HelperChild };

int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw) == 127 ? -1 : WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Waits for a helper in naps that grow from one millisecond, so that a quick
// archiver is not kept waiting for a slow poll, and asks `keepGoing` every
// AskEveryUs (the question may cost a look at every file it wrote).
constexpr long AskEveryUs = 50000;
constexpr long LongestNapUs = 8000;

int WatchHelper(pid_t pid, bool (*keepGoing)()) {
  long napUs = 1000, sinceAskUs = 0;
  for (;;) {
    int raw = 0;
    pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) return StatusOf(raw);
    if (done < 0 && errno != EINTR) return -1;
    if (sinceAskUs >= AskEveryUs) {
      sinceAskUs = 0;
      if (!keepGoing()) {
        VmEndHelper(pid);
        return DosHelperStopped;
      }
    }
    struct timespec nap {
      0, napUs * 1000
    };
    nanosleep(&nap, nullptr);
    sinceAskUs += napUs;
    if (napUs < LongestNapUs) napUs *= 2;
  }
}

// Runs argv and waits. While a user's child runs the program itself ignores
// the terminal's interrupt and quit keys, as the child is the one they are
// for; the child gets their default actions. A helper is the program's own
// business: the keys keep their meaning for the program, and a signal that
// ends the program ends the helper first.
int SpawnAndWait(const char* file, char* const argv[], bool searchPath, ChildKind kind,
                 bool (*keepGoing)() = nullptr, int outputFd = -1) {
  // Lets the window follow the display switch the program made for the child.
  MachinePoll();
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  if (kind == UserChild) {
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // A signal between the fork and the note of the helper would remove the
  // directory while the helper writes into it.
  sigset_t previous;
  VmBlockFatalSignals(previous);
  pid_t pid = fork();
  if (pid == 0) {
    if (kind == UserChild) {
      signal(SIGINT, SIG_DFL);
      signal(SIGQUIT, SIG_DFL);
    }
    VmRestoreSignals(previous);
    if (outputFd >= 0) {
      dup2(outputFd, 1);
      dup2(outputFd, 2);
      close(outputFd);
    }
    if (searchPath)
      execvp(file, argv);
    else
      execv(file, argv);
    _exit(127);
  }
  if (pid > 0 && kind == HelperChild) VmNoteHelper(pid);
  VmRestoreSignals(previous);
  int status = -1;
  if (pid > 0 && keepGoing) {
    status = WatchHelper(pid, keepGoing);
  } else if (pid > 0) {
    int raw = 0;
    pid_t done;
    while ((done = waitpid(pid, &raw, 0)) < 0 && errno == EINTR) {
    }
    if (done == pid) status = StatusOf(raw);
  }
  if (kind == HelperChild) VmNoteHelper(0);
  // Whatever the child made, renamed or removed is seen from now on.
  VmFilesChanged();
  if (kind == UserChild) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
  }
  return status;
}

int RunArgv(const std::string& path, std::vector<std::string> words, ChildKind kind,
            bool (*keepGoing)() = nullptr, int outputFd = -1) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return SpawnAndWait(path.c_str(), argv.data(), path.find('/') == std::string::npos, kind,
                      keepGoing, outputFd);
}

// The fake build's recorder takes the child's place (see VmChildSettings).
int RecordChild(const std::vector<std::string>& words) {
  VmChildSettings.log.push_back({words, DosCurrentDirectory(), VmGraphicsVisible()});
  return VmChildSettings.status;
}

std::string TemporaryDirectory() {
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

// A file without a name for what a helper prints: it can grow as long as
// the helper likes without anyone reading it while it runs.
int OutputFile() {
  std::string directory = TemporaryDirectory();
  int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = directory + "/pupalo-outXXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

// The last `lines` lines of the file, without the line end after the last.
std::string LastLines(int fd, int lines) {
  constexpr off_t Tail = 4096;
  off_t size = lseek(fd, 0, SEEK_END);
  if (size <= 0) return "";
  off_t from = size > Tail ? size - Tail : 0;
  std::string text(size_t(size - from), '\0');
  ssize_t got = pread(fd, text.data(), text.size(), from);
  text.resize(got > 0 ? size_t(got) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  size_t start = text.size();
  for (int n = 0; n < lines && start != std::string::npos && start > 0; ++n)
    start = text.rfind('\n', start - 1);
  return start == std::string::npos || start >= text.size() ? text : text.substr(start + 1);
}

// The batch file as DOS reads text (CR LF as LF, ending at a Ctrl-Z), or
// false when that is the file itself.
bool TextDiffers(const std::string& path, std::string& text) {
  DosFile* raw = DosOpen(path, DosReadBinary);
  if (!raw) return false;
  std::string bytes;
  char block[4096];
  for (size_t n; (n = DosRead(raw, block, sizeof block)) > 0;) bytes.append(block, n);
  DosClose(raw);
  if (bytes.find('\r') == std::string::npos && bytes.find('\x1A') == std::string::npos) return false;
  DosFile* file = DosOpen(path, DosReadText);
  if (!file) return false;
  text.clear();
  for (size_t n; (n = DosRead(file, block, sizeof block)) > 0;) text.append(block, n);
  DosClose(file);
  return true;
}

// A private copy of a batch file with LF line ends, in the temporary
// directory under a name of its own; "" when none could be written.
std::string PrivateCopy(const std::string& text) {
  DosStagedFile staged;
  DosFile* file = DosCreateStaged(TemporaryDirectory() + "/pupalo-batch", 0600, staged);
  if (!file) return "";
  bool ok = DosWrite(file, text.data(), text.size()) == text.size() && DosCommit(file);
  DosClose(file);
  if (ok) return staged.path;
  DosDiscardStaged(staged);
  return "";
}

}  // namespace

std::string DosCommandInterpreter() {
  const char* comspec = std::getenv("COMSPEC");
  return (comspec && *comspec) ? comspec : "/bin/sh";
}

std::string DosShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

std::string DosSearchProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
    std::string host = DosHostPath(name);
    return IsExecutableFile(host) ? host : "";
  }
  std::vector<std::string> dirs{"."};
  if (const char* path = std::getenv("PATH")) {
    std::string p = path;
    size_t start = 0;
    for (;;) {
      size_t colon = p.find(':', start);
      std::string d = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      dirs.push_back(d.empty() ? "." : d);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  for (auto d : dirs) {
    if (d.size() > 1 && d.back() == '/') d.pop_back();
    std::string exact = d + "/" + name;
    if (IsExecutableFile(exact)) return d == "." ? "./" + name : exact;
    // "*" and "?" in a program name are letters here: a name that asks for
    // one program must never run another that a wild card happens to match.
    for (const auto& e : DosFindFiles(d + "/" + name, false)) {
      if (!DosSameName(e.name, name)) continue;
      std::string candidate = d + "/" + e.name;
      if (IsExecutableFile(candidate)) return d == "." ? "./" + e.name : candidate;
    }
  }
  return "";
}

int DosRunShell(const std::string& commandLine) {
  std::string shell = DosCommandInterpreter();
  if (VmChildSettings.answering) return RecordChild({shell, "-c", commandLine});
  return RunArgv(shell, {shell, "-c", commandLine}, UserChild);
}

int DosRunProgram(const std::string& path, const std::vector<std::string>& args) {
  if (path.empty()) return -1;
  std::vector<std::string> words = args;
  if (words.empty()) words.push_back(path);
  if (VmChildSettings.answering) return RecordChild(words);
  return RunArgv(path, words, UserChild);
}

int DosRunBatch(const std::string& path, const std::vector<std::string>& words) {
  std::string interpreter = DosCommandInterpreter();
  if (VmChildSettings.answering) {
    std::vector<std::string> argv{interpreter, path};
    argv.insert(argv.end(), words.begin(), words.end());
    return RecordChild(argv);
  }
  std::string text, copy;
  if (TextDiffers(path, text)) {
    copy = PrivateCopy(text);
    if (copy.empty()) return -1;
  }
  std::vector<std::string> argv{interpreter, copy.empty() ? path : copy};
  argv.insert(argv.end(), words.begin(), words.end());
  int status = RunArgv(interpreter, argv, UserChild);
  if (!copy.empty()) unlink(copy.c_str());
  return status;
}

// "exec" makes the helper the child itself, so that ending the child ends
// the archiver and not only the interpreter that started it.
int DosRunHelper(const std::string& commandLine, bool (*keepGoing)(), std::string* lastLines) {
  std::string shell = DosCommandInterpreter();
  int fd = lastLines ? OutputFile() : -1;
  int status = RunArgv(shell, {shell, "-c", "exec " + commandLine}, HelperChild, keepGoing, fd);
  if (fd >= 0) {
    *lastLines = LastLines(fd, HelperLastLines);
    close(fd);
  }
  return status;
}
