#include "playback/fluid_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

struct LoadedFluid {
    FluidLibrary functions;
    std::string error;   // empty when every function was found
};

// Made once, on the first call, and never changed after.
const LoadedFluid& LoadedOnce()
{
    static LoadedFluid loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        // The library stays loaded for the life of the process: its audio
        // threads may outlive any one player.
        void* library = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            loaded.error = "The synthesiser library (libfluidsynth.so.3) is not installed, so nothing can "
                           "be played.";
            return;
        }
#define SCV_FLUID_FIND(name)                                                                        \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));             \
    if (!loaded.functions.name && loaded.error.empty())                                             \
        loaded.error = "The synthesiser library (libfluidsynth.so.3) lacks " #name ", so nothing "     \
                       "can be played.";
        SCV_FLUID_FUNCTIONS(SCV_FLUID_FIND)
#undef SCV_FLUID_FIND
    });
    return loaded;
}

} // namespace

bool LoadFluidSynth(std::string& error)
{
    const LoadedFluid& loaded = LoadedOnce();
    if (!loaded.error.empty())
        error = loaded.error;
    return loaded.error.empty();
}

const FluidLibrary& Fluid()
{
    return LoadedOnce().functions;
}
