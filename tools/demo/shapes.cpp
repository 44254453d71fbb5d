// The shapes the artwork is built from: primitives, the ways of combining
// them, and the curves that give outlines their softness.
#include <algorithm>
#include <cmath>

#include "demo.h"

namespace {

Box Grow(Box b, float m) { return {b.x0 - m, b.y0 - m, b.x1 + m, b.y1 + m}; }

Box Join(Box a, Box b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Boxes that do not overlap give an inverted one, with x0 > x1 or y0 > y1.
Box Meet(Box a, Box b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

}  // namespace

// As in every shape here, the distance is negative inside, 0 on the edge and positive outside, and
// the box must hold all of the inside because Paint looks no further.
Shape Circle(V2 c, float r) {
  return {[=](V2 p) { return Len(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

// An estimate of the distance, exact on the edge. For rx = 4, ry = 2 and a point 6 to the right,
// k0 = 1.5 and k1 = 0.375, which gives 2.
Shape Ellipse(V2 c, float rx, float ry) {
  return {[=](V2 p) {
            V2 q = p - c;
            float k0 = Len({q.x / rx, q.y / ry});
            float k1 = Len({q.x / (rx * rx), q.y / (ry * ry)});
            // k1 is 0 only in the centre, where the quotient would be 0 / 0.
            return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
          },
          {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

// A capsule whose radius runs from ra at a to rb at b: arms, legs, locks.
Shape Limb(V2 a, V2 b, float ra, float rb) {
  return {[=](V2 p) {
            V2 pb = b - a;
            V2 w = p - a;
            float h = Dot(pb, pb);
            // The point in units of the axis length: q.x is the distance to either side, q.y runs
            // from 0 at a to 1 at b. The two ends must differ, since h divides.
            V2 q{std::fabs(w.x * pb.y - w.y * pb.x) / h, Dot(w, pb) / h};
            float d = ra - rb;
            // The lower limit keeps the root real when one end circle contains the other.
            float cx = std::sqrt(std::max(h - d * d, 1e-6f));
            float k = cx * q.y - d * q.x;
            float m = cx * q.x + d * q.y;
            float n = Dot(q, q);
            // k tells which part is nearest: the round end at a, the round end at b, or the
            // slanted side between them.
            if (k < 0) return std::sqrt(h * n) - ra;
            if (k > cx) return std::sqrt(h * (n + 1 - 2 * q.y)) - rb;
            return m - ra;
          },
          Join(Grow({a.x, a.y, a.x, a.y}, ra), Grow({b.x, b.y, b.x, b.y}, rb))};
}

Shape Poly(std::vector<V2> v) {
  // Starts inside out, so the first Join yields just the first point.
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (V2 p : v) box = Join(box, {p.x, p.y, p.x, p.y});
  return {[v](V2 p) {
            // Distances stay squared until the return, which saves a root per edge.
            float d = Dot(p - v[0], p - v[0]);
            float s = 1;
            for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
              V2 e = v[j] - v[i];
              V2 w = p - v[i];
              V2 b = w - e * Clamp(Dot(w, e) / Dot(e, e), 0, 1);
              d = std::min(d, Dot(b, b));
              // Flips the sign for each edge that a horizontal ray from p crosses, so the winding
              // direction does not matter. One end of the edge counts and the other does not, so a
              // corner at the height of p is not counted twice.
              bool c0 = p.y >= v[i].y, c1 = p.y<v[j].y, c2 = e.x * w.y> e.y * w.x;
              if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
            }
            return s * std::sqrt(d);
          },
          box};
}

// Closed Catmull-Rom curve through the control points.
Shape Smooth(const std::vector<V2>& c, int steps) {
  std::vector<V2> out;
  size_t n = c.size();
  for (size_t i = 0; i < n; ++i) {
    V2 p0 = c[(i + n - 1) % n], p1 = c[i], p2 = c[(i + 1) % n], p3 = c[(i + 2) % n];
    // t stops short of 1 because the next span begins with that very point; a repeated point would
    // give Poly an edge of length 0.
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
  for (size_t i = half.size(); i-- > 0;)
    if (half[i].x != 0) v.push_back({cx - half[i].x, half[i].y});
  return v;
}

Shape Rect(float x0, float y0, float x1, float y1) {
  return {[=](V2 p) {
            float dx = std::max(x0 - p.x, p.x - x1), dy = std::max(y0 - p.y, p.y - y1);
            // Beyond a corner both dx and dy are positive and the distance is diagonal: 3 and 4
            // give 5. Elsewhere the larger one decides.
            return dx > 0 && dy > 0 ? std::sqrt(dx * dx + dy * dy) : std::max(dx, dy);
          },
          {x0, y0, x1, y1}};
}

// Where one shape's edge lies inside the other the minimum is still negative, so no outline runs
// through the joint.
Shape Union(Shape a, Shape b) {
  return {[=](V2 p) { return std::min(a.sd(p), b.sd(p)); }, Join(a.box, b.box)};
}

// Needs at least one shape.
Shape Union(const std::vector<Shape>& all) {
  Shape s = all[0];
  for (size_t i = 1; i < all.size(); ++i) s = Union(s, all[i]);
  return s;
}

// A minimum with a rounded seam. Where both distances are equal the result is k / 4 lower, so the
// joint swells; further than k apart, the nearer shape is unchanged.
Shape Blend(Shape a, Shape b, float k) {
  return {[=](V2 p) {
            float da = a.sd(p), db = b.sd(p);
            float h = Clamp(0.5f + 0.5f * (db - da) / k, 0, 1);
            return db + (da - db) * h - k * h * (1 - h);
          },
          Grow(Join(a.box, b.box), k)};
}

Shape Inter(Shape a, Shape b) {
  return {[=](V2 p) { return std::max(a.sd(p), b.sd(p)); }, Meet(a.box, b.box)};
}

// The second shape is turned inside out. Cutting never adds area, so the first box still fits.
Shape Minus(Shape a, Shape b) {
  return {[=](V2 p) { return std::max(a.sd(p), -b.sd(p)); }, a.box};
}

Shape Offset(Shape a, float r) {
  return {[=](V2 p) { return a.sd(p) - r; }, Grow(a.box, r)};
}

// The band reaches `half` to both sides: r = 10 and half = 1 cover 9 to 11.
Shape Ring(V2 c, float r, float half) {
  return {[=](V2 p) { return std::fabs(Len(p - c) - r) - half; }, Grow({c.x, c.y, c.x, c.y}, r + half)};
}

// The side of the line through a that the direction n points away from.
Shape HalfPlane(V2 a, V2 n) {
  float l = Len(n);
  // The plane has no end, so its box is merely far larger than a canvas; Inter narrows it to the
  // other shape's box.
  return {[=](V2 p) { return Dot(p - a, n) / l; }, {-1e4f, -1e4f, 1e4f, 1e4f}};
}

Shape Rotated(Shape s, V2 c, float angle) {
  float co = std::cos(angle), si = std::sin(angle);
  // 1.42 is just above the square root of 2, so the box holds the farthest corner at any angle.
  float r = std::max({std::fabs(s.box.x0 - c.x), std::fabs(s.box.x1 - c.x), std::fabs(s.box.y0 - c.y),
                      std::fabs(s.box.y1 - c.y)}) *
            1.42f;
  return {[=](V2 p) {
            V2 q = p - c;
            // Turns the sample point back by the angle instead of turning the shape, which leaves
            // distances unchanged.
            return s.sd(c + V2{q.x * co + q.y * si, -q.x * si + q.y * co});
          },
          {c.x - r, c.y - r, c.x + r, c.y + r}};
}

// Neighbouring limbs share the radius at their joint, so the taper has no steps. With 5 points
// from 2 to 1, the second limb runs from 1.75 to 1.5. Needs at least two points.
Shape Line(const std::vector<V2>& pts, float r0, float r1) {
  std::vector<Shape> parts;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    float t0 = float(i) / (pts.size() - 1), t1 = float(i + 1) / (pts.size() - 1);
    parts.push_back(Limb(pts[i], pts[i + 1], r0 + (r1 - r0) * t0, r0 + (r1 - r0) * t1));
  }
  return Union(parts);
}

// Gives n + 1 points, both ends included. Angles are in radians and y grows downwards, so 0 to pi
// passes through the lower half.
std::vector<V2> Arc(V2 c, float rx, float ry, float a0, float a1, int n) {
  std::vector<V2> v;
  for (int i = 0; i <= n; ++i) {
    float a = a0 + (a1 - a0) * i / n;
    v.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
  }
  return v;
}
