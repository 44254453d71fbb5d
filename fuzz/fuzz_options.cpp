// The option parser on the input split at blanks, each piece an option text
// as it follows "/" or "-" on the command line or in the options file.
#include <string>

#include "harness.h"
#include "setdata/setdata.h"
#include "startup/startup_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReset();
  std::string piece;
  for (size_t i = 0; i <= size; ++i) {
    char c = i < size ? char(data[i]) : ' ';
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!piece.empty()) ApplyOption(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  FuzzDrainConsole();
  return 0;
}
