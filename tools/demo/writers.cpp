// The file writers: cels of all three kinds, palettes old and new, and the
// chime, each laid out byte by byte as the viewer reads them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "demo.h"

// Goes straight in front of each file name with nothing put between, so it has to end in a
// separator: "demo/" and "chime.wav" make "demo/chime.wav".
std::string OutDir;

size_t BytesWritten = 0;

// The writers below build a whole file in memory and hand it over in one piece. Failure to open
// it, or a short write, ends the program with status 1, and BytesWritten grows only after fwrite
// took all the bytes.
void Save(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = OutDir + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "make_demo: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
  BytesWritten += bytes.size();
}

namespace {

void Put16(std::vector<uint8_t>& b, int v) {
  b.push_back(uint8_t(v & 255));
  b.push_back(uint8_t(v >> 8 & 255));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, int(v & 0xFFFF));
  Put16(b, int(v >> 16));
}

void PutText(std::vector<uint8_t>& b, const char* s) {
  while (*s) b.push_back(uint8_t(*s++));
}

// Rows go out top down. With 4 bits the left pixel of a pair takes the high half, and a row ends
// on a whole byte: a width of 5 gives three bytes, the last with a low half of 0.
void PutPixels(std::vector<uint8_t>& b, const Image& im, int bits) {
  for (int y = 0; y < im.h; ++y) {
    if (bits == 8) {
      for (int x = 0; x < im.w; ++x) b.push_back(im.At(x, y));
      continue;
    }
    for (int x = 0; x < im.w; x += 2) {
      int hi = im.At(x, y), lo = x + 1 < im.w ? im.At(x + 1, y) : 0;
      // A value above 15 would run into the other half of the byte, so it stops the program.
      if (hi > 15 || lo > 15) {
        std::fprintf(stderr, "make_demo: 4-bit cel with value %d\n", std::max(hi, lo));
        std::exit(1);
      }
      b.push_back(uint8_t(hi << 4 | lo));
    }
  }
}

}  // namespace

void SaveOldCel(const std::string& name, const Image& im) {
  std::vector<uint8_t> b;
  Put16(b, im.w);
  Put16(b, im.h);
  PutPixels(b, im, 4);
  Save(name, b);
}

void SaveHeaderCel(const std::string& name, const Image& im, int bits, int xOffset, int yOffset) {
  std::vector<uint8_t> b;
  PutText(b, "KiSS");
  b.push_back(0x20);
  b.push_back(uint8_t(bits));
  Put16(b, 0);
  Put16(b, im.w);
  Put16(b, im.h);
  Put16(b, xOffset & 0xFFFF);
  Put16(b, yOffset & 0xFFFF);
  // The fields so far take 16 bytes; zeros bring the header to 32, which has to happen before the
  // pixels are appended.
  b.resize(32, 0);
  PutPixels(b, im, bits);
  Save(name, b);
}

namespace {

// Rounds to the nearest of 16 steps: 100 becomes 6, and 255, which would round to 16, is held at
// 15.
int Nibble(int c) { return std::min(15, (c + 8) / 16); }

}  // namespace

void SavePalette(const PaletteFile& p) {
  std::vector<uint8_t> b;
  if (!p.header) {
    // The old layout: 16 colours of 12 bits in each of ten groups.
    for (int g = 0; g < kGroups; ++g)
      for (const Rgb& c : p.cols[g]) {
        b.push_back(uint8_t(Nibble(c.r) << 4 | Nibble(c.b)));
        b.push_back(uint8_t(Nibble(c.g)));
      }
  } else {
    PutText(b, "KiSS");
    b.push_back(0x10);
    b.push_back(24);
    Put16(b, 0);
    // The count comes from group 0 alone, so the groups all need the same number of colours.
    Put16(b, int(p.cols[0].size()));
    Put16(b, p.groups);
    b.resize(32, 0);
    for (int g = 0; g < p.groups; ++g)
      for (const Rgb& c : p.cols[g]) {
        b.push_back(uint8_t(c.r));
        b.push_back(uint8_t(c.g));
        b.push_back(uint8_t(c.b));
      }
  }
  Save(p.name, b);
}

// Two bell strokes, high then low, 8-bit mono PCM in the plainest RIFF
// layout: "RIFF", size, "WAVEfmt ", a 16-byte fmt chunk, "data".
void SaveChime() {
  const int rate = 11025, count = rate * 9 / 10;
  std::vector<uint8_t> pcm;
  for (int i = 0; i < count; ++i) {
    float t = float(i) / rate, v = 0;
    const float notes[2][2] = {{0.0f, 784.0f}, {0.26f, 659.3f}};
    for (const auto& n : notes) {
      float u = t - n[0];
      if (u < 0) continue;
      float env = std::min(1.0f, u / 0.004f) * std::exp(-u * 5.5f);
      float w = 6.2831853f * n[1] * u;
      v += env * (std::sin(w) + 0.3f * std::sin(2.76f * w) * std::exp(-u * 9) + 0.12f * std::sin(5.4f * w));
    }
    pcm.push_back(uint8_t(std::clamp(int(std::lround(128 + 62 * v)), 1, 255)));
  }
  std::vector<uint8_t> b;
  PutText(b, "RIFF");
  // 36 counts the header bytes after this field, so the size is that of the file less 8.
  Put32(b, uint32_t(36 + pcm.size()));
  PutText(b, "WAVEfmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, rate);
  Put32(b, rate);
  Put16(b, 1);
  Put16(b, 8);
  PutText(b, "data");
  Put32(b, uint32_t(pcm.size()));
  b.insert(b.end(), pcm.begin(), pcm.end());
  Save("chime.wav", b);
}
