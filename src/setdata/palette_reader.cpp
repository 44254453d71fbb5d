// The palette file reader: both formats. Every file's colours are kept on
// their own (the true-colour screen colours each cel by its own file), and
// the files are merged, as long as they fit, into the ten groups of one
// 256-colour table for the 8-bit screen. There the first file keeps its own
// indices and every later file drops its colour 0 and follows the colours
// already there. Once a file does not fit, neither it nor any later file is
// merged; the set is then shown in true colour.
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata_internal.h"

namespace {
struct PaletteHeader {
  uint8_t bitsPerColour;
  uint16_t colours;
  uint16_t groups;
};

// The sixteen colours of a set that names no palette file, in all groups.
const uint8_t FallbackColours[16][3] = {
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
};

// 0, or ReadBadFormat after "Bad Palette File".
int ReadHeader(DosFile* file, PaletteHeader& header) {
  uint8_t bytes[KissHeaderBytes];
  if (ReadKissHeader(file, bytes)) {
    if (bytes[4] != 16) {
      ReportLineError("Bad Palette File");
      return ReadBadFormat;
    }
    header.bitsPerColour = bytes[5];
    header.colours = Le16(bytes + 8);
    header.groups = Le16(bytes + 10);
  } else {
    // Headerless: 16 colours of 12 bits in 10 groups (a file of 512 bytes
    // holds 16 groups, of which these are the first 10).
    header = {12, 16, 10};
  }
  return 0;
}

int ColourBytes(uint8_t bitsPerColour) {
  return bitsPerColour == 12 ? 2 : bitsPerColour == 24 ? 3
                                                       : 0;
}

// One colour at the file's depth into `rgb`; false once the file has ended.
bool ReadColour(DosFile* file, uint8_t bitsPerColour, uint8_t rgb[3]) {
  uint8_t bytes[3];
  int size = ColourBytes(bitsPerColour);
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

// The file's groups into its row. Colours a short file lacks repeat group
// 0's; groups it lacks are copies of group 0.
void ReadGroups(DosFile* file, const PaletteHeader& header, PaletteFileRow& row) {
  std::memset(row.colours, 0, sizeof row.colours);
  const int declared = header.colours;
  const int kept = declared > 256 ? 256 : declared;
  const int groups = header.groups < PaletteGroups ? header.groups : PaletteGroups;
  bool ended = ColourBytes(header.bitsPerColour) == 0;
  for (int g = 0; g < groups; ++g)
    for (int i = 0; i < declared; ++i) {
      uint8_t rgb[3] = {0, 0, 0};
      if (!ended) ended = !ReadColour(file, header.bitsPerColour, rgb);
      if (i >= kept) continue;
      if (ended)
        std::memcpy(row.colours[g][i], row.colours[0][i], 3);
      else
        std::memcpy(row.colours[g][i], rgb, 3);
    }
  for (int g = groups < 1 ? 1 : groups; g < PaletteGroups; ++g)
    std::memcpy(row.colours[g], row.colours[0], sizeof row.colours[0]);
  row.colourCount = uint16_t(kept);
  row.groupCount = uint8_t(groups < 1 ? 1 : groups);
  row.merged = 0;
}

// Colours [first, first + count) of the row into PaletteTable at `to`.
void MergeRow(const PaletteFileRow& row, int first, int count, int to) {
  for (int g = 0; g < PaletteGroupCount && g < PaletteGroups; ++g)
    std::memcpy(PaletteTable[g][to], row.colours[g][first], size_t(count) * 3);
}

// Merges the newest row, PaletteFileCount, when it fits.
void MergeNewestFile() {
  const int k = PaletteFileCount;
  PaletteFileRow& row = PaletteFileTable[k];
  const bool first = k == 0;
  const int count = first ? row.colourCount : (row.colourCount > 0 ? row.colourCount - 1 : 0);
  if (PaletteOverflow || ColourCount + count > MaxColours) {
    PaletteOverflow = 1;
    PaletteBase[k] = 0;
    return;
  }
  PaletteBase[k] = first ? 1 : uint16_t(ColourCount);
  MergeRow(row, first ? 0 : 1, count, ColourCount);
  ColourCount = int16_t(ColourCount + count);
  row.merged = 1;
}
}  // namespace

void InstallFallbackPalette() {
  PaletteFileRow& row = PaletteFileTable[0];
  std::memset(row.colours, 0, sizeof row.colours);
  for (int g = 0; g < PaletteGroups; ++g) std::memcpy(row.colours[g], FallbackColours, sizeof FallbackColours);
  row.colourCount = 16;
  row.groupCount = 1;
  PaletteFileCount = 0;
  ColourCount = 0;
  PaletteOverflow = 0;
  MergeNewestFile();
  PaletteFileCount = 1;
  FallbackInstalled = true;
}

bool FallbackPaletteInUse() { return FallbackInstalled; }

void ForgetFallbackPalette() { FallbackInstalled = false; }

int ReadPaletteFile(const std::string& path) {
  // The first file named replaces the fallback as palette 0.
  if (FallbackInstalled) {
    FallbackInstalled = false;
    PaletteFileCount = 0;
    ColourCount = 0;
    PaletteOverflow = 0;
  }
  if (PaletteFileCount >= MaxPaletteFiles) {
    ReportLineError("Too many palette files");
    return ReadTooManyPalettes;
  }
  DosFile* file = DosOpen(path, DosReadBinary);
  if (!file) {
    ConsolePrintf(StdErr, "Can't open %s\n", path.c_str());
    return ReadFailed;
  }
  PaletteHeader header{};
  if (int status = ReadHeader(file, header)) {
    DosClose(file);
    return status;
  }
  if (header.colours > 256) ReportLineError("Too many colors in palette file");
  if (header.groups > PaletteGroups) {
    char message[64];
    std::snprintf(message, sizeof message, "Palette file has %d groups; only 10 are used",
                  int(header.groups));
    ReportLineError(message);
  }
  ReadGroups(file, header, PaletteFileTable[PaletteFileCount]);
  DosClose(file);
  MergeNewestFile();
  ++PaletteFileCount;
  return 0;
}

const uint8_t* KcfColour(int file, int group, int index) {
  const PaletteFileRow& row = PaletteFileTable[file >= 0 && file < MaxPaletteFiles ? file : 0];
  return row.colours[group >= 0 && group < PaletteGroups ? group : 0][index & 0xFF];
}
