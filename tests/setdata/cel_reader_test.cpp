// The cel reader: both formats into the store, the store cursor across
// pages and window chunks, shared files, the play-area widening and the
// files that are not what they claim.
#include <cstring>

#include "platform/memory.h"
#include "set_fixture.h"
#include "setdata/messages.h"

namespace {
class CelReaderTest : public SetTest {
 protected:
  void SetUp() override {
    SetTest::SetUp();
    OpenStore();
    MakeTables();
  }
  // Room for every cel the tests read; ResetAll frees both tables.
  void MakeTables() {
    CelTable = static_cast<CelRecord*>(MemAlloc(8 * sizeof(CelRecord)));
    std::memset(CelTable, 0, 8 * sizeof(CelRecord));
    CelFileTable = new CelFileEntry[8];
    CelFileCapacity = 8;
  }
  int Read(int index, const std::string& name, int palette = 0) {
    return ReadCelFile(index, dir_, name, palette);
  }
};

TEST_F(CelReaderTest, FourBitRowsKeepTheirHalfByte) {
  Write("odd.cel", OldCel(5, 2, {0x12, 0x34, 0x50, 0x67, 0x89, 0xA0}));
  ASSERT_EQ(Read(1, "odd.cel"), 0);
  const CelRecord& cel = CelTable[1];
  EXPECT_EQ(cel.bitsPerPixel, 4);
  EXPECT_EQ(cel.width, 5);
  EXPECT_EQ(cel.height, 2);
  EXPECT_EQ(cel.xOffset, 0);
  EXPECT_EQ(StoreCursor.offset, 6) << "two rows of 3 bytes";
  EXPECT_EQ(std::memcmp(StoreBytes(cel), "\x12\x34\x50\x67\x89\xA0", 6), 0);
}

// The store keeps 8-bit values as the file has them, whatever the palette
// file's place among the merged colours (the compositor adds that).
TEST_F(CelReaderTest, EightBitPixelsAreStoredAsTheyAre) {
  PaletteBase[0] = 1;
  PaletteBase[1] = 16;
  Write("deep.cel", KissCel(8, 4, 1, -3, 7, {0, 1, 2, 250}));
  ASSERT_EQ(Read(1, "deep.cel", 1), 0);
  const CelRecord& cel = CelTable[1];
  EXPECT_EQ(cel.bitsPerPixel, 8);
  EXPECT_EQ(cel.xOffset, -3);
  EXPECT_EQ(cel.yOffset, 7);
  EXPECT_EQ(cel.palette, 1);
  EXPECT_EQ(std::memcmp(StoreBytes(cel), "\0\x01\x02\xFA", 4), 0);
}

// Cels of 32 bits per pixel: four bytes a pixel (blue, green, red, alpha)
// into the store as they are, and counted.
TEST_F(CelReaderTest, ThirtyTwoBitCels) {
  Write("rgba.cel", KissCel(32, 2, 1, 4, -5, {10, 20, 30, 128, 1, 2, 3, 0}));
  Write("marked.cel", KissCel(32, 1, 1, 0, 0, {9, 9, 9, 255}, 33));
  ASSERT_EQ(Read(1, "rgba.cel"), 0);
  ASSERT_EQ(Read(2, "marked.cel"), 0) << "mark 33 is a CKiSS cel's";
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(CelTable[1].bitsPerPixel, 32);
  EXPECT_EQ(CelTable[1].width, 2);
  EXPECT_EQ(CelTable[1].xOffset, 4);
  EXPECT_EQ(std::memcmp(StoreBytes(CelTable[1]), "\x0A\x14\x1E\x80\x01\x02\x03\x00", 8), 0);
  EXPECT_EQ(StoreCursor.offset, 12);
  EXPECT_EQ(CkissCelCount, 2);
}

TEST_F(CelReaderTest, StoreCursorAcrossPagesAndChunks) {
  PaletteBase[0] = 1;
  Write("small.cel", SolidCel(8, 100, 1, 1));
  ASSERT_EQ(Read(1, "small.cel"), 0);
  EXPECT_EQ(StorePages, 1);
  // Exactly the rest of page 0: one more page, cursor at its start.
  Write("rest.cel", SolidCel(8, 16384 - 100, 1, 2));
  ASSERT_EQ(Read(2, "rest.cel"), 0);
  EXPECT_EQ(StorePages, 2);
  EXPECT_EQ(StoreCursor.page, 1);
  EXPECT_EQ(StoreCursor.offset, 0);
  // A cel that needs two window chunks, each pixel telling its position.
  Bytes pixels(300 * 400);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 251 + 1);
  Write("big.cel", KissCel(8, 300, 400, 0, 0, pixels));
  ASSERT_EQ(Read(3, "big.cel"), 0);
  EXPECT_EQ(CelTable[3].storePage, 1);
  EXPECT_EQ(StorePages, 1 + 1 + 7);
  EXPECT_EQ(StoreCursor.page, 1 + 120000 / 16384);
  EXPECT_EQ(StoreCursor.offset, 120000 % 16384);
  const uint8_t* p = StoreBytes(CelTable[3]);
  size_t wrong = 0;
  for (size_t i = 0; i < pixels.size(); ++i) wrong += p[i] != pixels[i];
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(StoreBytes(CelTable[2])[16283], 2);
  EXPECT_EQ(StoreBytes(CelTable[1])[99], 1);
}

TEST_F(CelReaderTest, SharedFilesAreReadOnce) {
  Write("body.cel", OldCel(2, 1, {0x11}));
  Write("hat.cel", OldCel(2, 1, {0x22}));
  ASSERT_EQ(Read(1, "body.cel"), 0);
  ASSERT_EQ(Read(2, "BODY.CEL", 0), 0);
  EXPECT_EQ(CelFileCount, 1);
  EXPECT_EQ(CelTable[2].fileEntry, 0);
  EXPECT_EQ(CelTable[2].storeOffset, CelTable[1].storeOffset);
  EXPECT_EQ(CelFileTable[0].name, "BODY.CEL");
  // A name with a directory part turns sharing off for good.
  Write("sub.cel", OldCel(2, 1, {0x33}));
  ASSERT_EQ(Read(3, ".\\sub.cel"), 0) << "a backslash is a directory separator here";
  EXPECT_TRUE(ModeFlags & ModeNoSharing);
  ASSERT_EQ(Read(4, "body.cel"), 0);
  EXPECT_NE(CelTable[4].storeOffset, CelTable[1].storeOffset) << "read again";
  EXPECT_EQ(CelFileCount, 3) << "still counting, without rows";
}

TEST_F(CelReaderTest, NamesWithoutCelExtensionStopSharing) {
  Write("image.dat", OldCel(2, 1, {0x11}));
  ASSERT_EQ(Read(1, "image.dat"), 0);
  EXPECT_TRUE(ModeFlags & ModeNoSharing);
}

TEST_F(CelReaderTest, AFullFileTableStopsSharing) {
  CelFileCapacity = 1;
  Write("a.cel", OldCel(2, 1, {0x11}));
  Write("b.cel", OldCel(2, 1, {0x22}));
  ASSERT_EQ(Read(1, "a.cel"), 0);
  ASSERT_EQ(Read(2, "b.cel"), 0);
  EXPECT_TRUE(ModeFlags & ModeNoSharing);
  EXPECT_EQ(StoreBytes(CelTable[2])[0], 0x22);
}

TEST_F(CelReaderTest, LargeCelsWidenThePlayArea) {
  Write("wide.cel", SolidCel(4, 600, 10, 0x11));
  ASSERT_EQ(Read(1, "wide.cel"), 0);
  EXPECT_EQ(SetWidth, 600);
  EXPECT_EQ(SetHeight, 320);
  std::string message = std::string(Message(MsgCelTooLarge));
  EXPECT_EQ(Err(), "kiss.cnf(0): " + message + "\n");
  Write("huge.cel", SolidCel(8, 1700, 700, 1));
  ASSERT_EQ(Read(2, "huge.cel"), 0);
  EXPECT_EQ(SetWidth, 1700);
  EXPECT_EQ(SetHeight, 700);
  EXPECT_EQ(Err(), "kiss.cnf(0): " + message + "\n" + "kiss.cnf(0): " + message + "\n");
}

TEST_F(CelReaderTest, FilesThatAreNotWhatTheyClaim) {
  // The store's first page is dirty, so that cleared pixels show.
  EmsMapWindow(StoreHandle, 0, 1);
  std::memset(EmsWindow(), 0xEE, 16384);
  Write("short.cel", KissCel(8, 10, 10, 0, 0, Bytes(30, 5)));
  ASSERT_EQ(Read(1, "short.cel"), 0);
  const uint8_t* p = StoreBytes(CelTable[1]);
  EXPECT_EQ(p[29], 5) << "stored as the file has it";
  EXPECT_EQ(p[30], 0) << "missing pixels are cleared";
  EXPECT_EQ(p[99], 0);
  EXPECT_EQ(StoreCursor.offset, 100);

  Write("empty.cel", Bytes{});
  ASSERT_EQ(Read(2, "empty.cel"), 0);
  EXPECT_EQ(CelTable[2].width, 0);

  EXPECT_EQ(Err(), "kiss.cnf(0): Cel file too short\n") << "once for the file";

  Write("deep.cel", KissCel(24, 40, 40, 0, 0, Bytes(4800, 0x7F)));
  EXPECT_EQ(Read(3, "deep.cel"), 1) << "a depth this viewer cannot draw drops the cel";
  EXPECT_EQ(Err(), "kiss.cnf(0): Unsupported cel depth 24\n");
  EXPECT_EQ(StoreCursor.offset, 100);
  EXPECT_EQ(LoadFlags & 1, 0);

  // 4 bytes short: the last pixel is transparent black.
  Write("short32.cel", KissCel(32, 2, 2, 0, 0, Bytes(12, 0xAB)));
  ASSERT_EQ(Read(3, "short32.cel"), 0);
  EXPECT_EQ(Err(), "kiss.cnf(0): Cel file too short\n");
  EXPECT_EQ(std::memcmp(StoreBytes(CelTable[3]) + 11, "\xAB\0\0\0\0", 5), 0);

  Write("mark.cel", KissCel(4, 2, 2, 0, 0, Bytes(2, 1), 16));
  EXPECT_EQ(Read(4, "mark.cel"), 2);
  EXPECT_EQ(Err(), "kiss.cnf(0): Bad Cel file\n");

  EXPECT_EQ(Read(4, "missing.cel"), 1);
  EXPECT_EQ(Err(), "'" + dir_ + "missing.cel' Open error!\n");
  EXPECT_EQ(LoadFlags & 1, 1);
}

TEST_F(CelReaderTest, StoreThatCannotGrow) {
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"4-bit 65535 x 65535", KissCel(4, 65535, 65535, 0, 0, Bytes(64, 1))},
      {"8-bit 65535 x 65535", KissCel(8, 65535, 65535, 0, 0, Bytes(64, 1))},
      {"old format 65535 x 65535", OldCel(65535, 65535, Bytes(64, 1))},
      {"32-bit 65535 x 65535", KissCel(32, 65535, 65535, 0, 0, Bytes(64, 1))},
      {"more than the pool", KissCel(8, 1000, 1000, 0, 0, Bytes(64, 1))},
  };
  for (const Case& c : cases) {
    Restart();
    FakeSetEmsPages(40);
    OpenStore();
    MakeTables();
    Write("big.cel", c.file);
    EXPECT_EQ(Read(1, "big.cel"), 32) << c.what;
    EXPECT_NE(Err().find("EMS not enough\n"), std::string::npos) << c.what;
    EXPECT_EQ(StorePages, 1) << c.what;
    EXPECT_EQ(CelFileCount, 0) << c.what;
  }
}
}  // namespace
