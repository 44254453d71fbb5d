// The document viewer on one text file of a set: the first bytes of the input
// choose where the view starts, how many lines it takes, the window's size
// and the keys typed while it is open; the rest is the document.
#include <cstddef>

#include "display/display.h"
#include "harness.h"
#include "platform/fake/fake.h"
#include "setdata/setdata.h"
#include "ui/ui_internal.h"

namespace {
// Down, up, page down, page up, and a key that does nothing.
const int Keys[] = {10, 11, 1, 2, 'x'};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  FuzzReset();
  ResetDisplayState();
  ScreenWidth = 640;
  ScreenHeight = 480;
  const int first = data[0], count = data[1], columns = data[2] % 120, rows = data[3] % 40;
  size_t keys = data[4] % 16;
  size_t at = 5;
  for (; keys > 0 && at < size; --keys, ++at) FakePushKey(Keys[data[at] % 5]);
  FakePushKey(27);
  FuzzWriteInput("fuzz.txt", data + at, size - at);
  if (EmsDetect() == 0) {
    uint16_t handle = EmsAllocate(1);
    if (handle <= 255) {
      StoreHandle = handle;
      TopUpScratchBuffers();
      SetPointer(int16_t(320 + data[0] % 300), int16_t(240 + data[1] % 220));
      ViewDocument(FuzzDirectory(), "fuzz.txt", first, count, columns, rows);
      EmsRelease(StoreHandle);
    }
  }
  ReleaseAllScratchBuffers();
  FuzzDrainConsole();
  return 0;
}
