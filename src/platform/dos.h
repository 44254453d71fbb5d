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

enum DosOpenMode { DosReadText,
                   DosReadBinary,
                   DosWriteText,
                   DosWriteBinary };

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
bool DosSeek(DosFile* file, long offset);  // from the start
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

bool DosFileExists(const std::string& path);  // an ordinary file
bool DosDirectoryExists(const std::string& path);
bool DosExists(const std::string& path);  // file or directory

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

int DosMakeDirectory(const std::string& path);                  // mode 0700; 0 on success
int DosRemoveDirectory(const std::string& path);                // 0 on success
int DosDeleteFile(const std::string& path);                     // 0 on success; never follows a link
int DosRename(const std::string& from, const std::string& to);  // atomic; 0 on success
int DosChangeDirectory(const std::string& path);                // 0 on success
std::string DosCurrentDirectory();                              // absolute, without a trailing "/" (but "/")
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
// While a child of these three runs, the terminal's Ctrl-C and quit keys
// are the child's alone.
int DosRunShell(const std::string& commandLine);
// Runs a program with an argument vector (argv[0] included), searched along
// PATH when the path has no "/". Exit status, or -1.
int DosRunProgram(const std::string& path, const std::vector<std::string>& argv);
// Runs a batch file as a script of the command interpreter, with `words` as
// its arguments, none of them read by the interpreter as commands. A file
// with DOS line ends runs from a private copy with LF line ends, as DOS
// would have read it. Exit status, or -1.
int DosRunBatch(const std::string& path, const std::vector<std::string>& words);
// Runs one command (a program and its arguments, quoted for the shell)
// through the command interpreter for the program's own use, such as
// unpacking an archive. Every signal that ends the program ends this child
// first and waits for it, and Ctrl-C ends both. `keepGoing`, when given, is
// asked every few milliseconds while the child runs; when it says false the
// child is ended and DosHelperStopped returned. Else the exit status, or -1.
// With `lastLines`, what the child prints (both streams) is kept from the
// terminal, and its last HelperLastLines lines are put there.
constexpr int DosHelperStopped = -2;
constexpr int HelperLastLines = 6;
int DosRunHelper(const std::string& commandLine, bool (*keepGoing)(),
                 std::string* lastLines = nullptr);

// ---------------------------------------------------------------- saving
// The file a name ends at after every symbolic link on the way, as an
// absolute host path; "" when there is no such file.
std::string DosResolveLinks(const std::string& path);
// The permission bits of a file (links followed), or -1 when there is none.
int DosFileMode(const std::string& path);
// False for a file that the user may not write: one the system refuses, and
// one without any write permission (which the superuser could still write).
bool DosMayWrite(const std::string& path);
// A new file that is written in full before it takes the place of another:
// made in the directory of `target` under a name of its own (created with
// O_CREAT|O_EXCL|O_NOFOLLOW, so never an existing file and never through a
// link), with permission bits `mode` (-1: as a new file gets them), open for
// binary writing. nullptr when it cannot be made.
struct DosStagedFile {
  std::string path;  // host path of the new file
  unsigned long long device = 0, inode = 0;
};
DosFile* DosCreateStaged(const std::string& target, int mode, DosStagedFile& staged);
// Renames the staged file onto `target`, but only while its name still holds
// the file that DosCreateStaged made. 0 on success.
int DosPutStaged(const DosStagedFile& staged, const std::string& target);
// Deletes the staged file, if its name still holds the one made.
void DosDiscardStaged(const DosStagedFile& staged);

// ------------------------------------------------------ the work directory
// A directory the program holds for itself (the archives' work directory).
// It is opened once, and everything done in it afterwards goes through that
// handle: every name found in it is one name inside it, never read as a path
// (a "\" or ".." in it is just a character). While the program lives the
// directory is locked (flock on the directory itself), so that another
// instance can tell it from one left behind. It is removed with everything
// in it when the program ends: at the normal end, and also on every signal
// whose default action ends the process (the archiver running then is ended
// and waited for first).
//
// Makes `path` (mode 0700), or takes over a directory of that name that this
// user left behind: one whose lock can be taken and that nobody changed for
// a minute, emptied. Returns a handle (>= 0); DosWorkInUse when the name is
// someone else's (a live owner, another user, not a directory, a link),
// untouched; DosWorkFailed when it can be neither made nor taken.
constexpr int DosWorkInUse = -1;
constexpr int DosWorkFailed = -2;
int DosHoldWorkDirectory(const std::string& path);
// Opens a directory that exists to work in through a handle as above,
// without holding it: it is neither locked nor removed at the end.
int DosOpenWorkDirectory(const std::string& path);
enum DosEntryKind { DosEntryFile,
                    DosEntryDirectory,
                    DosEntryLink,
                    DosEntryOther };
struct DosWorkEntry {
  std::string name;  // as the directory holds it
  DosEntryKind kind = DosEntryOther;
  unsigned long long bytes = 0;
};
// Every entry but "." and "..", in directory order; links are not followed.
std::vector<DosWorkEntry> DosListWork(int handle);
// Deletes one entry: a file or a link itself, a directory with everything in
// it. 0 on success.
int DosDeleteInWork(int handle, const std::string& name);
// Renames one entry to another name inside the directory. 0 on success.
int DosRenameInWork(int handle, const std::string& from, const std::string& to);
// The sizes of all files in the directory and in the directories inside it.
unsigned long long DosWorkBytes(int handle);
// Removes a directory with everything in it without following any link (a
// link named is removed itself); a held directory is no longer held.
void DosRemoveTree(const std::string& path);
