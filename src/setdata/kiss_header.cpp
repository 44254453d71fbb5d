// The header that cel and palette files of the later format begin with:
// "KiSS", a mark byte that says which kind of file it is, and the rest of
// 32 bytes. Files of the older formats have none and start with their data.
#include <cstring>

#include "platform/dos.h"
#include "setdata/setdata_internal.h"

bool ReadKissHeader(DosFile* file, uint8_t header[KissHeaderBytes]) {
  std::memset(header, 0, KissHeaderBytes);
  if (DosRead(file, header, 4) == 4 && std::memcmp(header, "KiSS", 4) == 0) {
    DosRead(file, header + 4, KissHeaderBytes - 4);
    return true;
  }
  std::memset(header, 0, 4);
  DosSeek(file, 0);
  return false;
}
