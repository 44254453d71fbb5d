// DOS file services over POSIX: text and binary files, case-insensitive
// names, wild-card searches in a fixed order, directories, the environment.
#include "platform/dos.h"
#include "platform/common/vm.h"
#include "platform/common/vm_devices.h"
#include "platform/common/vm_settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool SameFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

}  // namespace

// Directory order: byte-wise with case folded, ties broken by the raw bytes,
// so that "the first match" is the same on every machine.
bool VmDirectoryOrder(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

namespace {

// A DOS name as a host path: no drive, "/" as the separator.
std::string Normalise(const std::string& name) {
  std::string s = name;
  if (s.size() >= 2 && s[1] == ':' && ((s[0] | 32) >= 'a' && (s[0] | 32) <= 'z')) s.erase(0, 2);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// The names of a directory in directory order, cached while its
// modification time stays the same (a set of 2000 cels looks names up often).
// A directory changed in the last two seconds is read afresh every time,
// because file times are only as fine as the kernel's clock tick.
// Callers hold their own reference, so a listing stays valid for them while
// the cache moves on. Each name keeps the kind readdir gave it (DT_DIR,
// DT_REG, ... or DT_UNKNOWN), so that listing a set's files needs no lstat
// of each; a kind changes only with the directory's time.
struct DirectoryNames {
  std::vector<std::string> names;
  std::vector<unsigned char> kinds;
};
using NameList = std::shared_ptr<const DirectoryNames>;
// A relative key ("." above all) names another directory after a change of
// the current directory, so a listing is also tied to the directory itself.
struct Listing {
  dev_t device;
  ino_t inode;
  struct timespec mtime;
  NameList names;
};
std::map<std::string, Listing>& ListingCache() {
  static auto* cache = new std::map<std::string, Listing>;
  return *cache;
}

NameList ListDirectory(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto& cache = ListingCache();
  auto it = cache.find(dir);
  if (it != cache.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
      it->second.mtime.tv_sec == st.st_mtim.tv_sec && it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return it->second.names;
  DIR* d = opendir(dir.c_str());
  if (!d) return nullptr;
  std::vector<std::pair<std::string, unsigned char>> entries;
  while (struct dirent* e = readdir(d)) entries.emplace_back(e->d_name, e->d_type);
  closedir(d);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return VmDirectoryOrder(a.first, b.first); });
  auto names = std::make_shared<DirectoryNames>();
  names->names.reserve(entries.size());
  names->kinds.reserve(entries.size());
  for (auto& [name, kind] : entries) {
    names->names.push_back(std::move(name));
    names->kinds.push_back(kind);
  }
  if (cache.size() > 64) cache.clear();
  if (time(nullptr) - st.st_mtim.tv_sec < 2)
    cache.erase(dir);
  else
    cache[dir] = Listing{st.st_dev, st.st_ino, st.st_mtim, names};
  return names;
}

bool LstatExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Directories resolved once, with their names, for the many names opened in
// one directory (the cels of a set): the host path of the directory and
// its listing, kept until this program or a child program creates, renames
// or deletes something, or the current directory changes. A name that is
// not in the listing (made by someone else since) is looked up the long way.
struct ResolvedDirectory {
  std::string host;  // with its final '/'
  std::unordered_set<std::string> exact;
  std::unordered_map<std::string, std::string> folded;  // first in directory order
};
std::unordered_map<std::string, ResolvedDirectory>& ResolvedDirectories() {
  static auto* directories = new std::unordered_map<std::string, ResolvedDirectory>;
  return *directories;
}

std::string FoldAll(std::string s) {
  for (char& c : s) c = char(Fold(static_cast<unsigned char>(c)));
  return s;
}

std::string LongHostPath(const std::string& s);

const ResolvedDirectory* Resolved(const std::string& dir) {
  auto& directories = ResolvedDirectories();
  auto it = directories.find(dir);
  if (it != directories.end()) return &it->second;
  ResolvedDirectory d;
  d.host = dir.empty() ? "" : LongHostPath(dir);
  if (!d.host.empty() && d.host.back() != '/') d.host += '/';
  NameList names = ListDirectory(d.host.empty() ? "." : d.host);
  if (!names) return nullptr;
  for (const std::string& n : names->names) {
    d.exact.insert(n);
    d.folded.emplace(FoldAll(n), n);
  }
  if (directories.size() > 16) directories.clear();
  return &directories.emplace(dir, std::move(d)).first->second;
}

}  // namespace

void VmFilesChanged() { ResolvedDirectories().clear(); }

namespace {

// The host path of a name in a directory resolved before; empty when the
// name is not known there.
std::string QuickHostPath(const std::string& s) {
  const size_t slash = s.rfind('/');
  const std::string part = slash == std::string::npos ? s : s.substr(slash + 1);
  if (part.empty() || part == "." || part == "..") return "";
  const std::string dir = slash == std::string::npos ? "" : s.substr(0, slash + 1);
  if (dir.find("/./") != std::string::npos || dir.find("/../") != std::string::npos) return "";
  const ResolvedDirectory* d = Resolved(dir);
  if (!d) return "";
  if (d->exact.count(part)) return d->host + part;
  auto it = d->folded.find(FoldAll(part));
  return it == d->folded.end() ? "" : d->host + it->second;
}

}  // namespace

std::string DosHostPath(const std::string& name) {
  std::string s = Normalise(name);
  if (s.empty()) return s;
  std::string quick = QuickHostPath(s);
  return quick.empty() ? LongHostPath(s) : quick;
}

namespace {

// Every component looked up in turn: as it is when it exists, else the
// first name in directory order that equals it with case folded.
std::string LongHostPath(const std::string& s) {
  std::string out;
  size_t pos = 0;
  if (s[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool resolving = true;
  while (pos <= s.size()) {
    size_t slash = s.find('/', pos);
    std::string part = s.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty()) {
      std::string base = out.empty() ? "." : out;
      std::string chosen = part;
      if (resolving && part != "." && part != "..") {
        std::string exact = (out.empty() ? "" : out) + part;
        if (!LstatExists(out.empty() ? part : exact)) {
          NameList names = ListDirectory(base);
          bool found = false;
          if (names)
            for (const auto& n : names->names)
              if (SameFolded(n, part)) {
                chosen = n;
                found = true;
                break;
              }
          if (!found) resolving = false;
        }
      }
      out += chosen;
      if (slash != std::string::npos) out += '/';
    } else if (slash != std::string::npos && !out.empty() && out.back() != '/') {
      out += '/';
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return out;
}

}  // namespace

// ------------------------------------------------------------------ files

// A file read goes through its descriptor and this one buffer: a cel's
// pixels are read straight into the caller's memory, so opening and reading
// a file costs its system calls and nothing more. Small binary reads after
// the first (a palette's colours) are served from the buffer; the first
// (a header) goes straight to the caller too, since what follows a header
// is usually one large read, and bytes that went through the buffer would
// be copied twice. Writes go through stdio.
constexpr size_t SmallReadBytes = 512;
struct DosFile {
  int fd = -1;         // reading
  FILE* fp = nullptr;  // writing
  bool text = false;
  bool writing = false;
  bool failed = false;
  bool ended = false;       // a Ctrl-Z or the physical end has been reached
  bool readBefore = false;  // a small binary read has been made
  unsigned char buffer[8192];
  size_t pos = 0, len = 0;
};

namespace {

// Up to count bytes from the file, fewer only at its end or on an error.
// A read into expanded memory is left to the memory manager, which can copy
// the file into its pool without the pages being cleared first.
size_t ReadSome(DosFile* f, unsigned char* out, size_t count) {
  size_t done = VmEmsReadFile(f->fd, out, count, f->failed);
  if (f->failed) return done;
  while (done < count) {
    const ssize_t got = read(f->fd, out + done, count - done);
    if (got > 0) {
      done += size_t(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      f->failed = true;
      break;
    }
  }
  return done;
}

// Refills the read buffer; in text mode a CR at the very end of the data is
// kept back until its successor is known.
bool Refill(DosFile* f) {
  if (f->ended) return false;
  size_t keep = f->len - f->pos;
  std::memmove(f->buffer, f->buffer + f->pos, keep);
  f->pos = 0;
  f->len = keep;
  size_t got = ReadSome(f, f->buffer + keep, sizeof f->buffer - keep);
  if (got == 0) return keep > 0;
  f->len += got;
  return true;
}

// Next byte as DOS text mode delivers it, or -1 at the end.
int TextByte(DosFile* f) {
  for (;;) {
    if (f->pos >= f->len && !Refill(f)) {
      f->ended = true;
      return -1;
    }
    unsigned char c = f->buffer[f->pos];
    if (c == 0x1A) {
      f->ended = true;
      f->pos = f->len;
      return -1;
    }
    if (c == '\r') {
      if (f->pos + 1 >= f->len) {
        if (!f->ended && Refill(f) && f->pos + 1 < f->len) continue;
        f->pos++;
        return '\r';
      }
      if (f->buffer[f->pos + 1] == '\n') {
        f->pos += 2;
        return '\n';
      }
    }
    f->pos++;
    return c;
  }
}

}  // namespace

namespace {

// A descriptor of an ordinary file (or device), -1 for a directory.
int OpenForReading(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) return fd;
  close(fd);
  return -1;
}

}  // namespace

DosFile* DosOpen(const std::string& path, DosOpenMode mode) {
  std::string host = DosHostPath(path);
  if (host.empty()) return nullptr;
  const bool writing = mode == DosWriteText || mode == DosWriteBinary;
  FILE* fp = nullptr;
  int fd = -1;
  if (writing) {
    fp = std::fopen(host.c_str(), "wb");
    VmFilesChanged();
    if (!fp) return nullptr;
  } else {
    fd = OpenForReading(host);
    // A listing that no longer holds (someone else renamed or removed the
    // file): the long way finds what is there now.
    if (fd < 0) {
      VmFilesChanged();
      const std::string now = LongHostPath(Normalise(path));
      if (now != host) fd = OpenForReading(now);
    }
    if (fd < 0) return nullptr;
  }
  DosFile* f = new DosFile;
  f->fd = fd;
  f->fp = fp;
  f->text = (mode == DosReadText || mode == DosWriteText);
  f->writing = writing;
  return f;
}

void DosClose(DosFile* file) {
  if (!file) return;
  if (file->fp) std::fclose(file->fp);
  if (file->fd >= 0) close(file->fd);
  delete file;
}

int DosReadLine(DosFile* f, char* buffer, int size) {
  if (!f || size <= 0) return 0;
  int n = 0;
  while (n < size - 1) {
    int c;
    if (f->text) {
      c = TextByte(f);
    } else {
      if (f->pos >= f->len && !Refill(f)) break;
      c = f->buffer[f->pos++];
    }
    if (c < 0) break;
    buffer[n++] = char(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n;
}

size_t DosRead(DosFile* f, void* out, size_t count) {
  if (!f) return 0;
  unsigned char* dst = static_cast<unsigned char*>(out);
  size_t done = 0;
  if (f->text) {
    while (done < count) {
      int c = TextByte(f);
      if (c < 0) break;
      dst[done++] = static_cast<unsigned char>(c);
    }
    return done;
  }
  while (done < count) {
    const size_t buffered = std::min(count - done, f->len - f->pos);
    std::memcpy(dst + done, f->buffer + f->pos, buffered);
    f->pos += buffered;
    done += buffered;
    if (done == count || f->fd < 0) break;
    // Large binary reads go straight to the caller's memory.
    if (count - done >= SmallReadBytes || !f->readBefore) {
      f->readBefore = true;
      return done + ReadSome(f, dst + done, count - done);
    }
    if (!Refill(f)) break;
  }
  return done;
}

size_t DosWrite(DosFile* f, const void* data, size_t count) {
  if (!f || !f->writing) return 0;
  size_t room = count;
  if (VmDosWriteRoom >= 0 && count > size_t(VmDosWriteRoom)) room = size_t(VmDosWriteRoom);
  size_t n = std::fwrite(data, 1, room, f->fp);
  if (VmDosWriteRoom >= 0) VmDosWriteRoom -= long(n);
  if (n != count) f->failed = true;
  return n;
}

int DosWriteString(DosFile* f, const char* text) {
  size_t len = std::strlen(text);
  return DosWrite(f, text, len) == len ? 0 : -1;
}

bool DosSeek(DosFile* f, long offset) {
  if (!f) return false;
  f->pos = f->len = 0;
  f->ended = false;
  if (f->fp) {
    std::fflush(f->fp);
    return std::fseek(f->fp, offset, SEEK_SET) == 0;
  }
  return offset >= 0 && lseek(f->fd, off_t(offset), SEEK_SET) == off_t(offset);
}

long DosTell(DosFile* f) {
  if (!f) return -1;
  long at = f->fp ? std::ftell(f->fp) : long(lseek(f->fd, 0, SEEK_CUR));
  if (at < 0) return at;
  return at - long(f->len - f->pos);
}

bool DosAtEnd(DosFile* f) {
  if (!f) return true;
  if (f->pos < f->len) return false;
  if (f->ended) return true;
  if (!Refill(f)) {
    f->ended = true;
    return true;
  }
  return f->text && f->buffer[f->pos] == 0x1A;
}

bool DosFailed(DosFile* f) { return !f || f->failed || (f->fp && std::ferror(f->fp)); }

bool DosCommit(DosFile* f) {
  if (!f) return false;
  if (f->fp && std::fflush(f->fp) != 0) f->failed = true;
  if (fsync(f->fp ? fileno(f->fp) : f->fd) != 0 && errno != EINVAL) f->failed = true;
  return !f->failed;
}

// ----------------------------------------------------------- directories

bool DosFileExists(const std::string& path) {
  struct stat st;
  return stat(DosHostPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DosDirectoryExists(const std::string& path) {
  struct stat st;
  std::string host = DosHostPath(path);
  if (host.empty()) host = ".";
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DosExists(const std::string& path) {
  std::string host = DosHostPath(path);
  return !host.empty() && LstatExists(host);
}

bool DosIsSymbolicLink(const std::string& path) {
  struct stat st;
  return lstat(DosHostPath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool DosSameName(const std::string& a, const std::string& b) { return SameFolded(a, b); }

bool DosMatchName(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative wild-card match with backtracking to the last "*".
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "NAME.*" also matches a name without any dot, as on DOS.
  if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
  return p == pattern.size();
}

std::vector<DosDirEntry> DosFindFiles(const std::string& pattern, bool directoriesToo) {
  std::vector<DosDirEntry> result;
  std::string s = Normalise(pattern);
  size_t slash = s.rfind('/');
  std::string dir = slash == std::string::npos ? "" : s.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? s : s.substr(slash + 1);
  std::string host = dir.empty() ? "." : DosHostPath(dir);
  if (host.empty()) host = ".";
  NameList names = ListDirectory(host);
  if (!names) return result;
  std::string prefix = (host == "." && dir.empty()) ? "" : (host.back() == '/' ? host : host + "/");
  for (size_t i = 0; i < names->names.size(); ++i) {
    const std::string& n = names->names[i];
    bool dots = (n == "." || n == "..");
    if (dots && !directoriesToo) continue;
    if (!DosMatchName(mask, n)) continue;
    bool isDir = names->kinds[i] == DT_DIR;
    if (names->kinds[i] == DT_UNKNOWN) {
      struct stat st;
      if (lstat((prefix + n).c_str(), &st) != 0) continue;
      isDir = S_ISDIR(st.st_mode);
    }
    if (isDir && !directoriesToo) continue;
    result.push_back({n, isDir});
  }
  return result;
}

DosPathParts DosSplitPath(const std::string& path) {
  DosPathParts parts;
  std::string s = path;
  if (s.size() >= 2 && s[1] == ':') {
    parts.drive = s.substr(0, 2);
    s.erase(0, 2);
  }
  std::replace(s.begin(), s.end(), '\\', '/');
  size_t slash = s.rfind('/');
  if (slash != std::string::npos) {
    parts.directory = s.substr(0, slash + 1);
    s.erase(0, slash + 1);
  }
  size_t dot = s.rfind('.');
  if (s == "." || s == "..") dot = std::string::npos;
  if (dot != std::string::npos) {
    parts.name = s.substr(0, dot);
    parts.extension = s.substr(dot);
  } else {
    parts.name = s;
  }
  parts.hasWildcards = s.find_first_of("*?") != std::string::npos;
  return parts;
}

int DosMakeDirectory(const std::string& path) {
  const int status = mkdir(DosHostPath(path).c_str(), 0700) == 0 ? 0 : -1;
  VmFilesChanged();
  return status;
}

int DosRemoveDirectory(const std::string& path) {
  const int status = rmdir(DosHostPath(path).c_str()) == 0 ? 0 : -1;
  VmFilesChanged();
  return status;
}

int DosDeleteFile(const std::string& path) {
  const int status = unlink(DosHostPath(path).c_str()) == 0 ? 0 : -1;
  VmFilesChanged();
  return status;
}

int DosRename(const std::string& from, const std::string& to) {
  std::string target = DosHostPath(to);
  const int status = std::rename(DosHostPath(from).c_str(), target.c_str()) == 0 ? 0 : -1;
  VmFilesChanged();
  return status;
}

int DosChangeDirectory(const std::string& path) {
  std::string host = DosHostPath(path);
  if (host.empty()) return -1;
  const int status = chdir(host.c_str()) == 0 ? 0 : -1;
  VmFilesChanged();
  return status;
}

std::string DosCurrentDirectory() {
  std::vector<char> buf(4096);
  if (!getcwd(buf.data(), buf.size())) return ".";
  return buf.data();
}

const char* DosGetEnv(const char* name) { return std::getenv(name); }

// ---------------------------------------------------------------- saving

std::string DosResolveLinks(const std::string& path) {
  std::string host = DosHostPath(path);
  if (host.empty()) return "";
  char* real = realpath(host.c_str(), nullptr);
  if (!real) return "";
  std::string resolved = real;
  std::free(real);
  return resolved;
}

int DosFileMode(const std::string& path) {
  struct stat st;
  if (stat(DosHostPath(path).c_str(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

bool DosMayWrite(const std::string& path) {
  std::string host = DosHostPath(path);
  struct stat st;
  return stat(host.c_str(), &st) == 0 && (st.st_mode & 0222) != 0 &&
         access(host.c_str(), W_OK) == 0;
}

namespace {

// What a new file gets: 0666 less the umask, read without changing it for
// longer than the two calls.
mode_t NewFileMode() {
  mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

bool StillStaged(const DosStagedFile& staged) {
  struct stat st;
  return lstat(staged.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         (unsigned long long)st.st_dev == staged.device &&
         (unsigned long long)st.st_ino == staged.inode;
}

}  // namespace

DosFile* DosCreateStaged(const std::string& target, int mode, DosStagedFile& staged) {
  VmFilesChanged();
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string host = DosHostPath(target);
  if (host.empty()) return nullptr;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long seed = (unsigned long long)getpid() * 2654435761u ^
                              (unsigned long long)time(nullptr) * 40503u ^ ++counter * 2246822519u;
    std::string name = host + ".";
    for (int i = 0; i < 6; ++i, seed /= 36) name += Letters[seed % 36];
    // ".$$$" marks a temporary file, which the document list leaves out.
    name += ".$$$";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    struct stat st;
    FILE* fp = fstat(fd, &st) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!fp) {
      close(fd);
      unlink(name.c_str());
      return nullptr;
    }
    fchmod(fd, mode < 0 ? NewFileMode() : mode_t(mode));
    staged.path = name;
    staged.device = (unsigned long long)st.st_dev;
    staged.inode = (unsigned long long)st.st_ino;
    DosFile* f = new DosFile;
    f->fp = fp;
    f->writing = true;
    return f;
  }
  return nullptr;
}

int DosPutStaged(const DosStagedFile& staged, const std::string& target) {
  if (!StillStaged(staged)) return -1;
  const int status = std::rename(staged.path.c_str(), DosHostPath(target).c_str()) == 0 ? 0 : -1;
  VmFilesChanged();
  return status;
}

void DosDiscardStaged(const DosStagedFile& staged) {
  if (!staged.path.empty() && StillStaged(staged)) unlink(staged.path.c_str());
  VmFilesChanged();
}
