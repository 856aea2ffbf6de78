// Closing the program: every setting written back to the settings file.
// Starting it on a settings file grown large: the store opened on it.
#include "model/frame_settings.h"
#include "model/messages.h"
#include "model/settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        Use();
    }
    void Use() const { ::setenv("SCORVANE_CONFIG_DIR", name.c_str(), 1); }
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
    folder.Use();
    TSettingsEnvironment environment;
    environment.screenWidth = 1920;
    environment.screenHeight = 1080;
    environment.tempFolder = folder.name;
    FrameSettings frame;
    OpenSettings(SettingsKey, 0);
    ReadAllSettings(frame, environment);
    for (int i = 1; i <= 9; ++i)
        frame.history.push_back("/home/user/scores/score number " + std::to_string(i) + ".scv");
    CloseSettings();
    for (auto _ : state) {
        OpenSettings(SettingsKey, 0);
        SaveAllSettings(frame);
        CloseSettings();
    }
}
BENCHMARK(BM_SaveAllSettings)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

// A settings file of `range(0)` keys in one section and a quarter as many
// sections of one key each: opening the store reads it whole.
void BM_OpenLargeSettings(benchmark::State& state)
{
    static PrivateConfigFolder folder;
    folder.Use();
    const int keys = int(state.range(0));
    {
        std::ofstream file(std::filesystem::path(folder.name) / "Scorvane 6.ini", std::ios::binary);
        file << "[Big]\n";
        for (int i = 0; i < keys; ++i)
            file << "Key" << i << '=' << i << '\n';
        for (int i = 0; i < keys / 4; ++i)
            file << "\n[Section" << i << "]\nValue=" << i << '\n';
    }
    for (auto _ : state) {
        OpenSettings(SettingsKey, 0);
        benchmark::DoNotOptimize(ReadSettingInteger("Big", "Key1", 0));
        CloseSettings();
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_OpenLargeSettings)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
