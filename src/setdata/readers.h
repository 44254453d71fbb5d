// The readers and the writer of the set's files.
#pragma once
#include <string>

int CountCelFiles();             // 0, or 1 after "Not enough memory\n"
int CountingPass();              // 0; 1, 2, 4 as reported
int ParsePass();                 // 0, or the first failing handler's code
int RevertSet(int set);          // 0; 1 when the CNF cannot be opened
int RestartStore();              // 0; 1 no new store handle
void ReportLineError(const char* message);
int ReadCelFile(int celIndex, const std::string& directory, const std::string& name, int palette);
int ReadPaletteFile(const std::string& path);
int WriteCnf(int originX, int originY);
// Where the text of a cel line's comment begins once its tags are passed
// over (the object information shows only the text).
const char* CelCommentText(const char* comment);
