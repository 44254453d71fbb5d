// Tiny archive writers for the tests: nothing on this system writes LZH, and
// a ZIP made here keeps the fixtures inside the test that needs them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ArchiveMember {
  std::string name;      // may hold "/" (and "..") to test where members land
  std::string data;      // for a link, its target
  bool symlink = false;  // ZIP only: a member that unpacks as a symbolic link
  // LZH only: stored with the directory method "-lhd-" although it carries
  // data; `sizeField` (when not 0) is written as both size fields instead
  // of the data's true size.
  bool directoryMethod = false;
  uint32_t sizeField = 0;
};

// An LZH archive of uncompressed (-lh0-) members with header level 0 or 2.
std::vector<uint8_t> MakeLzh(const std::vector<ArchiveMember>& members, int level);

// A ZIP archive of stored members.
std::vector<uint8_t> MakeZip(const std::vector<ArchiveMember>& members);
