// Directories the program holds (the archives' work directory): made or
// taken over from a dead owner, opened once and worked in only through that
// descriptor, locked while the program lives, and removed at its end. The
// removal runs in a signal handler too, so it allocates nothing and uses
// only descriptors opened beforehand: getdents64, unlinkat and fstatat with
// AT_SYMLINK_NOFOLLOW, never a path built from a name found inside.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/exit_work.h"
#include "platform/common/vm.h"
#include "platform/dos.h"

namespace {

// A directory left by another instance is taken over only once nobody has
// changed it for this long: one that was made a moment ago may belong to an
// instance that has not locked it yet.
constexpr time_t LeftBehindSeconds = 60;
// Deeper trees than this are not unpacked by any archiver row; the limit
// keeps the removal's stack small inside a signal handler.
constexpr int DepthLimit = 16;

enum HeldState : int { HeldFree = 0,
                       HeldLive = 1,
                       HeldRemoving = 2,
                       HeldGone = 3 };

struct HeldRecord {
  int directory = -1;  // the held directory itself (and its lock)
  int parent = -1;     // the directory that holds its name
  char name[256] = {};
  dev_t device = 0;
  ino_t inode = 0;
  pid_t owner = 0;  // a forked child never removes its parent's directory
  bool removeAtEnd = false;
  volatile sig_atomic_t state = HeldFree;
};
constexpr int HeldLimit = 64;
HeldRecord HeldTable[HeldLimit];

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

bool IsDots(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool RemoveAt(int parent, const char* name, int depth);

// Deletes everything inside the open directory `fd`. A pass that deletes
// nothing ends it, so that an entry that cannot go is no endless loop.
void EmptyAt(int fd, int depth) {
  alignas(8) char buffer[2048];
  for (;;) {
    if (lseek(fd, 0, SEEK_SET) != 0) return;
    bool left = false, removed = false;
    for (;;) {
      long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const LinuxDirent64* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
        at += entry->d_reclen;
        if (IsDots(entry->d_name)) continue;
        left = true;
        if (RemoveAt(fd, entry->d_name, depth)) removed = true;
      }
    }
    if (!left || !removed) return;
  }
}

// One entry of `parent`: a file or a link goes itself; a directory is opened
// without following a link, emptied and removed.
bool RemoveAt(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  struct stat st;
  if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (depth >= DepthLimit) return false;
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES && fchmodat(parent, name, 0700, 0) == 0)
    fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // Only entries of a directory one may write can be deleted.
  if ((st.st_mode & 0700) != 0700) fchmod(fd, 0700);
  EmptyAt(fd, depth + 1);
  close(fd);
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

void RemoveHeld(HeldRecord& held) {
  held.state = HeldRemoving;
  EmptyAt(held.directory, 0);
  // The name goes only while it still names the directory we made.
  struct stat st;
  if (fstatat(held.parent, held.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == held.device &&
      st.st_ino == held.inode)
    unlinkat(held.parent, held.name, AT_REMOVEDIR);
  held.state = HeldGone;
}

void Forget(HeldRecord& held) {
  close(held.directory);
  close(held.parent);
  held.directory = held.parent = -1;
  held.state = HeldFree;
}

HeldRecord* Held(int handle) {
  if (handle < 0 || handle >= HeldLimit || HeldTable[handle].state != HeldLive) return nullptr;
  return &HeldTable[handle];
}

// A slot for a new record: a free one, or one whose directory is gone.
int FreeSlot() {
  for (int i = 0; i < HeldLimit; ++i)
    if (HeldTable[i].state == HeldFree) return i;
  for (int i = 0; i < HeldLimit; ++i) {
    HeldRecord& held = HeldTable[i];
    struct stat st;
    if (held.state == HeldGone ||
        (held.state == HeldLive && fstatat(held.parent, held.name, &st, AT_SYMLINK_NOFOLLOW) != 0)) {
      held.state = HeldGone;
      Forget(held);
      return i;
    }
  }
  return -1;
}

// Decides about a directory that exists already; true when it is taken.
bool TakeOver(int fd, const struct stat& st) {
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if (time(nullptr) - st.st_mtime < LeftBehindSeconds) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  EmptyAt(fd, 0);
  fchmod(fd, 0700);
  return true;
}

int Record(int parent, const std::string& name, int fd, const struct stat& st, bool removeAtEnd) {
  int slot = FreeSlot();
  if (slot < 0) return -1;
  HeldRecord& held = HeldTable[slot];
  held.directory = fd;
  held.parent = dup(parent);
  std::memcpy(held.name, name.c_str(), name.size() + 1);
  held.device = st.st_dev;
  held.inode = st.st_ino;
  held.owner = getpid();
  held.removeAtEnd = removeAtEnd;
  // The signal handler must never see the record before it is whole.
  std::atomic_signal_fence(std::memory_order_release);
  held.state = HeldLive;
  return slot;
}

int HoldAt(int parent, const std::string& name) {
  const bool made = mkdirat(parent, name.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) return DosWorkFailed;
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return made ? DosWorkFailed : DosWorkInUse;
  struct stat st;
  bool ours = fstat(fd, &st) == 0;
  if (ours && made) {
    // Another instance may have locked it in the moment after mkdir; then
    // it is that instance's. A file system without locks leaves it unlocked.
    ours = st.st_uid == geteuid() && (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK);
  } else if (ours) {
    ours = TakeOver(fd, st);
  }
  int slot = ours ? Record(parent, name, fd, st, true) : -1;
  if (slot >= 0) return slot;
  close(fd);
  if (!ours) return DosWorkInUse;
  if (made) unlinkat(parent, name.c_str(), AT_REMOVEDIR);
  return DosWorkFailed;
}

void SplitLast(const std::string& path, std::string& directory, std::string& name) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  directory = slash == std::string::npos ? "." : slash == 0 ? "/"
                                                            : p.substr(0, slash);
  name = slash == std::string::npos ? p : p.substr(slash + 1);
}

bool OneName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

unsigned long long BytesAt(int fd, int depth) {
  int copy = dup(fd);
  if (copy < 0) return 0;
  DIR* dir = fdopendir(copy);
  if (!dir) {
    close(copy);
    return 0;
  }
  rewinddir(dir);
  unsigned long long total = 0;
  while (struct dirent* e = readdir(dir)) {
    if (IsDots(e->d_name)) continue;
    struct stat st;
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) total += (unsigned long long)st.st_size;
    if (S_ISDIR(st.st_mode) && depth < DepthLimit) {
      int sub = openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) {
        total += BytesAt(sub, depth + 1);
        close(sub);
      }
    }
  }
  closedir(dir);
  return total;
}

}  // namespace

void VmRemoveHeldDirectories() {
  const pid_t self = getpid();
  for (HeldRecord& held : HeldTable)
    if ((held.state == HeldLive || held.state == HeldRemoving) && held.owner == self &&
        held.removeAtEnd)
      RemoveHeld(held);
}

int DosHoldWorkDirectory(const std::string& path) {
  std::string directory, name;
  SplitLast(path, directory, name);
  if (!OneName(name) || name.size() >= sizeof HeldTable[0].name) return DosWorkFailed;
  VmCatchFatalSignals();
  int parent = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return DosWorkFailed;
  // From the moment the directory exists until it is held, a signal would
  // leave it behind.
  sigset_t previous;
  VmBlockFatalSignals(previous);
  int handle = HoldAt(parent, name);
  VmRestoreSignals(previous);
  close(parent);
  VmFilesChanged();
  return handle;
}

int DosOpenWorkDirectory(const std::string& path) {
  std::string directory, name;
  SplitLast(path, directory, name);
  if (!OneName(name) || name.size() >= sizeof HeldTable[0].name) return DosWorkFailed;
  int parent = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return DosWorkFailed;
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  int slot = fd >= 0 && fstat(fd, &st) == 0 ? Record(parent, name, fd, st, false) : -1;
  if (slot < 0 && fd >= 0) close(fd);
  close(parent);
  return slot < 0 ? DosWorkFailed : slot;
}

std::vector<DosWorkEntry> DosListWork(int handle) {
  std::vector<DosWorkEntry> entries;
  HeldRecord* held = Held(handle);
  if (!held) return entries;
  int copy = dup(held->directory);
  DIR* dir = copy < 0 ? nullptr : fdopendir(copy);
  if (!dir) {
    if (copy >= 0) close(copy);
    return entries;
  }
  rewinddir(dir);
  while (struct dirent* e = readdir(dir)) {
    if (IsDots(e->d_name)) continue;
    DosWorkEntry entry;
    entry.name = e->d_name;
    struct stat st;
    if (fstatat(held->directory, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.kind = S_ISREG(st.st_mode)   ? DosEntryFile
                   : S_ISDIR(st.st_mode) ? DosEntryDirectory
                   : S_ISLNK(st.st_mode) ? DosEntryLink
                                         : DosEntryOther;
      entry.bytes = (unsigned long long)st.st_size;
    }
    entries.push_back(entry);
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const DosWorkEntry& a, const DosWorkEntry& b) {
    return VmDirectoryOrder(a.name, b.name);
  });
  return entries;
}

int DosDeleteInWork(int handle, const std::string& name) {
  HeldRecord* held = Held(handle);
  if (!held || !OneName(name)) return -1;
  const int status = RemoveAt(held->directory, name.c_str(), 0) ? 0 : -1;
  VmFilesChanged();
  return status;
}

int DosRenameInWork(int handle, const std::string& from, const std::string& to) {
  HeldRecord* held = Held(handle);
  if (!held || !OneName(from) || !OneName(to)) return -1;
  const int status = renameat(held->directory, from.c_str(), held->directory, to.c_str()) == 0 ? 0 : -1;
  VmFilesChanged();
  return status;
}

unsigned long long DosWorkBytes(int handle) {
  HeldRecord* held = Held(handle);
  return held ? BytesAt(held->directory, 0) : 0;
}

void DosRemoveTree(const std::string& path) {
  VmFilesChanged();
  std::string directory, name;
  SplitLast(path, directory, name);
  if (!OneName(name)) return;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    for (HeldRecord& held : HeldTable) {
      if (held.state != HeldLive || held.device != st.st_dev || held.inode != st.st_ino) continue;
      RemoveHeld(held);
      Forget(held);
      return;
    }
  }
  int parent = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  RemoveAt(parent, name.c_str(), 0);
  close(parent);
}
