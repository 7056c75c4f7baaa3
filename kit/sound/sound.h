// The kit's sound system behind LoadSoundFile, PlaySound and the rest (kit.h):
// sound handles, the output device, and time. With a device, the device's
// callback pulls the mix and so moves every play on; without one (the
// virtual clock of the headless runner and tests, or a machine with no sound
// output) the plays follow the kit's clock instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// KitInit starts the sound system through StartSoundOutput (kit/platform.h),
// with a device unless headless; a load starts it by itself otherwise.
// Starting again switches between device and clock. StopSoundOutput
// releases every sound and closes the device.
void StartAudio(bool withDevice);
bool AudioDeviceOpen();

// The release behind ReleaseSound, for the kit's single release operation:
// false when handle is not a live sound handle.
bool ReleaseSoundHandle(int handle);
// How many released sounds still finish a play once; frees those that ended.
size_t ReleasedSoundsStillPlaying();

// Pulls the next frames of the mix, interleaved stereo at 48 kHz, as the
// device would; lets tests listen without a device.
void PullMixedAudio(int16_t* out, size_t frames);

// True once a sound's file is decoded to its end (long music finishes on a
// background thread after its load has returned); false for a bad handle.
bool SoundFullyDecoded(int handle);

// Where there are no threads (the browser build without them, or a test
// that asks), a load decodes the start of its file and the rest is decoded a
// slice at each call of DecodeSoundsBetweenFrames, which the kit makes once a
// frame after presenting it.
void SetSoundDecodingBetweenFrames(bool betweenFrames);
void DecodeSoundsBetweenFrames();

// Sound handles now live.
int LiveSoundCount();

// A load of file bytes decoded before (and still kept) shares that decoding:
// no work in the frame of the load, the same samples. Kept are the sounds
// loaded lately, up to this many bytes of samples and file; the sounds still
// loaded stay as long as their handles whatever the budget. 0 keeps nothing;
// stopping the sound output forgets them all. The game's four pieces of
// music and its effects come to about 36 MB with their files: they all fit,
// so the music decoded ahead at the title is still there when it is loaded.
constexpr size_t kDefaultDecodedSoundBudget = size_t{48} << 20;
void SetDecodedSoundBudget(size_t bytes);
// How many times a file was decoded, by a load or a preload (the other loads
// shared a decoding).
size_t SoundFilesDecoded();

// Reads the files now (the file layer is not shared with the helper) and
// starts decoding them, in order, on a helper thread, into the store above:
// a later load of one decodes nothing in its frame. Missing or damaged files
// are left for the load that needs them to report. Stopping the sound output
// stops the helper after the file it is on.
void PreloadSounds(const std::vector<std::string>& paths);
// Waits until the helper has started decoding every file asked for and the
// store holds them.
void WaitForPreloadedSounds();

}  // namespace kit
