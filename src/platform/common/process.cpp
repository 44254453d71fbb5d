// Child programs and the end of the program: the command interpreter, the
// PATH search, and the at-exit work (also on SIGTERM and SIGHUP).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/machine.h"

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}


// Runs argv and waits. While the child runs the program itself ignores the
// terminal's interrupt and quit keys, as the child is the one they are for;
// the child gets their default actions.
int SpawnAndWait(const char* file, char* const argv[], bool searchPath) {
  // Lets the window follow the display switch the program made for the child.
  MachinePoll();
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    if (searchPath)
      execvp(file, argv);
    else
      execv(file, argv);
    _exit(127);
  }
  int status = -1;
  if (pid > 0) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(raw))
      status = WEXITSTATUS(raw) == 127 ? -1 : WEXITSTATUS(raw);
    else if (WIFSIGNALED(raw))
      status = 128 + WTERMSIG(raw);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return status;
}

std::vector<void (*)()>& ExitHandlers() {
  static std::vector<void (*)()> handlers;
  return handlers;
}

volatile sig_atomic_t exitWorkRunning = 0;

void RunExitHandlers() {
  if (exitWorkRunning) return;
  exitWorkRunning = 1;
  auto& handlers = ExitHandlers();
  while (!handlers.empty()) {
    void (*fn)() = handlers.back();
    handlers.pop_back();
    fn();
  }
}

void OnTerminate(int sig) {
  RunExitHandlers();
  signal(sig, SIG_DFL);
  raise(sig);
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
  std::vector<std::string> words{shell, "-c", commandLine};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return SpawnAndWait(shell.c_str(), argv.data(), shell.find('/') == std::string::npos);
}

int DosRunProgram(const std::string& path, const std::vector<std::string>& args) {
  if (path.empty()) return -1;
  std::vector<std::string> words = args;
  if (words.empty()) words.push_back(path);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return SpawnAndWait(path.c_str(), argv.data(), path.find('/') == std::string::npos);
}

void DosAtExit(void (*handler)()) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    // The list must outlive the atexit call that reads it: build it first.
    ExitHandlers();
    std::atexit(RunExitHandlers);
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
  }
  ExitHandlers().push_back(handler);
}
