// Which FKiSS level a set needs, measured from what its script uses, what of
// it we skip, and the run-time messages that are printed once each.
#include <cctype>

#include "fkiss/fkiss_internal.h"
#include "platform/console.h"
#include "setdata/setdata.h"

// Counts what a set uses in two places: LevelUse has a total for each level, from which
// RequiredLevel is worked out, and UnsupportedTable has a row for each skipped keyword, from which
// the closing report is printed. NoteLevelUse feeds both and compares with SupportedLevel at the
// moment of the call, so SetSupportedLevel has to run before the script is read. It accepts only
// the exact texts in its table, and any other text returns false and leaves the level as it was.
// Run-time messages follow the same pattern, a table plus an index from text to row.
bool SetSupportedLevel(const std::string& text) {
  static const struct {
    const char* name;
    FeatureLevel level;
  } levels[] = {{"1", L1}, {"1b", L1b}, {"1B", L1b}, {"2", L2}, {"2.1", L21}, {"3", L3}};
  for (const auto& l : levels)
    if (text == l.name) {
      SupportedLevel = l.level;
      return true;
    }
  return false;
}

// The result is not the level's own number: level 2.1 gives 3 and level 3 gives 4. Levels 1 and 1b
// give -1.
int HighestVersionEvent() {
  switch (SupportedLevel) {
    case L2: return 2;
    case L21: return 3;
    case L3: return 4;
    default: return -1;
  }
}

bool NoteLevelUse(FeatureLevel level, int32_t line, const std::string& keyword, bool accepted) {
  LevelUseRecord& use = LevelUse[level];
  // Counted before the support test, so skipped and accepted uses also raise RequiredLevel. Only
  // the first use sets the line.
  if (use.count++ == 0) use.firstLine = line;
  if (accepted || (level <= SupportedLevel && level != LUnknown)) return false;
  auto found = UnsupportedIndex.find(keyword);
  if (found != UnsupportedIndex.end()) {
    ++UnsupportedTable[found->second].uses;
    return false;
  }
  // The size is taken before the push, when it equals the position the new row will get.
  UnsupportedIndex[keyword] = UnsupportedTable.size();
  UnsupportedTable.push_back({keyword, level, line, 1});
  return true;
}

void NoteTagUse(const std::string& tag, int32_t line) {
  std::string word = tag;
  for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The accepted tags count towards level 4 but never get a row as skipped. Every "!" tag shares
  // the one row "cel group tag".
  if (word == "%t") NoteLevelUse(L21, line, word, false);
  else if (word == "%g") NoteLevelUse(L3, line, word, false);
  else if (word == "%u" || word == "%x" || word == "%y") NoteLevelUse(L4, line, word, true);
  else if (word == "!") NoteLevelUse(L4, line, "cel group tag", false);
  else if (word == "%size" || word == "%offset" || word == "%attributes")
    NoteLevelUse(L5, line, word, false);
  else NoteLevelUse(LUnknown, line, word, false);
}

FeatureLevel RequiredLevel() {
  FeatureLevel highest = L1;
  // Stops at L5 so that unknown words, which sort above it, cannot decide the level. With no uses
  // at all the answer is L1.
  for (int l = L1; l <= L5; ++l)
    if (LevelUse[l].count) highest = FeatureLevel(l);
  return highest;
}

void ReportScriptError(int32_t line, const std::string& message) {
  ConsolePrintf(StdErr, "%s(%d): %s\n", CnfName.c_str(), int(line), message.c_str());
}

void ReportFkissLevel() {
  if (ScriptLoaded) ConsolePrintf(StdOut, "FKiSS level : %s\n", LevelName(RequiredLevel()));
}

void ReportSkippedFeatures() {
  if (UnsupportedTable.empty()) return;
  FeatureLevel highest = L1;
  // Unknown rows stay out of the maximum, as LUnknown would otherwise hide the real level.
  bool onlyUnknown = true;
  for (const UnsupportedRow& row : UnsupportedTable)
    if (row.level != LUnknown) {
      onlyUnknown = false;
      if (row.level > highest) highest = row.level;
    }
  ConsolePrintf(StdErr,
                "This set uses FKiSS %s features that Pupaloo does not support; they are skipped:\n",
                onlyUnknown ? "unknown" : LevelName(highest));
  for (const UnsupportedRow& row : UnsupportedTable) {
    if (row.level == LUnknown)
      ConsolePrintf(StdErr, "  %s (unknown, line %d, %d uses)\n", row.keyword.c_str(),
                    int(row.line), int(row.uses));
    else
      ConsolePrintf(StdErr, "  %s (FKiSS %s, line %d, %d uses)\n", row.keyword.c_str(),
                    LevelName(row.level), int(row.line), int(row.uses));
  }
}

void RuntimeMessage(const std::string& text) {
  auto found = RuntimeMessageIndex.find(text);
  if (found != RuntimeMessageIndex.end()) {
    ++RuntimeMessageTable[found->second].repeats;
    return;
  }
  RuntimeMessageIndex[text] = RuntimeMessageTable.size();
  // The first occurrence is printed at once, so repeats counts only the later ones: three equal
  // messages leave 2.
  RuntimeMessageTable.push_back({text, 0});
  ConsolePrintf(StdErr, "FKiSS: %s\n", text.c_str());
}

void ReportRuntimeMessages() {
  for (const RuntimeMessageRow& row : RuntimeMessageTable)
    if (row.repeats)
      ConsolePrintf(StdErr, "FKiSS: %s (%d more times)\n", row.text.c_str(), int(row.repeats));
  // After this a text seen before counts as new and is printed in full again.
  ResetRuntimeMessages();
}
