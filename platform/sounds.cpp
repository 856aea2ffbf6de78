#include "platform/sounds.h"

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
    if (hooks.playSound && hooks.playSound(name))
        return;
    if (hooks.beep)
        hooks.beep();
}

void PlayClick(int audio)
{
    if (audio == 1)
        PlaySoundResource("click");
}

} // namespace platform
