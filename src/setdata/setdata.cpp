// The set data model's state, and the scratch buffers.
#include "setdata/setdata.h"

#include <cstring>

#include "platform/console.h"
#include "platform/memory.h"

ObjectRecord* ObjectTable = nullptr;
CelRecord* CelTable = nullptr;
uint16_t* ObjectIndex = nullptr;
CelFileEntry* CelFileTable = nullptr;
int CelFileCapacity = 0;

uint8_t PaletteTable[PaletteGroups][256][3];
uint16_t PaletteBase[MaxPaletteFiles];
uint16_t PaletteFileCount = 0;
int16_t ColourCount = 0;
int16_t PaletteGroupCount = PaletteGroups;

uint16_t SetMask = 0;
uint8_t CurrentSet = 0;
uint8_t SetPalette[MaxSets];
int16_t SetCount = 0;
uint16_t SetWidth = 448;
uint16_t SetHeight = 320;
int16_t BorderColour = 5;
uint8_t BorderRgb[3] = {0, 0, 0};
uint8_t BorderIsRgb = 0;
ScreenPoint ViewOrigin = {0, 0};
ScreenPoint ViewEnd = {0, 0};

uint16_t ObjectCount = 1;
int32_t CelCount = 1;
uint16_t MaxObjectNumber = 0;
uint16_t CelFileCount = 0;
uint16_t LoadFlags = 0;
uint16_t CkissCelCount = 0;
int32_t CnfLine = 0;
uint32_t TagUseCount[128];

uint16_t StoreHandle = 0;
uint16_t StorePages = 0;
StorePosition StoreCursor = {0, 0};

uint8_t* ScratchBuffers[MaxScratchBuffers];
int ScratchBufferCount = 0;

std::string SetDirectory;
std::string CnfName;
std::string CnfDirectory;
std::string WorkDirectory;

uint16_t ModeFlags = InitialModeFlags;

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

void FreeSetTables() {
  MemFree(ObjectTable);
  MemFree(CelTable);
  MemFree(ObjectIndex);
  ObjectTable = nullptr;
  CelTable = nullptr;
  ObjectIndex = nullptr;
}

void ResetSetData() {
  FreeSetTables();
  delete[] CelFileTable;
  CelFileTable = nullptr;
  CelFileCapacity = 0;
  ReleaseAllScratchBuffers();
  std::memset(PaletteTable, 0, sizeof PaletteTable);
  std::memset(PaletteBase, 0, sizeof PaletteBase);
  std::memset(SetPalette, 0, sizeof SetPalette);
  PaletteFileCount = 0;
  ColourCount = 0;
  PaletteGroupCount = PaletteGroups;
  PaletteOverflow = 0;
  ForgetFallbackPalette();
  SetMask = 0;
  CurrentSet = 0;
  SetCount = 0;
  SetWidth = 448;
  SetHeight = 320;
  BorderColour = 5;
  std::memset(BorderRgb, 0, sizeof BorderRgb);
  BorderIsRgb = 0;
  std::memset(TagUseCount, 0, sizeof TagUseCount);
  ViewOrigin = {0, 0};
  ViewEnd = {0, 0};
  ObjectCount = 1;
  CelCount = 1;
  MaxObjectNumber = 0;
  CelFileCount = 0;
  LoadFlags = 0;
  CkissCelCount = 0;
  CnfLine = 0;
  StoreHandle = 0;
  StorePages = 0;
  StoreCursor = {0, 0};
  SetDirectory.clear();
  CnfName.clear();
  CnfDirectory.clear();
  WorkDirectory.clear();
  ModeFlags = InitialModeFlags;
}
