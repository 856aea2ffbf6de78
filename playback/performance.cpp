// The driver of a build: the range, the preparation of the staves, the
// timed events and their map, the repeat check, the tracks, the MIDI events
// and the file. All changes go to private copies of the staves
// (WorkingStaves), which the user's records replace again when the build
// ends; the score's settings are only read.

#include "playback/performance.h"

#include "model/systems.h"
#include "model/program_settings.h"
#include "model/groups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/note_columns.h"
#include "model/packing.h"
#include "model/score.h"
#include "model/stave_scans.h"
#include "model/tempo.h"
#include "model/text_objects.h"
#include "model/text_utils.h"
#include "platform/atomic_file.h"
#include "playback/midi_events.h"
#include "playback/repeats.h"
#include "playback/stave_voices.h"
#include "playback/timed_events.h"
#include "playback/value_timing.h"
#include "playback/working_staves.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

using namespace playback;

PerformanceOptions PerformanceOptions::Neatening(int firstStave, int lastStave, int proximity)
{
    PerformanceOptions o;
    o.saveMode = true;
    o.tempo = 60;
    o.firstStave = std::uint16_t(firstStave);
    o.lastStave = std::uint16_t(lastStave);
    o.extent = 2;
    o.graceNotes = true;
    o.proximity = proximity;
    o.timingOnly = true;
    o.quiet = true;
    o.multiRestsAsOneBar = true;
    return o;
}

PerformanceOptions PerformanceOptions::UpbeatTest(int firstStave, int lastStave, int proximity, bool graceNotes)
{
    PerformanceOptions o = Neatening(firstStave, lastStave, proximity);
    o.saveMode = false;
    o.graceNotes = graceNotes;
    o.multiRestsAsOneBar = false;
    return o;
}

PerformanceOptions PerformanceOptions::WholeScore(const Score& score, const std::string& fileName, bool repeats)
{
    PerformanceOptions o;
    o.fileName = fileName;
    o.saveMode = true;
    o.tempo = -120;
    o.firstStave = 1;
    o.lastStave = score.NStaves;
    o.extent = 4;
    o.continueToEnd = true;
    o.repeats = repeats;
    o.quiet = true;
    return o;
}

namespace {

// Staves from..to of a build and which of them are played.
struct PlayRange {
    int from = 0;
    int to = 0;
    std::vector<bool> played;   // by s - from
    bool Played(int s) const { return s >= from && s <= to && played[std::size_t(s - from)]; }
    void Set(int first, int last, bool on)
    {
        for (int s = std::max(first, from); s <= std::min(last, to); ++s)
            played[std::size_t(s - from)] = on;
    }
};

// The staves of the extent, with the in-range marks of the caller's range.
PlayRange RangeOfExtent(Score& score, std::uint16_t shownPage, const PerformanceOptions& o, int extent, int last)
{
    const int first = o.firstStave;
    PlayRange r;
    switch (extent) {
    case 1: {
        const StaveRange braced = GetBraceGroup(score, first);
        r.from = braced.first;
        r.to = braced.last;
        break;
    }
    case 2: {
        const StaveRange system = GetStaveGroup(score, first);
        r.from = system.first;
        r.to = system.last;
        break;
    }
    case 3: {
        r.from = firststaveonpage(score, shownPage);
        r.to = laststaveonpage(score, shownPage);
        break;
    }
    case 4:
        r.from = 1;
        r.to = score.NStaves;
        break;
    default:
        r.from = r.to = first;
        break;
    }
    if (o.continueToEnd)
        r.to = score.NStaves;
    if (r.from < 1 || r.to < r.from)
        return PlayRange{};
    r.played.assign(std::size_t(r.to - r.from + 1), false);
    r.Set(first, last, true);
    if (extent >= 2)
        r.Set(r.from, r.to, true);
    return r;
}

// With continue, a single stave or brace group carries on in the staves of
// later systems that bear the first stave's name.
void FollowStaveName(const Score& score, PlayRange& r, const PerformanceOptions& o, int extent)
{
    const int first = o.firstStave;
    const StaveRange braced = GetBraceGroup(score, first);
    r.Set(r.from, r.to, false);
    if (extent == 0)
        r.Set(first, first, true);
    else
        r.Set(braced.first, braced.last, true);

    const int after = GetStaveGroup(score, r.from).last + 1;
    bool matched = false;
    for (int s = after; s <= r.to; ++s) {
        if (!SameStaveName(score, r.from, s))
            continue;
        matched = true;
        if (extent == 1) {
            const StaveRange group = GetBraceGroup(score, s);
            r.Set(group.first, group.last, true);
        } else {
            r.Set(s, s, true);
        }
    }
    if (!matched && after <= score.NStaves && !o.quiet) {
        const std::string name = TrimBlanks(score.Stave(first).sname.str(), true, true);
        char text[600];
        std::snprintf(text, sizeof text,
                      "%s works out which staves follow on from this stave by using the Stave Name "
                      "characteristic, in this case %s.\n\nBut no more staves with this name were found "
                      "in subsequent systems.",
                      "Scorvane 6", name.empty() ? "no name was given" : name.c_str());
        WarningBox(text);
    }
}

// The tempo a build starts with: a fixed tempo, else the one the marks give
// where the range begins (model/tempo.h). The marks of that system follow
// at their times.
int StartingTempo(const Score& score, const PerformanceOptions& o)
{
    if (o.tempo > 0)
        return o.tempo;
    return MarkedStartingTempo(score, o.firstStave);
}

// An accidental of a quarter tone lies on staves first..last.
bool RangeHasQuarterToneAccidental(const Score& score, int first, int last)
{
    for (int s = first; s <= last; ++s) {
        const TStave* st = StaveOrNull(score, s);
        if (!st)
            continue;
        for (int i = 1; i <= ObjectCount(*st); ++i) {
            const TScoreObject& o = st->objects[i];
            if (o.typ == otAccidental && (o.accidental.atyp == 3 || o.accidental.atyp == 4
                                          || o.accidental.atyp == -3 || o.accidental.atyp == -4))
                return true;
        }
    }
    return false;
}

// The temperament of this build: the score's, with quarter-tone mode when
// the score allows quarter tones and uses them. Nothing is written back:
// each build decides afresh.
int BuildTemperament(const Score& score)
{
    const int stored = score.ScoreSettings.temperament;
    if (stored == tmEqual && score.ScoreSettings.quartertones && RangeHasQuarterToneAccidental(score, 1, score.NStaves))
        return tmQuarterTone;
    if (stored == tmQuarterTone && !score.ScoreSettings.quartertones)
        return tmEqual;
    return stored > tmDiatonicFold ? tmEqual : stored;
}

// Whether converting the events would make any MIDI event: a key, time or
// tempo event, or a note that sounds. Repeats only play sections again, so
// one straight pass meets every event they would.
bool EventsWouldSound(const Score& score)
{
    for (int i = 1; i <= PlayEventCount(); ++i) {
        const TPlayEvent& e = PlayEvents[std::size_t(i)];
        if (e.kind == pkKeySig || e.kind == pkTimeSig || e.kind == pkTempo || e.kind == pkProgram)
            return true;
        if (e.kind != pkNote || e.continuation || e.note.rest)
            continue;
        if (const int beamBars = BeamedTremoloBars(score, e.stave, e.object); beamBars != 0) {
            if (TremoloNoteCount(e.note, beamBars) >= 1)
                return true;
        } else if (StaveChannelBit(score, e.stave, e.object)) {
            continue;
        } else if (const int stemBars = NoteTremoloValue(score, e.stave, e.object); stemBars != 0) {
            if (TremoloNoteCount(e.note, stemBars) >= 1)
                return true;
        } else {
            return true;
        }
    }
    return false;
}

// Writes the file of the MIDI events; a failure is shown and reported.
bool WritePerformanceFile(const std::string& fileName, const std::vector<TMidiEvent>& events,
                          const PlayTrackTable& tracks, const MidiFileSettings& settings)
{
    const std::string bytes = PerformanceFileBytes(events, tracks, settings);
    std::string error;
    if (!platform::WriteFileAtomically(fileName, bytes, error, platform::Flush::No)) {
        ErrorBox("The MIDI file could not be written.\n\n" + error);
        return false;
    }
    return true;
}

// The MIDI file a build makes, written once the user's staves are back.
struct PendingFile {
    bool ready = false;
    std::vector<TMidiEvent> events;
    PlayTrackTable tracks;
    MidiFileSettings settings;
};

const char* const NothingToPlay = "No notes to play in these staves!";

bool Build(Score& score, const EditSession& session, const PerformanceOptions& o, WorkingStaves& working,
           PendingFile& pending)
{
    const int first = o.firstStave;
    const int last = std::min<int>(o.lastStave, score.NStaves);

    std::optional<int> startingTempo;
    if (!o.timingOnly)
        startingTempo = StartingTempo(score, o);
    const double tempoScale = o.tempo > 0 ? 1.0 : -o.tempo / 120.0;
    const int temperament = BuildTemperament(score);

    // One stave is played as one stave, but a page or the whole piece stays
    // what it is when its first system happens to have a single stave (a
    // title system above a lead sheet).
    int extent = o.extent;
    if (extent != 3 && extent != 4 && first == last)
        extent = 0;
    if (extent > 4)
        extent = 0;

    const int countTo = o.continueToEnd ? score.NStaves : last;
    if ((o.countRests ? CountNoteObjects(score, first, countTo) : CountNotes(score, first, countTo)) == 0) {
        if (!o.quiet)
            WarningBox(NothingToPlay);
        return false;
    }
    // The part links of the whole score, as the staves stand: each stave
    // takes the time signature in force at its start from its part in
    // earlier systems.
    StaveStartSignatures signatures(score);
    const StaveRange s0 = GetStaveGroup(score, first);
    PlayRange range = RangeOfExtent(score, session.CurrentPage(), o, extent, last);
    if (range.from == 0)
        return false;
    if (o.continueToEnd && extent <= 1)
        FollowStaveName(score, range, o, extent);

    int patch = o.patch;
    if (temperament != tmEqual && temperament != tmQuarterTone && patch == 0)
        for (int s = s0.first; s <= s0.last && patch == 0; ++s)
            patch = score.Stave(s).midiU;

    // Everything from here on changes only the copies.
    const bool toTheEnd = o.continueToEnd || extent == 3 || extent == 4;
    const int prepareTo = toTheEnd ? score.NStaves : last;
    const int groupTo = toTheEnd ? score.NStaves : s0.last;
    const int low = GetStaveGroup(score, std::min({first, range.from, int(s0.first)})).first;
    const int high = GetStaveGroup(score, std::max({prepareTo, range.to, groupTo})).last;
    working.Cover(low, high);

    // Where every stave of a bar adds up, its notes sound by their values:
    // they are stood in the columns of their times first
    // (playback/value_timing.h), each system as the user's staves stand.
    const SignatureBefore sigBefore = [&signatures](int stave) { return signatures.Before(stave); };
    for (int top = s0.first; top <= groupTo; top = GetStaveGroup(score, top).last + 1) {
        const StaveRange system = GetStaveGroup(score, top);
        LineUpByValues(score, session, system.first, system.last, o.proximity, sigBefore);
    }

    AssignNoteVelocities(score, session, range.from, range.to);

    // A stave whose stems go both ways, or any stave of a score with
    // quarter tones, may play its voices on two tracks.
    std::vector<bool> twoTracks;
    for (int s = range.from; s <= range.to; ++s) {
        TStave& st = score.Stave(s);
        twoTracks.push_back(score.ScoreSettings.quartertones || StaveChordsMixed(score, s, true) == 2);
        if (st.midiD == 0 && st.midiU != 0)
            st.midiD = st.midiU;
    }

    const bool missingTimeSig = PrepareBarsForPlayback(score, session, first, prepareTo, !o.multiRestsAsOneBar, signatures);
    // Every note of the prepared systems carries the number of its bar.
    for (int top = s0.first, offset = 0; top <= prepareTo; top = GetStaveGroup(score, top).last + 1)
        offset = NumberNoteBars(score, top, offset);

    PlayTrackTable tracks;
    if (!o.timingOnly) {
        if (temperament == tmEqual || temperament == tmQuarterTone) {
            AllocateTracks(score, tracks, range.from, range.to, temperament, twoTracks);
            for (int t = 2; t <= tracks.count; ++t) {
                std::uint8_t& program = tracks.TrackProgram[std::size_t(t)];
                if (patch != 0)
                    program = std::uint8_t(patch);
                else if (program == 0)
                    program = std::uint8_t(std::clamp(o.sound, 0, 255));
            }
        } else {
            tracks.count = 13;
            for (int t = 2; t <= 13; ++t)
                tracks.TrackProgram[std::size_t(t)] = std::uint8_t(std::max(patch, 1));
        }
    }

    for (int s = range.from; s <= range.to; ++s)
        ShareStaccatoInChords(score, s);

    for (int top = s0.first; top <= groupTo; top = GetStaveGroup(score, top).last + 1) {
        const StaveRange system = GetStaveGroup(score, top);
        AlignNoteColumns(score, session, system.first, system.last, o.proximity, true, o.graceNotes, true);
    }
    // Every stave played, in whatever system it stands: a stemless note
    // left without a voice is not played.
    ResolveAutoVoices(score, std::min<int>(s0.first, range.from), std::max<int>(s0.last, range.to));
    if (first != s0.first) {
        CopyBarlinesBetween(score, s0.first, first, false);
        PackStave(score, session, first, false);
    }

    TEmissionSettings settings;
    settings.repeats = o.repeats;
    settings.graceNotes = o.graceNotes;
    settings.openingBarFills = o.timingOnly && o.openingBarFills;
    settings.sizes = o.graceNotes ? PlaySetOf({0, 1, 5}) : PlaySetOf({0});
    settings.heads = o.timingOnly ? (1u << 15) - 1 : PlaySetOf({0});   // all 15 head shapes, or normal heads
    settings.sigBefore = [&signatures](int stave) { return signatures.Before(stave); };
    settings.leadsSystem = [&score, &range](int stave) {
        for (int s = GetStaveGroup(score, stave).first; s < stave; ++s)
            if (range.Played(s))
                return false;
        return true;
    };
    settings.startingTempo = [&]() {
        if (!startingTempo)
            startingTempo = StartingTempo(score, o);
        return *startingTempo;
    };
    // One event an object at most, and a filler or two markers at a bar
    // line: reserved at once, a large score's events are never moved.
    std::size_t objects = 0;
    for (int s = range.from; s <= range.to; ++s)
        if (range.Played(s))
            objects += std::size_t(score.Stave(s).nobj);
    PlayEvents.reserve(PlayEvents.size() + objects + objects / 2);
    std::vector<std::int32_t> barPositions;
    barPositions.reserve(500);
    TiedNoteLengths tiedNotes;
    for (int s = range.from; s <= range.to; ++s) {
        if (!range.Played(s))
            continue;
        if (StaveChordsMixed(score, s, true) == 2)
            OrientRestsInChords(score, s);
        BuildStavePlayMarks(score, s);
        EmitStaveEvents(score, s, settings, barPositions, tiedNotes);
    }

    if (missingTimeSig && !o.quiet)
        WarningBox("There is no time signature in this piece yet full bar rests have been found.\n\n"
                   "4/4 assumed for time signature.");

    BuildPlayTimeMap();
    const double startOffset = o.saveMode ? UpbeatOffset(score, first) : 0;

    if (o.repeats) {
        try {
            CheckRepeatStructure(score);
        } catch (const Ebadrepeats&) {
            return false;   // the check has shown its error
        }
        SortPlayEventsByPosition();
    }
    // The notes there are may all be left out (small notes while grace
    // notes are not played).
    if (PlayEventCount() == 0) {
        if (!o.quiet)
            WarningBox(NothingToPlay);
        return false;
    }
    if (o.timingOnly)
        return EventsWouldSound(score);

    MidiConversion conversion;
    conversion.repeats = o.repeats;
    conversion.flatAccents = o.flatAccents;
    conversion.tempoScale = tempoScale;
    conversion.temperament = temperament;
    // Music none of whose notes is heard (cross heads; small notes while
    // grace notes are not played) still makes its file, silent.
    pending.events = ConvertPlayEvents(score, conversion, tracks);

    pending.tracks = tracks;
    MidiFileSettings& file = pending.settings;
    file.startingTempo = *startingTempo;
    file.tempoScale = tempoScale;
    file.fixedTempo = o.tempo > 0;
    file.temperament = temperament;
    file.startOffset = startOffset;
    pending.ready = true;
    return true;
}

} // namespace

bool BuildPerformance(Score& score, const EditSession& session, const PerformanceOptions& options)
{
    // A refused build leaves empty lists, never the last build's: the upbeat
    // test reads the map whatever the result.
    BeginPlayEvents();
    PlayXtoTMap.assign(1, TPlayXtoTRow{});
    const int first = options.firstStave;
    if (first < 1 || first > score.NStaves || !score.Staves[first] || options.lastStave < first)
        return false;
    WorkingStaves working(score);
    PendingFile file;
    const bool built = Build(score, session, options, working, file);
    if (session.Window().Options().DebugOption('4'))
        working.Keep();
    // The copies go before the file is made: a large score's copies and
    // its file's bytes are never held at once.
    working.Restore();
    if (!built || !file.ready)
        return built;
    return WritePerformanceFile(options.fileName, file.events, file.tracks, file.settings);
}
