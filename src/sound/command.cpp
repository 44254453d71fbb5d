// Child programs: the command shell, the panic batch file, the editor, the
// external PCM player, SHELL actions and the commands of cel comments. A
// child gets the machine as DOS left it (no hooks, the large blocks given
// back, the text screen unless it prints nothing) and the viewer takes
// everything back afterwards, so the set goes on exactly where it was.
#include <cstdlib>
#include <string>
#include <vector>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata.h"
#include "sound/sound_internal.h"
#include "ui/ui.h"

namespace {

constexpr size_t CommandLineLimit = 255;  // the command line buffer
constexpr size_t ProgramPathLimit = 127;  // directory + program name
constexpr size_t BatchLineLimit = 123;    // what the interpreter can be handed
constexpr int ArgumentLimit = 19;
constexpr int StatusNotFound = 2;
constexpr int StatusNotStarted = -1;

// What RunCommand decided to run. `programName` keeps the case it was
// written in; the lookup itself ignores case.
struct CommandPlan {
  std::string programName;
  std::string programPath;         // host path of the program (or the batch file)
  std::vector<std::string> words;  // argument vector, words[0] = programPath
  bool batch = false;              // the program is a batch file
};


bool EndsInBat(const std::string& text) {
  if (text.size() < 4) return false;
  std::string tail = UpperCase(text.substr(text.size() - 4));
  return tail == ".BAT";
}

// One word of the command line, starting at `p`. Single-quoted runs (and the
// \' that closes and reopens them) are taken as the shell takes them, so a
// name that was quoted for the interpreter reaches a program unquoted.
std::string TakeWord(const std::string& line, size_t& p) {
  std::string word;
  bool quoted = false;
  while (p < line.size() && (quoted || line[p] != ' ')) {
    char c = line[p++];
    if (c == '\'') {
      quoted = !quoted;
    } else if (!quoted && c == '\\' && p < line.size() && line[p] == '\'') {
      word += '\'';
      ++p;
    } else {
      word += c;
    }
  }
  return word;
}

// The first piece runs to the first space and may be empty; the others are
// separated by runs of spaces. Words past the nineteenth are dropped.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t p = 0;
  words.push_back(TakeWord(line, p));
  while (int(words.size()) < ArgumentLimit) {
    while (p < line.size() && line[p] == ' ') ++p;
    if (p >= line.size()) break;
    words.push_back(TakeWord(line, p));
  }
  return words;
}

// A program path without a "/" would be looked for along PATH again.
std::string Runnable(const std::string& path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
}

// Finds the program: first directory + name, then the current directory
// and PATH. Returns 0, StatusNotFound, or StatusNotStarted for a command
// that does not fit the buffers it would have been copied into.
int PlanCommand(const std::string& directory, const std::string& commandLine,
                CommandPlan& plan) {
  if (commandLine.empty()) {
    plan.programPath = DosCommandInterpreter();
    plan.words = {plan.programPath};
    return 0;
  }
  if (commandLine.size() > CommandLineLimit) return StatusNotStarted;
  plan.programName = commandLine.substr(0, commandLine.find(' '));
  // Only a program that is itself a batch file goes to the interpreter: a
  // line from a set is never read by the shell, whatever its last word is.
  plan.batch = EndsInBat(plan.programName);
  if (directory.size() + plan.programName.size() > ProgramPathLimit) return StatusNotStarted;

  std::string fullCommand;
  if (!plan.programName.empty() && DosFileExists(directory + plan.programName)) {
    plan.programPath = Runnable(DosHostPath(directory + plan.programName));
    fullCommand = directory + commandLine;
  } else {
    plan.programPath = DosSearchProgram(plan.programName);
    if (plan.programPath.empty()) return StatusNotFound;
    fullCommand = commandLine;
  }
  if (plan.batch && fullCommand.size() > BatchLineLimit) return StatusNotStarted;
  plan.words = SplitWords(commandLine);
  plan.words[0] = plan.programPath;
  return 0;
}

// A batch file is a script for the interpreter, so it needs no execute
// permission; its arguments reach it as words, never as commands.
int RunPlanned(const CommandPlan& plan) {
  if (!plan.batch) return DosRunProgram(plan.programPath, plan.words);
  return DosRunBatch(plan.programPath,
                     std::vector<std::string>(plan.words.begin() + 1, plan.words.end()));
}

// Memory that cannot be had back after a child leaves nothing to show the
// set with: the program ends, giving the cel store back first.
void TakeMemoryBack() {
  if (TopUpScratchBuffers()) return;
  EnterGraphics(0);
  EmsRelease(StoreHandle);
  std::exit(1);
}

int RunChild(const CommandPlan& plan, const std::string& directory, CommandScreen screen,
             CommandDirectory changeDirectory) {
  RemoveTickTimer();
  ReleaseAllScratchBuffers();
  std::string previous;
  if (changeDirectory == ChangeToDirectory) {
    previous = DosCurrentDirectory();
    ChangeDirectory(directory);
  }
  MouseStop();
  UnhookStopKey();
  if (screen == TextScreen) EnterGraphics(0);

  int status = RunPlanned(plan);

  if (screen == TextScreen) EnterGraphics(1);
  HookStopKey();
  MouseResume();
  if (changeDirectory == ChangeToDirectory) ChangeDirectory(previous);
  TakeMemoryBack();
  InstallTickTimer();
  StartTickTimer();
  return status;
}

void ReportFailure(int status, const CommandPlan& plan) {
  std::string message;
  if (status == StatusNotStarted)
    message = Message(MsgCommandFailed);
  else
    message = UpperCase(plan.programName) + Message(MsgProgramMissing);
  const char* lines[1] = {message.c_str()};
  MessageBox(0, 0, 1, lines);
}

int RunCommandAs(const std::string& directory, const std::string& commandLine,
                 CommandScreen screen, CommandDirectory changeDirectory, CommandErrors errors,
                 bool fromSet) {
  // A set that asks for an empty command line asks for nothing: the
  // interpreter an empty line means is the user's, from the main menu.
  if (fromSet && commandLine.empty()) return 0;
  CommandPlan plan;
  int planned = PlanCommand(directory, commandLine, plan);
  if (planned == 0 && fromSet && !AgreeToRun(commandLine)) return CommandSkipped;
  int status = planned == 0 ? RunChild(plan, directory, screen, changeDirectory) : planned;
  bool failed = planned != 0 || status == StatusNotStarted;
  if (failed && errors == ShowErrorBox) ReportFailure(planned != 0 ? planned : status, plan);
  return status;
}

}  // namespace

int RunCommand(const std::string& directory, const std::string& commandLine,
               CommandScreen screen, CommandDirectory changeDirectory, CommandErrors errors) {
  return RunCommandAs(directory, commandLine, screen, changeDirectory, errors, false);
}

int RunSetCommand(const std::string& directory, const std::string& commandLine,
                  CommandScreen screen, CommandDirectory changeDirectory, CommandErrors errors) {
  return RunCommandAs(directory, commandLine, screen, changeDirectory, errors, true);
}

int RunActionCommand(const std::string& directory, const std::string& commandLine,
                     CommandScreen screen, CommandDirectory changeDirectory,
                     CommandErrors errors) {
  return RunCommandAs(directory, commandLine, screen, changeDirectory, errors,
                      screen == TextScreen);
}

void ChangeDirectory(const std::string& path) {
  std::string p = path;
  if (p.size() >= 2 && p[1] == ':') p.erase(0, 2);  // no drives here
  if (p.empty()) return;
  if (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  DosChangeDirectory(p);
}
