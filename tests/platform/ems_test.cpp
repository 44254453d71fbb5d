// The expanded-memory manager: the page frame and a handle's direct view are
// the same memory, files read straight into a view, and the answers the cel
// store and the pop-ups rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include "platform/common/vm.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "platform/fake/fake.h"
#include "support/test_support.h"

namespace {

class EmsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }

  static uint16_t Allocate(uint16_t pages) {
    uint16_t handle = 0;
    EXPECT_EQ(EmmAllocatePages(pages, handle), 0);
    return handle;
  }
  static uint8_t Map(uint16_t handle, uint16_t logical, uint16_t physical) {
    const uint16_t pair[1][2] = {{logical, physical}};
    return EmmMapPages(handle, pair, 1);
  }
  static uint16_t FreePages() {
    uint16_t freePages = 0, total = 0;
    EXPECT_EQ(EmmGetUnallocatedPages(freePages, total), 0);
    return freePages;
  }
};

TEST_F(EmsTest, FrameAndDirectViewShowTheSameBytesAfterGrowth) {
  uint16_t h = Allocate(1);
  const uint8_t* view = EmmHandleMemory(h);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Map(h, 0, 0), 0);
  EmmFrame()[5] = 0x11;

  // Another handle in between makes the pool pages of h non-contiguous.
  uint16_t other = Allocate(2);
  ASSERT_EQ(EmmReallocatePages(h, 6), 0);
  EXPECT_EQ(EmmHandleMemory(h), view) << "the view must not move when the handle grows";

  for (uint16_t page = 0; page < 6; page++) {
    ASSERT_EQ(Map(h, page, page % 4), 0);
    EmmFrame()[(page % 4) * EmmPageBytes + 100] = uint8_t(0xA0 + page);
  }
  EXPECT_EQ(view[5], 0x11);
  for (int page = 0; page < 6; page++)
    EXPECT_EQ(view[page * EmmPageBytes + 100], 0xA0 + page) << "page " << page;

  // The other handle's pages were not touched through h's mappings.
  ASSERT_EQ(Map(other, 0, 0), 0);
  EXPECT_EQ(EmmFrame()[100], 0);
  EXPECT_EQ(EmmHandleMemory(other)[100], 0);
}

// A handle that grows page by page gets the pool pages after its last one
// mapped ahead; pages another handle takes meanwhile stay that handle's.
TEST_F(EmsTest, GrowingPageByPageEachNewPageIsEmptyAndTheHandlesOwn) {
  uint16_t h = Allocate(1);
  uint8_t* view = EmmHandleMemoryToWrite(h);
  ASSERT_NE(view, nullptr);
  for (uint16_t pages = 2; pages <= 8; pages++) {
    ASSERT_EQ(EmmReallocatePages(h, pages), 0);
    EXPECT_EQ(view[(pages - 1) * EmmPageBytes + 7], 0) << pages;
    view[(pages - 1) * EmmPageBytes + 7] = uint8_t(pages);
  }
  uint16_t other = Allocate(2);
  uint8_t* otherView = EmmHandleMemoryToWrite(other);
  std::memset(otherView, 0x77, 2 * EmmPageBytes);

  ASSERT_EQ(EmmReallocatePages(h, 9), 0);
  EXPECT_EQ(view[8 * EmmPageBytes + 7], 0) << "the new page is not the other handle's";
  view[8 * EmmPageBytes + 7] = 0x5A;
  EXPECT_EQ(otherView[7], 0x77);
  EXPECT_EQ(otherView[EmmPageBytes + 7], 0x77);
  ASSERT_EQ(Map(h, 8, 2), 0);
  EXPECT_EQ(EmmFrame()[2 * EmmPageBytes + 7], 0x5A);
  for (int page = 1; page < 8; page++) EXPECT_EQ(view[page * EmmPageBytes + 7], page + 1);

  ASSERT_EQ(EmmReallocatePages(h, 2), 0);
  ASSERT_EQ(EmmReallocatePages(h, 4), 0);
  EXPECT_EQ(view[2 * EmmPageBytes + 7], 0) << "a page given back starts empty";
  EXPECT_EQ(view[3 * EmmPageBytes + 7], 0);
  EXPECT_EQ(view[EmmPageBytes + 7], 2);
  EXPECT_EQ(FreePages(), 8192 - 6);
}

// A file read into a view goes into the handle's own pool pages, also across
// a gap another handle left in the pool, and touches no byte outside the
// read; the frame shows what arrived, and a page given back and taken again
// is empty.
TEST_F(EmsTest, FileReadIntoAViewLandsInTheHandlesPagesOnly) {
  uint16_t h = Allocate(1);
  uint16_t other = Allocate(2);  // pool pages 1 and 2: h's next pages come after them
  ASSERT_EQ(EmmReallocatePages(h, 4), 0);
  uint8_t* view = EmmHandleMemoryToWrite(h);
  uint8_t* otherView = EmmHandleMemoryToWrite(other);
  std::memset(view, 0x33, 4 * EmmPageBytes);
  std::memset(otherView, 0x77, 2 * EmmPageBytes);

  const size_t at = 10, size = 3 * EmmPageBytes + 100;
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(i * 7 + i / 251);
  const std::string dir = MakeTempDir();
  WriteFile(dir + "pixels.cel", bytes);
  struct Case {
    size_t ask;  // more than the file holds: the read stops at its end
  } cases[] = {{size}, {size + 2000}};
  for (const Case& c : cases) {
    std::memset(view, 0x33, 4 * EmmPageBytes);
    DosFile* file = DosOpen(dir + "pixels.cel", DosReadBinary);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(DosRead(file, view + at, c.ask), size) << c.ask;
    EXPECT_EQ(DosRead(file, view + at + size, 5), 0u) << "the file was read to its end";
    DosClose(file);
    EXPECT_EQ(std::memcmp(view + at, bytes.data(), size), 0) << c.ask;
    EXPECT_EQ(view[at - 1], 0x33);
    EXPECT_EQ(view[at + size], 0x33) << "no byte past the read changes";
    EXPECT_EQ(view[4 * EmmPageBytes - 1], 0x33);
    for (size_t i = 0; i < 2 * EmmPageBytes; i++) ASSERT_EQ(otherView[i], 0x77) << i;
  }
  ASSERT_EQ(Map(h, 2, 1), 0);
  EXPECT_EQ(EmmFrame()[EmmPageBytes + 5], bytes[2 * EmmPageBytes + 5 - at]);

  ASSERT_EQ(EmmReallocatePages(h, 2), 0);
  ASSERT_EQ(EmmReallocatePages(h, 4), 0);
  EXPECT_EQ(view[2 * EmmPageBytes + 5], 0) << "a page given back starts empty";
  EXPECT_EQ(view[at], bytes[0]);
}

// Files the host cannot copy into the pool (those of /proc) are read the
// ordinary way, with the same bytes as a read into ordinary memory.
TEST_F(EmsTest, FileTheHostCannotCopyIsReadIntoTheViewAllTheSame) {
  uint16_t h = Allocate(1);
  uint8_t* view = EmmHandleMemoryToWrite(h);
  std::vector<uint8_t> plain(EmmPageBytes);
  DosFile* file = DosOpen("/proc/self/cmdline", DosReadBinary);
  ASSERT_NE(file, nullptr);
  const size_t expected = DosRead(file, plain.data(), plain.size());
  DosClose(file);
  ASSERT_GT(expected, 0u);
  file = DosOpen("/proc/self/cmdline", DosReadBinary);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(DosRead(file, view, EmmPageBytes), expected);
  DosClose(file);
  EXPECT_EQ(std::memcmp(view, plain.data(), expected), 0);
}

TEST_F(EmsTest, PageOutsideTheHandleGives8AhAndLeavesThatPhysicalPage) {
  uint16_t h = Allocate(3);
  ASSERT_EQ(Map(h, 2, 3), 0);
  EmmFrame()[3 * EmmPageBytes] = 0x77;

  const uint16_t pairs[2][2] = {{1, 0}, {3, 3}};
  EXPECT_EQ(EmmMapPages(h, pairs, 2), 0x8A);
  EmmFrame()[0] = 0x55;  // physical 0 was mapped to page 1 all the same
  EXPECT_EQ(EmmHandleMemory(h)[EmmPageBytes], 0x55);
  EXPECT_EQ(EmmFrame()[3 * EmmPageBytes], 0x77) << "physical page 3 still shows page 2";
  EmmFrame()[3 * EmmPageBytes + 1] = 0x66;
  EXPECT_EQ(EmmHandleMemory(h)[2 * EmmPageBytes + 1], 0x66);

  EXPECT_EQ(Map(h, 0, 4), 0x8B);
  EXPECT_EQ(Map(200, 0, 0), 0x83);
}

TEST_F(EmsTest, ExhaustedPoolGives88hAndReleaseGivesThePagesBack) {
  FakeSetEmsPages(10);
  uint16_t freePages = 0, total = 0;
  ASSERT_EQ(EmmGetUnallocatedPages(freePages, total), 0);
  EXPECT_EQ(total, 10);

  uint16_t a = Allocate(8), b = 0;
  EXPECT_EQ(FreePages(), 2);
  EXPECT_EQ(EmmAllocatePages(3, b), 0x88);
  EXPECT_EQ(EmmAllocatePages(11, b), 0x88) << "more than the whole pool is a shortage too";
  EXPECT_EQ(EmmReallocatePages(a, 11), 0x87);
  EXPECT_EQ(EmmReallocatePages(a, 10), 0);
  EXPECT_EQ(EmmReallocatePages(a, 10), 0);
  EXPECT_EQ(FreePages(), 0);
  EXPECT_EQ(EmmAllocatePages(1, b), 0x88);

  uint16_t pages = 0;
  EXPECT_EQ(EmmGetHandlePages(a, pages), 0);
  EXPECT_EQ(pages, 10);
  EXPECT_EQ(EmmReallocatePages(a, 4), 0);
  EXPECT_EQ(FreePages(), 6);
  EXPECT_EQ(EmmDeallocatePages(a), 0);
  EXPECT_EQ(FreePages(), 10);
  EXPECT_EQ(EmmDeallocatePages(a), 0x83);
  EXPECT_EQ(EmmGetHandlePages(a, pages), 0x83);
  EXPECT_EQ(EmmHandleMemory(a), nullptr);
}

TEST_F(EmsTest, ReleasedPagesNoLongerReachAnyHandleThroughTheFrame) {
  uint16_t a = Allocate(1);
  ASSERT_EQ(Map(a, 0, 1), 0);
  EmmFrame()[EmmPageBytes] = 0x99;
  ASSERT_EQ(EmmDeallocatePages(a), 0);

  uint16_t b = Allocate(1);  // gets the same pool page back
  EXPECT_EQ(EmmHandleMemory(b)[0], 0) << "a reused page starts empty";
  EmmFrame()[EmmPageBytes] = 0x42;  // the stale mapping must not write into b
  EXPECT_EQ(EmmHandleMemory(b)[0], 0);
}

TEST_F(EmsTest, HandlesOneTo255ThenNoneLeft) {
  FakeSetEmsPages(300);
  for (int expected = 1; expected <= 255; expected++) ASSERT_EQ(Allocate(1), expected);
  uint16_t h = 0;
  EXPECT_EQ(EmmAllocatePages(1, h), 0x85);
  ASSERT_EQ(EmmDeallocatePages(17), 0);
  EXPECT_EQ(Allocate(1), 17);
}

TEST_F(EmsTest, PoolSizeFollowsTheEnvironmentUpTo32767Pages) {
  struct Case {
    const char* kb;
    uint16_t pages;
  } cases[] = {{"1024", 64}, {"131072", 8192}, {"600000", 32767}, {"0", 0}, {"lots", 8192}};
  for (const Case& c : cases) {
    setenv("PUPALO_EMS_KB", c.kb, 1);
    VmInit();
    uint16_t freePages = 0, total = 0;
    ASSERT_EQ(EmmGetUnallocatedPages(freePages, total), 0) << c.kb;
    EXPECT_EQ(total, c.pages) << c.kb;
    EXPECT_EQ(freePages, c.pages) << c.kb;
    uint16_t h = 0;
    if (c.pages == 0) {
      EXPECT_EQ(EmmAllocatePages(1, h), 0x88);
    }
  }
  unsetenv("PUPALO_EMS_KB");
}

TEST_F(EmsTest, ResetClosesEveryHandleAndKeepsTheFrameInPlace) {
  uint8_t* frame = EmmFrame();
  uint16_t h = Allocate(2);
  ASSERT_EQ(Map(h, 1, 0), 0);
  frame[0] = 0xEE;
  FakeReset();
  EXPECT_EQ(EmmFrame(), frame);
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(EmmHandleMemory(h), nullptr);
  EXPECT_EQ(FreePages(), 8192);
}

}  // namespace
