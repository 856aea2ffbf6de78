#pragma once

// FluidSynth, loaded the first time something is played or rendered to
// sound rather than when the program starts: the library and its audio back
// ends are some fifty shared libraries that a program that never plays need
// not load. Its header gives the types; the functions come from the loaded
// library.
//
//     std::string error;
//     if (!LoadFluidSynth(error)) { report(error); return; }
//     fluid_settings_t* settings = Fluid().new_fluid_settings();

#include <fluidsynth.h>

#include <string>

#define SCV_FLUID_FUNCTIONS(X)                                                                      \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setstr) X(fluid_settings_setnum) \
    X(fluid_settings_setint) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)          \
    X(fluid_synth_write_s16) X(fluid_synth_system_reset) X(fluid_synth_all_sounds_off)               \
    X(fluid_synth_handle_midi_event) X(new_fluid_player) X(delete_fluid_player) X(fluid_player_stop) \
    X(fluid_player_add_mem) X(fluid_player_play) X(fluid_player_get_status)                          \
    X(fluid_player_get_total_ticks) X(fluid_player_get_current_tick)                                 \
    X(fluid_player_set_playback_callback) X(fluid_midi_event_get_type)                               \
    X(fluid_midi_event_get_velocity) X(new_fluid_audio_driver) X(new_fluid_audio_driver2)            \
    X(delete_fluid_audio_driver)

// The functions of FluidSynth the program calls, by their own names.
struct FluidLibrary {
#define SCV_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    SCV_FLUID_FUNCTIONS(SCV_FLUID_MEMBER)
#undef SCV_FLUID_MEMBER
};

// Loads FluidSynth on the first call (later calls only answer); false, with
// the reason for the user in error, when the library or one of its
// functions is not there.
bool LoadFluidSynth(std::string& error);

// The loaded library's functions; only after LoadFluidSynth said true.
const FluidLibrary& Fluid();
