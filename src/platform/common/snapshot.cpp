// The screen as a picture file: the graphics memory written as an 8-bit
// indexed PNG whose palette is the 256 palette registers, or the true-colour
// screen as an RGB PNG, exactly the lines of the current display mode. F12
// and the script's "snap" both come here.
//
// The writer is deterministic (no time chunk, fixed compression settings),
// so two runs that show the same screen give byte-identical files and the
// end-to-end harness may compare files as they are.
//
// F12's pictures go where a desktop keeps pictures, into a folder of their
// own: never beside the set, whose directory may be a temporary one or
// someone else's.
#include <png.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/common/vm.h"
#include "platform/pc98.h"

namespace {

struct SnapshotFile {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

// libpng reports its failures by longjmp; nothing with a destructor lives
// between the setjmp and the calls that may jump.
bool WriteRgbRows(SnapshotFile& out, int lines, uint8_t* row) {
  if (setjmp(png_jmpbuf(out.png))) return false;
  png_init_io(out.png, out.file);
  png_set_compression_level(out.png, 6);
  png_set_IHDR(out.png, out.info, GraphicsLineBytes, lines, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(out.png, out.info);
  const uint32_t* pixels = GraphicsMemory32();
  for (int y = 0; y < lines; y++) {
    for (int x = 0; x < GraphicsLineBytes; x++) {
      const uint32_t p = pixels[y * GraphicsLineBytes + x];
      row[3 * x] = uint8_t(p >> 16);
      row[3 * x + 1] = uint8_t(p >> 8);
      row[3 * x + 2] = uint8_t(p);
    }
    png_write_row(out.png, row);
  }
  png_write_end(out.png, out.info);
  return true;
}

bool WriteRows(SnapshotFile& out, int lines) {
  if (setjmp(png_jmpbuf(out.png))) return false;
  png_init_io(out.png, out.file);
  png_set_compression_level(out.png, 6);
  png_set_IHDR(out.png, out.info, GraphicsLineBytes, lines, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  const uint8_t(*registers)[3] = VmPaletteRegisters();
  for (int i = 0; i < 256; i++) {
    colours[i].red = registers[i][0];
    colours[i].green = registers[i][1];
    colours[i].blue = registers[i][2];
  }
  png_set_PLTE(out.png, out.info, colours, 256);
  png_write_info(out.png, out.info);
  uint8_t* pixels = GraphicsMemory();
  for (int y = 0; y < lines; y++) png_write_row(out.png, pixels + y * GraphicsLineBytes);
  png_write_end(out.png, out.info);
  return true;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeDirectory() {
  std::string home = Environment("HOME");
  if (home.empty()) {
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = entry->pw_dir;
  }
  return home.empty() || home[0] != '/' ? "" : WithoutTrailingSlashes(home);
}

// The line xdg-user-dirs writes: XDG_PICTURES_DIR="$HOME/Pictures", a path
// that is absolute or starts with $HOME, with \ before a quote, a backslash
// or a dollar sign. The last such line counts; "" when there is none.
std::string UserDirsPictures(const std::string& home) {
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') {
    if (home.empty()) return "";
    config = home + "/.config";
  }
  FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "r");
  if (!file) return "";
  static const std::string Key = "XDG_PICTURES_DIR=";
  std::string found;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, Key.size(), Key) != 0) continue;
    std::string quoted = line.substr(start + Key.size());
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') continue;
    std::string value;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
      if (quoted[i] == '\\' && i + 2 < quoted.size()) ++i;
      value += quoted[i];
    }
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') found = value;
  }
  std::fclose(file);
  return found;
}

bool WritableDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(path.c_str(), W_OK) == 0;
}

// mkdir -p; the folders are the user's own, so they get the usual mode.
bool MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return WritableDirectory(path);
}

}  // namespace

std::string VmSnapshotDirectory() {
  const std::string home = HomeDirectory();
  std::string pictures = Environment("XDG_PICTURES_DIR");
  if (pictures.empty() || pictures[0] != '/') pictures = UserDirsPictures(home);
  if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
  if (!pictures.empty()) {
    const std::string folder = WithoutTrailingSlashes(pictures) + "/pupalo";
    if (MakeDirectories(folder)) return folder + "/";
  }
  if (!home.empty() && WritableDirectory(home)) return home == "/" ? home : home + "/";
  return "";
}

bool VmWriteScreenFile(std::string& path) {
  path.clear();
  const std::string directory = VmSnapshotDirectory();
  if (directory.empty()) return false;
  // Names that count up and never replace an earlier picture, so that a row
  // of F12 presses keeps every one.
  char name[32];
  struct stat info;
  for (int number = 1; number < 100000; number++) {
    std::snprintf(name, sizeof name, "pupalo%03d.png", number);
    path = directory + name;
    if (lstat(path.c_str(), &info) != 0 && errno == ENOENT) return VmWriteSnapshot(path);
  }
  return false;
}

bool VmWriteSnapshot(const std::string& path) {
  int lines = VmDisplayLines();
  if (lines <= 0 || lines > GraphicsLines) lines = GraphicsLines;
  SnapshotFile out;
  out.file = std::fopen(path.c_str(), "wb");
  if (!out.file) return false;
  out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (out.png) out.info = png_create_info_struct(out.png);
  static uint8_t rgbRow[GraphicsLineBytes * 3];
  bool written = out.png && out.info &&
                 (VmScreenDepth() == 32 ? WriteRgbRows(out, lines, rgbRow) : WriteRows(out, lines));
  png_destroy_write_struct(out.png ? &out.png : nullptr, out.info ? &out.info : nullptr);
  // A full disk shows only at the close; a partial picture must not count
  // as written, nor stay behind looking like a good one.
  if (std::fclose(out.file) != 0) written = false;
  if (!written) std::remove(path.c_str());
  return written;
}
