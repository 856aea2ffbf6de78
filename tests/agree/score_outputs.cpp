#include "agree/score_outputs.h"

#include "files/load_score.h"
#include "interchange/abc_export.h"
#include "interchange/abc_writer.h"
#include "interchange/part_builder.h"
#include "interchange/part_extraction.h"
#include "layout/pagination.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/groups.h"
#include "model/measures.h"
#include "model/musical_state.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/strings.h"
#include "model/text_utils.h"
#include "model/systems.h"
#include "model/undo_ring.h"
#include "playback/bar_check.h"
#include "playback/performance.h"
#include "playback/stave_voices.h"
#include "playback/timed_events.h"
#include "playback/working_staves.h"
#include "window/macro_commands.h"
#include "window/play_control.h"
#include "window/transposition.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace score_outputs {

namespace {

constexpr double OnsetTolerance = 0.01;
constexpr double SystemStep = 100000;   // a system's number in onsets counted by system

// The number of the system that holds the stave, counted from 1 as
// playback numbers them.
int SystemNumber(const Score& score, int stave)
{
    int number = 0;
    for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1) {
        ++number;
        if (stave <= GetStaveGroup(score, top).last)
            return number;
    }
    return number;
}

// A note that the score plays or times: a grace note is left out when the
// score does not play grace notes (it is then no event of the performance).
bool HasNotes(const Score& score)
{
    for (int s = 1; s <= score.NStaves; ++s)
        for (int i = 1; score.Staves[s] && i <= score.Staves[s]->nobj; ++i)
            if (score.Staves[s]->objects[i].typ == otNote && !score.Staves[s]->objects[i].note.rest
                && (score.ScoreSettings.playgracenotes || !IsGraceNote(*score.Staves[s], i)))
                return true;
    return false;
}

// An imported score comes without pages; the score window gives it them
// before anything is played or checked.
void GivePages(Score& score, EditSession& session)
{
    for (int n = 1; n <= score.NStaves; ++n)
        if (score.Staves[n] && score.Stave(n).pagen == 0) {
            PaginateActive(score, session);
            return;
        }
}

// The options Save MIDI passes for the whole piece.
PerformanceOptions SaveMidiOptions(Score& score, const fs::path& midiFile)
{
    PerformanceOptions o = PerformanceOptions::WholeScore(score, midiFile.string(), true);
    o.tempo = TempoSetting(ShowScoreTempo(score));
    o.graceNotes = score.ScoreSettings.playgracenotes;
    o.proximity = score.ScoreSettings.proximity;
    return o;
}

std::string Describe(const MidiNote& n)
{
    std::ostringstream text;
    if (n.onset >= SystemStep)
        text << "key " << n.Pitch() << " in system " << int(n.onset / SystemStep) << " at "
             << n.onset - SystemStep * int(n.onset / SystemStep) << " for " << n.length;
    else
        text << "key " << n.Pitch() << " at " << n.onset << " for " << n.length;
    return text.str();
}

// The notes with their onsets counted from the start of their system, the
// system's number in SystemStep units before it; those of the systems left
// out dropped.
// The onset counted from the start of its system, the system's number in
// SystemStep units before it.
double OnsetBySystem(const Sounding& sound, double onset)
{
    int system = 0;
    double start = 0;
    for (const auto& [number, time] : sound.systemStarts)
        if (time <= onset + OnsetTolerance) {
            system = number;
            start = time;
        }
    return system * SystemStep + (onset - start);
}

int SystemOf(double onsetBySystem) { return int((onsetBySystem + OnsetTolerance) / SystemStep); }

std::vector<MidiNote> BySystem(const Sounding& sound, const std::set<int>& leftOut)
{
    std::vector<MidiNote> notes;
    for (MidiNote n : sound.midi.notes) {
        n.onset = OnsetBySystem(sound, n.onset);
        if (!leftOut.count(SystemOf(n.onset)))
            notes.push_back(n);
    }
    return notes;
}

// The tempi with their onsets counted as BySystem counts the notes'.
std::vector<MidiTempo> TempiBySystem(const Sounding& sound)
{
    std::vector<MidiTempo> tempi = sound.tempi;
    for (MidiTempo& t : tempi)
        t.onset = OnsetBySystem(sound, t.onset);
    return tempi;
}

bool SameLength(double expected, double played, double shortest)
{
    if (std::abs(expected - played) <= OnsetTolerance)
        return true;
    return shortest < 1 && played >= expected * shortest && played <= expected / shortest;
}

std::vector<MidiNote> FromFirstNote(std::vector<MidiNote> notes)
{
    if (notes.empty())
        return notes;
    const double first = notes.front().onset;
    for (MidiNote& n : notes)
        n.onset -= first;
    return notes;
}

// The tempo in force at each onset where either side changes it, but
// those in the systems left out (onsets counted by system): a change there
// counts from the next system on.
std::vector<std::string> TempoDifferences(const std::vector<MidiTempo>& expected, const std::vector<MidiTempo>& actual,
                                          double expectedShift, double actualShift, const std::set<int>& leftOut)
{
    auto at = [](const std::vector<MidiTempo>& tempi, double shift, double onset) {
        double bpm = 120;
        for (const MidiTempo& t : tempi)
            if (t.onset - shift <= onset + OnsetTolerance)
                bpm = t.bpm;
        return bpm;
    };
    std::set<double> onsets;
    for (const MidiTempo& t : expected)
        onsets.insert(std::max(0.0, t.onset - expectedShift));
    for (const MidiTempo& t : actual)
        onsets.insert(std::max(0.0, t.onset - actualShift));
    // The start of each system after one left out, where what changed in
    // it is in force.
    for (int system : leftOut)
        onsets.insert((system + 1) * SystemStep);
    std::vector<std::string> lines;
    for (double onset : onsets) {
        if (leftOut.count(SystemOf(onset)))
            continue;
        const double a = at(expected, expectedShift, onset);
        const double b = at(actual, actualShift, onset);
        if (std::abs(a - b) > 0.5) {
            std::ostringstream text;
            if (onset >= SystemStep)
                text << "tempo in system " << SystemOf(onset) << " at " << onset - SystemStep * SystemOf(onset) << ": "
                     << a << " expected, " << b << " played";
            else
                text << "tempo at " << onset << ": " << a << " expected, " << b << " played";
            lines.push_back(text.str());
        }
    }
    return lines;
}

} // namespace

OpenScore::OpenScore(const fs::path& file, std::vector<std::string> openingCommands) : undoDepth_(UndoDepth)
{
    UndoDepth = 0;   // nothing is edited for the user: no undo file
    for (int k = 0; k < 64; ++k)
        boxes_.Answer(mrYes);
    AllocateStave(score_, 0);
    const FrameSettings settings;
    ok_ = LoadScoreFile(score_, session_, settings, file.string()).ok;
    score_.ScoreFileName = file.string();
    if (!ok_)
        return;
    GivePages(score_, session_);
    ScoreMacroWindow window(score_, session_, settings);
    PlayMacroCommands(score_, session_, openingCommands, window);
}

OpenScore::~OpenScore()
{
    UndoDepth = undoDepth_;
}

std::string OpenScore::Messages() const
{
    std::string text;
    for (const std::string& message : boxes_.texts())
        text += (text.empty() ? "" : "; ") + message;
    return text;
}

Sounding Sound(Score& score, EditSession& session, const fs::path& midiFile, Playing playing)
{
    Sounding sound;
    if (!HasNotes(score))
        return sound;
    fs::remove(midiFile);
    PerformanceOptions o = SaveMidiOptions(score, midiFile);
    if (playing == Playing::SystemBySystem)
        o.saveMode = o.repeats = false;
    // A repeat structure that playback refuses (the user is told why) is
    // played as written, as with the Repeats box unticked.
    if (!BuildPerformance(score, session, o) && !(o.repeats = false, BuildPerformance(score, session, o))) {
        sound.midi.error = "no MIDI file written";
        return sound;
    }
    if (playing == Playing::SystemBySystem)
        for (int r = 1; r <= PlayXtoTCount(); ++r) {
            const TPlayXtoTRow& row = PlayXtoTMap[std::size_t(r)];
            sound.systemStarts.emplace(row.key / SystemKeyStep, row.time);
            double& end = sound.systemEnds[row.key / SystemKeyStep];
            end = std::max(end, row.time + row.longest);
        }
    sound.midi = ReadMidiNotesFile(midiFile.string(), &sound.tempi);
    return sound;
}

std::set<int> SystemsTheBarCheckLists(Score& score, EditSession& session)
{
    CheckPages(score, session, 1, score.NStaves, false, false, AllNoteHeads, false);
    std::set<int> systems;
    for (int k = 1; k <= BadBarCount(); ++k)
        systems.insert(SystemNumber(score, BadBarList[std::size_t(k)].stave));
    return systems;
}

std::vector<Bar> Bars(Score& score, EditSession& session, const fs::path& midiFile)
{
    std::vector<Bar> bars;
    if (!HasNotes(score))
        return bars;
    PerformanceOptions o = SaveMidiOptions(score, midiFile);
    o.repeats = false;   // the bars as written, each once
    o.multiRestsAsOneBar = false;
    if (!BuildPerformance(score, session, o))
        return bars;
    // The time at which the music after a bar line at a position key goes
    // on: the first timed position at it or right of it (a note at the bar
    // line's x starts where the bar line stands).
    auto after = [](std::int32_t key) -> double {
        for (int r = 1; r <= PlayXtoTCount(); ++r)
            if (PlayXtoTMap[std::size_t(r)].key >= key)
                return PlayXtoTMap[std::size_t(r)].time;
        return -1;
    };

    const std::set<int> reported = SystemsTheBarCheckLists(score, session);
    // A bar that goes back at a repeat end to the upbeat the piece opens
    // with may complete it, short of its time signature by the upbeat.
    const double upbeat = OpeningUpbeat(score, session, AllNoteHeads);

    struct Line {
        int top;
        std::int32_t key;
        int x;
        std::uint8_t type;
    };
    std::vector<Line> lines;
    for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1) {
        const int system = SystemNumber(score, top);
        const TStave& st = score.Stave(top);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otBarline && st.objects[i].barline.btyp < blMarker)
                lines.push_back({top, st.objects[i].x + SystemKeyStep * system, st.objects[i].x,
                                 st.objects[i].barline.btyp});
    }
    bool musicMet = false;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const Line& open = lines[k - 1];
        const Line& close = lines[k];
        const double start = after(open.key);
        const double end = after(close.key);
        if (start < 0 || end < 0)
            continue;   // the last bar of the piece
        Bar bar;
        bar.stave = close.top;
        bar.x = close.x;
        bar.played = end - start;
        bar.reported = reported.count(SystemNumber(score, close.top)) || reported.count(SystemNumber(score, open.top));
        // The bar's signature where it begins, on the stave that holds it.
        const int from = close.top == open.top ? open.x + 1 : 0;
        // A bar without a time signature shows no length of its own.
        const std::uint32_t timeSig = TimeSigInForceAt(score, close.top, close.x - 1);
        if (TimeSigTop(timeSig) == 0 && (timeSig >> 24) == 0)
            continue;
        bar.shown = BarQuarters(timeSig);
        // A multi-bar rest in the bar on any stave of the system: its bars.
        const StaveRange system = GetStaveGroup(score, close.top);
        for (int s = system.first; s <= system.last; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i) {
                const TScoreObject& o = score.Stave(s).objects[i];
                if (playback::IsMultiRestObject(o) && o.x > from && o.x < close.x) {
                    bar.shown *= std::max(1, MultiRestBarCount(score, s, i));
                    s = system.last;
                    break;
                }
            }
        if ((close.type == blRepeatEnd || close.type == blRepeatBoth) && upbeat > 0
            && std::abs(bar.played - (bar.shown - upbeat)) < OnsetTolerance)
            bar.shown -= upbeat;
        if (bar.played < OnsetTolerance)
            continue;   // two bar lines with nothing between (a double bar, a repeat, a system's opening)
        if (!musicMet) {
            musicMet = true;   // the first bar with music may be an upbeat
            continue;
        }
        bars.push_back(bar);
    }
    return bars;
}

std::vector<SystemTime> SystemTimes(Score& score, EditSession& session, const fs::path& midiFile)
{
    std::vector<SystemTime> systems;
    const Sounding sound = Sound(score, session, midiFile, Playing::SystemBySystem);
    if (sound.systemStarts.empty())
        return systems;
    const std::set<int> reported = SystemsTheBarCheckLists(score, session);
    int number = 0;
    for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1) {
        ++number;
        const auto start = sound.systemStarts.find(number);
        const auto next = sound.systemStarts.upper_bound(number);
        if (start == sound.systemStarts.end())
            continue;   // a system without music
        // Each stave timed on its own, with its system's bar lines, as the
        // bar-length check times it: the system holds as much as its
        // longest stave. A stave below the top that holds no note or rest
        // shows nothing, as the score plays it: the bars the timing gives
        // it by its own time signature (4/4 when it has none) are not the
        // system's. A bar that holds nothing on a stave, which the timing
        // fills with a bar of its signature, lasts as long as the music the
        // other staves hold there; only bars that hold nothing on every
        // stave last their signature's bars, at the system's end too.
        const StaveRange range = GetStaveGroup(score, top);
        auto holdsMusic = [&score](int s) {
            for (int i = 1; score.Staves[s] && i <= score.Stave(s).nobj; ++i)
                if (const TScoreObject& o = score.Stave(s).objects[i]; o.typ == otNote || playback::IsMultiRestObject(o))
                    return true;
            return false;
        };
        double music = 0;          // the longest stave's notes and rests
        double filled = -1;        // the shortest stave's, its empty bars filled
        for (int stave = range.first; stave <= range.last; ++stave) {
            if (stave != top && !holdsMusic(stave))
                continue;
            WorkingStaves copies(score);
            copies.Cover(range.first, range.last);
            if (stave != top) {
                CopyBarlinesBetween(score, top, stave, false);
                PackStave(score, session, stave, false);
            }
            BarTimeline timeline;
            CollectStaveRangeTimes(score, session, timeline, stave, stave, AllNoteHeads, false);
            BuildXToTimeMap(timeline, stave, stave);
            copies.Restore();
            double first = -1, end = 0, endOfMusic = 0;
            for (int k = 1; k <= timeline.RecordCount(); ++k) {
                const TTimedRecord& r = timeline.records[std::size_t(k)];
                if (r.kind != tkNote)
                    continue;
                first = first < 0 ? r.time : std::min(first, r.time);
                end = std::max(end, r.time + r.length);
                if (r.object != 0)   // not the filler of an empty bar
                    endOfMusic = std::max(endOfMusic, r.time + r.length);
            }
            if (first < 0)
                continue;
            music = std::max(music, endOfMusic - first);
            filled = filled < 0 ? end - first : std::min(filled, end - first);
        }
        const double shown = std::max(music, filled);
        SystemTime t;
        t.system = number;
        t.shown = shown;
        // Up to the next system; the last up to the end of its longest note.
        t.played = (next != sound.systemStarts.end() ? next->second : sound.systemEnds.at(number)) - start->second;
        t.reported = reported.count(number) > 0;
        systems.push_back(t);
    }
    return systems;
}

std::vector<Part> ExtractParts(Score& score, EditSession& session, const fs::path& folder, std::string& error)
{
    std::vector<Part> parts;
    FrameSettings settings;
    PartExtraction extraction(score, session, settings);
    for (int i = 1; i <= extraction.Size(); ++i)
        extraction.SetTwoFileChoice(i, 0);   // the stave as the score has it, both voices
    extraction.folder = folder.string();
    if (extraction.Run({}) != StartResult::Finished) {
        error = "part extraction did not finish";
        return parts;
    }
    const std::string scoreName = fs::path(score.ScoreFileName).stem().string();
    const StaveRange first = GetStaveGroup(score, 1);
    for (int i = first.first; i <= first.last; ++i) {
        const int count = score.Stave(i).xtnl;
        if (count == 0)
            continue;
        Part part;
        part.name = TrimBlanks(score.Stave(i).sname.str(), true, true);
        part.file = PartFileName(folder.string(), scoreName, part.name);
        for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1) {
            const StaveRange system = GetStaveGroup(score, top);
            const int s = FindStaveNamed(score, part.name, system.first, system.last);
            for (int m = 0; s > 0 && m < count && s + m <= system.last; ++m)
                part.staves.push_back(s + m);
        }
        parts.push_back(part);
    }
    return parts;
}

Sounding SoundOfStaves(Score& score, EditSession& session, const std::vector<int>& staves, const fs::path& midiFile,
                       Playing playing)
{
    const std::set<int> kept(staves.begin(), staves.end());
    bool anyNote = false;
    for (int s : kept)
        for (int i = 1; score.Staves[s] && i <= score.Stave(s).nobj; ++i)
            anyNote = anyNote || (score.Stave(s).objects[i].typ == otNote && !score.Stave(s).objects[i].note.rest);
    if (!anyNote)
        return {};   // nothing to play, as the part has nothing
    std::map<std::pair<int, int>, std::uint8_t> heads;
    for (int s = 1; s <= score.NStaves; ++s)
        for (int i = 1; !kept.count(s) && score.Staves[s] && i <= score.Stave(s).nobj; ++i)
            if (TScoreObject& o = score.Stave(s).objects[i]; o.typ == otNote && !o.note.rest) {
                heads[{s, i}] = o.note.head;
                o.note.head = nhCross;
            }
    Sounding sound = Sound(score, session, midiFile, playing);
    for (const auto& [at, head] : heads)
        score.Stave(at.first).objects[at.second].note.head = head;
    return sound;
}

std::vector<int> PageBreaks(const Score& score)
{
    std::vector<int> breaks;
    int system = 0;
    for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1) {
        ++system;
        if (score.Stave(GetStaveGroup(score, top).last).pagebreak)
            breaks.push_back(system);
    }
    return breaks;
}

std::vector<std::string> ExportedTune(Score& score)
{
    const AbcScoreSource source = AbcSourceOfScore(score, FrameSettings{});
    return WriteAbcTune(source, ProposedAbcTuneFields(source));
}

bool TransposeThereAndBack(Score& score, EditSession& session, int semitones)
{
    for (int distance : {semitones, -semitones}) {
        TransposeRequest request;
        request.distance = distance;
        request.extent = teWholeScore;
        request.respace = false;
        if (Transpose(score, session, request) != TransposeOutcome::Done)
            return false;
    }
    return true;
}

std::vector<std::string> SoundDifferences(const Sounding& expected, const Sounding& actual, const Comparison& how,
                                          std::size_t limit)
{
    std::vector<std::string> lines;
    if (!expected.midi.error.empty())
        lines.push_back("expected sound: " + expected.midi.error);
    if (!actual.midi.error.empty())
        lines.push_back("sound: " + actual.midi.error);
    if (!lines.empty())
        return lines;
    const std::vector<MidiNote> a = how.bySystem        ? BySystem(expected, how.leftOut)
                                    : how.fromFirstNote ? FromFirstNote(expected.midi.notes)
                                                        : expected.midi.notes;
    const std::vector<MidiNote> b = how.bySystem        ? BySystem(actual, how.leftOut)
                                    : how.fromFirstNote ? FromFirstNote(actual.midi.notes)
                                                        : actual.midi.notes;
    std::vector<bool> used(b.size(), false);
    std::size_t missing = 0;
    for (const MidiNote& n : a) {
        bool found = false;
        for (std::size_t k = 0; k < b.size() && !found; ++k) {
            if (used[k] || std::abs(b[k].onset - n.onset) > OnsetTolerance || std::abs(b[k].Pitch() - n.Pitch()) > 0.01
                || !SameLength(n.length, b[k].length, how.shortest))
                continue;
            used[k] = found = true;
        }
        if (!found && ++missing <= limit)
            lines.push_back("missing: " + Describe(n));
    }
    std::size_t extra = 0;
    for (std::size_t k = 0; k < b.size(); ++k)
        if (!used[k] && ++extra <= limit)
            lines.push_back("extra: " + Describe(b[k]));
    if (missing + extra > 0)
        lines.push_back(std::to_string(missing) + " of " + std::to_string(a.size()) + " notes missing, "
                        + std::to_string(extra) + " of " + std::to_string(b.size()) + " extra");
    if (how.tempi) {
        const double shiftA = how.fromFirstNote && !a.empty() ? expected.midi.notes.front().onset : 0;
        const double shiftB = how.fromFirstNote && !b.empty() ? actual.midi.notes.front().onset : 0;
        const std::vector<MidiTempo> tempiA = how.bySystem ? TempiBySystem(expected) : expected.tempi;
        const std::vector<MidiTempo> tempiB = how.bySystem ? TempiBySystem(actual) : actual.tempi;
        for (const std::string& line : TempoDifferences(tempiA, tempiB, shiftA, shiftB, how.leftOut))
            lines.push_back(line);
    }
    return lines;
}

} // namespace score_outputs
