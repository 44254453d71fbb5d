// The objects of the set: which cels make each one, where it lies when she
// does not wear it, and how its cels are cut and placed.
#include <algorithm>
#include <cstdio>

#include "demo.h"

namespace {

// Gives an object its origin (the top-left corner of all its cels) and each
// cel its offset from there; old cels have no offsets, so they keep the
// empty rows and columns up to the origin.
void Place(Item& it) {
  int ox = 1 << 20, oy = 1 << 20;
  for (Cel& c : it.cels) {
    c.im = Trim(c.im);
    ox = std::min(ox, c.im.x);
    oy = std::min(oy, c.im.y);
  }
  it.originX = ox;
  it.originY = oy;
  for (Cel& c : it.cels) {
    if (c.format == kOld4) {
      Image full{ox, oy, c.im.x + c.im.w - ox, c.im.y + c.im.h - oy, {}};
      full.px.assign(size_t(full.w) * full.h, 0);
      for (int y = 0; y < c.im.h; ++y)
        for (int x = 0; x < c.im.w; ++x)
          full.px[size_t(y + c.im.y - oy) * full.w + x + c.im.x - ox] = c.im.At(x, y);
      c.im = full;
    } else {
      c.xOffset = c.im.x - ox;
      c.yOffset = c.im.y - oy;
    }
  }
}

// The closed eyes are the face drawn once more with the lids down, cut to
// the pixels that differ, so the cel lies exactly over the open eyes.
Image ClosedEyes(const Image& open) {
  Image shut = DrawBody(false);
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (open.At(x, y) != shut.At(x, y))
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  return Crop(shut, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

Cel MakeCel(std::string file, Format format, int palette, Image im, std::string comment = "") {
  return Cel{std::move(file), format, palette, std::move(im), std::move(comment)};
}

// Where each object lies in the sets in which she does not wear it, as
// play-area coordinates of its top-left corner; Hana's own entry is unused.
const int LooseTable[][2] = {{0, 0}, {6, 112}, {10, 8}, {14, 266}, {336, 6}, {468, 246}, {346, 200}, {118, 10}, {456, 8}, {490, 112}, {146, 74}, {466, 94}, {460, 214}, {400, 200}, {498, 316}};

}  // namespace

std::vector<Item> BuildItems() {
  Image body = DrawBody(true);
  std::vector<Item> items;
  auto add = [&](int fix, std::vector<Cel> cels, std::vector<int> worn) {
    int n = int(items.size());
    items.push_back({n, fix, std::move(cels), std::move(worn), LooseTable[n][0], LooseTable[n][1]});
  };
  add(3, {MakeCel("hairf.cel", kOld4, 0, DrawHairFront()), MakeCel("eyesc.cel", kHeader4, 0, ClosedEyes(body)), MakeCel("body.cel", kOld4, 0, body, "Hana, fixed with a value of 3 (tug her three times)"), MakeCel("hairb.cel", kOld4, 0, DrawHairBack())},
      {});
  add(0, {MakeCel("dress.cel", kHeader8, 1, DrawDress(), "Party dress with a sash")}, {2});
  add(0, {MakeCel("blouse.cel", kHeader8, 1, DrawBlouse(), "Sailor blouse with a bow")}, {1, 4});
  add(0, {MakeCel("skirt.cel", kHeader8, 1, DrawSkirt(), "Pleated skirt")}, {1, 3, 4});
  add(0, {MakeCel("coat.cel", kHeader8, 1, DrawCoat(), "@S(30,2) Winter coat with a fur collar")}, {3});
  add(0, {MakeCel("shoes.cel", kHeader8, 1, DrawShoes(), "Strap shoes")}, {1, 2, 4});
  add(0, {MakeCel("boots.cel", kHeader8, 1, DrawBoots(), "Winter boots")}, {3});
  add(0, {MakeCel("hat.cel", kHeader8, 1, DrawHat(), "Knit hat with a pompom")}, {3});
  add(0, {MakeCel("scarf.cel", kHeader8, 1, DrawScarf(), "Striped scarf")}, {3});
  add(0, {MakeCel("bag.cel", kHeader8, 1, DrawBag(false), "Handbag - click it to open it"), MakeCel("bago.cel", kHeader8, 1, DrawBag(true), "Handbag, open")},
      {1, 3, 4});
  add(0, {MakeCel("ribbon.cel", kHeader4, 2, DrawRibbon(), "Hair ribbon")}, {1, 2});
  add(0, {MakeCel("necklace.cel", kHeader4, 2, DrawNecklace(), "Necklace with a drop")}, {2});
  add(0, {MakeCel("glasses.cel", kHeader4, 2, DrawGlasses(), "Round glasses")}, {4});
  add(0, {MakeCel("socks.cel", kOld4, 0, DrawSocks(), "Knee socks")}, {1});
  add(0, {MakeCel("note.cel", kHeader4, 2, DrawNote(), "@F(README.TXT,1,64) About this set")}, {});
  items.back().dollFrame = false;
  for (Item& it : items) Place(it);
  return items;
}

void SaveCels(const std::vector<Item>& items) {
  bool odd4 = false, odd8 = false;
  for (const Item& it : items)
    for (const Cel& c : it.cels) {
      if (c.format == kOld4) SaveOldCel(c.file, c.im);
      else SaveHeaderCel(c.file, c.im, c.format == kHeader8 ? 8 : 4, c.xOffset, c.yOffset);
      (c.format == kHeader8 ? odd8 : odd4) |= c.im.w % 2 == 1;
      std::printf("  %-12s %3d x %-3d at %4d,%-4d offset %d,%d\n", c.file.c_str(), c.im.w, c.im.h,
                  it.originX, it.originY, c.xOffset, c.yOffset);
    }
  if (!odd4 || !odd8) std::printf("make_demo: note: no odd-width %s cel this time\n", odd4 ? "8-bit" : "4-bit");
}
