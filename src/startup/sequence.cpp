// The main sequence: everything from the banner to the exit status, in the
// one order in which resources are taken and given back.
#include "display/display.h"
#include "fkiss/fkiss.h"
#include "platform/console.h"
#include "setdata/setdata.h"
#include "sound/sound.h"
#include "startup/startup_internal.h"
#include "ui/ui.h"

namespace {
void PrintStatistics() {
  ConsolePrintf(StdOut, "Screen size : (%d,%d)\n", int(SetWidth), int(SetHeight));
  ConsolePrintf(StdOut, "Used Buffer : %d (* 64Kbytes)\n", ScratchBufferCount);
  ConsolePrintf(StdOut, "Used EMS    : %d Kbytes\n", int(StorePages) * 16);
  ConsolePrintf(StdOut, "Used Cells  : %d\n", int(CelCount) - 1);
  ConsolePrintf(StdOut, "Used Objects: %d\n", int(ObjectCount) - 1);
  ConsolePrintf(StdOut, "Used Palette: %d file(s), %d color(s)\n", int(PaletteFileCount),
                int(ColourCount));
}

// What a user who sees a set misbehave may want to read: the cels of 32
// bits per pixel, the level of its script, the screen the set gets, and
// what of the script is skipped.
void ReportLevels() {
  if (CkissCelCount != 0) ConsolePrintf(StdOut, "CKiSS cels  : %d\n", int(CkissCelCount));
  ReportFkissLevel();
  if (SceneDepth == 32) ConsoleWrite(StdOut, "Screen      : true colour\n");
  ReportSkippedFeatures();
}

// Once the tick timer may be installed, every way out removes it first.
int FailAfterCounting() {
  RemoveTickTimer();
  EmsRelease(StoreHandle);
  return 1;
}

// Everything after the command line, which has located the set.
int RunFromStopKey() {
  HookStopKey();
  if (EmsDetect() != EmsUsable) {
    ConsoleWrite(StdErr, "EMS error\n");
    return 1;
  }
  uint16_t handle = EmsAllocate(1);
  if (handle > EmsLastHandle) {
    ConsoleWrite(StdErr, "_EMS_alloc error\a\n");
    return 1;
  }
  StoreHandle = handle;
  StorePages = 0;
  if (CountCelFiles() != 0 || CountingPass() != 0) {
    EmsRelease(StoreHandle);
    return 1;
  }
  if (PrepareDisplay() != DisplayReady) return FailAfterCounting();
  ConsolePrintf(StdOut, "Configuration file '%s'\n", CnfPath().c_str());
  ConsoleWrite(StdOut, "Now loading...\r");
  if (ParsePass() != 0) {
    FailAfterCounting();
    ConsoleWrite(StdErr, "\a\n");
    return 1;
  }
  SceneDepth = uint8_t(ChooseSceneDepth());
  ReportLevels();
  if (ChooseDisplayMode() != DisplayReady) return FailAfterCounting();
  MouseStart();
  CrtExtensionState(0);
  EnterGraphics(1);
  RunMainLoop();
  RestoreDisplay();
  PrintStatistics();
  ReportRuntimeMessages();
  RemoveTickTimer();
  ReleaseAllScratchBuffers();
  FreeSetTables();
  MouseStop();
  EmsRelease(StoreHandle);
  return 0;
}

void BeginSequence() {
  ConsoleWrite(StdOut, "Pupaloo " PUPALO_VERSION " - KiSS paper-doll viewer\n");
  ModeFlags = InitialModeFlags;
}

// Whichever way the sequence ends once the STOP key is hooked, the key gets
// its start-up handler back before the program exits.
int RunAndUnhook() {
  int status = RunFromStopKey();
  UnhookStopKey();
  return status;
}
}  // namespace

void ResetAllState() {
  ResetStartupState();
  ResetSetDataState();
  ResetDisplayState();
  ResetUiState();
  ResetFkissState();
  ResetSoundState();
}

int MainSequence(int argc, char** argv) {
  ResetAllState();
  BeginSequence();
  if (!ReadCommandLine(argc, argv)) return StopStatus;
  if (CnfName.empty()) {
    ConsolePrintf(StdErr, "No CNF file in %s\n", CnfSearchPlace().c_str());
    return 1;
  }
  return RunAndUnhook();
}

int MainSequenceOnSet(const std::string& directory, const std::string& cnfName) {
  BeginSequence();
  SetDirectory = directory;
  CnfName = cnfName;
  return RunAndUnhook();
}
