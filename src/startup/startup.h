// Start-up and command line: what the other subsystems call.
#pragma once
#include <string>

#include "startup/settings.h"

// A file dropped onto the window (OpenDroppedFile): true for a CNF, an LZH
// or a ZIP.
bool IsSetFile(const std::string& name);
// Then locates the set of the dropped file as the command line would (a new
// work directory for an archive, unpacked under the same rules and budgets):
// 0, or 1 with the set location as it was and `problem` saying why.
int LocateSetFile(const std::string& path, std::string& problem);
// Removes a work directory and everything in it: the old one once the set
// of a dropped archive is shown.
void RemoveTree(const std::string& path);
