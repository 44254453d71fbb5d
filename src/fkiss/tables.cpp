// The engine's tables: made when a CNF with a script is counted, filled by
// the compiler, released before another CNF is loaded.
#include "fkiss/fkiss_internal.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/pc98.h"
#include "setdata/setdata.h"
#include "sound/sound.h"

namespace {
// Changes only the bytes A to Z, whatever the locale. Names are stored and looked up under this
// folded key, so "Door" and "DOOR" share one row.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}
}  // namespace

// Gives -1 only for a new number once the table is full; a known number still finds its row. Named
// alarms count towards the same MaxAlarms.
int32_t AlarmRowOfNumber(int32_t number) {
  auto found = AlarmByNumber.find(number);
  if (found != AlarmByNumber.end()) return found->second;
  if (AlarmTable.size() >= MaxAlarms) return -1;
  AlarmTable.push_back({false, number, {}, 0, false, 0, 0});
  return AlarmByNumber[number] = int32_t(AlarmTable.size() - 1);
}

int32_t AlarmRowOfNumberIfAny(int32_t number) {
  auto found = AlarmByNumber.find(number);
  return found == AlarmByNumber.end() ? -1 : found->second;
}

int32_t AlarmRowOfName(const std::string& name, bool create) {
  std::string key = Lower(name);
  auto found = AlarmByName.find(key);
  if (found != AlarmByName.end()) return found->second;
  if (!create || AlarmTable.size() >= MaxAlarms) return -1;
  // The row keeps the spelling first seen. The running count orders named alarms that fall due at
  // the same moment, after the numbered ones.
  AlarmTable.push_back({true, 0, name, AlarmNameCount++, false, 0, 0});
  return AlarmByName[key] = int32_t(AlarmTable.size() - 1);
}

std::string AlarmText(int32_t row) {
  const AlarmRow& a = AlarmTable[size_t(row)];
  return a.isName ? a.name : std::to_string(a.number);
}

// Unlike alarms, labels have no upper limit here: -1 means only that the label is unknown and
// create is false.
int32_t LabelRowOfNumber(int32_t number, bool create) {
  auto found = LabelByNumber.find(number);
  if (found != LabelByNumber.end()) return found->second;
  if (!create) return -1;
  LabelTable.push_back({false, number, {}, -1});
  return LabelByNumber[number] = int32_t(LabelTable.size() - 1);
}

int32_t LabelRowOfName(const std::string& name, bool create) {
  std::string key = Lower(name);
  auto found = LabelByName.find(key);
  if (found != LabelByName.end()) return found->second;
  if (!create) return -1;
  LabelTable.push_back({true, 0, name, -1});
  return LabelByName[key] = int32_t(LabelTable.size() - 1);
}

// The span points into CelListCels rather than copying, so it must not be held while that storage
// changes. A list out of range gives an empty span, which callers can loop over.
CelSpan CelsOf(int32_t list) {
  if (list < 0 || size_t(list) >= CelListTable.size()) return {nullptr, 0};
  const CelList& l = CelListTable[size_t(list)];
  return {CelListCels.data() + l.start, l.count};
}

void BuildObjectRules() {
  SlotNumberTable.assign(ObjectCount, -1);
  // A slot that no number refers to keeps -1; if several numbers share a slot, the highest wins.
  if (ObjectIndex)
    for (int n = 0; n <= MaxObjectNumber; ++n)
      if (ObjectIndex[n] != NoObject && ObjectIndex[n] < ObjectCount) SlotNumberTable[ObjectIndex[n]] = n;
  ObjectCelTable.assign(ObjectCount, {});
  if (CelTable)
    for (int j = 1; j < CelCount; ++j)
      if (CelTable[j].object < ObjectCount) ObjectCelTable[CelTable[j].object].push_back(uint16_t(j));
  ObjectRuleTable.assign(ObjectCount, {});
  for (uint32_t r = 0; r < CollisionRuleTable.size(); ++r) {
    const CollisionRule& rule = CollisionRuleTable[r];
    for (int32_t list : {rule.targetA, rule.targetB}) {
      CelSpan span = CelsOf(list);
      for (uint32_t i = 0; i < span.count; ++i) {
        uint16_t slot = CelTable[span.cels[i]].object;
        if (slot >= ObjectCount) continue;
        std::vector<uint32_t>& rules = ObjectRuleTable[slot];
        // Rules come in ascending order, so looking at the last entry is enough to prevent
        // duplicates: if rule 5 has three cels in slot 2, slot 2 lists 5 once.
        if (rules.empty() || rules.back() != r) rules.push_back(r);
      }
    }
  }
}

void FkissInit() {
  ConsoleWrite(StdOut, "Using fkiss commands\n");
  ForgetScript();
  ForgetLevels();
  ScriptLoaded = true;
  WavEnabled = 0;
  // A failed SoundInit leaves WavEnabled at 0 and set-up carries on.
  if ((ModeFlags & ModeWavInternal) && SoundInit() == 0) WavEnabled = 1;
  RandomSeed(CalendarSeconds() & 0xFFFF);
  // Can be repeated: while the tick handler is still hooked, the saved vector is not overwritten
  // by the handler itself.
  InstallTickTimer();
}

void FkissRelease() {
  ForgetScript();
  SoundClose();
}
