// The temperament demonstration: its bytes one by one, where the file goes
// and what a failed write does, and that it sounds for its full length.

#include "model/recording_boxes.h"
#include "playback/synth.h"
#include "playback/temperament_demo.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Hex bytes with blanks between them, comments after '#' to the line end.
std::string FromHex(const std::string& text)
{
    std::string bytes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word)
            bytes += char(std::stoi(word, nullptr, 16));
    }
    return bytes;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole file for program byte pp (the 0-based program written).
std::string ExpectedDemo(const std::string& pp)
{
    return FromHex("4D 54 68 64 00 00 00 06 00 01 00 02 00 60   # format 1, two tracks, 96 a crotchet\n"
                   "4D 54 72 6B 00 00 00 2B\n"
                   "00 FF 01 1C")
           + "Produced by Quorvan Software"
           + FromHex("00 FF 51 03 07 A1 20         # 120 a minute\n"
                     "00 FF 2F 00\n"
                     "4D 54 72 6B 00 00 00 8C\n"
                     "00 C0 " + pp + "  00 C1 " + pp + "  00 E0 00 40\n"
                     // Low octave: C3 and E3 from beat 1.
                     "00 E1 00 40   60 90 30 64   00 91 34 64\n"
                     "83 00 80 30 00   00 81 34 00   00 E1 4F 3B   # the E a just third\n"
                     "00 90 30 64   00 91 34 64   83 00 80 30 00   00 81 34 00\n"
                     // Middle octave from beat 10.
                     "00 E1 00 40   60 90 3C 64   00 91 40 64\n"
                     "83 00 80 3C 00   00 81 40 00   00 E1 4F 3B\n"
                     "00 90 3C 64   00 91 40 64   83 00 80 3C 00   00 81 40 00\n"
                     // High octave from beat 19, ending at beat 27.
                     "00 E1 00 40   60 90 48 64   00 91 4C 64\n"
                     "83 00 80 48 00   00 81 4C 00   00 E1 4F 3B\n"
                     "00 90 48 64   00 91 4C 64   83 00 80 48 00   00 81 4C 00\n"
                     "00 FF 2F 00\n");
}

TEST(TemperamentDemo, IsTheSameFileByteForByteForEachSound)
{
    const struct {
        int program;
        const char* written;
    } cases[] = {
        {0, "00"},      // "(Defined in stave)" plays the first program
        {1, "00"},
        {74, "49"},     // Flute
        {128, "7F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemperamentDemoBytes(c.program), ExpectedDemo(c.written)) << c.program;
}

// The number of files in the program's own temporary folder.
int TemporaryFiles()
{
    std::string error;
    const std::string folder = platform::PrivateTempFolder(error);
    return folder.empty() ? -1 : int(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(TemperamentDemo, IsWrittenToATemporaryFileOfItsOwnInTheProgramsFolder)
{
    std::string error;
    const std::string folder = platform::PrivateTempFolder(error);
    ASSERT_FALSE(folder.empty()) << error;
    std::string first;
    std::string second;
    ASSERT_TRUE(WriteTemperamentDemo(74, first, error)) << error;
    ASSERT_TRUE(WriteTemperamentDemo(74, second, error)) << error;
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(folder));
    EXPECT_EQ(fs::path(first).filename().string().substr(0, 3), "Tem");
    EXPECT_EQ(fs::path(first).extension(), ".MID");
    EXPECT_EQ(ReadAll(first), TemperamentDemoBytes(74));
    fs::remove(first);
    fs::remove(second);
}

TEST(TemperamentDemo, AFolderThatCannotBeUsedIsReportedAndNothingPlays)
{
    const std::string saved = std::getenv("XDG_RUNTIME_DIR");
    // The program's folder in the runtime folder is a link to another one.
    const fs::path runtime = fs::path(saved) / "linked-runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(fs::path(saved), runtime / "Scorvane 6");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string file;
    std::string error;
    const bool written = WriteTemperamentDemo(1, file, error);
    // What the play dialog does with it: an error box, nothing to play.
    RecordingMessageBoxes boxes;
    std::vector<std::uint8_t> midi;
    const bool prepared = PrepareTemperamentDemo(1, midi);
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    fs::remove_all(runtime);
    EXPECT_FALSE(written);
    EXPECT_TRUE(file.empty());
    EXPECT_NE(error.find((runtime / "Scorvane 6").string()), std::string::npos) << error;
    EXPECT_FALSE(prepared);
    EXPECT_TRUE(midi.empty());
    ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
    EXPECT_EQ(boxes.texts(MessageKind::Error)[0].rfind("The temperament demonstration could not be written.", 0), 0u);

    // Where it can be written, the play dialog gets the demonstration as
    // written, and no file stays behind.
    const int before = TemporaryFiles();
    ASSERT_TRUE(PrepareTemperamentDemo(74, midi));
    EXPECT_EQ(std::string(midi.begin(), midi.end()), TemperamentDemoBytes(74));
    EXPECT_EQ(TemporaryFiles(), before);
}

TEST(TemperamentDemo, SoundsForTwentySevenBeatsAtOneHundredAndTwenty)
{
    const std::string font = GeneralMidiSoundFont();
    if (font.empty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    const std::string bytes = TemperamentDemoBytes(1);
    RenderedSound sound;
    std::string error;
    ASSERT_TRUE(RenderMidi({bytes.begin(), bytes.end()}, font, sound, error)) << error;
    EXPECT_NEAR(sound.Seconds(), 27 * 0.5, 0.05);
    auto loudness = [&](double from, double to) {
        double sum = 0;
        const std::size_t a = std::size_t(from * sound.sampleRate) * 2;
        const std::size_t b = std::size_t(to * sound.sampleRate) * 2;
        for (std::size_t i = a; i < b && i < sound.samples.size(); ++i)
            sum += double(sound.samples[i]) * sound.samples[i];
        return std::sqrt(sum / double(b - a));
    };
    // The opening beat's rest is silent; both thirds of each octave sound.
    EXPECT_LT(loudness(0.0, 0.45), 1.0);
    for (double beat : {1.5, 5.5, 10.5, 14.5, 19.5, 23.5})
        EXPECT_GT(loudness(beat * 0.5, beat * 0.5 + 0.5), 100.0) << beat;
}

} // namespace
