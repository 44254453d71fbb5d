// The cel file reader: both header formats, the shared copies of files
// named by several cel lines, and the append of the pixel bytes to the
// expanded-memory store through the 64 KB window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "display/display.h"
#include "platform/console.h"
#include "platform/ems.h"
#include "platform/dos.h"
#include "setdata/setdata_internal.h"

namespace {
constexpr uint32_t PageBytes = 16384;
// The cursor's page and the two after it are always inside the window.
constexpr uint32_t ChunkBytes = 3 * PageBytes;
constexpr int16_t MostGrowPages = 32767;

struct CelHeader {
  uint8_t bitsPerPixel;
  uint16_t width, height;
  int16_t xOffset, yOffset;
};

// 0; ReadFailed after "Unsupported cel depth %d" (the cel is dropped);
// ReadBadFormat after "Bad Cel file". Bytes missing from a short file read
// as 0.
int ReadHeader(DosFile* file, CelHeader& header) {
  uint8_t bytes[KissHeaderBytes];
  if (ReadKissHeader(file, bytes)) {
    // 33 is a mark some tools write for cels of 32 bits per pixel.
    if (bytes[4] != 32 && bytes[4] != 33) {
      ReportLineError("Bad Cel file");
      return ReadBadFormat;
    }
    header.bitsPerPixel = bytes[5];
    header.width = Le16(bytes + 8);
    header.height = Le16(bytes + 10);
    header.xOffset = int16_t(Le16(bytes + 12));
    header.yOffset = int16_t(Le16(bytes + 14));
  } else {
    DosRead(file, bytes, 4);
    header.bitsPerPixel = 4;
    header.width = Le16(bytes);
    header.height = Le16(bytes + 2);
    header.xOffset = header.yOffset = 0;
  }
  if (header.bitsPerPixel != 4 && header.bitsPerPixel != 8 && header.bitsPerPixel != 32) {
    char message[48];
    std::snprintf(message, sizeof message, "Unsupported cel depth %d", int(header.bitsPerPixel));
    ReportLineError(message);
    return ReadFailed;
  }
  return 0;
}

uint64_t DataSize(const CelHeader& header) {
  if (header.bitsPerPixel == 4) return uint64_t((header.width + 1u) / 2u) * header.height;
  if (header.bitsPerPixel == 8) return uint64_t(header.width) * header.height;
  return uint64_t(header.width) * header.height * 4u;
}

void FillCel(CelRecord& cel, const CelHeader& header) {
  cel.bitsPerPixel = header.bitsPerPixel;
  cel.width = header.width;
  cel.height = header.height;
  cel.xOffset = header.xOffset;
  cel.yOffset = header.yOffset;
  cel.storeOffset = StoreCursor.offset;
  cel.storePage = StoreCursor.page;
}

void FillRow(CelFileEntry& row, const CelRecord& cel) {
  row.bitsPerPixel = cel.bitsPerPixel;
  row.storePage = cel.storePage;
  row.storeOffset = cel.storeOffset;
  row.xOffset = cel.xOffset;
  row.yOffset = cel.yOffset;
  row.width = cel.width;
  row.height = cel.height;
}

void ShareRow(CelRecord& cel, const CelFileEntry& row) {
  cel.storeOffset = row.storeOffset;
  cel.storePage = row.storePage;
  cel.bitsPerPixel = row.bitsPerPixel;
  cel.width = row.width;
  cel.height = row.height;
  cel.xOffset = row.xOffset;
  cel.yOffset = row.yOffset;
}

void WidenPlayArea(const CelHeader& header) {
  if (header.width > SetWidth) {
    ReportLineError(Message(MsgCelTooLarge));
    SetWidth = header.width;
  }
  if (header.height > SetHeight) {
    ReportLineError(Message(MsgCelTooLarge));
    SetHeight = header.height;
  }
}

// One chunk from the file into the window, as the file holds it: palette
// offsets are the compositor's business. A file that ends early leaves the
// rest of its cel cleared rather than showing stale store bytes. False
// when the file ended before the chunk did.
bool ReadChunk(DosFile* file, uint8_t* target, size_t count) {
  if (count == 0) return true;
  size_t got = DosRead(file, target, count);
  if (got < count) std::memset(target + got, 0, count - got);
  return got == count;
}

// Pages to add so that the cursor's page still exists after the cel.
uint64_t PagesNeeded(uint64_t size) {
  uint64_t pages = size / PageBytes;
  if (size % PageBytes + StoreCursor.offset >= PageBytes) ++pages;
  return pages;
}

// False when the file held fewer bytes than the cel's pixels. The store's
// pages are one run of memory here, so the file is read straight into it
// in one piece; without that run, a window of three pages at a time.
bool CopyPixels(DosFile* file, uint64_t size) {
  if (uint8_t* store = EmmHandleMemoryToWrite(StoreHandle)) {
    const uint64_t at = uint64_t(StoreCursor.page) * PageBytes + StoreCursor.offset;
    const bool whole = ReadChunk(file, store + at, size_t(size));
    const uint64_t end = at + size;
    StoreCursor.page = uint16_t(end / PageBytes);
    StoreCursor.offset = uint16_t(end % PageBytes);
    return whole;
  }
  uint64_t remaining = size;
  uint32_t chunk = ChunkBytes - StoreCursor.offset;
  bool whole = true;
  while (remaining >= chunk) {
    EmsMapWindow(StoreHandle, StoreCursor.page, StorePages);
    whole &= ReadChunk(file, EmsWindow() + StoreCursor.offset, chunk);
    remaining -= chunk;
    StoreCursor.page = uint16_t(StoreCursor.page + 3);
    StoreCursor.offset = 0;
    chunk = ChunkBytes;
  }
  EmsMapWindow(StoreHandle, StoreCursor.page, StorePages);
  whole &= ReadChunk(file, EmsWindow() + StoreCursor.offset, uint32_t(remaining));
  uint32_t offset = StoreCursor.offset + uint32_t(remaining);
  while (offset >= PageBytes) {
    StoreCursor.page = uint16_t(StoreCursor.page + 1);
    offset -= PageBytes;
  }
  StoreCursor.offset = uint16_t(offset);
  return whole;
}
// The rows of the cel-file table by name, for the table it was made from:
// a set of thousands of cels would otherwise compare every name with every
// row before it.
std::unordered_map<std::string, int> CelFileIndex;
const CelFileEntry* indexedTable = nullptr;

int FindCelFile(const std::string& upper, int rows) {
  if (indexedTable != CelFileTable || CelFileIndex.size() > size_t(rows)) {
    CelFileIndex.clear();
    indexedTable = CelFileTable;
    for (int row = 0; row < rows; ++row) CelFileIndex.emplace(CelFileTable[row].name, row);
  }
  auto it = CelFileIndex.find(upper);
  return it != CelFileIndex.end() && it->second < rows && CelFileTable[it->second].name == upper
             ? it->second
             : -1;
}
}  // namespace

int ReadCelFile(int celIndex, const std::string& directory, const std::string& name, int palette) {
  if (StorePages == 0) {
    StoreCursor = {0, 0};
    StorePages = 1;
  }
  if (palette < 0 || palette >= MaxPaletteFiles) palette = 0;
  std::string upper = UpperCase(name);
  if (upper.find(".CEL") == std::string::npos || upper.find('\\') != std::string::npos)
    ModeFlags |= ModeNoSharing;
  CelRecord& cel = CelTable[celIndex];
  bool sharing = !(ModeFlags & ModeNoSharing);
  if (sharing) {
    int rows = CelFileTable ? std::min<int>(CelFileCount, CelFileCapacity) : 0;
    const int row = FindCelFile(upper, rows);
    if (row >= 0) {
      ShareRow(cel, CelFileTable[row]);
      cel.palette = uint8_t(palette);
      cel.fileEntry = uint16_t(row);
      return 0;
    }
    // A table that is missing or full cannot record another file: sharing
    // stops here rather than writing past its rows.
    if (rows < CelFileCount || CelFileCount >= CelFileCapacity || !CelFileTable) {
      ModeFlags |= ModeNoSharing;
      sharing = false;
    } else {
      CelFileTable[CelFileCount].name = upper;
    }
  }

  std::string path = directory + name;
  DosFile* file = DosOpen(path, DosReadBinary);
  if (!file) {
    ConsolePrintf(StdErr, "'%s' Open error!\n", path.c_str());
    LoadFlags |= LoadCelMissing;
    return ReadFailed;
  }
  CelHeader header{};
  if (int status = ReadHeader(file, header)) {
    DosClose(file);
    return status;
  }
  uint64_t size = DataSize(header);
  FillCel(cel, header);
  cel.palette = uint8_t(palette);
  cel.fileEntry = CelFileCount;
  if (sharing) {
    FillRow(CelFileTable[CelFileCount], cel);
    CelFileIndex.emplace(upper, CelFileCount);
  }
  WidenPlayArea(header);

  uint64_t pages = PagesNeeded(size);
  if (pages > uint64_t(MostGrowPages) || EmsGrow(StoreHandle, int16_t(pages)) != EmsGrown) {
    ConsoleWrite(StdErr, "EMS not enough\n");
    DosClose(file);
    return ReadStoreFull;
  }
  StorePages = uint16_t(StorePages + pages);
  if (!CopyPixels(file, size) && size > 0) ReportLineError("Cel file too short");
  DosClose(file);
  ++CelFileCount;
  if (header.bitsPerPixel == 32) ++CkissCelCount;
  return 0;
}
