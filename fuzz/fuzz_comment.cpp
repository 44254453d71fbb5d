// The cel-comment parser on one line, with and without the "@" commands.
#include <string>
#include <vector>

#include "harness.h"
#include "setdata/setdata.h"
#include "ui/ui_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The callers hand it a line of the CNF as ReadLineN keeps it: a
  // NUL-terminated piece; a NUL inside the input ends the line early.
  std::vector<char> line(data, data + size);
  line.push_back('\0');
  for (uint16_t flags : {uint16_t(ModeAnnotations), uint16_t(0)}) {
    ModeFlags = uint16_t(InitialModeFlags | flags);
    std::string text;
    int columns = 0, rows = 0, first = 0, count = 0;
    ParseCelComment(line.data(), text, columns, rows, first, count);
  }
  return 0;
}
