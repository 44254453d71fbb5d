// Sound and external programs: what the other subsystems call.
#pragma once
#include <cstdint>
#include <string>

extern uint8_t SoundDevice;      // 0 none, 1 PC-9801-86, 2 WSS
extern uint16_t SoundPlaying;

bool IsWavName(const std::string& name);
void PlayWav(const std::string& name);
void StopSound();
void PollSound();
int SoundInit();                 // 0 or -1
void SoundClose();

int RunCommand(const std::string& directory, const std::string& commandLine,
               int keepScreen, int changeDirectory, int showError);
void ChangeDirectory(const std::string& path);
