// Hana herself: her body and face, and her hair, which is drawn in two
// cels so that the clothes can go between the long hair and the fringe.
#include <cmath>

#include "demo.h"

namespace {

// Starts at the point and radius where UpperArm ends, (36, 158) and 5.6, so the elbow has no step.
// Change both together.
Shape Forearm(int s, float g) { return Limb(At(s, 36, 158), At(s, 41, 201), 5.6f + g, 4.0f + g); }

Shape Hand(int s) {
  return Blend(Ellipse(At(s, 42.5f, 211), 4.6f, 7.4f), Limb(At(s, 39.5f, 205), At(s, 38.6f, 212), 2.1f, 1.7f), 1);
}

// Ends at (10, 262) with radius 8.2, exactly where Shin begins, so the knee joins smoothly at any
// growth.
Shape Thigh(int s, float g) { return Limb(At(s, 11.5f, 196), At(s, 10, 262), 13.5f + g, 8.2f + g); }

}  // namespace

Shape Torso(float grow) {
  // One half of the outline, as distances from the centre line, from the neck down to the crotch;
  // Mirrored supplies the other half. The neck is a separate limb that reaches up to y = 74,
  // behind the chin.
  Shape body = Smooth(Mirrored(kCx, {{7.5f, 84}, {8.5f, 97}, {17, 102}, {26, 104.5f}, {31, 109}, {32, 116}, {30.5f, 127}, {28, 139}, {23.5f, 152}, {20.5f, 163}, {22, 174}, {26.5f, 186}, {28, 196}, {25, 206}, {15, 212}, {5, 214.5f}, {0, 214}}));
  // Growing comes after the blend, so a garment's copy keeps the neck's rounded join and lies the
  // same distance outside it.
  return Offset(Blend(body, Limb({kCx, 74}, {kCx, 98}, 6.3f, 7.6f), 3), grow);
}

Shape UpperArm(int s, float g) { return Limb(At(s, 28, 109), At(s, 36, 158), 7.2f + g, 5.6f + g); }

Shape Arm(int s, float g) { return Blend(UpperArm(s, g), Forearm(s, g), 1.5f); }

Shape Shin(int s, float g) {
  // The ellipse sits slightly outside the bone's line and gives the calf its bulge.
  return Blend(Limb(At(s, 10, 262), At(s, 8.5f, 318), 8.2f + g, 4.6f + g), Ellipse(At(s, 11, 282), 8.2f + g, 17 + g),
               4);
}

Shape Foot(int s, float g) { return Ellipse(At(s, 9.5f, 327), 6.2f + g, 6.8f + g); }

// The open eyes, the shut eyes and the glasses are all placed from this point and move with it.
// The cheek marks, nose and mouth have positions of their own.
V2 EyeCentre(int s) { return At(s, 11.5f, 62); }

namespace {

Shape Leg(int s, float g) { return Blend(Blend(Thigh(s, g), Shin(s, g), 3), Foot(s, g), 2); }

Shape Face() {
  std::vector<V2> v;
  for (int i = 0; i < 64; ++i) {
    float a = 6.2831853f * i / 64, c = std::cos(a), s = std::sin(a);
    // Only the lower half narrows, by up to 30 percent at the chin. At 45 degrees below the middle
    // the factor is 0.85, giving a point 15.3 from the centre line against 18 at the same angle
    // above. At the sides the factor is 1, so the halves meet without a corner.
    float narrow = s > 0 ? 1 - 0.3f * s * s : 1;
    v.push_back({kCx + 25.5f * c * narrow, 56 + (s > 0 ? 27 : 29) * s});
  }
  return Poly(v);
}

void PaintOpenEye(Canvas& c, int s) {
  V2 e = EyeCentre(s);
  Paint(c, Ellipse(e, 5.8f, 6.8f), Ink(RWhite, 1));
  Style iris = Ink(RIris, -1);
  // With no fixed step, the tone comes from fixed plus shift. Setting fixed to 0 switches the
  // bulge shading off, and the iris brightens downwards from the eye's centre: 0 at y = 62, half
  // at 64.25, full at 66.5.
  iris.level = -1;
  iris.fixed = 0;
  iris.shift = [e](V2 p) { return Clamp((p.y - e.y) / 4.5f, 0, 1); };
  // The sign of s moves the iris a little towards the nose in both eyes.
  Paint(c, Ellipse(e + V2{-s * 0.3f, 0.5f}, 4.6f, 6.2f), iris);
  Paint(c, Ellipse(e + V2{-s * 0.3f, 0.4f}, 2.3f, 3.2f), Ink(RInk, 1));
  // The highlights are not mirrored, so the light falls from the same side in both eyes.
  Paint(c, Ellipse(e + V2{-1.7f, -2.3f}, 1.5f, 1.8f), Ink(RWhite, 1));
  Paint(c, Circle(e + V2{1.8f, 2.9f}, 0.8f), Ink(RWhite, 1));
  // the upper lash, thin at the nose and thick with a flick at the outer corner
  float inner = s > 0 ? 3.1416f + 0.3f : 6.2832f - 0.3f, outer = s > 0 ? 6.2832f - 0.2f : 3.1416f + 0.2f;
  // The points must run from the nose outwards because the line widens from its first point to its
  // last. That is why the two eyes sweep their arcs in opposite directions.
  std::vector<V2> lash = Arc(e + V2{0, 1.0f}, 6.3f, 7.6f, inner, outer);
  lash.push_back(e + V2{s * 8.3f, -3.8f});
  Paint(c, Line(lash, 0.75f, 1.45f), Ink(RInk, 1));
  Paint(c, Line(Arc(e + V2{0, -0.5f}, 4.4f, 7.3f, 0.6f, 3.1416f - 0.6f, 6), 0.45f, 0.45f), Ink(RSkin, 1));
}

void PaintClosedEye(Canvas& c, int s) {
  V2 e = EyeCentre(s);
  // Angles between 0 and pi give the lower half of the ellipse, so the shut lid curves downwards.
  std::vector<V2> lid = Arc(e + V2{0, -1.5f}, 5.8f, 3.2f, 0.2f, 3.1416f - 0.2f);
  Paint(c, Line(lid, 0.95f, 0.95f), Ink(RInk, 1));
  V2 outer = e + V2{s * 5.9f, 0.0f};
  Paint(c, Limb(outer, outer + V2{s * 2.2f, -1.6f}, 0.8f, 0.5f), Ink(RInk, 1));
}

void PaintFace(Canvas& c, bool eyesOpen) {
  for (int s : {-1, 1}) {
    if (eyesOpen) PaintOpenEye(c, s);
    else PaintClosedEye(c, s);
    for (int k = 0; k < 3; ++k) {
      V2 b = At(s, 13 + 2.6f * k, 72);
      Paint(c, Limb(b + V2{1.0f, -1.0f}, b + V2{-0.8f, 1.0f}, 0.45f, 0.45f), Ink(RMouth, 1));
    }
  }
  Paint(c, Limb({kCx + 1, 70.5f}, {kCx + 0.3f, 72.3f}, 0.5f, 0.5f), Ink(RSkin, 1));
  // The rectangle starts at the ellipse's own centre height, leaving the lower half: a smile with
  // a straight top edge.
  Shape mouth = Inter(Ellipse({kCx, 77.6f}, 3.6f, 2.8f), Rect(kCx - 5, 77.6f, kCx + 5, 82));
  Style m{RMouth};
  m.outline = 0.75f;
  m.fixed = 1;
  Paint(c, mouth, m);
}

}  // namespace

// Only the eyes differ between the two results. Everything else is painted alike in the same
// frame, so a shut-eye picture cut from one lies exactly over the other.
Image DrawBody(bool eyesOpen) {
  Canvas c(kW, kH);
  Style skin{RSkin};
  skin.round = 8;
  for (int s : {-1, 1}) Paint(c, Leg(s, 0), skin);
  Paint(c, Torso(0), skin);
  Style limb = skin;
  limb.round = 4.5f;
  for (int s : {-1, 1}) Paint(c, Blend(Arm(s, 0), Hand(s), 1.5f), limb);
  // The ears are centred 26 pixels out, close to the face's half width of 25.5, so the face
  // painted next covers their inner halves.
  for (int s : {-1, 1}) Paint(c, Ellipse(At(s, 26, 62), 4.2f, 6.4f), limb);
  Style face = skin;
  face.round = 14;
  Paint(c, Face(), face);
  // the chin's shadow on the neck
  Paint(c, Minus(Inter(Torso(-1), Ellipse({kCx, 83}, 11, 6.5f)), Offset(Face(), 0.5f)), Ink(RSkin, 2));

  // underwear: a camisole with thin straps and bloomers
  Style under{RUnder};
  under.round = 6;
  Shape top = Inter(Torso(0.6f), Smooth({{40, 120}, {62, 113}, {kCx, 118}, {98, 113}, {120, 120}, {121, 168}, {kCx, 171}, {39, 168}}));
  Paint(c, top, under);
  for (int s : {-1, 1}) Paint(c, Limb(At(s, 12, 115), At(s, 14, 103), 1.1f, 1.1f), Ink(RUnder, 1));
  Paint(c, Circle({kCx, 118.5f}, 1.8f), Ink(RMouth, 1));
  Shape legs = Union(Thigh(-1, 0.6f), Thigh(1, 0.6f));
  // Torso and thighs are grown by the same 0.6 as the camisole. The second outline sets the waist
  // at y = 180 and cuts the legs short.
  Shape pants = Inter(Union(Torso(0.6f), legs), Smooth({{42, 180}, {118, 180}, {118, 196}, {100, 208}, {86, 219}, {74, 219}, {60, 208}, {42, 196}}));
  Paint(c, pants, under);
  for (int s : {-1, 1}) Paint(c, Line(Arc(At(s, 12, 214), 13, 4, 3.1416f, 6.2832f, 8), 0.4f, 0.4f), Ink(RUnder, 0));

  PaintFace(c, eyesOpen);
  return Resolve(c);
}

// The long hair behind her, and the fringe and side locks in front.
Image DrawHairBack() {
  Canvas c(kW, kH);
  Shape mass = Smooth(Mirrored(kCx, {{0, 15}, {13, 16.5f}, {24, 21}, {31, 29}, {34.5f, 42}, {35, 70}, {37, 96}, {40.5f, 122}, {41, 146}, {38, 163}, {31, 173}, {26, 166}, {20, 175}, {12, 168}, {0, 173}}));
  Style hair{RHair};
  hair.round = 12;
  Paint(c, mass, hair);
  for (int s : {-1, 1})
    for (int k = 0; k < 3; ++k) {
      // The strands start lower and end higher the further out they lie: 70 to 150 for the
      // innermost, 86 to 142 for the outermost.
      float dx = 24 + 5 * k;
      Paint(c, Line({At(s, dx - 2, 70 + 8 * k), At(s, dx + 2, 115), At(s, dx + 1, 150 - 4 * k)}, 0.5f, 0.4f),
            Ink(RHair, 1));
    }
  return Resolve(c);
}

Image DrawHairFront() {
  Canvas c(kW, kH);
  // The cap stops at y = 41, above the eyes; below that line only the locks reach down.
  Shape cap = Inter(Circle({kCx, 51}, 31.5f), Rect(40, 10, 120, 41));
  std::vector<Shape> locks{cap};
  const float tips[9][2] = {{55, 48}, {61, 52}, {67, 49}, {73, 54}, {79, 50}, {86, 53}, {92, 49}, {98, 52}, {105, 48}};
  for (const auto& t : tips) {
    V2 tip{t[0], t[1]};
    // Roots lie closer together than tips, so the fringe fans out: the tip at x = 55 grows from
    // 64.75, the one at 105 from 87.25. The 4 shifts all the roots to the left.
    V2 root{kCx - 4 + (t[0] - kCx) * 0.45f, 25};
    locks.push_back(Limb(root, tip, 7.5f, 0.7f));
  }
  for (int s : {-1, 1}) {
    locks.push_back(Limb(At(s, 25, 42), At(s, 30.5f, 80), 7.5f, 5));
    locks.push_back(Limb(At(s, 30.5f, 80), At(s, 28, 118), 5, 1.2f));
  }
  Shape front = locks[0];
  // Blending everything into one shape gives the hair a single outline with soft notches between
  // the locks. The strand lines painted later bring the separate locks back.
  for (size_t i = 1; i < locks.size(); ++i) front = Blend(front, locks[i], 1.6f);
  Style hair{RHair};
  hair.round = 9;
  Paint(c, front, hair);
  // strands and the sheen across the crown
  for (const auto& t : tips) {
    V2 tip{t[0], t[1]};
    // The same root as in the loop above but five pixels lower, so the strands begin inside the
    // hair. They also stop 12 percent short of the tip. A change to the fan has to be made in both
    // places.
    V2 root{kCx - 4 + (t[0] - kCx) * 0.45f, 30};
    Paint(c, Line({root, (root + tip) * 0.5f + V2{0.8f, 0}, tip - (tip - root) * 0.12f}, 0.35f, 0.45f),
          Ink(RHair, 1));
  }
  Shape sheen = Inter(Inter(Ring({kCx, 52}, 22.5f, 1.6f), front), Rect(58, 20, 104, 40));
  // The inline shape is a mask and not a true distance: it only says inside or outside. It cuts a
  // gap of 2.2 pixels out of every 7, leaving dashes of 4.8. The stripes have no bounds of their
  // own, so they borrow the sheen's box.
  Paint(c, Inter(sheen, {[](V2 p) { return std::fmod(p.x + 400, 7.0f) < 2.2f ? 1.0f : -1.0f; }, sheen.box}),
        Ink(RHair, 3));
  for (int s : {-1, 1})
    Paint(c, Line({At(s, 27, 48), At(s, 29.5f, 80), At(s, 28, 108)}, 0.4f, 0.4f), Ink(RHair, 1));
  return Resolve(c);
}
