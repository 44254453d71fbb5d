// The virtual sound cards (sound_cards.cpp: the PC-9801-86 board and what
// both cards share; sound_wss.cpp: the WSS card and the DMA controller).
//
// The card installed is VmSoundCard ("wss", "86" or "none"), looked at on
// every access, so a test may change it at any time. A card plays by the
// machine's clock: the milliseconds that VmDeliverInterrupts lets pass
// (virtual in a scripted run) turn into frames at the card's rate, and the
// frames played go out as signed 16-bit stereo host samples, to
// VmSoundOutput while VmKeepSoundOutput is set and to the audio output of
// the build, if it has one. A card's interrupt is raised at the moment of
// the clock at which its buffer ran out, on the program's own thread.
// Only files of src/platform (and tests) include this header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// What the cards answer; VmInit puts these back.
struct VmSoundCardAnswers {
  int boardId = -1;              // port A460h; -1: the card's own (86 board 40h, WSS 60h)
  uint16_t chipBase = 0x188;     // where the 86 board's sound chip answers; 0: nowhere
  uint8_t jumper86 = 3;          // its interrupt jumper: 0 IRQ 3, 1 IRQ 13, 2 IRQ 10, 3 IRQ 12
  uint8_t wssConfig = 0x22;      // port F40h at power-on: IRQ 12, DMA channel 1
  uint8_t wssIrqSetting = 0x10;  // port 881Eh
  int wssStartFailures = 0;      // playback starts the codec ignores before it obeys
};
extern VmSoundCardAnswers VmSoundCardSettings;

// While a card plays, the clock is let pass at least this often: its frames
// reach the audio output a few milliseconds at a time, and an interrupt
// comes no later than this after its buffer ran out.
constexpr uint32_t VmCardFeedMs = 5;

// The rate the installed card plays at now (0 with no card).
uint32_t VmSoundCardRate();
// Every byte the 86 board's FIFO port took, while VmKeepSoundOutput is set.
extern std::vector<uint8_t> VmBoard86FifoLog;

// The build's audio output: frames of signed 16-bit stereo at a rate. The
// SDL build registers one (from a static initialiser); without one the
// samples go only to VmSoundOutput.
using VmAudioPlay = void (*)(const int16_t* samples, size_t frames, uint32_t rate);
void VmSetAudioOutput(VmAudioPlay play);

// For the cards: hand played frames to the capture and the audio output.
void VmCardOutput(const int16_t* samples, size_t frames, uint32_t rate);
// The A460h answer for a card whose own identification is `own`.
uint8_t VmCardId(uint8_t own);
uint32_t VmBoard86Rate();
uint32_t VmWssRate();
