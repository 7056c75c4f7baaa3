// Kit settings and hooks beyond the game's kit.h: headless mode for the
// runner and tests, the windowed start, scripted devices, the random seed,
// and the start/stop hooks of the sound output.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace kit {

// Made before KitInit. Headless: KitInit opens no window and no sound device,
// and the kit runs on the virtual clock (switched to at once), so SleepMs
// never waits for real and nothing depends on the machine's speed.
void SetHeadless(bool headless);
bool Headless();

// Made before KitInit: start in a window instead of full screen on the desktop.
void SetStartWindowed(bool windowed);

// Headless devices: ReadGamepad returns this record (idle until set) and the
// pointer sits here until the game or the script moves it.
void SetScriptedPad(const PadRecord& record);
void SetScriptedPointer(int x, int y);
// The scripted devices in a real window too (the runner's measurements of the
// real presenting path): the pad, mouse and keyboard are then not read.
void SetScriptedDevices(bool scripted);

// On by default: a frame whose drawing calls repeat the last frame's is
// neither drawn nor presented (kit/draw/frame_record.h). Off, every frame is
// drawn in full, to show the two give the same pictures. Made between frames.
void SetUnchangedFrameSkip(bool enabled);
// How many frames were found unchanged so far.
long UnchangedFrameCount();
// How many frames were drawn and shown in part, only the bands of rows whose
// drawing changed, and how many bands of rows those were in all
// (kit/draw/changed_rows.h); the skip turns this off too.
struct PartialFrames {
    long frames = 0, bands = 0;
    int rowsPerBand = 0;
};
PartialFrames PartialFrameCount();

// Makes RandomUpTo's sequence repeatable; without it the first draw seeds
// from the system's entropy.
void SeedRandom(uint64_t seed);

// Defined by the sound module: KitInit starts the sound output after the
// window (false only when sound cannot work at all, which is not fatal) and
// KitShutdown stops it before the window goes. In headless mode the sound
// module opens no device.
bool StartSoundOutput();
void StopSoundOutput();

}  // namespace kit
