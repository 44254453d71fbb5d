// The header that cel and palette files of the later format begin with:
// "KiSS", a mark byte that says which kind of file it is, and the rest of
// 32 bytes. Files of the older formats have none and start with their data.
#include <cstring>

#include "platform/dos.h"
#include "setdata/setdata_internal.h"

bool ReadKissHeader(DosFile* file, uint8_t header[KissHeaderBytes]) {
  std::memset(header, 0, KissHeaderBytes);
  // One read for the whole header: a file without one is read again from
  // its start.
  if (DosRead(file, header, KissHeaderBytes) >= 4 && std::memcmp(header, "KiSS", 4) == 0)
    return true;
  std::memset(header, 0, KissHeaderBytes);
  DosSeek(file, 0);
  return false;
}
