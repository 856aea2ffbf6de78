/*
 * Turns the choices of the play dialog into the builder's arguments and its results back into
 * something to follow on screen. PlayOptions fixes the staves, tempo and extent, BuildForPlaying
 * runs the builder and returns the MIDI bytes, and PlayedStaves then reads the global PlayEvents,
 * so it has to be called before another build replaces them. PageAtTick searches that list during
 * playback. The tempo functions share one convention for the score's setting: positive is a fixed
 * tempo, negative a scaling of the tempo marks, and zero means never set. The rest convert sounds,
 * volume and file names.
 */
#include "window/play_control.h"

#include "model/frame.h"
#include "model/groups.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "model/text_utils.h"
#include "platform/files.h"
#include "playback/synth.h"
#include "playback/timed_events.h"
#include "window/file_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

PerformanceOptions PlayOptions(Score& score, const PlayChoice& choice, int curStave, std::uint16_t page,
                               const std::string& fileName, bool saveMode, int sound)
{
    // Range 0 and any unknown range keep this group of just the current stave.
    StaveRange group{std::uint16_t(curStave), std::uint16_t(curStave)};
    switch (choice.range) {
    case 1:
        group = GetBraceGroup2(score, curStave);
        break;
    case 2:
        group = GetStaveGroup(score, curStave);
        break;
    case 3: {
        const int first = firststaveonpage(score, page);
        // A page without staves gives no first stave; the system of the current stave is played
        // instead.
        group = GetStaveGroup(score, first >= 1 ? first : curStave);
        break;
    }
    case 4:
        group = GetStaveGroup(score, 1);
        break;
    default:
        break;
    }
    PerformanceOptions o;
    o.fileName = fileName;
    o.saveMode = saveMode;
    o.sound = sound;
    // A score that never had its tempo set plays its tempo marks as written.
    o.tempo = score.ScoreSettings.tempo != 0 ? score.ScoreSettings.tempo : -AutoTempoOne;
    o.volume = choice.volume;
    o.patch = choice.patch;
    o.firstStave = std::uint16_t(group.first);
    o.lastStave = std::uint16_t(group.last);
    o.extent = std::uint8_t(choice.range >= 0 && choice.range <= 4 ? choice.range : 0);
    // For the whole piece the group names only the opening system, so playing must carry on from
    // there whatever andOn says.
    o.continueToEnd = choice.andOn || choice.range == 4;
    o.repeats = choice.repeats && choice.range >= 3;
    o.graceNotes = choice.graceNotes;
    o.proximity = choice.proximity;
    o.multiRestsAsOneBar = choice.noMBR;
    return o;
}

bool BuildForPlaying(Score& score, EditSession& session, PerformanceOptions options, std::vector<std::uint8_t>& midi, std::string& error)
{
    error.clear();
    std::string reason;
    // options is a copy, so replacing the file name and the save mode here leaves the caller's
    // arguments alone.
    options.fileName = platform::MakeTempFileName("SVP", ".MID", reason);
    if (options.fileName.empty()) {
        error = "No temporary file can be made to play the score.\n\n" + reason;
        return false;
    }
    options.saveMode = false;
    const bool built = BuildPerformance(score, session, options);
    // A failed build is not read, and error stays empty for it. The file is removed below on
    // success and failure alike, and the error code keeps a failed removal from throwing.
    const bool read = built && ReadFileBytes(options.fileName, midi);
    std::error_code ec;
    std::filesystem::remove(options.fileName, ec);
    if (built && !read)
        error = "The music to play cannot be read back from the temporary folder.";
    return read;
}

std::vector<PlayedStave> PlayedStaves(bool repeats)
{
    std::vector<PlayedStave> staves;
    if (repeats)
        return staves;
    for (int i = 1; i <= PlayEventCount(); ++i) {
        const TPlayEvent& e = PlayEvents[std::size_t(i)];
        // Only the start of a sounding note counts: continuations, rests and events without a
        // letter from A to G are passed over.
        if (e.kind == pkNote && e.continuation == 0 && !e.note.rest && e.letter >= 'A' && e.letter <= 'G')
            staves.push_back({int(std::nearbyint(e.startTime * 96)), e.stave});
    }
    // PageAtTick needs the list in tick order. The stable sort leaves notes that start together in
    // event order, so the last of them decides the page.
    std::stable_sort(staves.begin(), staves.end(),
                     [](const PlayedStave& a, const PlayedStave& b) { return a.tick < b.tick; });
    return staves;
}

int PageAtTick(const Score& score, const std::vector<PlayedStave>& staves, int tick)
{
    // Finds the first note later than the tick, and the one before it is the answer. With notes at
    // 0, 96 and 192, tick 100 stops at 192 and takes 96; tick 96 takes 96 as well.
    const auto after = std::upper_bound(staves.begin(), staves.end(), tick,
                                        [](int t, const PlayedStave& s) { return t < s.tick; });
    if (after == staves.begin())
        return 0;
    const int n = std::prev(after)->stave;
    // The list holds stave numbers, not references, so each is checked against the score as it is
    // now; a stave that no longer exists gives page 0.
    return n >= 1 && n <= score.NStaves && score.Staves[n] ? score.Stave(n).pagen : 0;
}

bool SavesWholePiece(const PlayChoice& choice)
{
    return choice.range == 4 || (choice.andOn && (choice.range == 2 || choice.range == 3));
}

std::uint8_t PlayWhat(int range, bool andOn)
{
    return std::uint8_t(std::clamp(range, 0, 4) + (andOn ? 10 : 0));
}

bool WarnsAfterPlaying(const Score& score, int range, int curStave)
{
    if (range == 0 || curStave < 1 || curStave > score.NStaves || !score.Staves[curStave])
        return false;
    const StaveRange group = range == 1 ? GetBraceGroup2(score, curStave) : GetStaveGroup(score, curStave);
    return group.last > group.first;
}

// ---------------------------------------------------------------------------
// Tempo

namespace {

// position x numerator / denominator to the nearest integer, halves to the
// even neighbour.
int Scaled(int position, int numerator, int denominator)
{
    // The arithmetic is in double so the fraction survives until the rounding: 35 x 3/2 is 52.5
    // and gives 52, while 45 x 3/2 is 67.5 and gives 68.
    return int(std::nearbyint(double(position) * numerator / denominator));
}

} // namespace

TempoPanel ShowScoreTempo(Score& score)
{
    TempoPanel panel;
    panel.fixed = !ScoreHasTempoMarks(score);
    if (!panel.fixed) {
        score.ScoreSettings.tempo = -AutoTempoOne;
        panel.position = AutoTempoOne;
        return panel;
    }
    // The time signature of the system the music opens with, past a title
    // system.
    const int opening = std::max(OpeningMusicSystem(score), 1);
    panel.dotted = IsCompoundTime(StaveTimeSig(score, opening, 4, 4));
    // A score whose tempo was never set shows the usual 120.
    const int tempo = score.ScoreSettings.tempo != 0 ? std::abs(int(score.ScoreSettings.tempo)) : AutoTempoOne;
    // The sign only marks an Auto setting, so the size is used. The setting counts plain
    // crotchets: 120 appears as 80 when the panel is dotted.
    panel.position = std::clamp(panel.dotted ? Scaled(tempo, 2, 3) : tempo, MinPlayTempo, MaxPlayTempo);
    return panel;
}

std::int16_t TempoSetting(const TempoPanel& panel)
{
    // The sign carries the mode: Auto at position 60 is stored as -60, half speed, while Fixed and
    // dotted at 80 is stored as 120.
    if (!panel.fixed)
        return std::int16_t(-panel.position);
    return std::int16_t(panel.dotted ? Scaled(panel.position, 3, 2) : panel.position);
}

int DottedPosition(int position, bool down)
{
    // Pressing and releasing the button need not return to the start: 40 goes down to 27, is
    // raised to the minimum of 30, and comes back up as 45.
    return std::clamp(down ? Scaled(position, 2, 3) : Scaled(position, 3, 2), MinPlayTempo, MaxPlayTempo);
}

std::string TempoFactorText(int position)
{
    char text[32];
    std::snprintf(text, sizeof text, "x %1.2f", double(position) / AutoTempoOne);
    return text;
}

// ---------------------------------------------------------------------------
// Instrumental sound and volume

std::string SoundName(int program)
{
    std::string text = InstrumentName(program);
    ExtractWord(text);
    return text;
}

std::vector<SoundChoice> SoundChoices(const std::array<std::uint8_t, 20>& favourites)
{
    std::vector<SoundChoice> choices{{"(Defined in stave)", 0}};
    // Zero entries are skipped, so an item's index can differ from its place among the favourites;
    // SoundChoiceOf therefore searches by program.
    for (std::size_t i = 0; i < 4 && i < favourites.size(); ++i)
        if (const std::uint8_t program = favourites[i]; program != 0)
            choices.push_back({SoundName(program), program});
    return choices;
}

int SoundChoiceOf(const std::vector<SoundChoice>& choices, int program)
{
    if (program <= 0)
        return 0;
    for (std::size_t i = 1; i < choices.size(); ++i)
        if (choices[i].program == program)
            return int(i);
    return 0;
}

int VolumePosition(int volume)
{
    return std::clamp(volume / 16, 0, 8);
}

std::uint8_t VolumeOfPosition(int position)
{
    // The top step would give 8 x 16 = 128, one more than a MIDI value can hold, hence the limit
    // of 127.
    return std::uint8_t(std::min(std::clamp(position, 0, 8) * 16, 127));
}

// ---------------------------------------------------------------------------
// Save MIDI

std::string ProposedMidiName(const std::string& scoreFileName)
{
    const std::string stem = std::filesystem::path(scoreFileName).stem().string();
    return stem.empty() ? "NoName" : stem;
}

std::string RememberedMidiFolder(const std::string& chosenFile, const std::string& before)
{
    constexpr std::size_t FolderLength = 144;
    const std::string folder = std::filesystem::path(chosenFile).parent_path().string();
    // A bare file name has no parent folder, and then the earlier folder is kept too.
    return folder.empty() || folder.size() > FolderLength ? before : folder;
}

std::string MidiSaveFolder(const std::string& remembered, const std::string& scoreFileName,
                           const std::string& tempFolder)
{
    std::error_code ec;
    // equivalent compares the folders themselves, so two spellings of one path match. With the
    // error code it answers false on failure instead of throwing, and a remembered folder that
    // exists is then used.
    const bool saved = !remembered.empty() && std::filesystem::is_directory(remembered, ec)
                       && !std::filesystem::equivalent(remembered, tempFolder, ec);
    return saved ? remembered : NamedScoreFolder(scoreFileName);
}
