// The scanners of the CNF reader and its line source. Each scanner works on
// a line and a position in it and moves the position; a ";" where a blank
// may stand ends the line, which is how comments disappear.
#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata_internal.h"

void SkipBlanks(char* line, int& pos) {
  while (IsBlank(static_cast<unsigned char>(line[pos]))) ++pos;
  if (line[pos] == ';') line[pos] = '\0';
}

namespace {
// Printable ASCII and half-width katakana. A ";" is never part of a DOS
// file name, so it ends the name and lets a comment follow it directly.
bool IsTokenChar(unsigned char c) {
  return (c >= 33 && c <= 126 && c != ';') || (c >= 161 && c <= 223);
}

// Sign, then digits; the value wraps to 16 bits as the old atoi did.
int16_t ConvertNumber(const char* text, int length) {
  int i = 0;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint16_t value = 0;
  for (; i < length && IsDigit(static_cast<unsigned char>(text[i])); ++i)
    value = uint16_t(value * 10u + unsigned(text[i] - '0'));
  if (negative) value = uint16_t(0u - value);
  return int16_t(value);
}
}  // namespace

int16_t ReadNumber(char* line, int& pos) {
  // The whole run is passed over; only its first 79 characters count.
  int start = pos;
  while (IsNumberChar(static_cast<unsigned char>(line[pos]))) ++pos;
  int length = pos - start;
  if (length > ScanBufferLength) length = ScanBufferLength;
  int16_t value = ConvertNumber(line + start, length);
  if (line[pos] == ';') line[pos] = '\0';
  return value;
}

int32_t ReadNumber32(char* line, int& pos) {
  int start = pos;
  while (IsNumberChar(static_cast<unsigned char>(line[pos]))) ++pos;
  int i = start;
  bool negative = false;
  if (i < pos && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  int64_t value = 0;
  for (; i < pos && IsDigit(static_cast<unsigned char>(line[i])); ++i)
    if (value < 0x80000000LL) value = value * 10 + (line[i] - '0');
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  if (line[pos] == ';') line[pos] = '\0';
  return int32_t(negative ? -value : value);
}

// Names are kept whole: the line buffer bounds them, and long file names
// are ordinary here.
std::string ReadToken(char* line, int& pos) {
  int start = pos;
  while (IsTokenChar(static_cast<unsigned char>(line[pos]))) ++pos;
  return std::string(line + start, size_t(pos - start));
}

bool NextCnfLine(CnfReader& reader) {
  if (reader.held) {
    reader.held = false;
    return true;
  }
  const int length = DosReadLine(reader.file, reader.line, CnfLineBufferSize);
  if (length <= 0) {
    reader.line[0] = '\0';
    return false;
  }
  ++CnfLine;
  if (length == CnfLineBufferSize - 1 && reader.line[length - 1] != '\n') {
    char rest[256];
    int n;
    long skipped = 0;
    while ((n = DosReadLine(reader.file, rest, sizeof rest)) > 0) {
      const bool ends = rest[n - 1] == '\n';
      skipped += ends ? n - 1 : n;
      if (ends) break;
    }
    if (skipped > 0 && reader.reportLong) ReportLineError("Line too long");
  }
  return true;
}

std::string CnfPath() { return (CnfDirectory.empty() ? SetDirectory : CnfDirectory) + CnfName; }

void ReportLineError(const char* message) {
  ConsolePrintf(StdErr, "%s(%d): %s\n", CnfName.c_str(), int(CnfLine), message);
}
