// What the fuzz targets share: one scratch directory per process with a few
// small cel, palette and sound files, and a machine and program put back to
// their start before every input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The directory (ending in "/") holding a.cel (old format), b.cel (8-bit
// header), c.cel (4-bit header), p.kcf (old palette), q.kcf (24-bit header
// palette) and s.wav; made on first use.
const std::string& FuzzDirectory();

// Program data and fake machine back to their start, the console captured,
// a small expanded-memory pool so that huge cels fail fast.
void FuzzReset();

// Drops what the console kept, so that captured text does not pile up.
void FuzzDrainConsole();

// Loads the CNF of that name from the fuzz directory as the program does:
// a store handle, the cel-file count, both passes. True when all succeeded;
// either way a store handle that was had is left in StoreHandle for
// FuzzUnloadSet.
bool FuzzLoadSet(const char* cnfName);
// Gives back the store handle and the set's tables and scratch buffers.
void FuzzUnloadSet();

// Writes the input as a file of the fuzz directory.
void FuzzWriteInput(const std::string& name, const uint8_t* data, size_t size);
