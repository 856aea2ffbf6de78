// The bar timing engine. The collection walks each stave once, keeping the
// two-voice state of the stave: two voices begin where a stem-up and a
// stem-down note meet at one x and end once both have used up the same
// time. The map then times each voice by itself; a voice that reaches a
// shared x later than another voice did pushes that x and every later one
// on, so no voice is cut short. The expected grid is simply the bar lengths
// of the time signatures added up, with an opening bar shorter than a bar
// taken as an upbeat, and a bar that completes the upbeat (the last, or a
// first-time bar going back to it) taken as it is written, whole or short by
// the upbeat.

#include "playback/bar_timing.h"

#include "model/groups.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/musical_state.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/systems.h"
#include "playback/stave_voices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace playback;

namespace {

constexpr std::uint8_t AllSizes = 0x7F;   // sizes 0..6
constexpr std::uint8_t NormalSize = 0x01;
constexpr double Tolerance = 1e-9;

bool InSet(std::uint32_t set, int n)
{
    return n >= 0 && n < 32 && ((set >> n) & 1);
}

bool HasTimeSig(std::uint32_t packed)
{
    return TimeSigTop(packed) != 0 || (packed >> 24) != 0;
}

// The bar length of a signature; 4/4 when none is in force.
double BarOf(std::uint32_t packed)
{
    return HasTimeSig(packed) ? BarQuarters(packed) : 4.0;
}

TTimedRecord& Append(BarTimeline& timeline, int stave, int object, int voice, int x, TTimedKind kind)
{
    TTimedRecord& r = timeline.records.emplace_back();
    r.stave = std::uint16_t(stave);
    r.object = std::uint8_t(object);
    r.voice = std::uint8_t(voice);
    r.x = x;
    r.kind = kind;
    return r;
}

bool ByX(const TTimedRecord& a, const TTimedRecord& b)
{
    return a.x < b.x;
}

bool ByVoiceThenX(const TTimedRecord& a, const TTimedRecord& b)
{
    return a.voice != b.voice ? a.voice < b.voice : a.x < b.x;
}

// Records that tie keep their order, so a timing never depends on how a
// sort breaks ties.
template <typename Order>
void SortRecords(BarTimeline& timeline, Order order)
{
    std::stable_sort(timeline.records.begin() + 1, timeline.records.end(), order);
}

// The two voices of one stave: stem-up and stem-down notes that overlap.
class VoiceTracker {
public:
    explicit VoiceTracker(int base) : base_(base) {}

    // The voice of a note with the stored stem at x lasting `length`.
    int Track(const TStave& stave, int i, int stem, double length)
    {
        const int x = stave.objects[i].x;
        const bool moved = !started_ || x != previousX_;
        if (twoVoices_ && moved) {
            up_ -= previousLength_;
            down_ -= previousLength_;
        }
        if (!moved && stem != previousStem_) {
            twoVoices_ = true;
            if (previousStem_ == stemUp) {
                up_ = previousLength_;
                down_ = length;
            } else if (previousStem_ == stemDown) {
                up_ = length;
                down_ = previousLength_;
            }
        } else if (moved && BothVoicesAt(stave, i, false)) {
            twoVoices_ = true;
            if (stem == stemUp) {
                up_ = length;
                down_ = 0;
            } else if (stem == stemDown) {
                up_ = 0;
                down_ = length;
            }
        } else if (twoVoices_ && moved) {
            // Sums of tuplet lengths are not exact in binary.
            if (std::abs(up_ - down_) < Tolerance) {
                twoVoices_ = false;
                up_ = down_ = 0;
            } else if (stem == stemUp) {
                up_ += length;
            } else if (stem == stemDown) {
                down_ += length;
            }
        }
        if (!twoVoices_)
            up_ = down_ = 0;
        started_ = true;
        previousX_ = x;
        previousLength_ = length;
        previousStem_ = stem;
        return twoVoices_ && stem == stemDown ? base_ + 2 : base_ + 1;
    }

    bool TwoVoices() const { return twoVoices_; }

private:
    int base_;
    bool started_ = false;
    int previousX_ = 0;
    int previousStem_ = stemNone;
    double previousLength_ = 0;
    bool twoVoices_ = false;
    double up_ = 0;
    double down_ = 0;
};

struct CollectOptions {
    std::uint8_t sizes = NormalSize;
    NoteHeadSet heads = AllNoteHeads;
    bool barlines = false;
    bool braces = false;
    bool single = false;
    // The staves timed together, however they are joined: each has voices
    // of its own, numbered from the first, and a whole-bar rest lasts from
    // the first onset of its bar on any of them. Empty: the stave's own
    // part.
    StaveRange timed{0, 0};
};

// The note counts among the sizes asked for; a cue note counts as its bar
// keeps its time (the bar lines of the system are on the stave by now).
bool Counts(const Score& score, int s, int i, const CollectOptions& o)
{
    const TNoteData& n = score.Stave(s).objects[i].note;
    if (!InSet(o.sizes, n.nsize) && !IsCueNote(score.Stave(s), i))
        return false;
    if (n.rest)
        return true;
    const int stem = StemDirection(n);
    return (stem == stemUp || stem == stemDown) && n.head < 16 && InSet(o.heads, n.head)
        && !StaveChannelBit(score, s, i);
}

void CollectStaveRecords(Score& score, const EditSession& session, BarTimeline& timeline, int s, const CollectOptions& o)
{
    const StaveRange part = o.single ? StaveRange{std::uint16_t(s), std::uint16_t(s)}
                                     : GetJoinedStaveRange(score, s, false, o.braces);
    const StaveRange timed = o.timed.first > 0 ? o.timed : part;
    const StaveRange system = GetStaveGroup(score, s);
    for (int k = part.first; k <= part.last; ++k) {
        if (k > system.first && StaveOrNull(score, k)) {
            CopyBarlinesBetween(score, system.first, k, false);
            PackStave(score, session, k, false);
        }
    }
    const std::uint32_t before = timeline.sigBefore ? timeline.sigBefore(s) : TimeSigBeforeStave(score, s);
    SetWholeBarRests(score, s, before, timed, false);

    TStave& st = score.Stave(s);
    const int base = 2 * (s - timed.first);
    VoiceTracker voices(base);
    std::uint32_t timeSig = before;
    for (int i = 1; i <= ObjectCount(st); ++i) {
        TScoreObject& obj = st.objects[i];
        if (obj.typ == otTimesig) {
            timeSig = PackTimeSig(obj.timesig);
            Append(timeline, s, i, base + 1, obj.x, tkTimeSig).timeSig = timeSig;
        } else if (obj.typ == otBarline) {
            if (!o.barlines)
                continue;
            TTimedRecord& r = Append(timeline, s, i, base + 1, obj.x, tkBarline);
            std::memcpy(r.barline.data(), obj.data, r.barline.size());
        } else if (obj.typ == otNote) {
            if (!Counts(score, s, i, o))
                continue;
            const double length = NoteLength(obj.note);
            const int voice = voices.Track(st, i, obj.note.s, length);
            TTimedRecord& r = Append(timeline, s, i, voice, obj.x, tkNote);
            r.length = length;
            r.counted = 1;
            r.twoVoices = voices.TwoVoices();
        } else if (IsMultiRestObject(obj) && InSet(o.sizes, 0)) {
            const int bars = MultiRestBarCount(score, s, i);
            const double length = BarOf(timeSig) * bars;
            TTimedRecord& r = Append(timeline, s, i, voices.Track(st, i, stemNone, length), obj.x, tkNote);
            r.length = length;
            r.counted = 1;
            r.bars = std::uint16_t(std::clamp(bars, 1, 0xFFFF));
        }
    }

    SetWholeBarRests(score, s, before, timed, true);
    for (int k = part.first; k <= part.last; ++k)
        if (k > system.first && StaveOrNull(score, k))
            PackStave(score, session, k, true);
}

// The smallest x of a note, rest or multi-bar rest on staves first..last,
// counted or not; INT_MAX when none.
int FirstNoteX(const Score& score, int first, int last)
{
    int x = INT_MAX;
    for (int s = first; s <= last; ++s)
        if (const TStave* st = StaveOrNull(score, s))
            for (int i = 1; i <= ObjectCount(*st); ++i) {
                const TScoreObject& o = st->objects[i];
                if (o.typ == otNote || IsMultiRestObject(o)) {
                    x = std::min<int>(x, o.x);
                    break;
                }
            }
    return x;
}

// A bar of the part that holds nothing lasts a bar, as a performance plays
// it: a silent record of the bar's length in the middle of the bar. The
// bar before the first bar line is a bar too when a note the check does
// not count (a cross-headed one the heads asked for leave out, say) stands
// in it: its record goes at that note's x. Only a bar line with no note at all before it opens the stave.
void FillEmptyBars(const Score& score, BarTimeline& timeline, int first, int firstNoteX)
{
    std::uint32_t timeSig = timeline.sigBefore ? timeline.sigBefore(first) : TimeSigBeforeStave(score, first);
    std::vector<TTimedRecord> filled;
    filled.reserve(timeline.records.size());
    int barX = 0;
    bool barOpen = false;
    bool empty = true;
    for (const TTimedRecord& r : timeline.records) {
        if (r.kind == tkTimeSig) {
            timeSig = r.timeSig;
        } else if (r.kind == tkBarline) {
            const bool opening = !barOpen && firstNoteX < r.x;
            if (empty && ((barOpen && r.x > barX) || opening)) {
                TTimedRecord filler;
                filler.stave = std::uint16_t(first);
                filler.voice = 1;
                filler.x = opening ? firstNoteX : barX + (r.x - barX) / 2;
                filler.kind = tkNote;
                filler.counted = 1;
                filler.length = BarOf(timeSig);
                filled.push_back(filler);
            }
            barOpen = true;
            empty = true;
            barX = r.x;
        } else if (r.kind == tkNote) {
            empty = false;
        }
        filled.push_back(r);
    }
    timeline.records = std::move(filled);
}

// Adds d to the row and every later row that has been timed.
void ShiftMapTimes(BarTimeline& timeline, int row, double d)
{
    for (std::size_t k = std::size_t(row); k < timeline.map.size(); ++k)
        if (timeline.map[k].time >= 0)
            timeline.map[k].time += d;
}

void TimeVoices(BarTimeline& timeline)
{
    const int count = timeline.RecordCount();
    for (int i = 1; i <= count;) {
        const int voice = timeline.records[std::size_t(i)].voice;
        int lastX = 0;
        double current = 0;
        double lastLength = 0;
        double start = 0;
        for (; i <= count && timeline.records[std::size_t(i)].voice == voice; ++i) {
            const TTimedRecord& r = timeline.records[std::size_t(i)];
            if (r.kind != tkNote)
                continue;
            if (r.x > lastX)
                start = current + lastLength;
            const int row = timeline.RowOf(r.x);
            TXtoTRow& m = timeline.map[std::size_t(row)];
            if (m.time < 0)
                m.time = start;
            else if (m.time < start)
                ShiftMapTimes(timeline, row, start - m.time);
            lastX = r.x;
            current = m.time;
            lastLength = r.length;
        }
    }
}

} // namespace

BarTimeline::BarTimeline() : records(1), map(1) {}

int BarTimeline::RowOf(std::int32_t x) const
{
    const auto at = std::lower_bound(map.begin() + 1, map.end(), x,
                                     [](const TXtoTRow& row, std::int32_t v) { return row.x < v; });
    return at != map.end() && at->x == x ? int(at - map.begin()) : 0;
}

void ResetTimingLists(BarTimeline& timeline)
{
    timeline.records.resize(1);
}

void ClearTimedRecords(BarTimeline& timeline)
{
    ResetTimingLists(timeline);
}

void CollectStaveRangeTimes(Score& score, const EditSession& session, BarTimeline& timeline, int first, int last, NoteHeadSet heads, bool braces)
{
    for (int s = first; s <= last; ++s) {
        if (!StaveOrNull(score, s))
            continue;
        // A stemless note is timed in the voice a performance plays it in.
        ResolveAutoVoices(score, s, s);
        if (StaveChordsMixed(score, s, false) == 2)
            OrientRestsInChords(score, s);
        CollectStaveRecords(score, session, timeline, s, {.sizes = NormalSize, .heads = heads, .barlines = s == first,
                                          .braces = braces, .single = false,
                                          .timed = {std::uint16_t(first), std::uint16_t(last)}});
    }
    int endX = 20;
    if (timeline.RecordCount() > 0) {
        SortRecords(timeline, ByX);
        FillEmptyBars(score, timeline, first, FirstNoteX(score, first, last));
        endX = timeline.records.back().x + 20;
    }
    TTimedRecord& end = Append(timeline, 1, 0, 1, endX, tkEnd);
    end.counted = 1;
}

void CollectStaveTimes(Score& score, const EditSession& session, BarTimeline& timeline, int stave)
{
    if (!StaveOrNull(score, stave))
        return;
    if (StaveChordsMixed(score, stave, true) == 2)
        OrientRestsInChords(score, stave);
    CollectStaveRecords(score, session, timeline, stave, {.sizes = AllSizes, .heads = 1, .barlines = false, .braces = false,
                                          .single = true});
}

void BuildXToTimeMap(BarTimeline& timeline, int /*first*/, int /*last*/)
{
    timeline.map.resize(1);
    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        const TTimedRecord& r = timeline.records[std::size_t(i)];
        if (!r.counted)
            continue;
        TXtoTRow& lastRow = timeline.map.back();
        if (timeline.map.size() > 1 && lastRow.x == r.x) {
            lastRow.longest = std::max(lastRow.longest, r.length);
            lastRow.shortest = std::min(lastRow.shortest, r.length);
        } else {
            timeline.map.push_back({r.x, -1.0, r.length, r.length});
        }
    }
    const int rows = timeline.RowCount();
    if (rows > 0)
        timeline.map[1].time = 0;

    SortRecords(timeline, ByVoiceThenX);
    TimeVoices(timeline);

    // A row not later than the one before starts where that one's shortest
    // record ends, and every later row moves with it.
    double shift = 0;
    for (int r = 2; r <= rows; ++r) {
        TXtoTRow& row = timeline.map[std::size_t(r)];
        const TXtoTRow& before = timeline.map[std::size_t(r - 1)];
        row.time += shift;
        if (row.time <= before.time) {
            const double d = before.time + before.shortest - row.time;
            row.time += d;
            shift += d;
        }
    }

    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        TTimedRecord& r = timeline.records[std::size_t(i)];
        r.time = timeline.map[std::size_t(timeline.RowOf(r.x))].time;
    }
}

namespace {

// The time signature of the timeline (sorted by x) that stands before its
// first bar line and its first note; none when there is none.
std::uint32_t OpeningTimeSig(const BarTimeline& timeline)
{
    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        const TTimedRecord& r = timeline.records[std::size_t(i)];
        if (r.kind == tkTimeSig)
            return r.timeSig;
        if (r.kind == tkBarline || r.kind == tkNote)
            break;
    }
    return PackTimeSig(0, 0);
}

// Whether a system after the one of stave s holds music: the piece goes
// on past it.
bool MusicAfterSystemOf(const Score& score, int s)
{
    for (int top = GetStaveGroup(score, s).last + 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1)
        if (StaveOrNull(score, top) && SystemHoldsMusic(score, top))
            return true;
    return false;
}

// The start time of the first note after record i, or of the end marker.
double NextOnset(const BarTimeline& timeline, int i)
{
    for (int k = i + 1; k <= timeline.RecordCount(); ++k) {
        const TTimedRecord& r = timeline.records[std::size_t(k)];
        if (r.kind == tkNote || r.kind == tkEnd)
            return r.time;
    }
    return 0;
}

// Whether bar line record i may close a bar that completes the upbeat: a
// repeat end, or the piece's last bar line (no note after it, in the last
// system with music).
bool MayCompleteUpbeat(const BarTimeline& timeline, int i, bool lastSystem)
{
    const TTimedRecord& r = timeline.records[std::size_t(i)];
    if (r.barline[0] == blRepeatEnd || r.barline[0] == blRepeatBoth)
        return true;
    if (!lastSystem)
        return false;
    for (int k = i + 1; k <= timeline.RecordCount(); ++k) {
        const TTimedRecord& later = timeline.records[std::size_t(k)];
        if (later.kind == tkNote || later.kind == tkBarline)
            return false;
    }
    return true;
}

} // namespace

bool AssignBarStartTimes(const Score& score, BarTimeline& timeline, int /*first*/, int /*last*/, int x)
{
    SortRecords(timeline, ByX);
    if (timeline.RecordCount() == 0)
        return false;
    const int stave = timeline.records[1].stave;
    // The piece opens at its first system with music, past any title system.
    const bool opening = StaveOrNull(score, stave) && GetStaveGroup(score, stave).first == OpeningMusicSystem(score);

    // The stave opens in its own time signature only when that stands
    // before its first bar line: one after bars of rest (a silent lower
    // stave) changes the time there, and the bars before it go on in the
    // time of the system before.
    std::uint32_t timeSig = OpeningTimeSig(timeline);
    if (!HasTimeSig(timeSig) && StaveOrNull(score, stave))
        timeSig = StaveTimeSigBefore(score, stave, 0, 0, x);
    if (!HasTimeSig(timeSig))
        timeSig = timeline.sigBefore ? timeline.sigBefore(stave) : TimeSigBeforeStave(score, stave);
    const bool found = HasTimeSig(timeSig);
    if (!found)
        timeSig = PackTimeSig(4, 4);

    const bool lastSystem = StaveOrNull(score, stave) && !MusicAfterSystemOf(score, stave);
    double running = 0;
    double upbeatEnd = 0;
    bool seen = false;
    bool openingBar = opening;
    bool firstBar = true;   // the next bar line closes the stave's first bar
    int restBars = 1;   // the bars of a multi-bar rest in the bar
    double barStart = 0;   // when the notes of the bar begin
    bool barStartPending = false;
    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        TTimedRecord& r = timeline.records[std::size_t(i)];
        if (r.kind == tkNote) {
            if (openingBar)
                upbeatEnd = std::max(upbeatEnd, r.time + r.length);
            restBars = std::max<int>(restBars, r.bars);
            seen = true;
            if (barStartPending)
                barStart = r.time;
            barStartPending = false;
        } else if (r.kind == tkTimeSig) {
            timeSig = r.timeSig;
        } else if (r.kind == tkBarline) {
            const double bar = BarOf(timeSig) * restBars;
            if (!seen) {
                // A bar line at the very start expects nothing.
                seen = true;
            } else if (openingBar) {
                // An opening bar shorter than a bar is an upbeat.
                running = std::min(bar, upbeatEnd);
                openingBar = false;
                r.time = running;
                if (running > Tolerance && running < bar - Tolerance)
                    timeline.upbeat = running;
            } else if (firstBar && !opening && timeline.carried > Tolerance) {
                // The bar the system before left open goes on to here.
                running += std::max(0.0, bar - timeline.carried);
                r.time = running;
            } else {
                const double upbeat = timeline.upbeat;
                const bool completes = restBars == 1 && upbeat > Tolerance && upbeat < bar - Tolerance
                                       && MayCompleteUpbeat(timeline, i, lastSystem)
                                       && std::abs(NextOnset(timeline, i) - barStart - (bar - upbeat)) < 1e-3;
                running += completes ? bar - upbeat : bar;
                r.time = running;
            }
            firstBar = false;
            restBars = 1;
            barStartPending = true;
        }
    }
    return found;
}

int SetWholeBarRests(Score& score, int stave, std::uint32_t timeSig, bool braces, bool restore)
{
    if (!StaveOrNull(score, stave))
        return 0;
    return SetWholeBarRests(score, stave, timeSig, GetJoinedStaveRange(score, stave, false, braces), restore);
}

int SetWholeBarRests(Score& score, int stave, std::uint32_t timeSig, StaveRange part, bool restore)
{
    TStave* st = StaveOrNull(score, stave);
    if (!st)
        return 0;
    const StaveRange system = GetStaveGroup(score, stave);
    const bool severalStaves = system.first != system.last;
    int count = 0;
    int notes = 0;
    int wholeRest = 0;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        TScoreObject& o = st->objects[i];
        if (o.typ == otTimesig) {
            timeSig = PackTimeSig(o.timesig);
        } else if (o.typ == otNote && o.note.nsize == 0) {
            ++notes;
            if (IsFullBarRest(score, o.note))
                wholeRest = i;
        } else if (o.typ == otBarline) {
            if (notes == 1 && wholeRest != 0) {
                TNoteData& rest = st->objects[wholeRest].note;
                // Common and cut time count as 4/4 and 2/2.
                int numerator = TimeSigTop(timeSig);
                int denominator = TimeSigBot(timeSig);
                if ((timeSig >> 24) != 0) {
                    numerator = (timeSig >> 24) == 2 ? 2 : 4;
                    denominator = numerator;
                }
                int n = rest.d == durBreve ? 2 * denominator : denominator;
                if (restore) {
                    rest.dm = MakeTupletRatio(1, 1);
                } else if ((rest.d == durBreve || rest.d == durSemibreve) && n <= 255 && numerator <= 255) {
                    rest.dm = MakeTupletRatio(n, numerator);
                }
                if (severalStaves) {
                    TScoreObject& r = st->objects[wholeRest];
                    r.x = std::int16_t(BarFirstOnsetX(score, r.x, part.first, part.last));
                }
                ++count;
            }
            notes = 0;
            wholeRest = 0;
        }
    }
    return count;
}

int BarFirstOnsetX(const Score& score, int x, int first, int last)
{
    const TStave* top = StaveOrNull(score, GetStaveGroup(score, first).first);
    if (!top)
        return x;
    int left = 0;
    int right = INT_MAX;
    for (int i = 1; i <= ObjectCount(*top); ++i) {
        const TScoreObject& o = top->objects[i];
        if (o.typ != otBarline)
            continue;
        if (o.x < x)
            left = std::max<int>(left, o.x);
        else if (o.x > x)
            right = std::min<int>(right, o.x);
    }
    int result = INT_MAX;
    for (int s = first; s <= last; ++s) {
        const TStave* st = StaveOrNull(score, s);
        if (!st)
            continue;
        for (int i = 1; i <= ObjectCount(*st); ++i) {
            const TScoreObject& o = st->objects[i];
            // A whole-bar rest stands in the middle of its bar: it does not
            // say where the bar begins.
            if (o.typ == otNote && o.x >= left && o.x <= right && !IsFullBarRest(score, o.note)) {
                result = std::min<int>(result, o.x);
                break;
            }
        }
    }
    return result == INT_MAX ? x : result;
}

int SplitTwoNoteChords(TStave& stave)
{
    int count = 0;
    bool started = false;
    int previousX = 0;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otNote || (started && o.x == previousX))
            continue;
        started = true;
        previousX = o.x;
        const TObjectSet chord = NotesAtXOf(stave, o.x);
        if (chord.count() != 2)
            continue;
        int a = 0, b = 0;
        for (int k = 1; k <= ObjectCount(stave); ++k)
            if (chord.test(std::size_t(k)))
                (a == 0 ? a : b) = k;
        TNoteData& first = stave.objects[a].note;
        TNoteData& second = stave.objects[b].note;
        if (first.s != second.s)
            continue;
        // The first in object order is the upper one when both are at one
        // position.
        TNoteData& lower = first.p < second.p ? first : second;
        TNoteData& upper = &lower == &first ? second : first;
        lower.s = stemDown;
        upper.s = stemUp;
        ++count;
    }
    return count;
}
