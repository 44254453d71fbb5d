// Collision rules: whether two targets' boxes or opaque pixels overlap, the
// states of the rules around a move, and the events of those that fire.
#include <algorithm>

#include "display/display.h"
#include "fkiss/fkiss_internal.h"
#include "setdata/setdata.h"

// Belongs to whoever called SnapshotCollisions, who must hand it to FreeSnapshot.
struct CollisionSnapshot {
  uint16_t object;
  std::vector<std::pair<uint32_t, bool>> states;  // rule, overlapping before
};

namespace {

struct Box {
  int32_t left, top, right, bottom;
};

bool Shown(uint16_t cel) { return CelTable[cel].sets >> CurrentSet & 1; }

// Right and bottom are the last pixels inside, so left 10 with width 5 gives right 14. A width or
// height of 0 would produce an inverted box, which is why TargetBox skips such cels.
Box CelBox(uint16_t cel) {
  const CelRecord& c = CelTable[cel];
  const ObjectRecord& o = ObjectTable[c.object];
  int32_t left = o.x[CurrentSet] + c.xOffset, top = o.y[CurrentSet] + c.yOffset;
  return {left, top, left + c.width - 1, top + c.height - 1};
}

// Edges are inclusive: 0 to 9 overlaps 9 to 12 but not 10 to 12.
bool Overlap(const Box& a, const Box& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The smallest box around the target's shown cels; false when none is shown.
bool TargetBox(CelSpan cels, Box& box) {
  bool any = false;
  for (uint32_t i = 0; i < cels.count; ++i) {
    uint16_t cel = cels.cels[i];
    if (!Shown(cel) || CelTable[cel].width == 0 || CelTable[cel].height == 0) continue;
    Box b = CelBox(cel);
    if (!any) box = b;
    else box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
                std::max(box.bottom, b.bottom)};
    any = true;
  }
  return any;
}

bool CelPixelsOverlap(uint16_t a, uint16_t b) {
  Box ba = CelBox(a), bb = CelBox(b);
  if (!Overlap(ba, bb)) return false;
  // Just the area common to both boxes is scanned, and each point is converted to the cel's own
  // coordinates before its pixel is tested.
  int32_t left = std::max(ba.left, bb.left), right = std::min(ba.right, bb.right);
  int32_t top = std::max(ba.top, bb.top), bottom = std::min(ba.bottom, bb.bottom);
  for (int32_t y = top; y <= bottom; ++y)
    for (int32_t x = left; x <= right; ++x)
      if (OpaqueAt(a, x - ba.left, y - ba.top) && OpaqueAt(b, x - bb.left, y - bb.top))
        return true;
  return false;
}

bool RuleState(const CollisionRule& rule) {
  CelSpan a = CelsOf(rule.targetA), b = CelsOf(rule.targetB);
  if (rule.kind == EventCollide || rule.kind == EventApart) return PixelsOverlap(a, b);
  return BoxesOverlap(a, b);
}

// Collide, apart, in and out need a change between the two states. The two still kinds look at the
// later state alone, so they can fire on every evaluated move.
bool Fires(uint16_t kind, bool before, bool after) {
  switch (kind) {
    case EventCollide:
    case EventIn: return !before && after;
    case EventApart:
    case EventOut: return before && !after;
    case EventStillIn: return after;
    case EventStillOut: return !after;
    default: return false;
  }
}

// Events are raised in this order of kinds, and within one kind in the order of the snapshot's
// rules.
constexpr uint16_t KindOrder[] = {EventCollide, EventApart, EventIn, EventStillIn, EventOut,
                                  EventStillOut};

}  // namespace

bool BoxesOverlap(CelSpan a, CelSpan b) {
  Box ba, bb;
  return TargetBox(a, ba) && TargetBox(b, bb) && Overlap(ba, bb);
}

// The box test comes first because it can rule out a pixel scan cheaply. A cel belonging to both
// targets is not compared with itself, as it would overlap wherever it is opaque.
bool PixelsOverlap(CelSpan a, CelSpan b) {
  Box ba, bb;
  if (!TargetBox(a, ba) || !TargetBox(b, bb) || !Overlap(ba, bb)) return false;
  for (uint32_t i = 0; i < a.count; ++i) {
    uint16_t ca = a.cels[i];
    if (!Shown(ca)) continue;
    for (uint32_t j = 0; j < b.count; ++j) {
      uint16_t cb = b.cels[j];
      if (cb == ca || !Shown(cb)) continue;
      if (CelPixelsOverlap(ca, cb)) return true;
    }
  }
  return false;
}

CollisionSnapshot* SnapshotCollisions(uint16_t slot) {
  // Null means there is nothing to compare, and EvaluateCollisions accepts it. Objects without
  // rules thus avoid the cost of testing on each move.
  if (!(ModeFlags & ModeFkiss) || slot >= ObjectRuleTable.size() || ObjectRuleTable[slot].empty())
    return nullptr;
  auto* snapshot = new CollisionSnapshot{slot, {}};
  for (uint32_t r : ObjectRuleTable[slot])
    snapshot->states.push_back({r, RuleState(CollisionRuleTable[r])});
  return snapshot;
}

void FreeSnapshot(CollisionSnapshot* snapshot) { delete snapshot; }

void EvaluateCollisions(uint16_t slot, CollisionSnapshot* snapshot) {
  if (!snapshot || snapshot->object != slot || !(ModeFlags & ModeFkiss) || InInitialize) return;
  std::vector<std::pair<uint32_t, bool>> after;
  std::vector<uint32_t> firing;
  // Every rule is tested before the first handler is raised, so nothing a handler does can change
  // which rules fire for this move.
  for (auto& [r, before] : snapshot->states) {
    bool now = RuleState(CollisionRuleTable[r]);
    after.push_back({r, now});
    if (Fires(CollisionRuleTable[r].kind, before, now)) firing.push_back(r);
  }
  // A drag in progress keeps its own snapshot: what this evaluation saw
  // becomes its before state, so no change is reported twice.
  if (DragSnapshot && DragSnapshot != snapshot)
    for (auto& [r, state] : DragSnapshot->states)
      for (const auto& [evaluated, now] : after)
        if (evaluated == r) state = now;
  for (uint16_t kind : KindOrder)
    for (uint32_t r : firing)
      if (CollisionRuleTable[r].kind == kind) RaiseHandler(kind, CollisionRuleTable[r].handler, r);
}
