// What the set data's own files share among themselves (and its tests look
// at): the limits of the tables, the cel-file rows, every palette file's own
// colours, the reader's working state, the line scanners, the open CNF with
// its line in hand, the readers of the files and the reset of the set
// tables. Nothing outside src/setdata includes this.
#pragma once
#include <cstdint>
#include <string>

#include "setdata/setdata.h"

struct DosFile;

// ------------------------------------------------------------------ limits
constexpr int ObjectNumberLimit = 32500;
constexpr int MaxObjectSlots = ObjectNumberLimit + 1;  // slot 0 included
constexpr int MaxColours = 256;
constexpr int MaxScratchBuffers = 10;

// ------------------------------------------------------------- cel files
struct CelFileEntry {
  std::string name;  // as written on the cel line, upper-cased
  uint8_t bitsPerPixel;
  uint16_t storePage;
  uint16_t storeOffset;
  int16_t xOffset;
  int16_t yOffset;
  uint16_t width;
  uint16_t height;
};
extern CelFileEntry* CelFileTable;  // CelFileCapacity rows, CelFileCount filled
extern int CelFileCapacity;
extern uint16_t CelFileCount;

// --------------------------------------------------------------- palettes
// Every palette file's own colours, file k being palette number k on cel
// lines, converted as for PaletteTable. Groups at or above groupCount hold
// copies of group 0; colours at or above colourCount are black.
struct PaletteFileRow {
  uint16_t colourCount;  // colours per group, 1 to 256
  uint8_t groupCount;    // groups read, 1 to 10
  uint8_t merged;        // 1 when the colours are in PaletteTable
  uint8_t colours[PaletteGroups][256][3];
};
extern PaletteFileRow PaletteFileTable[MaxPaletteFiles];
// The parse pass starts with sixteen built-in colours as palette 0, for
// sets that name no palette file; the first file named replaces them.
extern bool FallbackInstalled;
void InstallFallbackPalette();
void ForgetFallbackPalette();

// ------------------------------------------------------ reading the files
enum : uint16_t {
  LoadCelMissing = 0x0001,  // LoadFlags: a cel file could not be opened
};
extern uint16_t LoadFlags;
extern int32_t CnfLine;
// Uses of the cel-line tags by letter ('T', 'G', 'U', 'X', 'Y'; '!' for
// group tokens and continuation lines, '%' for tags of later kinds).
extern uint32_t TagUseCount[128];

struct StorePosition {
  uint16_t page, offset;
};
extern StorePosition StoreCursor;  // where the next cel's bytes go

// Prints "<CNF name>(<line>): <message>" to the error stream.
void ReportLineError(const char* message);
// The cel file `name` of `directory` into CelTable[celIndex]: ReadOk;
// ReadFailed when the file cannot be opened (LoadCelMissing is set) or its
// depth is unknown: the cel is dropped and reading goes on; ReadBadFormat
// and ReadStoreFull stop the parse.
int ReadCelFile(int celIndex, const std::string& directory, const std::string& name, int palette);
// ReadOk; ReadFailed, ReadBadFormat, ReadTooManyPalettes.
int ReadPaletteFile(const std::string& path);

// The 32-byte header that cel and palette files may begin with. True, with
// `header` filled (bytes past the end of a short file read as 0), when the
// file begins with "KiSS"; false, with `header` cleared and the file back
// at its first byte, otherwise.
constexpr int KissHeaderBytes = 32;
bool ReadKissHeader(DosFile* file, uint8_t header[KissHeaderBytes]);

// ------------------------------------------------------ the CNF's lines
// A CNF line is read whole, up to 4095 characters; the rest of a longer one
// is passed over, so that it is never taken for lines of its own.
constexpr int CnfLineBufferSize = 4096;
// Longest run of number characters that is converted.
constexpr int ScanBufferLength = 79;

struct CnfReader {
  DosFile* file;
  char line[CnfLineBufferSize];
  bool held;        // line was read and counted by the set-block reader, not yet handled
  bool reportLong;  // a cut line is reported (by the parse pass only)
};

// True when text begins with `upper`, which is written in upper case.
inline bool BeginsWithUpper(const char* text, const char* upper) {
  for (; *upper; ++text, ++upper)
    if (UpperLetter(*text) != *upper) return false;
  return true;
}
// What a number may be made of on a CNF line.
inline bool IsNumberChar(int c) { return IsDigit(c) || c == '-' || c == '+'; }

void SkipBlanks(char* line, int& pos);
int16_t ReadNumber(char* line, int& pos);
std::string ReadToken(char* line, int& pos);
// A decimal number read into 32 bits (saturating), for values that are
// clamped afterwards.
int32_t ReadNumber32(char* line, int& pos);

// The tag area at the start of a cel line's comment, into cel `celIndex`;
// returns where the comment text proper begins. Sets `unmapped` for "%u".
const char* ReadCelTags(const char* comment, int celIndex, bool& unmapped);
// Border line: one number, or a red, green, blue triple.
void HandleBorderNumbers(char* line);

// The next line into reader.line, counting CnfLine; a held line is handed
// out first, without counting it again. False at the end of the file.
bool NextCnfLine(CnfReader& reader);

// Reads the block of set `set` from the "$" line in reader.line. Returns
// 0, or ReadFailed / ReadBadFormat after its message. A line that ended the block without being
// used is left in reader.line with held set.
int ReadSetBlock(CnfReader& reader, int set);
int HandleSetLine(CnfReader& reader);

// Sizes of the tables as the counting pass allocated them; the parse pass
// never writes beyond them, whatever the file holds by then.
extern int ObjectCapacity;
extern int CelCapacity;
extern int IndexCapacity;
// Before each CNF is parsed: the tables cleared and every value a CNF may
// set back at the one it has when the CNF says nothing.
void ResetSetTables();
// Those values alone, for the reset of the tables and of the whole state.
void ResetCnfValues();

// ------------------------------------------------------------- messages
// True when the messages are Japanese: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty begins with "ja".
bool JapaneseMessages();
struct UsageRow {
  const char* japanese;  // UTF-8
  const char* english;
};
extern const UsageRow UsageTable[];
