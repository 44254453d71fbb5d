/*
 * Keeps one temporary directory of sample cels, palettes and a sound that a fuzzed CNF can name,
 * and loads sets from it on the fake machine. A target resets, writes its input beside the samples
 * and loads it. FuzzUnloadSet must follow even a failed load, which may already hold a store
 * handle and part of the tables.
 */
#include "harness.h"

#include <vector>

#include "display/display.h"
#include "platform/console.h"
#include "platform/fake/fake.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"
#include "support/set_builder.h"
#include "support/test_support.h"

namespace {

void Le16(std::vector<uint8_t>& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Le32(std::vector<uint8_t>& b, uint32_t v) {
  Le16(b, int(v & 0xFFFF));
  Le16(b, int(v >> 16));
}
void Text(std::vector<uint8_t>& b, const char* s) {
  while (*s) b.push_back(uint8_t(*s++));
}

// A KiSS cel whose data bytes count up in sevens from 1.
Bytes HeaderCel(int bits, int w, int h, int x, int y) {
  // A solid cel of the same shape, less its 32 header bytes, gives the data length with any row
  // padding included.
  Bytes data(SolidCel(bits, w, h, 0).size() - 32);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
  return KissCel(bits, w, h, x, y, data);
}

void MakeFiles(const std::string& dir) {
  Bytes a;
  // Two pixels share a byte and rows are whole bytes: 5 pixels take 3 bytes, times 3 rows makes 9.
  for (int i = 0; i < 9; ++i) a.push_back(uint8_t(0x12 * i));
  WriteFile(dir + "a.cel", OldCel(5, 3, a));
  WriteFile(dir + "b.cel", HeaderCel(8, 6, 4, 2, 1));
  WriteFile(dir + "c.cel", HeaderCel(4, 7, 2, -3, 5));

  WriteFile(dir + "p.kcf", OldPalette());
  Bytes q;
  for (int i = 0; i < 8 * 3 * 3; ++i) q.push_back(uint8_t(i * 11));
  WriteFile(dir + "q.kcf", KissPalette(24, 8, 3, q));

  std::vector<uint8_t> w;
  Text(w, "RIFF");
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8 for the data
  // header, then 64 samples.
  Le32(w, 36 + 64);
  Text(w, "WAVEfmt ");
  Le32(w, 16);
  Le16(w, 1);
  Le16(w, 1);
  Le32(w, 11025);
  Le32(w, 11025);
  Le16(w, 1);
  Le16(w, 8);
  Text(w, "data");
  Le32(w, 64);
  for (int i = 0; i < 64; ++i) w.push_back(uint8_t(128 + (i % 16) * 4));
  WriteFile(dir + "s.wav", w);
}

}  // namespace

const std::string& FuzzDirectory() {
  static const std::string dir = [] {
    std::string d = MakeTempDir();
    MakeFiles(d);
    return d;
  }();
  return dir;
}

void FuzzReset() {
  ResetAll();
  // 1 MB of expanded memory: enough for every small set, and a cel that
  // claims megabytes fails at once instead of filling a large pool.
  FakeSetEmsPages(64);
  ConsoleCapture(true);
}

void FuzzDrainConsole() {
  ConsoleCaptured(StdOut);
  ConsoleCaptured(StdErr);
}

void FuzzWriteInput(const std::string& name, const uint8_t* data, size_t size) {
  // The explicit length keeps NUL bytes inside the input.
  WriteFile(FuzzDirectory() + name, std::string(reinterpret_cast<const char*>(data), size));
}

namespace {
// True only while StoreHandle holds a handle this harness allocated, so an unload after a failed
// allocation releases nothing.
bool haveStore = false;
}

bool FuzzLoadSet(const char* cnfName) {
  SetDirectory = FuzzDirectory();
  CnfName = cnfName;
  haveStore = false;
  if (EmsDetect() != 0) return false;
  uint16_t handle = EmsAllocate(1);
  if (handle > 255) return false;
  StoreHandle = handle;
  StorePages = 0;
  haveStore = true;
  // The first failing step ends the chain, so ParsePass runs only after the counts and scratch
  // buffers are ready.
  return CountCelFiles() == 0 && CountingPass() == 0 && TopUpScratchBuffers() &&
         ParsePass() == 0;
}

void FuzzUnloadSet() {
  if (haveStore) EmsRelease(StoreHandle);
  haveStore = false;
  FreeSetTables();
  ReleaseAllScratchBuffers();
}
