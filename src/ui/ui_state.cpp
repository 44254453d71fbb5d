// The interaction code's own state, in one place so that the main sequence
// (or a test) can put all of it back at once.
#include <string>
#include <vector>

#include "ui/ui_internal.h"

int16_t PointerX, PointerY;
PointerRangeRect PointerRange;
uint8_t ButtonState;
MouseHookRecord MouseHooks;

uint8_t PanelImage[4 + PanelRowBytes * PanelHeight];
int PanelColour, PanelShadow, SavedPanelColour;

bool UnsavedChanges;
DragRecord Drag;
uint8_t CoordinatesSide;
std::vector<AgreementRecord> AgreementTable;
std::string DroppedFile;

void ResetUiState() {
  PointerX = PointerY = 0;
  PointerRange = {0, 0, 639, 399};
  ButtonState = 0xF0;  // no button held
  MouseHooks = {0, 0, nullptr, nullptr, nullptr};
  DrawPanelImage();
  PanelColour = 15;
  PanelShadow = 1;
  SavedPanelColour = 0;
  UnsavedChanges = false;
  Drag = {false, false, false};
  CoordinatesSide = 0;
  AgreementTable.clear();
  DroppedFile.clear();
}

namespace {
// The state exists from the start, before the main sequence resets it.
const bool UiStateSet = (ResetUiState(), true);
}  // namespace
