// The engine's own tables: the compiled program, its handlers, variables,
// alarms, labels and collision rules, and the level bookkeeping. Shared by
// the files of src/fkiss and looked into by the tests.
#pragma once
#include <cstdint>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "fkiss/fkiss.h"
#include "platform/pc98.h"

// The definitions of every table and variable below, with the values they
// start from, are in fkiss_state.cpp.

extern uint8_t WavEnabled;  // FkissInit found the sound card: SOUND plays WAV files itself
extern uint32_t TickCount;  // milliseconds counted by the tick since AdvanceTimers took them

// ------------------------------------------------------------------ levels
enum FeatureLevel : uint8_t { L1,
                              L1b,
                              L2,
                              L21,
                              L3,
                              L4,
                              L5,
                              LUnknown };
const char* LevelName(FeatureLevel level);
extern FeatureLevel SupportedLevel;  // option FL lowers it
extern bool ScriptLoaded;            // FkissInit ran for this set

struct LevelUseRecord {
  uint32_t count;
  int32_t firstLine;
};
extern LevelUseRecord LevelUse[8];

struct UnsupportedRow {
  std::string keyword;
  FeatureLevel level;
  int32_t line;
  uint32_t uses;
};
extern std::vector<UnsupportedRow> UnsupportedTable;
extern std::unordered_map<std::string, size_t> UnsupportedIndex;  // keyword -> row

struct RuntimeMessageRow {
  std::string text;
  uint32_t repeats;
};
extern std::vector<RuntimeMessageRow> RuntimeMessageTable;
extern std::unordered_map<std::string, size_t> RuntimeMessageIndex;  // text -> row

// Counts a use; true when this use created a row of UnsupportedTable (its
// compile message is then printed; later uses only count).
bool NoteLevelUse(FeatureLevel level, int32_t line, const std::string& keyword,
                  bool accepted = false);
FeatureLevel RequiredLevel();
void RuntimeMessage(const std::string& text);
void ResetRuntimeMessages();  // ResetFkissState, and the tests between runs
// "%s(%d): %s\n" with the CNF name, as every complaint about a CNF line.
void ReportScriptError(int32_t line, const std::string& message);

// ---------------------------------------------------------------- keywords
enum FkissOp : uint8_t {
  OpNop,
  OpDebug,
  OpTimer,
  OpRandomTimer,
  OpShell,
  OpSound,
  OpMap,
  OpUnmap,
  OpAltMap,
  OpMove,
  OpChangeSet,
  OpChangeCol,
  OpTransparent,
  OpViewport,
  OpWindowSize,
  OpMoveTo,
  OpMoveByX,
  OpMoveByY,
  OpNotify,
  OpMusic,
  OpQuit,
  OpIfFixed,
  OpIfNotFixed,
  OpIfMapped,
  OpIfNotMapped,
  OpIfMoved,
  OpIfNotMoved,
  OpSetFix,
  OpMoveToRand,
  OpMoveRandX,
  OpMoveRandY,
  OpLet,
  OpAdd,
  OpSub,
  OpMul,
  OpDiv,
  OpMod,
  OpRandom,
  OpIfEqual,
  OpIfNotEqual,
  OpIfGreaterThan,
  OpIfLessThan,
  OpElse,
  OpEndif,
  OpGoto,
  OpGosub,
  OpGotoRandom,
  OpGosubRandom,
  OpExitEvent,
  OpLetObjectX,
  OpLetObjectY,
  OpLetFix,
  OpLetMapped,
  OpLetSet,
  OpLetPal,
  OpLetCatch,
  OpLetInside,
  OpLetCollide,
  OpLetMouseX,
  OpLetMouseY,
  OpLetTransparent,
  OpGhost,
  // Control operations the compiler adds.
  OpJumpIfNot,
  OpJump,
  OpEnd,
  OpCount
};

// Argument kinds of the keyword table.
enum ArgKind : uint8_t { ArgInt,
                         ArgStr,
                         ArgCels,
                         ArgObj,
                         ArgAlarm,
                         ArgLabel,
                         ArgTarget,
                         ArgAny };

struct KeywordRecord {
  const char* name;  // lower case
  bool isEvent;
  uint16_t code;  // event code, or the FkissOp of an action
  FeatureLevel level;
  uint8_t minArgs, maxArgs;
  ArgKind kinds[4];  // the last kind repeats for debug and notify
};
// Looks a keyword up in any letter case; nullptr when it is none of ours.
const KeywordRecord* FindKeyword(const std::string& lowerName);
// The level of a keyword of FKiSS 4 or 5 that we recognise and skip, and
// whether it is an event; LUnknown when it is not such a keyword.
FeatureLevel LaterLevelOf(const std::string& lowerName, bool& isEvent);
const char* KeywordOfEvent(uint16_t code);
const char* OpName(uint8_t op);

// ----------------------------------------------------------------- program
enum OperandKind : uint8_t {
  OperandNone,
  OperandImm,
  OperandVar,
  OperandStr,
  OperandCels,
  OperandVarCels,
  OperandObj,
  OperandVarObj,
  OperandAlarm,
  OperandAlarmVar,
  OperandLabel,
  OperandLabelVar,
  OperandTarget,
  OperandPendingName,  // an identifier at an alarm or label position, until resolved
};

struct Operand {
  OperandKind kind;
  int32_t value;  // number, variable, string, cel list, slot, alarm or label row
};

struct Instruction {
  uint8_t op;
  uint8_t count;  // operands
  uint8_t flags;  // InstructionByName and the like
  uint32_t line;
  uint32_t first;  // index of its first operand in OperandTable
};
enum : uint8_t { InstructionByName = 1 };  // letmapped written with a cel name

extern std::vector<Instruction> FkissProgram;
extern std::vector<Operand> OperandTable;
extern std::vector<std::string> StringTable;
struct CelList {
  uint32_t start, count;
};
extern std::vector<CelList> CelListTable;
extern std::vector<uint16_t> CelListCels;

struct VariableRow {
  std::string name;  // lower case
  int32_t value;
};
extern std::vector<VariableRow> VariableTable;

struct AlarmRow {
  bool isName;
  int32_t number;    // for numbered alarms
  std::string name;  // as written, for named ones
  uint32_t nameOrder;
  bool armed;
  int64_t due;
  uint64_t armOrder;
};
extern std::vector<AlarmRow> AlarmTable;
extern std::unordered_map<int32_t, int32_t> AlarmByNumber;    // number -> row
extern std::unordered_map<std::string, int32_t> AlarmByName;  // lower-case name -> row
extern uint32_t AlarmNameCount;
constexpr uint32_t MaxAlarms = 65536;
// The row of a numbered alarm, made on first use; -1 when the table is full.
int32_t AlarmRowOfNumber(int32_t number);
int32_t AlarmRowOfNumberIfAny(int32_t number);
int32_t AlarmRowOfName(const std::string& name, bool create);
std::string AlarmText(int32_t row);

struct LabelRow {
  bool isName;
  int32_t number;
  std::string name;
  int32_t handler;  // -1 until a label() header is compiled
};
extern std::vector<LabelRow> LabelTable;
extern std::unordered_map<int32_t, int32_t> LabelByNumber;
extern std::unordered_map<std::string, int32_t> LabelByName;
int32_t LabelRowOfNumber(int32_t number, bool create);
int32_t LabelRowOfName(const std::string& name, bool create);

struct Handler {
  uint32_t first;
  int32_t line;
};
extern std::vector<Handler> HandlerList;
extern std::unordered_map<uint64_t, std::vector<uint32_t>> HandlerTable;
inline uint64_t EventKey(uint16_t code, int32_t argument) {
  return (uint64_t(code) << 32) | uint32_t(argument);
}

struct CollisionRule {
  uint16_t kind;             // event code
  int32_t targetA, targetB;  // cel lists
  uint32_t handler;
  int32_t line;
  std::string text;  // the targets as written, for the trace
};
extern std::vector<CollisionRule> CollisionRuleTable;
// For each ObjectTable slot, the rules that involve it, in script order.
extern std::vector<std::vector<uint32_t>> ObjectRuleTable;
void BuildObjectRules();
// ObjectTable slot -> object number as on the cel lines; and the cels of each slot.
extern std::vector<int32_t> SlotNumberTable;
extern std::vector<std::vector<uint16_t>> ObjectCelTable;
int32_t ObjectNumberOf(uint16_t slot);

constexpr uint32_t MaxInstructions = 1048576;
constexpr uint64_t MaxDataBytes = 16u << 20;
extern uint64_t DataBytes;
extern bool AnyTransparentAction;

// ------------------------------------------------------------------ engine
constexpr int MaxCallFrames = 64;
constexpr int MaxEventNesting = 16;
extern bool AlarmBasePreset;  // AdvanceTimers set BaseTime for the chain it starts
bool InEndHandler();
constexpr uint32_t MaxChainInstructions = 1000000;
// A set or palette switch redraws the whole view and raises its own event:
// it counts as this many actions against the chain's budget, so that
// handlers that switch back and forth (each switch raising more switches)
// end after a few hundred redraws instead of keeping the window busy for
// minutes.
constexpr uint32_t SwitchActionCost = 4000;
extern int64_t FkissClock;
extern int64_t BaseTime;
extern uint64_t ArmCounter;
extern int EventDepth;
extern uint32_t ChainBudget;
extern bool ChainStopped;
extern int OverflowDepth;

// Forgets the compiled script and everything it left running: the tables,
// the alarm queue and the engine's frames (FkissInit, FkissRelease).
void ForgetScript();
// When set, the rectangles that events changed go to it instead of
// RedrawRect: tests that watch them set it (the screen shows them only
// widened and clipped by the compositor, and only over a set whose cels are
// in the store), and so does the fuzz target that draws nothing.
extern void (*RedrawWatcher)(int16_t x, int16_t y, int16_t width, int16_t height);

// The changed and vacated rectangles of each event that is running.
struct EventRect {
  int32_t left, top, right, bottom;
  bool touched;
};
struct EventFrame {
  uint16_t code;
  EventRect changed, vacated;
};
extern std::vector<EventFrame> EventFrames;
extern bool InEndEvent;

void ArmAlarm(int32_t row, int64_t delay);
void StopAlarm(int32_t row);
void RaiseAlarm(int32_t row);
void RunHandlerList(const std::vector<uint32_t>& handlers, uint16_t code, int32_t argument);
// Runs one handler through RaiseEvent's frame, as a collision rule does.
void RaiseHandler(uint16_t code, uint32_t handler, int32_t argument);
void ArmAlarmAt(int32_t row, int64_t due);
// PUPALO_TRACE=1 in a scripted run: events and sounds are written out.
bool Tracing();
void ExtendChangedByCel(uint16_t cel);
void ExtendChangedByObject(uint16_t slot);
void ExtendVacatedByObject(uint16_t slot);
// Moves the object to a scene position in the current set, with the
// collision evaluation that follows a move.
void MoveObjectTo(uint16_t slot, int32_t x, int32_t y);
void MoveObjectBy(uint16_t slot, int32_t dx, int32_t dy);
uint32_t RandomBelow(uint64_t n);
void ExecuteAction(const Instruction& instruction, const Operand* operands);
int32_t Remaining(uint16_t slot);
// The handlers of every cel of the object under that code, each once.
void RaiseObjectEvent(uint16_t code, uint16_t objectSlot);
// Milliseconds until the first armed alarm is due (0 when one is due but
// not yet served); MachineNoDeadline when none is armed or the script is off.
uint32_t NextTimerDeadline();

// The alarm queue: one entry per arming; an entry whose arming was replaced
// or stopped since is stale and skipped when it comes up.
struct QueueEntry {
  int64_t due;
  uint64_t armOrder;
  int32_t row;
};
struct AlarmLater {
  bool operator()(const QueueEntry& a, const QueueEntry& b) const;
};
using AlarmQueue = std::priority_queue<QueueEntry, std::vector<QueueEntry>, AlarmLater>;
extern AlarmQueue PendingAlarms;
extern InterruptHandler SavedTimerVector;  // vector 08h before the tick was hooked

// The cels of a cel list; an empty span for -1.
struct CelSpan {
  const uint16_t* cels;
  uint32_t count;
};
CelSpan CelsOf(int32_t list);

// ------------------------------------------------------------- collisions
bool BoxesOverlap(CelSpan a, CelSpan b);
bool PixelsOverlap(CelSpan a, CelSpan b);
