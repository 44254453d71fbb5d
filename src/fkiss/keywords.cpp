// The script's vocabulary: every event and action we know, its level and
// its arguments, and the keywords of later levels that are recognised only
// to be skipped.
#include <cstring>
#include <unordered_map>

#include "fkiss/fkiss_internal.h"

namespace {

// Turns a script word into the record that describes it, and turns codes back into words for
// messages. Words with a row in Keywords are found by FindKeyword, and words that are only
// recognised by LaterLevelOf. Both search a hash map that is built from the constant arrays on the
// first call and only read afterwards. The match is exact and the arrays hold lower case, so a
// caller has to lower the word first. The way back, in KeywordOfEvent and OpName, scans Keywords
// from the top, as a code has no index of its own.
constexpr ArgKind I = ArgInt, S = ArgStr, C = ArgCels, O = ArgObj, A = ArgAlarm, B = ArgLabel,
                  T = ArgTarget, Y = ArgAny;
// The largest value maxArgs can hold, used for the rows of debug and notify, which take an
// open-ended list.
constexpr uint8_t Many = 255;

// Each row reads name, event or action, code, level, fewest and most arguments, and argument
// kinds. Positions left out of the kinds are zero, which is ArgInt, so only the argument counts
// tell how many entries mean something: timer has 2, 2 and {A, I}, an alarm and then a number, and
// its last two entries are filler. Events and actions share one index, so a name may appear only
// once in the whole table; a second row would replace the first in FindKeyword.
const KeywordRecord Keywords[] = {
    // Events.
    {"initialize", true, EventInitialize, L1, 0, 0, {}},
    {"begin", true, EventBegin, L1, 0, 0, {}},
    {"end", true, EventEnd, L1, 0, 0, {}},
    {"alarm", true, EventAlarm, L1, 1, 1, {A}},
    {"set", true, EventSet, L1, 1, 1, {I}},
    {"col", true, EventCol, L1, 1, 1, {I}},
    {"press", true, EventPress, L1, 1, 1, {C}},
    {"release", true, EventRelease, L1, 1, 1, {C}},
    {"catch", true, EventCatch, L1, 1, 1, {C}},
    {"drop", true, EventDrop, L1, 1, 1, {C}},
    {"fixcatch", true, EventFixCatch, L1, 1, 1, {C}},
    {"fixdrop", true, EventFixDrop, L1, 1, 1, {C}},
    {"unfix", true, EventUnfix, L1, 1, 1, {C}},
    {"leftside", true, EventLeftSide, L1, 2, 2, {C, C}},
    {"rightside", true, EventRightSide, L1, 2, 2, {C, C}},
    {"upside", true, EventUpSide, L1, 2, 2, {C, C}},
    {"downside", true, EventDownSide, L1, 2, 2, {C, C}},
    {"in", true, EventIn, L2, 2, 2, {C, C}},
    {"out", true, EventOut, L2, 2, 2, {C, C}},
    {"stillin", true, EventStillIn, L2, 2, 2, {C, C}},
    {"stillout", true, EventStillOut, L2, 2, 2, {C, C}},
    {"collide", true, EventCollide, L2, 2, 2, {C, C}},
    {"apart", true, EventApart, L2, 2, 2, {C, C}},
    {"version", true, EventVersion, L2, 1, 1, {I}},
    {"never", true, EventNever, L1b, 0, 0, {}},
    {"overflow", true, EventOverflow, L3, 0, 0, {}},
    {"label", true, 0xFFFF, L3, 1, 1, {B}},
    // Actions.
    {"nop", false, OpNop, L1, 0, 0, {}},
    {"debug", false, OpDebug, L1, 1, Many, {Y}},
    {"timer", false, OpTimer, L1, 2, 2, {A, I}},
    {"randomtimer", false, OpRandomTimer, L1, 3, 3, {A, I, I}},
    {"shell", false, OpShell, L1, 1, 1, {S}},
    {"sound", false, OpSound, L1, 1, 1, {S}},
    {"map", false, OpMap, L1, 1, 1, {C}},
    {"unmap", false, OpUnmap, L1, 1, 1, {C}},
    {"altmap", false, OpAltMap, L1, 1, 1, {C}},
    {"move", false, OpMove, L1, 3, 3, {O, I, I}},
    {"changeset", false, OpChangeSet, L1, 1, 1, {I}},
    {"changecol", false, OpChangeCol, L1, 1, 1, {I}},
    {"transparent", false, OpTransparent, L1b, 2, 2, {C, I}},
    {"viewport", false, OpViewport, L1b, 2, 2, {I, I}},
    {"windowsize", false, OpWindowSize, L1b, 2, 2, {I, I}},
    {"moveto", false, OpMoveTo, L2, 3, 3, {O, I, I}},
    {"movebyx", false, OpMoveByX, L2, 3, 3, {O, O, I}},
    {"movebyy", false, OpMoveByY, L2, 3, 3, {O, O, I}},
    {"notify", false, OpNotify, L2, 1, Many, {Y}},
    {"music", false, OpMusic, L2, 1, 1, {S}},
    {"quit", false, OpQuit, L2, 0, 0, {}},
    {"iffixed", false, OpIfFixed, L21, 3, 3, {O, A, I}},
    {"ifnotfixed", false, OpIfNotFixed, L21, 3, 3, {O, A, I}},
    {"ifmapped", false, OpIfMapped, L21, 3, 3, {C, A, I}},
    {"ifnotmapped", false, OpIfNotMapped, L21, 3, 3, {C, A, I}},
    {"ifmoved", false, OpIfMoved, L21, 3, 3, {O, A, I}},
    {"ifnotmoved", false, OpIfNotMoved, L21, 3, 3, {O, A, I}},
    {"setfix", false, OpSetFix, L21, 2, 2, {O, I}},
    {"movetorand", false, OpMoveToRand, L21, 1, 1, {O}},
    {"moverandx", false, OpMoveRandX, L21, 3, 3, {O, I, I}},
    {"moverandy", false, OpMoveRandY, L21, 3, 3, {O, I, I}},
    {"let", false, OpLet, L3, 2, 2, {T, I}},
    {"add", false, OpAdd, L3, 3, 3, {T, I, I}},
    {"sub", false, OpSub, L3, 3, 3, {T, I, I}},
    {"mul", false, OpMul, L3, 3, 3, {T, I, I}},
    {"div", false, OpDiv, L3, 3, 3, {T, I, I}},
    {"mod", false, OpMod, L3, 3, 3, {T, I, I}},
    {"random", false, OpRandom, L3, 3, 3, {T, I, I}},
    {"ifequal", false, OpIfEqual, L3, 2, 2, {I, I}},
    {"ifnotequal", false, OpIfNotEqual, L3, 2, 2, {I, I}},
    {"ifgreaterthan", false, OpIfGreaterThan, L3, 2, 2, {I, I}},
    {"iflessthan", false, OpIfLessThan, L3, 2, 2, {I, I}},
    {"else", false, OpElse, L3, 0, 0, {}},
    {"endif", false, OpEndif, L3, 0, 0, {}},
    {"goto", false, OpGoto, L3, 1, 1, {B}},
    {"gosub", false, OpGosub, L3, 1, 1, {B}},
    {"gotorandom", false, OpGotoRandom, L3, 3, 3, {I, B, B}},
    {"gosubrandom", false, OpGosubRandom, L3, 3, 3, {I, B, B}},
    {"exitevent", false, OpExitEvent, L3, 0, 0, {}},
    {"letobjectx", false, OpLetObjectX, L3, 2, 2, {T, O}},
    {"letobjecty", false, OpLetObjectY, L3, 2, 2, {T, O}},
    {"letfix", false, OpLetFix, L3, 2, 2, {T, O}},
    {"letmapped", false, OpLetMapped, L3, 2, 2, {T, C}},
    {"letset", false, OpLetSet, L3, 1, 1, {T}},
    {"letpal", false, OpLetPal, L3, 1, 1, {T}},
    {"letcatch", false, OpLetCatch, L3, 1, 1, {T}},
    {"letinside", false, OpLetInside, L3, 3, 3, {T, C, C}},
    {"letcollide", false, OpLetCollide, L3, 3, 3, {T, C, C}},
    {"letmousex", false, OpLetMouseX, L3, 1, 1, {T}},
    {"letmousey", false, OpLetMouseY, L3, 1, 1, {T}},
    {"lettransparent", false, OpLetTransparent, L3, 2, 2, {T, C}},
    {"ghost", false, OpGhost, L3, 2, 2, {C, I}},
};

// None of the words in these four lists has a row in Keywords, so FindKeyword returns nullptr for
// them. Events and actions are kept apart because the list a word stands in decides the isEvent
// that LaterLevelOf reports.
const char* const Level4Events[] = {"keypress", "keyrelease", "mousein", "mouseout", "detached"};
const char* const Level5Events[] = {"keytype", "mediastart", "mediastop"};
const char* const Level4Actions[] = {
    "attach", "detach", "glue", "letparent", "letchild", "letsibling", "setframe", "letframe",
    "restrictx", "restricty", "letinitx", "letinity", "letwidth", "letheight", "setkcf",
    "letkcf", "lettimer", "letkey", "letkeymap", "repeat", "exitloop", "elseifequal",
    "elseifnotequal", "elseifgreaterthan", "elseiflessthan", "loadvalue", "savevalue",
    "deletevalue"};
// LaterIndex loads this list last, so a word that also stood in an earlier list would be reported
// as an action of level 5.
const char* const Level5Actions[] = {
    "animate", "concat", "substr", "strlen", "indexof", "replacestr", "letkeychar",
    "letkeystring", "letkeycode", "letkeymodifier", "while", "endwhile", "for", "next",
    "confirm", "showstatus", "additem", "removeitem", "removeall", "gettext", "settext",
    "getselected", "setselected", "getselectedvalue", "setselectedindex", "paint", "math",
    "sqrt", "viewer", "mediaplayer"};

// What is kept of a word that is only recognised: enough to name its level and tell an event from
// an action, with no code or argument kinds.
struct LaterKeyword {
  FeatureLevel level;
  bool isEvent;
};

// The lambda runs once, on the first call. The map is never deleted, so references to it stay good
// until the program ends, even while other static objects are being destroyed.
const std::unordered_map<std::string, const KeywordRecord*>& KeywordIndex() {
  static const auto* index = [] {
    auto* map = new std::unordered_map<std::string, const KeywordRecord*>;
    // The loop variable has to be a reference: the map keeps the address of the row inside
    // Keywords, and the address of a copy would dangle after each pass.
    for (const KeywordRecord& k : Keywords) (*map)[k.name] = &k;
    return map;
  }();
  return *index;
}

const std::unordered_map<std::string, LaterKeyword>& LaterIndex() {
  // Built once and kept for the whole run, in the same way as KeywordIndex.
  static const auto* index = [] {
    auto* map = new std::unordered_map<std::string, LaterKeyword>;
    for (const char* k : Level4Events) (*map)[k] = {L4, true};
    for (const char* k : Level5Events) (*map)[k] = {L5, true};
    for (const char* k : Level4Actions) (*map)[k] = {L4, false};
    for (const char* k : Level5Actions) (*map)[k] = {L5, false};
    return map;
  }();
  return *index;
}

}  // namespace

// The record belongs to the constant table, so the pointer stays valid and must not be freed. A
// word is found whatever SupportedLevel is; comparing the levels is left to the caller, as
// ScanLine does.
const KeywordRecord* FindKeyword(const std::string& lowerName) {
  auto found = KeywordIndex().find(lowerName);
  return found == KeywordIndex().end() ? nullptr : found->second;
}

// Sets isEvent on both paths, so the caller need not initialise it. For example, "keytype" gives
// L5 and true, "while" gives L5 and false, and "timer", which has a row in Keywords, gives
// LUnknown and false.
FeatureLevel LaterLevelOf(const std::string& lowerName, bool& isEvent) {
  auto found = LaterIndex().find(lowerName);
  if (found == LaterIndex().end()) {
    isEvent = false;
    return LUnknown;
  }
  isEvent = found->second.isEvent;
  return found->second.level;
}

// Falls back to the plain word "event" for a code without a row, so the result is never null and
// can go straight into a message.
const char* KeywordOfEvent(uint16_t code) {
  for (const KeywordRecord& k : Keywords)
    if (k.isEvent && k.code == code) return k.name;
  return "event";
}

// The names stand in the order of FeatureLevel, so the two must change together: L21 has the value
// 3 and picks "2.1". The index is not checked, so the argument has to be one of the enumerators.
const char* LevelName(FeatureLevel level) {
  static const char* const names[] = {"1", "1b", "2", "2.1", "3", "4", "5", "unknown"};
  return names[level];
}

const char* OpName(uint8_t op) {
  // Event codes and action codes are separate numberings held in the same field, so without the
  // isEvent test an event with an equal number could be returned.
  for (const KeywordRecord& k : Keywords)
    if (!k.isEvent && k.code == op) return k.name;
  // These operations are added by the compiler and cannot be written in a script, so they have no
  // row above and get their names here.
  switch (op) {
    case OpJumpIfNot: return "jumpifnot";
    case OpJump: return "jump";
    case OpEnd: return "end";
    default: return "?";
  }
}
