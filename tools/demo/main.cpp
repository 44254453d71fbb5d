// Draws Hana, the doll set that comes with the viewer, and writes every file
// of it into the folder named on the command line:
//
//   cmake --build build --target make_demo && build/make_demo demo/
//
// (the test generated_sets checks that demo/ is what this writes).
//
// Nothing is read from anywhere: the doll, her clothes, the palettes, the
// chime and the read-me are all made here, and the same bytes come out on
// every run.  Shapes are signed distance functions sampled 4 x 4 times per
// pixel; each shape is filled with a shading ramp of its palette and given a
// dark outline, and the samples are averaged back into ramp steps, so edges
// get soft shading without any colour the palette does not hold.
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo OUTPUT-FOLDER\n");
    return 2;
  }
  OutDir = argv[1];
  if (OutDir.back() != '/') OutDir += '/';
  BuildPalettes();
  std::vector<Item> items = BuildItems();
  SaveCels(items);
  for (const PaletteFile* p : {&DollPalette, &ClothPalette, &TrinketPalette}) SavePalette(*p);
  std::printf("  colours: %zu + %zu + %zu\n", DollPalette.cols[0].size(), ClothPalette.cols[0].size(),
              TrinketPalette.cols[0].size());
  SaveCnf(items);
  SaveReadme();
  SaveChime();
  std::printf("make_demo: %zu bytes written to %s\n", BytesWritten, OutDir.c_str());
  return 0;
}
