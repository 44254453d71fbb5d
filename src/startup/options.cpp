// The command line and the options file: every option turns into a bit of
// ModeFlags or a setting that another part of the program reads later. The
// settings and the rest of start-up's state are defined here.
#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata.h"
#include "startup/startup_internal.h"

int16_t DisplayMode;
bool ArchiveMode;
std::string ArchiveNames;
std::string EditorCommand;
std::string PcmPlayer;
uint8_t WssSetting;

uint8_t ArchiverIndex;
std::string ArchiverOptions;
int NestedArchiveLimit;
int UnpackLimitMb;

int StopStatus;
std::vector<std::string> ArchiveArguments;
std::string WorkDirectoryOption;
int WorkHandle;
std::string WorkHandlePath;
bool BudgetPassed;

namespace {

// What the command line and a dropped file start from, before their first
// file argument: no archive named or unpacked, nothing that stops the
// sequence.
void ForgetFileArguments() {
  ArchiveMode = false;
  ArchiveNames.clear();
  ArchiveArguments.clear();
  StopStatus = 0;
}

enum OptionAction : uint8_t {
  ShowUsage,
  NoEffect,
  SetFlag,
  RightButtonMode,
  DisplayModeNumber,
  ArchiverOptionsText,
  ArchiverNumber,
  WorkDirectoryText,
  EditorWord,
  PcmWord,
  WavNumber,
  WssNumber,
  FkissLevelWord,
  NestedLimitNumber,
  UnpackLimitNumber,
};

struct OptionRow {
  const char* name;
  OptionAction action;
  uint16_t flag;
};

// Searched from the last row, so that a longer name wins over a shorter one
// that begins it: SE before S, WAV and WSS before W, MS before M.
const OptionRow OptionTable[] = {
    {"?", ShowUsage, 0},
    {"H", ShowUsage, 0},
    {"C", NoEffect, 0},
    {"L", SetFlag, ModeScrollNeedsLeft},
    {"T", SetFlag, ModeAutoView},
    {"R", RightButtonMode, 0},
    {"M", DisplayModeNumber, 0},
    {"X", SetFlag, ModeAnnotations},
    {"O", ArchiverOptionsText, 0},
    {"A", ArchiverNumber, 0},
    {"W", WorkDirectoryText, 0},
    {"D", SetFlag, ModeNoSharing},
    {"S", SetFlag, ModeHideCursorDrag},
    {"F", SetFlag, ModeFkissDisabled},
    {"FL", FkissLevelWord, 0},
    {"SE", SetFlag, ModeEndAfterSave},
    {"EDITOR", EditorWord, 0},
    {"PCM", PcmWord, 0},
    {"WAV", WavNumber, 0},
    {"ML", NoEffect, 0},
    {"MM", NoEffect, 0},
    {"MH", NoEffect, 0},
    {"MS", NoEffect, 0},
    {"WSS", WssNumber, 0},
    {"NEST", NestedLimitNumber, 0},
    {"UNPACK", UnpackLimitNumber, 0},
    {"TC", SetFlag, ModeTrueColour},
    {"NQ", SetFlag, ModeNoQuestion},
};
constexpr int OptionRowCount = sizeof OptionTable / sizeof OptionTable[0];

constexpr size_t ArchiverOptionsLimit = 19;
constexpr size_t WorkDirectoryLimit = 79;
constexpr size_t EditorCommandLimit = 63;
constexpr size_t PcmPlayerLimit = 79;

bool BeginsWithName(const std::string& text, const char* name) {
  size_t i = 0;
  for (; name[i]; ++i)
    if (i >= text.size() || UpperLetter(text[i]) != name[i]) return false;
  return true;
}

// A decimal integer at the start of the value, as the C library reads one;
// false when there are no digits. Kept within 16 bits so that a long run of
// digits cannot overflow.
bool ReadOptionNumber(const std::string& value, int& number) {
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  if (i >= value.size() || value[i] < '0' || value[i] > '9') return false;
  long n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    if (n < 100000) n = n * 10 + (value[i] - '0');
  if (negative) n = -n;
  if (n > INT16_MAX) n = INT16_MAX;
  if (n < INT16_MIN) n = INT16_MIN;
  number = int(n);
  return true;
}

std::string Word(const std::string& value, size_t limit) {
  size_t end = 0;
  while (end < value.size() && !IsBlank(value[end])) ++end;
  return value.substr(0, end < limit ? end : limit);
}

void ApplyRow(const OptionRow& row, const std::string& value) {
  int n = 0;
  switch (row.action) {
    case ShowUsage:
    case NoEffect:
      break;
    case SetFlag:
      ModeFlags |= row.flag;
      break;
    case RightButtonMode:
      if (!ReadOptionNumber(value, n)) break;
      if (n & 1)
        ModeFlags |= ModeRightComment;
      else
        ModeFlags &= uint16_t(~ModeRightComment);
      if (n & 2) ModeFlags |= ModeRightComment | ModeRightInfo;
      break;
    case DisplayModeNumber:
      if (ReadOptionNumber(value, n)) DisplayMode = int16_t(n);
      break;
    case ArchiverOptionsText: {
      size_t start = value.find_first_not_of('-');
      std::string text = start == std::string::npos ? "" : value.substr(start);
      ArchiverOptions = text.substr(0, ArchiverOptionsLimit);
      break;
    }
    case ArchiverNumber:
      if (ReadOptionNumber(value, n))
        ArchiverIndex = (n >= 0 && n < ArchiverRowCount) ? uint8_t(n) : 255;
      break;
    case WorkDirectoryText:
      WorkDirectory = value.substr(0, WorkDirectoryLimit);
      break;
    case EditorWord:
      EditorCommand = Word(value, EditorCommandLimit);
      break;
    case PcmWord:
      PcmPlayer = Word(value, PcmPlayerLimit);
      break;
    case WavNumber:
      if (!ReadOptionNumber(value, n)) break;
      if (n != 0)
        ModeFlags |= ModeWavInternal;
      else
        ModeFlags &= uint16_t(~ModeWavInternal);
      break;
    case WssNumber:
      if (ReadOptionNumber(value, n)) WssSetting = uint8_t(n);
      break;
    case NestedLimitNumber:
      if (ReadOptionNumber(value, n) && n >= 0) NestedArchiveLimit = n;
      break;
    case UnpackLimitNumber:
      if (ReadOptionNumber(value, n) && n > 0) UnpackLimitMb = n;
      break;
    case FkissLevelWord:
      break;
  }
}

// True for the names a set is given by: a CNF or an archive, in any case.
bool IsSetFileName(const std::string& name) {
  return EndsWithUpper(name, ".CNF") || IsArchiveName(name);
}

// On this system "/" also begins every absolute path, so an argument that
// names something that exists is a file argument, not an option; so is one
// that names a set's file, mistyped or not, which no option word ends with.
bool IsOptionArgument(const std::string& argument) {
  if (argument[0] == '-') return true;
  if (argument[0] != '/') return false;
  if (argument.size() == 1) return true;
  return !DosExists(argument) && !IsSetFileName(argument);
}

// The row the option text begins with, searched from the last; null for none.
const OptionRow* FindOptionRow(const std::string& text) {
  for (int i = OptionRowCount - 1; i >= 0; --i)
    if (BeginsWithName(text, OptionTable[i].name)) return &OptionTable[i];
  return nullptr;
}

void ReadOneOptionsFile(const std::string& path) {
  DosFile* file = DosOpen(path, DosReadText);
  if (!file) return;
  char line[128];
  while (DosReadLine(file, line, sizeof line) > 0) {
    const char* p = line;
    for (;;) {
      while (IsBlank(*p)) ++p;
      if (*p == ';' || *p == '\n' || *p == '\0') break;
      bool option = (*p == '/' || *p == '-');
      if (option) ++p;
      const char* start = p;
      while (*p && *p != '\n' && !IsBlank(*p)) ++p;
      // A stray word is passed over; a "/?" here shows the usage and goes on.
      if (option) ApplyOption(std::string(start, p));
    }
  }
  DosClose(file);
}

std::string UserOptionsFile() {
  const char* config = DosGetEnv("XDG_CONFIG_HOME");
  if (config && *config) return std::string(config) + "/pupalo/pupalo.cfg";
  const char* home = DosGetEnv("HOME");
  if (home && *home) return std::string(home) + "/.config/pupalo/pupalo.cfg";
  return "";
}

// Beside the program: its path with the extension of its name replaced.
// Started through PATH, the program's path is found the way the shell did.
std::string OwnOptionsFile(const std::string& programPath) {
  if (programPath.empty()) return "";
  std::string path = programPath;
  if (path.find('/') == std::string::npos) {
    std::string found = DosSearchProgram(path);
    if (!found.empty()) path = found;
  }
  DosPathParts parts = DosSplitPath(path);
  if (parts.name.empty()) return "";
  return parts.directory + parts.name + ".cfg";
}


}  // namespace

void ResetStartupState() {
  DisplayMode = -1;
  EditorCommand.clear();
  PcmPlayer.clear();
  WssSetting = 255;
  ArchiverIndex = 255;
  ArchiverOptions.clear();
  NestedArchiveLimit = DefaultNestedArchiveLimit;
  UnpackLimitMb = DefaultUnpackLimitMb;
  ForgetFileArguments();
  WorkDirectoryOption.clear();
  WorkHandle = -1;
  WorkHandlePath.clear();
  BudgetPassed = false;
}

void PrintUsage() {
  ConsolePrintf(StdOut, "\nUsage: %s [options] [.cnf] [.lzh .lzh ...]\n", "PUPALO");
  for (int i = 0; i < UsageRowCount; ++i)
    if (const char* line = UsageLine(i)) ConsolePrintf(StdOut, "%s\n", line);
  for (int mode = 0; mode < 3; ++mode) {
    const DisplayModeRow& row = DisplayModeTable[mode];
    ConsolePrintf(StdOut, "    %2d: %4d x %-4d %s\n", mode, row.width, row.height, row.label);
  }
}

bool ApplyOption(const std::string& text) {
  const OptionRow* row = FindOptionRow(text);
  if (!row) return true;
  size_t at = std::char_traits<char>::length(row->name);
  if (at < text.size() && text[at] == '=') ++at;
  ApplyRow(*row, text.substr(at));
  if (row->action == FkissLevelWord && !SetSupportedLevel(Word(text.substr(at), 8))) {
    ConsoleWrite(StdErr, "Bad FKiSS level\n");
    StopStatus = 1;
    return false;
  }
  if (row->action == ShowUsage) {
    PrintUsage();
    return false;
  }
  return true;
}

void ReadOptionsFile(const std::string& programPath) {
  std::string user = UserOptionsFile();
  if (!user.empty()) ReadOneOptionsFile(user);
  std::string own = OwnOptionsFile(programPath);
  if (!own.empty()) ReadOneOptionsFile(own);
}

bool ReadCommandLine(int argc, char** argv) {
  CnfName.clear();
  CnfDirectory.clear();
  SetDirectory.clear();
  WorkDirectory.clear();
  ForgetFileArguments();
  ReadOptionsFile(argc > 0 && argv[0] ? argv[0] : "");

  // Every option is in force before the first file argument is handled,
  // wherever it stands on the line.
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.empty() || !IsOptionArgument(argument)) continue;
    // Unlike in the options file, a word typed here that is no option is
    // most likely a mistyped one or a path that is not there.
    std::string text = argument.substr(1);
    if (argument == "--help") {
      PrintUsage();
      return false;
    }
    if (!text.empty() && !FindOptionRow(text)) {
      bool path = argument[0] == '/' && text.find('/') != std::string::npos;
      ConsolePrintf(StdErr, "%s: %s\n", path ? "No such file, nor an option" : "Unknown option",
                    argument.c_str());
    }
    if (!ApplyOption(text)) return false;
  }
  WorkDirectoryOption = WorkDirectory;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.empty() || IsOptionArgument(argument)) continue;
    // An archive that is not there would only make the archiver complain
    // and leave an empty set behind.
    if (IsArchiveName(argument) && !DosExists(argument)) {
      ConsolePrintf(StdErr, "Can't open %s\n", argument.c_str());
      StopStatus = 1;
      return false;
    }
    if (IsArchiveName(argument)) ArchiveArguments.push_back(argument);
    if (AddFileArgument(argument) != FileArgumentTaken) {
      StopStatus = 1;
      return false;
    }
  }
  if (CnfDirectory == SetDirectory) CnfDirectory.clear();
  if (ArchiveMode) UnpackNestedArchives();
  std::string name, extension;
  LocateCnf(name, extension);
  // Nothing found leaves CnfName empty, for the main sequence to report.
  CnfName = name.empty() ? "" : name + extension;
  return true;
}

std::string CnfSearchPlace() {
  if (!ArchiveArguments.empty()) {
    std::string names;
    for (const std::string& archive : ArchiveArguments) names += (names.empty() ? "" : ", ") + archive;
    return names;
  }
  return SetDirectory.empty() ? DosCurrentDirectory() + "/" : SetDirectory;
}

bool IsSetFile(const std::string& name) { return IsSetFileName(name); }

int LocateSetFile(const std::string& path, std::string& problem) {
  const std::string directory = SetDirectory, cnf = CnfName, cnfDirectory = CnfDirectory,
                    work = WorkDirectory, names = ArchiveNames;
  const bool archived = ArchiveMode;
  const std::vector<std::string> arguments = ArchiveArguments;
  SetDirectory.clear();
  CnfName.clear();
  CnfDirectory.clear();
  ForgetFileArguments();
  WorkDirectory = WorkDirectoryOption;
  problem.clear();
  if (IsArchiveName(path)) ArchiveArguments.push_back(path);
  const FileArgumentStatus status = AddFileArgument(path);
  switch (status) {
    case FileArgumentTaken: break;
    case NoWorkDirectory: problem = "No work directory for " + path + " could be made"; break;
    case NoArchiver: problem = "No archiver (7z, lhasa, lha) is on PATH"; break;
  }
  if (problem.empty()) {
    if (CnfDirectory == SetDirectory) CnfDirectory.clear();
    if (ArchiveMode) UnpackNestedArchives();
    std::string name, extension;
    LocateCnf(name, extension);
    CnfName = name.empty() ? "" : name + extension;
    if (CnfName.empty()) problem = "No CNF file in " + CnfSearchPlace();
  }
  if (problem.empty()) return 0;
  // The set shown stays, and a work directory made for nothing goes.
  if (ArchiveMode && status != NoWorkDirectory && WorkDirectory != work) RemoveTree(WorkDirectory);
  SetDirectory = directory;
  CnfName = cnf;
  CnfDirectory = cnfDirectory;
  WorkDirectory = work;
  ArchiveNames = names;
  ArchiveMode = archived;
  ArchiveArguments = arguments;
  return 1;
}
