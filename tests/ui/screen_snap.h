// What a modal window showed while it was open: the input script's "snap"
// writes the screen as an indexed PNG in the middle of the window's loop,
// and this reads it back as colour indices.
#pragma once
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_read_info(png, info);
    screen.width = int(png_get_image_width(png, info));
    screen.height = int(png_get_image_height(png, info));
    screen.pixels.resize(size_t(screen.width) * size_t(screen.height));
    for (int y = 0; y < screen.height; ++y)
      png_read_row(png, screen.pixels.data() + size_t(y) * size_t(screen.width), nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

}  // namespace snap
