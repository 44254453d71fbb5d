// Helpers shared by the tests: a scratch directory per test, files written
// by the test, and a reset of the program's and the machine's state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh empty directory under the build's temporary area, removed at the
// end of the test program. Ends in "/".
std::string MakeTempDir();
void WriteFile(const std::string& path, const std::string& bytes);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadFile(const std::string& path);

// Puts the fake machine and the program's set data back to their start.
void ResetAll();

// The folder of real doll sets, or "" when it is not there.
std::string KissSetsDir();
