// The EMS store over the fake manager: detection, handles, growth and the
// four-page window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/display_internal.h"
#include "platform/ems.h"
#include "platform/fake/fake.h"
#include "support/test_support.h"

namespace {
// The fake manager's settings and the display state outlive a test, so both are reset before each
// one, and the fakes again afterwards.
class EmsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    ResetDisplayState();
  }
  void TearDown() override { ResetAll(); }
};

// A wrong device name means EmsMissing, while a manager that is there but fails one of the other
// checks is EmsUnfit. The first and last bytes of the name are varied so that a comparison that
// skips either end is noticed.
TEST_F(EmsStoreTest, DetectRefusesEachBadManager) {
  struct Case {
    const char* what;
    void (*setUp)();
    int result;
  } cases[] = {
      {"usable", [] {}, EmsUsable},
      {"name differs in the first byte", [] { FakeSetEmsDeviceName("FMMXXXX0"); }, EmsMissing},
      {"name differs in the last byte", [] { FakeSetEmsDeviceName("EMMXXXX1"); }, EmsMissing},
      {"status not 0", [] { FakeSetEmsStatus(0x80); }, EmsUnfit},
      {"version 3.2", [] { FakeSetEmsVersion(0x32); }, EmsUnfit},
      {"no page frame", [] { FakeSetEmsFrameStatus(0x80); }, EmsUnfit},
      {"two mappable pages", [] { FakeSetEmsMappablePages(2); }, EmsUnfit},
      {"three mappable pages are enough", [] { FakeSetEmsMappablePages(3); }, EmsUsable},
  };
  for (const Case& c : cases) {
    // Without this the bad setting of one case would carry over into the next.
    ResetAll();
    ResetDisplayState();
    c.setUp();
    EXPECT_EQ(EmsDetect(), c.result) << c.what;
  }
}

// Of 10 pages, allocating 4 leaves 6, growing by 6 leaves 0, and the release brings all 10 back.
TEST_F(EmsStoreTest, AllocateGrowAndReleaseKeepTheCount) {
  FakeSetEmsPages(10);
  ASSERT_EQ(EmsDetect(), EmsUsable);
  EXPECT_EQ(EmsFreePages(), 10);
  uint16_t handle = EmsAllocate(4);
  // EmsAllocate returns handles and errors such as EmsNoFreePages in the same value; a handle is
  // never above EmsLastHandle.
  ASSERT_LE(handle, EmsLastHandle);
  EXPECT_EQ(EmsFreePages(), 6);
  EXPECT_EQ(EmsGrow(handle, 0), EmsGrown);
  EXPECT_EQ(EmsGrow(handle, 6), EmsGrown);
  EXPECT_EQ(EmsFreePages(), 0);
  // Refused before the manager is asked: the handle keeps its pages.
  EXPECT_EQ(EmsGrow(handle, 1), EmsNotEnough);
  uint16_t owned = 0;
  EmmGetHandlePages(handle, owned);
  EXPECT_EQ(owned, 10);
  EXPECT_EQ(EmsAllocate(1), EmsNoFreePages);
  EXPECT_EQ(EmsRelease(handle), 0);
  EXPECT_EQ(EmsFreePages(), 10);
  EXPECT_EQ(EmsRelease(handle), 1);
  EXPECT_EQ(EmsGrow(EmsAllocate(1), -1), EmsGrowFailed);
}

TEST_F(EmsStoreTest, MapWindowShowsAtMostTheLimit) {
  ASSERT_EQ(EmsDetect(), EmsUsable);
  uint16_t handle = EmsAllocate(8);
  ASSERT_LE(handle, EmsLastHandle);
  // Page p of the handle is filled with the byte p + 1.
  for (uint16_t p = 0; p < 8; p += 4) {
    // The window shows four pages at a time, so the eight are filled in two steps, from pages 0
    // and 4.
    ASSERT_EQ(EmsMapWindow(handle, p, 8), EmsMapped);
    for (int k = 0; k < 4; ++k) std::memset(EmsWindow() + k * 16384, p + k + 1, 16384);
  }
  auto shown = [] {
    std::string s;
    // The fill bytes run from 1 to 8, so each page shows as one digit: page 4 gives '5'.
    for (int k = 0; k < 4; ++k) s += char('0' + EmsWindow()[k * 16384]);
    return s;
  };
  ASSERT_EQ(EmsMapWindow(handle, 0, 8), EmsMapped);
  EXPECT_EQ(shown(), "1234");
  EXPECT_EQ(EmsMapWindow(handle, 4, 6), EmsMapped);
  EXPECT_EQ(shown(), "5634") << "limit = first + 2 leaves physical pages 2 and 3";
  EXPECT_EQ(EmsMapWindow(handle, 6, 6), EmsMapped);
  EXPECT_EQ(shown(), "5634") << "limit = first maps nothing";
  EXPECT_EQ(EmsMapWindow(handle, 4, 0), EmsMapped);
  EXPECT_EQ(shown(), "5678") << "a limit below first maps four pages";
  EXPECT_EQ(EmsMapWindow(handle, 6, 10), EmsPageOutside) << "pages 8 and 9 are outside the handle";
  // Page 6 was mapped before page 8 failed, so an error does not mean that the window is
  // unchanged.
  EXPECT_EQ(shown()[0], '7');
  EXPECT_EQ(EmsWindow(), EmmFrame());
}
}  // namespace
