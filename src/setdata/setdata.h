// The set data model: the global tables of a doll set that every subsystem
// reads and several write, and the operations of the set's files that the
// others call. This is all the set data offers the other subsystems;
// setdata_internal.h holds what its own files share. setdata.cpp owns the
// state; ResetSetDataState() gives all of it its start value.
#pragma once
#include <cstdint>
#include <string>

#include "setdata/messages.h"
#include "setdata/names.h"

// ---------------------------------------------------------------- objects
// Positions change by dragging (ui), FKiSS moves and the view's layout
// (ui, display); the compositors and picking read the extents.
struct ObjectRecord {
  int16_t x[10];  // position in sets 0 to 9 (CNF or scene coordinates)
  int16_t y[10];
  int16_t fix;     // tugs needed before the object moves freely; 0 = free
  uint16_t width;  // extent: largest xOffset + width over its loaded cels
  uint16_t height;
  uint16_t sets;         // union of the set masks on its cel lines
  int16_t fixCount;      // tugs applied so far
  int16_t initialX[10];  // the positions as the CNF gave them, in CNF coordinates
  int16_t initialY[10];
};

// A fix value this large holds the object for good (dragging, FKiSS setfix).
constexpr int16_t MaxFix = 32767;

// ------------------------------------------------------------------- cels
// Drawn by the compositors, picked by the ui, mapped and moved by FKiSS.
struct CelRecord {
  uint16_t storeOffset;  // offset of the first pixel byte in its store page
  uint16_t storePage;
  int16_t xOffset;
  int16_t yOffset;
  uint16_t width;
  uint16_t height;
  uint16_t object;       // ObjectTable slot
  uint16_t sets;         // bit n = shown in set n; FKiSS changes it
  uint8_t bitsPerPixel;  // 4, 8 or 32
  uint8_t palette;       // palette-file number from the cel line
  uint32_t line;         // CNF line that defined the cel
  uint16_t fileEntry;    // the row of its file among the cel files read
  uint16_t cnfSets;      // the set mask the cel line wrote; never changed after loading
  uint8_t transparency;  // 0 opaque to 255 invisible
  uint8_t ghost;         // 1: clicks go through the cel
};

// Bounds of the tables for the display, ui and FKiSS.
constexpr int MaxSets = 10;
constexpr int MaxPaletteFiles = 256;
constexpr int PaletteGroups = 10;
constexpr int MaxCelEntries = 65536;   // entry 0 included; the compositors size their notes by it
constexpr uint16_t NoObject = 0xFFFF;  // an ObjectIndex entry no cel line uses

extern ObjectRecord* ObjectTable;  // ObjectCount records; slot 0 is the ControlPanel
extern CelRecord* CelTable;        // CelCount records; entry 0 is the panel's cel
extern uint16_t* ObjectIndex;      // MaxObjectNumber + 1 entries: object number -> slot
// The name (upper-cased, as on the cel line) of the file behind a cel's
// fileEntry, for FKiSS's cel names and its messages; nullptr where no row of
// shared files records it.
const std::string* CelFileName(uint16_t fileEntry);

// --------------------------------------------------------------- palettes
// Read by the screen palettes, the true-colour screen, the panel and FKiSS.
// PaletteTable[g][i][c]: group g, colour i, component c (red, green, blue).
extern uint8_t PaletteTable[PaletteGroups][256][3];
extern uint16_t PaletteBase[MaxPaletteFiles];
extern uint16_t PaletteFileCount;
extern int16_t ColourCount;
extern int16_t PaletteGroupCount;
// 1 once a file did not fit the 256 merged colours: it and every later
// file have PaletteBase 0 and are not merged (the set goes to true colour).
extern uint8_t PaletteOverflow;
// True while the sixteen built-in colours stand for a set that names no
// palette file (the true-colour compositor colours such cels by them).
bool FallbackPaletteInUse();
// Red, green, blue of index v of file k in group g (group 0 for g >= 10),
// for the true-colour compositor.
const uint8_t* KcfColour(int file, int group, int index);

// ---------------------------------------------------------- sets and view
// The panel and the main loop pick sets; the display lays the view out;
// FKiSS and dragging keep objects inside the play area.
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
struct ScreenPoint {
  int16_t x, y;
};
extern ScreenPoint ViewOrigin;  // play area's top-left pixel on screen
extern ScreenPoint ViewEnd;     // play area's bottom-right pixel on screen

// --------------------------------------------------------------- counters
// Walked by the compositors, picking and FKiSS; reported at exit.
extern uint16_t ObjectCount;
extern int32_t CelCount;
extern uint16_t MaxObjectNumber;
extern uint16_t CkissCelCount;  // cel files of 32 bits per pixel read into the store

// ------------------------------------------------------------- cel store
// Opened by the main sequence; the display reads cels out of it; a child
// program may need it freed.
extern uint16_t StoreHandle;
extern uint16_t StorePages;

// ------------------------------------------------------ scratch buffers
// The compositor draws and the pop-ups save the screen into these blocks;
// a child program or a mode change gives them back and tops them up after.
constexpr int ScratchBufferBytes = 65000;
extern uint8_t* ScratchBuffers[];
extern int ScratchBufferCount;
// Allocates blocks until there are ten or one fails; with none at all prints
// "Failed in allocating a buffer\a\n" and returns false.
bool TopUpScratchBuffers();
void ReleaseScratchBuffers(int n);  // the last n, never the last remaining one
void ReleaseAllScratchBuffers();

// ----------------------------------------------------------------- paths
extern std::string SetDirectory;  // empty or ending in "/"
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
  ModeScrollNeedsLeft = 0x0002,  // option L
  ModeAutoView = 0x0004,         // option T
  ModeRightComment = 0x0008,     // right button shows the comment
  ModeRightInfo = 0x0010,        // and the information
  ModeAnnotations = 0x0020,      // option X: "@" commands in cel comments
  ModeNoSharing = 0x0040,        // cel file sharing off
  ModeHideCursorDrag = 0x0080,   // option S
  ModeFkiss = 0x0100,            // the event script is active
  ModeFkissDisabled = 0x0200,    // option F
  ModeWavInternal = 0x0400,      // WAV sounds played by the program
  ModeEndAfterSave = 0x0800,     // option SE
  ModeTrueColour = 0x1000,       // option TC: every set on the true-colour screen
  ModeNoQuestion = 0x2000,       // option NQ: unsaved work is left without asking
};
constexpr uint16_t InitialModeFlags = 0x0408;

// ---------------------------------------------------------------- the files
// What the readers return: 0, or the code of the first fault, which its
// message has named.
enum ReadStatus : int {
  ReadOk = 0,
  ReadFailed = 1,     // a file cannot be opened, no memory, too many objects or
                      // sets, a play area without its height, a set entry without ","
  ReadBadFormat = 2,  // not a cel or palette file, too many cels, a set entry that
                      // is neither a position nor "*"
  ReadTooManyPalettes = 3,
  ReadOutOfRange = 4,  // an object number below 0 or of 32500 and more
  ReadStoreFull = 32,  // the cel store cannot grow: restart it and read again
};

// The main sequence loads the set: CountCelFiles, CountingPass, then with
// the scratch buffers ParsePass. Loading another CNF (the menu) repeats the
// two passes after FreeSetTables, and RestartStore when the store is full.
int CountCelFiles();   // ReadOk, or ReadFailed after "Not enough memory\n"
int CountingPass();    // ReadOk; ReadFailed, ReadBadFormat, ReadOutOfRange
int ParsePass();       // ReadOk, or the first failing line's status
int RestartStore();    // 0; 1 no new store handle
void FreeSetTables();  // ObjectTable, CelTable, ObjectIndex (another CNF, exit)
// The menu's undo: set `set` as the CNF holds it. 0; 1 when it cannot be read.
int RevertSet(int set);
// Saving (the menu, the unsaved-work question): 0, or 1 after "Error in
// writing cnf file".
int WriteCnf(int originX, int originY);
// Where the text of a cel line's comment begins once its tags are passed
// over (the object information shows only the text).
const char* CelCommentText(const char* comment);

// Every table, counter and path at its start value, tables freed: the main
// sequence before it reads the command line, and the tests.
void ResetSetDataState();

// Little-endian numbers, as every file the program reads holds them (cels,
// palettes, archive headers, WAV sounds).
inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16; }
