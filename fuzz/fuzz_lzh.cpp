// The LZH header walk that finds members stored as directories with data,
// and the recovery that writes them into the work directory: the input is
// the archive. Every member reported must lie inside the input, and
// nothing may be written outside the work directory.
#include <cstdlib>
#include <string>

#include "harness.h"
#include "platform/dos.h"
#include "setdata/setdata.h"
#include "startup/startup_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReset();
  for (const LzhMember& m : WalkLzhHeaders(data, size))
    if (m.dataOffset + m.dataBytes > size || m.dataOffset + m.dataBytes < m.dataOffset) std::abort();
  static const std::string work = FuzzDirectory() + "lzhwork";
  DosMakeDirectory(work);
  for (const DosDirEntry& e : DosFindFiles(work + "/*.*", false)) DosDeleteFile(work + "/" + e.name);
  FuzzWriteInput("fuzz.lzh", data, size);
  WorkDirectory = work;
  RecoverDirectoryMembers(FuzzDirectory() + "fuzz.lzh");
  WorkDirectory.clear();
  FuzzDrainConsole();
  return 0;
}
