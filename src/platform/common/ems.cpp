// The expanded-memory manager: a pool of 16 KB pages in one memory file,
// handles 1 to 255 that own runs of pool pages, and the 64 KB page frame.
//
// The frame is real memory mapping, not copying: mapping a logical page maps
// its pool page into the frame, so a write through the frame is a write into
// the pool. Each handle also has a contiguous view of its own pages, reserved
// for the whole pool at allocation so that it never moves while the handle
// grows; the view and the frame show the same bytes.
//
// A handle that grows a page or two at a time (the cel store grows by each
// cel) would cost a mapping of the view each time; so the view also shows,
// past the handle's last page, the free pool pages that follow it (as many
// as the handle owns, at most 1 MB). The next pages the handle takes are
// usually those, and need no mapping. Nobody reads the view past the
// handle's own pages.
//
// The view's pages come into being as they are first written. A file read
// into a view (VmEmsReadFile: the cel store reads each cel file straight
// into its view) is copied by the host into the memory file itself, so the
// pages it fills are neither cleared first nor mapped until someone reads
// them: making a page of a memory file present costs more than reading the
// bytes that fill it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/common/vm_devices.h"
#include "platform/common/vm_settings.h"
#include "platform/ems.h"

namespace {

constexpr int MaxHandles = 256;  // 0 is the system's and never handed out
constexpr int FramePages = 4;
constexpr uint16_t FrameSegment = 0xC000;

struct EmsHandleRecord {
  bool open = false;
  std::vector<int32_t> poolPages;  // logical page -> pool page
  uint8_t* view = nullptr;         // reserved for the whole pool
  // Logical pages [aheadFrom, aheadEnd) of the view show pool pages
  // aheadBase + logical page, mapped ahead of the handle's growth.
  size_t aheadFrom = 0, aheadEnd = 0;
  int32_t aheadBase = 0;
};

constexpr size_t MostAheadPages = 64;

EmsHandleRecord EmsHandleTable[MaxHandles];
int poolFd = -1;
off_t poolFdPosition = -1;          // of the memory file, -1 when not known
int highestHandle = 0;              // no handle above this one is open
int poolPageCount = 0;              // pages of the memory file
std::vector<uint8_t> poolPageUsed;  // per pool page
int freePageCount = 0;
int lowestFreePage = 0;   // no free page below this one
bool poolBroken = false;  // the host refused the memory file
uint8_t* frame = nullptr;
int32_t framePoolPage[FramePages] = {-1, -1, -1, -1};

size_t ViewBytes() { return size_t(poolPageCount > 0 ? poolPageCount : 1) * EmmPageBytes; }

uint8_t* Frame() {
  if (!frame) {
    void* p = mmap(nullptr, FramePages * EmmPageBytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    frame = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
  }
  return frame;
}

// A physical page that shows no pool page is plain zeroed memory of its own,
// so that writes through it reach no handle.
void UnmapFramePage(int k) {
  uint8_t* f = Frame();
  if (!f) return;
  mmap(f + k * EmmPageBytes, EmmPageBytes, PROT_READ | PROT_WRITE,
       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  framePoolPage[k] = -1;
}

// A physical page of the frame is made present at once, since the program
// writes through the frame as soon as it maps a page; a view's pages are not
// (see above).
bool MapPoolPage(uint8_t* at, int32_t poolPage, int pages, bool present) {
  void* p = mmap(at, size_t(pages) * EmmPageBytes, PROT_READ | PROT_WRITE,
                 MAP_SHARED | MAP_FIXED | (present ? MAP_POPULATE : 0), poolFd,
                 off_t(poolPage) * EmmPageBytes);
  return p != MAP_FAILED;
}

void ClosePool() {
  for (int h = 1; h < MaxHandles; h++) {
    EmsHandleRecord& r = EmsHandleTable[h];
    if (r.view) munmap(r.view, ViewBytes());
    r = EmsHandleRecord();
  }
  for (int k = 0; k < FramePages; k++) UnmapFramePage(k);
  if (poolFd >= 0) close(poolFd);
  poolFd = -1;
  poolFdPosition = -1;
  highestHandle = 0;
  poolPageCount = 0;
  poolPageUsed.clear();
  freePageCount = 0;
  lowestFreePage = 0;
}

bool AnyHandleOpen() {
  for (int h = 1; h < MaxHandles; h++)
    if (EmsHandleTable[h].open) return true;
  return false;
}

// The pool is made on first use and remade when a new size was asked for
// while no handle holds pages.
bool Pool() {
  int wanted = VmEmsSettings.poolPages;
  if (wanted < 0) wanted = 0;
  if (wanted > 32767) wanted = 32767;
  if (poolFd >= 0 && (wanted == poolPageCount || AnyHandleOpen())) return true;
  if (poolBroken && poolFd < 0 && wanted == poolPageCount) return false;
  ClosePool();
  poolBroken = false;
  if (sysconf(_SC_PAGESIZE) > EmmPageBytes || !Frame()) {
    poolBroken = true;
    return false;
  }
  poolFd = memfd_create("pupalo-ems", MFD_CLOEXEC);
  if (poolFd < 0 || ftruncate(poolFd, off_t(wanted) * EmmPageBytes) != 0) {
    if (poolFd >= 0) close(poolFd);
    poolFd = -1;
    poolPageCount = wanted;
    poolBroken = true;
    return false;
  }
  poolPageCount = wanted;
  poolPageUsed.assign(size_t(wanted), 0);
  freePageCount = wanted;
  return true;
}

int32_t TakePoolPage() {
  for (int p = lowestFreePage; p < poolPageCount; p++) {
    if (!poolPageUsed[p]) {
      poolPageUsed[p] = 1;
      freePageCount--;
      lowestFreePage = p + 1;
      return p;
    }
  }
  return -1;
}

// Pool pages [first, first + count).
void GivePoolPages(int32_t first, int32_t count) {
  for (int32_t p = first; p < first + count; p++) poolPageUsed[size_t(p)] = 0;
  freePageCount += count;
  if (first < lowestFreePage) lowestFreePage = first;
  // Hand the memory back to the host; the pages read as zeros when reused.
  fallocate(poolFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(first) * EmmPageBytes,
            off_t(count) * EmmPageBytes);
  for (int k = 0; k < FramePages; k++)
    if (framePoolPage[k] >= first && framePoolPage[k] < first + count) UnmapFramePage(k);
}

bool Shown(const EmsHandleRecord& r, size_t page) {
  return page >= r.aheadFrom && page < r.aheadEnd && r.poolPages[page] == r.aheadBase + int32_t(page);
}

// Free pool pages from `first` on, at most `most`.
size_t FreeRun(int32_t first, size_t most) {
  size_t n = 0;
  while (n < most && first + int32_t(n) < poolPageCount && !poolPageUsed[size_t(first) + n]) n++;
  return n;
}

// Maps logical pages [from, to) of the handle into its view, a run of
// consecutive pool pages at a time; the last run goes on over the free pool
// pages after it, which become the pages shown ahead.
bool MapIntoView(EmsHandleRecord& r, size_t from, size_t to) {
  size_t i = from;
  while (i < to) {
    size_t run = 1;
    while (i + run < to && r.poolPages[i + run] == r.poolPages[i] + int32_t(run)) run++;
    size_t ahead = 0;
    if (i + run == to) {
      const size_t room = size_t(poolPageCount) - to;
      ahead = FreeRun(r.poolPages[i] + int32_t(run), std::min({MostAheadPages, to, room}));
    }
    if (!MapPoolPage(r.view + i * EmmPageBytes, r.poolPages[i], int(run + ahead), false))
      return false;
    if (ahead > 0) {
      r.aheadFrom = to;
      r.aheadEnd = to + ahead;
      r.aheadBase = r.poolPages[i] - int32_t(i);
    }
    i += run;
  }
  return true;
}

// Takes the view back to no access from logical page `from` on, with the
// pages shown ahead; those still free give their memory back to the host.
void UnmapFrom(EmsHandleRecord& r, size_t from) {
  const size_t end = std::max(r.poolPages.size(), r.aheadEnd);
  if (end > from)
    mmap(r.view + from * EmmPageBytes, (end - from) * EmmPageBytes, PROT_NONE,
         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
  for (size_t j = std::max(r.aheadFrom, from); j < r.aheadEnd; j++) {
    const int32_t p = r.aheadBase + int32_t(j);
    if (!poolPageUsed[size_t(p)])
      fallocate(poolFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(p) * EmmPageBytes,
                EmmPageBytes);
  }
  r.aheadFrom = r.aheadEnd = 0;
}

void Shrink(EmsHandleRecord& r, size_t count) {
  size_t owned = r.poolPages.size();
  if (count >= owned) return;
  UnmapFrom(r, count);
  // A run of consecutive pool pages goes back in one piece.
  for (size_t i = count; i < owned;) {
    size_t run = 1;
    while (i + run < owned && r.poolPages[i + run] == r.poolPages[i] + int32_t(run)) run++;
    GivePoolPages(r.poolPages[i], int32_t(run));
    i += run;
  }
  r.poolPages.resize(count);
}

uint8_t Grow(EmsHandleRecord& r, size_t count) {
  size_t owned = r.poolPages.size();
  if (count <= owned) return 0;
  if (count - owned > size_t(freePageCount)) return 0x88;
  for (size_t i = owned; i < count; i++) r.poolPages.push_back(TakePoolPage());
  size_t shown = owned;
  while (shown < count && Shown(r, shown)) shown++;
  if (shown == count) {
    r.aheadFrom = count;
    return 0;
  }
  // What was shown ahead no longer follows the handle's pages.
  UnmapFrom(r, count);
  if (!MapIntoView(r, shown, count)) {
    Shrink(r, owned);
    return 0x80;
  }
  return 0;
}

EmsHandleRecord* OpenHandle(uint16_t handle) {
  if (handle == 0 || handle >= MaxHandles || !EmsHandleTable[handle].open) return nullptr;
  return &EmsHandleTable[handle];
}

// Up to count bytes from fd to offset `to` of the memory file; -1 when the
// host cannot copy between these two files, with nothing copied.
ssize_t CopyIntoPool(int fd, off_t to, size_t count, bool& failed) {
  // Files read one after another into a growing handle continue where the
  // last one ended, so the memory file is usually where it has to be.
  if (poolFdPosition != to) {
    poolFdPosition = lseek(poolFd, to, SEEK_SET);
    if (poolFdPosition != to) return -1;
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t got = sendfile(poolFd, fd, nullptr, count - done);
    if (got > 0) {
      done += size_t(got);
      poolFdPosition += got;
    } else if (got == 0) {
      break;
    } else if (errno == EINTR) {
      continue;
    } else {
      poolFdPosition = -1;
      if (done == 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) return -1;
      failed = true;
      break;
    }
  }
  return ssize_t(done);
}

// The open handle whose own pages hold [at, at + count), or null.
EmsHandleRecord* HandleHolding(const uint8_t* at, size_t count) {
  for (int h = 1; h <= highestHandle; h++) {
    EmsHandleRecord& r = EmsHandleTable[h];
    const uintptr_t view = reinterpret_cast<uintptr_t>(r.view);
    const uintptr_t from = reinterpret_cast<uintptr_t>(at) - view;  // wraps when below
    const size_t bytes = r.poolPages.size() * EmmPageBytes;
    if (r.open && from <= bytes && count <= bytes - from) return &r;
  }
  return nullptr;
}

}  // namespace

void VmResetEms() {
  ClosePool();
  poolBroken = false;
  VmEmsSettings = VmEmsAnswers();
  const char* kb = getenv("PUPALO_EMS_KB");
  if (kb && *kb) {
    char* end = nullptr;
    long value = strtol(kb, &end, 10);
    if (*end == '\0' && value >= 0) VmEmsSettings.poolPages = value / 16 > 32767 ? 32767 : int(value / 16);
  }
}

size_t VmEmsReadFile(int fd, void* at, size_t count, bool& failed) {
  uint8_t* target = static_cast<uint8_t*>(at);
  EmsHandleRecord* r = count > 0 && poolFd >= 0 ? HandleHolding(target, count) : nullptr;
  if (!r) return 0;
  size_t done = 0;
  size_t from = size_t(target - r->view);
  while (done < count && !failed) {
    // A run of consecutive pool pages, copied in one piece.
    const size_t page = from / EmmPageBytes;
    const size_t last = (from + (count - done) - 1) / EmmPageBytes;
    size_t end = page + 1;
    while (end <= last && r->poolPages[end] == r->poolPages[page] + int32_t(end - page)) end++;
    const size_t want = std::min(count - done, end * EmmPageBytes - from);
    const off_t to = off_t(r->poolPages[page]) * EmmPageBytes + off_t(from % EmmPageBytes);
    const ssize_t got = CopyIntoPool(fd, to, want, failed);
    if (got <= 0) break;
    done += size_t(got);
    from += size_t(got);
    if (size_t(got) < want) break;
  }
  return done;
}

void EmmDeviceName(char name[8]) { memcpy(name, VmEmsSettings.deviceName, 8); }

uint8_t EmmGetStatus() {
  if (!Pool()) return 0x80;
  return VmEmsSettings.status;
}

uint8_t EmmGetPageFrame(uint16_t& segment) {
  segment = FrameSegment;
  if (!Pool()) return 0x80;
  return VmEmsSettings.frameStatus;
}

uint8_t EmmGetUnallocatedPages(uint16_t& freePages, uint16_t& totalPages) {
  if (!Pool()) return 0x80;
  freePages = uint16_t(freePageCount);
  totalPages = uint16_t(poolPageCount);
  return 0;
}

// Asking for more pages than the whole pool holds is reported as 88h like
// any other shortage, so that the program sees "not enough free pages".
uint8_t EmmAllocatePages(uint16_t count, uint16_t& handle) {
  if (!Pool()) return 0x80;
  if (count == 0) return 0x89;
  int h = 1;
  while (h < MaxHandles && EmsHandleTable[h].open) h++;
  if (h == MaxHandles) return 0x85;
  if (count > freePageCount) return 0x88;
  EmsHandleRecord& r = EmsHandleTable[h];
  void* view = mmap(nullptr, ViewBytes(), PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (view == MAP_FAILED) return 0x80;
  r.view = static_cast<uint8_t*>(view);
  if (Grow(r, count) != 0) {
    munmap(r.view, ViewBytes());
    r = EmsHandleRecord();
    return 0x80;
  }
  r.open = true;
  handle = uint16_t(h);
  highestHandle = std::max(highestHandle, h);
  return 0;
}

uint8_t EmmDeallocatePages(uint16_t handle) {
  EmsHandleRecord* r = OpenHandle(handle);
  if (!r) return 0x83;
  Shrink(*r, 0);
  munmap(r->view, ViewBytes());
  *r = EmsHandleRecord();
  return 0;
}

uint8_t EmmGetVersion(uint8_t& version) {
  version = VmEmsSettings.version;
  return Pool() ? 0 : 0x80;
}

uint8_t EmmGetHandlePages(uint16_t handle, uint16_t& pages) {
  EmsHandleRecord* r = OpenHandle(handle);
  if (!r) return 0x83;
  pages = uint16_t(r->poolPages.size());
  return 0;
}

uint8_t EmmReallocatePages(uint16_t handle, uint16_t count) {
  EmsHandleRecord* r = OpenHandle(handle);
  if (!r) return 0x83;
  if (count > poolPageCount) return 0x87;
  if (count < r->poolPages.size()) {
    Shrink(*r, count);
    return 0;
  }
  return Grow(*r, count);
}

uint8_t EmmMapPages(uint16_t handle, const uint16_t pairs[][2], uint16_t count) {
  EmsHandleRecord* r = OpenHandle(handle);
  if (!r) return 0x83;
  uint8_t status = 0;
  for (uint16_t i = 0; i < count; i++) {
    uint16_t logical = pairs[i][0], physical = pairs[i][1];
    if (physical >= FramePages) {
      if (!status) status = 0x8B;
      continue;
    }
    if (logical == 0xFFFF) {  // 4.0: unmap the physical page
      UnmapFramePage(physical);
      continue;
    }
    if (logical >= r->poolPages.size()) {
      if (!status) status = 0x8A;
      continue;
    }
    int32_t p = r->poolPages[logical];
    if (framePoolPage[physical] == p) continue;
    if (!MapPoolPage(Frame() + physical * EmmPageBytes, p, 1, true)) {
      if (!status) status = 0x80;
      continue;
    }
    framePoolPage[physical] = p;
  }
  return status;
}

uint8_t EmmGetMappablePages(uint16_t& count) {
  count = VmEmsSettings.mappablePages;
  return Pool() ? 0 : 0x80;
}

uint8_t* EmmFrame() { return Frame(); }

uint8_t* EmmHandleMemoryToWrite(uint16_t handle) {
  EmsHandleRecord* r = OpenHandle(handle);
  return r ? r->view : nullptr;
}

const uint8_t* EmmHandleMemory(uint16_t handle) {
  EmsHandleRecord* r = OpenHandle(handle);
  return r ? r->view : nullptr;
}
