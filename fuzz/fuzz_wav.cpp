// The WAV header reader and the stream behind it: the input as a .WAV file
// played on the virtual WSS card and then on the 86 board, each fed by
// PollSound for a while and stopped.
#include "fkiss/fkiss.h"
#include "harness.h"
#include "platform/fake/fake.h"
#include "platform/machine.h"
#include "setdata/setdata.h"
#include "sound/sound.h"

namespace {
void PlayOn(const char* card) {
  FuzzReset();
  FakeSetSoundCard(card);
  SetDirectory = FuzzDirectory();
  if (SoundInit() == 0) {
    PlayWav("fuzz.wav");
    for (int i = 0; i < 40 && SoundPlaying; ++i) {
      FakeAdvanceClock(250);
      MachinePoll();  // the card's interrupt for what it has played
      PollSound();
    }
    StopSound();
    SoundClose();
  }
  FakeSoundOutput();
  FuzzDrainConsole();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteInput("fuzz.wav", data, size);
  PlayOn("wss");
  PlayOn("86");
  return 0;
}
