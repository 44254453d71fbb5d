// Compares a screenshot of the viewer's window (an X window dump) with a
// PNG that the viewer wrote of its screen (indexed, or RGB from the
// true-colour screen).
//
//   xwd_compare WINDOW.xwd PICTURE.png
//
// The window shows the picture scaled by a whole factor and centred, with
// black around it. Every picture pixel's colour must be the colour
// of the window at the middle of that pixel's block, and everything around
// the picture must be black. Exit status 0 when they agree, 1 at the first
// disagreement (reported), 2 when a file cannot be read.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// One colour component scaled to 8 bits, whatever the width of its mask.
uint32_t Component(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) shift++;
  uint32_t top = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / top;
}

// The header is 25 big-endian 32-bit fields, then the window name, then the
// colour map entries of 12 bytes, then the pixels.
bool ReadXwd(const char* path, Picture& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "xwd_compare: cannot open %s\n", path);
    return false;
  }
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
  std::fclose(f);
  if (b.size() < 100) {
    std::fprintf(stderr, "xwd_compare: %s is too short for a window dump\n", path);
    return false;
  }
  uint32_t h[25];
  for (int i = 0; i < 25; i++) h[i] = Be32(b, size_t(i) * 4);
  uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5];
  uint32_t byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12];
  uint32_t redMask = h[14], greenMask = h[15], blueMask = h[16], colours = h[19];
  uint32_t windowWidth = h[20], windowHeight = h[21];
  if (version != 7 || format != 2 || bitsPerPixel != 32) {
    std::fprintf(stderr, "xwd_compare: %s is not a 32-bit ZPixmap dump of version 7\n", path);
    return false;
  }
  uint64_t pixels = uint64_t(headerSize) + uint64_t(colours) * 12;
  if (headerSize < 100 || width == 0 || width > 16384 || height > 16384 ||
      bytesPerLine < uint64_t(width) * 4 || pixels + uint64_t(bytesPerLine) * height > b.size()) {
    std::fprintf(stderr, "xwd_compare: %s is cut short or its sizes do not fit\n", path);
    return false;
  }
  // xwd leaves out what lies off the screen, and the picture's place could
  // no longer be worked out from the sizes.
  if (width != windowWidth || height != windowHeight) {
    std::fprintf(stderr, "xwd_compare: %s holds %u x %u of a %u x %u window: it reaches off the screen\n",
                 path, width, height, windowWidth, windowHeight);
    return false;
  }
  out.width = int(width);
  out.height = int(height);
  out.rgb.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; y++) {
    const uint8_t* line = b.data() + pixels + uint64_t(y) * bytesPerLine;
    for (uint32_t x = 0; x < width; x++) {
      const uint8_t* p = line + x * 4;
      uint32_t v = byteOrder == 0 ? uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]
                                  : uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
      out.rgb[size_t(y) * width + x] =
          Component(v, redMask) << 16 | Component(v, greenMask) << 8 | Component(v, blueMask);
    }
  }
  return true;
}

// libpng reports failures by longjmp: nothing with a destructor is created
// between the setjmp and the calls that may jump.
bool ReadRows(png_structp png, png_infop info, std::FILE* f, Picture& out, std::vector<uint8_t>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  if (type == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8) {
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    if (out.width <= 0 || out.height <= 0 || out.width > 16384 || out.height > 16384) return false;
    rows.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int y = 0; y < out.height; y++)
      png_read_row(png, rows.data() + size_t(y) * size_t(out.width) * 3, nullptr);
    out.rgb.resize(rows.size() / 3);
    for (size_t i = 0; i < out.rgb.size(); i++)
      out.rgb[i] = uint32_t(rows[3 * i]) << 16 | uint32_t(rows[3 * i + 1]) << 8 | rows[3 * i + 2];
    return true;
  }
  if (type != PNG_COLOR_TYPE_PALETTE) return false;
  png_set_packing(png);
  png_read_update_info(png, info);
  png_colorp palette = nullptr;
  int count = 0;
  if (!png_get_PLTE(png, info, &palette, &count)) return false;
  out.width = int(png_get_image_width(png, info));
  out.height = int(png_get_image_height(png, info));
  if (out.width <= 0 || out.height <= 0 || out.width > 16384 || out.height > 16384) return false;
  rows.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; y++) png_read_row(png, rows.data() + size_t(y) * size_t(out.width), nullptr);
  out.rgb.resize(rows.size());
  for (size_t i = 0; i < rows.size(); i++) {
    if (rows[i] >= count) return false;
    const png_color& c = palette[rows[i]];
    out.rgb[i] = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
  }
  return true;
}

bool ReadPng(const char* path, Picture& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> rows;
  bool read = info && ReadRows(png, info, f, out, rows);
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  std::fclose(f);
  if (!read) std::fprintf(stderr, "xwd_compare: %s is not a readable indexed or RGB PNG\n", path);
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WINDOW.xwd PICTURE.png\n", argv[0]);
    return 2;
  }
  Picture window, picture;
  if (!ReadXwd(argv[1], window) || !ReadPng(argv[2], picture)) return 2;
  // As the window places it: the largest whole factor that fits, centred.
  int s = window.width / picture.width;
  if (window.height / picture.height < s) s = window.height / picture.height;
  if (s < 1) {
    std::fprintf(stderr, "xwd_compare: the window (%d x %d) is smaller than the picture (%d x %d)\n",
                 window.width, window.height, picture.width, picture.height);
    return 1;
  }
  int left = (window.width - picture.width * s) / 2;
  int top = (window.height - picture.height * s) / 2;
  for (int y = 0; y < picture.height; y++) {
    for (int x = 0; x < picture.width; x++) {
      int wx = left + x * s + s / 2, wy = top + y * s + s / 2;
      uint32_t want = picture.rgb[size_t(y) * size_t(picture.width) + size_t(x)];
      uint32_t seen = window.rgb[size_t(wy) * size_t(window.width) + size_t(wx)];
      if (want != seen) {
        std::printf(
            "xwd_compare: picture pixel (%d, %d) is #%06X, the window shows #%06X at (%d, %d)"
            " (scale %d, picture at %d, %d)\n",
            x, y, want, seen, wx, wy, s, left, top);
        return 1;
      }
    }
  }
  for (int y = 0; y < window.height; y++) {
    for (int x = 0; x < window.width; x++) {
      bool inside = x >= left && x < left + picture.width * s && y >= top && y < top + picture.height * s;
      uint32_t seen = window.rgb[size_t(y) * size_t(window.width) + size_t(x)];
      if (!inside && seen != 0) {
        std::printf("xwd_compare: the border is not black: #%06X at (%d, %d)\n", seen, x, y);
        return 1;
      }
    }
  }
  std::printf("xwd_compare: the window shows the picture (scale %d, at %d, %d)\n", s, left, top);
  return 0;
}
