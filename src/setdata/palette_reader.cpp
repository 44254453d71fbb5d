// The palette file reader: both formats, merged into the ten groups of one
// 256-colour table. The first file keeps its own indices; every later file
// drops its colour 0 and follows the colours already there.
#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/readers.h"
#include "setdata/setdata.h"

namespace {
struct PaletteHeader {
  uint8_t bitsPerColour;
  uint16_t colours;
  uint16_t groups;
};

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// 0, or 2 after "Bad Palette File".
int ReadHeader(DosFile* file, PaletteHeader& header) {
  uint8_t bytes[32] = {};
  if (DosRead(file, bytes, 4) == 4 && std::memcmp(bytes, "KiSS", 4) == 0) {
    DosRead(file, bytes + 4, 1);
    if (bytes[4] != 16) {
      ReportLineError("Bad Palette File");
      return 2;
    }
    DosRead(file, bytes + 5, 27);
    header.bitsPerColour = bytes[5];
    header.colours = Le16(bytes + 8);
    header.groups = Le16(bytes + 10);
  } else {
    DosSeek(file, 0);
    header = {12, 16, 10};
  }
  return 0;
}

int ColourBytes(uint8_t bitsPerColour) {
  return bitsPerColour == 12 ? 2 : bitsPerColour == 24 ? 3 : 0;
}

// One colour at the file's depth into `rgb`; false once the file has ended.
bool ReadColour(DosFile* file, uint8_t bitsPerColour, uint8_t rgb[3]) {
  uint8_t bytes[3];
  int size = ColourBytes(bitsPerColour);
  if (size == 0) return true;
  if (DosRead(file, bytes, size_t(size)) != size_t(size)) return false;
  if (size == 3) {
    std::memcpy(rgb, bytes, 3);
  } else {
    uint16_t w = Le16(bytes);
    rgb[0] = uint8_t(w & 0xF0);
    rgb[1] = uint8_t((w & 0xF00) >> 4);
    rgb[2] = uint8_t((w & 0x0F) << 4);
  }
  return true;
}

void MergeGroups(DosFile* file, const PaletteHeader& header, int first, int last, bool dropColourZero) {
  bool ended = false;
  for (int g = 0; g < PaletteGroupCount && g < PaletteGroups; ++g) {
    if (dropColourZero && !ended) {
      uint8_t dropped[3];
      ended = !ReadColour(file, header.bitsPerColour, dropped);
    }
    for (int i = first; i < last; ++i) {
      if (g >= header.groups || ended) {
        std::memcpy(PaletteTable[g][i], PaletteTable[0][i], 3);
        continue;
      }
      uint8_t rgb[3];
      if (!ColourBytes(header.bitsPerColour)) continue;
      if (ReadColour(file, header.bitsPerColour, rgb)) {
        std::memcpy(PaletteTable[g][i], rgb, 3);
      } else {
        ended = true;
        std::memcpy(PaletteTable[g][i], PaletteTable[0][i], 3);
      }
    }
  }
}
}  // namespace

int ReadPaletteFile(const std::string& path) {
  if (PaletteFileCount >= MaxPaletteFiles) {
    ReportLineError("Too many palette files");
    return 3;
  }
  DosFile* file = DosOpen(path, DosReadBinary);
  if (!file) {
    ConsolePrintf(StdErr, "Can't open %s\n", path.c_str());
    return 1;
  }
  PaletteHeader header{};
  if (int status = ReadHeader(file, header)) {
    DosClose(file);
    return status;
  }
  // Worked in int: a header may promise 65535 colours, and a file of no
  // colours must not pull the count below the colours already there.
  int count = header.colours;
  bool first = PaletteFileCount == 0;
  int total;
  if (first) {
    PaletteBase[0] = 1;
    total = count;
  } else {
    count = count > 0 ? count - 1 : 0;
    PaletteBase[PaletteFileCount] = uint16_t(ColourCount);
    total = ColourCount + count;
  }
  ColourCount = int16_t(total > 32767 ? 32767 : total);
  if (total > MaxColours) {
    ReportLineError("Too many colors");
    DosClose(file);
    return 4;
  }
  MergeGroups(file, header, total - count, total, !first);
  DosClose(file);
  ++PaletteFileCount;
  return 0;
}
