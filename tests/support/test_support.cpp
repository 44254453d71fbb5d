#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "setdata/setdata.h"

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
      std::error_code ec;
      fs::remove_all(d, ec);
    }
  }
} cleanup;
}  // namespace

std::string MakeTempDir() {
  std::string base = fs::temp_directory_path().string() + "/pupalo-test-XXXXXX";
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void ResetAll() {
  ResetSetData();
  if (FakeReset) FakeReset();
}

std::string KissSetsDir() {
#ifdef PUPALO_KISS_SETS
  if (fs::is_directory(PUPALO_KISS_SETS)) return PUPALO_KISS_SETS;
#endif
  return "";
}
