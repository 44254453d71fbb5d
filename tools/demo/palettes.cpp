// The three palette files and the ramps in them.  Most ramps take their
// colours from a field of the theme, so each group recolours the whole set.
#include "demo.h"

namespace {

// The ten palette groups: each recolours hair, background and clothes.
struct Theme {
  uint32_t bg, frame, hair, eye, under, dress, trim, skirt, plaid, coat, knit, scarf, stripe, leather, boot, bag,
      ribbon, gem;
};

const Theme ThemeTable[kGroups] = {
    // everyday: chestnut hair, sky-blue dress
    {0xF2E6D2, 0xB48C96, 0x8C5434, 0x7A5038, 0xF4CCDA, 0x6E9EE6, 0xF8F6F0, 0x4A5490, 0xD04650, 0xCC4A4A, 0xF0E6D0,
     0xD8505C, 0xF6F0E6, 0x4A3A40, 0x8C5A3A, 0xC88C5A, 0xDC3C50, 0xDC2846},
    // school: dark hair, navy pleats, red bow
    {0xD8E8F4, 0x7C8CAC, 0x4A302C, 0x5A3C32, 0xF0F0F6, 0x78AA78, 0xF6F6F6, 0x3C4678, 0xA0AAD2, 0x3C4664, 0x4A5480,
     0x3C4678, 0xC83C46, 0x2C2830, 0x3C2D28, 0x6E462D, 0xC82840, 0x3C5AC8},
    // party: rose dress, white lace, red shoes
    {0xF6DEE8, 0xAA6E96, 0x8C5434, 0x7A5038, 0xFAE0EC, 0xE66E96, 0xFCF4F8, 0x963C6E, 0xF0C8DC, 0xFAF2F6, 0xF0C8D2,
     0xFAF2FA, 0xE678A0, 0xC83250, 0xDCC8D2, 0xF6E8EE, 0xF096B4, 0xF0F0FF},
    // winter: red coat, cream knits, green tartan
    {0xDEE8EE, 0x788CA0, 0x8C5434, 0x7A5038, 0xF0E8E0, 0x5A826E, 0xF6F2EA, 0x2D5A40, 0xC83C3C, 0xBE3237, 0xF0ECE1,
     0xEBE8DC, 0x3C6E50, 0x503228, 0x784B2D, 0x825032, 0x286E46, 0x28A05A},
    // town: blonde hair, mint dress, denim skirt
    {0xF4EEC8, 0x96966E, 0xD2AA64, 0x50825A, 0xF8E8D0, 0x78C8B4, 0xFAFAF0, 0x5A78AA, 0x82A0D2, 0x509696, 0xFAC850,
     0xFAC850, 0xFAFAF0, 0x965A3C, 0x5A463C, 0xE6783C, 0xFABE3C, 0x3CA0DC},
    // lilac: black hair, violet dress
    {0xE8E0F4, 0x8C78A8, 0x2C2834, 0x5A4678, 0xEEE2F6, 0x9664C8, 0xF4EEFA, 0x4C3C78, 0xC8AAE6, 0x6E5096, 0xDCD2EE,
     0x8C64B4, 0xF0E6FA, 0x3C3246, 0x5A4664, 0xB48CC8, 0xB46EDC, 0xA050E6},
    // peach: ginger hair, teal dress
    {0xFAE2D2, 0xB48270, 0xC85A32, 0x3C7864, 0xFAE6DA, 0x3C96A0, 0xFAF4EE, 0x2D6470, 0xF0A078, 0x327882, 0xF0D2B4,
     0xF08C64, 0xFAF0E6, 0x6E4632, 0x8C5A3C, 0xD2A064, 0x3CAAB4, 0xF08C28},
    // mint: silver hair, yellow dress
    {0xDCF0E4, 0x78A08C, 0xC8C8D7, 0x6478B4, 0xF0F4F0, 0xF0D25A, 0xFAFAF0, 0x5A8C78, 0xF0E6A0, 0x78AA96, 0xE6F0E6,
     0xF0D25A, 0xFFFFF4, 0x5A5A64, 0x646E78, 0x96BEAA, 0xF0C832, 0x78C8F0},
    // pearl: pink hair, lavender-white dress
    {0xECECEC, 0xA0A0AA, 0xF096B4, 0xB45A82, 0xF6F0F6, 0xE6DCFA, 0xFFFFFF, 0x8C8CB4, 0xF0B4C8, 0xE6E6F0, 0xF6D2E1,
     0xF096B4, 0xFFFFFF, 0x8C8296, 0xB4AAC3, 0xDCC8E6, 0xF096B4, 0xF0F0FF},
    // dusk: midnight hair, black dress, blue night
    {0x464C6E, 0x282C46, 0x323760, 0x6E64C8, 0xDCDCEB, 0x32303C, 0xB4B4C8, 0x28283C, 0x8C3246, 0x3C3C5A, 0x505078,
     0x8C3246, 0xC8C8DC, 0x1E1E28, 0x28283A, 0x46465A, 0x8C3246, 0xC8323C},
};

Rgb T(uint32_t Theme::*field, int g) { return Hex(ThemeTable[g].*field); }

}  // namespace

// Palette file 0: the doll herself, in the old 12-bit layout.  Colour 0 is
// the background of the play area and colour 15 the white of the panel.
PaletteFile DollPalette{"doll.kcf", false, kGroups, {}};

// Palette file 1: the clothes, 24 bits, all ten groups.
PaletteFile ClothPalette{"clothes.kcf", true, kGroups, {}};

// Palette file 2: the little things, 24 bits, three groups only.
PaletteFile TrinketPalette{"trinkets.kcf", true, 3, {}};

int RSkin, RHair, RIris, RWhite, RMouth, RUnder, RInk;

int RDress, RTrim, RBlouse, RBow, RSkirt, RPlaid, RCoat, RFur, RGold, RLeather, RBoot, RKnit, RScarf, RStripe, RBag,
    RLining, RPetal, RLeaf;

int RRibbon, RBrass, RGem, RFrame, RPaper, RNib;

namespace {

GroupColour Fixed(uint32_t v) {
  return [v](int) { return Hex(v); };
}

GroupColour Of(uint32_t Theme::*field) {
  return [field](int g) { return T(field, g); };
}

}  // namespace

void BuildPalettes() {
  PaletteFile& d = DollPalette;
  d.Add(Of(&Theme::bg));
  int ink = d.Add(Fixed(0x5A2E2E));
  int skin[4] = {d.Add(Fixed(0xD08C78)), d.Add(Fixed(0xE8B096)), d.Add(Fixed(0xF6CEB4)), d.Add(Fixed(0xFCE6D6))};
  RSkin = RampOf({ink, skin[0], skin[1], skin[2], skin[3]});
  RHair = AddRamp(d, 3, Of(&Theme::hair), 0.3f);
  int irisDark = d.Add([](int g) { return Scale(T(&Theme::eye, g), 0.55f, {0, 0, 10}); });
  int irisLight = d.Add([](int g) { return Mix(T(&Theme::eye, g), {250, 190, 120}, 0.45f); });
  int blush = d.Add(Fixed(0xE67882));
  int underShade = d.Add([](int g) { return Scale(T(&Theme::under, g), 0.78f, {0, 0, 8}); });
  int under = d.Add(Of(&Theme::under));
  int white = d.Add(Fixed(0xF4F4F8));
  RIris = RampOf({irisDark, irisDark, irisLight});
  RWhite = RampOf({white, white});
  RMouth = RampOf({ink, blush});
  RUnder = RampOf({underShade, underShade, under, under, white});
  RInk = RampOf({ink, ink});

  PaletteFile& c = ClothPalette;
  c.Add(Of(&Theme::bg));     // colour 0 of a later file is never used
  c.Add(Of(&Theme::frame));  // the border around the play area
  RDress = AddRamp(c, 6, Of(&Theme::dress));
  RTrim = AddRamp(c, 6, Of(&Theme::trim));
  RBlouse = AddRamp(c, 6, Fixed(0xF6F6FA));
  RBow = AddRamp(c, 6, Of(&Theme::ribbon));
  RSkirt = AddRamp(c, 6, Of(&Theme::skirt));
  RPlaid = AddRamp(c, 6, Of(&Theme::plaid));
  RCoat = AddRamp(c, 6, Of(&Theme::coat));
  RFur = AddRamp(c, 6, Fixed(0xF4EEE4));
  RGold = AddRamp(c, 6, Fixed(0xE6B43C));
  RLeather = AddRamp(c, 6, Of(&Theme::leather));
  RBoot = AddRamp(c, 6, Of(&Theme::boot));
  RKnit = AddRamp(c, 6, Of(&Theme::knit));
  RScarf = AddRamp(c, 6, Of(&Theme::scarf));
  RStripe = AddRamp(c, 6, Of(&Theme::stripe));
  RBag = AddRamp(c, 6, Of(&Theme::bag));
  RLining = AddRamp(c, 6, Fixed(0x784650));
  RPetal = AddRamp(c, 6, Fixed(0xF07896));
  RLeaf = AddRamp(c, 6, Fixed(0x5AAA50));

  PaletteFile& t = TrinketPalette;
  t.Add(Fixed(0));
  int tink = t.Add(Fixed(0x3C2832));
  RRibbon = AddRamp(t, 3, Of(&Theme::ribbon));
  RBrass = AddRamp(t, 3, Fixed(0xE6B43C));
  int gem[3] = {t.Add([](int g) { return ShadeOf(T(&Theme::gem, g), 0); }),
                t.Add([](int g) { return ShadeOf(T(&Theme::gem, g), 0.6f); }),
                t.Add([](int g) { return ShadeOf(T(&Theme::gem, g), 1); })};
  RGem = RampOf({RampTable[RBrass].values[0], gem[0], gem[1], gem[2]});
  int paperShade = t.Add(Fixed(0xD2C8BE));
  int frame = t.Add(Fixed(0x503C46));
  int twhite = t.Add(Fixed(0xFAFAF6));
  RFrame = RampOf({tink, frame});
  RPaper = RampOf({tink, paperShade, twhite, twhite});
  RNib = RampOf({tink, tink});
}
