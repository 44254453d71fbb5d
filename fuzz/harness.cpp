#include "harness.h"

#include <vector>

#include "display/display.h"
#include "platform/console.h"
#include "platform/fake/fake.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"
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

std::vector<uint8_t> HeaderCel(int bits, int w, int h, int x, int y) {
  std::vector<uint8_t> b;
  Text(b, "KiSS");
  b.push_back(32);
  b.push_back(uint8_t(bits));
  Le16(b, 0);
  Le16(b, w);
  Le16(b, h);
  Le16(b, x);
  Le16(b, y);
  b.resize(32, 0);
  size_t size = bits == 4 ? size_t((w + 1) / 2) * h : size_t(w) * h;
  for (size_t i = 0; i < size; ++i) b.push_back(uint8_t(i * 7 + 1));
  return b;
}

void MakeFiles(const std::string& dir) {
  std::vector<uint8_t> a;
  Le16(a, 5);
  Le16(a, 3);
  for (int i = 0; i < 9; ++i) a.push_back(uint8_t(0x12 * i));
  WriteFile(dir + "a.cel", a);
  WriteFile(dir + "b.cel", HeaderCel(8, 6, 4, 2, 1));
  WriteFile(dir + "c.cel", HeaderCel(4, 7, 2, -3, 5));

  std::vector<uint8_t> p;
  for (int g = 0; g < 10; ++g)
    for (int i = 0; i < 16; ++i) {
      p.push_back(uint8_t((g << 4) | (15 - i)));
      p.push_back(uint8_t(i));
    }
  WriteFile(dir + "p.kcf", p);
  std::vector<uint8_t> q;
  Text(q, "KiSS");
  q.push_back(16);
  q.push_back(24);
  Le16(q, 0);
  Le16(q, 8);
  Le16(q, 3);
  q.resize(32, 0);
  for (int i = 0; i < 8 * 3 * 3; ++i) q.push_back(uint8_t(i * 11));
  WriteFile(dir + "q.kcf", q);

  std::vector<uint8_t> w;
  Text(w, "RIFF");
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
  WriteFile(FuzzDirectory() + name, std::string(reinterpret_cast<const char*>(data), size));
}

namespace {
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
  return CountCelFiles() == 0 && CountingPass() == 0 && TopUpScratchBuffers() &&
         ParsePass() == 0;
}

void FuzzUnloadSet() {
  if (haveStore) EmsRelease(StoreHandle);
  haveStore = false;
  FreeSetTables();
  ReleaseAllScratchBuffers();
}
