// Shared between the script scanner and the action compiler only.
#pragma once
#include "fkiss/fkiss.h"

// Appends one compiled action (or one copy per matching cel) to MacroSpace;
// false when the action is to be dropped. The caller puts MacroSpaceCount
// back on failure, which removes copies already stored.
bool CompileAction(const FkissKeyword& row, const ArgumentRecord& record);

// "\aOut of macro space\n", and the script is off for this set.
void ReportOutOfMacroSpace();
