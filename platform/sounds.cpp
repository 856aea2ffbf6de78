#include "platform/sounds.h"

#include <fstream>
#include <string>
#include <utility>

namespace platform {
namespace {

SoundHooks& Hooks()
{
    static SoundHooks hooks;
    return hooks;
}

} // namespace

void SetSoundHooks(SoundHooks hooks)
{
    Hooks() = std::move(hooks);
}

void PlaySoundResource(const std::string& name)
{
    const SoundHooks& hooks = Hooks();
    if (!hooks.playSound || !hooks.playSound(name))
        Beep();
}

void Beep()
{
    if (const SoundHooks& hooks = Hooks(); hooks.beep)
        hooks.beep();
}

void PlayClick(int audio)
{
    if (audio == 1)
        PlaySoundResource("click");
}

bool SoundDevicePresent()
{
    // Each card is a line " 0 [PCH            ]: ..."; without a card the
    // file says "--- no soundcards ---" or is missing.
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    while (std::getline(cards, line))
        if (line.find('[') != std::string::npos)
            return true;
    return false;
}

} // namespace platform
