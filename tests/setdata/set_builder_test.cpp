// The tests that install a set straight into the tables stand for sets the
// readers load: the same description, written and loaded, or installed,
// must give the same tables and the same store bytes.
#include <cstring>
#include <vector>

#include "set_fixture.h"

namespace {

// Snapshot by value of the global tables and of the store, so the result of the first load can
// still be compared after the same tables have been filled a second time.
struct Loaded {
  std::vector<CelRecord> cels;
  std::vector<ObjectRecord> objects;
  std::vector<Bytes> pixels;  // each cel's bytes from the store
  std::vector<uint16_t> index;
};

class SetBuilderTest : public SetTest {
 protected:
  Loaded Tables() {
    Loaded t;
    // Record 0 is skipped, so cels[i] holds CelTable[i + 1]; objects below keeps its slot 0, and
    // its index is the slot itself.
    for (int i = 1; i < CelCount; ++i) {
      const CelRecord& c = CelTable[i];
      t.cels.push_back(c);
      // Rows of 4-bit cels round up to a whole byte: odd.cel, 5 pixels wide, takes 3 bytes a row
      // and 9 in all, while true.cel at 32 bits takes 3 * 4 = 12 a row.
      const int rowBytes = c.bitsPerPixel == 4 ? (c.width + 1) / 2 : c.width * (c.bitsPerPixel / 8);
      const size_t size = size_t(rowBytes) * c.height;
      t.pixels.emplace_back(StoreBytes(c), StoreBytes(c) + size);
    }
    t.objects.assign(ObjectTable, ObjectTable + ObjectCount);
    // Object numbers run from 0 to MaxObjectNumber inclusive, hence the one extra entry.
    t.index.assign(ObjectIndex, ObjectIndex + MaxObjectNumber + 1);
    return t;
  }
};

TEST_F(SetBuilderTest, InstalledSetIsTheSetTheReadersLoad) {
  Bytes rgba;
  // Six pixels of four bytes for the 3 x 2 true.cel; the last byte steps from 0 to 250 and so
  // still fits.
  for (int k = 0; k < 6; ++k) rgba.insert(rgba.end(), {uint8_t(k), 20, 30, uint8_t(k * 50)});
  SetBuilder set(dir_);
  set.Palette("a.kcf")
      .Palette("b.kcf", KissPalette(24, 16, 1, Bytes(48, 0x40)))
      .Cel("odd.cel", 4, 5, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
      .Offset(2, 1)
      .Cel("old.cel", 4, 4, 2, {1, 0, 2, 0, 3, 0, 4, 0})
      .OldFormat()
      .Cel("deep.cel", 8, 3, 2, {9, 0, 250, 1, 2, 3})
      .Offset(-1, 4)
      .Cel("true.cel", 32, 3, 2, rgba)
      .Object(3, "odd.cel", 0, 0x003)
      .Object(7, "deep.cel", 1)
      .Object(3, "old.cel", 0, 0x002)
      .Object(0, "true.cel", 0, 0x001)
      .Object(7, "odd.cel", 1, 0x001)
      .At(3, 0, 10, 20)
      .At(3, 1, 30, 40)
      .At(7, 50, 60)
      .At(0, 5, 6);
  // The files must be on disk before LoadPlaced reads them; the origin 0, 0 leaves the positions
  // as the readers set them.
  set.Write();
  LoadPlaced(0, 0);
  ASSERT_EQ(Err(), "");
  const Loaded loaded = Tables();

  set.Install();
  const Loaded installed = Tables();
  // Stops here on a different count, since the loop indexes both vectors by the same i.
  ASSERT_EQ(installed.cels.size(), loaded.cels.size());
  for (size_t i = 0; i < loaded.cels.size(); ++i) {
    const CelRecord &a = loaded.cels[i], &b = installed.cels[i];
    SCOPED_TRACE("cel " + std::to_string(i + 1));
    EXPECT_EQ(b.bitsPerPixel, a.bitsPerPixel);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.xOffset, a.xOffset);
    EXPECT_EQ(b.yOffset, a.yOffset);
    EXPECT_EQ(b.object, a.object);
    EXPECT_EQ(b.sets, a.sets);
    EXPECT_EQ(b.cnfSets, a.cnfSets);
    EXPECT_EQ(b.palette, a.palette);
    EXPECT_EQ(b.fileEntry, a.fileEntry);
    EXPECT_EQ(installed.pixels[i], loaded.pixels[i]);
  }
  // Entries 0 and 4 are the two uses of odd.cel, by objects 3 and 7.
  EXPECT_EQ(installed.cels[4].storeOffset, installed.cels[0].storeOffset)
      << "a shared file is stored once";
  EXPECT_EQ(installed.index, loaded.index);
  ASSERT_EQ(installed.objects.size(), loaded.objects.size());
  for (size_t slot = 1; slot < loaded.objects.size(); ++slot) {
    const ObjectRecord &a = loaded.objects[slot], &b = installed.objects[slot];
    SCOPED_TRACE("slot " + std::to_string(slot));
    // Sets 0 and 1 are the ones given positions of their own above.
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(b.x[s], a.x[s]) << "set " << s;
      EXPECT_EQ(b.y[s], a.y[s]) << "set " << s;
    }
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.sets, a.sets);
  }
}

}  // namespace
