// The program's own sounds, through FluidSynth's audio driver.
#include "playback/sound_player.h"

#include "playback/synth.h"

#include "playback/fluid_library.h"

#include <algorithm>
#include <cstring>

namespace {
namespace sound_player_detail {

// The bytes 44 AC 00 00 (hex) give 68 + 172 * 256 = 44100. The caller makes sure that four bytes
// from at on lie inside the vector.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16
           | std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

bool Tag(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag)
{
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

} // namespace sound_player_detail
} // namespace

// Walks the chunks from byte 12 and returns at the first data chunk, so the format chunk must come
// before it; chunks with other tags are stepped over. On failure error holds the reason, and sound
// may already have its format filled in.
bool ParseWave(const std::vector<std::uint8_t>& bytes, WaveSound& sound, std::string& error)
{
    using namespace sound_player_detail;
    sound = WaveSound{};
    if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) {
        error = "Not a wave file.";
        return false;
    }
    bool format = false;
    // Chunks: a four-letter tag, a 32-bit size, the data padded to even.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = Le32(bytes, at + 4);
        const std::size_t body = at + 8;
        // The loop's test keeps body within the file, so this subtraction cannot wrap, whereas
        // body + size could where size_t has 32 bits.
        if (size > bytes.size() - body) {
            error = "The wave file is cut short.";
            return false;
        }
        if (Tag(bytes, at, "fmt ")) {
            if (size < 16) {
                error = "The wave file's format is damaged.";
                return false;
            }
            const int encoding = Le16(bytes, body);
            sound.channels = Le16(bytes, body + 2);
            sound.sampleRate = int(Le32(bytes, body + 4));
            const int bits = Le16(bytes, body + 14);
            if (encoding != 1 || bits != 16 || sound.channels < 1 || sound.channels > 2 || sound.sampleRate < 8000
                || sound.sampleRate > 192000) {
                error = "Only 16-bit PCM wave files of one or two channels can be played.";
                return false;
            }
            format = true;
        } else if (Tag(bytes, at, "data")) {
            if (!format) {
                error = "The wave file's format is missing.";
                return false;
            }
            const std::size_t frameBytes = 2 * std::size_t(sound.channels);
            // Whole frames only: 10 data bytes in stereo make 2 frames of 4 bytes, and the last 2
            // bytes are dropped.
            const std::size_t frames = size / frameBytes;
            sound.samples.resize(frames * std::size_t(sound.channels));
            for (std::size_t k = 0; k < sound.samples.size(); ++k)
                sound.samples[k] = std::int16_t(Le16(bytes, body + 2 * k));
            return true;
        }
        // An odd size is followed by one padding byte: 5 data bytes from 20 on put the next chunk
        // at 26.
        at = body + size + (size & 1);
    }
    error = format ? "The wave file holds no sound." : "The wave file's format is missing.";
    return false;
}

bool ReadWaveFile(const std::string& fileName, WaveSound& sound, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(fileName, bytes)) {
        error = "Cannot read " + fileName + ".";
        return false;
    }
    return ParseWave(bytes, sound, error);
}

// ---------------------------------------------------------------------------
// SoundPlayer

// FluidSynth's settings and the driver that asks for the samples; the driver
// goes first.
struct SoundPlayer::Output {
    fluid_settings_t* settings = Fluid().new_fluid_settings();
    fluid_audio_driver_t* driver = nullptr;
    ~Output()
    {
        if (driver)
            Fluid().delete_fluid_audio_driver(driver);
        Fluid().delete_fluid_settings(settings);
    }
};

SoundPlayer::SoundPlayer(std::string audioDriver) : audioDriver_(std::move(audioDriver)) {}

// The audio callback reads this object's members, so the driver has to be gone before they are.
SoundPlayer::~SoundPlayer() { Stop(); }

void SoundPlayer::Stop() { output_.reset(); }

bool SoundPlayer::Play(const std::string& fileName)
{
    // A file read once is kept by its name, so a later change on disk goes unnoticed; a failed
    // read is not kept, and the next call tries again.
    auto found = read_.find(fileName);
    if (found == read_.end()) {
        WaveSound sound;
        std::string error;
        if (!ReadWaveFile(fileName, sound, error))
            return false;
        found = read_.emplace(fileName, std::move(sound)).first;
    }
    return Play(found->second);
}

bool SoundPlayer::Play(const WaveSound& sound)
{
    // The old driver's callback reads playing_ and position_, so it has to end before they are
    // replaced.
    Stop();
    if (sound.channels < 1 || sound.sampleRate <= 0)
        return false;
    playing_ = sound;
    position_ = 0;
    // Without a device the sound counts as played to its end at once.
    if (audioDriver_ == "none") {
        position_ = playing_.Frames();
        return true;
    }
    std::string error;
    if (!LoadFluidSynth(error))
        return false;
    // Held locally until the driver exists, so each early return frees the settings and leaves
    // output_ empty. An empty driver name leaves the choice to FluidSynth's default.
    auto output = std::make_unique<Output>();
    // A driver FluidSynth does not know is a device that is not there.
    if (!output->settings
        || (!audioDriver_.empty()
            && Fluid().fluid_settings_setstr(output->settings, "audio.driver", audioDriver_.c_str()) != FLUID_OK))
        return false;
    // The driver is asked for the sound's own rate because the callback copies frame for frame and
    // does no resampling.
    Fluid().fluid_settings_setnum(output->settings, "synth.sample-rate", double(sound.sampleRate));
    output->driver = Fluid().new_fluid_audio_driver2(
        output->settings,
        [](void* data, int len, int, float**, int nout, float** out) {
            auto* player = static_cast<SoundPlayer*>(data);
            const WaveSound& s = player->playing_;
            const std::size_t frames = s.Frames();
            std::size_t at = player->position_;
            for (int i = 0; i < len; ++i, ++at)
                for (int c = 0; c < nout; ++c) {
                    // Past the last frame the output is silence, and the driver keeps asking until
                    // Stop. Output channels alternate between left and right; for mono, min(c % 2,
                    // 0) sends the one channel to both.
                    float value = 0;
                    if (at < frames)
                        value = float(s.samples[at * std::size_t(s.channels)
                                                + std::size_t(std::min(c % 2, s.channels - 1))])
                                / 32768.0f;
                    out[c][i] = value;
                }
            player->position_ = std::min(at, frames);
            return FLUID_OK;
        },
        this);
    if (!output->driver)
        return false;
    output_ = std::move(output);
    return true;
}
