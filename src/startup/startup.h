// Start-up and command line: what the other subsystems call.
#pragma once
#include <string>

// The main sequence; its result is the exit status.
int MainSequence(int argc, char** argv);
// The same sequence for tests, from the point where the command line has
// been read: the set is `directory` (empty or ending in "/") and `cnfName`.
int MainSequenceOnSet(const std::string& directory, const std::string& cnfName);

bool ReadCommandLine(int argc, char** argv);     // false = stop
bool ApplyOption(const std::string& text);       // false = stop
void ReadOptionsFile(const std::string& programPath);
int AddFileArgument(const std::string& argument);  // 0, 1 no work directory, 2 no archiver
void UnpackNestedArchives();
void LocateCnf(std::string& name, std::string& extension);
int RunArchiver(const std::string& archive);
void RemoveTree(const std::string& path);

// What the main sequence returns when ReadCommandLine says stop: 0 after the
// usage text, 1 when an archive, the work directory or an archiver was
// missing.
extern int StopStatus;

// Where ReadCommandLine looked for the CNF, as the user named it: the
// archives, else the set directory, else the current directory.
std::string CnfSearchPlace();

// Prints the usage text to standard output.
void PrintUsage();

// The archivers, in the order of the search and of option A.
struct ArchiverRow {
  const char* program;         // looked for along PATH
  const char* defaultOptions;  // used while ArchiverOptions is empty
};
constexpr int ArchiverRowCount = 3;
extern const ArchiverRow ArchiverTable[ArchiverRowCount];

// The shell command line that unpacks one archive into WorkDirectory with
// the archiver of ArchiverIndex; every outside piece is quoted.
std::string ArchiverCommandLine(const std::string& archive);
// True for names ending in ".LZH" or ".ZIP" in any case.
bool IsArchiveName(const std::string& name);
