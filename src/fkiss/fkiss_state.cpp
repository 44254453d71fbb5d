// Everything the engine keeps between calls, in one place, and the values a
// run starts from. Loading another set forgets the script (ForgetScript) and
// the level counts (ForgetLevels); the rest lasts for the whole run.
#include "fkiss/compiler.h"
#include "fkiss/fkiss_internal.h"

// ------------------------------------------------------------------ levels
FeatureLevel SupportedLevel;
bool ScriptLoaded;
LevelUseRecord LevelUse[8];
std::vector<UnsupportedRow> UnsupportedTable;
std::unordered_map<std::string, size_t> UnsupportedIndex;
std::vector<RuntimeMessageRow> RuntimeMessageTable;
std::unordered_map<std::string, size_t> RuntimeMessageIndex;

// ------------------------------------------------------- the compiled script
CompileState Compiling;
std::vector<Instruction> FkissProgram;
std::vector<Operand> OperandTable;
std::vector<std::string> StringTable;
std::vector<CelList> CelListTable;
std::vector<uint16_t> CelListCels;
std::vector<VariableRow> VariableTable;
std::vector<AlarmRow> AlarmTable;
std::unordered_map<int32_t, int32_t> AlarmByNumber;
std::unordered_map<std::string, int32_t> AlarmByName;
uint32_t AlarmNameCount;
std::vector<LabelRow> LabelTable;
std::unordered_map<int32_t, int32_t> LabelByNumber;
std::unordered_map<std::string, int32_t> LabelByName;
std::vector<Handler> HandlerList;
std::unordered_map<uint64_t, std::vector<uint32_t>> HandlerTable;
std::vector<CollisionRule> CollisionRuleTable;
std::vector<std::vector<uint32_t>> ObjectRuleTable;
std::vector<int32_t> SlotNumberTable;
std::vector<std::vector<uint16_t>> ObjectCelTable;
uint64_t DataBytes;
bool AnyTransparentAction;

// ------------------------------------------------------------------ engine
int64_t FkissClock;
int64_t BaseTime;
uint64_t ArmCounter;
int EventDepth;
uint32_t ChainBudget;
bool ChainStopped;
int OverflowDepth;
bool AlarmBasePreset;
std::vector<EventFrame> EventFrames;
bool InEndEvent;
AlarmQueue PendingAlarms;
uint32_t TickCount;
InterruptHandler SavedTimerVector;
uint8_t WavEnabled;
void (*RedrawWatcher)(int16_t x, int16_t y, int16_t width, int16_t height);

// ---------------------------------------------------- state shared with the drag
uint16_t HeldObject;
bool DragStartedFree;
bool DropRequested;
bool DragFixChanged;
bool InInitialize;
bool QuitRequested;
CollisionSnapshot* DragSnapshot;

void ForgetScript() {
  FkissProgram = {};
  OperandTable = {};
  StringTable = {};
  CelListTable = {};
  CelListCels = {};
  VariableTable = {};
  AlarmTable = {};
  AlarmByNumber = {};
  AlarmByName = {};
  AlarmNameCount = 0;
  LabelTable = {};
  LabelByNumber = {};
  LabelByName = {};
  HandlerList = {};
  HandlerTable = {};
  CollisionRuleTable = {};
  ObjectRuleTable = {};
  SlotNumberTable = {};
  ObjectCelTable = {};
  DataBytes = 0;
  AnyTransparentAction = false;
  PendingAlarms = {};
  FkissClock = 0;
  BaseTime = 0;
  ArmCounter = 0;
  EventDepth = 0;
  ChainBudget = 0;
  ChainStopped = false;
  OverflowDepth = 0;
  AlarmBasePreset = false;
  EventFrames.clear();
  InEndEvent = false;
  TickCount = 0;
  HeldObject = NoHeldObject;
  DragStartedFree = DropRequested = DragFixChanged = false;
  InInitialize = false;
  QuitRequested = false;
}

void ForgetLevels() {
  for (LevelUseRecord& u : LevelUse) u = {0, 0};
  UnsupportedTable.clear();
  UnsupportedIndex.clear();
  ScriptLoaded = false;
}

void ResetRuntimeMessages() {
  RuntimeMessageTable.clear();
  RuntimeMessageIndex.clear();
}

// The tick is not hooked when a run starts (the machine starts with its
// own vectors), so no saved vector stays to be put back.
void ResetFkissState() {
  ForgetScript();
  ForgetLevels();
  ResetRuntimeMessages();
  Compiling = CompileState();
  SupportedLevel = L3;
  WavEnabled = 0;
  SavedTimerVector = nullptr;
  DragSnapshot = nullptr;
  RedrawWatcher = nullptr;
}
