// Sound and external programs: what the other subsystems call.
#pragma once
#include <cstdint>
#include <string>

// 1 while a WAV plays: FKiSS stops a sound only then, and the main loop's
// closing sequence waits until it is 0.
extern uint16_t SoundPlaying;

// The FKiSS SOUND action: whether the program plays the file itself, and
// playing it; StopSound ends it (a SOUND action without a name).
bool IsWavName(const std::string& name);
void PlayWav(const std::string& name);
void StopSound();
// The FKiSS timers and handlers, and the main loop's closing wait, keep the
// stream fed between the device's interrupts.
void PollSound();
// FKiSS set-up (with the WAV option) finds the device: 0, or -1 for none.
// FKiSS release and the main loop's closing sequence close it.
int SoundInit();
void SoundClose();

// How RunCommand treats the child's screen, the current directory and a
// failure to run it; the values are those of the callers' table, 0 and 1.
enum CommandScreen : uint8_t {
  TextScreen = 0,  // the child gets the text screen, the graphics screen comes back after
  KeepScreen = 1,  // the graphics screen stays (a child that prints nothing)
};
enum CommandDirectory : uint8_t {
  StayInDirectory = 0,
  ChangeToDirectory = 1,  // the directory is current while the child runs
};
enum CommandErrors : uint8_t {
  NoErrorBox = 0,
  ShowErrorBox = 1,  // a failure to find or start the program is shown in a message box
};

// A program the user named (the command shell and the editor from the main
// menu): its exit status, -1 when it could not be started, 2 when not found.
int RunCommand(const std::string& directory, const std::string& commandLine,
               CommandScreen screen, CommandDirectory changeDirectory, CommandErrors errors);
// Commands that came with the set (an "@E" comment, the set's "panic.bat")
// run as RunCommand runs them, but only once the user has agreed to that
// command line; one the user skips is not run.
int RunSetCommand(const std::string& directory, const std::string& commandLine,
                  CommandScreen screen, CommandDirectory changeDirectory, CommandErrors errors);
// The commands of FKiSS actions: a SHELL action (TextScreen) came with the
// set and is asked about; the external PCM player of a SOUND action
// (KeepScreen) is the user's own option and is not.
int RunActionCommand(const std::string& directory, const std::string& commandLine,
                     CommandScreen screen, CommandDirectory changeDirectory, CommandErrors errors);

// All of sound's state back to its start values, no device and nothing
// playing, its file and buffers given back: ResetAllState calls it when the
// main sequence starts.
void ResetSoundState();
