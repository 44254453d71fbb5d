// The thin layer over the expanded-memory manager: detection, handles that
// grow by whole 16 KB pages, and the 64 KB window of four consecutive pages.
// It knows nothing of cels; the cel store and the pop-up save areas are
// built on top of it.
#include <cstring>

#include "display/display_internal.h"
#include "platform/ems.h"

int EmsDetect() {
  char name[8];
  EmmDeviceName(name);
  if (std::memcmp(name, "EMMXXXX0", 8) != 0) return EmsMissing;
  if (EmmGetStatus() != 0) return EmsUnfit;
  uint8_t version = 0;
  EmmGetVersion(version);
  if (version < 0x40) return EmsUnfit;
  uint16_t segment = 0;
  if (EmmGetPageFrame(segment) != 0) return EmsUnfit;
  PageFrame = segment;
  // Three mappable pages are enough for a cel chunk; the fourth is a bonus.
  uint16_t mappable = 0;
  EmmGetMappablePages(mappable);
  if (mappable < 3) return EmsUnfit;
  return EmsUsable;
}

uint16_t EmsAllocate(int16_t pages) {
  uint16_t handle = 0;
  uint8_t status = EmmAllocatePages(uint16_t(pages), handle);
  if (status == 0) return handle;
  if (status == 0x88) return EmsNoFreePages;
  return EmsAllocateFailed;
}

int EmsFreePages() {
  uint16_t freePages = 0, totalPages = 0;
  if (EmmGetUnallocatedPages(freePages, totalPages) != 0) return -1;
  return int16_t(freePages);
}

int EmsGrow(uint16_t handle, int16_t pages) {
  // Asking first keeps the handle's pages intact when the pool is short.
  if (EmsFreePages() < pages) return EmsNotEnough;
  if (pages < 0) return EmsGrowFailed;
  uint16_t owned = 0;
  EmmGetHandlePages(handle, owned);
  uint8_t status = EmmReallocatePages(handle, uint16_t(owned + pages));
  if (status == 0) return EmsGrown;
  if (status == 0x87 || status == 0x88) return EmsNotEnough;
  return EmsGrowFailed;
}

int EmsRelease(uint16_t handle) {
  return EmmDeallocatePages(handle) == 0 ? 0 : 1;
}

int EmsMapWindow(uint16_t handle, uint16_t first, uint16_t limit) {
  uint16_t count = uint16_t(limit - first);
  if (count >= 4) count = 4;
  // (logical page, physical page): the window's four pages in order.
  uint16_t map[4][2];
  for (int k = 0; k < 4; ++k) {
    map[k][0] = uint16_t(first + k);
    map[k][1] = uint16_t(k);
  }
  uint8_t status = EmmMapPages(handle, map, count);
  if (status == 0) return EmsMapped;
  if (status == 0x8A) return EmsPageOutside;
  return EmsMapFailed;
}

uint8_t* EmsWindow() { return EmmFrame(); }
