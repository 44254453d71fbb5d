// The configuration file: the palettes, the cel lines front to back, where
// every object lies in each set, and the FKiSS script at the end.
#include <algorithm>
#include <cstdio>

#include "demo.h"

namespace {

// The palette group each set is shown in, written after the "$" of its line. It needs one entry
// per set, and each value must be below kGroups.
const int SetGroupTable[kSets] = {0, 1, 2, 3, 4};

bool Worn(const Item& it, int set) { return std::find(it.wornIn.begin(), it.wornIn.end(), set) != it.wornIn.end(); }

// Object 0, the doll, stands in her frame in every set without being listed in wornIn. A worn
// piece is put back where it was drawn: an origin of (40, 100) gives (232, 108). All the rest lie
// at their loose position.
void Position(const Item& it, int set, int& x, int& y) {
  if (it.dollFrame && (it.number == 0 || Worn(it, set))) {
    x = kDollX + it.originX;
    y = kDollY + it.originY;
  } else {
    x = it.looseX;
    y = it.looseY;
  }
}

// Every cel is listed for every set; what is worn is decided by position alone. A fix value of 0
// is left out of the line. The comment is added outside the fixed buffer, which would cut it off
// at 255 characters.
std::string CelLine(const Item& it, const Cel& c) {
  char head[32], line[256];
  if (it.fix) std::snprintf(head, sizeof head, "#%d.%d", it.number, it.fix);
  else std::snprintf(head, sizeof head, "#%d", it.number);
  std::string sets;
  for (int s = 0; s < kSets; ++s) sets += (s ? " " : "") + std::to_string(s);
  std::snprintf(line, sizeof line, "%-7s %-12s *%d :%s", head, c.file.c_str(), c.palette, sets.c_str());
  std::string out = line;
  if (!c.comment.empty()) out += "   ; " + c.comment;
  return out + "\n";
}

// A CNF gives positions without object numbers: the first pair belongs to object 0, the next to
// object 1. The items must therefore come in number order without gaps.
std::string SetLines(const std::vector<Item>& items) {
  std::string out;
  for (int s = 0; s < kSets; ++s) {
    static const char* names[kSets] = {"as she is, with everything laid out", "school", "party", "winter",
                                       "a day in town"};
    out += "; set " + std::to_string(s) + ": " + names[s] + "\n";
    std::string line = "$" + std::to_string(SetGroupTable[s]);
    int n = 0;
    for (const Item& it : items) {
      int x, y;
      Position(it, s, x, y);
      // Breaks the line after every eighth pair. Only the first line of a set carries the "$" and
      // the group; the following ones begin with a space.
      if (n && n % 8 == 0) out += line + "\n", line = "";
      line += " " + std::to_string(x) + "," + std::to_string(y);
      ++n;
    }
    out += line + "\n";
  }
  return out;
}

const char* const kFkiss =
    ";@EventHandler\n"
    ";\n"
    "; She blinks: alarm 1 shuts her eyes, alarm 2 opens them again\n"
    "; and sets the next blink a little at random.\n"
    ";@initialize()\n"
    ";@ unmap(\"eyesc.cel\") unmap(\"bago.cel\")\n"
    ";@begin()\n"
    ";@ timer(1,2600)\n"
    ";@alarm(1)\n"
    ";@ map(\"eyesc.cel\") timer(2,150)\n"
    ";@alarm(2)\n"
    ";@ unmap(\"eyesc.cel\") randomtimer(1,1800,4200)\n"
    ";\n"
    "; A press on the handbag opens it (or shuts it) with a chime.\n"
    ";@press(#9)\n"
    ";@ altmap(\"bag.cel\") altmap(\"bago.cel\") sound(\"chime.wav\")\n";

// Front to back: the first cel line is drawn in front of all the others.
const int DepthTable[][2] = {{14, 0}, {9, 1}, {9, 0}, {7, 0}, {10, 0}, {0, 0}, {12, 0}, {8, 0}, {4, 0}, {11, 0}, {1, 0}, {3, 0}, {2, 0}, {6, 0}, {5, 0}, {13, 0}, {0, 1}, {0, 2}, {0, 3}};

}  // namespace

void SaveCnf(const std::vector<Item>& items) {
  std::string t;
  t += "; ==========================================================\n";
  t += ";  はな  ―  Pupaloo のデモ用きせかえ人形\n";
  t += ";  Hana - the demo doll set of Pupaloo, drawn for it in code\n";
  t += ";  (tools/demo/).  Free to copy, change and pass on.\n";
  t += "; ==========================================================\n";
  t += ";\n; Palette files: 0 is Hana herself (old 12-bit file), 1 the\n";
  t += "; clothes (24-bit, ten groups), 2 the little things (24-bit,\n; three groups).\n";
  // The order of these lines gives the palette files their numbers 0, 1 and 2, which the cel lines
  // refer to after the "*".
  t += "%" + DollPalette.name + "\n%" + ClothPalette.name + "\n%" + TrinketPalette.name + "\n;\n";
  t += "(" + std::to_string(kPlayW) + "," + std::to_string(kPlayH) + ")   ; play area\n";
  t += "[16           ; border: colour 1 of the clothes palette\n;\n";
  t += "; Cels, front to back.  Object 0 is Hana (hair, closed eyes,\n";
  t += "; body and long hair); object 9 holds the shut and open bag.\n";
  // Each pair is an index into items and an index into that item's cels. A cel without a pair here
  // never reaches the file.
  for (const auto& d : DepthTable) t += CelLine(items[d[0]], items[d[0]].cels[d[1]]);
  t += ";\n" + SetLines(items) + ";\n" + kFkiss;
  // The text is put together as UTF-8 and converted once, at the end.
  Save("demo.cnf", Bytes(Crlf(ToShiftJis(t))));
}
