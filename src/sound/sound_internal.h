// The sound subsystem's own state and the operations its files share: the
// device in use, the child programs (command.cpp), the WAV stream (wav.cpp),
// the choice of device (devices.cpp) and the two drivers (board86.cpp,
// wss.cpp). All of the state is defined in sound_state.cpp. Only files of
// src/sound (and the tests) include this header.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "platform/pc98.h"
#include "sound/sound.h"

// ------------------------------------------------------------ the device
enum : uint8_t { NoSoundDevice = 0,
                 Board86Device = 1,
                 WssDevice = 2 };
extern uint8_t SoundDevice;  // the one SoundInit found

// --------------------------------------------------------- child programs
// What RunSetCommand and RunActionCommand yield for a command from the set
// that the user chose not to run.
constexpr int CommandSkipped = -2;
// Changes drive and directory in one step (a drive letter is dropped here).
void ChangeDirectory(const std::string& path);

// ------------------------------------------------------------ the stream
constexpr uint16_t StereoChunkBytes = 28672;  // file bytes of a stereo chunk, and FIFO bytes of every chunk
constexpr uint16_t MonoChunkBytes = 14336;
constexpr uint16_t Board86SilenceBytes = 4096;
constexpr uint16_t DmaBufferBytes = 16384;

extern DosFile* WavFile;    // nullptr when no file is open
extern uint32_t BytesLeft;  // data bytes not yet read from WavFile
extern uint16_t BuffersReady;

// 86 board
extern uint8_t* ChunkBuffer;
extern uint16_t ChunkBytes;
extern uint8_t SampleLayout;  // bit 0 stereo, bit 1 16-bit samples

// WSS card
extern uint8_t* DmaBuffer[2];
extern uint16_t FillIndex, PlayIndex;
extern uint16_t SampleBits;

void CloseWavFile();
// The stream's part of each device interrupt.
void Stream86Interrupt();
void StreamWssInterrupt();

// ------------------------------------------------ the interrupt line
extern uint8_t SoundVector;
extern InterruptHandler SavedSoundHandler;
extern uint8_t SavedSoundMask;
extern bool SoundLineUnmasked;

void UnmaskSoundLine();
void RestoreSoundLine();
// Polls a status port until the bit reads clear. A device that never lets
// go (a floating bus reads all ones) must not hang the program, so the wait
// gives up after a while.
void WaitPortBitClear(uint16_t port, uint8_t bit);

// ------------------------------------------------------------- 86 board
extern uint16_t FmBase;
extern bool Board86Present;

bool Board86Init();
bool ProbeChip(uint16_t address);
void ChipWrite(uint8_t reg, uint8_t value);
uint8_t Board86RateCode(uint32_t rate);
void ConfigureBoard86(uint32_t rate, uint16_t channels, uint16_t bits);
void StartBoard86();
int SendChunk86();  // 1 when the chunk sent was the last
void Board86Stop();
void Board86Interrupt(Regs& regs);
void Board86Close();

// --------------------------------------------------------------- WSS card
extern uint8_t WssConfig;  // port F40h as found, written back at close

bool WssInit();
void CodecWrite(uint8_t index, uint8_t value);
uint8_t WssRateCode(uint32_t rate);
void ConfigureWss(uint32_t rate, uint16_t channels, uint16_t bits);
void StartWssDma();
bool WssDmaRequested();
// The codec and the channel shut down, without touching the interrupt flag
// (the interrupt handler runs with interrupts disabled and must stay so).
void WssShutDown();
void WssStop();
void WssInterrupt(Regs& regs);
void WssClose();
