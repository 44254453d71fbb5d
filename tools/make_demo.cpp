// Draws Hana, the doll set that comes with the viewer, and writes every file
// of it into the folder named on the command line:
//
//   g++ -std=c++20 -O2 -o /tmp/make_demo tools/make_demo.cpp && /tmp/make_demo demo/
//
// Nothing is read from anywhere: the doll, her clothes, the palettes, the
// chime and the read-me are all made here, and the same bytes come out on
// every run.  Shapes are signed distance functions sampled 4 x 4 times per
// pixel; each shape is filled with a shading ramp of its palette and given a
// dark outline, and the samples are averaged back into ramp steps, so edges
// get soft shading without any colour the palette does not hold.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- geometry

struct V2 {
    // y runs downward like the rows of a picture, so a negative y offset goes up and a quarter
    // turn in Arc or Rotated points to the bottom.
    float x = 0, y = 0;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float Len(V2 a) { return std::sqrt(Dot(a, a)); }
// A v that is not a number comes out as lo, because std::max keeps its first argument when the
// comparison fails. That gives Poly a usable distance for two equal neighbouring corners, where it
// divides 0 by 0.
float Clamp(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }

struct Box {
    float x0, y0, x1, y1;
};
Box Grow(Box b, float m) { return {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m}; }
Box Join(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Boxes that do not touch give one whose x1 or y1 lies below its x0 or y0. Paint then finds at
// most its small margin to visit, and the distance test turns those samples away.
Box Meet(Box a, Box b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// A shape is a signed distance in pixels (negative inside) and a box that
// holds all of its inside, so painting only visits samples that can hit.
struct Shape {
    // The combining functions below capture their parts by value, so a compound shape owns copies
    // of all it is made of and outlives the shapes passed in.
    std::function<float(V2)> sd;
    Box box;
};

Shape Circle(V2 c, float r) {
    return {[=](V2 p) { return Len(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

// The distance is exact on the edge and an estimate elsewhere. k0 is 1 on the edge and smaller
// inside; dividing by k1 turns it into pixels. With rx 10 and ry 5, a point 5 to the right has k0
// 0.5 and k1 0.05, giving 0.5 * -0.5 / 0.05 = -5.
Shape Ellipse(V2 c, float rx, float ry) {
    return {[=](V2 p) {
                V2 q = p - c;
                float k0 = Len({q.x / rx, q.y / ry});
                float k1 = Len({q.x / (rx * rx), q.y / (ry * ry)});
                // At the very centre k1 is 0 and the formula would divide by it; the distance
                // there is the shorter radius.
                return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
            },
            {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

// A capsule whose radius runs from ra at a to rb at b: arms, legs, locks.
Shape Limb(V2 a, V2 b, float ra, float rb) {
    // Works in units of the axis length: q.y is 0 at a and 1 at b, q.x is the distance to the
    // side, with both sides folded into one by fabs. k then tells whether the round end at a, the
    // one at b or the slanted side is nearest. a and b must differ, since h divides.
    return {[=](V2 p) {
                V2 pb = b - a;
                V2 w = p - a;
                float h = Dot(pb, pb);
                V2 q{std::fabs(w.x * pb.y - w.y * pb.x) / h, Dot(w, pb) / h};
                float d = ra - rb;
                // The floor keeps the root real when one end circle is so large that it holds the
                // other, where h - d * d turns negative.
                float cx = std::sqrt(std::max(h - d * d, 1e-6f));
                float k = cx * q.y - d * q.x;
                float m = cx * q.x + d * q.y;
                float n = Dot(q, q);
                if (k < 0) return std::sqrt(h * n) - ra;
                if (k > cx) return std::sqrt(h * (n + 1 - 2 * q.y)) - rb;
                return m - ra;
            },
            Join(Grow({a.x, a.y, a.x, a.y}, ra), Grow({b.x, b.y, b.x, b.y}, rb))};
}

// Corners may run either way round. At least one is needed, because the distance starts from v[0];
// the last corner is joined to the first by starting j at the end.
Shape Poly(std::vector<V2> v) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (V2 p : v) box = Join(box, {p.x, p.y, p.x, p.y});
    return {[v](V2 p) {
                float d = Dot(p - v[0], p - v[0]);
                float s = 1;
                for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
                    V2 e = v[j] - v[i];
                    V2 w = p - v[i];
                    V2 b = w - e * Clamp(Dot(w, e) / Dot(e, e), 0, 1);
                    // Squared distances are compared and a single root is taken at the end, which
                    // matters because this runs for each sample of each shape made from a polygon.
                    d = std::min(d, Dot(b, b));
                    // An edge that a level ray from p crosses flips the sign, so an odd number of
                    // crossings means inside. Taking >= at one end and < at the other counts a
                    // corner shared by two edges once, not twice.
                    bool c0 = p.y >= v[i].y, c1 = p.y < v[j].y, c2 = e.x * w.y > e.y * w.x;
                    if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
                }
                return s * std::sqrt(d);
            },
            box};
}

// Closed Catmull-Rom curve through the control points.
Shape Smooth(const std::vector<V2>& c, int steps = 8) {
    // The sampled points become a polygon, and its box is taken from them and not from the control
    // points, because the curve can swing out past those.
    std::vector<V2> out;
    size_t n = c.size();
    for (size_t i = 0; i < n; ++i) {
        V2 p0 = c[(i + n - 1) % n], p1 = c[i], p2 = c[(i + 1) % n], p3 = c[(i + 2) % n];
        // k = 0 yields the control point p1 itself. The loop stops short of p2, which the next
        // stretch adds as its own start, so no corner is doubled; 33 control points at 8 steps
        // make 264 corners.
        for (int k = 0; k < steps; ++k) {
            float t = float(k) / steps, t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
                           (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                          0.5f);
        }
    }
    return Poly(out);
}

// The right half of a symmetric outline, top to bottom, as offsets from the
// centre line; the left half is its mirror image.
std::vector<V2> Mirrored(float cx, const std::vector<V2>& half) {
    std::vector<V2> v;
    for (V2 p : half) v.push_back({cx + p.x, p.y});
    // Walks back up the left side, so the outline stays one closed loop. Points on the centre line
    // are skipped, as they are already in the list and would otherwise appear twice.
    for (size_t i = half.size(); i-- > 0;)
        if (half[i].x != 0) v.push_back({cx - half[i].x, half[i].y});
    return v;
}

Shape Rect(float x0, float y0, float x1, float y1) {
    return {[=](V2 p) {
                // Past a corner both dx and dy are positive and the distance is the diagonal one;
                // anywhere else the larger of the two is the signed distance to the nearest side.
                float dx = std::max(x0 - p.x, p.x - x1), dy = std::max(y0 - p.y, p.y - y1);
                return dx > 0 && dy > 0 ? std::sqrt(dx * dx + dy * dy) : std::max(dx, dy);
            },
            {x0, y0, x1, y1}};
}

Shape Union(Shape a, Shape b) {
    return {[=](V2 p) { return std::min(a.sd(p), b.sd(p)); }, Join(a.box, b.box)};
}
// Needs at least one shape in the list, since all[0] is the start.
Shape Union(const std::vector<Shape>& all) {
    Shape s = all[0];
    for (size_t i = 1; i < all.size(); ++i) s = Union(s, all[i]);
    return s;
}
Shape Blend(Shape a, Shape b, float k) {
    return {[=](V2 p) {
                float da = a.sd(p), db = b.sd(p);
                // h slides from 0, where b is nearer by k or more, to 1, where a is. Between them
                // the last term lowers the distance and fills the crease: where both are equal h
                // is 0.5 and the result drops by k / 4, so k = 4 adds one pixel. Growing the box
                // by k covers that.
                float h = Clamp(0.5f + 0.5f * (db - da) / k, 0, 1);
                return db + (da - db) * h - k * h * (1 - h);
            },
            Grow(Join(a.box, b.box), k)};
}
Shape Inter(Shape a, Shape b) {
    return {[=](V2 p) { return std::max(a.sd(p), b.sd(p)); }, Meet(a.box, b.box)};
}
// What is left can lie nowhere but in a, so a's box still holds all of it.
Shape Minus(Shape a, Shape b) {
    return {[=](V2 p) { return std::max(a.sd(p), -b.sd(p)); }, a.box};
}
// A positive r swells the shape by r pixels and a negative one shrinks it. The clothes use this to
// sit just outside the body.
Shape Offset(Shape a, float r) {
    return {[=](V2 p) { return a.sd(p) - r; }, Grow(a.box, r)};
}
Shape Ring(V2 c, float r, float half) {
    return {[=](V2 p) { return std::fabs(Len(p - c) - r) - half; }, Grow({c.x, c.y, c.x, c.y}, r + half)};
}
// The side of the line through a that the direction n points away from.
Shape HalfPlane(V2 a, V2 n) {
    float l = Len(n);
    // The half plane has no end, so its box is far larger than the canvas. Inter keeps the smaller
    // box of its partner; painted alone it would visit the whole canvas.
    return {[=](V2 p) { return Dot(p - a, n) / l; }, {-1e4f, -1e4f, 1e4f, 1e4f}};
}
Shape Rotated(Shape s, V2 c, float angle) {
    float co = std::cos(angle), si = std::sin(angle);
    // The largest reach along an axis times 1.42, just over the root of 2, reaches the corners of
    // the box at any angle. The centre c may lie anywhere, but a far one makes the box large.
    float r = std::max({std::fabs(s.box.x0 - c.x), std::fabs(s.box.x1 - c.x), std::fabs(s.box.y0 - c.y),
                        std::fabs(s.box.y1 - c.y)}) * 1.42f;
    return {[=](V2 p) {
                V2 q = p - c;
                // The sample is turned back by the angle and looked up in the unturned shape. With
                // y downward, a positive angle turns the shape clockwise on screen.
                return s.sd(c + V2{q.x * co + q.y * si, -q.x * si + q.y * co});
            },
            {c.x - r, c.y - r, c.x + r, c.y + r}};
}
// The radius goes from r0 to r1 by point count, not by length, so unevenly spaced points taper
// unevenly. At least two points are needed, and neighbours must differ, as Limb divides by their
// distance.
Shape Line(const std::vector<V2>& pts, float r0, float r1) {
    std::vector<Shape> parts;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        float t0 = float(i) / (pts.size() - 1), t1 = float(i + 1) / (pts.size() - 1);
        parts.push_back(Limb(pts[i], pts[i + 1], r0 + (r1 - r0) * t0, r0 + (r1 - r0) * t1));
    }
    return Union(parts);
}
// Gives n + 1 points, both ends included. Angles start at the right and pass the bottom at 1.57,
// the left at 3.14 and the top at 4.71, so lids, chains and lashes pick their side by the range.
std::vector<V2> Arc(V2 c, float rx, float ry, float a0, float a1, int n = 10) {
    std::vector<V2> v;
    for (int i = 0; i <= n; ++i) {
        float a = a0 + (a1 - a0) * i / n;
        v.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return v;
}

// ---------------------------------------------------------------- colours

struct Rgb {
    int r, g, b;
};
Rgb Hex(uint32_t v) { return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}; }
Rgb Mix(Rgb a, Rgb b, float t) {
    return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
            int(std::lround(a.b + (b.b - a.b) * t))};
}
// Only the upper end is held at 255, so k and the tint must not be negative. The cast drops the
// fraction.
Rgb Scale(Rgb a, float k, Rgb tint) {
    return {std::min(255, int(a.r * k + tint.r)), std::min(255, int(a.g * k + tint.g)),
            std::min(255, int(a.b * k + tint.b))};
}

constexpr int kGroups = 10;
using GroupColour = std::function<Rgb(int group)>;

// One palette file in the making: colours per group, handed out in order.
struct PaletteFile {
    std::string name;
    bool header;
    int groups;
    std::vector<std::vector<Rgb>> cols;  // [group][index]
    // Gives one new colour to all groups at once, so an index means the same thing in each and the
    // groups stay equally long. That index is what ramps and, in the end, pixels hold.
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
// A ramp's number is its place in this table. Entries are appended and not removed, so a number
// stays good once given out; Paint and Resolve look ramps up here.
std::vector<Ramp> RampTable;

// t runs from 0, the shadow, through the base colour at 0.62 to the highlight at 1; a negative t
// asks for the outline. Chestnut (140, 84, 52) gives the outline (68, 38, 40) and the shadow (109,
// 63, 61). shine says how far the highlight moves toward a warm white.
Rgb ShadeOf(Rgb base, float t, float shine = 0.5f) {
    if (t < 0) return Scale(base, 0.36f, {18, 8, 22});
    Rgb shadow = Scale(base, 0.68f, {14, 6, 26});
    Rgb light = Mix(base, {255, 250, 235}, shine);
    return t < 0.62f ? Mix(shadow, base, t / 0.62f) : Mix(base, light, (t - 0.62f) / 0.38f);
}

// Uses fills + 1 palette entries, the outline first. The return value is the ramp number, not a
// palette index.
int AddRamp(PaletteFile& pal, int fills, GroupColour base, float shine = 0.5f) {
    Ramp r;
    r.values.push_back(pal.Add([=](int g) { return ShadeOf(base(g), -1); }));
    for (int i = 0; i < fills; ++i) {
        // Six fills sit at 0, 0.2, 0.4, 0.6, 0.8 and 1. A single fill gets 0.62, the base colour
        // itself, which also avoids a division by 0.
        float t = fills == 1 ? 0.62f : float(i) / (fills - 1);
        r.values.push_back(pal.Add([=](int g) { return ShadeOf(base(g), t, shine); }));
    }
    RampTable.push_back(r);
    return int(RampTable.size()) - 1;
}
// Builds a ramp from indices the palette already has. Nothing is added, so several ramps can share
// a colour and one colour can fill several steps, which keeps the 16-colour palettes within their
// size.
int RampOf(std::vector<int> values) {
    RampTable.push_back({std::move(values)});
    return int(RampTable.size()) - 1;
}

// ---------------------------------------------------------------- painting

constexpr int kSs = 4;

struct Canvas {
    int w, h;
    std::vector<int16_t> ramp;  // per sample, -1 where nothing is painted
    std::vector<float> level;   // position within the ramp, 0 = outline
    // level takes its size from ramp, which works because members are initialised in the order
    // they are declared: ramp has to stay above level. The doll's frame of 160 x 340 holds 870400
    // samples.
    Canvas(int w_, int h_) : w(w_), h(h_), ramp(size_t(w_) * h_ * kSs * kSs, -1), level(ramp.size()) {}
};

// A tone is chosen in this order: level if it is 0 or more, then the outline near the edge, then
// fixed or the bulge, with shift added. Many drawings fill the first fields by position, as in
// Style{RGold, 0.8f, 2} for ramp, outline and round, so the order of the fields matters.
struct Style {
    int ramp;
    float outline = 1.1f;  // pixels of outline inside the edge
    float round = 7;       // how far in from the edge the surface bulges
    float fixed = -1;      // a fixed tone 0..1 instead of the bulge shading
    int level = -1;        // a fixed ramp step, outline included
    std::function<float(V2)> shift;
    int alt = -1;
    std::function<bool(V2)> useAlt;
};

// A flat tone from edge to edge, for lines and small marks. A level past the end of the ramp is
// brought down to its last step in Paint.
Style Ink(int ramp, int level) {
    Style s{ramp};
    s.outline = 0;
    s.level = level;
    return s;
}

// Light comes from the upper left and the front: the shape is treated as a
// cushion whose height rises over `round` pixels from its edge.
float Bulge(const Shape& s, V2 p, float round) {
    // The height follows a quarter circle, steep at the edge and level once the point is `round`
    // pixels deep. It is read at four neighbours, so shading costs four more distance calls for a
    // sample.
    auto z = [&](V2 q) {
        float t = Clamp(-s.sd(q) / round, 0, 1);
        return round * std::sqrt(1 - (1 - t) * (1 - t));
    };
    const float e = 0.6f;
    float gx = (z(p + V2{e, 0}) - z(p - V2{e, 0})) / (2 * e);
    float gy = (z(p + V2{0, e}) - z(p - V2{0, e})) / (2 * e);
    float nl = std::sqrt(gx * gx + gy * gy + 1);
    // The direction of the light has a length of about 1. On a level stretch both slopes are 0, so
    // diff is 0.66 and the tone 0.687; a ramp of six fills then lands on step 1 + 0.687 * 5 = 4.4,
    // close to its base colour.
    float diff = (-gx * -0.42f + -gy * -0.62f + 0.66f) / nl;
    return 0.08f + 0.92f * Clamp(diff, 0, 1);
}

// Writes over whatever was there, so the order of the Paint calls is the order of layers, back to
// front. Ramps are used by number, so BuildPalettes has to run before anything is painted.
void Paint(Canvas& c, const Shape& s, const Style& st) {
    // The box is turned into sample numbers, widened by two against rounding and cut to the
    // canvas. Anything a drawing puts outside its frame is dropped here.
    int x0 = std::max(0, int(std::floor(s.box.x0 * kSs)) - 2);
    int y0 = std::max(0, int(std::floor(s.box.y0 * kSs)) - 2);
    int x1 = std::min(c.w * kSs - 1, int(std::ceil(s.box.x1 * kSs)) + 2);
    int y1 = std::min(c.h * kSs - 1, int(std::ceil(s.box.y1 * kSs)) + 2);
    for (int sy = y0; sy <= y1; ++sy)
        for (int sx = x0; sx <= x1; ++sx) {
            // Measured at the middle of the sample: the first one of a row lies at 0.125 pixels,
            // the next at 0.375.
            V2 p{(sx + 0.5f) / kSs, (sy + 0.5f) / kSs};
            float d = s.sd(p);
            if (d > 0) continue;
            // An empty useAlt counts as false, so plain styles keep their one ramp. The length is
            // read after the choice, because the two ramps may differ in length.
            int r = st.useAlt && st.useAlt(p) ? st.alt : st.ramp;
            int n = int(RampTable[r].values.size());
            float lv;
            if (st.level >= 0) {
                lv = float(std::min(st.level, n - 1));
            } else if (-d < st.outline) {
                lv = 0;
            } else {
                float t = st.fixed >= 0 ? st.fixed : Bulge(s, p, st.round);
                if (st.shift) t += st.shift(p);
                // Tones spread over the fills alone, steps 1 to n - 1, so shading cannot fall onto
                // the outline step. With two values there is just one fill. The level stays a
                // fraction here and is rounded in Resolve.
                lv = n > 2 ? 1 + Clamp(t, 0, 1) * (n - 2) : 1;
            }
            size_t i = size_t(sy) * c.w * kSs + sx;
            c.ramp[i] = int16_t(r);
            c.level[i] = lv;
        }
}

// A picture of palette values, 0 transparent, placed at (x, y) in the frame
// it was drawn in.
struct Image {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t At(int ix, int iy) const { return px[size_t(iy) * w + ix]; }
};

// Each pixel takes the ramp most of its covered samples have and the mean
// of their steps; a pixel less than half covered stays transparent.
Image Resolve(const Canvas& c) {
    Image im{0, 0, c.w, c.h, std::vector<uint8_t>(size_t(c.w) * c.h)};
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            int best = -1, bestCount = 0, covered = 0;
            // Room for 16 kinds, since in the worst case each of the 16 samples has a ramp of its
            // own.
            int seen[kSs * kSs], count[kSs * kSs], kinds = 0;
            for (int sy = 0; sy < kSs; ++sy)
                for (int sx = 0; sx < kSs; ++sx) {
                    int r = c.ramp[size_t(y * kSs + sy) * c.w * kSs + x * kSs + sx];
                    if (r < 0) continue;
                    ++covered;
                    int k = 0;
                    while (k < kinds && seen[k] != r) ++k;
                    if (k == kinds) seen[kinds] = r, count[kinds++] = 0;
                    // On a tie the ramp that reached the count first, in reading order, stays.
                    // When the loops end, bestCount is the number of samples that have the ramp
                    // best.
                    if (++count[k] > bestCount) bestCount = count[k], best = r;
                }
            // Fewer than 8 of 16 samples leave the 0 the picture was filled with. It also keeps
            // best = -1 away from the table below.
            if (covered * 2 < kSs * kSs) continue;
            float sum = 0;
            for (int sy = 0; sy < kSs; ++sy)
                for (int sx = 0; sx < kSs; ++sx) {
                    size_t i = size_t(y * kSs + sy) * c.w * kSs + x * kSs + sx;
                    // Steps are averaged within the winning ramp alone, because a mean of steps
                    // from two ramps would name no colour. Three samples of outline (0) and five
                    // of step 4 give 20 / 8 = 2.5, rounded to step 3: the soft inner edge of an
                    // outline.
                    if (c.ramp[i] == best) sum += c.level[i];
                }
            const auto& v = RampTable[best].values;
            int step = std::clamp(int(std::lround(sum / bestCount)), 0, int(v.size()) - 1);
            im.px[size_t(y) * c.w + x] = uint8_t(v[step]);
        }
    return im;
}

Image Crop(const Image& im, int x0, int y0, int x1, int y1) {
    // Both corners are included, so x0 = 2 and x1 = 5 is four columns wide. x and y add up over
    // repeated cuts, which keeps the place in the frame known however often a picture is cropped.
    Image out{im.x + x0, im.y + y0, x1 - x0 + 1, y1 - y0 + 1, {}};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.px.push_back(im.At(x, y));
    return out;
}

// Cuts the picture down to its painted pixels, optionally keeping the
// top-left corner where it is (old cels have no offsets).
Image Trim(const Image& im, bool keepOrigin = false) {
    // The bounds start inside out, so x1 stays -1 if nothing is painted. A blank picture then
    // becomes a single transparent pixel, not one of no size.
    int x0 = im.w, y0 = im.h, x1 = -1, y1 = -1;
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x)
            if (im.At(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 < 0) return Crop(im, 0, 0, 0, 0);
    if (keepOrigin) x0 = y0 = 0;
    return Crop(im, x0, y0, x1, y1);
}

// ---------------------------------------------------------------- files

std::string OutDir;
size_t BytesWritten = 0;

// All files pass through here. The folder has to exist, as fopen does not make one. Any failure
// ends the run at once with status 1, leaving the files already written in place.
void Save(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = OutDir + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "make_demo: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
    BytesWritten += bytes.size();
}

// Low byte first, as all numbers in these files are stored.
void Put16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v & 255));
    b.push_back(uint8_t(v >> 8 & 255));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}
void PutText(std::vector<uint8_t>& b, const char* s) {
    while (*s) b.push_back(uint8_t(*s++));
}

// Odd widths matter only with 4 bits: the row is filled up with a transparent 0, so the next one
// starts on a new byte. The length of a 4-bit row is (w + 1) / 2 bytes.
void PutPixels(std::vector<uint8_t>& b, const Image& im, int bits) {
    for (int y = 0; y < im.h; ++y) {
        if (bits == 8) {
            for (int x = 0; x < im.w; ++x) b.push_back(im.At(x, y));
            continue;
        }
        for (int x = 0; x < im.w; x += 2) {
            int hi = im.At(x, y), lo = x + 1 < im.w ? im.At(x + 1, y) : 0;
            // Happens if a drawing for a 4-bit cel uses a ramp of the clothes palette, whose
            // indices go far beyond 15.
            if (hi > 15 || lo > 15) {
                std::fprintf(stderr, "make_demo: 4-bit cel with value %d\n", std::max(hi, lo));
                std::exit(1);
            }
            b.push_back(uint8_t(hi << 4 | lo));
        }
    }
}

// Just width and height in front of the pixels, with no place for an offset or a bit count. That
// is why Place has to pad such cels to their object's origin.
void SaveOldCel(const std::string& name, const Image& im) {
    std::vector<uint8_t> b;
    Put16(b, im.w);
    Put16(b, im.h);
    PutPixels(b, im, 4);
    Save(name, b);
}

void SaveHeaderCel(const std::string& name, const Image& im, int bits, int xOffset, int yOffset) {
    std::vector<uint8_t> b;
    PutText(b, "KiSS");
    b.push_back(0x20);
    b.push_back(uint8_t(bits));
    Put16(b, 0);
    Put16(b, im.w);
    Put16(b, im.h);
    Put16(b, xOffset & 0xFFFF);
    Put16(b, yOffset & 0xFFFF);
    // The offsets end at byte 16. Filling up to 32 has to come after the last field and before the
    // first pixel.
    b.resize(32, 0);
    PutPixels(b, im, bits);
    Save(name, b);
}

// Adding 8 before the division rounds to the nearest step instead of down; 248 and more would give
// 16, which does not fit into four bits.
int Nibble(int c) { return std::min(15, (c + 8) / 16); }

// The layout without a header stores no counts, so such a palette must have exactly 16 colours and
// ten groups: 10 * 16 * 2 = 320 bytes. With the header, the clothes take 32 + 128 * 10 * 3 = 3872
// bytes.
void SavePalette(const PaletteFile& p) {
    std::vector<uint8_t> b;
    if (!p.header) {
        // The old layout: 16 colours of 12 bits in each of ten groups.
        for (int g = 0; g < kGroups; ++g)
            for (const Rgb& c : p.cols[g]) {
                // Red and blue share the first byte and green sits alone in the second, so (255,
                // 128, 0) is stored as F0 08.
                b.push_back(uint8_t(Nibble(c.r) << 4 | Nibble(c.b)));
                b.push_back(uint8_t(Nibble(c.g)));
            }
    } else {
        PutText(b, "KiSS");
        b.push_back(0x10);
        b.push_back(24);
        Put16(b, 0);
        Put16(b, int(p.cols[0].size()));
        Put16(b, p.groups);
        b.resize(32, 0);
        for (int g = 0; g < p.groups; ++g)
            for (const Rgb& c : p.cols[g]) {
                b.push_back(uint8_t(c.r));
                b.push_back(uint8_t(c.g));
                b.push_back(uint8_t(c.b));
            }
    }
    Save(p.name, b);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- palettes

// The ten palette groups: each recolours hair, background and clothes.
struct Theme {
    // One base colour per part. ShadeOf makes the shadows, highlights and outlines from it, so
    // recolouring a garment in a group means changing a single number in the table below.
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

// The member pointer names a column of ThemeTable and g the row, so one function serves all the
// parts.
Rgb T(uint32_t Theme::*field, int g) { return Hex(ThemeTable[g].*field); }

// Palette file 0: the doll herself, in the old 12-bit layout.  Colour 0 is
// the background of the play area and colour 15 the white of the panel.
PaletteFile DollPalette{"doll.kcf", false, kGroups, {}};
// Palette file 1: the clothes, 24 bits, all ten groups.
PaletteFile ClothPalette{"clothes.kcf", true, kGroups, {}};
// Palette file 2: the little things, 24 bits, three groups only.
PaletteFile TrinketPalette{"trinkets.kcf", true, 3, {}};

// Ramp numbers, all 0 until BuildPalettes sets them. The three lines go with the three palettes in
// order: doll, clothes, trinkets. A pixel stores an index and not a colour, so a drawing must keep
// to the ramps of the one palette its cel is listed with.
int RSkin, RHair, RIris, RWhite, RMouth, RUnder, RInk;
int RDress, RTrim, RBlouse, RBow, RSkirt, RPlaid, RCoat, RFur, RGold, RLeather, RBoot, RKnit, RScarf, RStripe, RBag,
    RLining, RPetal, RLeaf;
int RRibbon, RBrass, RGem, RFrame, RPaper, RNib;

GroupColour Fixed(uint32_t v) {
    return [v](int) { return Hex(v); };
}
// The field pointer is kept by value and read when Add asks for a group's colour.
GroupColour Of(uint32_t Theme::*field) {
    return [field](int g) { return T(field, g); };
}

// Runs once, before any drawing. The order of the Add calls fixes the indices. In each file colour
// 0 is added on its own and put in no ramp, because 0 means transparent in a pixel.
void BuildPalettes() {
    PaletteFile& d = DollPalette;
    d.Add(Of(&Theme::bg));
    int ink = d.Add(Fixed(0x5A2E2E));
    int skin[4] = {d.Add(Fixed(0xD08C78)), d.Add(Fixed(0xE8B096)), d.Add(Fixed(0xF6CEB4)), d.Add(Fixed(0xFCE6D6))};
    // Five values, the ink and four skin tones. A level stretch of skin has tone 0.687, thus step
    // 1 + 0.687 * 3 = 3.06, the third skin tone; the lightest is left for places turned to the
    // light.
    RSkin = RampOf({ink, skin[0], skin[1], skin[2], skin[3]});
    RHair = AddRamp(d, 3, Of(&Theme::hair), 0.3f);
    int irisDark = d.Add([](int g) { return Scale(T(&Theme::eye, g), 0.55f, {0, 0, 10}); });
    int irisLight = d.Add([](int g) { return Mix(T(&Theme::eye, g), {250, 190, 120}, 0.45f); });
    int blush = d.Add(Fixed(0xE67882));
    int underShade = d.Add([](int g) { return Scale(T(&Theme::under, g), 0.78f, {0, 0, 8}); });
    int under = d.Add(Of(&Theme::under));
    // The sixteenth colour, index 15: background, ink, four of skin, four of hair and the six from
    // irisDark to here. One more would push indices past what a 4-bit cel can hold.
    int white = d.Add(Fixed(0xF4F4F8));
    RIris = RampOf({irisDark, irisDark, irisLight});
    RWhite = RampOf({white, white});
    RMouth = RampOf({ink, blush});
    // Three colours stretched over five steps. The outline equals the first shadow, so the
    // underwear has a soft rim, and white appears only from a tone of about 0.83 upward.
    RUnder = RampOf({underShade, underShade, under, under, white});
    RInk = RampOf({ink, ink});

    PaletteFile& c = ClothPalette;
    c.Add(Of(&Theme::bg));  // colour 0 of a later file is never used
    // Has to stay the second colour of this file, because the border line in SaveCnf refers to it
    // as colour 1.
    c.Add(Of(&Theme::frame));  // the border around the play area
    // Eighteen ramps of seven entries after the two colours above make 128 colours, more than a
    // 4-bit cel can address, hence the 8-bit cels for the clothes.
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
    // Three tones picked by hand, with the outline borrowed from the brass ramp below. That saves
    // an entry: this palette too ends at 16 colours, as its cels are 4-bit.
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

}  // namespace

namespace {

// ---------------------------------------------------------------- the doll

// Everything is drawn in one frame, the doll's, 160 x 340 pixels with her
// centre line at x = 80; clothes drawn in it fit her without any fitting.
constexpr int kW = 160, kH = 340;
constexpr float kCx = 80;
// side is -1 for the left of the picture and 1 for the right. Giving distances from the centre
// line lets one call draw both halves: At(-1, 36, 158) is (44, 158) and At(1, 36, 158) is (116,
// 158).
V2 At(int side, float dx, float y) { return {kCx + side * dx, y}; }

// The outline with the neck blended in. grow is the room for a layer: the underwear takes 0.6, the
// blouse 1.4, the dress 1.6 and the coat 3.6, so each garment covers the edge of what lies under
// it.
Shape Torso(float grow) {
    Shape body = Smooth(Mirrored(kCx, {{7.5f, 84},  {8.5f, 97},  {17, 102},  {26, 104.5f}, {31, 109},  {32, 116},
                                       {30.5f, 127}, {28, 139},  {23.5f, 152}, {20.5f, 163}, {22, 174},  {26.5f, 186},
                                       {28, 196},   {25, 206},   {15, 212},  {5, 214.5f},  {0, 214}}));
    return Offset(Blend(body, Limb({kCx, 74}, {kCx, 98}, 6.3f, 7.6f), 3), grow);
}
// Upper arm and forearm share the elbow at (36, 158) and its radius of 5.6, so they join without a
// step. Thigh and shin do the same at the knee. Move a joint in both functions or the limb breaks.
Shape UpperArm(int s, float g) { return Limb(At(s, 28, 109), At(s, 36, 158), 7.2f + g, 5.6f + g); }
Shape Forearm(int s, float g) { return Limb(At(s, 36, 158), At(s, 41, 201), 5.6f + g, 4.0f + g); }
Shape Arm(int s, float g) { return Blend(UpperArm(s, g), Forearm(s, g), 1.5f); }
Shape Hand(int s) {
    return Blend(Ellipse(At(s, 42.5f, 211), 4.6f, 7.4f), Limb(At(s, 39.5f, 205), At(s, 38.6f, 212), 2.1f, 1.7f), 1);
}
Shape Thigh(int s, float g) { return Limb(At(s, 11.5f, 196), At(s, 10, 262), 13.5f + g, 8.2f + g); }
Shape Shin(int s, float g) {
    return Blend(Limb(At(s, 10, 262), At(s, 8.5f, 318), 8.2f + g, 4.6f + g), Ellipse(At(s, 11, 282), 8.2f + g, 17 + g),
                 4);
}
Shape Foot(int s, float g) { return Ellipse(At(s, 9.5f, 327), 6.2f + g, 6.8f + g); }
Shape Leg(int s, float g) { return Blend(Blend(Thigh(s, g), Shin(s, g), 3), Foot(s, g), 2); }

// An ellipse in 64 corners whose lower half is drawn in toward the chin. At 45 degrees below the
// middle the width is multiplied by 1 - 0.3 * 0.5 = 0.85, while at the ears it is still full, so
// the two halves meet smoothly.
Shape Face() {
    std::vector<V2> v;
    for (int i = 0; i < 64; ++i) {
        float a = 6.2831853f * i / 64, c = std::cos(a), s = std::sin(a);
        float narrow = s > 0 ? 1 - 0.3f * s * s : 1;
        v.push_back({kCx + 25.5f * c * narrow, 56 + (s > 0 ? 27 : 29) * s});
    }
    return Poly(v);
}
// Shared by the open eyes, the closed eyes and the glasses, so moving it moves all three together.
V2 EyeCentre(int s) { return At(s, 11.5f, 62); }

// Painted from back to front: white, iris, pupil, lights, lash and lower lid. Each one covers part
// of what came before.
void PaintOpenEye(Canvas& c, int s) {
    V2 e = EyeCentre(s);
    Paint(c, Ellipse(e, 5.8f, 6.8f), Ink(RWhite, 1));
    Style iris = Ink(RIris, -1);
    iris.level = -1;
    iris.fixed = 0;
    // A tone from 0 at the middle of the eye to 1 at 4.5 pixels below it. The iris ramp has two
    // fills, so after rounding the light one starts 2.25 pixels below the middle.
    iris.shift = [e](V2 p) { return Clamp((p.y - e.y) / 4.5f, 0, 1); };
    Paint(c, Ellipse(e + V2{-s * 0.3f, 0.5f}, 4.6f, 6.2f), iris);
    Paint(c, Ellipse(e + V2{-s * 0.3f, 0.4f}, 2.3f, 3.2f), Ink(RInk, 1));
    // These offsets are not multiplied by s, unlike the iris, so the lights sit on the same side
    // in both eyes, as one lamp would make them.
    Paint(c, Ellipse(e + V2{-1.7f, -2.3f}, 1.5f, 1.8f), Ink(RWhite, 1));
    Paint(c, Circle(e + V2{1.8f, 2.9f}, 0.8f), Ink(RWhite, 1));
    // the upper lash, thin at the nose and thick with a flick at the outer corner
    float inner = s > 0 ? 3.1416f + 0.3f : 6.2832f - 0.3f, outer = s > 0 ? 6.2832f - 0.2f : 3.1416f + 0.2f;
    // The angles pass 4.71, the top of the eye, and run from the nose outward on either side. That
    // order is what lets the line grow from 0.75 to 1.45 toward the outer corner, where the flick
    // is added as a last point.
    std::vector<V2> lash = Arc(e + V2{0, 1.0f}, 6.3f, 7.6f, inner, outer);
    lash.push_back(e + V2{s * 8.3f, -3.8f});
    Paint(c, Line(lash, 0.75f, 1.45f), Ink(RInk, 1));
    Paint(c, Line(Arc(e + V2{0, -0.5f}, 4.4f, 7.3f, 0.6f, 3.1416f - 0.6f, 6), 0.45f, 0.45f), Ink(RSkin, 1));
}

void PaintClosedEye(Canvas& c, int s) {
    V2 e = EyeCentre(s);
    // The angles pass 1.57, the bottom, so the lid hangs downward. The rest is bare skin, because
    // nothing of the open eye is painted in this version.
    std::vector<V2> lid = Arc(e + V2{0, -1.5f}, 5.8f, 3.2f, 0.2f, 3.1416f - 0.2f);
    Paint(c, Line(lid, 0.95f, 0.95f), Ink(RInk, 1));
    V2 outer = e + V2{s * 5.9f, 0.0f};
    Paint(c, Limb(outer, outer + V2{s * 2.2f, -1.6f}, 0.8f, 0.5f), Ink(RInk, 1));
}

// Only the eyes depend on eyesOpen. The blush, the nose and the mouth must come out alike in both
// versions, since ClosedEyes takes any difference for part of the eyes.
void PaintFace(Canvas& c, bool eyesOpen) {
    for (int s : {-1, 1}) {
        if (eyesOpen) PaintOpenEye(c, s); else PaintClosedEye(c, s);
        for (int k = 0; k < 3; ++k) {
            V2 b = At(s, 13 + 2.6f * k, 72);
            Paint(c, Limb(b + V2{1.0f, -1.0f}, b + V2{-0.8f, 1.0f}, 0.45f, 0.45f), Ink(RMouth, 1));
        }
    }
    Paint(c, Limb({kCx + 1, 70.5f}, {kCx + 0.3f, 72.3f}, 0.5f, 0.5f), Ink(RSkin, 1));
    // The lower half of an ellipse: the rectangle starts at the ellipse's own middle and cuts off
    // all above it, which leaves a level upper lip.
    Shape mouth = Inter(Ellipse({kCx, 77.6f}, 3.6f, 2.8f), Rect(kCx - 5, 77.6f, kCx + 5, 82));
    Style m{RMouth};
    m.outline = 0.75f;
    m.fixed = 1;
    Paint(c, mouth, m);
}

Image DrawBody(bool eyesOpen) {
    Canvas c(kW, kH);
    Style skin{RSkin};
    skin.round = 8;
    // Legs, torso, arms, ears, face: what comes later hides the seam or inner edge of what came
    // before. The ears lose their inner half under the face in this way.
    for (int s : {-1, 1}) Paint(c, Leg(s, 0), skin);
    Paint(c, Torso(0), skin);
    Style limb = skin;
    limb.round = 4.5f;
    for (int s : {-1, 1}) Paint(c, Blend(Arm(s, 0), Hand(s), 1.5f), limb);
    for (int s : {-1, 1}) Paint(c, Ellipse(At(s, 26, 62), 4.2f, 6.4f), limb);
    Style face = skin;
    face.round = 14;
    Paint(c, Face(), face);
    // the chin's shadow on the neck
    Paint(c, Minus(Inter(Torso(-1), Ellipse({kCx, 83}, 11, 6.5f)), Offset(Face(), 0.5f)), Ink(RSkin, 2));

    // underwear: a camisole with thin straps and bloomers
    Style under{RUnder};
    under.round = 6;
    // Grown by 0.6 pixels, so the cloth replaces the dark outline of the skin along its sides and
    // does not leave it showing beside its own.
    Shape top = Inter(Torso(0.6f), Smooth({{40, 120}, {62, 113}, {kCx, 118}, {98, 113}, {120, 120}, {121, 168},
                                           {kCx, 171}, {39, 168}}));
    Paint(c, top, under);
    for (int s : {-1, 1}) Paint(c, Limb(At(s, 12, 115), At(s, 14, 103), 1.1f, 1.1f), Ink(RUnder, 1));
    Paint(c, Circle({kCx, 118.5f}, 1.8f), Ink(RMouth, 1));
    // The legs are joined to the torso before the cut, so the bloomers follow both and no outline
    // runs between hip and thigh.
    Shape legs = Union(Thigh(-1, 0.6f), Thigh(1, 0.6f));
    Shape pants = Inter(Union(Torso(0.6f), legs), Smooth({{42, 180}, {118, 180}, {118, 196}, {100, 208}, {86, 219},
                                                         {74, 219}, {60, 208}, {42, 196}}));
    Paint(c, pants, under);
    for (int s : {-1, 1}) Paint(c, Line(Arc(At(s, 12, 214), 13, 4, 3.1416f, 6.2832f, 8), 0.4f, 0.4f), Ink(RUnder, 0));

    PaintFace(c, eyesOpen);
    return Resolve(c);
}

// The long hair behind her, and the fringe and side locks in front.
Image DrawHairBack() {
    Canvas c(kW, kH);
    Shape mass = Smooth(Mirrored(kCx, {{0, 15},   {13, 16.5f},  {24, 21},  {31, 29}, {34.5f, 42}, {35, 70},  {37, 96},
                                       {40.5f, 122}, {41, 146}, {38, 163}, {31, 173},  {26, 166}, {20, 175},
                                       {12, 168},  {0, 173}}));
    Style hair{RHair};
    hair.round = 12;
    Paint(c, mass, hair);
    for (int s : {-1, 1})
        for (int k = 0; k < 3; ++k) {
            float dx = 24 + 5 * k;
            // k moves the strand 5 pixels outward, starts it 8 lower and ends it 4 higher, so the
            // outer ones are shorter and the ends do not line up.
            Paint(c, Line({At(s, dx - 2, 70 + 8 * k), At(s, dx + 2, 115), At(s, dx + 1, 150 - 4 * k)}, 0.5f, 0.4f),
                  Ink(RHair, 1));
        }
    return Resolve(c);
}

Image DrawHairFront() {
    Canvas c(kW, kH);
    Shape cap = Inter(Circle({kCx, 51}, 31.5f), Rect(40, 10, 120, 41));
    std::vector<Shape> locks{cap};
    const float tips[9][2] = {{55, 48}, {61, 52}, {67, 49}, {73, 54}, {79, 50}, {86, 53}, {92, 49}, {98, 52}, {105, 48}};
    for (const auto& t : tips) {
        V2 tip{t[0], t[1]};
        // The roots lie closer together than the tips, at 0.45 of their distance from the middle
        // and shifted 4 to the left, so the fringe fans out from a parting. A tip at x = 55 has
        // its root at 76 - 11.25 = 64.75.
        V2 root{kCx - 4 + (t[0] - kCx) * 0.45f, 25};
        locks.push_back(Limb(root, tip, 7.5f, 0.7f));
    }
    for (int s : {-1, 1}) {
        locks.push_back(Limb(At(s, 25, 42), At(s, 30.5f, 80), 7.5f, 5));
        locks.push_back(Limb(At(s, 30.5f, 80), At(s, 28, 118), 5, 1.2f));
    }
    Shape front = locks[0];
    // Blended and not just joined, so the locks flow into the cap and share one outline around the
    // whole.
    for (size_t i = 1; i < locks.size(); ++i) front = Blend(front, locks[i], 1.6f);
    Style hair{RHair};
    hair.round = 9;
    Paint(c, front, hair);
    // strands and the sheen across the crown
    for (const auto& t : tips) {
        V2 tip{t[0], t[1]};
        V2 root{kCx - 4 + (t[0] - kCx) * 0.45f, 30};
        Paint(c, Line({root, (root + tip) * 0.5f + V2{0.8f, 0}, tip - (tip - root) * 0.12f}, 0.35f, 0.45f),
              Ink(RHair, 1));
    }
    Shape sheen = Inter(Inter(Ring({kCx, 52}, 22.5f, 1.6f), front), Rect(58, 20, 104, 40));
    // The stripes are 2.2 pixels wide in every 7. The function gives 1 or -1 and not a true
    // distance, which is enough because Ink sets a fixed level and Paint then uses just the sign.
    Paint(c, Inter(sheen, {[](V2 p) { return std::fmod(p.x + 400, 7.0f) < 2.2f ? 1.0f : -1.0f; }, sheen.box}),
          Ink(RHair, 3));
    for (int s : {-1, 1})
        Paint(c, Line({At(s, 27, 48), At(s, 29.5f, 80), At(s, 28, 108)}, 0.4f, 0.4f), Ink(RHair, 1));
    return Resolve(c);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- clothes

// Folds that fan out from a point above the waist, as pleats and flared
// skirts make them.
std::function<float(V2)> Folds(float apexY, float count, float depth) {
    // The result is meant for Style::shift, a tone added to the shading. The angle is measured at
    // the apex from straight down, so folds widen toward the hem; count is the number of folds in
    // a full turn, and depth the most a fold brightens or darkens.
    return [=](V2 p) { return depth * std::sin(std::atan2(p.x - kCx, p.y - apexY) * count); };
}
float FanAngle(V2 p, float apexY) { return std::atan2(p.x - kCx, p.y - apexY); }

Image DrawDress() {
    Canvas c(kW, kH);
    Shape bodice = Inter(Torso(1.6f), Smooth({{36, 116}, {58, 105}, {68, 111}, {kCx, 117}, {92, 111}, {102, 105},
                                              {124, 116}, {124, 168}, {36, 168}}));
    std::vector<Shape> hem{Smooth(Mirrored(kCx, {{0, 158}, {21, 158}, {30, 182}, {46, 218}, {60, 246}, {0, 248}}))};
    // Thirteen circles from -56 to 56 make the scallops. The limit of 56.5 leaves room for the
    // rounding that builds up in dx, without which the last one could be lost.
    for (float dx = -56; dx <= 56.5f; dx += 9.33f) hem.push_back(Circle({kCx + dx, 246 - std::fabs(dx) * 0.02f}, 5.2f));
    Shape skirt = Union(hem);
    Style cloth{RDress};
    cloth.round = 9;
    for (int s : {-1, 1}) {
        Style puff = cloth;
        puff.round = 5;
        // The sleeves come first and the bodice near the end, so the bodice covers their inner
        // half.
        Paint(c, Ellipse(At(s, 29, 110), 9, 7.5f), puff);
        Paint(c, Line(Arc(At(s, 29, 110), 7.5f, 4.5f, 0.3f, 2.8f, 6), 0.4f, 0.4f), Ink(RDress, 1));
    }
    Style flare = cloth;
    flare.round = 14;
    flare.shift = Folds(110, 26, 0.24f);
    Paint(c, skirt, flare);
    Style lace{RTrim};
    lace.round = 3;
    lace.alt = RDress;
    // Bars of the dress colour, 1.2 pixels wide and as far apart as the scallops. The 400 shifts
    // where the bars fall.
    lace.useAlt = [](V2 p) { return std::fmod(p.x + 400, 9.33f) < 1.2f; };
    Paint(c, Inter(skirt, Rect(0, 241, kW, kH)), lace);
    for (float dx = -52; dx <= 53; dx += 9.33f) Paint(c, Circle({kCx + dx + 4.6f, 245.5f}, 1.1f), Ink(RDress, 2));
    Paint(c, bodice, cloth);
    Style sash{RTrim};
    sash.round = 3;
    // Follows the torso at 2.2, outside the bodice's 1.6, and lies over the place where bodice and
    // skirt overlap, so the seam is out of sight.
    Paint(c, Inter(Torso(2.2f), Rect(0, 157, kW, 167)), sash);
    Style bow{RTrim};
    bow.round = 3;
    for (int s : {-1, 1}) {
        Paint(c, Limb(At(s, 1, 164), At(s, 5, 180), 2, 2.8f), bow);
        Paint(c, Rotated(Ellipse(At(s, 7, 161), 7, 4.2f), At(s, 7, 161), s * -0.25f), bow);
    }
    Paint(c, Circle({kCx, 162}, 2.8f), bow);
    return Resolve(c);
}

Image DrawBlouse() {
    Canvas c(kW, kH);
    Style cloth{RBlouse};
    cloth.round = 8;
    for (int s : {-1, 1}) {
        // The direction of the upper arm, from (28, 109) to (36, 158). A half plane across it cuts
        // the sleeve square to the arm; if UpperArm changes, this has to follow.
        V2 along{s * 8.0f, 49};
        Shape sleeve = Inter(Blend(UpperArm(s, 2.8f), Ellipse(At(s, 27, 108), 8, 6), 2), HalfPlane(At(s, 34, 140), along));
        Style puff = cloth;
        puff.round = 5;
        Paint(c, sleeve, puff);
        // Two half planes facing each other leave a band about 5 pixels long. At 3.2 it is wider
        // than the sleeve's 2.8 and so goes around it.
        Paint(c, Inter(Inter(UpperArm(s, 3.2f), HalfPlane(At(s, 34, 140.5f), along)),
                       HalfPlane(At(s, 33.2f, 135.5f), along * -1)),
              Style{RSkirt, 0.9f, 2});
    }
    Shape v = Poly({{kCx - 8.5f, 88}, {kCx + 8.5f, 88}, {kCx, 121}});
    // The blouse reaches down to 190, far below the waist. The skirt lies in front of it in
    // DepthTable and hides the lower part, so no gap opens between them.
    Shape body = Minus(Inter(Torso(1.4f), Rect(0, 92, kW, 190)), v);
    Style b = cloth;
    // Small creases that fade in from y = 150 to full strength at 180, leaving the chest smooth.
    b.shift = [](V2 p) { return 0.12f * std::sin((p.x - kCx) * 0.5f) * Clamp((p.y - 150) / 30, 0, 1); };
    Paint(c, body, b);
    Shape collar = Minus(Inter(Torso(2.2f), Smooth({{kCx - 29, 101}, {kCx - 10, 91}, {kCx + 10, 91}, {kCx + 29, 101},
                                                    {kCx + 25, 114}, {kCx + 5, 129}, {kCx - 5, 129}, {kCx - 25, 114}})),
                         Poly({{kCx - 9, 86}, {kCx + 9, 86}, {kCx, 122}}));
    // Takes the skirt's ramp, as the cuffs do, so blouse and skirt match in all ten groups.
    Paint(c, collar, Style{RSkirt, 1.0f, 4});
    for (int s : {-1, 1})
        Paint(c, Line({At(s, 26.5f, 103), At(s, 23, 112), At(s, 5.5f, 125)}, 0.55f, 0.55f), Ink(RBlouse, 5));
    Style bow{RBow};
    bow.round = 3;
    for (int s : {-1, 1}) {
        Paint(c, Limb(At(s, 1, 124), At(s, 6, 142), 2.2f, 3.4f), bow);
        Paint(c, Rotated(Ellipse(At(s, 6.5f, 122), 6.5f, 4), At(s, 6.5f, 122), s * 0.3f), bow);
    }
    Paint(c, Circle({kCx, 123}, 2.6f), bow);
    for (float y : {140.0f, 156.0f, 172.0f}) Paint(c, Circle({kCx + 0.5f, y}, 1.3f), Style{RBlouse, 0.7f, 1});
    return Resolve(c);
}

Image DrawSkirt() {
    Canvas c(kW, kH);
    Shape skirt = Smooth(Mirrored(kCx, {{0, 157}, {22, 157}, {26, 170}, {38, 204}, {47, 233}, {24, 237}, {0, 235}}));
    Style cloth{RSkirt};
    cloth.round = 10;
    cloth.shift = Folds(80, 48, 0.22f);
    cloth.alt = RPlaid;
    cloth.useAlt = [](V2 p) {
        // Counts folds from the middle, with the same apex and number as the shift above, so a
        // whole number falls on a pleat line. A tenth of each pleat, 0.05 to either side, gets the
        // plaid colour, along with level bands 1.4 high every 13 pixels.
        float a = FanAngle(p, 80) * 48 / 6.2832f;
        return std::fabs(a - std::round(a)) < 0.05f || std::fmod(p.y - 150, 13) < 1.4f;
    };
    Paint(c, skirt, cloth);
    Style band{RSkirt};
    band.round = 3;
    // Painted after the pleats and a little wider, so the waistband is free of folds and plaid.
    Paint(c, Inter(Offset(skirt, 0.4f), Rect(0, 155, kW, 164)), band);
    Paint(c, Circle({kCx + 14, 160}, 1.4f), Style{RGold, 0.6f, 1});
    return Resolve(c);
}

Image DrawCoat() {
    Canvas c(kW, kH);
    Style cloth{RCoat};
    cloth.round = 8;
    for (int s : {-1, 1}) {
        // The direction of the forearm, from (36, 158) to (41, 201), used as in the blouse to cut
        // the sleeve and its fur cuff across the arm.
        V2 along{s * 5.0f, 43};
        Paint(c, Inter(Arm(s, 3.4f), HalfPlane(At(s, 40.4f, 195), along)), cloth);
        Paint(c, Inter(Inter(Arm(s, 4.6f), HalfPlane(At(s, 40.7f, 197), along)), HalfPlane(At(s, 39.5f, 189), along * -1)),
              Style{RFur, 1.0f, 3});
    }
    Shape upper = Inter(Torso(3.6f), Rect(0, 86, kW, 200));
    Shape lower = Smooth(Mirrored(kCx, {{0, 170}, {28, 170}, {42, 206}, {54, 251}, {26, 255}, {0, 254}}));
    // Blending over 4 pixels rounds the corner between the fitted upper part and the flared one.
    Shape coat = Blend(upper, lower, 4);
    Style body = cloth;
    body.shift = Folds(60, 20, 0.07f);
    Paint(c, coat, body);
    Paint(c, Line({{kCx, 112}, {kCx + 0.5f, 200}, {kCx + 1, 252}}, 0.5f, 0.5f), Ink(RCoat, 0));
    Paint(c, Line({{kCx - 32, 178}, {kCx, 181}, {kCx + 32, 178}}, 0.5f, 0.5f), Ink(RCoat, 1));
    for (int s : {-1, 1}) Paint(c, Line({At(s, 16, 214), At(s, 28, 212)}, 0.6f, 0.6f), Ink(RCoat, 0));
    for (int s : {-1, 1})
        for (float y : {128.0f, 150.0f, 200.0f}) Paint(c, Circle(At(s, 6.5f, y), 2.1f), Style{RGold, 0.8f, 2});
    std::vector<Shape> fur;
    // Angles from 0.1 to about 2.8 run along the lower half of the ellipse, so eleven tufts hang
    // around the neck. Joined before painting, they get one outline and no lines between them.
    for (float a = 0.1f; a <= 3.05f; a += 0.27f)
        fur.push_back(Circle({kCx + 24 * std::cos(a), 94 + 15 * std::sin(a)}, 6));
    Paint(c, Union(fur), Style{RFur, 1.0f, 5});
    return Resolve(c);
}

Image DrawShoes() {
    Canvas c(kW, kH);
    Style leather{RLeather};
    leather.round = 4;
    for (int s : {-1, 1}) {
        // The flat piece below gives the sole a straight edge, and the ellipse taken away at the
        // top leaves the instep open.
        Shape shoe = Minus(Blend(Ellipse(At(s, 9.8f, 329.5f), 7.6f, 5.8f), Rect(kCx + s * 9.8f - 7.4f, 332, kCx + s * 9.8f + 7.4f, 335.5f), 1.5f),
                           Ellipse(At(s, 9.5f, 323.5f), 5.2f, 3.2f));
        Paint(c, shoe, leather);
        Paint(c, Limb(At(s, 4, 322.5f), At(s, 15.5f, 322.5f), 1.2f, 1.2f), leather);
        Paint(c, Circle(At(s, 15, 322.5f), 1.1f), Style{RGold, 0.4f, 1});
        // Step 6 is the last of the seven in the ramp, its highlight.
        Paint(c, Ellipse(At(s, 8, 330.5f), 2.2f, 0.9f), Ink(RLeather, 6));
    }
    return Resolve(c);
}

Image DrawBoots() {
    Canvas c(kW, kH);
    Style leather{RBoot};
    leather.round = 5;
    for (int s : {-1, 1}) {
        // Follows the shin at 2.2 so that the leg fits inside. The rectangle cuts both the top and
        // the underside level.
        Shape boot = Union(Inter(Blend(Shin(s, 2.2f), Ellipse(At(s, 9.8f, 329), 8.4f, 7), 2.5f), Rect(0, 262, kW, 336.5f)),
                           Rect(kCx + s * 9.8f - 8.2f, 332, kCx + s * 9.8f + 8.2f, 336.5f));
        Paint(c, boot, leather);
        Paint(c, Inter(boot, Rect(0, 333.5f, kW, kH)), Ink(RBoot, 1));
        Paint(c, Line({At(s, 9.5f, 272), At(s, 9, 300), At(s, 9.5f, 322)}, 0.45f, 0.45f), Ink(RBoot, 1));
        std::vector<Shape> cuff{Inter(Shin(s, 3.6f), Rect(0, 259, kW, 269))};
        for (float dx = -10; dx <= 10.5f; dx += 4) cuff.push_back(Circle(At(s, 10 + dx, 268.5f), 2.4f));
        // Laid over the top edge of the boot, whose straight cut would show otherwise.
        Paint(c, Union(cuff), Style{RFur, 0.9f, 3});
    }
    return Resolve(c);
}

Image DrawHat() {
    Canvas c(kW, kH);
    // The upper half of an ellipse, cut at y = 40. The brim painted after it covers the cut.
    Shape dome = Inter(Ellipse({kCx, 40}, 33.5f, 32), Rect(0, 0, kW, 40));
    Style knit{RKnit};
    knit.round = 12;
    // The knit lines spread from a point inside the head, so they run down the sides and meet
    // toward the top.
    knit.shift = [](V2 p) { return 0.14f * std::sin(FanAngle(p, 60) * 40); };
    knit.alt = RStripe;
    knit.useAlt = [](V2 p) { return p.y > 17 && p.y < 23.5f; };
    Paint(c, dome, knit);
    Shape brim = Smooth({{kCx - 36, 37}, {kCx, 31}, {kCx + 36, 37}, {kCx + 37.5f, 47}, {kCx, 41}, {kCx - 37.5f, 47}});
    Style rib{RKnit};
    rib.round = 4;
    rib.shift = [](V2 p) { return 0.25f * std::sin(p.x * 1.7f); };
    Paint(c, brim, rib);
    // Ten small circles around a large one; 0.628 is a tenth of a full turn. The topmost reaches y
    // = 0.2, so there is no room in the frame to raise the hat.
    std::vector<Shape> pom{Circle({kCx, 9}, 7.5f)};
    for (int k = 0; k < 10; ++k) {
        float a = 0.628f * k;
        pom.push_back(Circle({kCx + 6.5f * std::cos(a), 9 + 6.5f * std::sin(a)}, 2.6f));
    }
    Paint(c, Union(pom), Style{RStripe, 0.9f, 7});
    return Resolve(c);
}

Image DrawScarf() {
    Canvas c(kW, kH);
    Style wool{RScarf};
    wool.round = 6;
    wool.alt = RStripe;
    wool.useAlt = [](V2 p) { return std::fmod(p.y, 11) < 4.5f; };
    // Both tails come first, the wrap around the neck goes over their upper ends and the knot over
    // all.
    Paint(c, Line({At(-1, 3, 100), At(-1, 4, 120), At(-1, 2, 138)}, 6.5f, 7), wool);
    Shape end = Line({At(-1, 12, 100), At(-1, 15, 125), At(-1, 15, 152)}, 7, 7.8f);
    Paint(c, end, wool);
    for (float dx = -6; dx <= 6.5f; dx += 2.4f)
        Paint(c, Limb(At(-1, 15 + dx, 153), At(-1, 15 + dx * 1.1f, 161), 0.9f, 0.7f), Style{RScarf, 0.4f, 1});
    Style wrap = wool;
    // An empty function switches the stripes off in Paint; the copied alt ramp is then not looked
    // at.
    wrap.useAlt = nullptr;
    wrap.shift = [](V2 p) { return 0.15f * std::sin(p.x * 0.9f); };
    Paint(c, Blend(Ellipse({kCx, 94}, 21, 8), Ellipse({kCx - 4, 101}, 17, 6.5f), 3), wrap);
    Paint(c, Ellipse(At(-1, 9, 101), 7, 6), wool);
    return Resolve(c);
}

// The handbag hangs from her right hand; the open one shows a flower.
V2 kBag{37.5f, 238};

// Used by both pictures of the bag, so the body stays put when the script swaps one for the other.
Shape BagBody() {
    return Smooth({{kBag.x - 15, kBag.y - 13}, {kBag.x + 15, kBag.y - 13}, {kBag.x + 18, kBag.y + 10},
                   {kBag.x + 13, kBag.y + 18}, {kBag.x - 13, kBag.y + 18}, {kBag.x - 18, kBag.y + 10}},
                  6);
}

// The shut and the open bag become two cels of one object. The open one is taller because of the
// flower, and Place gives the two a common origin so that they still line up.
Image DrawBag(bool open) {
    Canvas c(kW, kH);
    Style leather{RBag};
    leather.round = 6;
    if (open) {
        // the flap thrown back behind the opening
        Style back = leather;
        back.shift = [](V2) { return -0.2f; };
        Paint(c, Smooth({{kBag.x - 15, kBag.y - 12}, {kBag.x + 15, kBag.y - 12}, {kBag.x + 13, kBag.y - 21},
                         {kBag.x - 13, kBag.y - 21}}, 4),
              back);
        Paint(c, Rect(kBag.x - 2.5f, kBag.y - 23, kBag.x + 2.5f, kBag.y - 19), Style{RGold, 0.7f, 1.5f});
    }
    // The ring is cut just above the bag and leaves a handle. Its top lies near y = 213, within
    // the hand, which ends at about 218.
    Paint(c, Inter(Ring(kBag + V2{0, -13}, 12, 1.6f), Rect(0, 0, kW, kBag.y - 14)), Style{RBag, 0.8f, 2});
    Paint(c, BagBody(), leather);
    if (open) {
        Paint(c, Ellipse(kBag + V2{0, -11.5f}, 13.5f, 3), Ink(RLining, 1));
        Paint(c, Limb(kBag + V2{1, -11}, kBag + V2{-1, -30}, 1, 1), Ink(RLeaf, 3));
        Paint(c, Rotated(Ellipse(kBag + V2{-5.5f, -19}, 5, 2.2f), kBag + V2{-5.5f, -19}, -0.5f), Style{RLeaf, 0.7f, 2});
        Paint(c, Rotated(Ellipse(kBag + V2{5, -16}, 5, 2.2f), kBag + V2{5, -16}, 0.5f), Style{RLeaf, 0.7f, 2});
        V2 f = kBag + V2{-1, -33};
        for (int k = 0; k < 5; ++k) {
            // A fifth of a turn per petal, starting from the top at -1.57.
            float a = 1.2566f * k - 1.57f;
            Paint(c, Circle(f + V2{4.6f * std::cos(a), 4.6f * std::sin(a)}, 3.6f), Style{RPetal, 0.8f, 3});
        }
        Paint(c, Circle(f, 2.4f), Style{RGold, 0.6f, 2});
    } else {
        Shape flap = Inter(Offset(BagBody(), 0.8f), Smooth({{kBag.x - 20, kBag.y - 15}, {kBag.x + 20, kBag.y - 15},
                                                            {kBag.x + 20, kBag.y - 3}, {kBag.x, kBag.y + 3},
                                                            {kBag.x - 20, kBag.y - 3}}, 4));
        Paint(c, flap, Style{RBag, 1.0f, 4});
        Paint(c, Rect(kBag.x - 2.5f, kBag.y - 0.5f, kBag.x + 2.5f, kBag.y + 4), Style{RGold, 0.7f, 1.5f});
    }
    Paint(c, Line({kBag + V2{-14, 8}, kBag + V2{0, 9.5f}, kBag + V2{14, 8}}, 0.4f, 0.4f), Ink(RBag, 2));
    return Resolve(c);
}

Image DrawSocks() {
    Canvas c(kW, kH);
    // The socks are a 4-bit cel on the doll's palette, so they have to use one of its ramps, and
    // the one of the underwear serves here. They change colour together with it.
    Style cotton{RUnder};
    cotton.round = 5;
    for (int s : {-1, 1}) {
        Paint(c, Inter(Blend(Shin(s, 0.8f), Foot(s, 0.8f), 2), Rect(0, 258, kW, kH)), cotton);
        Style rib = cotton;
        rib.shift = [](V2 p) { return 0.25f * std::sin(p.x * 1.9f); };
        Paint(c, Inter(Shin(s, 1.3f), Rect(0, 257, kW, 264)), rib);
    }
    return Resolve(c);
}

Image DrawRibbon() {
    Canvas c(kW, kH);
    V2 k{106, 27};
    Style silk{RRibbon};
    silk.round = 4;
    // Tails, then loops, then the knot, which hides where all of them meet.
    Paint(c, Limb(k, k + V2{6, 16}, 2.3f, 3.2f), silk);
    Paint(c, Limb(k, k + V2{-3, 15}, 2.3f, 3.2f), silk);
    for (int s : {-1, 1}) {
        V2 l = k + V2{s * 8.5f, -1.5f};
        Paint(c, Rotated(Ellipse(l, 8.5f, 5.5f), l, s * -0.35f), silk);
        Paint(c, Limb(k + V2{s * 2.5f, 0}, l + V2{s * 4.0f, -1}, 0.4f, 0.4f), Ink(RRibbon, 1));
    }
    Paint(c, Circle(k, 3.3f), Style{RRibbon, 0.9f, 2});
    return Resolve(c);
}

Image DrawNecklace() {
    Canvas c(kW, kH);
    // Fifteen beads along the lower part of an ellipse; leaving out 0.45 at either end keeps the
    // chain from closing in behind the neck.
    std::vector<V2> chain = Arc({kCx, 94}, 15.5f, 21, 0.45f, 3.1416f - 0.45f, 14);
    for (V2 p : chain) Paint(c, Circle(p, 1.25f), Style{RBrass, 0.45f, 1.2f});
    Paint(c, Circle({kCx, 117.5f}, 1.6f), Style{RBrass, 0.5f, 1.2f});
    Shape drop = Blend(Circle({kCx, 123.5f}, 3.6f), Limb({kCx, 119.5f}, {kCx, 122}, 1, 3), 1.5f);
    // The round drop and the tapered piece above it are blended, which gives the outline of a
    // tear.
    Paint(c, drop, Style{RGem, 0.8f, 3});
    Paint(c, Circle({kCx - 1.2f, 122.3f}, 0.8f), Ink(RGem, 3));
    return Resolve(c);
}

Image DrawGlasses() {
    Canvas c(kW, kH);
    for (int s : {-1, 1}) {
        // Taken from the eye and moved down by 0.8, so the lenses stay around the eyes. As with
        // the lights in the eyes, the glints below are on the same side of both lenses.
        V2 e = EyeCentre(s) + V2{0, 0.8f};
        Paint(c, Ring(e, 8.2f, 0.85f), Ink(RFrame, 1));
        Paint(c, Limb(e + V2{s * 8.6f, -2.5f}, At(s, 25.5f, 58), 0.75f, 0.6f), Ink(RFrame, 1));
        Paint(c, Limb(e + V2{-4.5f, -2.5f}, e + V2{-2.5f, -4.5f}, 0.45f, 0.45f), Ink(RPaper, 3));
        Paint(c, Limb(e + V2{-5.2f, 0}, e + V2{-4.8f, -0.8f}, 0.4f, 0.4f), Ink(RPaper, 3));
    }
    Paint(c, Line(Arc({kCx, 61.5f}, 3.2f, 2.2f, 3.4f, 6.0f, 5), 0.75f, 0.75f), Ink(RFrame, 1));
    return Resolve(c);
}

// A small card pinned in the corner; it names the read-me.
Image DrawNote() {
    // A canvas of its own and not the doll's frame, which is why BuildItems switches dollFrame off
    // for this object.
    Canvas c(44, 36);
    Shape card = Minus(Rect(3, 5, 40, 33), Poly({{31, 34}, {41, 34}, {41, 24}}));
    Style paper{RPaper};
    paper.round = 3;
    paper.outline = 0.9f;
    Paint(c, card, paper);
    // The fixed tone 0.1 lands on step 1.2, rounded to 1, the paper's shadow, so the folded corner
    // stands out from the card.
    Paint(c, Poly({{31, 33}, {40, 24}, {31.5f, 25}}), Style{RPaper, 0.8f, 2, 0.1f});
    for (int k = 0; k < 4; ++k) {
        // Four lines of make-believe writing, the last one shorter. Adding k inside the sine
        // starts the wave elsewhere in each line, so they do not look copied.
        float y = 13 + 4.5f * k, len = k == 3 ? 18 : 29;
        std::vector<V2> w;
        for (float x = 8; x <= 8 + len; x += 2.5f) w.push_back({x, y + 0.9f * std::sin(x * 1.3f + k)});
        Paint(c, Line(w, 0.5f, 0.5f), Ink(RNib, 1));
    }
    Paint(c, Circle({21, 6}, 3), Style{RRibbon, 0.8f, 2});
    return Resolve(c);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the set

constexpr int kPlayW = 544, kPlayH = 352;
// The sets she wears things in are given as 0 to 4. Another set needs a colour group in the table
// below and a name in SetLines.
constexpr int kSets = 5;
// The colour group a set starts with, written after the $ in the configuration. Here set n takes
// group n, so winter, set 3, opens in the winter colours.
const int SetGroupTable[kSets] = {0, 1, 2, 3, 4};
// Where the doll's frame stands in the play area.
constexpr int kDollX = 192, kDollY = 8;

// Decides the writer used in SaveCels and whether Place pads the picture or gives it an offset.
// The first two hold palette values up to 15.
enum Format { kOld4, kHeader4, kHeader8 };

struct Cel {
    std::string file;
    Format format;
    // Counts the palette files in the order of the % lines in SaveCnf: 0 doll, 1 clothes, 2
    // trinkets.
    int palette;
    Image im;
    std::string comment;
    int xOffset = 0, yOffset = 0;
};

// The number equals the place in the vector, which DepthTable, LooseTable and the script rely on.
// The origin is in the coordinates of the frame it was drawn in and is set by Place.
struct Item {
    int number;
    int fix;
    std::vector<Cel> cels;
    std::vector<int> wornIn;  // sets in which she wears it
    int looseX, looseY;       // where it lies otherwise (play-area coordinates)
    bool dollFrame = true;    // drawn in her frame, so it fits where drawn
    int originX = 0, originY = 0;
};

// Gives an object its origin (the top-left corner of all its cels) and each
// cel its offset from there; old cels have no offsets, so they keep the
// empty rows and columns up to the origin.
void Place(Item& it) {
    // Larger than any coordinate used here, so the first cel replaces both. The origin is known
    // only after all cels are trimmed, hence a second loop for the offsets.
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
            // The picture is copied into one that starts at the origin. A cel beginning at x = 60
            // in an object with its origin at 50 gains ten empty columns on the left, and its
            // offset stays 0.
            Image full{ox, oy, c.im.x + c.im.w - ox, c.im.y + c.im.h - oy, {}};
            full.px.assign(size_t(full.w) * full.h, 0);
            for (int y = 0; y < c.im.h; ++y)
                for (int x = 0; x < c.im.w; ++x)
                    full.px[size_t(y + c.im.y - oy) * full.w + x + c.im.x - ox] = c.im.At(x, y);
            c.im = full;
        } else {
            // Cannot be negative, as the origin is the smallest x and y of the object's cels.
            c.xOffset = c.im.x - ox;
            c.yOffset = c.im.y - oy;
        }
    }
}

bool Worn(const Item& it, int set) { return std::find(it.wornIn.begin(), it.wornIn.end(), set) != it.wornIn.end(); }

// Hana, object 0, and whatever she wears are placed by the frame: 192 plus the origin. Her centre
// line at 80 then falls on 272, the middle of the 544 wide play area. Anything else goes to its
// loose position.
void Position(const Item& it, int set, int& x, int& y) {
    if (it.dollFrame && (it.number == 0 || Worn(it, set))) {
        x = kDollX + it.originX;
        y = kDollY + it.originY;
    } else {
        x = it.looseX;
        y = it.looseY;
    }
}

// Expects plain line feeds. It can run after ToShiftJis, because the second byte of a two-byte
// character is 0x40 or more and so is not mistaken for a line end.
std::string Crlf(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// One cel line of the configuration, such as "#0.3    hairf.cel    *0 :0 1 2 3 4": object with its
// fix value, file, palette and the sets it appears in. All cels are listed for all sets; clothes
// not worn are laid aside by position.
std::string CelLine(const Item& it, const Cel& c) {
    char head[32], line[256];
    if (it.fix) std::snprintf(head, sizeof head, "#%d.%d", it.number, it.fix);
    else std::snprintf(head, sizeof head, "#%d", it.number);
    std::string sets;
    for (int s = 0; s < kSets; ++s) sets += (s ? " " : "") + std::to_string(s);
    std::snprintf(line, sizeof line, "%-7s %-12s *%d :%s", head, c.file.c_str(), c.palette, sets.c_str());
    std::string out = line;
    // Added outside the fixed buffer, so a long comment is not cut off at its size.
    if (!c.comment.empty()) out += "   ; " + c.comment;
    return out + "\n";
}

// Writes one position per object for each set. A position carries no number, so it belongs to an
// object by its place in the row, and the items have to come in the order of their numbers.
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
            // Breaks the row after eight positions. The next line starts with a blank and not with
            // $, which marks it as going on with the same set; fifteen objects give eight and
            // seven.
            if (n && n % 8 == 0) out += line + "\n", line = "";
            line += " " + std::to_string(x) + "," + std::to_string(y);
            ++n;
        }
        out += line + "\n";
    }
    return out;
}

// The names here are not checked against the rest: the cel files, the sound and #9, the bag's
// number, must match BuildItems and SaveChime. At the start the open bag is unmapped, and a press
// flips both cels, so one of the two shows at a time.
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

}  // namespace

namespace {

// ---------------------------------------------------------------- texts

// The read-me is kept here in UTF-8 and written in Shift-JIS, as sets of
// the viewer's home carry it; the table holds just the characters it uses.
const char* const kReadme = R"TEXT(==============================================================
  はな  ―  Pupaloo のデモ用きせかえ人形
  Hana  -  the demo doll set that comes with Pupaloo
==============================================================

【遊び方】
  ・服や小物をマウスでつかんで、はなちゃんに着せてあげてください。
  ・画面上のパネルの SET の数字でセットを、COL の数字で色の組を
    切り替えます。キーボードの数字キーでもセットが変わり、
    SHIFT を押しながら数字キーで色が変わります。
  ・はなちゃんの体は固定値 3 です。三回引っぱると動かせます。
  ・バッグをクリックすると開いて、チャイムが鳴ります。
  ・ときどき、まばたきをします。
  ・右クリックで、服の名前が表示されます。

【セット】
  0  下着のまま、服はまわりに置いてあります
  1  学校
  2  パーティー
  3  冬
  4  街へおでかけ

How to play
  - Pick up the clothes and the little things with the mouse and
    put them on Hana.
  - The SET buttons of the panel switch between the outfits, the
    COL buttons between the colour groups.  The digit keys switch
    sets too, and SHIFT with a digit key changes the colours.
  - Hana herself is fixed with a value of 3: tug her three times
    and she comes loose.
  - Click the handbag to open it; it plays a little chime.
  - Now and then she blinks.
  - The right button shows the name of a piece of clothing.

Sets
  0  in her underwear, with everything laid out around her
  1  school
  2  party
  3  winter
  4  a day in town

Files
  demo.cnf       the configuration, with the FKiSS script at its end
  doll.kcf       Hana's colours (old 12-bit palette, ten groups)
  clothes.kcf    the clothes (24-bit palette, ten groups)
  trinkets.kcf   ribbon, necklace, glasses (24-bit, three groups)
  *.cel          the cels, in all three kinds: old 4-bit cels, and
                 4-bit and 8-bit cels with a header
  chime.wav      the sound of the handbag

Hana was drawn in code for Pupaloo (tools/make_demo.cpp makes every
file of this set).  Copy her, change her and pass her on freely.
)TEXT";

struct SjisCode {
    uint32_t unicode;
    uint16_t sjis;
};
// Searched from front to back, so the order of the rows does not matter. The title line in SaveCnf
// goes through this table as well. A new character in either text needs a row here, or the run
// stops.
const SjisCode SjisTable[] = {
    {0x2015, 0x815C}, {0x3001, 0x8141}, {0x3002, 0x8142}, {0x3010, 0x8179}, {0x3011, 0x817A}, {0x3042, 0x82A0},
    {0x3044, 0x82A2}, {0x3048, 0x82A6}, {0x304A, 0x82A8}, {0x304B, 0x82A9}, {0x304C, 0x82AA}, {0x304D, 0x82AB},
    {0x304F, 0x82AD}, {0x3051, 0x82AF}, {0x3052, 0x82B0}, {0x3055, 0x82B3}, {0x3057, 0x82B5}, {0x3059, 0x82B7},
    {0x305B, 0x82B9}, {0x305F, 0x82BD}, {0x3060, 0x82BE}, {0x3061, 0x82BF}, {0x3063, 0x82C1}, {0x3064, 0x82C2},
    {0x3066, 0x82C4}, {0x3067, 0x82C5}, {0x3068, 0x82C6}, {0x3069, 0x82C7}, {0x306A, 0x82C8}, {0x306B, 0x82C9},
    {0x306E, 0x82CC}, {0x306F, 0x82CD}, {0x3070, 0x82CE}, {0x3071, 0x82CF}, {0x3073, 0x82D1}, {0x3078, 0x82D6},
    {0x307E, 0x82DC}, {0x3082, 0x82E0}, {0x3083, 0x82E1}, {0x3084, 0x82E2}, {0x3089, 0x82E7}, {0x308A, 0x82E8},
    {0x308B, 0x82E9}, {0x308C, 0x82EA}, {0x308F, 0x82ED}, {0x3092, 0x82F0}, {0x3093, 0x82F1}, {0x30A3, 0x8342},
    {0x30A4, 0x8343}, {0x30A6, 0x8345}, {0x30AD, 0x834C}, {0x30AF, 0x834E}, {0x30B0, 0x834F}, {0x30B9, 0x8358},
    {0x30BB, 0x835A}, {0x30C1, 0x8360}, {0x30C3, 0x8362}, {0x30C6, 0x8365}, {0x30C7, 0x8366}, {0x30C8, 0x8367},
    {0x30C9, 0x8368}, {0x30CD, 0x836C}, {0x30D0, 0x836F}, {0x30D1, 0x8370}, {0x30DC, 0x837B}, {0x30DE, 0x837D},
    {0x30E0, 0x8380}, {0x30E2, 0x8382}, {0x30E3, 0x8383}, {0x30EA, 0x838A}, {0x30EB, 0x838B}, {0x30FB, 0x8145},
    {0x30FC, 0x815B}, {0x4E09, 0x8E4F}, {0x4E0A, 0x8FE3}, {0x4E0B, 0x89BA}, {0x4EBA, 0x906C}, {0x4F53, 0x91CC},
    {0x5024, 0x926C}, {0x51AC, 0x937E}, {0x5207, 0x90D8}, {0x524D, 0x914F}, {0x52D5, 0x93AE}, {0x53F3, 0x8945},
    {0x540D, 0x96BC}, {0x56DE, 0x89F1}, {0x56FA, 0x8CC5}, {0x5909, 0x95CF}, {0x5B57, 0x8E9A}, {0x5B66, 0x8A77},
    {0x5B9A, 0x92E8}, {0x5C0F, 0x8FAC}, {0x5F15, 0x88F8}, {0x5F62, 0x8C60}, {0x62BC, 0x899F}, {0x6570, 0x9094},
    {0x65B9, 0x95FB}, {0x66FF, 0x91D6}, {0x670D, 0x959E}, {0x6821, 0x8D5A}, {0x7269, 0x95A8}, {0x7528, 0x9770},
    {0x753B, 0x89E6}, {0x7740, 0x9285}, {0x793A, 0x8EA6}, {0x7D44, 0x9167}, {0x7F6E, 0x9275}, {0x8272, 0x9046},
    {0x8857, 0x8A58}, {0x8868, 0x955C}, {0x904A, 0x9756}, {0x958B, 0x8A4A}, {0x9762, 0x96CA}, {0x9CF4, 0x96C2},
};

// ASCII passes unchanged; other characters become two bytes. The input must be whole, valid UTF-8,
// as the bytes after a leading one are read without a check, so this source has to be saved as
// UTF-8.
std::string ToShiftJis(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = utf8[i];
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        // The mask keeps the payload of the leading byte. For E3 81 AF the length is 3, so E3 & 0F
        // leaves 3, and the two following bytes add six bits each: U+306F, which the table turns
        // into 82 CD.
        uint32_t u = b & (0x7F >> len);
        for (int k = 1; k < len; ++k) u = u << 6 | (utf8[i + k] & 0x3F);
        i += len;
        const SjisCode* hit = nullptr;
        for (const SjisCode& c : SjisTable)
            if (c.unicode == u) hit = &c;
        // Stops the run and prints the code that is missing, so no text is written with a gap in
        // it.
        if (!hit) {
            std::fprintf(stderr, "make_demo: no Shift-JIS code for U+%04X\n", unsigned(u));
            std::exit(1);
        }
        out += char(hit->sjis >> 8);
        out += char(hit->sjis & 0xFF);
    }
    return out;
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the chime

// Two bell strokes, high then low, 8-bit mono PCM in the plainest RIFF
// layout: "RIFF", size, "WAVEfmt ", a 16-byte fmt chunk, "data".
void SaveChime() {
    // Whole-number division makes this 9922 samples, 0.9 seconds. The number is even, as RIFF
    // wants chunks to be; an odd one would need a filler byte after the data.
    const int rate = 11025, count = rate * 9 / 10;
    std::vector<uint8_t> pcm;
    for (int i = 0; i < count; ++i) {
        float t = float(i) / rate, v = 0;
        const float notes[2][2] = {{0.0f, 784.0f}, {0.26f, 659.3f}};
        for (const auto& n : notes) {
            float u = t - n[0];
            // Before its start a stroke adds nothing. The second begins at 0.26 seconds and is
            // laid over the fading first one.
            if (u < 0) continue;
            // Rises within 4 milliseconds, about 44 samples, so the stroke does not begin with a
            // click, and then dies away.
            float env = std::min(1.0f, u / 0.004f) * std::exp(-u * 5.5f);
            float w = 6.2831853f * n[1] * u;
            // A base tone with two overtones that are not whole multiples of it, which makes it
            // sound like a bell. The middle one fades faster than the rest.
            v += env * (std::sin(w) + 0.3f * std::sin(2.76f * w) * std::exp(-u * 9) + 0.12f * std::sin(5.4f * w));
        }
        // Silence is 128 in 8-bit samples. One stroke reaches 1 + 0.3 + 0.12 = 1.42 at the very
        // most, about 88 steps from the middle, so the clamp is a guard for the sum of two.
        pcm.push_back(uint8_t(std::clamp(int(std::lround(128 + 62 * v)), 1, 255)));
    }
    std::vector<uint8_t> b;
    PutText(b, "RIFF");
    // The file without its first 8 bytes: 36 of header and 9922 samples, 9958 in all.
    Put32(b, uint32_t(36 + pcm.size()));
    PutText(b, "WAVEfmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, rate);
    // The bytes per second, equal to the rate because a sample is one channel of one byte.
    Put32(b, rate);
    Put16(b, 1);
    Put16(b, 8);
    PutText(b, "data");
    Put32(b, uint32_t(pcm.size()));
    b.insert(b.end(), pcm.begin(), pcm.end());
    Save("chime.wav", b);
}

// ---------------------------------------------------------------- assembly

// The closed eyes are the face drawn once more with the lids down, cut to
// the pixels that differ, so the cel lies exactly over the open eyes.
Image ClosedEyes(const Image& open) {
    // Drawn by the same function as the open version, so all but the eyes comes out alike, pixel
    // for pixel.
    Image shut = DrawBody(false);
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (open.At(x, y) != shut.At(x, y))
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // The cut is a full rectangle with a rim of one pixel, skin between the eyes included, and so
    // it covers the open eyes completely. The two pictures have to differ somewhere, or the bounds
    // stay inside out.
    return Crop(shut, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

Cel MakeCel(std::string file, Format format, int palette, Image im, std::string comment = "") {
    return Cel{std::move(file), format, palette, std::move(im), std::move(comment)};
}

// Where each object lies in the sets in which she does not wear it, as
// play-area coordinates of its top-left corner; Hana's own entry is unused.
const int LooseTable[][2] = {{0, 0},   {6, 112},   {10, 8},   {14, 266}, {336, 6},   {468, 246}, {346, 200}, {118, 10},
                             {456, 8}, {490, 112}, {146, 74}, {466, 94}, {460, 214}, {400, 200}, {498, 316}};

// The order of the add calls gives the objects their numbers. Inserting one in the middle shifts
// all that follow, and LooseTable, DepthTable and the #9 in the script have to be changed along
// with it.
std::vector<Item> BuildItems() {
    Image body = DrawBody(true);
    std::vector<Item> items;
    auto add = [&](int fix, std::vector<Cel> cels, std::vector<int> worn) {
        int n = int(items.size());
        // Reads the row for the new number, so LooseTable needs its row before another object is
        // added. dollFrame and the origin keep their defaults.
        items.push_back({n, fix, std::move(cels), std::move(worn), LooseTable[n][0], LooseTable[n][1]});
    };
    // The order of these four cels is the second number in DepthTable's rows for object 0. The
    // body is drawn once and used twice, as a cel and as the open-eyed picture to compare with.
    add(3, {MakeCel("hairf.cel", kOld4, 0, DrawHairFront()), MakeCel("eyesc.cel", kHeader4, 0, ClosedEyes(body)),
            MakeCel("body.cel", kOld4, 0, body, "Hana, fixed with a value of 3 (tug her three times)"),
            MakeCel("hairb.cel", kOld4, 0, DrawHairBack())},
        {});
    add(0, {MakeCel("dress.cel", kHeader8, 1, DrawDress(), "Party dress with a sash")}, {2});
    add(0, {MakeCel("blouse.cel", kHeader8, 1, DrawBlouse(), "Sailor blouse with a bow")}, {1, 4});
    add(0, {MakeCel("skirt.cel", kHeader8, 1, DrawSkirt(), "Pleated skirt")}, {1, 3, 4});
    add(0, {MakeCel("coat.cel", kHeader8, 1, DrawCoat(), "@S(30,2) Winter coat with a fur collar")}, {3});
    add(0, {MakeCel("shoes.cel", kHeader8, 1, DrawShoes(), "Strap shoes")}, {1, 2, 4});
    add(0, {MakeCel("boots.cel", kHeader8, 1, DrawBoots(), "Winter boots")}, {3});
    add(0, {MakeCel("hat.cel", kHeader8, 1, DrawHat(), "Knit hat with a pompom")}, {3});
    add(0, {MakeCel("scarf.cel", kHeader8, 1, DrawScarf(), "Striped scarf")}, {3});
    add(0, {MakeCel("bag.cel", kHeader8, 1, DrawBag(false), "Handbag - click it to open it"),
            MakeCel("bago.cel", kHeader8, 1, DrawBag(true), "Handbag, open")},
        {1, 3, 4});
    add(0, {MakeCel("ribbon.cel", kHeader4, 2, DrawRibbon(), "Hair ribbon")}, {1, 2});
    add(0, {MakeCel("necklace.cel", kHeader4, 2, DrawNecklace(), "Necklace with a drop")}, {2});
    add(0, {MakeCel("glasses.cel", kHeader4, 2, DrawGlasses(), "Round glasses")}, {4});
    add(0, {MakeCel("socks.cel", kOld4, 0, DrawSocks(), "Knee socks")}, {1});
    add(0, {MakeCel("note.cel", kHeader4, 2, DrawNote(), "@F(README.TXT,1,64) About this set")}, {});
    // Must directly follow the note's add, because it changes whichever object is last.
    items.back().dollFrame = false;
    // After this the pictures are cut and padded and the origins are known, which SaveCels,
    // Position and CelLine build on.
    for (Item& it : items) Place(it);
    return items;
}

// Front to back: the first cel line is drawn in front of all the others.
const int DepthTable[][2] = {{14, 0}, {9, 1}, {9, 0}, {7, 0}, {10, 0}, {0, 0}, {12, 0}, {8, 0}, {4, 0}, {11, 0},
                             {1, 0},  {3, 0}, {2, 0}, {6, 0}, {5, 0},  {13, 0}, {0, 1}, {0, 2}, {0, 3}};

void SaveCnf(const std::vector<Item>& items) {
    std::string t;
    t += "; ==========================================================\n";
    t += ";  はな  ―  Pupaloo のデモ用きせかえ人形\n";
    t += ";  Hana - the demo doll set of Pupaloo, drawn for it in code\n";
    t += ";  (tools/make_demo.cpp).  Free to copy, change and pass on.\n";
    t += "; ==========================================================\n";
    t += ";\n; Palette files: 0 is Hana herself (old 12-bit file), 1 the\n";
    t += "; clothes (24-bit, ten groups), 2 the little things (24-bit,\n; three groups).\n";
    // The order gives the palette files the numbers 0, 1 and 2 that the cels refer to.
    t += "%" + DollPalette.name + "\n%" + ClothPalette.name + "\n%" + TrinketPalette.name + "\n;\n";
    t += "(" + std::to_string(kPlayW) + "," + std::to_string(kPlayH) + ")   ; play area\n";
    t += "[16           ; border: colour 1 of the clothes palette\n;\n";
    t += "; Cels, front to back.  Object 0 is Hana (hair, closed eyes,\n";
    t += "; body and long hair); object 9 holds the shut and open bag.\n";
    // Each row is an object and one of its cels. The 19 rows name all the cels once; a new cel
    // without a row would be written as a file but not appear in the configuration.
    for (const auto& d : DepthTable) t += CelLine(items[d[0]], items[d[0]].cels[d[1]]);
    // The script goes last, after the positions of all sets.
    t += ";\n" + SetLines(items) + ";\n" + kFkiss;
    Save("demo.cnf", Bytes(Crlf(ToShiftJis(t))));
}

// Also prints size, origin and offset of the cels, from which the placing can be checked by eye.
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
    // The filler half of a 4-bit row is used only by odd widths, so the set should hold some. If a
    // change to a drawing removes the last one, this says so, and the run still succeeds.
    if (!odd4 || !odd8) std::printf("make_demo: note: no odd-width %s cel this time\n", odd4 ? "8-bit" : "4-bit");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo OUTPUT-FOLDER\n");
        return 2;
    }
    OutDir = argv[1];
    // Save joins folder and file name directly, so "demo" has to become "demo/".
    if (OutDir.back() != '/') OutDir += '/';
    // Comes first because the drawings need the ramps, and the palettes are complete only once it
    // is done. BuildItems then makes all the pictures in memory; nothing is written before
    // SaveCels.
    BuildPalettes();
    std::vector<Item> items = BuildItems();
    SaveCels(items);
    for (const PaletteFile* p : {&DollPalette, &ClothPalette, &TrinketPalette}) SavePalette(*p);
    std::printf("  colours: %zu + %zu + %zu\n", DollPalette.cols[0].size(), ClothPalette.cols[0].size(),
                TrinketPalette.cols[0].size());
    SaveCnf(items);
    // The name has to agree with the one in the note's comment in BuildItems.
    Save("README.TXT", Bytes(Crlf(ToShiftJis(kReadme))));
    SaveChime();
    std::printf("make_demo: %zu bytes written to %s\n", BytesWritten, OutDir.c_str());
    return 0;
}
