// DOS services on Linux: files in DOS text or binary mode, names looked up
// without regard to case, wild-card searches in a fixed order, directories,
// the environment, and child programs.
//
// Paths use "/". A drive prefix ("C:") is dropped; a backslash is a
// directory separator. Every name the program opens or searches for is
// matched without regard to case: an exact match wins, otherwise the first
// match in directory order (names sorted byte-wise with case folded).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum DosOpenMode { DosReadText, DosReadBinary, DosWriteText, DosWriteBinary };

struct DosFile;

// Opens a file; nullptr when it cannot be opened. Text mode turns CR LF into
// LF and ends the file at a Ctrl-Z (1Ah); writing text writes LF as it is.
DosFile* DosOpen(const std::string& path, DosOpenMode mode);
void DosClose(DosFile* file);

// Reads one line as fgets does: at most size - 1 characters, stopping after
// a line feed, NUL-terminated. Returns the number of characters stored; 0 at
// the end of the file.
int DosReadLine(DosFile* file, char* buffer, int size);
size_t DosRead(DosFile* file, void* buffer, size_t count);
size_t DosWrite(DosFile* file, const void* data, size_t count);
int DosWriteString(DosFile* file, const char* text);
bool DosSeek(DosFile* file, long offset);       // from the start
long DosTell(DosFile* file);
bool DosAtEnd(DosFile* file);
// True after any read or write error on the file (a full disk, say).
bool DosFailed(DosFile* file);
// Writes buffered data through to the disk; false on failure.
bool DosCommit(DosFile* file);

// The host path that a DOS-style name resolves to (case-insensitive lookup
// of each component). A name that does not exist resolves to its path with
// the existing directories found and the rest as written.
std::string DosHostPath(const std::string& name);

bool DosFileExists(const std::string& path);        // an ordinary file
bool DosDirectoryExists(const std::string& path);
bool DosExists(const std::string& path);            // file or directory

struct DosDirEntry {
  std::string name;  // as the directory holds it
  bool directory = false;
};
// Every entry matching the pattern (directory part plus wild-card name, DOS
// rules: * any run, ? one character, *.* every name), in directory order.
// "." and ".." are returned only when directories are asked for.
std::vector<DosDirEntry> DosFindFiles(const std::string& pattern, bool directoriesToo);
bool DosMatchName(const std::string& pattern, const std::string& name);
// Two names equal but for the case of their ASCII letters, as lookups compare them.
bool DosSameName(const std::string& a, const std::string& b);

// Split as DOS does: drive ("C:" or empty), directory (ending in "/" or
// empty), name, extension (with its dot, or empty).
struct DosPathParts {
  std::string drive, directory, name, extension;
  bool hasWildcards = false;
};
DosPathParts DosSplitPath(const std::string& path);

int DosMakeDirectory(const std::string& path);      // mode 0700; 0 on success
int DosRemoveDirectory(const std::string& path);    // 0 on success
int DosDeleteFile(const std::string& path);         // 0 on success; never follows a link
int DosRename(const std::string& from, const std::string& to);  // atomic; 0 on success
int DosChangeDirectory(const std::string& path);    // 0 on success
std::string DosCurrentDirectory();                  // absolute, without a trailing "/" (but "/")
bool DosIsSymbolicLink(const std::string& path);
// Creates `name` (one path component) in `directory` and writes the bytes;
// never follows a link and never replaces anything that exists. 0 on success.
int DosWriteNewFile(const std::string& directory, const std::string& name, const void* data,
                    size_t count);

// The environment; nullptr when the variable is not set.
const char* DosGetEnv(const char* name);

// Child programs. The command interpreter is $COMSPEC when set, else /bin/sh.
std::string DosCommandInterpreter();
// Quotes a piece of text for the command interpreter.
std::string DosShellQuote(const std::string& text);
// Looks for an executable file in the current directory, then in each PATH
// directory, matching the name without regard to case. "" when not found.
std::string DosSearchProgram(const std::string& name);
// Runs the command line through the command interpreter (as one argument
// after -c). The child's exit status, or -1 when it could not be started.
int DosRunShell(const std::string& commandLine);
// Runs a program with an argument vector (argv[0] included), searched along
// PATH when the path has no "/". Exit status, or -1.
int DosRunProgram(const std::string& path, const std::vector<std::string>& argv);

// At-exit work: runs at the normal end and also when the program is ended
// by SIGTERM or SIGHUP. Handlers run in reverse order of registration.
void DosAtExit(void (*handler)());
