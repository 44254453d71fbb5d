// What the pieces of the CNF reader share among themselves: the line
// scanners, the open file with its line in hand, the set-block reader and
// the reset of the set tables. Nothing outside src/setdata includes this.
#pragma once
#include <cstdint>
#include <string>

struct DosFile;

// A CNF line is read in pieces of at most 253 characters; a longer line
// simply becomes several lines.
constexpr int CnfLineBufferSize = 254;
// Longest run of number characters that is converted.
constexpr int ScanBufferLength = 79;

struct CnfReader {
  DosFile* file;
  char line[CnfLineBufferSize];
  bool held;   // line was read and counted by the set-block reader, not yet handled
};

bool IsBlank(unsigned char c);
bool IsDigit(unsigned char c);
void SkipBlanks(char* line, int& pos);
int16_t ReadNumber(char* line, int& pos);
std::string ReadToken(char* line, int& pos);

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
