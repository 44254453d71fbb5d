// WrapLine on one source line of a document: the first byte picks the window
// width (1 to 79 columns), the rest is the line.
#include <vector>

#include "harness.h"
#include "platform/memory.h"
#include "ui/ui_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int columns = 1 + data[0] % 79;
  // The viewer reads source lines in pieces of at most 1023 bytes.
  std::vector<char> line(data + 1, data + (size > 1024 ? 1024 : size));
  line.push_back('\0');
  char* pieces[2000] = {};
  int n = WrapLine(line.data(), columns, pieces, 2000);
  for (int i = 0; i < n; ++i) MemFree(pieces[i]);
  return 0;
}
