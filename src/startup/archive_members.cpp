// LZH members stored with the directory method but carrying a file's bytes.
// Some archivers wrote a set's CNF that way; the outside archivers then
// make an empty directory of that name (or nothing), and the set cannot be
// opened. The archive's own headers say where the bytes are: they are
// copied out here, uncompressed as they are stored.
//
// Everything about a member comes from a header of a file from the
// internet, so every size is checked against the archive, only the last
// component of the name is used, and the file is written only into the
// work directory, never over anything, never through a link.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "setdata/setdata.h"
#include "startup/startup_internal.h"

namespace {

// Archives beyond this are walked only this far; doll sets are far smaller.
constexpr size_t MostArchiveBytes = size_t(64) << 20;

bool IsMethod(const uint8_t* p) {
  return p[0] == '-' && p[1] == 'l' && (p[2] == 'h' || p[2] == 'z') && p[4] == '-';
}

// The part of a stored name after its last separator ("/", "\" or the
// level-2 separator 0xFF). Names that are no plain file name give "".
std::string LastComponent(const std::string& name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c == '\\' || c == 0xFF) start = i + 1;
  }
  std::string last = name.substr(start);
  if (last == "." || last == ".." || last.find('\0') != std::string::npos) return "";
  return last;
}

bool WantedExtension(const std::string& name) {
  return EndsWithUpper(name, ".CNF") || EndsWithUpper(name, ".CEL") ||
         EndsWithUpper(name, ".KCF") || EndsWithUpper(name, ".WAV");
}

// Extended headers of levels 1 and 2: a chain of (size, type, body) whose
// size counts its own next-size field; the file name is type 1. Returns the
// bytes the chain takes, or 0 when it leaves the archive.
size_t ReadExtendedHeaders(const uint8_t* bytes, size_t size, size_t at, uint32_t first,
                           std::string& name) {
  size_t used = 0;
  uint32_t next = first;
  // A chain may not loop for ever: each header is at least three bytes.
  for (int guard = 0; next != 0 && guard < 4096; ++guard) {
    if (next < 3 || at + used + next > size) return 0;
    const uint8_t* h = bytes + at + used;
    if (h[0] == 0x01) name.assign(reinterpret_cast<const char*>(h + 1), next - 3);
    used += next;
    next = Le16(h + next - 2);
  }
  return used;
}

}  // namespace

std::vector<LzhMember> WalkLzhHeaders(const uint8_t* bytes, size_t size) {
  std::vector<LzhMember> members;
  size_t at = 0;
  while (at + 22 <= size && bytes[at] != 0) {
    const uint8_t* h = bytes + at;
    if (!IsMethod(h + 2)) break;
    LzhMember m;
    m.directoryMethod = std::memcmp(h + 2, "-lhd-", 5) == 0;
    const uint32_t packed = Le32(h + 7), original = Le32(h + 11);
    const int level = h[20];
    size_t headerBytes = 0, extBytes = 0;
    if (level == 0 || level == 1) {
      headerBytes = size_t(h[0]) + 2;
      const size_t nameLength = h[21];
      if (22 + nameLength > headerBytes || at + headerBytes > size) break;
      m.name.assign(reinterpret_cast<const char*>(h + 22), nameLength);
      if (level == 1) {
        if (headerBytes < 2) break;
        extBytes = ReadExtendedHeaders(bytes, size, at + headerBytes, Le16(h + headerBytes - 2),
                                       m.name);
        if (Le16(h + headerBytes - 2) != 0 && extBytes == 0) break;
        // The packed size of level 1 counts the extended headers.
        if (extBytes > packed) break;
      }
    } else if (level == 2) {
      headerBytes = Le16(h);
      if (headerBytes < 26 || at + headerBytes > size) break;
      // Its extended headers lie inside the header's own size.
      if (ReadExtendedHeaders(bytes, at + headerBytes, at + 26, Le16(h + 24), m.name) == 0 &&
          Le16(h + 24) != 0)
        break;
    } else {
      break;
    }
    m.dataOffset = at + headerBytes + extBytes;
    const size_t stored = size_t(packed) - extBytes;
    const size_t held = m.dataOffset <= size ? size - m.dataOffset : 0;
    m.dataBytes = std::min({stored, size_t(original), held});
    members.push_back(m);
    if (stored > held) break;
    at = m.dataOffset + stored;
  }
  return members;
}

int RecoverDirectoryMembers(const std::string& archive) {
  if (!EndsWithUpper(archive, ".LZH") || WorkDirectory.empty()) return 0;
  DosFile* file = DosOpen(archive, DosReadBinary);
  if (!file) return 0;
  std::vector<uint8_t> bytes;
  for (size_t got = 1; got > 0 && bytes.size() < MostArchiveBytes;) {
    const size_t had = bytes.size();
    bytes.resize(had + (size_t(1) << 20));
    got = DosRead(file, bytes.data() + had, bytes.size() - had);
    bytes.resize(had + got);
  }
  DosClose(file);
  int recovered = 0;
  for (const LzhMember& m : WalkLzhHeaders(bytes.data(), bytes.size())) {
    if (!m.directoryMethod || m.dataBytes == 0) continue;
    const std::string name = LastComponent(m.name);
    if (name.empty() || !WantedExtension(name)) continue;
    const std::string path = WorkDirectory + "/" + name;
    // Only an empty directory of that very name (what the archiver made of
    // the member) gives way; a file or anything with contents is left alone.
    if (DosIsSymbolicLink(path) || DosFileExists(path)) continue;
    if (DosDirectoryExists(path) && DosRemoveDirectory(path) != 0) continue;
    if (DosWriteNewFile(WorkDirectory, name, bytes.data() + m.dataOffset, m.dataBytes) == 0)
      ++recovered;
  }
  return recovered;
}
