// Finding the CNF to load in the set directory when none was named, or when
// the name was given with wild cards or without its extension.
#include <string>
#include <vector>

#include "platform/dos.h"
#include "setdata/setdata.h"
#include "startup/startup_internal.h"

namespace {

bool HasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// The name (without its extension) of the first file matching the pattern,
// as the directory holds it; false when nothing matches.
bool FirstMatchName(const std::string& pattern, std::string& name) {
  std::vector<DosDirEntry> found = DosFindFiles(pattern, false);
  if (found.empty()) return false;
  name = DosSplitPath(found.front().name).name;
  return true;
}

}  // namespace

void LocateCnf(std::string& name, std::string& extension) {
  DosPathParts parts = DosSplitPath(CnfName);
  name = parts.name;
  extension = parts.extension;
  if (name.empty() && extension.empty()) {
    if (DosFileExists(SetDirectory + "kiss.cnf")) {
      name = "kiss";
      extension = ".cnf";
    } else if (FirstMatchName(SetDirectory + "*.cnf", name)) {
      extension = ".cnf";
    }
    return;
  }
  if (extension.empty() || HasWildcards(extension)) extension = ".cnf";
  if (name.empty()) {
    if (DosFileExists(SetDirectory + "kiss" + extension))
      name = "kiss";
    else
      FirstMatchName(SetDirectory + "*" + extension, name);
  } else if (HasWildcards(name)) {
    FirstMatchName(SetDirectory + name + extension, name);
  }
}
