#include "startup/archive_writers.h"

#include <utility>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// The CRC of LZH archives: CRC-16 with the reflected polynomial 0xA001.
uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : data) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

constexpr uint32_t DosTimeStamp = (uint32_t(44) << 25) | (1 << 21) | (1 << 16);  // 2024-01-01

const char* Method(const ArchiveMember& m) { return m.directoryMethod ? "-lhd-" : "-lh0-"; }
uint32_t SizeField(const ArchiveMember& m) { return m.sizeField ? m.sizeField : uint32_t(m.data.size()); }

void LzhLevel0(std::vector<uint8_t>& out, const ArchiveMember& m) {
  std::vector<uint8_t> h;
  PutText(h, Method(m));
  Put32(h, SizeField(m));
  Put32(h, SizeField(m));
  Put32(h, DosTimeStamp);
  h.push_back(0x20);  // attribute: archive
  h.push_back(0);     // level
  h.push_back(uint8_t(m.name.size()));
  PutText(h, m.name);
  Put16(h, Crc16(m.data));
  uint8_t sum = 0;
  for (uint8_t b : h) sum = uint8_t(sum + b);
  out.push_back(uint8_t(h.size()));
  out.push_back(sum);
  out.insert(out.end(), h.begin(), h.end());
  PutText(out, m.data);
}

// Level 2 keeps the directory in its own extended header, with 0xFF as the
// separator, which is how paths reach an extractor from a real archive.
void LzhLevel2(std::vector<uint8_t>& out, const ArchiveMember& m) {
  std::string dir, file = m.name;
  if (size_t slash = m.name.rfind('/'); slash != std::string::npos) {
    dir = m.name.substr(0, slash + 1);
    file = m.name.substr(slash + 1);
    for (char& c : dir)
      if (c == '/') c = char(0xFF);
  }
  std::vector<std::pair<uint8_t, std::string>> headers = {{0x01, file}};
  if (!dir.empty()) headers.push_back({0x02, dir});

  std::vector<uint8_t> h;
  Put16(h, 0);  // total header size, filled below
  PutText(h, Method(m));
  Put32(h, SizeField(m));
  Put32(h, SizeField(m));
  Put32(h, 1704067200);  // 2024-01-01 as a Unix time
  h.push_back(0x20);
  h.push_back(2);
  Put16(h, Crc16(m.data));
  h.push_back('U');
  // Each extended header: its size (counting the size field of the next),
  // its type, its body; a size of 0 ends the chain.
  Put16(h, uint32_t(headers[0].second.size() + 3));
  for (size_t i = 0; i < headers.size(); ++i) {
    h.push_back(headers[i].first);
    PutText(h, headers[i].second);
    Put16(h, i + 1 < headers.size() ? uint32_t(headers[i + 1].second.size() + 3) : 0);
  }
  // A header whose size has a low byte of 0 would read as the archive's end.
  if ((h.size() & 0xFF) == 0) h.push_back(0);
  h[0] = uint8_t(h.size());
  h[1] = uint8_t(h.size() >> 8);
  out.insert(out.end(), h.begin(), h.end());
  PutText(out, m.data);
}

}  // namespace

std::vector<uint8_t> MakeLzh(const std::vector<ArchiveMember>& members, int level) {
  std::vector<uint8_t> out;
  for (const ArchiveMember& m : members) {
    if (level == 2)
      LzhLevel2(out, m);
    else
      LzhLevel0(out, m);
  }
  out.push_back(0);
  return out;
}

std::vector<uint8_t> MakeZip(const std::vector<ArchiveMember>& members) {
  std::vector<uint8_t> out, central;
  for (const ArchiveMember& m : members) {
    uint32_t offset = uint32_t(out.size());
    uint32_t crc = Crc32(m.data);
    uint32_t size = uint32_t(m.data.size());
    Put32(out, 0x04034B50);
    Put16(out, 10);  // version needed
    Put16(out, 0);   // flags
    Put16(out, 0);   // stored
    Put32(out, DosTimeStamp);
    Put32(out, crc);
    Put32(out, size);
    Put32(out, size);
    Put16(out, uint32_t(m.name.size()));
    Put16(out, 0);
    PutText(out, m.name);
    PutText(out, m.data);

    Put32(central, 0x02014B50);
    Put16(central, m.symlink ? (3 << 8) | 20 : 20);  // made by Unix for a link, else MS-DOS
    Put16(central, 10);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, DosTimeStamp);
    Put32(central, crc);
    Put32(central, size);
    Put32(central, size);
    Put16(central, uint32_t(m.name.size()));
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, m.symlink ? 0120777u << 16 : 0x20);
    Put32(central, offset);
    PutText(central, m.name);
  }
  uint32_t centralOffset = uint32_t(out.size());
  out.insert(out.end(), central.begin(), central.end());
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, uint32_t(members.size()));
  Put16(out, uint32_t(members.size()));
  Put32(out, uint32_t(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}
