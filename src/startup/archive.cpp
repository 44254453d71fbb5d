// Archives: the work directory they are unpacked into, the outside archiver
// that unpacks them, archives inside archives, and the removal of it all
// when the program ends.
//
// Everything an archive brings is a name inside the work directory and is
// handled through the directory's handle, never as part of a path: a member
// named "..\..\x" is one odd name there, renamed to its last part before
// anything else looks at it.
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata.h"
#include "startup/startup_internal.h"

// Every row unpacks flat into the work directory and overwrites without a
// question; members named with ".." or an absolute path land there too.
const ArchiverRow ArchiverTable[ArchiverRowCount] = {
    {"7z", "bd"},
    {"lhasa", "qfi"},
    {"lha", "qfi"},
};

namespace {

std::string TemporaryPrefix() {
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    const char* value = DosGetEnv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

// NoWorkDirectory when the directory cannot be made (the message is printed).
// A name that is in use (a live viewer's, another user's, a link) is passed
// over; a directory this user's dead viewer left behind is taken over.
FileArgumentStatus MakeWorkDirectory() {
  std::string prefix = WorkDirectory.empty() ? TemporaryPrefix() : WorkDirectory;
  // Removal at exit must not depend on where the current directory is then.
  if (prefix[0] != '/') prefix = DosCurrentDirectory() + "/" + prefix;
  if (prefix.back() != '/') prefix += '/';
  std::string path;
  int handle = DosWorkInUse;
  for (char last = '0'; last <= '9' && handle == DosWorkInUse; ++last) {
    path = prefix + "ZAROVE$" + last;
    handle = DosHoldWorkDirectory(path);
  }
  WorkDirectory = path;
  if (handle < 0) {
    ConsolePrintf(StdErr, "%s'%s'", Message(MsgTemporaryDirectory), path.c_str());
    return NoWorkDirectory;
  }
  WorkHandle = handle;
  WorkHandlePath = path;
  BudgetPassed = false;
  return FileArgumentTaken;
}

int WorkHandleNow() {
  if (WorkHandle < 0 || WorkHandlePath != WorkDirectory) {
    WorkHandle = DosOpenWorkDirectory(WorkDirectory);
    WorkHandlePath = WorkDirectory;
  }
  return WorkHandle;
}

// NoArchiver when no archiver is on PATH (the message is printed).
FileArgumentStatus ChooseArchiver() {
  if (ArchiverIndex < ArchiverRowCount) return FileArgumentTaken;
  for (int row = 0; row < ArchiverRowCount; ++row) {
    if (!DosSearchProgram(ArchiverTable[row].program).empty()) {
      ArchiverIndex = uint8_t(row);
      return FileArgumentTaken;
    }
  }
  ConsoleWrite(StdErr, Message(MsgNoArchiver));
  return NoArchiver;
}

// After every run of the archiver. A member that unpacks as a symbolic link
// could make a later read or the saving of the CNF reach outside the set:
// it goes. A member named with DOS separators ("KISS\BODY.CEL", or one
// climbing out with "..\") keeps its last part; one with no usable last part
// goes too.
void TidyWorkDirectory(int handle) {
  for (const DosWorkEntry& entry : DosListWork(handle)) {
    if (entry.kind == DosEntryLink) {
      DosDeleteInWork(handle, entry.name);
      continue;
    }
    size_t cut = entry.name.rfind('\\');
    if (cut == std::string::npos) continue;
    std::string last = entry.name.substr(cut + 1);
    if (last.empty() || last == "." || last == ".." ||
        DosRenameInWork(handle, entry.name, last) != 0)
      DosDeleteInWork(handle, entry.name);
  }
}

bool WithinUnpackBudget() {
  return DosWorkBytes(WorkHandle) <= (unsigned long long)UnpackLimitMb << 20;
}

// A name beginning with "-" or "@" would be read as a switch or a list file.
std::string PlainArgument(const std::string& path) {
  if (!path.empty() && (path[0] == '-' || path[0] == '@')) return "./" + path;
  return path;
}

}  // namespace

bool IsArchiveName(const std::string& name) {
  return EndsWithUpper(name, ".LZH") || EndsWithUpper(name, ".ZIP");
}

std::string ArchiverCommandLine(const std::string& archive) {
  int row = ArchiverIndex < ArchiverRowCount ? ArchiverIndex : 0;
  const ArchiverRow& archiver = ArchiverTable[row];
  std::string options = ArchiverOptions.empty() ? archiver.defaultOptions : ArchiverOptions;
  std::string target = DosShellQuote(PlainArgument(DosHostPath(archive)));
  std::string program = archiver.program;
  if (row == 0)
    return program + " e -y " + DosShellQuote("-o" + WorkDirectory) + " " +
           DosShellQuote("-" + options) + " " + target;
  return program + " " + DosShellQuote("e" + options + "w=" + WorkDirectory) + " " + target;
}

// The archiver is watched while it runs: one that writes more than the
// budget allows is stopped, and what it wrote until then stays.
int RunArchiver(const std::string& archive) {
  if (BudgetPassed) return -1;
  std::string line = ArchiverCommandLine(archive);
  ConsolePrintf(StdOut, ">%s\n", line.c_str());
  int handle = WorkHandleNow();
  // The archiver's banner and list of members are its own business; when it
  // fails, the last of what it said goes with our message.
  std::string said;
  int result = DosRunHelper(line, handle >= 0 ? WithinUnpackBudget : nullptr, &said);
  if (handle >= 0) TidyWorkDirectory(handle);
  RecoverDirectoryMembers(archive);
  if (result == DosHelperStopped) {
    BudgetPassed = true;
    ConsolePrintf(StdErr,
                  "The archives unpack to more than %d MB: unpacking stopped, and what was "
                  "unpacked is used (/unpack=<MB> allows more).\n",
                  UnpackLimitMb);
  } else if (result != 0) {
    ConsolePrintf(StdErr, "%s could not unpack %s (status %d)%s%s\n",
                  ArchiverTable[ArchiverIndex < ArchiverRowCount ? ArchiverIndex : 0].program,
                  archive.c_str(), result, said.empty() ? "." : ":\n", said.c_str());
  }
  return result;
}

FileArgumentStatus AddFileArgument(const std::string& argument) {
  if (argument.empty()) return FileArgumentTaken;
  if (DosDirectoryExists(argument)) {
    // A directory names the set as a CNF without a name would.
    if (SetDirectory.empty()) SetDirectory = argument.back() == '/' ? argument : argument + "/";
    CnfName.clear();
    CnfDirectory.clear();
    return FileArgumentTaken;
  }
  DosPathParts parts = DosSplitPath(argument);
  if (!IsArchiveName(argument)) {
    if (SetDirectory.empty()) SetDirectory = parts.directory;
    CnfName = parts.name + parts.extension;
    // A CNF that exists where a path of its own says (a dressing saved from
    // an archive) is read from there, whatever the set directory becomes.
    CnfDirectory = !parts.directory.empty() && DosFileExists(argument) ? parts.directory : "";
    return FileArgumentTaken;
  }
  if (!ArchiveMode) {
    ArchiveMode = true;
    if (MakeWorkDirectory() != FileArgumentTaken) return NoWorkDirectory;
    if (ChooseArchiver() != FileArgumentTaken) return NoArchiver;
  }
  RunArchiver(argument);
  ArchiveNames += (ArchiveNames.empty() ? "" : ", ") + parts.name + parts.extension;
  SetDirectory = WorkDirectory + "/";
  return FileArgumentTaken;
}

void UnpackNestedArchives() {
  int handle = WorkHandleNow();
  if (handle < 0) return;
  TidyWorkDirectory(handle);
  // An archive that cannot be deleted stays in the directory; remembering
  // what was unpacked keeps it from being unpacked for ever.
  std::vector<std::string> unpacked;
  while (!BudgetPassed) {
    std::string next;
    for (const DosWorkEntry& entry : DosListWork(handle)) {
      if (entry.kind != DosEntryFile || !IsArchiveName(entry.name)) continue;
      bool seen = false;
      for (const std::string& name : unpacked) seen = seen || name == entry.name;
      if (!seen) {
        next = entry.name;
        break;
      }
    }
    if (next.empty()) return;
    if (int(unpacked.size()) >= NestedArchiveLimit) {
      BudgetPassed = true;
      ConsolePrintf(StdErr,
                    "More than %d archives inside the archives: the others stay packed, and "
                    "what was unpacked is used (/nest=<count> allows more).\n",
                    NestedArchiveLimit);
      return;
    }
    unpacked.push_back(next);
    RunArchiver(WorkDirectory + "/" + next);
    DosDeleteInWork(handle, next);
  }
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  std::string dir = path;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir == "/") return;
  if (dir == WorkHandlePath) WorkHandle = -1;
  DosRemoveTree(dir);
}
