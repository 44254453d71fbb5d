// What the start-up tests share: a clean program state with the console
// captured, and environment variables put back after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata.h"
#include "startup/startup_internal.h"
#include "support/test_support.h"

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    ConsoleCapture(true);
    // Options files of the person running the tests must not leak in.
    SetEnv("XDG_CONFIG_HOME", NewDir());
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) SetEnv(name, std::nullopt);
  }
  void TearDown() override {
    ConsoleCapture(false);
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void SetEnv(const std::string& name, std::optional<std::string> value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // A fresh directory, never inside the TMP that a test has just set.
  std::string NewDir() {
    std::map<std::string, std::optional<std::string>> held;
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
      const char* v = std::getenv(name);
      held[name] = v ? std::optional<std::string>(v) : std::nullopt;
      unsetenv(name);
    }
    std::string dir = MakeTempDir();
    for (auto& [name, value] : held)
      if (value) setenv(name.c_str(), value->c_str(), 1);
    return dir;
  }
  // ReadCommandLine with a program path in a directory of its own, so that
  // no options file is found beside it unless the test writes one.
  bool Run(std::vector<std::string> args) {
    if (program_.empty()) program_ = NewDir() + "pupalo";
    args.insert(args.begin(), program_);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ReadCommandLine(int(args.size()), argv.data());
  }
  std::string program_;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

inline bool HaveProgram(const char* name) { return !DosSearchProgram(name).empty(); }
