// The synthesiser, through FluidSynth.
#include "playback/synth.h"

#include "playback/fluid_library.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// FluidSynth's objects, freed in the reverse order of making them.
struct FluidSettings {
    // This initialiser already calls into the library, so LoadFluidSynth must have succeeded
    // before one is made; RenderMidi and LoadedSynth both test that first.
    fluid_settings_t* p = Fluid().new_fluid_settings();
    ~FluidSettings() { Fluid().delete_fluid_settings(p); }
};
struct FluidSynth {
    // Null when FluidSynth could not make it; the constructor reports nothing, so whoever makes
    // one tests p before using it.
    fluid_synth_t* p;
    explicit FluidSynth(fluid_settings_t* s) : p(Fluid().new_fluid_synth(s)) {}
    ~FluidSynth() { if (p) Fluid().delete_fluid_synth(p); }
};
struct FluidPlayer {
    fluid_player_t* p;
    explicit FluidPlayer(fluid_synth_t* s) : p(Fluid().new_fluid_player(s)) {}
    ~FluidPlayer() { if (p) { Fluid().fluid_player_stop(p); Fluid().delete_fluid_player(p); } }
};
struct FluidDriver {
    fluid_audio_driver_t* p;
    FluidDriver(fluid_settings_t* s, fluid_synth_t* synth) : p(Fluid().new_fluid_audio_driver(s, synth)) {}
    ~FluidDriver() { if (p) Fluid().delete_fluid_audio_driver(p); }
};

// The last argument of sfload has the channels' presets reassigned, so that they take their
// instruments from this font.
bool LoadFont(fluid_synth_t* synth, const std::string& soundFont, std::string& error)
{
    if (soundFont.empty() || Fluid().fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        error = soundFont.empty() ? "No General MIDI sound font is installed."
                                  : "The sound font " + soundFont + " cannot be loaded.";
        return false;
    }
    return true;
}

bool StartPlayer(fluid_player_t* player, const std::vector<std::uint8_t>& midi, std::string& error)
{
    static const std::uint8_t header[] = {'M', 'T', 'h', 'd'};
    // The tests run left to right, so the size is known before the first four bytes are compared.
    // 14 bytes is a complete header chunk: 4 of type, 4 of length, 6 of data. A null player ends
    // in the same error, which spares the callers a test.
    if (!player || midi.size() < 14 || !std::equal(header, header + 4, midi.begin())
        || Fluid().fluid_player_add_mem(player, midi.data(), midi.size()) != FLUID_OK
        || Fluid().fluid_player_play(player) != FLUID_OK) {
        error = "The MIDI file cannot be played.";
        return false;
    }
    return true;
}

void PutLE(std::vector<char>& out, std::uint32_t value, int bytes)
{
    // Low byte first whatever the machine's own order: 44100 (0xAC44) in 4 bytes gives 44 AC 00
    // 00.
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

} // namespace

std::string GeneralMidiSoundFont()
{
    static const char* const candidates[] = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/soundfonts/default.sf2",
    };
    // With an error code the test answers false for a path that cannot be examined, instead of
    // throwing, and the search goes on.
    std::error_code ec;
    for (const char* path : candidates)
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    return {};
}

bool ReadFileBytes(const std::string& fileName, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool RenderMidi(const std::vector<std::uint8_t>& midi, const std::string& soundFont,
                RenderedSound& sound, std::string& error)
{
    if (!LoadFluidSynth(error))
        return false;
    FluidSettings settings;
    // The settings must be in place before the synth is made, because it takes its sample rate
    // from them at that moment.
    Fluid().fluid_settings_setnum(settings.p, "synth.sample-rate", sound.sampleRate);
    // The player's clock is the rendered samples, not the wall clock.
    Fluid().fluid_settings_setstr(settings.p, "player.timing-source", "sample");
    Fluid().fluid_settings_setint(settings.p, "synth.lock-memory", 0);
    FluidSynth synth(settings.p);
    if (!synth.p) {
        error = "The synthesiser cannot be started.";
        return false;
    }
    if (!LoadFont(synth.p, soundFont, error))
        return false;
    // Declared after the synth so that it is destroyed first: the player is stopped and deleted
    // while the synth it feeds still exists.
    FluidPlayer player(synth.p);
    if (!StartPlayer(player.p, midi, error))
        return false;

    constexpr int block = 512;
    // Emptied only once the font and the file have been accepted; an earlier failure leaves the
    // caller's samples as they were.
    sound.samples.clear();
    std::vector<std::int16_t> buffer(2 * block);
    // FluidSynth's player lingers after the last event; the sound ends with
    // the file.
    while (Fluid().fluid_player_get_status(player.p) == FLUID_PLAYER_PLAYING
           && (Fluid().fluid_player_get_total_ticks(player.p) <= 0
               || Fluid().fluid_player_get_current_tick(player.p) < Fluid().fluid_player_get_total_ticks(player.p))) {
        // Both channels go into one buffer, left at 0, 2, 4... and right at 1, 3, 5..., so 512
        // frames fill its 1024 entries. The player advances only as samples are rendered, which is
        // why the loop also runs while no total of ticks is known.
        if (Fluid().fluid_synth_write_s16(synth.p, block, buffer.data(), 0, 2, buffer.data(), 1, 2) != FLUID_OK) {
            error = "The synthesiser failed while rendering.";
            return false;
        }
        sound.samples.insert(sound.samples.end(), buffer.begin(), buffer.end());
    }
    return true;
}

bool WriteWavFile(const std::string& fileName, const RenderedSound& sound, std::string& error)
{
    const std::uint32_t dataBytes = std::uint32_t(sound.samples.size() * 2);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF"))
        out.push_back(c);
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36 of header plus the data. One second at
    // 44100 has 88200 samples, so 176400 data bytes and 176436 here.
    PutLE(out, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(c);
    PutLE(out, 16, 4);                               // format chunk size
    PutLE(out, 1, 2);                                // PCM
    PutLE(out, 2, 2);                                // stereo
    PutLE(out, std::uint32_t(sound.sampleRate), 4);
    PutLE(out, std::uint32_t(sound.sampleRate) * 4, 4);  // bytes a second
    PutLE(out, 4, 2);                                // bytes a frame
    PutLE(out, 16, 2);                               // bits a sample
    for (char c : std::string("data"))
        out.push_back(c);
    PutLE(out, dataBytes, 4);
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is written FE FF.
    for (std::int16_t s : sound.samples)
        PutLE(out, std::uint16_t(s), 2);

    // Never seen half-written, and no temporary of a name anyone could
    // foresee beside it.
    return platform::WriteFileAtomically(fileName, std::string(out.begin(), out.end()), error);
}

std::string PlaybackAudioDriver()
{
    // A string must not be built from the null that getenv gives for an unset variable. Empty
    // makes LoadedSynth leave FluidSynth's own choice of driver alone.
    const char* driver = std::getenv("SCORVANE_AUDIO_DRIVER");
    return driver ? driver : "";
}

// ---------------------------------------------------------------------------
// MidiPlayer

// The synthesiser with its sound font, kept from one playing to the next:
// loading the font is what takes time.
struct MidiPlayer::Synth {
    // Declared before synth so that the settings outlive the synth made from them.
    FluidSettings settings;
    std::unique_ptr<FluidSynth> synth;
    // The player's sounded_ flag, reached through here because the playback callback is handed
    // nothing but this struct.
    std::atomic<bool>* sounded = nullptr;
    // Kept apart from synthError_: the synth still loads, and Run reports the missing device when
    // something is played.
    bool noDevice = false;
};

MidiPlayer::MidiPlayer(std::string soundFont, std::string audioDriver)
    : soundFont_(std::move(soundFont)), audioDriver_(std::move(audioDriver))
{
}

MidiPlayer::~MidiPlayer()
{
    // Both threads use this object's members, and destroying a std::thread that is still joinable
    // would end the program.
    Stop();
    if (loader_.joinable())
        loader_.join();
}

void MidiPlayer::Prepare()
{
    // A thread stays joinable after it has finished until it is joined, so a second call does
    // nothing even when loading is long over.
    if (loader_.joinable())
        return;
    loader_ = std::thread([this] {
        std::string error;
        // The reason is dropped here but stays in synthError_, from where the next playing reports
        // it.
        LoadedSynth(error);
    });
}

MidiPlayer::Synth* MidiPlayer::LoadedSynth(std::string& error)
{
    // Held during the whole load: a playing started while Prepare is still loading waits here on
    // its own thread, then finds the synth made.
    std::lock_guard<std::mutex> lock(synthLock_);
    // A failure is remembered as well as a success, so neither is tried again for this player.
    if (!synth_ && synthError_.empty() && LoadFluidSynth(synthError_)) {
        auto made = std::make_unique<Synth>();
        made->sounded = &sounded_;
        // A driver FluidSynth does not know is a device that is not there.
        if (!audioDriver_.empty() && audioDriver_ != "none"
            && Fluid().fluid_settings_setstr(made->settings.p, "audio.driver", audioDriver_.c_str()) != FLUID_OK)
            made->noDevice = true;
        Fluid().fluid_settings_setint(made->settings.p, "synth.lock-memory", 0);
        // Without a device the music is rendered by us, and the player
        // keeps time with the samples rendered.
        if (audioDriver_ == "none")
            Fluid().fluid_settings_setstr(made->settings.p, "player.timing-source", "sample");
        made->synth = std::make_unique<FluidSynth>(made->settings.p);
        if (!made->synth->p)
            synthError_ = "The synthesiser cannot be started.";
        else if (LoadFont(made->synth->p, soundFont_, synthError_))
            synth_ = std::move(made);
    }
    error = synthError_;
    // Usable after the lock is released, because synth_ is never replaced once it is set.
    return synth_.get();
}

void MidiPlayer::Play(std::vector<std::uint8_t> midi)
{
    // Joins the last playing's thread, so that nothing else writes the state reset below and
    // thread_ can be assigned. It also sets stop_, which therefore has to be cleared afterwards.
    Stop();
    {
        std::lock_guard<std::mutex> lock(errorLock_);
        error_.clear();
    }
    stop_ = false;
    sounded_ = false;
    tick_ = 0;
    // Set before the thread starts; later it could overwrite the Playing or Failed that Run sets.
    status_ = Starting;
    thread_ = std::thread(&MidiPlayer::Run, this, std::move(midi));
}

void MidiPlayer::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    // A finished or failed playing keeps its status, so the outcome can still be read after
    // stopping.
    if (status_ != Failed && status_ != Finished)
        status_ = Idle;
}

std::string MidiPlayer::Error() const
{
    std::lock_guard<std::mutex> lock(errorLock_);
    return error_;
}

void MidiPlayer::Fail(const std::string& message)
{
    {
        // The message is stored before the status changes, so whoever sees Failed finds its
        // reason.
        std::lock_guard<std::mutex> lock(errorLock_);
        error_ = message;
    }
    status_ = Failed;
}

void MidiPlayer::Run(std::vector<std::uint8_t> midi)
{
    std::string error;
    Synth* synth = LoadedSynth(error);
    if (!synth) {
        Fail(error);
        return;
    }
    fluid_synth_t* s = synth->synth->p;
    // Nothing of the last playing carries over: programs, controllers, bends.
    Fluid().fluid_synth_system_reset(s);
    // Opened anew for each playing, and declared before the player so that the player is stopped
    // before the output closes.
    std::unique_ptr<FluidDriver> driver;
    if (audioDriver_ != "none") {
        if (!synth->noDevice)
            driver = std::make_unique<FluidDriver>(synth->settings.p, s);
        if (!driver || !driver->p) {
            Fail("There is no sound device to play the music on. The Save Midi button of the Play music window "
                 "(Play - Play, F2) still writes the MIDI file.");
            return;
        }
    }
    FluidPlayer player(s);
    // The callback takes the place of the player's direct line to the synth, so it must pass every
    // event on itself.
    if (player.p)
        Fluid().fluid_player_set_playback_callback(
            player.p,
            [](void* data, fluid_midi_event_t* event) {
                auto* played = static_cast<Synth*>(data);
                // 0x90 is note-on; with velocity 0 it means note-off by MIDI convention and does
                // not count as sounding.
                if (Fluid().fluid_midi_event_get_type(event) == 0x90 && Fluid().fluid_midi_event_get_velocity(event) > 0)
                    *played->sounded = true;
                return Fluid().fluid_synth_handle_midi_event(played->synth->p, event);
            },
            synth);
    if (!StartPlayer(player.p, midi, error)) {
        Fail(error);
        return;
    }
    status_ = Playing;
    // Without a device, blocks of 10 ms are rendered into nothing as their
    // time comes.
    constexpr int block = 441;
    // With a driver the audio output does the rendering, and no buffer is needed.
    std::vector<std::int16_t> buffer(driver ? 0 : 2 * block);
    auto due = std::chrono::steady_clock::now();
    while (!stop_ && Fluid().fluid_player_get_status(player.p) == FLUID_PLAYER_PLAYING) {
        tick_ = Fluid().fluid_player_get_current_tick(player.p);
        if (driver) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        Fluid().fluid_synth_write_s16(s, block, buffer.data(), 0, 2, buffer.data(), 1, 2);
        // 441 frames at 44100 last exactly 10000 microseconds. Counting on from the last due time,
        // not from now, keeps small delays from adding up.
        due += std::chrono::microseconds(1000000 * block / 44100);
        std::this_thread::sleep_until(due);
    }
    // The synth is kept for the next playing, so notes still held are silenced here, -1 meaning
    // all channels. The status is left to Stop, which makes it Idle.
    if (stop_)
        Fluid().fluid_synth_all_sounds_off(s, -1);
    else
        status_ = Finished;
}
