// Start-up's own operations and state, for its files and its tests. The
// state, the settings of startup/settings.h included, is defined in
// options.cpp, and ResetStartupState writes its start values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "startup/startup.h"

// ------------------------------------------------------- main sequence
// The main sequence; its result is the exit status.
int MainSequence(int argc, char** argv);
// The same sequence for tests, from the point where the command line has
// been read: the set is `directory` (empty or ending in "/") and `cnfName`.
int MainSequenceOnSet(const std::string& directory, const std::string& cnfName);

// Every subsystem's state back to its start values, at the top of the main
// sequence and before each test.
void ResetAllState();
void ResetStartupState();

// ------------------------------------------------------- command line
bool ReadCommandLine(int argc, char** argv);  // false = stop
bool ApplyOption(const std::string& text);    // false = stop
void ReadOptionsFile(const std::string& programPath);
// What a file argument came to; the message of a failure is printed.
enum FileArgumentStatus : int { FileArgumentTaken = 0,
                                NoWorkDirectory = 1,
                                NoArchiver = 2 };
FileArgumentStatus AddFileArgument(const std::string& argument);
void UnpackNestedArchives();
void LocateCnf(std::string& name, std::string& extension);
int RunArchiver(const std::string& archive);

// What the main sequence returns when ReadCommandLine says stop: 0 after the
// usage text, 1 when an archive, the work directory or an archiver was
// missing.
extern int StopStatus;

// Where ReadCommandLine looked for the CNF, as the user named it: the
// archives, else the set directory, else the current directory.
std::string CnfSearchPlace();
// The archives named on the command line, for saying where no CNF was found.
extern std::vector<std::string> ArchiveArguments;

// The work directory option (/w) as given; WorkDirectory becomes the one made.
extern std::string WorkDirectoryOption;

// Prints the usage text to standard output.
void PrintUsage();

// ---------------------------------------------- options only start-up reads
extern uint8_t ArchiverIndex;        // option A: 0 to 2, 255 = search
extern std::string ArchiverOptions;  // option O; empty = the archiver's default
// What unpacking may cost at most (options NEST and UNPACK): archives found
// inside the archives, and the megabytes written into the work directory in
// all.
constexpr int DefaultNestedArchiveLimit = 256;
constexpr int DefaultUnpackLimitMb = 1024;
extern int NestedArchiveLimit;
extern int UnpackLimitMb;

// ------------------------------------------------------------- archives
// The archivers, in the order of the search and of option A.
struct ArchiverRow {
  const char* program;         // looked for along PATH
  const char* defaultOptions;  // used while ArchiverOptions is empty
};
constexpr int ArchiverRowCount = 3;
extern const ArchiverRow ArchiverTable[ArchiverRowCount];

// The work directory's handle, and the path it was opened for: a test may
// name another work directory without making it.
extern int WorkHandle;
extern std::string WorkHandlePath;
// Once a budget is passed nothing more is unpacked.
extern bool BudgetPassed;

// The shell command line that unpacks one archive into WorkDirectory with
// the archiver of ArchiverIndex; every outside piece is quoted.
std::string ArchiverCommandLine(const std::string& archive);
// True for names ending in ".LZH" or ".ZIP" in any case.
bool IsArchiveName(const std::string& name);

// One member of an LZH archive as its header describes it: the name as
// stored, and where its bytes lie (clipped to what the archive holds).
struct LzhMember {
  std::string name;
  size_t dataOffset = 0;
  size_t dataBytes = 0;
  bool directoryMethod = false;  // stored with "-lhd-"
};
// The headers of levels 0, 1 and 2, from the start until the end mark or
// the first header that does not fit.
std::vector<LzhMember> WalkLzhHeaders(const uint8_t* bytes, size_t size);
// After unpacking: members stored as directories that carry a CNF, cel,
// palette or WAV file's bytes become those files in the work directory.
// Returns how many were written.
int RecoverDirectoryMembers(const std::string& archive);
