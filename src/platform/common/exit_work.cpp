// The exit work on every way out: the normal end (atexit) and every signal
// whose default action ends the process. The handler does only what is safe
// in a signal handler: it ends the helper child, removes the held
// directories through descriptors opened beforehand, and then lets the
// signal's own default action end the process, so that the exit status still
// names the signal. Ctrl-C is the exception: while the program owns the STOP
// key it only asks the viewer to close, as the window's close button does,
// and wakes the idle wait through the descriptor it was given.
#include "platform/common/exit_work.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/common/vm.h"

namespace {

// Every signal whose default action ends the process, the real-time ones
// added at run time.
const int FatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS,
                            SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                            SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                            SIGSYS};

volatile sig_atomic_t interruptCloses = 0;
volatile sig_atomic_t helperPid = 0;
volatile sig_atomic_t interruptWakeFd = -1;
bool catching = false;
sigset_t fatalSet;

// A fault caused by running out of stack still needs a stack to clean up on.
alignas(16) char alternateStack[128 * 1024];

void EndWith(int sig) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(sig, &standard, nullptr);
  raise(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // A signal whose default action is to end the process has ended it now.
  _exit(128 + sig);
}

void OnFatalSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGINT && interruptCloses) {
    VmRequestQuit();
    const int fd = interruptWakeFd;
    if (fd >= 0) {
      const char byte = 1;
      ssize_t written = write(fd, &byte, 1);
      (void)written;  // a full pipe already holds a wake
    }
    errno = savedErrno;
    return;
  }
  VmEndHelper(pid_t(helperPid));
  VmRemoveHeldDirectories();
  if (sig == SIGINT) _exit(130);
  EndWith(sig);
}

void AddFatal(int sig) {
  struct sigaction current {};
  if (sigaction(sig, nullptr, &current) != 0) return;
  sigaddset(&fatalSet, sig);
  if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
  struct sigaction catcher {};
  catcher.sa_handler = OnFatalSignal;
  // No second signal interrupts the exit work half-way.
  sigfillset(&catcher.sa_mask);
  catcher.sa_flags = SA_ONSTACK | SA_RESTART;
  sigaction(sig, &catcher, nullptr);
}

void ExitWork() { VmRemoveHeldDirectories(); }

}  // namespace

void VmCatchFatalSignals() {
  if (catching) return;
  catching = true;
  sigemptyset(&fatalSet);
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  for (int sig : FatalSignals) AddFatal(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) AddFatal(sig);
  std::atexit(ExitWork);
}

void VmInterruptCloses(bool closes) { interruptCloses = closes ? 1 : 0; }

void VmWakeOnInterrupt(int fd) { interruptWakeFd = fd; }

void VmNoteHelper(pid_t pid) { helperPid = pid; }

// An archiver has nothing worth saving: it is killed outright, so that it
// cannot write another file into a directory that is about to go.
void VmEndHelper(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (helperPid == pid) helperPid = 0;
}

void VmBlockFatalSignals(sigset_t& previous) {
  if (!catching) {
    sigprocmask(SIG_BLOCK, nullptr, &previous);
    return;
  }
  sigprocmask(SIG_BLOCK, &fatalSet, &previous);
}

void VmRestoreSignals(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }
