// The virtual sound cards heard through SDL audio.
//
// What this file implements:
//   [x] The frames a card plays (signed 16-bit stereo), queued to an SDL
//       device opened at the card's own rate, so nothing is resampled here;
//       a sound at another rate reopens the device
//   [x] A cushion of silence ahead of frames that find the queue empty: the
//       cards hand over what the clock has played, a few milliseconds at a
//       time, and the device must not run dry between two polls
//   [x] SDL_AUDIODRIVER=dummy or disk (SDL_DISKAUDIOFILE) for runs without
//       a sound card
//   [x] At the end, what is queued plays out before the device closes (not
//       for the dummy driver, which nobody hears)
//   [x] No audio at all: one note, and the machine runs on silently
// The frames arrive on the program's thread; SDL's audio thread only takes
// them from the queue.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/common/sound_cards.h"
#include "platform/sdl/sdl_host.h"

namespace {

constexpr uint32_t DrainLimitMs = 10000;
// Silence after which the device is closed: long enough that it has played
// out its own buffer and that a row of short sounds keeps one device.
constexpr uint64_t CloseAfterSilentMs = 1000;
// A scripted run plays by its virtual clock, far ahead of the device: what
// lies further ahead than this is let go rather than kept in memory.
constexpr uint32_t QueueLimitSeconds = 60;

SDL_AudioDeviceID device = 0;
uint32_t deviceRate = 0;
uint32_t deviceFrames = 0;  // frames the device takes per callback
bool audioUnavailable = false;
// Interleaved stereo; the audio thread reads from queueHead. Both are
// touched only with the device locked (the callback runs locked).
std::vector<int16_t> queue;
size_t queueHead = 0;
uint64_t silentSinceMs = 0;  // when the queue was first seen empty; 0 while it plays

size_t QueuedSamples() { return queue.size() - queueHead; }

void Callback(void*, Uint8* stream, int length) {
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  size_t wanted = size_t(length) / sizeof(int16_t);
  size_t taken = QueuedSamples() < wanted ? QueuedSamples() : wanted;
  std::memcpy(out, queue.data() + queueHead, taken * sizeof(int16_t));
  std::memset(out + taken, 0, (wanted - taken) * sizeof(int16_t));
  queueHead += taken;
  if (queueHead == queue.size()) {
    queue.clear();
    queueHead = 0;
  } else if (queueHead > 65536 && queueHead * 2 > queue.size()) {
    queue.erase(queue.begin(), queue.begin() + long(queueHead));
    queueHead = 0;
  }
}

// About 10 ms per callback whatever the rate.
uint16_t CallbackFrames(uint32_t rate) {
  uint16_t frames = 64;
  while (frames < 4096 && frames * 100u < rate) frames = uint16_t(frames * 2);
  return frames;
}

void Unavailable(const char* what) {
  std::fprintf(stderr, "No sound output (%s: %s); the sound cards play silently\n", what,
               SDL_GetError());
  audioUnavailable = true;
}

bool Open(uint32_t rate) {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Unavailable("audio");
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = int(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = CallbackFrames(rate);
  want.callback = Callback;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device) {
    Unavailable("audio device");
    return false;
  }
  deviceRate = rate;
  deviceFrames = have.samples;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void Close() {
  if (!device) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  deviceRate = 0;
  queue.clear();
  queueHead = 0;
  silentSinceMs = 0;
}

void Play(const int16_t* samples, size_t frames, uint32_t rate) {
  if (audioUnavailable || rate == 0) return;
  if (device && rate != deviceRate) Close();
  if (!device && !Open(rate)) return;
  SDL_LockAudioDevice(device);
  if (QueuedSamples() == 0) {
    size_t cushionFrames = size_t(deviceFrames) * 2 + rate / 50;
    queue.insert(queue.end(), cushionFrames * 2, int16_t(0));
  }
  queue.insert(queue.end(), samples, samples + frames * 2);
  size_t limit = size_t(rate) * QueueLimitSeconds * 2;
  if (QueuedSamples() > limit) queueHead = queue.size() - limit;
  SDL_UnlockAudioDevice(device);
  silentSinceMs = 0;
}

[[maybe_unused]] const bool registered = (VmSetAudioOutput(Play), true);

}  // namespace

uint32_t HostAudioDue() {
  if (!device) return HostNothingDue;
  SDL_LockAudioDevice(device);
  uint64_t queuedFrames = QueuedSamples() / 2;
  SDL_UnlockAudioDevice(device);
  // While a card plays it feeds the queue and says when; once it stopped,
  // the silence is counted from when the queue has played out.
  if (queuedFrames > 0) return uint32_t((queuedFrames + deviceFrames) * 1000 / deviceRate + 1);
  uint64_t now = SDL_GetTicks64();
  if (silentSinceMs == 0) silentSinceMs = now;
  if (now - silentSinceMs < CloseAfterSilentMs) return uint32_t(silentSinceMs + CloseAfterSilentMs - now);
  Close();
  return HostNothingDue;
}

void HostAudioStop() {
  if (!device) return;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || std::strcmp(driver, "dummy") != 0) {
    SDL_LockAudioDevice(device);
    uint64_t left = QueuedSamples() / 2;
    SDL_UnlockAudioDevice(device);
    uint64_t limit = left * 1000 / deviceRate + 100;
    if (limit > DrainLimitMs) limit = DrainLimitMs;
    uint32_t start = SDL_GetTicks();
    for (;;) {
      SDL_LockAudioDevice(device);
      bool empty = QueuedSamples() == 0;
      SDL_UnlockAudioDevice(device);
      if (empty || SDL_GetTicks() - start >= limit) break;
      SDL_Delay(5);
    }
    // The device's own buffer holds the last frames taken.
    SDL_Delay(uint32_t(uint64_t(deviceFrames) * 2000 / deviceRate) + 20);
  }
  Close();
}
