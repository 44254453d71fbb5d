// The input script (PUPALO_SCRIPT): mouse, keyboard, time and snapshots
// replayed so that a whole run of the viewer is repeatable.
//
// The script is read and checked completely before the machine starts, so
// a typing error in a test shows at once, with its line, instead of half a
// run later. Each turn (one MachineWait) runs one command, or lets up to 4
// virtual milliseconds of a pending wait pass; time passes only in waits.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/common/vm.h"
#include "platform/console.h"
#include "platform/pc98.h"

namespace {

enum ScriptVerb { VerbWait,
                  VerbMove,
                  VerbPress,
                  VerbRelease,
                  VerbKey,
                  VerbHold,
                  VerbFree,
                  VerbSnap,
                  VerbSeed,
                  VerbQuit,
                  VerbWheel,
                  VerbDrop };

struct ScriptCommand {
  ScriptVerb verb = VerbQuit;
  int64_t first = 0;   // ms, x, button (0 left, 1 right), key code, held key, seed
  int64_t second = 0;  // y
  std::string file;    // snap, drop (made relative to the script's folder)
  int line = 0;
};

// The longest step of a wait: the machine's idle sleep, so that a scripted
// run sees the same granularity of time as a live one.
constexpr uint32_t WaitStepMs = 4;

std::vector<ScriptCommand> ScriptCommandTable;
size_t ScriptPosition = 0;
uint32_t ScriptWaitLeft = 0;
uint32_t ScriptSeedValue = 1;
bool ScriptLoaded = false;
bool ScriptQuitSeen = false;
bool ScriptLeftHeld = false;
bool ScriptRightHeld = false;

struct KeyName {
  const char* name;
  int code;
};
const KeyName KeyNameTable[] = {
    {"ESC", KeyEscCode},
    {"BS", KeyBackspaceCode},
    {"TAB", KeyTabCode},
    {"ENTER", KeyEnterCode},
    {"SPACE", KeySpaceCode},
    {"UP", KeyUpCode},
    {"DOWN", KeyDownCode},
    {"HOME", KeyHomeCode},
    {"END", KeyEndCode},
};

bool SameWord(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A key word: one printable character stands for itself; the names and
// CTRL-A .. CTRL-Z are accepted in any case. -1 when it is none of them.
int KeyCode(const std::string& word) {
  if (word.size() == 1) {
    unsigned char c = static_cast<unsigned char>(word[0]);
    return (c > 32 && c < 127) ? c : -1;
  }
  for (const KeyName& key : KeyNameTable)
    if (SameWord(word, key.name)) return key.code;
  if (word.size() == 6 && SameWord(word.substr(0, 5), "CTRL-")) {
    int letter = std::toupper(static_cast<unsigned char>(word[5]));
    if (letter >= 'A' && letter <= 'Z') return letter - 'A' + 1;
  }
  return -1;
}

bool ParseNumber(const std::string& word, int64_t low, int64_t high, int64_t& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < low || n > high) return false;
  value = n;
  return true;
}

// Splits a line into words. '#' at the start of a word ends the line, except
// as the key of "key #", which types the character.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) i++;
    if (i >= line.size()) break;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) i++;
    std::string word = line.substr(start, i - start);
    bool keyArgument = words.size() == 1 && SameWord(words[0], "key");
    if (word[0] == '#' && !keyArgument) break;
    words.push_back(word);
  }
  return words;
}

// One line into a command; on failure `error` says what is wrong with it.
bool ParseCommand(const std::vector<std::string>& words, ScriptCommand& command, std::string& error) {
  const std::string& verb = words[0];
  size_t wanted = 2;
  bool ok = true;
  if (SameWord(verb, "wait")) {
    command.verb = VerbWait;
    ok = words.size() < 2 || ParseNumber(words[1], 0, 86400000, command.first);
    if (!ok) error = "wait needs milliseconds (0 to 86400000)";
  } else if (SameWord(verb, "move")) {
    command.verb = VerbMove;
    wanted = 3;
    ok = words.size() < 3 || (ParseNumber(words[1], -32768, 32767, command.first) &&
                              ParseNumber(words[2], -32768, 32767, command.second));
    if (!ok) error = "move needs two screen coordinates";
  } else if (SameWord(verb, "press") || SameWord(verb, "release")) {
    command.verb = SameWord(verb, "press") ? VerbPress : VerbRelease;
    if (words.size() >= 2) {
      if (SameWord(words[1], "left")) command.first = 0;
      else if (SameWord(words[1], "right")) command.first = 1;
      else ok = false;
    }
    if (!ok) error = "the button is left or right";
  } else if (SameWord(verb, "key")) {
    command.verb = VerbKey;
    if (words.size() >= 2) {
      command.first = KeyCode(words[1]);
      ok = command.first >= 0;
    }
    if (!ok) error = "unknown key \"" + words[1] + "\"";
  } else if (SameWord(verb, "hold") || SameWord(verb, "free")) {
    command.verb = SameWord(verb, "hold") ? VerbHold : VerbFree;
    if (words.size() >= 2) {
      if (SameWord(words[1], "rollup")) command.first = 1;
      else if (SameWord(words[1], "rolldown")) command.first = 2;
      else if (SameWord(words[1], "shift")) command.first = 3;
      else ok = false;
    }
    if (!ok) error = "the key to hold is shift, rollup or rolldown";
  } else if (SameWord(verb, "snap") || SameWord(verb, "drop")) {
    command.verb = SameWord(verb, "snap") ? VerbSnap : VerbDrop;
    if (words.size() >= 2) command.file = words[1];
  } else if (SameWord(verb, "wheel")) {
    command.verb = VerbWheel;
    if (words.size() >= 2) {
      if (SameWord(words[1], "up")) command.first = WheelUpCode;
      else if (SameWord(words[1], "down")) command.first = WheelDownCode;
      else ok = false;
    }
    if (!ok) error = "the wheel turns up or down";
  } else if (SameWord(verb, "seed")) {
    command.verb = VerbSeed;
    ok = words.size() < 2 || ParseNumber(words[1], 0, 4294967295LL, command.first);
    if (!ok) error = "seed needs a number (0 to 4294967295)";
  } else if (SameWord(verb, "quit")) {
    command.verb = VerbQuit;
    wanted = 1;
  } else {
    error = "unknown command \"" + verb + "\"";
    return false;
  }
  if (!ok) return false;
  if (words.size() < wanted) {
    error = "\"" + verb + "\" needs " + std::to_string(wanted - 1) + " argument" +
            (wanted == 2 ? "" : "s");
    return false;
  }
  if (words.size() > wanted) {
    error = "unexpected \"" + words[wanted] + "\" after \"" + verb + "\"";
    return false;
  }
  return true;
}

void ForgetScript() {
  ScriptCommandTable.clear();
  ScriptPosition = 0;
  ScriptWaitLeft = 0;
  ScriptSeedValue = 1;
  ScriptLoaded = false;
  ScriptQuitSeen = false;
  ScriptLeftHeld = false;
  ScriptRightHeld = false;
}

uint32_t PassWait() {
  uint32_t step = ScriptWaitLeft < WaitStepMs ? ScriptWaitLeft : WaitStepMs;
  ScriptWaitLeft -= step;
  return step;
}

void RunCommand(const ScriptCommand& command) {
  switch (command.verb) {
    case VerbMove: {
      int x = 0, y = 0;
      VmProgramPointer(x, y);
      VmMouseCounts(int(command.first) - x, int(command.second) - y);
      break;
    }
    case VerbPress:
    case VerbRelease:
      (command.first == 0 ? ScriptLeftHeld : ScriptRightHeld) = command.verb == VerbPress;
      VmMouseButtons(ScriptLeftHeld, ScriptRightHeld);
      break;
    case VerbKey:
    case VerbWheel:
      VmKeyPush(int(command.first));
      break;
    case VerbDrop:
      VmDropFile(command.file);
      break;
    case VerbHold:
    case VerbFree:
      VmKeyHold(int(command.first), command.verb == VerbHold);
      break;
    case VerbSnap:
      if (!VmWriteSnapshot(command.file))
        ConsolePrintf(StdErr, "input script line %d: cannot write the snapshot %s\n", command.line,
                      command.file.c_str());
      break;
    case VerbSeed:
      ScriptSeedValue = uint32_t(command.first);
      RandomSeed(ScriptSeedValue);
      break;
    case VerbQuit:
      ScriptQuitSeen = true;
      VmRequestQuit();
      break;
    case VerbWait:
      break;
  }
}

}  // namespace

bool ScriptLoad(const std::string& path) {
  ForgetScript();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ConsolePrintf(StdErr, "Cannot read the input script %s\n", path.c_str());
    return false;
  }
  std::vector<ScriptCommand> commands;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    number++;
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    ScriptCommand command;
    command.line = number;
    std::string error;
    if (!ParseCommand(words, command, error)) {
      ConsolePrintf(StdErr, "%s(%d): %s\n", path.c_str(), number, error.c_str());
      return false;
    }
    if (command.verb == VerbDrop && command.file[0] != '/') {
      size_t slash = path.rfind('/');
      if (slash != std::string::npos) command.file = path.substr(0, slash + 1) + command.file;
    }
    commands.push_back(command);
  }
  // Seeds at the head of the script hold from the very start, before the
  // program first seeds its generator; a later one reseeds where it stands.
  for (const ScriptCommand& command : commands) {
    if (command.verb != VerbSeed) break;
    ScriptSeedValue = uint32_t(command.first);
  }
  ScriptCommandTable = std::move(commands);
  ScriptLoaded = true;
  return true;
}

// A script that ran out without "quit" hands the machine back to the user;
// after "quit" the closing sequence still runs on the virtual clock.
bool ScriptActive() {
  if (!ScriptLoaded) return false;
  return ScriptQuitSeen || ScriptWaitLeft > 0 || ScriptPosition < ScriptCommandTable.size();
}

uint32_t ScriptTurn() {
  if (!ScriptLoaded) return 0;
  if (ScriptWaitLeft > 0) return PassWait();
  // After "quit" time goes on passing, so that a closing sequence waiting
  // for a sound or a timer ends as it would in a live run.
  if (ScriptPosition >= ScriptCommandTable.size()) return ScriptQuitSeen ? WaitStepMs : 0;
  const ScriptCommand& command = ScriptCommandTable[ScriptPosition++];
  if (command.verb == VerbWait) {
    ScriptWaitLeft = uint32_t(command.first);
    return PassWait();
  }
  RunCommand(command);
  return 0;
}

uint32_t ScriptSeed() { return ScriptSeedValue; }
