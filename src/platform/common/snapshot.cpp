// The screen as a picture file: the graphics memory written as an 8-bit
// indexed PNG whose palette is the 256 palette registers, or the true-colour
// screen as an RGB PNG, exactly the lines of the current display mode. F12
// and the script's "snap" both come here.
//
// The writer is deterministic (no time chunk, fixed compression settings),
// so two runs that show the same screen give byte-identical files and the
// end-to-end harness may compare files as they are.
#include <png.h>

#include <csetjmp>
#include <cstdio>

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
  const uint8_t (*registers)[3] = VmPaletteRegisters();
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

}  // namespace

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
