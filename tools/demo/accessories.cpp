// The little things: the handbag, open and shut, the ribbon, the necklace,
// the glasses and the card that names the read-me.
#include <cmath>

#include "demo.h"

namespace {

// The handbag hangs from her right hand; the open one shows a flower.
const V2 kBag{37.5f, 238};

// Both states of the bag and the shut flap are built from this one outline, whose points all hang
// off kBag, so moving kBag moves the whole bag.
Shape BagBody() {
  return Smooth({{kBag.x - 15, kBag.y - 13}, {kBag.x + 15, kBag.y - 13}, {kBag.x + 18, kBag.y + 10}, {kBag.x + 13, kBag.y + 18}, {kBag.x - 13, kBag.y + 18}, {kBag.x - 18, kBag.y + 10}},
                6);
}

}  // namespace

Image DrawBag(bool open) {
  Canvas c(kW, kH);
  Style leather{RBag};
  leather.round = 6;
  if (open) {
    // the flap thrown back behind the opening
    Style back = leather;
    // A constant negative shift takes the flap down towards the shadow end of the ramp, so it
    // reads as lying behind the body.
    back.shift = [](V2) { return -0.2f; };
    Paint(c, Smooth({{kBag.x - 15, kBag.y - 12}, {kBag.x + 15, kBag.y - 12}, {kBag.x + 13, kBag.y - 21}, {kBag.x - 13, kBag.y - 21}}, 4),
          back);
    Paint(c, Rect(kBag.x - 2.5f, kBag.y - 23, kBag.x + 2.5f, kBag.y - 19), Style{RGold, 0.7f, 1.5f});
  }
  // The handle is a full ring of radius 12 clipped at y = 224, which leaves only the arc above the
  // bag.
  Paint(c, Inter(Ring(kBag + V2{0, -13}, 12, 1.6f), Rect(0, 0, kW, kBag.y - 14)), Style{RBag, 0.8f, 2});
  Paint(c, BagBody(), leather);
  if (open) {
    Paint(c, Ellipse(kBag + V2{0, -11.5f}, 13.5f, 3), Ink(RLining, 1));
    Paint(c, Limb(kBag + V2{1, -11}, kBag + V2{-1, -30}, 1, 1), Ink(RLeaf, 3));
    Paint(c, Rotated(Ellipse(kBag + V2{-5.5f, -19}, 5, 2.2f), kBag + V2{-5.5f, -19}, -0.5f), Style{RLeaf, 0.7f, 2});
    Paint(c, Rotated(Ellipse(kBag + V2{5, -16}, 5, 2.2f), kBag + V2{5, -16}, 0.5f), Style{RLeaf, 0.7f, 2});
    V2 f = kBag + V2{-1, -33};
    for (int k = 0; k < 5; ++k) {
      // Steps of 1.2566 are a fifth of a turn. Starting at -1.57 puts the first petal straight up,
      // since y grows downwards.
      float a = 1.2566f * k - 1.57f;
      Paint(c, Circle(f + V2{4.6f * std::cos(a), 4.6f * std::sin(a)}, 3.6f), Style{RPetal, 0.8f, 3});
    }
    Paint(c, Circle(f, 2.4f), Style{RGold, 0.6f, 2});
  } else {
    // The flap takes its sides from the body grown by 0.8, so it covers the body's edge, and its
    // pointed lower end from the second outline.
    Shape flap = Inter(Offset(BagBody(), 0.8f), Smooth({{kBag.x - 20, kBag.y - 15}, {kBag.x + 20, kBag.y - 15}, {kBag.x + 20, kBag.y - 3}, {kBag.x, kBag.y + 3}, {kBag.x - 20, kBag.y - 3}}, 4));
    Paint(c, flap, Style{RBag, 1.0f, 4});
    Paint(c, Rect(kBag.x - 2.5f, kBag.y - 0.5f, kBag.x + 2.5f, kBag.y + 4), Style{RGold, 0.7f, 1.5f});
  }
  Paint(c, Line({kBag + V2{-14, 8}, kBag + V2{0, 9.5f}, kBag + V2{14, 8}}, 0.4f, 0.4f), Ink(RBag, 2));
  return Resolve(c);
}

Image DrawRibbon() {
  Canvas c(kW, kH);
  V2 k{106, 27};
  Style silk{RRibbon};
  silk.round = 4;
  Paint(c, Limb(k, k + V2{6, 16}, 2.3f, 3.2f), silk);
  Paint(c, Limb(k, k + V2{-3, 15}, 2.3f, 3.2f), silk);
  for (int s : {-1, 1}) {
    V2 l = k + V2{s * 8.5f, -1.5f};
    Paint(c, Rotated(Ellipse(l, 8.5f, 5.5f), l, s * -0.35f), silk);
    Paint(c, Limb(k + V2{s * 2.5f, 0}, l + V2{s * 4.0f, -1}, 0.4f, 0.4f), Ink(RRibbon, 1));
  }
  // The knot goes on last because it covers the point where both tails and both loops meet.
  Paint(c, Circle(k, 3.3f), Style{RRibbon, 0.9f, 2});
  return Resolve(c);
}

Image DrawNecklace() {
  Canvas c(kW, kH);
  // With y growing downwards, angles between 0 and pi give the lower half of the ellipse. The
  // chain's lowest point is 94 + 21 = 115, just above the bead at 117.5.
  std::vector<V2> chain = Arc({kCx, 94}, 15.5f, 21, 0.45f, 3.1416f - 0.45f, 14);
  for (V2 p : chain) Paint(c, Circle(p, 1.25f), Style{RBrass, 0.45f, 1.2f});
  Paint(c, Circle({kCx, 117.5f}, 1.6f), Style{RBrass, 0.5f, 1.2f});
  Shape drop = Blend(Circle({kCx, 123.5f}, 3.6f), Limb({kCx, 119.5f}, {kCx, 122}, 1, 3), 1.5f);
  Paint(c, drop, Style{RGem, 0.8f, 3});
  Paint(c, Circle({kCx - 1.2f, 122.3f}, 0.8f), Ink(RGem, 3));
  return Resolve(c);
}

Image DrawGlasses() {
  Canvas c(kW, kH);
  for (int s : {-1, 1}) {
    V2 e = EyeCentre(s) + V2{0, 0.8f};
    // Only the rims are painted, so the lenses stay transparent and her eyes show through. The
    // rims sit 11.5 from the centre line with radius 8.2, leaving 3.3 on each side for the bridge,
    // whose arc is 3.2 wide.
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
  // The card has a canvas of its own, so these coordinates count from its corner and not from the
  // doll's frame.
  Canvas c(44, 36);
  Shape card = Minus(Rect(3, 5, 40, 33), Poly({{31, 34}, {41, 34}, {41, 24}}));
  Style paper{RPaper};
  paper.round = 3;
  paper.outline = 0.9f;
  Paint(c, card, paper);
  Paint(c, Poly({{31, 33}, {40, 24}, {31.5f, 25}}), Style{RPaper, 0.8f, 2, 0.1f});
  for (int k = 0; k < 4; ++k) {
    // The fourth line is shorter to keep clear of the folded corner: its last point is at x = 25.5
    // and the fold starts at 31.
    float y = 13 + 4.5f * k, len = k == 3 ? 18 : 29;
    std::vector<V2> w;
    for (float x = 8; x <= 8 + len; x += 2.5f) w.push_back({x, y + 0.9f * std::sin(x * 1.3f + k)});
    Paint(c, Line(w, 0.5f, 0.5f), Ink(RNib, 1));
  }
  Paint(c, Circle({21, 6}, 3), Style{RRibbon, 0.8f, 2});
  return Resolve(c);
}
