#pragma once

// The program's own short sounds (the click that answers an attribute
// change): 16-bit PCM wave files of the resource folder's sounds/ folder,
// played on the audio output without waiting for them to end.
//
//     SoundPlayer player;
//     if (!player.Play(ResourceFolder() + "/sounds/click.wav")) beep();
//
// A new sound cuts off the one still playing. The audio output is the one
// playing music uses (PlaybackAudioDriver): "none" plays into nothing.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A sound read from a wave file: interleaved 16-bit samples.
struct WaveSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

// Reads a RIFF WAVE file of 16-bit PCM samples, one or two channels. False,
// with the reason in error, for anything else or a damaged file.
bool ReadWaveFile(const std::string& fileName, WaveSound& sound, std::string& error);
// The same from the file's bytes.
bool ParseWave(const std::vector<std::uint8_t>& bytes, WaveSound& sound, std::string& error);

class SoundPlayer {
public:
    explicit SoundPlayer(std::string audioDriver);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Starts the wave file's sound and returns at once; false when the file
    // cannot be read or there is no sound device. A file once read is kept.
    bool Play(const std::string& fileName);
    // Starts a sound; false when there is no sound device.
    bool Play(const WaveSound& sound);
    // Cuts off the sound that plays.
    void Stop();

    // The frames of the last sound handed to the audio output so far.
    std::size_t FramesPlayed() const { return position_; }

private:
    struct Output;

    std::string audioDriver_;
    std::map<std::string, WaveSound> read_;
    WaveSound playing_;
    std::atomic<std::size_t> position_{0};
    std::unique_ptr<Output> output_;
};
