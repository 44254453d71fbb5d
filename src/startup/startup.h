// Start-up and command line: what the other subsystems call.
#pragma once
#include <string>

// The main sequence; its result is the exit status.
int MainSequence(int argc, char** argv);

bool ReadCommandLine(int argc, char** argv);     // false = stop
bool ApplyOption(const std::string& text);       // false = stop
void ReadOptionsFile(const std::string& programPath);
int AddFileArgument(const std::string& argument);  // 0, 1 no work directory, 2 no archiver
void UnpackNestedArchives();
void LocateCnf(std::string& name, std::string& extension);
int RunArchiver(const std::string& archive);
void RemoveTree(const std::string& path);
