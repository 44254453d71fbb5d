// The set data model's state, its start values, and the scratch buffers.
// Every mutable global of the set data is defined here, and
// ResetSetDataState is the one place that gives each its start value.
#include <cstring>

#include "platform/console.h"
#include "platform/memory.h"
#include "setdata/setdata_internal.h"

namespace {
// What a CNF without a play-area or border line gets.
constexpr uint16_t DefaultSetWidth = 448;
constexpr uint16_t DefaultSetHeight = 320;
constexpr int16_t DefaultBorderColour = 5;
}  // namespace

ObjectRecord* ObjectTable;
CelRecord* CelTable;
uint16_t* ObjectIndex;
// Released with delete[], unlike the three tables above, which go through MemFree; each must be
// allocated to match.
CelFileEntry* CelFileTable;
int CelFileCapacity;
int ObjectCapacity;
int CelCapacity;
int IndexCapacity;

uint8_t PaletteTable[PaletteGroups][256][3];
// Colour i (from 1) of merged file k lies at PaletteBase[k] + i - 1 in PaletteTable. With two
// files of 16 colours, file 0 has base 1 and fills 0 to 15; file 1 has base 16 and adds 15, so its
// colour 3 lies at 18.
uint16_t PaletteBase[MaxPaletteFiles];
uint16_t PaletteFileCount;
int16_t ColourCount;
int16_t PaletteGroupCount;
PaletteFileRow PaletteFileTable[MaxPaletteFiles];
uint8_t PaletteOverflow;
bool FallbackInstalled;

uint16_t SetMask;
uint8_t CurrentSet;
uint8_t SetPalette[MaxSets];
int16_t SetCount;
uint16_t SetWidth;
uint16_t SetHeight;
int16_t BorderColour;
uint8_t BorderRgb[3];
uint8_t BorderIsRgb;
ScreenPoint ViewOrigin;
ScreenPoint ViewEnd;

uint16_t ObjectCount;
int32_t CelCount;
uint16_t MaxObjectNumber;
uint16_t CelFileCount;
uint16_t LoadFlags;
uint16_t CkissCelCount;
int32_t CnfLine;
uint32_t TagUseCount[128];

uint16_t StoreHandle;
uint16_t StorePages;
StorePosition StoreCursor;

// Slots below ScratchBufferCount hold blocks; released slots are set back to nullptr.
uint8_t* ScratchBuffers[MaxScratchBuffers];
int ScratchBufferCount;

std::string SetDirectory;
std::string CnfName;
std::string CnfDirectory;
std::string WorkDirectory;

uint16_t ModeFlags;

// Blocks already held are kept, and only the free slots are filled. Running out of memory part way
// still counts as success, so callers must go by ScratchBufferCount and not expect the full
// number.
bool TopUpScratchBuffers() {
  while (ScratchBufferCount < MaxScratchBuffers) {
    void* block = FarAlloc(ScratchBufferBytes);
    if (!block) break;
    ScratchBuffers[ScratchBufferCount++] = static_cast<uint8_t*>(block);
  }
  if (ScratchBufferCount == 0) {
    ConsoleWrite(StdErr, "Failed in allocating a buffer\a\n");
    return false;
  }
  return true;
}

void ReleaseScratchBuffers(int n) {
  // With 3 blocks and n = 5 this gives 2, leaving one block; with no blocks it gives -1 and the
  // loop does not run.
  if (n > ScratchBufferCount - 1) n = ScratchBufferCount - 1;
  for (; n > 0; --n) {
    --ScratchBufferCount;
    FarFree(ScratchBuffers[ScratchBufferCount]);
    ScratchBuffers[ScratchBufferCount] = nullptr;
  }
}

void ReleaseAllScratchBuffers() {
  while (ScratchBufferCount > 0) {
    --ScratchBufferCount;
    FarFree(ScratchBuffers[ScratchBufferCount]);
    ScratchBuffers[ScratchBufferCount] = nullptr;
  }
}

// Counts, capacities and CelFileTable keep their values, so the counts must not be used to walk
// these tables until they are allocated again.
void FreeSetTables() {
  MemFree(ObjectTable);
  MemFree(CelTable);
  MemFree(ObjectIndex);
  ObjectTable = nullptr;
  CelTable = nullptr;
  ObjectIndex = nullptr;
}

// The pointer leads into CelFileTable itself and is valid only as long as that table is.
const std::string* CelFileName(uint16_t fileEntry) {
  if (!CelFileTable || fileEntry >= CelFileCount || int(fileEntry) >= CelFileCapacity)
    return nullptr;
  return &CelFileTable[fileEntry].name;
}

void ResetCnfValues() {
  MaxObjectNumber = 0;
  // Entry 0 of both tables belongs to the control panel, so counting starts at 1.
  CelCount = ObjectCount = 1;
  SetCount = 0;
  // A used set without a set line in the next CNF starts from group 0, not
  // from the group the previous CNF gave it.
  std::memset(SetPalette, 0, sizeof SetPalette);
  PaletteGroupCount = PaletteGroups;
  PaletteFileCount = 0;
  ColourCount = 0;
  PaletteOverflow = 0;
  ForgetFallbackPalette();
  SetMask = 0;
  BorderColour = DefaultBorderColour;
  // BorderRgb may keep its old colour, as this flag says whether it applies.
  BorderIsRgb = 0;
  CkissCelCount = 0;
  SetWidth = DefaultSetWidth;
  SetHeight = DefaultSetHeight;
}

// Memory is released before the counts and pointers that describe it are cleared. The store fields
// are only zeroed; no store memory is freed here.
void ResetSetDataState() {
  FreeSetTables();
  ObjectCapacity = CelCapacity = IndexCapacity = 0;
  delete[] CelFileTable;
  CelFileTable = nullptr;
  CelFileCapacity = 0;
  CelFileCount = 0;
  ReleaseAllScratchBuffers();
  ResetCnfValues();
  std::memset(PaletteTable, 0, sizeof PaletteTable);
  std::memset(PaletteBase, 0, sizeof PaletteBase);
  std::memset(PaletteFileTable, 0, sizeof PaletteFileTable);
  CurrentSet = 0;
  std::memset(BorderRgb, 0, sizeof BorderRgb);
  std::memset(TagUseCount, 0, sizeof TagUseCount);
  ViewOrigin = {0, 0};
  ViewEnd = {0, 0};
  LoadFlags = 0;
  CnfLine = 0;
  StoreHandle = 0;
  StorePages = 0;
  StoreCursor = {0, 0};
  SetDirectory.clear();
  CnfName.clear();
  CnfDirectory.clear();
  WorkDirectory.clear();
  // 0x0408 is ModeWavInternal (0x0400) with ModeRightComment (0x0008).
  ModeFlags = InitialModeFlags;
}
