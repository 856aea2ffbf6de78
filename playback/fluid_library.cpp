/*
 * Binds the synthesiser's functions at run time. The first call to either public function opens
 * the library and looks up each listed function; both then read that one shared result.
 */
#include "playback/fluid_library.h"

#include "platform/shared_library.h"

namespace {

struct LoadedFluid {
    FluidLibrary functions;
    std::string error;   // empty when every function was found
};

// Made on the first call, and never changed after.
const LoadedFluid& LoadedOnce()
{
    // A function-local static is initialised once even when threads race to the first call, so a
    // failed load is not retried.
    static const LoadedFluid loaded = [] {
        LoadedFluid made;
        platform::SharedLibrary library("libfluidsynth.so.3", "The synthesiser library",
                                        "nothing can be played");
#define SCV_FLUID_FIND(name) library.Find(made.functions.name, #name);
        SCV_FLUID_FUNCTIONS(SCV_FLUID_FIND)
#undef SCV_FLUID_FIND
        made.error = library.Error();
        return made;
    }();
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
