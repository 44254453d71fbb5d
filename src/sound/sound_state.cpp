// The sound subsystem's state, and the one place its start values are written.
#include "platform/memory.h"
#include "sound/sound_internal.h"

uint8_t SoundDevice;
uint16_t SoundPlaying;

DosFile* WavFile;
uint32_t BytesLeft;
uint16_t BuffersReady;
uint8_t* ChunkBuffer;
uint16_t ChunkBytes;
uint8_t SampleLayout;
uint8_t* DmaBuffer[2];
uint16_t FillIndex, PlayIndex;
uint16_t SampleBits;

uint8_t SoundVector;
InterruptHandler SavedSoundHandler;
uint8_t SavedSoundMask;
bool SoundLineUnmasked;

uint16_t FmBase;
bool Board86Present;

uint8_t WssConfig;

// The file and the buffers that an open device still holds are given back
// first; the device itself is left as it is.
void ResetSoundState() {
  if (WavFile) DosClose(WavFile);
  MemFree(ChunkBuffer);
  MemFree(DmaBuffer[0]);
  MemFree(DmaBuffer[1]);
  SoundDevice = NoSoundDevice;
  SoundPlaying = 0;
  WavFile = nullptr;
  BytesLeft = 0;
  BuffersReady = 0;
  ChunkBuffer = nullptr;
  ChunkBytes = 0;
  SampleLayout = 0;
  DmaBuffer[0] = DmaBuffer[1] = nullptr;
  FillIndex = PlayIndex = 0;
  SampleBits = 8;
  SoundVector = 0;
  SavedSoundHandler = nullptr;
  SavedSoundMask = 0xFF;
  SoundLineUnmasked = false;
  FmBase = 0;
  Board86Present = false;
  WssConfig = 0;
}
