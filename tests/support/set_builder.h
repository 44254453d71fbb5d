// One way for tests and benchmarks to make a doll set: describe it, then
// either write it as files (a CNF, its cels and palettes) for the readers to
// load, or install it straight into the set tables and the cel store for
// tests of what comes after loading.
//
//   SetBuilder set(dir);
//   set.Palette("pal.kcf")
//       .Cel("body.cel", 8, 40, 60, pixels).Offset(2, 3)
//       .Object(1, "body.cel").At(1, 100, 50)
//       .Object(2, "hat.cel", 1, 0x003)
//       .Fkiss("@initialize()");
//   std::string cnf = set.Write();   // or set.Install();
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The file formats, byte for byte. Cel data is given as stored: 4-bit rows of
// (width + 1) / 2 bytes, high nibble first; 8-bit rows of width bytes; 32-bit
// pixels of four bytes.
Bytes KissCel(int bits, int width, int height, int x, int y, const Bytes& data, int mark = 32);
Bytes OldCel(int width, int height, const Bytes& data);  // 4-bit, no header
// A KiSS cel of the right size whose data bytes are all `fill`.
Bytes SolidCel(int bits, int width, int height, uint8_t fill);
Bytes KissPalette(int bits, int colours, int groups, const Bytes& data, int mark = 16);
// Old format: 10 groups of 16 twelve-bit colours; colour i of group g is
// red g, green i, blue 15 - i (as 4-bit values).
Bytes OldPalette();
// Stored rows from pixel values, one value a pixel (4-bit values become
// nibbles; 8- and 32-bit data is already as stored).
Bytes PackRows(int bits, int width, const Bytes& pixels);

class SetBuilder {
 public:
  static constexpr uint16_t AllSets = 0x3FF;

  // `dir` is where Write puts the files (ending in "/"); Install needs none.
  explicit SetBuilder(std::string dir = "");

  // A palette file of the CNF's %-lines, in order: the first is palette 0.
  SetBuilder& Palette(const std::string& file, const Bytes& bytes = OldPalette());

  // A cel file of 4, 8 or 32 bits from pixel values, one a pixel (four
  // bytes, blue, green, red, alpha, for 32 bits): written with the KiSS
  // header. An empty `pixels` is a cel of colour 0.
  SetBuilder& Cel(const std::string& file, int bits, int width, int height,
                  const Bytes& pixels = {});
  // The same from the bytes as stored (padding nibbles included).
  SetBuilder& StoredCel(const std::string& file, int bits, int width, int height,
                        const Bytes& data);
  // Modifiers of the last cel file: its offset in the header; written in
  // the old format (4 bits, no header, no offset).
  SetBuilder& Offset(int x, int y);
  SetBuilder& OldFormat();

  // A cel line: object `number` shows `file` in palette `palette` in the
  // sets of the mask.
  SetBuilder& Object(int number, const std::string& file, int palette = 0, uint16_t sets = AllSets);
  // Modifiers of the last cel line, for Install: where its pixels go in the
  // store (a linear position; by default after the previous cel), and its
  // transparency.
  SetBuilder& StoreAt(uint32_t position);
  SetBuilder& Transparency(int value);

  // Where object `number` stands in every set, or in one set.
  SetBuilder& At(int number, int x, int y);
  SetBuilder& At(int number, int set, int x, int y);
  // Where the panel (slot 0) stands in every set, for Install.
  SetBuilder& PanelAt(int x, int y);

  // A line of the CNF's event script (written after ";@"), or any CNF line
  // as it is.
  SetBuilder& Fkiss(const std::string& line);
  SetBuilder& Line(const std::string& text);

  // The files into the directory, the CNF as `cnfName`; its path.
  std::string Write(const std::string& cnfName = "kiss.cnf") const;

  // The set straight into the tables: ObjectTable slots 1, 2, ... for the
  // object numbers in order of first mention (slot 0 is the panel's),
  // ObjectIndex, one
  // CelTable entry per cel line after the panel's cel 0 (hidden, 4-bit,
  // 8 x 4), one CelFileTable row per file, and the pixels into the store
  // (a handle is opened when there is none and grown as needed). Positions
  // are in screen coordinates, as after laying out the view. The cel lines'
  // file need not be declared: such a cel is 10 x 10 and stores nothing.
  void Install() const;
  // The panel's cel 0 for Install: a 4-bit picture (into PanelImage)
  // shown in `sets`.
  SetBuilder& PanelCel(int width, int height, const Bytes& pixels, uint16_t sets = AllSets);

  const std::string& Dir() const { return dir_; }

 private:
  struct CelFile {
    std::string name;
    int bits, width, height, x = 0, y = 0;
    Bytes data;  // as stored
    bool old = false;
  };
  struct CelLine {
    int object;
    std::string file;
    int palette;
    uint16_t sets;
    int64_t storeAt = -1;
    int transparency = 0;
  };
  struct Place {
    int object, set, x, y;  // object -1: the panel; set -1: every set
  };
  const CelFile* Find(const std::string& file) const;

  std::string dir_;
  std::vector<std::pair<std::string, Bytes>> palettes_;
  std::vector<CelFile> files_;
  std::vector<CelLine> lines_;
  std::vector<Place> places_;
  std::vector<int> mentioned_;  // object numbers in order of first mention
  std::vector<std::string> script_, extra_;
  bool panel_ = false;
  CelFile panelCel_{};
  uint16_t panelSets_ = 0;
};
