// The set data model: the global tables of a doll set that every subsystem
// reads and several write. One header declares the state, setdata.cpp owns
// it; ResetSetData() puts all of it back to the values at program start.
#pragma once
#include <cstdint>
#include <string>

// ---------------------------------------------------------------- objects
struct ObjectRecord {
  int16_t x[10];       // position in sets 0 to 9 (CNF or scene coordinates)
  int16_t y[10];
  int16_t fix;         // tugs needed before the object moves freely; 0 = free
  uint16_t width;      // extent: largest xOffset + width over its loaded cels
  uint16_t height;
  uint16_t sets;       // union of the set masks on its cel lines
  int16_t fixCount;    // tugs applied so far
  int16_t initialX[10];  // the positions as the CNF gave them, in CNF coordinates
  int16_t initialY[10];
};

// A fix value this large holds the object for good.
constexpr int16_t MaxFix = 32767;

// ------------------------------------------------------------------- cels
struct CelRecord {
  uint16_t storeOffset;   // offset of the first pixel byte in its store page
  uint16_t storePage;
  int16_t xOffset;
  int16_t yOffset;
  uint16_t width;
  uint16_t height;
  uint16_t object;        // ObjectTable slot
  uint16_t sets;          // bit n = shown in set n; FKiSS changes it
  uint8_t bitsPerPixel;   // 4, 8 or 32
  uint8_t palette;        // palette-file number from the cel line
  uint32_t line;          // CNF line that defined the cel
  uint16_t fileEntry;     // CelFileTable row
  uint16_t cnfSets;       // the set mask the cel line wrote; never changed after loading
  uint8_t transparency;   // 0 opaque to 255 invisible
  uint8_t ghost;          // 1: clicks go through the cel
};

struct CelFileEntry {
  std::string name;       // as written on the cel line, upper-cased
  uint8_t bitsPerPixel;
  uint16_t storePage;
  uint16_t storeOffset;
  int16_t xOffset;
  int16_t yOffset;
  uint16_t width;
  uint16_t height;
};

constexpr int ObjectNumberLimit = 32500;
constexpr int MaxObjectSlots = ObjectNumberLimit + 1;   // slot 0 included
constexpr int MaxCelEntries = 65536;                    // entry 0 included
constexpr int MaxSets = 10;
constexpr int MaxPaletteFiles = 256;
constexpr int MaxColours = 256;
constexpr int PaletteGroups = 10;
constexpr uint16_t NoObject = 0xFFFF;

extern ObjectRecord* ObjectTable;   // ObjectCount records; slot 0 is the ControlPanel
extern CelRecord* CelTable;         // CelCount records; entry 0 is the panel's cel
extern uint16_t* ObjectIndex;       // MaxObjectNumber + 1 entries: object number -> slot
extern CelFileEntry* CelFileTable;  // CelFileCapacity rows, CelFileCount filled
extern int CelFileCapacity;

// --------------------------------------------------------------- palettes
// PaletteTable[g][i][c]: group g, colour i, component c (red, green, blue).
extern uint8_t PaletteTable[PaletteGroups][256][3];
extern uint16_t PaletteBase[MaxPaletteFiles];
extern uint16_t PaletteFileCount;
extern int16_t ColourCount;
extern int16_t PaletteGroupCount;

// Every palette file's own colours, file k being palette number k on cel
// lines, converted as for PaletteTable. Groups at or above groupCount hold
// copies of group 0; colours at or above colourCount are black.
struct PaletteFileRow {
  uint16_t colourCount;   // colours per group, 1 to 256
  uint8_t groupCount;     // groups read, 1 to 10
  uint8_t merged;         // 1 when the colours are in PaletteTable
  uint8_t colours[PaletteGroups][256][3];
};
extern PaletteFileRow PaletteFileTable[MaxPaletteFiles];
// 1 once a file did not fit the 256 merged colours: it and every later
// file have PaletteBase 0 and are not merged.
extern uint8_t PaletteOverflow;
// The parse pass starts with sixteen built-in colours as palette 0, for
// sets that name no palette file; the first file named replaces them.
void InstallFallbackPalette();
bool FallbackPaletteInUse();
void ForgetFallbackPalette();
// Red, green, blue of index v of file k in group g (group 0 for g >= 10).
const uint8_t* KcfColour(int file, int group, int index);

// ---------------------------------------------------------- sets and view
extern uint16_t SetMask;
extern uint8_t CurrentSet;
extern uint8_t SetPalette[MaxSets];
extern int16_t SetCount;
extern uint16_t SetWidth;
extern uint16_t SetHeight;
extern int16_t BorderColour;
// A border line of three numbers gives the true-colour screen its colour;
// BorderColour then holds the first of them for the 8-bit screen.
extern uint8_t BorderRgb[3];
extern uint8_t BorderIsRgb;
struct ScreenPoint { int16_t x, y; };
extern ScreenPoint ViewOrigin;      // play area's top-left pixel on screen
extern ScreenPoint ViewEnd;         // play area's bottom-right pixel on screen

// ------------------------------------------------------ counters, limits
extern uint16_t ObjectCount;
extern int32_t CelCount;          // up to MaxCelEntries
extern uint16_t MaxObjectNumber;
extern uint16_t CelFileCount;
extern uint16_t LoadFlags;          // bit 0: a cel file could not be opened
extern uint16_t CkissCelCount;      // cel files of 32 bits per pixel read into the store
extern int32_t CnfLine;
// Uses of the cel-line tags by letter ('T', 'G', 'U', 'X', 'Y'; '!' for
// group tokens and continuation lines, '%' for tags of later kinds).
extern uint32_t TagUseCount[128];

// ------------------------------------------------------------- cel store
extern uint16_t StoreHandle;
extern uint16_t StorePages;
struct StorePosition { uint16_t page, offset; };
extern StorePosition StoreCursor;

// ------------------------------------------------------ scratch buffers
constexpr int ScratchBufferBytes = 65000;
constexpr int MaxScratchBuffers = 10;
extern uint8_t* ScratchBuffers[MaxScratchBuffers];
extern int ScratchBufferCount;
// Allocates blocks until there are ten or one fails; with none at all prints
// "Failed in allocating a buffer\a\n" and returns false.
bool TopUpScratchBuffers();
void ReleaseScratchBuffers(int n);   // the last n, never the last remaining one
void ReleaseAllScratchBuffers();

// ----------------------------------------------------------------- paths
extern std::string SetDirectory;    // empty or ending in "/"
extern std::string CnfName;
// Where CnfName is read and saved when the command line named it by a path
// of its own outside the set directory (a dressing saved from an archive);
// empty: in SetDirectory. Ends in "/" otherwise.
extern std::string CnfDirectory;
extern std::string WorkDirectory;
// The CNF in use: CnfName in CnfDirectory, or else in SetDirectory.
std::string CnfPath();

// ------------------------------------------------------------ ModeFlags
extern uint16_t ModeFlags;
enum : uint16_t {
  ModeScrollNeedsLeft = 0x0002,   // option L
  ModeAutoView = 0x0004,          // option T
  ModeRightComment = 0x0008,      // right button shows the comment
  ModeRightInfo = 0x0010,         // and the information
  ModeAnnotations = 0x0020,       // option X: "@" commands in cel comments
  ModeNoSharing = 0x0040,         // cel file sharing off
  ModeHideCursorDrag = 0x0080,    // option S
  ModeFkiss = 0x0100,             // the event script is active
  ModeFkissDisabled = 0x0200,     // option F
  ModeWavInternal = 0x0400,       // WAV sounds played by the program
  ModeEndAfterSave = 0x0800,      // option SE
  ModeTrueColour = 0x1000,        // option TC: every set on the true-colour screen
  ModeNoQuestion = 0x2000,        // option NQ: unsaved work is left without asking
};
constexpr uint16_t InitialModeFlags = 0x0408;

// Everything above back to its start-up value, tables freed.
void ResetSetData();
// Frees ObjectTable, CelTable and ObjectIndex (before another CNF, at exit).
void FreeSetTables();
