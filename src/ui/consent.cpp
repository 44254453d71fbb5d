// Sets come from the internet, so a command that a set asks for runs only
// after the user has seen it and agreed. Each command line is asked about
// once; the answer stands until the program ends.
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "ui/ui.h"

namespace {

struct AgreementRecord {
  std::string commandLine;
  bool run;
};
std::vector<AgreementRecord> AgreementTable;

// The whole command line is shown, in rows as wide as the screen allows,
// so that nothing of what would run is hidden; a Shift-JIS character is
// never cut in two.
std::vector<std::string> CommandRows(const std::string& commandLine, size_t columns) {
  std::vector<std::string> rows;
  std::string row;
  for (size_t i = 0; i < commandLine.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(commandLine[i]);
    size_t width = IsLeadByte(c) && i + 1 < commandLine.size() ? 2 : 1;
    if (row.size() + width > columns) {
      rows.push_back(row);
      row.clear();
    }
    if (width == 2) {
      row += commandLine[i];
      row += commandLine[++i];
    } else {
      row += c < 32 ? ' ' : char(c);
    }
  }
  if (!row.empty() || rows.empty()) rows.push_back(row);
  return rows;
}

// The rows of the command line are items too, as the menu has no title; a
// click on one of them asks again.
bool AskUser(const std::string& commandLine) {
  static const char RunItem[] = " Run  ";
  static const char SkipItem[] = " Skip ";
  size_t columns = ScreenWidth / 8 > 1 ? ScreenWidth / 8 - 1 : 1;
  std::vector<std::string> rows = CommandRows(commandLine, columns);
  std::vector<const char*> items;
  size_t width = sizeof RunItem - 1;
  for (const auto& r : rows) {
    items.push_back(r.c_str());
    if (r.size() > width) width = r.size();
  }
  const int runIndex = int(items.size());
  items.push_back(RunItem);
  items.push_back(SkipItem);
  for (;;) {
    int choice = PopupMenu(items.data(), int(items.size()), int(width));
    if (choice == runIndex) return true;
    if (choice > runIndex || choice < 0 || MachineQuitRequested()) return false;
  }
}

}  // namespace

bool AgreeToRun(const std::string& commandLine) {
  for (const auto& r : AgreementTable)
    if (r.commandLine == commandLine) return r.run;
  bool run = AskUser(commandLine);
  AgreementTable.push_back({commandLine, run});
  return run;
}

void ForgetAgreements() { AgreementTable.clear(); }
