// The FKiSS event engine: what the other subsystems call.
#pragma once
#include <cstdint>
#include <string>

enum FkissEvent : uint16_t {
  EventInitialize = 0x000, EventBegin = 0x001, EventEnd = 0x002, EventAlarm = 0x003,
  EventSet = 0x102, EventCol = 0x10C,
  EventPress = 0x117, EventRelease = 0x118, EventCatch = 0x119, EventDrop = 0x11A,
  EventFixCatch = 0x11B, EventFixDrop = 0x11C, EventUnfix = 0x11D,
};

extern uint8_t WavEnabled;
extern uint16_t TickCount;

void FkissInit();
struct DosFile;
void ParseEventScript(DosFile* file);
void FkissRelease();

void RaiseEvent(uint16_t code, uint16_t argument);
// Serves the timers that are due, then tells the machine when the next one
// is (NextTimerDeadline), so that an idle wait sleeps until then.
void AdvanceTimers();
// Milliseconds until the first armed timer is due; MachineNoDeadline when
// none is armed or the script is off.
uint32_t NextTimerDeadline();
void InstallTickTimer();
void StartTickTimer();
void RemoveTickTimer();
void ClearTicks();

// ------------------------------------------------------------------------
// The engine's own state, declared here so that the tests can look inside.

// One keyword of the script: events are rows 0 to 18, actions rows 19 to 30
// (an action's code is its row), row 31 is the end-of-list code.
struct FkissKeyword {
  const char* name;
  uint16_t code;
  uint8_t argumentCount;
  uint8_t kinds[4];
};
constexpr int FkissKeywordCount = 32;
constexpr int FirstActionRow = 19;
constexpr int LastActionRow = 30;
extern const FkissKeyword FkissKeywordTable[FkissKeywordCount];

// Argument kinds of FkissKeywordTable.
enum : uint8_t {
  ArgTimer = 1, ArgCels = 2, ArgSet = 3, ArgPalette = 4, ArgText = 5,
  ArgFileName = 6, ArgNumber = 7, ArgObject = 8, ArgCelSets = 9,
};

// Action codes as compiled into MacroSpace.
enum : uint8_t {
  ActionNop = 0x13, ActionDebug, ActionTimer, ActionRandomTimer, ActionShell, ActionSound,
  ActionMap, ActionUnmap, ActionAltMap, ActionMove, ActionChangeSet, ActionChangeCol,
  EndOfList = 0x1F,
};

constexpr int MacroSpaceBytes = 16384;
extern uint8_t* MacroSpace;          // compiled action lists, each ending in EndOfList
extern uint16_t MacroSpaceCount;     // bytes in use
extern uint16_t* EventSlotTable;     // EventSlotCount MacroSpace offsets; 0 = empty list
extern uint16_t EventSlotCount;      // 279 + 13 x CelCount at FkissInit
constexpr uint16_t PerCelEventBase = 0x117;

constexpr int TimerCount = 255;
constexpr int16_t TimerIdle = int16_t(0x8000);
extern int16_t TimerTable[TimerCount];
extern uint16_t HighestTimer;       // highest timer, set or palette number in the script

// The arguments of one keyword as the scanner collects them.
struct ArgumentRecord {
  uint8_t bytes[256];
  int length;
};
constexpr int MaxReferenceCels = 64;
// Reads the reference at position (advancing past it) and writes the matching
// CelTable indexes in ascending order; returns how many (at most 64).
int ResolveReference(const ArgumentRecord& record, int& position, uint16_t* cels);

// How deeply CHANGESET and CHANGECOL may re-enter RaiseEvent.
constexpr int MaxEventNesting = 16;

// The operations of other subsystems that actions reach, called through this
// record so that a test can watch them; it holds the real ones otherwise.
struct FkissServiceRecord {
  void (*redrawRect)(int16_t x, int16_t y, int16_t width, int16_t height);
  void (*switchSet)(int set);
  void (*switchPalette)(int group);
  int (*runCommand)(const std::string& directory, const std::string& commandLine,
                    int keepScreen, int changeDirectory, int showError);
  void (*playWav)(const std::string& name);
  bool (*isWavName)(const std::string& name);
};
extern FkissServiceRecord FkissServices;
extern const FkissServiceRecord FkissDefaultServices;
