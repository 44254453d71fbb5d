// The clothes, each drawn over the doll's own outline grown by a little,
// so that every piece fits her in the frame it was drawn in.
#include <cmath>

#include "demo.h"

namespace {

// Folds that fan out from a point above the waist, as pleats and flared
// skirts make them.
std::function<float(V2)> Folds(float apexY, float count, float depth) {
  // The angle is 0 straight below the apex, because atan2 gets x first. The count is waves per
  // full turn, so 48 gives one fold every 7.5 degrees and a skirt shows only some of them. The
  // lambda copies its arguments because the style calls it after this function has returned.
  return [=](V2 p) { return depth * std::sin(std::atan2(p.x - kCx, p.y - apexY) * count); };
}

// The same angle that Folds uses, for patterns that have to follow the folds.
float FanAngle(V2 p, float apexY) { return std::atan2(p.x - kCx, p.y - apexY); }

}  // namespace

// Painted from the back forwards: puffed sleeves, skirt, lace, bodice, sash and bow. Each layer
// hides the cut edge of the one before, so the order matters.
Image DrawDress() {
  Canvas c(kW, kH);
  // The sides come from her torso grown by 1.6, while the neckline and the lower edge come from
  // the second outline.
  Shape bodice = Inter(Torso(1.6f), Smooth({{36, 116}, {58, 105}, {68, 111}, {kCx, 117}, {92, 111}, {102, 105}, {124, 116}, {124, 168}, {36, 168}}));
  std::vector<Shape> hem{Smooth(Mirrored(kCx, {{0, 158}, {21, 158}, {30, 182}, {46, 218}, {60, 246}, {0, 248}}))};
  // Thirteen circles, 9.33 apart, scallop the hem. The centres rise by up to 1.1 pixels at the
  // sides to follow its curve.
  for (float dx = -56; dx <= 56.5f; dx += 9.33f) hem.push_back(Circle({kCx + dx, 246 - std::fabs(dx) * 0.02f}, 5.2f));
  Shape skirt = Union(hem);
  Style cloth{RDress};
  cloth.round = 9;
  for (int s : {-1, 1}) {
    Style puff = cloth;
    puff.round = 5;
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
  // The stripes repeat every 9.33 pixels like the scallops, so the two spacings have to change
  // together. The 400 sets the phase: a stripe begins at x = 10.52, next to the notch at 10.
  lace.useAlt = [](V2 p) { return std::fmod(p.x + 400, 9.33f) < 1.2f; };
  Paint(c, Inter(skirt, Rect(0, 241, kW, kH)), lace);
  // Adding 4.6 brings each dot to within a pixel of a scallop's centre: the first is at -47.4 from
  // the centre line, its scallop at -46.67.
  for (float dx = -52; dx <= 53; dx += 9.33f) Paint(c, Circle({kCx + dx + 4.6f, 245.5f}, 1.1f), Ink(RDress, 2));
  Paint(c, bodice, cloth);
  Style sash{RTrim};
  sash.round = 3;
  // Grown by 2.2 against the bodice's 1.6, the sash stands out a little and covers the seam where
  // the skirt starts at y = 158.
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
    // This is the direction of the upper arm, from (28, 109) to (36, 158), so the sleeve is cut
    // square across the arm. If the arm in doll.cpp moves, this has to follow.
    V2 along{s * 8.0f, 49};
    Shape sleeve = Inter(Blend(UpperArm(s, 2.8f), Ellipse(At(s, 27, 108), 8, 6), 2), HalfPlane(At(s, 34, 140), along));
    Style puff = cloth;
    puff.round = 5;
    Paint(c, sleeve, puff);
    // Two half planes facing opposite ways leave a band about five pixels long. The extra growth
    // makes the cuff stand out from the sleeve.
    Paint(c, Inter(Inter(UpperArm(s, 3.2f), HalfPlane(At(s, 34, 140.5f), along)), HalfPlane(At(s, 33.2f, 135.5f), along * -1)),
          Style{RSkirt, 0.9f, 2});
  }
  Shape v = Poly({{kCx - 8.5f, 88}, {kCx + 8.5f, 88}, {kCx, 121}});
  Shape body = Minus(Inter(Torso(1.4f), Rect(0, 92, kW, 190)), v);
  Style b = cloth;
  // The creases fade in with height: none down to y = 150, half strength at 165, full strength
  // from 180.
  b.shift = [](V2 p) { return 0.12f * std::sin((p.x - kCx) * 0.5f) * Clamp((p.y - 150) / 30, 0, 1); };
  Paint(c, body, b);
  // The collar is grown further than the body, and its opening is slightly wider and deeper than
  // the neck cut, so it frames the blouse's V without covering it.
  Shape collar = Minus(Inter(Torso(2.2f), Smooth({{kCx - 29, 101}, {kCx - 10, 91}, {kCx + 10, 91}, {kCx + 29, 101}, {kCx + 25, 114}, {kCx + 5, 129}, {kCx - 5, 129}, {kCx - 25, 114}})),
                       Poly({{kCx - 9, 86}, {kCx + 9, 86}, {kCx, 122}}));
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
    // Scaled so that one fold is 1.0, which needs the same apex and count as the Folds call above.
    // Lines a tenth of a fold wide then run down the pleats at whole numbers. The cross bars come
    // every 13 pixels from y = 150; above that fmod turns negative and everything would count as a
    // bar, but the skirt starts lower.
    float a = FanAngle(p, 80) * 48 / 6.2832f;
    return std::fabs(a - std::round(a)) < 0.05f || std::fmod(p.y - 150, 13) < 1.4f;
  };
  Paint(c, skirt, cloth);
  Style band{RSkirt};
  band.round = 3;
  Paint(c, Inter(Offset(skirt, 0.4f), Rect(0, 155, kW, 164)), band);
  Paint(c, Circle({kCx + 14, 160}, 1.4f), Style{RGold, 0.6f, 1});
  return Resolve(c);
}

Image DrawCoat() {
  Canvas c(kW, kH);
  Style cloth{RCoat};
  cloth.round = 8;
  for (int s : {-1, 1}) {
    // The direction of the forearm, from (36, 158) to (41, 201), so that sleeve and cuff end
    // square to it.
    V2 along{s * 5.0f, 43};
    Paint(c, Inter(Arm(s, 3.4f), HalfPlane(At(s, 40.4f, 195), along)), cloth);
    // The fur runs two pixels past the end of the sleeve at y = 195 and is grown more, so it hides
    // the cut.
    Paint(c, Inter(Inter(Arm(s, 4.6f), HalfPlane(At(s, 40.7f, 197), along)), HalfPlane(At(s, 39.5f, 189), along * -1)),
          Style{RFur, 1.0f, 3});
  }
  Shape upper = Inter(Torso(3.6f), Rect(0, 86, kW, 200));
  Shape lower = Smooth(Mirrored(kCx, {{0, 170}, {28, 170}, {42, 206}, {54, 251}, {26, 255}, {0, 254}}));
  // The two halves overlap between y = 170 and 200, and blending rounds the corner where their
  // sides cross.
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
  for (float a = 0.1f; a <= 3.05f; a += 0.27f)
    fur.push_back(Circle({kCx + 24 * std::cos(a), 94 + 15 * std::sin(a)}, 6));
  // The circles are joined before painting so that the collar gets one outline around it, not one
  // per tuft.
  Paint(c, Union(fur), Style{RFur, 1.0f, 5});
  return Resolve(c);
}

Image DrawShoes() {
  Canvas c(kW, kH);
  Style leather{RLeather};
  leather.round = 4;
  for (int s : {-1, 1}) {
    // The sole's left and right edges are written out as centre minus and plus 7.4. Mirroring them
    // through At would swap them on one side and turn the rectangle inside out.
    Shape shoe = Minus(Blend(Ellipse(At(s, 9.8f, 329.5f), 7.6f, 5.8f), Rect(kCx + s * 9.8f - 7.4f, 332, kCx + s * 9.8f + 7.4f, 335.5f), 1.5f),
                       Ellipse(At(s, 9.5f, 323.5f), 5.2f, 3.2f));
    Paint(c, shoe, leather);
    Paint(c, Limb(At(s, 4, 322.5f), At(s, 15.5f, 322.5f), 1.2f, 1.2f), leather);
    Paint(c, Circle(At(s, 15, 322.5f), 1.1f), Style{RGold, 0.4f, 1});
    Paint(c, Ellipse(At(s, 8, 330.5f), 2.2f, 0.9f), Ink(RLeather, 6));
  }
  return Resolve(c);
}

Image DrawBoots() {
  Canvas c(kW, kH);
  Style leather{RBoot};
  leather.round = 5;
  for (int s : {-1, 1}) {
    Shape boot = Union(Inter(Blend(Shin(s, 2.2f), Ellipse(At(s, 9.8f, 329), 8.4f, 7), 2.5f), Rect(0, 262, kW, 336.5f)),
                       Rect(kCx + s * 9.8f - 8.2f, 332, kCx + s * 9.8f + 8.2f, 336.5f));
    Paint(c, boot, leather);
    Paint(c, Inter(boot, Rect(0, 333.5f, kW, kH)), Ink(RBoot, 1));
    Paint(c, Line({At(s, 9.5f, 272), At(s, 9, 300), At(s, 9.5f, 322)}, 0.45f, 0.45f), Ink(RBoot, 1));
    std::vector<Shape> cuff{Inter(Shin(s, 3.6f), Rect(0, 259, kW, 269))};
    for (float dx = -10; dx <= 10.5f; dx += 4) cuff.push_back(Circle(At(s, 10 + dx, 268.5f), 2.4f));
    // The cuff starts at y = 259, above the boot's straight cut at 262, and is painted last to
    // hide it.
    Paint(c, Union(cuff), Style{RFur, 0.9f, 3});
  }
  return Resolve(c);
}

Image DrawHat() {
  Canvas c(kW, kH);
  Shape dome = Inter(Ellipse({kCx, 40}, 33.5f, 32), Rect(0, 0, kW, 40));
  Style knit{RKnit};
  knit.round = 12;
  // The apex lies below the dome, so the angle jumps from pi to -pi at the centre line. A whole
  // number of waves per turn, here 40, keeps the ribs unbroken across that jump.
  knit.shift = [](V2 p) { return 0.14f * std::sin(FanAngle(p, 60) * 40); };
  knit.alt = RStripe;
  knit.useAlt = [](V2 p) { return p.y > 17 && p.y < 23.5f; };
  Paint(c, dome, knit);
  Shape brim = Smooth({{kCx - 36, 37}, {kCx, 31}, {kCx + 36, 37}, {kCx + 37.5f, 47}, {kCx, 41}, {kCx - 37.5f, 47}});
  Style rib{RKnit};
  rib.round = 4;
  rib.shift = [](V2 p) { return 0.25f * std::sin(p.x * 1.7f); };
  // The dome is cut off flat at y = 40, and the brim goes over that cut.
  Paint(c, brim, rib);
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
  // Back to front: the short tail, the long tail with its fringe, the wrap around the neck, then
  // the knot over the place where they meet.
  Paint(c, Line({At(-1, 3, 100), At(-1, 4, 120), At(-1, 2, 138)}, 6.5f, 7), wool);
  Shape end = Line({At(-1, 12, 100), At(-1, 15, 125), At(-1, 15, 152)}, 7, 7.8f);
  Paint(c, end, wool);
  for (float dx = -6; dx <= 6.5f; dx += 2.4f)
    Paint(c, Limb(At(-1, 15 + dx, 153), At(-1, 15 + dx * 1.1f, 161), 0.9f, 0.7f), Style{RScarf, 0.4f, 1});
  Style wrap = wool;
  // The wrap starts as a copy of the wool, so the stripe test has to be cleared to leave it in the
  // plain scarf colour.
  wrap.useAlt = nullptr;
  wrap.shift = [](V2 p) { return 0.15f * std::sin(p.x * 0.9f); };
  Paint(c, Blend(Ellipse({kCx, 94}, 21, 8), Ellipse({kCx - 4, 101}, 17, 6.5f), 3), wrap);
  Paint(c, Ellipse(At(-1, 9, 101), 7, 6), wool);
  return Resolve(c);
}

Image DrawSocks() {
  Canvas c(kW, kH);
  Style cotton{RUnder};
  cotton.round = 5;
  for (int s : {-1, 1}) {
    Paint(c, Inter(Blend(Shin(s, 0.8f), Foot(s, 0.8f), 2), Rect(0, 258, kW, kH)), cotton);
    Style rib = cotton;
    rib.shift = [](V2 p) { return 0.25f * std::sin(p.x * 1.9f); };
    // The ribbed top is half a pixel wider than the sock and starts one pixel higher, so it covers
    // the sock's cut edge.
    Paint(c, Inter(Shin(s, 1.3f), Rect(0, 257, kW, 264)), rib);
  }
  return Resolve(c);
}
