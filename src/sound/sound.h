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

// Commands that came with the set (a SHELL action, an "@E" comment, the set's
// "panic.bat") run as RunCommand runs them, but only once the user has agreed
// to that command line (AgreeToRun); a command the user skips is not run and
// yields CommandSkipped. Programs the user named go through RunCommand.
constexpr int CommandSkipped = -2;
int RunSetCommand(const std::string& directory, const std::string& commandLine,
                  int keepScreen, int changeDirectory, int showError);
// The commands of FKiSS actions: a SHELL action (keep screen 0) came with the
// set and is asked about; the external PCM player of a SOUND action (keep
// screen 1) is the user's own option and is not.
int RunActionCommand(const std::string& directory, const std::string& commandLine,
                     int keepScreen, int changeDirectory, int showError);
