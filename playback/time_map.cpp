// The x-to-time map. Every distinct position key of a note event gets one
// row. Each voice is then walked in order: its next note starts where its
// previous one ends, and when that is later than the time another voice
// already gave the position, the position and every later one move on by
// the difference, so no voice is ever cut short. A last pass keeps the
// times rising from row to row.

#include "playback/timed_events.h"

#include "model/measures.h"
#include "model/musical_state.h"
#include "model/systems.h"
#include "playback/stave_voices.h"

#include <algorithm>
#include <iterator>
#include <vector>

using namespace playback;

namespace {

bool IsRepeatEndMarker(const TPlayEvent& e)
{
    return e.repeatMarker && e.repeatEnd;
}

bool PositionOrder(const TPlayEvent& a, const TPlayEvent& b)
{
    if (a.positionKey != b.positionKey)
        return a.positionKey < b.positionKey;
    // A repeat end goes back before a repeat start at the same bar line.
    if (IsRepeatEndMarker(a) != IsRepeatEndMarker(b))
        return IsRepeatEndMarker(a);
    if (a.voiceSlot != b.voiceSlot)
        return a.voiceSlot < b.voiceSlot;
    return a.note.s < b.note.s;
}

bool VoiceOrder(const TPlayEvent& a, const TPlayEvent& b)
{
    if (a.voiceSlot != b.voiceSlot)
        return a.voiceSlot < b.voiceSlot;
    if (a.positionKey != b.positionKey)
        return a.positionKey < b.positionKey;
    return a.note.s < b.note.s;
}

// Events that tie keep their emission order, so a build never depends on
// how a sort happens to break ties. The events are large: their indexes are
// sorted and the events moved once, in place.
template <typename Order>
void SortEvents(Order order)
{
    static std::vector<int> index;
    const int count = PlayEventCount();
    if (count < 2)
        return;
    index.resize(std::size_t(count) + 1);
    for (int i = 0; i <= count; ++i)
        index[std::size_t(i)] = i;
    std::stable_sort(index.begin() + 1, index.end(), [&order](int a, int b) {
        return order(PlayEvents[std::size_t(a)], PlayEvents[std::size_t(b)]);
    });
    // Slot k takes event index[k]: each cycle of the permutation is walked
    // once with one event in hand, so no second list of events is needed.
    for (int start = 1; start <= count; ++start) {
        if (index[std::size_t(start)] == start)
            continue;
        TPlayEvent held = PlayEvents[std::size_t(start)];
        int k = start;
        while (index[std::size_t(k)] != start) {
            const int from = index[std::size_t(k)];
            PlayEvents[std::size_t(k)] = PlayEvents[std::size_t(from)];
            index[std::size_t(k)] = k;
            k = from;
        }
        PlayEvents[std::size_t(k)] = held;
        index[std::size_t(k)] = k;
    }
}

// The time an event takes in its voice: none for a grace note that sounds
// in the time of the note it ornaments.
double TimedLength(const TPlayEvent& e)
{
    return e.ornaments ? 0.0 : e.writtenLength;
}

// Each run of grace notes before the note they ornament sounds from the
// start of that note's time, one after another at their written lengths
// (squeezed when together they would take more than half of the note), and
// the note, with the others of its chord, sounds after them for what is
// left; the beat's emphasis goes to the note. The events are sorted by
// voice.
void PlaceGraceNotes()
{
    const int count = PlayEventCount();
    const auto at = [](int i) -> TPlayEvent& { return PlayEvents[std::size_t(i)]; };
    for (int i = 1; i <= count;) {
        if (at(i).kind != pkNote || !at(i).ornaments) {
            ++i;
            continue;
        }
        const int slot = at(i).voiceSlot;
        const int stave = at(i).stave;
        const int ornamented = at(i).ornaments;
        int end = i;
        while (end < count && at(end + 1).kind == pkNote && at(end + 1).voiceSlot == slot && at(end + 1).stave == stave
               && at(end + 1).ornaments == ornamented)
            ++end;
        int note = 0;
        for (int k = end + 1; k <= count && at(k).voiceSlot == slot && !note; ++k)
            if (at(k).kind == pkNote && at(k).stave == stave && at(k).object == ornamented && !at(k).repeatMarker)
                note = k;
        if (note == 0) {
            i = end + 1;
            continue;
        }
        // The grace notes' offsets from the note's start, a chord of them
        // counting once.
        std::vector<double> offsets;
        double total = 0;
        for (int k = i; k <= end;) {
            double longest = 0;
            int next = k;
            for (; next <= end && at(next).positionKey == at(k).positionKey; ++next)
                longest = std::max(longest, at(next).writtenLength);
            for (int m = k; m < next; ++m)
                offsets.push_back(total);
            total += longest;
            k = next;
        }
        const double length = at(note).writtenLength;
        const double squeeze = total > length / 2 && total > 0 ? length / 2 / total : 1.0;
        const double start = at(note).startTime;
        bool beat = false;
        for (int k = i; k <= end; ++k) {
            TPlayEvent& g = at(k);
            g.startTime = start + offsets[std::size_t(k - i)] * squeeze;
            g.soundingLength *= squeeze;
            g.fullLength = g.noteLength = g.writtenLength * squeeze;
            beat = beat || g.downbeat;
            g.downbeat = 0;
        }
        const double taken = total * squeeze;
        const std::int32_t key = at(note).positionKey;
        for (int k = end + 1; k <= count && at(k).voiceSlot == slot && at(k).positionKey <= key; ++k) {
            TPlayEvent& e = at(k);
            if (e.kind != pkNote || e.positionKey != key || e.ornaments || e.repeatMarker || e.note.nsize != 0)
                continue;
            e.startTime += taken;
            e.soundingLength = std::max(e.soundingLength - taken, e.soundingLength / 2);
            e.fullLength -= taken;
            e.noteLength -= taken;
            e.downbeat = e.downbeat || beat;
        }
        i = end + 1;
    }
}

// Adds d to the row and to every later row that has been timed.
void PushRows(int row, double d)
{
    for (std::size_t k = std::size_t(row); k < PlayXtoTMap.size(); ++k)
        if (PlayXtoTMap[k].time >= 0)
            PlayXtoTMap[k].time += d;
}

// A tempo mark sounds with the column it stands over: the first column of
// any stave played at or after it, whichever stave holds the mark. A part's
// copy of a mark that stands inside a note of the part carries how long
// after the part's last column before it the mark sounds. A mark after the
// last column sounds where the music ends.
double TempoMarkTime(const TPlayEvent& e)
{
    const auto begin = PlayXtoTMap.begin() + 1;
    const auto end = PlayXtoTMap.end();
    if (begin >= end)
        return 0;
    if (e.delay > 0) {
        const auto after = std::upper_bound(begin, end, e.positionKey,
                                            [](std::int32_t k, const TPlayXtoTRow& row) { return k < row.key; });
        if (after != begin)
            return std::prev(after)->time + e.delay;
    }
    const auto at = std::lower_bound(begin, end, e.positionKey,
                                     [](const TPlayXtoTRow& row, std::int32_t k) { return row.key < k; });
    if (at != end)
        return at->time;
    double last = 0;
    for (auto row = begin; row != end; ++row)
        last = std::max(last, row->time + row->longest);
    return last;
}

} // namespace

void SortPlayEventsByPosition()
{
    SortEvents(PositionOrder);
}

void SortPlayEventsByVoice()
{
    SortEvents(VoiceOrder);
}

int PlayXtoTRowOf(std::int32_t key)
{
    const auto begin = PlayXtoTMap.begin() + (PlayXtoTMap.empty() ? 0 : 1);
    const auto at = std::lower_bound(begin, PlayXtoTMap.end(), key,
                                     [](const TPlayXtoTRow& row, std::int32_t k) { return row.key < k; });
    return at != PlayXtoTMap.end() && at->key == key ? int(at - PlayXtoTMap.begin()) : 0;
}

void BuildPlayTimeMap()
{
    if (PlayEvents.empty())
        PlayEvents.assign(1, TPlayEvent{});
    const int count = PlayEventCount();

    SortPlayEventsByPosition();
    PlayXtoTMap.assign(1, TPlayXtoTRow{});
    for (int i = 1; i <= count; ++i) {
        const TPlayEvent& e = PlayEvents[std::size_t(i)];
        if (e.kind != pkNote)
            continue;
        TPlayXtoTRow& last = PlayXtoTMap.back();
        const double length = TimedLength(e);
        if (PlayXtoTMap.size() > 1 && last.key == e.positionKey) {
            last.longest = std::max(last.longest, length);
            last.shortest = std::min(last.shortest, length);
        } else {
            PlayXtoTMap.push_back({e.positionKey, -1.0, length, length, e.downbeat});
        }
    }
    // Every row is timed by the voices that reach it, the first one too: a
    // voice coming in later than the others counts from a column a voice
    // before it has timed, in a build of one system as in one of many.
    const int rows = PlayXtoTCount();

    SortPlayEventsByVoice();
    for (int i = 1; i <= count;) {
        const int slot = PlayEvents[std::size_t(i)].voiceSlot;
        double previousStart = 0;
        double previousLength = 0;
        std::int32_t lastKey = 0;
        double t = 0;
        bool noteAtKey = false;   // the voice sounds a note at lastKey
        for (; i <= count && PlayEvents[std::size_t(i)].voiceSlot == slot; ++i) {
            const TPlayEvent& e = PlayEvents[std::size_t(i)];
            if (e.kind != pkNote)
                continue;
            if (e.positionKey > lastKey) {
                t = previousStart + previousLength;
                noteAtKey = false;
            }
            const int r = PlayXtoTRowOf(e.positionKey);
            TPlayXtoTRow& row = PlayXtoTMap[std::size_t(r)];
            // A voice that comes in at a column no voice before it timed
            // starts where the system's last column before it ends, as the
            // rows are kept rising, and its later notes follow from there:
            // the columns other voices timed after it keep their time.
            if (lastKey == 0 && row.time < 0)
                for (int before = r - 1; before >= 1; --before) {
                    const TPlayXtoTRow& b = PlayXtoTMap[std::size_t(before)];
                    if (b.key / SystemKeyStep != e.positionKey / SystemKeyStep)
                        break;
                    if (b.time >= 0) {
                        t = b.time + b.shortest;
                        break;
                    }
                }
            if (row.time < 0)
                row.time = t;
            else if (row.time < t)
                PushRows(r, t - row.time);
            lastKey = e.positionKey;
            previousStart = row.time;
            // A rest standing with a note of its voice sounds nothing and
            // takes no time of its own: the note says where the voice goes
            // on, whichever of them comes first.
            if (!e.note.rest || !noteAtKey)
                previousLength = TimedLength(e);
            noteAtKey = noteAtKey || !e.note.rest;
        }
    }

    // A row not later than the one before starts where that one's shortest
    // event ends, and every later row moves with it.
    double shift = 0;
    for (int r = 2; r <= rows; ++r) {
        TPlayXtoTRow& row = PlayXtoTMap[std::size_t(r)];
        const TPlayXtoTRow& before = PlayXtoTMap[std::size_t(r - 1)];
        row.time += shift;
        if (row.time <= before.time) {
            const double d = before.time + before.shortest - row.time;
            row.time += d;
            shift += d;
        }
    }

    // The repeat signs stand on the top stave's bar lines, in its voice, but
    // a repeat goes back to, and on from, where the music after the bar line
    // starts: the system's next column, which another stave's note sounding
    // on past the top stave's last one may start later.
    std::vector<int> markerOnly(std::size_t(rows) + 1, 0);
    for (int i = 1; i <= count; ++i)
        if (const TPlayEvent& e = PlayEvents[std::size_t(i)]; e.kind == pkNote)
            if (int& row = markerOnly[std::size_t(PlayXtoTRowOf(e.positionKey))]; row != -1)
                row = e.repeatMarker ? 1 : -1;
    for (int r = rows - 1; r >= 1; --r) {
        const TPlayXtoTRow& next = PlayXtoTMap[std::size_t(r + 1)];
        TPlayXtoTRow& row = PlayXtoTMap[std::size_t(r)];
        if (markerOnly[std::size_t(r)] == 1 && next.key / SystemKeyStep == row.key / SystemKeyStep)
            row.time = std::max(row.time, next.time);
    }

    for (int i = 1; i <= count; ++i) {
        TPlayEvent& e = PlayEvents[std::size_t(i)];
        const TPlayXtoTRow& row = PlayXtoTMap[std::size_t(PlayXtoTRowOf(e.positionKey))];
        e.startTime = row.time;
        e.downbeat = row.downbeat;
    }
    PlaceGraceNotes();
    for (int i = 1; i <= count; ++i)
        if (TPlayEvent& e = PlayEvents[std::size_t(i)]; e.kind == pkTempo)
            e.startTime = TempoMarkTime(e);
}

double UpbeatOffset(const Score& score, int firstStave)
{
    // A build that starts at a title system opens where its music does.
    if (!SystemHoldsMusic(score, firstStave))
        firstStave = OpeningMusicSystem(score, firstStave);
    const TStave* st = StaveOrNull(score, firstStave);
    if (!st)
        return 0;
    double barLength = 4.0;
    bool timeSigSeen = false;
    bool noteSeen = false;
    bool afterBarline = false;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        if (o.typ == otTimesig) {
            // The first bar's own signature; one after its bar line times
            // the bars that follow.
            if (!afterBarline) {
                barLength = BarQuarters(PackTimeSig(o.timesig));
                timeSigSeen = true;
            }
        } else if (o.typ == otBarline) {
            // A bar line that opens the stave ends no upbeat.
            afterBarline = noteSeen;
        } else if (o.typ == otNote) {
            // A note the build left out (a grace note not played) is no
            // part of the performance.
            const int row = PlayXtoTRowOf(PlayPositionKey(score, o.x, firstStave));
            if (row == 0)
                continue;
            if (!afterBarline) {
                noteSeen = true;
                continue;
            }
            if (!timeSigSeen)
                return 0;
            const double offset = barLength - PlayXtoTMap[std::size_t(row)].time;
            // A full first bar (or a longer one) needs no shift.
            return offset > 0 && offset < barLength ? offset : 0;
        }
    }
    // A piece of one bar starts at once.
    return 0;
}
