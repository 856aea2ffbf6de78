// Closing the program: every setting written back to the settings file.
#include "model/frame_settings.h"
#include "model/messages.h"
#include "model/settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// The settings file goes to the configuration folder: keep it out of the
// user's own, in a folder removed at exit.
struct PrivateConfigFolder {
    PrivateConfigFolder()
    {
        if (!::mkdtemp(name.data()))
            std::abort();
        ::setenv("SCORVANE_CONFIG_DIR", name.c_str(), 1);
    }
    ~PrivateConfigFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(name, ec);
    }
    std::string name = "/tmp/scorvane-bench-XXXXXX";
};

// What the frame does when it closes, on settings as a first start reads
// them (the history full): write every value back and close the store.
void BM_SaveAllSettings(benchmark::State& state)
{
    static PrivateConfigFolder folder;
    TSettingsEnvironment environment;
    environment.screenWidth = 1920;
    environment.screenHeight = 1080;
    environment.tempFolder = folder.name;
    TFrameSettings frame;
    OpenSettings(SettingsKey, 0);
    ReadAllSettings(frame, environment);
    for (int i = 1; i <= 9; ++i)
        frame.history.push_back("/home/user/scores/score number " + std::to_string(i) + ".scv");
    CloseSettings();
    for (auto _ : state) {
        OpenSettings(SettingsKey, 0);
        SaveAllSettings(frame, ProgramFileVersion());
        CloseSettings();
    }
    CancelledWarnings.reset();
}
BENCHMARK(BM_SaveAllSettings)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

} // namespace
