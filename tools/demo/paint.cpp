// Colours, the shading ramps made of them, and the painting of shapes into
// supersampled canvases that are then resolved into palette pictures.
#include <algorithm>
#include <cmath>

#include "demo.h"

Rgb Hex(uint32_t v) { return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}; }

Rgb Mix(Rgb a, Rgb b, float t) {
  return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
          int(std::lround(a.b + (b.b - a.b) * t))};
}

// Cuts off only at 255, so k and tint must not be negative. The fraction is dropped, where Mix
// rounds.
Rgb Scale(Rgb a, float k, Rgb tint) {
  return {std::min(255, int(a.r * k + tint.r)), std::min(255, int(a.g * k + tint.g)),
          std::min(255, int(a.b * k + tint.b))};
}

// A ramp is known by its index here: Paint stores that index in the samples and Resolve looks it
// up later, so entries must stay where they are.
std::vector<Ramp> RampTable;

// A negative t gives the outline colour, 0 the shadow, 0.62 the base itself and 1 the highlight. A
// red channel of 200 comes out as 200 * 0.68 + 14 = 150 at t = 0.
Rgb ShadeOf(Rgb base, float t, float shine) {
  if (t < 0) return Scale(base, 0.36f, {18, 8, 22});
  Rgb shadow = Scale(base, 0.68f, {14, 6, 26});
  Rgb light = Mix(base, {255, 250, 235}, shine);
  return t < 0.62f ? Mix(shadow, base, t / 0.62f) : Mix(base, light, (t - 0.62f) / 0.38f);
}

// Step 0 is the outline, and steps 1 to `fills` run from shadow to light; three fills sit at t =
// 0, 0.5 and 1.
int AddRamp(PaletteFile& pal, int fills, GroupColour base, float shine) {
  Ramp r;
  r.values.push_back(pal.Add([=](int g) { return ShadeOf(base(g), -1); }));
  for (int i = 0; i < fills; ++i) {
    // A single fill takes the base colour, which also avoids dividing by zero.
    float t = fills == 1 ? 0.62f : float(i) / (fills - 1);
    r.values.push_back(pal.Add([=](int g) { return ShadeOf(base(g), t, shine); }));
  }
  RampTable.push_back(r);
  return int(RampTable.size()) - 1;
}

// The values are palette indexes already handed out by Add, outline first. Repeating one lets its
// colour cover more of the shading range.
int RampOf(std::vector<int> values) {
  RampTable.push_back({std::move(values)});
  return int(RampTable.size()) - 1;
}

// Paint looks at the level before the outline, so the whole shape gets this one step.
Style Ink(int ramp, int level) {
  Style s{ramp};
  s.outline = 0;
  s.level = level;
  return s;
}

namespace {

// Light comes from the upper left and the front: the shape is treated as a
// cushion whose height rises over `round` pixels from its edge.
float Bulge(const Shape& s, V2 p, float round) {
  // The height follows a quarter circle: 0 at the edge, steep just inside it, and level once
  // `round` pixels deep.
  auto z = [&](V2 q) {
    float t = Clamp(-s.sd(q) / round, 0, 1);
    return round * std::sqrt(1 - (1 - t) * (1 - t));
  };
  const float e = 0.6f;
  float gx = (z(p + V2{e, 0}) - z(p - V2{e, 0})) / (2 * e);
  float gy = (z(p + V2{0, e}) - z(p - V2{0, e})) / (2 * e);
  float nl = std::sqrt(gx * gx + gy * gy + 1);
  // The surface normal times the light direction, which is very nearly of length 1. Where the
  // cushion is level both slopes are 0, so diff is 0.66 and the result 0.08 + 0.92 * 0.66 = 0.69,
  // slightly lighter than the base colour.
  float diff = (-gx * -0.42f + -gy * -0.62f + 0.66f) / nl;
  return 0.08f + 0.92f * Clamp(diff, 0, 1);
}

}  // namespace

void Paint(Canvas& c, const Shape& s, const Style& st) {
  // Only the shape's box, widened by 2 samples and cut to the canvas, is visited; a box that is
  // too small would clip its shape.
  int x0 = std::max(0, int(std::floor(s.box.x0 * kSs)) - 2);
  int y0 = std::max(0, int(std::floor(s.box.y0 * kSs)) - 2);
  int x1 = std::min(c.w * kSs - 1, int(std::ceil(s.box.x1 * kSs)) + 2);
  int y1 = std::min(c.h * kSs - 1, int(std::ceil(s.box.y1 * kSs)) + 2);
  for (int sy = y0; sy <= y1; ++sy)
    for (int sx = x0; sx <= x1; ++sx) {
      V2 p{(sx + 0.5f) / kSs, (sy + 0.5f) / kSs};
      float d = s.sd(p);
      if (d > 0) continue;
      int r = st.useAlt && st.useAlt(p) ? st.alt : st.ramp;
      int n = int(RampTable[r].values.size());
      float lv;
      if (st.level >= 0) {
        lv = float(std::min(st.level, n - 1));
      } else if (-d < st.outline) {
        // The outline is taken from the inside of the edge, so it never makes the shape larger.
        lv = 0;
      } else {
        float t = st.fixed >= 0 ? st.fixed : Bulge(s, p, st.round);
        if (st.shift) t += st.shift(p);
        // Keeps step 0 for the outline. With 7 steps, t = 0.69 gives 1 + 0.69 * 5 = 4.45; the
        // fraction stays until Resolve has averaged.
        lv = n > 2 ? 1 + Clamp(t, 0, 1) * (n - 2) : 1;
      }
      size_t i = size_t(sy) * c.w * kSs + sx;
      // A later shape replaces the samples of earlier ones, so things must be painted from back to
      // front.
      c.ramp[i] = int16_t(r);
      c.level[i] = lv;
    }
}

// Each pixel takes the ramp most of its covered samples have and the mean
// of their steps; a pixel less than half covered stays transparent.
Image Resolve(const Canvas& c) {
  Image im{0, 0, c.w, c.h, std::vector<uint8_t>(size_t(c.w) * c.h)};
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      int best = -1, bestCount = 0, covered = 0;
      int seen[kSs * kSs], count[kSs * kSs], kinds = 0;
      for (int sy = 0; sy < kSs; ++sy)
        for (int sx = 0; sx < kSs; ++sx) {
          int r = c.ramp[size_t(y * kSs + sy) * c.w * kSs + x * kSs + sx];
          if (r < 0) continue;
          ++covered;
          int k = 0;
          while (k < kinds && seen[k] != r) ++k;
          if (k == kinds) seen[kinds] = r, count[kinds++] = 0;
          // On a tie, the ramp that reached the count first keeps the pixel.
          if (++count[k] > bestCount) bestCount = count[k], best = r;
        }
      if (covered * 2 < kSs * kSs) continue;
      float sum = 0;
      for (int sy = 0; sy < kSs; ++sy)
        for (int sx = 0; sx < kSs; ++sx) {
          size_t i = size_t(y * kSs + sy) * c.w * kSs + x * kSs + sx;
          // Steps of different ramps cannot be averaged, so only the winner's samples count: 12 at
          // step 4 and 4 at step 0 give step 3.
          if (c.ramp[i] == best) sum += c.level[i];
        }
      const auto& v = RampTable[best].values;
      int step = std::clamp(int(std::lround(sum / bestCount)), 0, int(v.size()) - 1);
      im.px[size_t(y) * c.w + x] = uint8_t(v[step]);
    }
  return im;
}

// Both corners are inclusive and relative to im; adding them to its position keeps the cut-out at
// the same place in the scene.
Image Crop(const Image& im, int x0, int y0, int x1, int y1) {
  Image out{im.x + x0, im.y + y0, x1 - x0 + 1, y1 - y0 + 1, {}};
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.px.push_back(im.At(x, y));
  return out;
}

// Cuts the picture down to its painted pixels, optionally keeping the
// top-left corner where it is (old cels have no offsets).
Image Trim(const Image& im, bool keepOrigin) {
  int x0 = im.w, y0 = im.h, x1 = -1, y1 = -1;
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x)
      if (im.At(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  // Nothing was painted: a single pixel is returned, so that no picture has a size of zero.
  if (x1 < 0) return Crop(im, 0, 0, 0, 0);
  if (keepOrigin) x0 = y0 = 0;
  return Crop(im, x0, y0, x1, y1);
}
