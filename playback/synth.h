#pragma once

// The synthesiser: plays a Standard MIDI file on the audio output, or
// renders it to sound without any sound device, through a General MIDI
// sound font.
//
//     MidiPlayer player;
//     player.Play(bytes);               // returns at once
//     ...
//     if (player.State() == MidiPlayer::Failed) show(player.Error());
//     player.Stop();
//
// Playing runs on a thread of its own: opening the sound device, loading
// the sound font and the playing itself never hold up the caller.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The General MIDI sound font installed on this machine; empty when there
// is none.
std::string GeneralMidiSoundFont();

// Sound rendered from a MIDI file: interleaved stereo 16-bit samples.
struct RenderedSound {
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;    // left, right, left, right...

    double Seconds() const { return double(samples.size()) / 2.0 / sampleRate; }
};

// Renders the whole of a MIDI file (its bytes) with the sound font, from
// the first event to the last. False, with the reason in error, when the
// file or the font cannot be used.
bool RenderMidi(const std::vector<std::uint8_t>& midi, const std::string& soundFont,
                RenderedSound& sound, std::string& error);

// Writes the sound as a 16-bit PCM WAV file, whole or not at all.
bool WriteWavFile(const std::string& fileName, const RenderedSound& sound, std::string& error);

// Reads a whole file into bytes; false when it cannot be read.
bool ReadFileBytes(const std::string& fileName, std::vector<std::uint8_t>& bytes);

// The audio output playing uses: FluidSynth's driver of that name, from
// SCORVANE_AUDIO_DRIVER (the machine's default when unset); "none" plays
// into nothing at the pace of the music, for tests on machines without a
// sound device.
std::string PlaybackAudioDriver();

class MidiPlayer {
public:
    enum Status { Idle, Starting, Playing, Finished, Failed };

    explicit MidiPlayer(std::string soundFont = GeneralMidiSoundFont(),
                        std::string audioDriver = PlaybackAudioDriver());
    ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    // Loads the sound font on a thread of its own, so that the first Play
    // sounds at once; Play loads it itself when this was not called.
    void Prepare();
    // Starts playing the MIDI file's bytes, stopping what played before.
    void Play(std::vector<std::uint8_t> midi);
    // Stops playing (at once) and waits for the sound thread to end.
    void Stop();

    Status State() const { return status_.load(); }
    bool IsPlaying() const { return status_ == Starting || status_ == Playing; }
    // Whether a note of this playing has started to sound.
    bool Sounded() const { return sounded_.load(); }
    // The position reached, in MIDI ticks from the start of the file.
    int CurrentTick() const { return tick_.load(); }
    // Why playing failed ("No sound device..." and the like).
    std::string Error() const;

private:
    struct Synth;
    // The synthesiser with the sound font loaded, made once; nullptr with
    // the reason in error when it cannot be.
    Synth* LoadedSynth(std::string& error);
    void Run(std::vector<std::uint8_t> midi);
    void Fail(const std::string& message);

    std::string soundFont_;
    std::string audioDriver_;
    std::mutex synthLock_;
    std::unique_ptr<Synth> synth_;
    std::string synthError_;
    std::thread loader_;
    std::thread thread_;
    std::atomic<Status> status_{Idle};
    std::atomic<bool> stop_{false};
    std::atomic<bool> sounded_{false};
    std::atomic<int> tick_{0};
    mutable std::mutex errorLock_;
    std::string error_;
};
