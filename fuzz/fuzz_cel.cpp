// The cel reader on one .CEL file named by two cel lines (the second shares
// the first's image), then the view laid out so that the compositor of the
// screen the set gets (8-bit, or true colour for a 32-bit cel) draws it.
#include "display/display.h"
#include "harness.h"
#include "setdata/setdata_internal.h"
#include "setdata/setdata.h"
#include "ui/ui_internal.h"

namespace {
const char Cnf[] = "(640,400)\n%p.kcf\n#0 fuzz.cel\n#1.2 FUZZ.CEL *0 :0 1\n$0 0,0 20,10\n$0 -30,-40 600,300\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReset();
  ResetDisplayState();
  FuzzWriteInput("fuzz.cel", data, size);
  FuzzWriteInput("fuzzcel.cnf", reinterpret_cast<const uint8_t*>(Cnf), sizeof Cnf - 1);
  if (FuzzLoadSet("fuzzcel.cnf")) {
    ScreenWidth = 640;
    ScreenHeight = 480;
    SetSceneDepth(ChooseSceneDepth());
    SetUpPanel();
    LayoutView();
    SwitchSet(1);
  }
  FuzzUnloadSet();
  FuzzDrainConsole();
  return 0;
}
