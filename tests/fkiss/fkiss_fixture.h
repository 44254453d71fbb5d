// A small doll set built straight into the set tables, a script compiled
// over it, and a record of the rectangles the engine redraws.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fkiss/fkiss_internal.h"
#include "setdata/setdata_internal.h"

struct CelLine {
  uint16_t object;      // object number
  const char* file;     // cel file name as on the cel line
  uint16_t sets;        // the cel line's set mask
  int16_t xOffset = 0, yOffset = 0;
  uint16_t width = 10, height = 10;
};

// Cels become CelTable entries 1, 2, ... in the order given; objects get
// slots in order of first appearance; files get CelFileTable rows likewise.
void BuildSet(std::initializer_list<CelLine> cels);
void PlaceObject(uint16_t number, int16_t x, int16_t y);   // in CurrentSet
uint16_t SlotOf(uint16_t objectNumber);

// FkissInit over the set, then ParseEventScript over a CNF holding the text.
void CompileScript(const std::string& cnf);
// The compiled program one instruction a line ("map [3,8]", "let P -1",
// "jumpifnot P < 0 -> 10", "end"), and the handlers' first instructions
// registered for one event.
std::string Listing();
std::vector<uint32_t> HandlersOf(uint16_t code, int32_t argument);
int32_t Variable(const std::string& name);   // its value; 0 when it does not exist

struct Redraw {
  int16_t x, y, width, height;
  bool operator==(const Redraw&) const = default;
};
// The rectangles the engine asked to be redrawn, oldest first.
extern std::vector<Redraw> Redraws;
void WatchRedraws();   // from now on (ResetFkissState ends it)

class FkissTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Out();   // captured standard output since the last call
  std::string Err();
};
