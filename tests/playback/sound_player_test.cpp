/*
 * Builds wave files in memory, byte by byte, and checks what the reader accepts, refuses and
 * returns. Wave() supplies the bytes for a table of cases that goes through ParseWave, while a
 * second test goes through the disk, from WriteWavFile to ReadWaveFile. The last test plays the
 * shipped click under the driver name "none", where Play succeeds and the frames are counted, and
 * under an unknown name, where Play has to return false.
 */
#include "playback/sound_player.h"

#include "platform/paths.h"
#include "playback/synth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A wave file's bytes: its format chunk (encoding, channels, rate, bits)
// and its data chunk, with chunks of our own put in front when asked.
std::vector<std::uint8_t> Wave(int encoding, int channels, int rate, int bits, const std::vector<std::int16_t>& samples,
                               const std::vector<std::uint8_t>& before = {}, bool withFormat = true)
{
    std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
    // Writes the low byte first, the order RIFF uses: put(44100, 4) appends 44 AC 00 00 in hex.
    auto put = [&body](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            body.push_back(std::uint8_t(value >> (8 * i)));
    };
    body.insert(body.end(), before.begin(), before.end());
    if (withFormat) {
        body.insert(body.end(), {'f', 'm', 't', ' '});
        // The length counts only the six fields below: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
        put(16, 4);
        put(std::uint32_t(encoding), 2);
        put(std::uint32_t(channels), 2);
        put(std::uint32_t(rate), 4);
        put(std::uint32_t(rate * channels * bits / 8), 4);
        put(std::uint32_t(channels * bits / 8), 2);
        put(std::uint32_t(bits), 2);
    }
    body.insert(body.end(), {'d', 'a', 't', 'a'});
    // Samples take two bytes each whatever bits says, so the eight-bit case differs from the mono
    // one only in its header fields.
    put(std::uint32_t(samples.size() * 2), 4);
    for (const std::int16_t s : samples)
        put(std::uint16_t(s), 2);
    std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F'};
    // The RIFF length covers "WAVE" and the chunks but not these first eight bytes, which is why
    // body has to be finished first.
    for (int i = 0; i < 4; ++i)
        file.push_back(std::uint8_t(body.size() >> (8 * i)));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(WaveFiles, SixteenBitPcmIsReadAndEverythingElseRefused)
{
    // Six samples divide evenly into one or two channels, giving 6 or 3 frames, and they include
    // both ends of the 16-bit range, where a sign error would show.
    const std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768, 7};
    // An odd-sized chunk of another kind is passed over with its pad byte.
    const std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    std::vector<std::uint8_t> cut = Wave(1, 1, 44100, 16, samples);
    // Takes off one and a half samples, so the data chunk still announces 12 bytes while only 9
    // follow.
    cut.erase(cut.end() - 3, cut.end());
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool read;
        int channels;
        int rate;
    } cases[] = {
        {"mono", Wave(1, 1, 44100, 16, samples), true, 1, 44100},
        {"stereo", Wave(1, 2, 22050, 16, samples), true, 2, 22050},
        {"another chunk first", Wave(1, 1, 8000, 16, samples, list), true, 1, 8000},
        {"eight bits", Wave(1, 1, 44100, 8, samples), false, 0, 0},
        {"compressed", Wave(3, 1, 44100, 16, samples), false, 0, 0},
        {"six channels", Wave(1, 6, 44100, 16, samples), false, 0, 0},
        {"no format", Wave(1, 1, 44100, 16, samples, {}, false), false, 0, 0},
        {"cut short", cut, false, 0, 0},
        {"not a wave file", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1}, false, 0, 0},
        {"empty", {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        WaveSound sound;
        std::string error;
        EXPECT_EQ(ParseWave(c.bytes, sound, error), c.read) << c.what;
        if (!c.read) {
            EXPECT_FALSE(error.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(sound.channels, c.channels) << c.what;
        EXPECT_EQ(sound.sampleRate, c.rate) << c.what;
        EXPECT_EQ(sound.samples, samples) << c.what;
        EXPECT_EQ(sound.Frames(), samples.size() / std::size_t(c.channels)) << c.what;
    }
}

// What the synthesiser writes, the player reads back sample for sample.
TEST(WaveFiles, AWrittenSoundReadsBackTheSame)
{
    const std::string file =
        (std::filesystem::path(platform::DataFolder()) / "sound_player_test.wav").string();
    RenderedSound written;
    written.sampleRate = 32000;
    // Values run from -18000 to 999 * 37 - 18000 = 18963, so the cast loses nothing; read as
    // stereo, they make 500 frames.
    for (int i = 0; i < 1000; ++i)
        written.samples.push_back(std::int16_t(i * 37 - 18000));
    std::string error;
    ASSERT_TRUE(WriteWavFile(file, written, error)) << error;
    WaveSound read;
    EXPECT_TRUE(ReadWaveFile(file, read, error)) << error;
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(read.sampleRate, 32000);
    EXPECT_EQ(read.samples, written.samples);
    // Besides tidying up, this turns the path into the missing file that the next check needs.
    std::filesystem::remove(file);
    EXPECT_FALSE(ReadWaveFile(file, read, error)) << "a missing file";
}

// The click the program plays is shipped, readable and short.
TEST(SoundPlayer, TheClickIsShippedAndPlaysIntoNothingWithoutADevice)
{
    const std::string click = platform::ResourceFolder() + "/sounds/click.wav";
    WaveSound sound;
    std::string error;
    ASSERT_TRUE(ReadWaveFile(click, sound, error)) << error;
    EXPECT_GT(sound.Frames(), 0u);
    // A tenth of the rate is a tenth of a second: at 44100 frames a second the limit would be 4410
    // frames.
    EXPECT_LT(sound.Frames(), std::size_t(sound.sampleRate / 10)) << "a click, not a tune";

    SoundPlayer none("none");
    EXPECT_TRUE(none.Play(click));
    EXPECT_EQ(none.FramesPlayed(), sound.Frames());
    EXPECT_FALSE(none.Play(platform::ResourceFolder() + "/sounds/no such sound.wav"));

    // A driver the synthesiser does not know is a machine without a sound
    // device: the sound cannot be played and the caller beeps instead.
    SoundPlayer unknown("no such driver");
    EXPECT_FALSE(unknown.Play(click));
    EXPECT_FALSE(unknown.Play(WaveSound{}));
}

} // namespace
