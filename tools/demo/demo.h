// What the files of the demo generator share: the shapes the artwork is
// built from, the palettes and ramps it is painted with, the pictures that
// come out, and the objects of the set they end up in.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- geometry

// The vector operations stay here, inline, because every distance function
// runs them for every sample.
struct V2 {
  float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float Len(V2 a) { return std::sqrt(Dot(a, a)); }
inline float Clamp(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }

struct Box {
  float x0, y0, x1, y1;
};

// A shape is a signed distance in pixels (negative inside) and a box that
// holds all of its inside, so painting only visits samples that can hit.
struct Shape {
  std::function<float(V2)> sd;
  Box box;
};

Shape Circle(V2 c, float r);
Shape Ellipse(V2 c, float rx, float ry);
Shape Limb(V2 a, V2 b, float ra, float rb);
Shape Poly(std::vector<V2> v);
Shape Smooth(const std::vector<V2>& c, int steps = 8);
std::vector<V2> Mirrored(float cx, const std::vector<V2>& half);
Shape Rect(float x0, float y0, float x1, float y1);
Shape Union(Shape a, Shape b);
Shape Union(const std::vector<Shape>& all);
Shape Blend(Shape a, Shape b, float k);
Shape Inter(Shape a, Shape b);
Shape Minus(Shape a, Shape b);
Shape Offset(Shape a, float r);
Shape Ring(V2 c, float r, float half);
Shape HalfPlane(V2 a, V2 n);
Shape Rotated(Shape s, V2 c, float angle);
Shape Line(const std::vector<V2>& pts, float r0, float r1);
std::vector<V2> Arc(V2 c, float rx, float ry, float a0, float a1, int n = 10);

// ---------------------------------------------------------------- colours

struct Rgb {
  int r, g, b;
};
Rgb Hex(uint32_t v);
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb a, float k, Rgb tint);

constexpr int kGroups = 10;
using GroupColour = std::function<Rgb(int group)>;

// One palette file in the making: colours per group, handed out in order.
struct PaletteFile {
  std::string name;
  bool header;
  int groups;
  std::vector<std::vector<Rgb>> cols;  // [group][index]
  int Add(const GroupColour& c) {
    cols.resize(groups);
    for (int g = 0; g < groups; ++g) cols[g].push_back(c(g));
    return int(cols[0].size()) - 1;
  }
};

// A ramp is a run of palette indices: the outline colour, then the fills
// from shadow to highlight.  Its colours come from one base colour per group.
struct Ramp {
  std::vector<int> values;
};
extern std::vector<Ramp> RampTable;

Rgb ShadeOf(Rgb base, float t, float shine = 0.5f);
int AddRamp(PaletteFile& pal, int fills, GroupColour base, float shine = 0.5f);
int RampOf(std::vector<int> values);

// The three palette files and the ramps made in them (palettes.cpp).
extern PaletteFile DollPalette, ClothPalette, TrinketPalette;
extern int RSkin, RHair, RIris, RWhite, RMouth, RUnder, RInk;
extern int RDress, RTrim, RBlouse, RBow, RSkirt, RPlaid, RCoat, RFur, RGold, RLeather, RBoot, RKnit, RScarf,
    RStripe, RBag, RLining, RPetal, RLeaf;
extern int RRibbon, RBrass, RGem, RFrame, RPaper, RNib;
void BuildPalettes();

// ---------------------------------------------------------------- painting

constexpr int kSs = 4;

struct Canvas {
  int w, h;
  std::vector<int16_t> ramp;  // per sample, -1 where nothing is painted
  std::vector<float> level;   // position within the ramp, 0 = outline
  Canvas(int w_, int h_) : w(w_), h(h_), ramp(size_t(w_) * h_ * kSs * kSs, -1), level(ramp.size()) {}
};

struct Style {
  int ramp;
  float outline = 1.1f;  // pixels of outline inside the edge
  float round = 7;       // how far in from the edge the surface bulges
  float fixed = -1;      // a fixed tone 0..1 instead of the bulge shading
  int level = -1;        // a fixed ramp step, outline included
  std::function<float(V2)> shift{};
  int alt = -1;
  std::function<bool(V2)> useAlt{};
};

Style Ink(int ramp, int level);
void Paint(Canvas& c, const Shape& s, const Style& st);

// A picture of palette values, 0 transparent, placed at (x, y) in the frame
// it was drawn in.
struct Image {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<uint8_t> px;
  uint8_t At(int ix, int iy) const { return px[size_t(iy) * w + ix]; }
};

Image Resolve(const Canvas& c);
Image Crop(const Image& im, int x0, int y0, int x1, int y1);
Image Trim(const Image& im, bool keepOrigin = false);

// ---------------------------------------------------------------- artwork

// Everything is drawn in one frame, the doll's, 160 x 340 pixels with her
// centre line at x = 80; clothes drawn in it fit her without any fitting.
constexpr int kW = 160, kH = 340;
constexpr float kCx = 80;
inline V2 At(int side, float dx, float y) { return {kCx + side * dx, y}; }

// Her body parts, grown by g pixels, give the clothes their cut (doll.cpp).
Shape Torso(float grow);
Shape UpperArm(int s, float g);
Shape Arm(int s, float g);
Shape Shin(int s, float g);
Shape Foot(int s, float g);
V2 EyeCentre(int s);

Image DrawBody(bool eyesOpen);
Image DrawHairBack();
Image DrawHairFront();

Image DrawDress();
Image DrawBlouse();
Image DrawSkirt();
Image DrawCoat();
Image DrawShoes();
Image DrawBoots();
Image DrawHat();
Image DrawScarf();
Image DrawSocks();

Image DrawBag(bool open);
Image DrawRibbon();
Image DrawNecklace();
Image DrawGlasses();
Image DrawNote();

// ---------------------------------------------------------------- the set

constexpr int kPlayW = 544, kPlayH = 352;
constexpr int kSets = 5;
// Where the doll's frame stands in the play area.
constexpr int kDollX = 192, kDollY = 8;

enum Format { kOld4,
              kHeader4,
              kHeader8 };

struct Cel {
  std::string file;
  Format format;
  int palette;
  Image im;
  std::string comment;
  int xOffset = 0, yOffset = 0;
};

struct Item {
  int number;
  int fix;
  std::vector<Cel> cels;
  std::vector<int> wornIn;  // sets in which she wears it
  int looseX, looseY;       // where it lies otherwise (play-area coordinates)
  bool dollFrame = true;    // drawn in her frame, so it fits where drawn
  int originX = 0, originY = 0;
};

std::vector<Item> BuildItems();
void SaveCels(const std::vector<Item>& items);
void SaveCnf(const std::vector<Item>& items);

// ---------------------------------------------------------------- files

extern std::string OutDir;
extern size_t BytesWritten;

void Save(const std::string& name, const std::vector<uint8_t>& bytes);
void SaveOldCel(const std::string& name, const Image& im);
void SaveHeaderCel(const std::string& name, const Image& im, int bits, int xOffset, int yOffset);
void SavePalette(const PaletteFile& p);
void SaveChime();

std::string ToShiftJis(const std::string& utf8);
std::string Crlf(const std::string& text);
std::vector<uint8_t> Bytes(const std::string& s);
void SaveReadme();
