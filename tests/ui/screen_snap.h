// What a modal window showed while it was open: the input script's "snap"
// writes the screen as an indexed PNG in the middle of the window's loop,
// and this reads it back as colour indices.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace snap {

struct Screen {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // True when some pixel of the rectangle has colour `c`.
  bool Holds(int x1, int y1, int x2, int y2, uint8_t c) const {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (At(x, y) == c) return true;
    return false;
  }
  std::vector<uint8_t> Rect(int x1, int y1, int x2, int y2) const {
    std::vector<uint8_t> bytes;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) bytes.push_back(At(x, y));
    return bytes;
  }
};

inline bool Read(const std::string& path, Screen& screen) {
  IndexedPicture picture;
  if (!ReadIndexedPng(path, picture)) return false;
  screen.width = picture.width;
  screen.height = picture.height;
  screen.pixels = std::move(picture.pixels);
  return true;
}

}  // namespace snap
