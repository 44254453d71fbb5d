// Helpers shared by the tests: a scratch directory per test, files written
// by the test, and a reset of the program's and the machine's state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh empty directory under the build's temporary area, removed at the
// end of the test program. Ends in "/".
std::string MakeTempDir();
void WriteFile(const std::string& path, const std::string& bytes);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadFile(const std::string& path);

// Puts the fake machine and the program's state back to their start.
void ResetAll();

// The folder of real doll sets (the CMake cache variable PUPALO_KISS_SETS),
// or "" when it is not there.
std::string KissSetsDir();
// Why the real doll sets cannot be unpacked here, for GTEST_SKIP: the folder
// is missing or 7z is not on PATH; "" when they can.
std::string RealSetsMissing();

// An indexed PNG as the snapshot writer writes it: colour indices, and the
// palette with its red, green and blue.
struct IndexedPicture {
  int width = 0, height = 0, colourType = -1, paletteCount = 0;
  uint8_t palette[256][3] = {};
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
bool ReadIndexedPng(const std::string& path, IndexedPicture& picture);
