// A small doll set installed straight into the set tables, a script
// compiled over it, and a record of the rectangles the engine redraws.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fkiss/fkiss_internal.h"
#include "setdata/setdata_internal.h"
#include "support/set_builder.h"

// Sets are made with SetBuilder (support/set_builder.h) and installed.
void PlaceObject(uint16_t number, int16_t x, int16_t y);  // in CurrentSet
uint16_t SlotOf(uint16_t objectNumber);

// FkissInit over the set, then ParseEventScript over a CNF holding the text.
void CompileScript(const std::string& cnf);
// The compiled program one instruction a line ("map [3,8]", "let P -1",
// "jumpifnot P < 0 -> 10", "end"), and the handlers' first instructions
// registered for one event.
std::string Listing();
std::vector<uint32_t> HandlersOf(uint16_t code, int32_t argument);
int32_t Variable(const std::string& name);  // its value; 0 when it does not exist

struct Redraw {
  int16_t x, y, width, height;
  bool operator==(const Redraw&) const = default;
};
// The rectangles the engine asked to be redrawn, oldest first.
extern std::vector<Redraw> Redraws;
void WatchRedraws();  // from now on (ResetFkissState ends it)

class FkissTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Out();  // captured standard output since the last call
  std::string Err();
};
