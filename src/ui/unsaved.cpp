// Work the user has not saved: what counts as a change, the question asked
// before it would be thrown away, and the window title that shows it.
#include <string>

#include "display/display.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "startup/startup.h"
#include "ui/ui_internal.h"

// "LUCCA.CNF - Pupaloo", marked "*" while there is unsaved work; a set from
// an archive names it in brackets.
std::string WindowTitle() {
  std::string title = UnsavedChanges ? "*" : "";
  title += CnfName;
  if (ArchiveMode && !ArchiveNames.empty()) title += " [" + ArchiveNames + "]";
  return title + " - Pupaloo";
}

void NoteUnsaved(bool changed) {
  UnsavedChanges = changed;
  MachineSetCloseAsks(changed && !(ModeFlags & ModeNoQuestion));
  MachineSetTitle(WindowTitle());
}

// Once the program is ending (the FKiSS quit action, a test machine giving
// up), there is nobody left to answer.
bool LeavingAsks() {
  return UnsavedChanges && !(ModeFlags & ModeNoQuestion) && !MachineQuitRequested();
}

bool MayLeave(bool loading) {
  if (!LeavingAsks()) return true;
  const char* const Items[3] = {loading ? " Save and load " : " Save and quit ",
                                " Quit without saving ", " Cancel "};
  switch (PopupMenu(Items, 3, 21)) {
    case 0:
      if (WriteCnf(ViewOrigin.x, ViewOrigin.y) != 0) {
        const char* lines[1] = {"Error in writing cnf file"};
        MessageBox(0, 0, 1, lines);
        return false;
      }
      NoteUnsaved(false);
      return true;
    case 1: return true;
    default: return false;
  }
}
