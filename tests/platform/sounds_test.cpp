/*
 * Checks which sounds are asked for, using hooks that write the sound's name or "beep" into a
 * shared list instead of playing anything. Each check compares the whole list, so an extra,
 * missing or misordered sound fails it.
 */
#include "platform/sounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Sounds : public testing::Test {
protected:
    // The hooks hold a pointer to the fixture, so they are cleared before it goes away.
    void TearDown() override { platform::SetSoundHooks({}); }

    // A player that records what it was asked; `plays` says whether it can.
    void Install(bool plays)
    {
        platform::SoundHooks hooks;
        hooks.playSound = [this, plays](const std::string& name) {
            heard_.push_back(name);
            return plays;
        };
        hooks.beep = [this] { heard_.push_back("beep"); };
        platform::SetSoundHooks(std::move(hooks));
    }

    std::vector<std::string> heard_;
};

TEST_F(Sounds, OnlyAudioSettingOneClicksAndAFailedSoundBeepsInstead)
{
    struct Case {
        const char* name;
        int audio;
        bool plays;
        std::vector<std::string> heard;
    };
    // Only setting 1 reaches the player: with 2 even the beep stays out, although the player would
    // refuse.
    const std::vector<Case> cases = {
        {"click played", 1, true, {"click"}},
        {"click that cannot play", 1, false, {"click", "beep"}},
        {"audio off", 0, true, {}},
        {"another setting", 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list outlives a case, so it is emptied before the next.
        heard_.clear();
        Install(c.plays);
        platform::PlayClick(c.audio);
        EXPECT_EQ(heard_, c.heard);
    }
}

TEST_F(Sounds, WithoutAPlayerEverySoundIsSilent)
{
    // With both hooks empty, the two calls need only return.
    platform::SetSoundHooks({});
    platform::PlayClick(1);
    platform::PlaySoundResource("click");
    // Only a beep, no player: the beep stands in.
    platform::SoundHooks hooks;
    hooks.beep = [this] { heard_.push_back("beep"); };
    platform::SetSoundHooks(std::move(hooks));
    platform::PlaySoundResource("click");
    EXPECT_EQ(heard_, std::vector<std::string>{"beep"});
}

} // namespace
