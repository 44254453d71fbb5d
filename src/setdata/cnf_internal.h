// What the pieces of the CNF reader share among themselves: the line
// scanners, the open file with its line in hand, the set-block reader and
// the reset of the set tables. Nothing outside src/setdata includes this.
#pragma once
#include <cstdint>
#include <string>

struct DosFile;

// A CNF line is read whole, up to 4095 characters; the rest of a longer one
// is passed over, so that it is never taken for lines of its own.
constexpr int CnfLineBufferSize = 4096;
// Longest run of number characters that is converted.
constexpr int ScanBufferLength = 79;

struct CnfReader {
  DosFile* file;
  char line[CnfLineBufferSize];
  bool held;         // line was read and counted by the set-block reader, not yet handled
  bool reportLong;   // a cut line is reported (by the parse pass only)
};

bool IsBlank(unsigned char c);
bool IsDigit(unsigned char c);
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
// 0, or 1 / 2 after its message. A line that ended the block without being
// used is left in reader.line with held set.
int ReadSetBlock(CnfReader& reader, int set);
int HandleSetLine(CnfReader& reader);

// Sizes of the tables as the counting pass allocated them; the parse pass
// never writes beyond them, whatever the file holds by then.
extern int ObjectCapacity;
extern int CelCapacity;
extern int IndexCapacity;
void ResetSetTables();
