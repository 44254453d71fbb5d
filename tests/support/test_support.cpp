/*
 * Provides the tests with scratch directories, whole-file reading and writing, a state reset and a
 * libpng reader for indexed pictures. MakeTempDir notes each directory in a list, and the
 * destructor of a static object deletes them when the program exits, so tests need no clean-up of
 * their own.
 */
#include "support/test_support.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "setdata/setdata.h"
#include "startup/startup_internal.h"

namespace fs = std::filesystem;

// Weak so that a test program linked with the SDL build (none is) or a
// benchmark can do without the fake machine's reset.
__attribute__((weak)) void FakeReset();

namespace {
// Never destroyed: the cleanup below runs at exit and still needs it.
std::vector<std::string>& Created() {
  static auto* dirs = new std::vector<std::string>;
  return *dirs;
}
struct Cleanup {
  ~Cleanup() {
    for (auto& d : Created()) {
      // With an error code remove_all reports a failed deletion without throwing, which in a
      // destructor would end the program.
      std::error_code ec;
      fs::remove_all(d, ec);
    }
  }
} cleanup;
}  // namespace

std::string MakeTempDir() {
  std::string base = fs::temp_directory_path().string() + "/pupalo-test-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable copy ending in a null.
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) std::abort();
  std::string dir(buf.data());
  Created().push_back(dir);
  return dir + "/";
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives "", the same as an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void ResetAll() {
  ResetAllState();
  // An undefined weak function has a null address, so this test skips the call where no fake
  // machine is linked.
  if (FakeReset) FakeReset();
}

std::string KissSetsDir() {
#ifdef PUPALO_KISS_SETS
  if (fs::is_directory(PUPALO_KISS_SETS)) return PUPALO_KISS_SETS;
#endif
  return "";
}

std::string RealSetsMissing() {
#ifdef PUPALO_KISS_SETS
  const std::string configured = PUPALO_KISS_SETS;
#else
  const std::string configured;
#endif
  if (KissSetsDir().empty())
    return "no doll sets in '" + configured +
           "' (configure with -DPUPALO_KISS_SETS=<folder of the sets' archives>)";
  if (std::system("command -v 7z >/dev/null 2>&1") != 0) return "7z is not on PATH";
  return "";
}

bool ReadIndexedPng(const std::string& path, IndexedPicture& picture) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  // libpng reports an error by jumping back here with a nonzero value. The block is then skipped,
  // ok stays false, and the clean-up below runs in both cases.
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_read_info(png, info);
    picture.width = int(png_get_image_width(png, info));
    picture.height = int(png_get_image_height(png, info));
    picture.colourType = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    picture.paletteCount = 0;
    png_get_PLTE(png, info, &colours, &picture.paletteCount);
    for (int i = 0; i < picture.paletteCount && i < 256; i++) {
      picture.palette[i][0] = colours[i].red;
      picture.palette[i][1] = colours[i].green;
      picture.palette[i][2] = colours[i].blue;
    }
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    // Rows go in at one byte a pixel with no conversion requested, so the file must hold 8-bit
    // indices.
    for (int y = 0; y < picture.height; y++)
      png_read_row(png, picture.pixels.data() + size_t(y) * size_t(picture.width), nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}
