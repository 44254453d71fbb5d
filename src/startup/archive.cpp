// Archives: the work directory they are unpacked into, the outside archiver
// that unpacks them, archives inside archives, and the removal of it all
// when the program ends.
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata.h"
#include "startup/startup.h"
#include "setdata/names.h"

// Every row unpacks flat into the work directory and overwrites without a
// question; members named with ".." or an absolute path land there too.
const ArchiverRow ArchiverTable[ArchiverRowCount] = {
    {"7z", "bd"},
    {"lhasa", "qfi"},
    {"lha", "qfi"},
};

namespace {

// More than one only in a test program, which makes one per test.
std::vector<std::string> CreatedWorkDirectories;

void RemoveWorkDirectories() {
  for (const std::string& path : CreatedWorkDirectories) RemoveTree(path);
  CreatedWorkDirectories.clear();
}


std::string TemporaryPrefix() {
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    const char* value = DosGetEnv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

// Returns 0, or 1 when the directory cannot be made (the message is printed).
int MakeWorkDirectory() {
  std::string path = WorkDirectory.empty() ? TemporaryPrefix() : WorkDirectory;
  // Removal at exit must not depend on where the current directory is then.
  if (path[0] != '/') path = DosCurrentDirectory() + "/" + path;
  if (path.back() != '/') path += '/';
  path += "ZAROVE$0";
  for (int raise = 0; raise < 9 && DosExists(path); ++raise) ++path.back();
  WorkDirectory = path;
  // Making the directory fails on any name that exists, a link included, so
  // nobody else's directory is ever taken for ours.
  if (DosMakeDirectory(path) != 0) {
    ConsolePrintf(StdErr, "%s'%s'", Sjis("テンポラリディレクトリの作成に失敗しました。\t"), path.c_str());
    return 1;
  }
  static bool removalArranged = false;
  if (!removalArranged) {
    removalArranged = true;
    DosAtExit(RemoveWorkDirectories);
  }
  CreatedWorkDirectories.push_back(path);
  return 0;
}

// Returns 0, or 2 when no archiver is on PATH (the message is printed).
int ChooseArchiver() {
  if (ArchiverIndex < ArchiverRowCount) return 0;
  for (int row = 0; row < ArchiverRowCount; ++row) {
    if (!DosSearchProgram(ArchiverTable[row].program).empty()) {
      ArchiverIndex = uint8_t(row);
      return 0;
    }
  }
  ConsoleWrite(StdErr, Sjis("7z,lhasa,lha のどれかにパスを通して下さい。"));
  return 2;
}

// Archives come from the internet: a member that unpacks as a symbolic link
// could make a later read or the saving of the CNF reach outside the set.
void DropSymbolicLinks() {
  for (const DosDirEntry& entry : DosFindFiles(WorkDirectory + "/*.*", false)) {
    std::string path = WorkDirectory + "/" + entry.name;
    if (DosIsSymbolicLink(path)) DosDeleteFile(path);
  }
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

int RunArchiver(const std::string& archive) {
  std::string line = ArchiverCommandLine(archive);
  ConsolePrintf(StdOut, ">%s\n", line.c_str());
  int result = DosRunShell(line);
  DropSymbolicLinks();
  return result;
}

int AddFileArgument(const std::string& argument) {
  if (argument.empty()) return 0;
  if (DosDirectoryExists(argument)) {
    // A directory names the set as a CNF without a name would.
    if (SetDirectory.empty()) SetDirectory = argument.back() == '/' ? argument : argument + "/";
    CnfName.clear();
    CnfDirectory.clear();
    return 0;
  }
  DosPathParts parts = DosSplitPath(argument);
  if (!IsArchiveName(argument)) {
    if (SetDirectory.empty()) SetDirectory = parts.directory;
    CnfName = parts.name + parts.extension;
    // A CNF that exists where a path of its own says (a dressing saved from
    // an archive) is read from there, whatever the set directory becomes.
    CnfDirectory = !parts.directory.empty() && DosFileExists(argument) ? parts.directory : "";
    return 0;
  }
  if (!ArchiveMode) {
    ArchiveMode = true;
    if (MakeWorkDirectory() != 0) return 1;
    if (ChooseArchiver() != 0) return 2;
  }
  RunArchiver(argument);
  ArchiveNames += (ArchiveNames.empty() ? "" : ", ") + parts.name + parts.extension;
  SetDirectory = WorkDirectory + "/";
  return 0;
}

void UnpackNestedArchives() {
  // An archive that cannot be deleted stays in the directory; remembering
  // what was unpacked keeps it from being unpacked for ever.
  std::vector<std::string> unpacked;
  for (;;) {
    std::string next;
    for (const DosDirEntry& entry : DosFindFiles(WorkDirectory + "/*.*", false)) {
      if (!IsArchiveName(entry.name)) continue;
      bool seen = false;
      for (const std::string& name : unpacked) seen = seen || name == entry.name;
      if (!seen) {
        next = entry.name;
        break;
      }
    }
    if (next.empty()) return;
    unpacked.push_back(next);
    std::string path = WorkDirectory + "/" + next;
    RunArchiver(path);
    DosDeleteFile(path);
  }
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  std::string dir = path;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir == "/") return;
  // A link is removed itself; what it points to is not ours.
  if (DosIsSymbolicLink(dir)) {
    DosDeleteFile(dir);
    return;
  }
  for (const DosDirEntry& entry : DosFindFiles(dir + "/*.*", true)) {
    if (entry.name == "." || entry.name == "..") continue;
    std::string full = dir + "/" + entry.name;
    if (entry.directory && !DosIsSymbolicLink(full))
      RemoveTree(full);
    else
      DosDeleteFile(full);
  }
  if (DosRemoveDirectory(dir) != 0) {
    DosChangeDirectory(dir + "/..");
    DosRemoveDirectory(dir);
  }
}
