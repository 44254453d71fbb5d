// The FKiSS event engine: what the other subsystems call.
#pragma once
#include <cstdint>
#include <string>

#include "setdata/setdata.h"

enum FkissEvent : uint16_t {
  EventInitialize = 0x000,
  EventBegin = 0x001,
  EventEnd = 0x002,
  EventAlarm = 0x003,
  EventSet = 0x102,
  EventCol = 0x10C,
  EventPress = 0x117,
  EventRelease = 0x118,
  EventCatch = 0x119,
  EventDrop = 0x11A,
  EventFixCatch = 0x11B,
  EventFixDrop = 0x11C,
  EventUnfix = 0x11D,
  EventLeftSide = 0x11E,
  EventRightSide = 0x11F,
  EventUpSide = 0x120,
  EventDownSide = 0x121,
  EventIn = 0x122,
  EventOut = 0x123,
  EventStillIn = 0x124,
  EventStillOut = 0x125,
  EventCollide = 0x126,
  EventApart = 0x127,
  EventVersion = 0x128,
  EventNever = 0x129,
  EventOverflow = 0x12A,
};

// The start of a run (the main sequence): every table, level count, alarm
// and run-time message of the engine back to where a program starts.
void ResetFkissState();

// Called by the CNF reader: after the counting pass, after the parse pass,
// and before another CNF is loaded.
void FkissInit();
struct DosFile;
void ParseEventScript(DosFile* file);
void FkissRelease();

// The screen's depth choice: a transparent() action is in the compiled
// script, whether it ever runs or not, so the set is shown in true colour.
extern bool AnyTransparentAction;

// The options reader, for option FL<n>: "1", "1b", "2", "2.1" or "3" (any
// case); false for another.
bool SetSupportedLevel(const std::string& level);

// After the parse pass, before the statistics (the main sequence's level
// report): the level the set needs, on standard output, and what of it is
// skipped, on the error stream.
void ReportFkissLevel();
void ReportSkippedFeatures();
// The CNF reader, for each tag of a cel line's tag area and each ";!"
// continuation line: counts the level the tag belongs to. `tag` is the
// token's word with its "%" ("%t", "%size") or "!" for a cel group.
void NoteTagUse(const std::string& tag, int32_t line);
// The counting pass of a set without an event script: nothing of the last
// set's levels stays.
void ForgetLevels();
// The main sequence at exit: run-time messages that were repeated, with
// their counts.
void ReportRuntimeMessages();

// The main loop, the drag and the panel, when the event happens: runs every
// handler of the event, in script order. An ALARM argument is the alarm's
// number; a per-cel event's is the CelTable index.
void RaiseEvent(uint16_t code, int32_t argument);
// The main loop at start-up: the VERSION events a viewer of the supported
// level raises.
int HighestVersionEvent();

// The main loop and the drag, each turn: serves the alarms that are due,
// then tells the machine when the next one is, so that an idle wait sleeps
// until then.
void AdvanceTimers();
// The 1 ms tick on the system timer. Around a child program (the command
// runner) and the menus it is removed and put back; at exit it is removed.
void InstallTickTimer();
void StartTickTimer();
void RemoveTickTimer();
// Modal windows, when they close: the time they were open does not count.
void ClearTicks();

// The main loop, before a modal window or a child program takes the screen:
// draws what the running events have changed so far.
void FlushRedraw();

// Collisions around a move of the object: the rules' states before it, and
// the events of the rules that fire after it (the drag's end calls both).
struct CollisionSnapshot;
CollisionSnapshot* SnapshotCollisions(uint16_t objectSlot);
void EvaluateCollisions(uint16_t objectSlot, CollisionSnapshot* snapshot);
void FreeSnapshot(CollisionSnapshot* snapshot);
// The snapshot of the running drag, which evaluations meanwhile keep current.
extern CollisionSnapshot* DragSnapshot;

// ---------------------------------------------------- state shared with the drag
// The drag sets and reads these; the main loop, the panel and scrolling ask
// whether INITIALIZE is running (they draw nothing then) and the main loop
// whether quit() ran.
constexpr uint16_t NoHeldObject = 0xFFFF;
extern uint16_t HeldObject;   // ObjectTable slot being dragged
extern bool DragStartedFree;  // the held object was not fixed when picked up
extern bool DropRequested;    // setfix asked the running drag to end
extern bool DragFixChanged;   // setfix changed the held object's fix meanwhile
extern bool InInitialize;
extern bool QuitRequested;  // quit(): the main loop ends after the command
