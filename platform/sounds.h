#pragma once

// The program's short sounds: the click of an attribute toggle. The Qt
// program installs a player at start-up; until then (tests, tools), and
// wherever there is no sound device, the sounds are silent. A sound that
// cannot be played is never an error: a beep stands in for it.

#include <functional>
#include <string>

namespace platform {

struct SoundHooks {
    // Starts the program's sound of that name and returns at once; false
    // when it cannot be played.
    std::function<bool(const std::string& name)> playSound;
    // The system's beep.
    std::function<void()> beep;
};

// Installs the player; members left empty stay silent.
void SetSoundHooks(SoundHooks hooks);

// Plays the program's sound of that name without waiting for it, or beeps
// when it cannot be played.
void PlaySoundResource(const std::string& name);

// The click of the user's Audio setting: only setting 1 clicks.
void PlayClick(int audio);

// The system's beep: what a refused key sounds like.
void Beep();

// Whether the machine has a sound card (the kernel lists one under
// /proc/asound).
bool SoundDevicePresent();

} // namespace platform
