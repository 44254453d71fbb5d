/*
 * Collects a doll set through chained calls that only record it in vectors; nothing reaches the
 * disk or the set tables until Write or Install, and since both are const one builder can serve
 * for both. Offset and OldFormat change the cel file recorded last, StoreAt and Transparency the
 * cel line recorded last, so their place in the chain matters. Write turns the records into
 * palette, cel and CNF files. Install replaces the tables and copies cel bytes into the store
 * through StoreWrite. Palettes, script and extra lines matter to Write alone; the panel's picture,
 * store positions and transparency to Install alone.
 */
#include "support/set_builder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "display/display.h"
#include "platform/ems.h"
#include "platform/memory.h"
#include "setdata/setdata.h"
#include "setdata/setdata_internal.h"
#include "support/test_support.h"
#include "ui/ui.h"

namespace {

// Low byte first. Masking keeps the low 16 bits, so a negative offset is stored as two's
// complement: -2 becomes FE FF.
void PutLe16(Bytes& b, int value) {
  b.push_back(uint8_t(value & 0xFF));
  b.push_back(uint8_t((value >> 8) & 0xFF));
}

// The four values are width, height, x and y for a cel, but colours, groups, 0 and 0 for a
// palette. They end at byte 16; the resize fills the header up to 32 bytes with zeros.
Bytes KissHeader(int mark, int bits, int a, int b, int c, int d) {
  Bytes h = {'K', 'i', 'S', 'S', uint8_t(mark), uint8_t(bits), 0, 0};
  PutLe16(h, a);
  PutLe16(h, b);
  PutLe16(h, c);
  PutLe16(h, d);
  h.resize(32, 0);
  return h;
}

// A 4-bit row is rounded up to a whole byte: 5 pixels take 3 bytes, so 5 x 2 takes 6.
size_t StoredBytes(int bits, int width, int height) {
  const size_t row = bits == 4 ? size_t(width + 1) / 2 : size_t(width) * size_t(bits / 8);
  return row * size_t(height);
}

// Writes bytes at a linear store position through the four-page window,
// growing the handle (opened when there is none) as needed.
void StoreWrite(uint32_t position, const Bytes& bytes) {
  if (StoreHandle == 0) {
    StoreHandle = EmsAllocate(1);
    StorePages = 1;
  }
  // Rounded up to whole pages, so data ending exactly on a page boundary asks for no further page.
  const uint16_t pages = uint16_t((position + bytes.size() + EmmPageBytes - 1) / EmmPageBytes);
  if (pages > StorePages) {
    EmsGrow(StoreHandle, int16_t(pages - StorePages));
    StorePages = pages;
  }
  // Each pass maps the window at the page holding the next byte and copies up to the window's end,
  // so data longer than the window takes several passes. The offset in the window is less than one
  // page, so each pass copies something and the loop ends.
  for (size_t done = 0; done < bytes.size();) {
    const uint32_t p = position + uint32_t(done);
    const uint16_t page = uint16_t(p / EmmPageBytes);
    EmsMapWindow(StoreHandle, page, StorePages);
    const uint32_t inWindow = p - uint32_t(page) * EmmPageBytes;
    const size_t n = std::min<size_t>(bytes.size() - done, 4 * EmmPageBytes - inWindow);
    std::memcpy(EmsWindow() + inWindow, bytes.data() + done, n);
    done += n;
  }
}

template <class T>
T* ZeroedTable(size_t count) {
  // A count of 0 still allocates one element, so that an empty table has a block of its own.
  const size_t size = sizeof(T) * std::max<size_t>(count, 1);
  T* table = static_cast<T*>(MemAlloc(size));
  std::memset(static_cast<void*>(table), 0, size);
  return table;
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char above 0x7F may be; hence the
  // cast.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The data is appended without comparing its length to the size in the header, so a test can also
// make a cel that is too short or too long.
Bytes KissCel(int bits, int width, int height, int x, int y, const Bytes& data, int mark) {
  Bytes b = KissHeader(mark, bits, width, height, x, y);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes OldCel(int width, int height, const Bytes& data) {
  Bytes b;
  b.reserve(4 + data.size());  // (also keeps GCC 12 from a false overread warning)
  PutLe16(b, width);
  PutLe16(b, height);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The fill is a stored byte, not a colour: at 4 bits, 0x33 gives two pixels of colour 3.
Bytes SolidCel(int bits, int width, int height, uint8_t fill) {
  return KissCel(bits, width, height, 0, 0, Bytes(StoredBytes(bits, width, height), fill));
}

Bytes KissPalette(int bits, int colours, int groups, const Bytes& data, int mark) {
  Bytes b = KissHeader(mark, bits, colours, groups, 0, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes OldPalette() {
  Bytes b;
  for (int g = 0; g < 10; ++g)
    for (int i = 0; i < 16; ++i) {
      // Red is in the high nibble and blue in the low one, with green in the second byte: colour 3
      // of group 2 is 2C 03.
      b.push_back(uint8_t((g << 4) | (15 - i)));
      b.push_back(uint8_t(i));
    }
  return b;
}

// Even columns go to the high nibble, odd ones to the low: a row of 1, 2, 3 becomes 12 30. Values
// must be below 16, or the upper bits of an odd column would mix into its neighbour. The height
// comes from the pixel count, so the width must not be 0 and an incomplete last row is dropped.
Bytes PackRows(int bits, int width, const Bytes& pixels) {
  if (bits != 4) return pixels;
  const int height = int(pixels.size()) / width;
  const int rowBytes = (width + 1) / 2;
  Bytes out(size_t(rowBytes) * height, 0);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      out[size_t(r) * rowBytes + c / 2] |=
          uint8_t(pixels[size_t(r) * width + c] << (c % 2 ? 0 : 4));
  return out;
}

SetBuilder::SetBuilder(std::string dir) : dir_(std::move(dir)) {}

SetBuilder& SetBuilder::Palette(const std::string& file, const Bytes& bytes) {
  palettes_.push_back({file, bytes});
  return *this;
}

SetBuilder& SetBuilder::Cel(const std::string& file, int bits, int width, int height,
                            const Bytes& pixels) {
  // An empty list needs its size worked out here, because PackRows would find no rows in it.
  const Bytes data =
      pixels.empty() ? Bytes(StoredBytes(bits, width, height), 0) : PackRows(bits, width, pixels);
  return StoredCel(file, bits, width, height, data);
}

SetBuilder& SetBuilder::StoredCel(const std::string& file, int bits, int width, int height,
                                  const Bytes& data) {
  files_.push_back({file, bits, width, height, 0, 0, data, false});
  return *this;
}

// Needs an earlier Cel or StoredCel, as back() on an empty vector is undefined. Offset and
// OldFormat may come in either order: the old format ignores the offset when written or installed.
SetBuilder& SetBuilder::Offset(int x, int y) {
  files_.back().x = x;
  files_.back().y = y;
  return *this;
}

SetBuilder& SetBuilder::OldFormat() {
  files_.back().old = true;
  return *this;
}

// Every call adds a cel line, so an object can have several cels, but only the first mention of
// its number is recorded; that order decides the slots in Install.
SetBuilder& SetBuilder::Object(int number, const std::string& file, int palette, uint16_t sets) {
  lines_.push_back({number, file, palette, sets});
  if (std::find(mentioned_.begin(), mentioned_.end(), number) == mentioned_.end())
    mentioned_.push_back(number);
  return *this;
}

SetBuilder& SetBuilder::StoreAt(uint32_t position) {
  lines_.back().storeAt = position;
  return *this;
}

SetBuilder& SetBuilder::Transparency(int value) {
  lines_.back().transparency = value;
  return *this;
}

SetBuilder& SetBuilder::At(int number, int x, int y) { return At(number, -1, x, y); }

// Where entries overlap the later one wins: At(1, 5, 5) followed by At(1, 3, 9, 9) puts object 1
// at 9,9 in set 3 and at 5,5 elsewhere. In the reverse order the place for set 3 would be lost.
SetBuilder& SetBuilder::At(int number, int set, int x, int y) {
  places_.push_back({number, set, x, y});
  if (std::find(mentioned_.begin(), mentioned_.end(), number) == mentioned_.end())
    mentioned_.push_back(number);
  return *this;
}

// Object -1 leads Install to slot 0. Write matches no object number with it, but the entry is
// enough to make Write put out the $ lines.
SetBuilder& SetBuilder::PanelAt(int x, int y) {
  places_.push_back({-1, -1, x, y});
  return *this;
}

SetBuilder& SetBuilder::Fkiss(const std::string& line) {
  script_.push_back(line);
  return *this;
}

SetBuilder& SetBuilder::Line(const std::string& text) {
  extra_.push_back(text);
  return *this;
}

SetBuilder& SetBuilder::PanelCel(int width, int height, const Bytes& pixels, uint16_t sets) {
  panel_ = true;
  panelCel_ = {"", 4, width, height, 0, 0, PackRows(4, width, pixels), false};
  panelSets_ = sets;
  return *this;
}

// Null for an undeclared name, which Install replaces by a blank cel.
const SetBuilder::CelFile* SetBuilder::Find(const std::string& file) const {
  for (const CelFile& f : files_)
    if (f.name == file) return &f;
  return nullptr;
}

std::string SetBuilder::Write(const std::string& cnfName) const {
  for (const auto& [name, bytes] : palettes_) WriteFile(dir_ + name, bytes);
  for (const CelFile& f : files_)
    WriteFile(dir_ + f.name, f.old ? OldCel(f.width, f.height, f.data)
                                   : KissCel(f.bits, f.width, f.height, f.x, f.y, f.data));
  std::string cnf;
  for (const auto& p : palettes_) cnf += "%" + p.first + "\n";
  for (const std::string& text : extra_) cnf += text + "\n";
  for (const CelLine& c : lines_) {
    cnf += "#" + std::to_string(c.object) + " " + c.file;
    if (c.palette) cnf += " *" + std::to_string(c.palette);
    cnf += " :";
    for (int s = 0; s < MaxSets; ++s)
      if (c.sets & (1 << s)) cnf += " " + std::to_string(s);
    cnf += "\n";
  }
  // One $ line a set, each object's place in order of object number.
  int objects = 0;
  // Places are told apart by position alone, so each number up to the highest on a cel line needs
  // an entry, with * where there is no place. Objects 1 and 3 with only 1 placed, at 100,50, give
  // "$0 * 100,50 * *".
  for (const CelLine& c : lines_) objects = std::max(objects, c.object + 1);
  for (int s = 0; s < MaxSets && !places_.empty(); ++s) {
    std::string line = "$0";
    for (int n = 0; n < objects; ++n) {
      std::string at = " *";
      for (const Place& p : places_)
        if (p.object == n && (p.set == s || p.set < 0))
          at = " " + std::to_string(p.x) + "," + std::to_string(p.y);
      line += at;
    }
    cnf += line + "\n";
  }
  if (!script_.empty()) {
    cnf += ";@EventHandler\n";
    for (const std::string& s : script_) cnf += ";@" + s + "\n";
  }
  WriteFile(dir_ + cnfName, cnf);
  return dir_ + cnfName;
}

void SetBuilder::Install() const {
  FreeSetTables();
  // This table is made with new[] below, unlike those from ZeroedTable, so it needs delete[].
  delete[] CelFileTable;
  CelFileTable = nullptr;

  // slotOf[n + 1] is object n's slot; slotOf[0] the panel's.
  int maxNumber = 0;
  for (int n : mentioned_) maxNumber = std::max(maxNumber, n);
  std::vector<int> slotOf(size_t(maxNumber) + 2, -1);
  slotOf[0] = 0;
  int slots = 1;
  // Mentioning object 5 and then 2 gives them slots 1 and 2; ObjectIndex then has six entries, of
  // which 0, 1, 3 and 4 are NoObject.
  for (int n : mentioned_) slotOf[size_t(n) + 1] = slots++;
  MaxObjectNumber = uint16_t(maxNumber);
  ObjectCount = uint16_t(slots);
  ObjectTable = ZeroedTable<ObjectRecord>(size_t(slots));
  ObjectIndex = ZeroedTable<uint16_t>(size_t(maxNumber) + 1);
  for (int n = 0; n <= maxNumber; ++n)
    ObjectIndex[n] = slotOf[size_t(n) + 1] < 0 ? NoObject : uint16_t(slotOf[size_t(n) + 1]);
  for (const Place& p : places_)
    for (int s = 0; s < MaxSets; ++s)
      if (p.set == s || p.set < 0) {
        // The slot is never -1 here: At records its number as mentioned, and the panel's -1
        // becomes index 0.
        ObjectTable[slotOf[size_t(p.object + 1)]].x[s] = int16_t(p.x);
        ObjectTable[slotOf[size_t(p.object + 1)]].y[s] = int16_t(p.y);
      }

  // The panel's cel: its picture lives in PanelImage, not in the store, and
  // is left as it is (as the panel drew it) unless the set gives its own.
  CelCount = uint16_t(lines_.size() + 1);
  CelTable = ZeroedTable<CelRecord>(CelCount);
  const CelFile& panel = panel_ ? panelCel_ : CelFile{"", 4, 8, 4, 0, 0, {}, false};
  CelTable[0].bitsPerPixel = 4;
  CelTable[0].width = uint16_t(panel.width);
  CelTable[0].height = uint16_t(panel.height);
  CelTable[0].sets = panel_ ? panelSets_ : 0;
  if (panel_) {
    // Cleared first, so that a small picture keeps nothing of a larger one before it. The first
    // four bytes are left alone, and the copy is cut to the room after them.
    std::memset(PanelImage + 4, 0, sizeof PanelImage - 4);
    if (!panel.data.empty())
      std::memcpy(PanelImage + 4, panel.data.data(),
                  std::min(panel.data.size(), sizeof PanelImage - 4));
  }

  std::vector<std::string> rows;
  for (const CelLine& c : lines_)
    if (std::find(rows.begin(), rows.end(), c.file) == rows.end()) rows.push_back(c.file);
  CelFileCapacity = int(rows.size());
  CelFileCount = uint16_t(rows.size());
  CelFileTable = new CelFileEntry[std::max<size_t>(rows.size(), 1)]();

  uint32_t cursor = 0;
  std::vector<bool> stored(rows.size(), false);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const CelLine& c = lines_[i];
    const CelFile* f = Find(c.file);
    const CelFile blank{c.file, 4, 10, 10, 0, 0, {}, false};
    if (!f) f = &blank;
    CelRecord& r = CelTable[i + 1];
    r.bitsPerPixel = uint8_t(f->bits);
    r.width = uint16_t(f->width);
    r.height = uint16_t(f->height);
    r.xOffset = int16_t(f->old ? 0 : f->x);
    r.yOffset = int16_t(f->old ? 0 : f->y);
    r.object = uint16_t(slotOf[size_t(c.object) + 1]);
    r.sets = c.sets;
    r.cnfSets = c.sets;
    r.palette = uint8_t(c.palette);
    r.transparency = uint8_t(c.transparency);
    r.fileEntry = uint16_t(std::find(rows.begin(), rows.end(), c.file) - rows.begin());
    // A file named by several cel lines is stored once, as the reader does.
    CelFileEntry& e = CelFileTable[r.fileEntry];
    // A line with its own position stores a second copy and points the file's entry at it; later
    // lines without a position then share that copy.
    if (stored[r.fileEntry] && c.storeAt < 0) {
      r.storePage = e.storePage;
      r.storeOffset = e.storeOffset;
    } else {
      const uint32_t at = c.storeAt >= 0 ? uint32_t(c.storeAt) : cursor;
      if (!f->data.empty()) StoreWrite(at, f->data);
      // The cursor only moves forward. With 100 bytes stored at 0, a further 100 at StoreAt(5000)
      // move it to 5100, while a position inside the first 100 that ends there leaves it at 100.
      cursor = std::max<uint32_t>(cursor, at + uint32_t(f->data.size()));
      r.storePage = uint16_t(at / EmmPageBytes);
      r.storeOffset = uint16_t(at % EmmPageBytes);
      e = {Upper(c.file), r.bitsPerPixel, r.storePage, r.storeOffset,
           r.xOffset, r.yOffset, r.width, r.height};
      stored[r.fileEntry] = true;
    }
    ObjectRecord& o = ObjectTable[r.object];
    // The object's size covers its cels from its origin, offsets included: a 40 x 60 cel at 2,3
    // makes it at least 42 x 63.
    o.width = std::max<uint16_t>(o.width, uint16_t(r.xOffset + r.width));
    o.height = std::max<uint16_t>(o.height, uint16_t(r.yOffset + r.height));
    o.sets |= c.sets;
  }
  StoreCursor = {uint16_t(cursor / EmmPageBytes), uint16_t(cursor % EmmPageBytes)};
}
