// The thin layer over the expanded-memory manager: detection, handles that
// grow by whole 16 KB pages, and the 64 KB window of four consecutive pages.
// It knows nothing of cels; the cel store and the pop-up save areas are
// built on top of it.
#include <cstring>

#include "display/display.h"
#include "platform/ems.h"

uint16_t PageFrame = 0;

namespace {
// (logical page, physical page); the physical pages never change.
uint16_t MapArray[4][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
}  // namespace

int EmsDetect() {
  char name[8];
  EmmDeviceName(name);
  if (std::memcmp(name, "EMMXXXX0", 8) != 0) return 1;
  if (EmmGetStatus() != 0) return 2;
  uint8_t version = 0;
  EmmGetVersion(version);
  if (version < 0x40) return 2;
  uint16_t segment = 0;
  if (EmmGetPageFrame(segment) != 0) return 2;
  PageFrame = segment;
  // Three mappable pages are enough for a cel chunk; the fourth is a bonus.
  uint16_t mappable = 0;
  EmmGetMappablePages(mappable);
  if (mappable < 3) return 2;
  return 0;
}

uint16_t EmsAllocate(int16_t pages) {
  uint16_t handle = 0;
  uint8_t status = EmmAllocatePages(uint16_t(pages), handle);
  if (status == 0) return handle;
  if (status == 0x88) return 0x100;
  return 0x101;
}

int EmsFreePages() {
  uint16_t freePages = 0, totalPages = 0;
  if (EmmGetUnallocatedPages(freePages, totalPages) != 0) return -1;
  return int16_t(freePages);
}

int EmsGrow(uint16_t handle, int16_t pages) {
  // Asking first keeps the handle's pages intact when the pool is short.
  if (EmsFreePages() < pages) return 1;
  if (pages < 0) return 2;
  uint16_t owned = 0;
  EmmGetHandlePages(handle, owned);
  uint8_t status = EmmReallocatePages(handle, uint16_t(owned + pages));
  if (status == 0) return 0;
  if (status == 0x87 || status == 0x88) return 1;
  return 2;
}

int EmsRelease(uint16_t handle) {
  return EmmDeallocatePages(handle) == 0 ? 0 : 1;
}

int EmsMapWindow(uint16_t handle, uint16_t first, uint16_t limit) {
  uint16_t count = uint16_t(limit - first);
  if (count >= 4) count = 4;
  for (int k = 0; k < 4; ++k) MapArray[k][0] = uint16_t(first + k);
  uint8_t status = EmmMapPages(handle, MapArray, count);
  if (status == 0) return 0;
  if (status == 0x8A) return 1;
  return 2;
}

uint8_t* EmsWindow() { return EmmFrame(); }
