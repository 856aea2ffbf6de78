/*
 * Builds a two-track MIDI file in memory, the tempo in one track and the notes in the other, and
 * passes it through a temporary file to get the bytes to play. PrepareTemperamentDemo writes,
 * reads back and removes that file, showing an error box when either step fails. The writer it
 * calls reports through its error string instead.
 */
#include "playback/temperament_demo.h"

#include "model/messages.h"
#include "playback/midi_stream.h"
#include "playback/synth.h"
#include "platform/atomic_file.h"
#include "platform/files.h"

#include <filesystem>

namespace {

// The centre of the 14-bit range 0..16383. With the usual bend range of two semitones, 7631 is 561
// steps lower: 561 / 8192 * 200 is about 13.7 cents.
constexpr std::uint16_t NoBend = 8192;
// 13.69 cents below equal temperament: the just major third above C.
constexpr std::uint16_t JustThirdBend = 7631;
constexpr std::uint8_t Loudness = 100;

} // namespace

std::string TemperamentDemoBytes(int program)
{
    Tmidistream midi;
    midi.WriteHeader(1, 2, 96);

    midi.BeginTrack();
    midi.WriteText("Produced by Quorvan Software");
    midi.WriteTempo(120, 0);
    midi.WriteEndOfTrack(0);
    midi.EndTrack();

    // Channel 0 holds the C, channel 1 the E, which alone is retuned.
    midi.BeginTrack();
    const auto p = std::uint8_t(program);
    midi.WriteProgramChange(0, p, 0);
    midi.WriteProgramChange(1, p, 0);
    midi.WritePitchBend(0, NoBend, 0);
    for (int k = -1; k <= 1; ++k) {
        // Nine beats an octave: k = -1 starts at 0 with notes 48 and 52, k = 1 at 18 with 72 and
        // 76, ending at 27 with the track.
        const double t = 9.0 * (k + 1);
        const auto c = std::uint8_t(60 + 12 * k);
        const auto e = std::uint8_t(64 + 12 * k);
        // A beat's rest, four beats equal-tempered, four beats just.
        midi.WritePitchBend(1, NoBend, t);
        midi.WriteNoteOn(0, c, t + 1, Loudness);
        midi.WriteNoteOn(1, e, t + 1, Loudness);
        midi.WriteNoteOff(0, c, t + 5);
        midi.WriteNoteOff(1, e, t + 5);
        // Bent between the two Es, so the second starts already lowered.
        midi.WritePitchBend(1, JustThirdBend, t + 5);
        midi.WriteNoteOn(0, c, t + 5, Loudness);
        midi.WriteNoteOn(1, e, t + 5, Loudness);
        midi.WriteNoteOff(0, c, t + 9);
        midi.WriteNoteOff(1, e, t + 9);
    }
    midi.WriteEndOfTrack(27);
    midi.EndTrack();
    return midi.bytes();
}

bool WriteTemperamentDemo(int program, std::string& fileName, std::string& error)
{
    fileName = platform::MakeTempFileName("Temper", ".MID", error);
    if (fileName.empty())
        return false;
    if (platform::WriteFileAtomically(fileName, TemperamentDemoBytes(program), error, platform::Flush::No))
        return true;
    std::error_code ec;
    std::filesystem::remove(fileName, ec);
    fileName.clear();
    return false;
}

bool PrepareTemperamentDemo(int program, std::vector<std::uint8_t>& midi)
{
    std::string fileName;
    std::string error;
    if (!WriteTemperamentDemo(program, fileName, error)) {
        ErrorBox("The temperament demonstration could not be written.\n\n" + error);
        return false;
    }
    const bool read = ReadFileBytes(fileName, midi);
    std::error_code ec;
    // Removed before the result is looked at, so a failed read leaves no file either.
    std::filesystem::remove(fileName, ec);
    if (!read) {
        ErrorBox("The temperament demonstration could not be read back from " + fileName + ".");
        return false;
    }
    return true;
}
