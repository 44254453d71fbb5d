// Saving: the objects' positions and the sets' palette groups go back into
// the CNF. Every line but the old set blocks is kept; the blocks are written
// afresh in the form the reader takes, and the previous contents are kept
// under a second name.
//
// A save must never leave the CNF missing or half written, whatever the disk
// does: every new file is first written in full beside its final name,
// committed and checked, and only then put in place with one rename. The
// previous contents reach the second name the same way, as a copy, so the
// CNF's own name holds a complete file at every instant.
//
// Nor may a save write anywhere but where the user expects: the new files
// are made under names of their own that did not exist (a link planted at a
// temporary name is never written through), a CNF that is a link is saved
// into the file it points to and stays a link, and a CNF the user may not
// write is not saved at all.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "setdata/setdata_internal.h"
#include "startup/startup.h"

namespace {

constexpr size_t BlockLineLimit = 70;
// One file written in full under a temporary name, waiting to be renamed.
struct StagedFile {
  DosStagedFile temporary;
  std::string target;
};

// A whole line of a text file, its line feed included, however long: the
// head and the tail are kept as they stand, not cut where the reader would
// cut them. False at the end of the file.
bool ReadWholeLine(DosFile* file, std::string& line) {
  line.clear();
  char piece[256];
  for (;;) {
    int n = DosReadLine(file, piece, sizeof piece);
    if (n <= 0) return !line.empty();
    line.append(piece, size_t(n));
    if (piece[n - 1] == '\n') return true;
  }
}

// A continuation line of an old set block: a blank first, then an entry.
bool IsOldBlockContinuation(const std::string& line) {
  if (line.empty() || !IsBlank(static_cast<unsigned char>(line[0]))) return false;
  size_t i = 0;
  while (i < line.size() && IsBlank(static_cast<unsigned char>(line[i]))) ++i;
  if (i == line.size()) return false;
  return IsNumberChar(line[i]) || line[i] == '*';
}

std::string Entry(int object, int set, int originX, int originY) {
  uint16_t slot = ObjectIndex[object];
  if (slot == NoObject || slot >= ObjectCount) return " *";
  const ObjectRecord& o = ObjectTable[slot];
  int16_t dx = int16_t(o.x[set] - originX);
  int16_t dy = int16_t(o.y[set] - originY);
  if (!(o.sets >> set & 1) || (dx == 0 && dy == 0)) return " *";
  char text[16];
  std::snprintf(text, sizeof text, " %d,%d", int(dx), int(dy));
  return text;
}

std::string SetBlocks(int originX, int originY) {
  std::string blocks;
  int sets = SetCount < 0 ? 0 : SetCount > MaxSets ? MaxSets
                                                   : SetCount;
  for (int n = 0; n < sets; ++n) {
    char head[8];
    std::snprintf(head, sizeof head, "$%d", int(SetPalette[n]));
    if (!(SetMask >> n & 1)) {
      blocks += std::string(head) + " *\n";
      continue;
    }
    std::string line = head;
    for (int i = 0; i <= int(MaxObjectNumber); ++i) {
      if (line.size() > BlockLineLimit) {
        blocks += line + "\n";
        line.clear();
      }
      line += Entry(i, n, originX, originY);
    }
    blocks += line + "\n";
  }
  return blocks;
}

// The new contents of the CNF: its head up to the first set line, the new
// blocks, and whatever followed the old blocks but the blocks themselves.
// Lines come from a text-mode reading, where CR LF became LF, and go out as
// they are. A line whose text ends in a CR therefore gets CR LF as its end,
// so that the next reading gives the same line back and saving twice gives
// the same file.
void AppendLine(std::string& contents, const std::string& line, bool addEnd) {
  const bool ended = line.back() == '\n';
  const size_t text = line.size() - (ended ? 1 : 0);
  contents.append(line, 0, text);
  if (!ended && !addEnd) return;
  if (text > 0 && line[text - 1] == '\r') contents += '\r';
  contents += '\n';
}

bool ComposeCnf(const std::string& path, int originX, int originY, std::string& contents) {
  DosFile* file = DosOpen(path, DosReadText);
  if (!file) return false;
  contents.clear();
  std::string line;
  while (ReadWholeLine(file, line)) {
    if (line[0] == '$') break;
    AppendLine(contents, line, true);
  }
  contents += SetBlocks(originX, originY);
  while (ReadWholeLine(file, line))
    if (line[0] != '$' && !IsOldBlockContinuation(line)) AppendLine(contents, line, false);
  bool ok = !DosFailed(file);
  DosClose(file);
  return ok;
}

// The new file gets the permission bits of the one it replaces.
bool WriteStaged(const std::string& target, const std::string& contents, int mode,
                 DosStagedFile& staged) {
  DosFile* file = DosCreateStaged(target, mode, staged);
  if (!file) return false;
  bool ok = DosWrite(file, contents.data(), contents.size()) == contents.size();
  ok = DosCommit(file) && ok && !DosFailed(file);
  DosClose(file);
  return ok;
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
  DosFile* file = DosOpen(path, DosReadBinary);
  if (!file) return false;
  contents.clear();
  char block[4096];
  for (size_t n; (n = DosRead(file, block, sizeof block)) > 0;) contents.append(block, n);
  bool ok = !DosFailed(file);
  DosClose(file);
  return ok;
}

bool Stage(const std::string& target, const std::string& contents, int mode,
           std::vector<StagedFile>& staged) {
  staged.push_back({DosStagedFile{}, target});
  return WriteStaged(target, contents, mode, staged.back().temporary);
}

void Discard(const std::vector<StagedFile>& staged) {
  for (const StagedFile& f : staged) DosDiscardStaged(f.temporary);
}

// The previous contents' name: .BAK, or .CNF for a file that is itself a
// .BAK, in the case the CNF's own extension is written in.
std::string SecondName(const std::string& path) {
  DosPathParts parts = DosSplitPath(path);
  std::string upper = parts.extension;
  bool lower = false;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = char(c - 32);
      lower = true;
    }
  }
  std::string second = upper == ".BAK" ? ".CNF" : ".BAK";
  if (lower)
    for (char& c : second) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return parts.drive + parts.directory + parts.name + second;
}

// Keeps what `path` holds now under its second name, with its permissions.
bool StageBackup(const std::string& path, std::vector<StagedFile>& staged) {
  std::string previous;
  return ReadWholeFile(path, previous) &&
         Stage(SecondName(path), previous, DosFileMode(path), staged);
}

// The file a save puts the new contents into: the one the name ends at after
// its links (the link itself stays), or "" when there is no file there that
// the user may write.
std::string SaveTarget(const std::string& path) {
  std::string target = DosResolveLinks(path);
  return !target.empty() && DosMayWrite(target) ? target : "";
}

// Replaces `path`'s file by the new contents and keeps its previous contents
// beside it.
bool StageReplacement(const std::string& path, const std::string& contents,
                      std::vector<StagedFile>& staged) {
  const std::string target = SaveTarget(path);
  return !target.empty() && StageBackup(target, staged) &&
         Stage(target, contents, DosFileMode(target), staged);
}

bool StageSave(int originX, int originY, std::vector<StagedFile>& staged) {
  const std::string cnf = CnfPath();
  std::string contents;
  if (!ComposeCnf(cnf, originX, originY, contents)) return false;
  // A CNF read from outside the work directory is the user's own file.
  if (!ArchiveMode || !CnfDirectory.empty()) return StageReplacement(cnf, contents, staged);

  // The work directory goes at exit, so the file the user keeps is the one
  // of the CNF's name in the current directory; the work directory's copy
  // gets the new contents too, for undo and reloading. That copy is the
  // program's own, whatever permissions the archive gave it.
  DosPathParts parts = DosSplitPath(cnf);
  const std::string kept = parts.name + parts.extension;
  const std::string work = DosResolveLinks(cnf);
  if (work.empty()) return false;
  if (DosResolveLinks(kept) != work) {
    if (DosFileExists(kept)) {
      if (!StageReplacement(kept, contents, staged)) return false;
    } else if (DosIsSymbolicLink(kept) || !Stage(kept, contents, -1, staged)) {
      // A link that leads nowhere is never followed to make a file.
      return false;
    }
  }
  return Stage(work, contents, DosFileMode(work), staged);
}

void ReportFailure() { ConsoleWrite(StdErr, "Error in writing cnf file\n"); }

}  // namespace

int WriteCnf(int originX, int originY) {
  if (!ObjectTable || !ObjectIndex) {
    ReportFailure();
    return 1;
  }
  ReleaseScratchBuffers(1);
  std::vector<StagedFile> staged;
  bool ok = StageSave(originX, originY, staged);
  // Backups come first in the list, so a name never loses its old contents
  // before they are safe elsewhere.
  for (size_t i = 0; ok && i < staged.size(); ++i)
    ok = DosPutStaged(staged[i].temporary, staged[i].target) == 0;
  if (!ok) {
    Discard(staged);
    ReportFailure();
  }
  TopUpScratchBuffers();
  return ok ? 0 : 1;
}
