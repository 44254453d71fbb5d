// What the set-data tests share: a clean program and machine with the
// console captured, a cel store on the fake expanded memory, a set
// directory of files the test writes (cel and palette files of both formats
// come from the set builder's encoders).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "platform/fake/fake.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"
#include "support/set_builder.h"
#include "support/test_support.h"

class SetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    Restart();
  }
  // A fresh program and machine on the same set directory.
  void Restart() {
    ResetAll();
    ConsoleCapture(true);
    SetDirectory = dir_;
    CnfName = "kiss.cnf";
  }
  void TearDown() override {
    ConsoleCapture(false);
    ResetAll();
  }
  void OpenStore() {
    ASSERT_EQ(EmsDetect(), 0);
    uint16_t handle = EmsAllocate(1);
    ASSERT_LE(handle, 255);
    StoreHandle = handle;
    StorePages = 0;
  }
  // Loads the CNF already on disk and moves every set's positions by the
  // origin, as LayoutView places a set on the screen.
  void LoadPlaced(int originX, int originY) {
    if (StoreHandle == 0) OpenStore();
    ASSERT_EQ(CountCelFiles(), 0);
    ASSERT_EQ(CountingPass(), 0);
    ASSERT_EQ(ParsePass(), 0);
    for (int slot = 1; slot < ObjectCount; ++slot)
      for (int s = 0; s < SetCount; ++s) {
        ObjectTable[slot].x[s] = int16_t(ObjectTable[slot].x[s] + originX);
        ObjectTable[slot].y[s] = int16_t(ObjectTable[slot].y[s] + originY);
      }
  }
  std::vector<std::string> DirectoryNames() {
    std::vector<std::string> names;
    for (const DosDirEntry& e : DosFindFiles(dir_ + "*.*", false)) names.push_back(e.name);
    return names;
  }
  void Write(const std::string& name, const std::string& text) { WriteFile(dir_ + name, text); }
  void Write(const std::string& name, const Bytes& bytes) { WriteFile(dir_ + name, bytes); }
  // The start-up order of the readers, with the store opened first.
  int Load(const std::string& cnf) {
    Write(CnfName, cnf);
    if (StoreHandle == 0) OpenStore();
    if (int status = CountCelFiles()) return 100 + status;
    if (int status = CountingPass()) return 200 + status;
    return ParsePass();
  }
  std::string Err() { return ConsoleCaptured(StdErr); }
  std::string Out() { return ConsoleCaptured(StdOut); }
  // The bytes of the store from a cel's first pixel on.
  const uint8_t* StoreBytes(const CelRecord& cel) {
    return EmmHandleMemory(StoreHandle) + size_t(cel.storePage) * 16384 + cel.storeOffset;
  }
  ObjectRecord& Object(int number) { return ObjectTable[ObjectIndex[number]]; }

  std::string dir_;
};
