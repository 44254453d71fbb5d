// The expanded-memory manager (LIM EMS 4.0, interrupt 67h), in process.
//
// A pool of 16 KB pages (8192 by default; PUPALO_EMS_KB sets another size,
// at most 32767 pages), handles 1 to 255 that own growing runs of pages, and
// a 64 KB page frame of four physical pages. Each call returns the manager's
// status (AH): 0 success, 80h internal error, 83h bad handle, 85h no handle
// left, 87h/88h not enough pages (an allocation that asks for more than is
// free is always 88h), 89h an allocation of no pages, 8Ah logical page
// outside the handle, 8Bh bad physical page.
#pragma once
#include <cstdint>

constexpr int EmmPageBytes = 16384;

// The 8 bytes of the name field of the manager's device header ("EMMXXXX0").
void EmmDeviceName(char name[8]);
uint8_t EmmGetStatus();                                                     // 40h
uint8_t EmmGetPageFrame(uint16_t& segment);                                 // 41h, BX
uint8_t EmmGetUnallocatedPages(uint16_t& freePages, uint16_t& totalPages);  // 42h, BX, DX
uint8_t EmmAllocatePages(uint16_t count, uint16_t& handle);                 // 43h, DX
uint8_t EmmDeallocatePages(uint16_t handle);                                // 45h
uint8_t EmmGetVersion(uint8_t& version);                                    // 46h, AL (40h = 4.0)
uint8_t EmmGetHandlePages(uint16_t handle, uint16_t& pages);                // 4Ch, BX
uint8_t EmmReallocatePages(uint16_t handle, uint16_t count);                // 51h
// 5000h: map count (logical page, physical page) pairs of the handle.
// A pair whose logical page lies outside the handle gives 8Ah and leaves
// that physical page as it was.
uint8_t EmmMapPages(uint16_t handle, const uint16_t pairs[][2], uint16_t count);
uint8_t EmmGetMappablePages(uint16_t& count);  // 5801h, CX

// The page frame as the program sees it at PageFrame:0000 (64 KB).
uint8_t* EmmFrame();
// A handle's pages as one run of bytes, for readers that address the store
// directly instead of through the frame; it reads what the frame would show.
// The pointer stays valid while the handle exists, also when it grows.
const uint8_t* EmmHandleMemory(uint16_t handle);
// The same run for a writer that fills the handle's pages directly (the cel
// reader reads each file straight into the store); nullptr without one.
uint8_t* EmmHandleMemoryToWrite(uint16_t handle);
