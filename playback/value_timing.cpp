#include "playback/value_timing.h"

#include "model/blocks.h"
#include "model/groups.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/utilities.h"
#include "playback/bar_check.h"
#include "playback/bar_timing.h"
#include "playback/stave_voices.h"
#include "playback/working_staves.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

using namespace playback;

namespace {

// Sums of tuplet lengths are not exact in binary.
constexpr double Tolerance = 1e-6;

// What the bar timing engine made of one stave timed alone.
struct StaveTimeline {
    enum Kind : std::uint8_t { Filler, Note, Other };
    struct Record {
        int x = 0;
        double time = 0;
        Kind kind = Filler;
    };
    std::vector<Record> counted;   // by x, the end marker last
    std::vector<int> barlines;     // the x of each bar line it met
    std::vector<int> listedAt;     // the bar lines closing the bars the check lists
};

// The stave timed on a copy as the bar-length check times it: the bar
// lines of the system's top stave copied in, each voice by itself.
StaveTimeline TimeStaveAlone(Score& score, const EditSession& session, int s, const SignatureBefore& sigBefore)
{
    StaveTimeline out;
    WorkingStaves working(score);
    working.Cover(s, s);
    BarTimeline timeline;
    if (sigBefore)
        timeline.sigBefore = sigBefore;
    CollectStaveRangeTimes(score, session, timeline, s, s, AllNoteHeads, false);
    BuildXToTimeMap(timeline, s, s);
    const bool noTimeSig = !AssignBarStartTimes(score, timeline, s, s, 0);
    for (const BadBar& bad : FindBadBars(timeline, s, noTimeSig))
        out.listedAt.push_back(bad.closedAt);
    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        const TTimedRecord& r = timeline.records[std::size_t(i)];
        if (r.kind == tkBarline)
            out.barlines.push_back(r.x);
        if (!r.counted)
            continue;
        StaveTimeline::Kind kind = StaveTimeline::Other;
        if (r.kind == tkNote && r.object == 0)
            kind = StaveTimeline::Filler;
        else if (r.kind == tkNote && r.bars == 0)
            kind = StaveTimeline::Note;
        out.counted.push_back({r.x, r.time, kind});
    }
    return out;
}

// One time of a bar to be placed, with the x its notes give it (or none).
struct Slot {
    double time = 0;
    int x = 0;
    bool placed = false;
};

// The columns of a bar: each stave's notes (time and x, by time), highest
// stave first, give their x to the times still free where it keeps the
// order and the gap; the times left over, and `alsoTimes`, stand between
// their neighbours in proportion to the times (the closing bar line stands
// at rightTime; rightTime < 0: the bar is open). None when they do not fit
// inside the bar, `gap` apart.
std::optional<std::vector<BarColumn>> PlaceColumns(const std::vector<std::vector<BarColumn>>& byStave,
                                                   const std::vector<double>& alsoTimes, int left, int right,
                                                   double rightTime, int gap)
{
    std::vector<Slot> slots;
    auto addTime = [&slots](double t) {
        for (const Slot& s : slots)
            if (std::abs(s.time - t) <= Tolerance)
                return;
        slots.push_back({t, 0, false});
    };
    for (const std::vector<BarColumn>& stave : byStave)
        for (const BarColumn& c : stave)
            addTime(c.time);
    for (double t : alsoTimes)
        addTime(t);
    if (slots.empty())
        return std::nullopt;
    std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.time < b.time; });
    auto indexOf = [&slots](double t) {
        for (std::size_t k = 0; k < slots.size(); ++k)
            if (std::abs(slots[k].time - t) <= Tolerance)
                return k;
        return slots.size();
    };

    for (const std::vector<BarColumn>& stave : byStave)
        for (const BarColumn& c : stave) {
            const std::size_t k = indexOf(c.time);
            if (k == slots.size() || slots[k].placed)
                continue;
            bool fits = c.x > left && c.x < right;
            for (std::size_t j = k; j-- > 0 && fits;)
                if (slots[j].placed) {
                    fits = c.x - slots[j].x >= gap;
                    break;
                }
            for (std::size_t j = k + 1; j < slots.size() && fits; ++j)
                if (slots[j].placed) {
                    fits = slots[j].x - c.x >= gap;
                    break;
                }
            if (fits) {
                slots[k].x = c.x;
                slots[k].placed = true;
            }
        }

    for (std::size_t i = 0; i < slots.size();) {
        if (slots[i].placed) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < slots.size() && !slots[j + 1].placed)
            ++j;
        const double run = double(j - i + 1);
        const bool before = i > 0;
        const bool after = j + 1 < slots.size();
        if (!before && !after)
            return std::nullopt;
        double ta = 0, tb = 0;
        double xa = left, xb = right;
        if (after) {
            tb = slots[j + 1].time;
            xb = slots[j + 1].x;
        }
        if (before) {
            ta = slots[i - 1].time;
            xa = slots[i - 1].x;
        } else {
            ta = slots[i].time - (tb - slots[i].time) / run;
        }
        if (!after) {
            if (rightTime > slots[j].time + Tolerance)
                tb = rightTime;
            else
                tb = slots[j].time + (slots[j].time - ta) / run;
        }
        for (std::size_t k = i; k <= j; ++k)
            slots[k].x = int(RoundHalfEven(xa + (slots[k].time - ta) / (tb - ta) * (xb - xa)));
        i = j + 1;
    }

    std::vector<BarColumn> columns;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (slots[k].x <= left || slots[k].x >= right || (k > 0 && slots[k].x - slots[k - 1].x < gap))
            return std::nullopt;
        columns.push_back({slots[k].time, slots[k].x});
    }
    return columns;
}

const BarColumn* ColumnAt(const std::vector<BarColumn>& columns, double time)
{
    for (const BarColumn& c : columns)
        if (std::abs(c.time - time) <= Tolerance)
            return &c;
    return nullptr;
}

// The notes of stave k (an index of the system) in bar b that show where
// their time stands.
std::vector<BarColumn> ColumnNotes(const SystemValues& values, std::size_t k, int b)
{
    std::vector<BarColumn> notes;
    for (const ValueNote& n : values.staves[k].notes)
        if (n.bar == b && n.column && !ColumnAt(notes, n.time))
            notes.push_back({n.time, n.x});
    return notes;
}

std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

} // namespace

SystemValues TimeSystemByValues(Score& score, const EditSession& session, int first, int last, int proximity,
                                const SignatureBefore& sigBefore)
{
    SystemValues values;
    values.first = first;
    values.last = last;
    if (first < 1 || last < first || last > score.NStaves || !StaveOrNull(score, first))
        return values;
    // A stave with nothing to time has no say; the top stave's bar lines
    // are the system's.
    auto holdsMusic = [&score](int s) {
        const TStave* st = StaveOrNull(score, s);
        for (int i = 1; st && i <= ObjectCount(*st); ++i)
            if (st->objects[i].typ == otNote || IsMultiRestObject(st->objects[i]))
                return true;
        return false;
    };
    std::vector<StaveTimeline> timed(std::size_t(last - first + 1));
    for (int s = first; s <= last; ++s)
        if (s == first || holdsMusic(s))
            timed[std::size_t(s - first)] = TimeStaveAlone(score, session, s, sigBefore);

    // The bars by the bar lines of the top stave: bar b lies right of line
    // b - 1, up to line b.
    const std::vector<int>& lines = timed[0].barlines;
    const int barCount = int(lines.size()) + 1;
    auto barOf = [&lines](int x) { return int(std::lower_bound(lines.begin(), lines.end(), x) - lines.begin()); };

    values.staves.resize(timed.size());
    int firstNoteX = INT_MAX;
    for (std::size_t k = 0; k < timed.size(); ++k) {
        const StaveTimeline& t = timed[k];
        StaveValues& stave = values.staves[k];
        stave.holds.assign(std::size_t(barCount), false);
        stave.addsUp.assign(std::size_t(barCount), true);
        stave.length.assign(std::size_t(barCount), 0.0);
        if (t.counted.empty())
            continue;
        // Where each bar starts on this stave: with the first onset right
        // of its opening bar line, the end marker when nothing follows.
        std::vector<double> start(std::size_t(barCount) + 1, 0.0);
        std::size_t next = 0;
        for (int b = 1; b < barCount; ++b) {
            while (next + 1 < t.counted.size() && t.counted[next].x <= lines[std::size_t(b - 1)])
                ++next;
            start[std::size_t(b)] = t.counted[next].time;
        }
        start[std::size_t(barCount)] = t.counted.back().time;
        for (int b = 0; b < barCount; ++b)
            stave.length[std::size_t(b)] = start[std::size_t(b) + 1] - start[std::size_t(b)];
        for (std::size_t r = 0; r + 1 < t.counted.size(); ++r) {
            const StaveTimeline::Record& record = t.counted[r];
            if (record.kind == StaveTimeline::Filler)
                continue;
            const int b = barOf(record.x);
            stave.holds[std::size_t(b)] = true;
            if (record.kind == StaveTimeline::Note) {
                stave.notes.push_back({record.x, b, record.time - start[std::size_t(b)], true});
                if (b == 0)
                    firstNoteX = std::min(firstNoteX, record.x);
            }
        }
        for (int x : t.listedAt)
            stave.addsUp[std::size_t(barOf(x))] = false;
        // A whole-bar rest alone in its bar stands in the middle of it.
        std::vector<int> notesInBar(std::size_t(barCount), 0);
        for (const ValueNote& n : stave.notes)
            ++notesInBar[std::size_t(n.bar)];
        const TStave& st = score.Stave(first + int(k));
        for (ValueNote& n : stave.notes) {
            if (notesInBar[std::size_t(n.bar)] != 1)
                continue;
            for (int i = 1; i <= ObjectCount(st); ++i) {
                const TScoreObject& o = st.objects[i];
                if (o.typ == otNote && o.x == n.x && o.note.nsize == 0 && playback::IsFullBarRest(score, o.note))
                    n.column = false;
            }
        }
    }

    values.bars.resize(std::size_t(barCount));
    const int gap = std::max(1, proximity + 1);
    for (int b = 0; b < barCount; ++b) {
        ValueBar& bar = values.bars[std::size_t(b)];
        bar.closed = b < int(lines.size());
        bar.right = bar.closed ? lines[std::size_t(b)] : score.Stave(first).maxx;
        bar.left = b > 0 ? lines[std::size_t(b - 1)] : (firstNoteX == INT_MAX ? 0 : firstNoteX - 1);
        // The check reckons only a bar that a bar line closes.
        std::vector<std::size_t> holders;
        for (std::size_t k = 0; k < values.staves.size(); ++k)
            if (values.staves[k].holds[std::size_t(b)])
                holders.push_back(k);
        if (!bar.closed || holders.size() < 2)
            continue;
        const double length = values.staves[holders.front()].length[std::size_t(b)];
        bool alike = length > Tolerance;
        for (std::size_t k : holders)
            alike = alike && values.staves[k].addsUp[std::size_t(b)]
                 && std::abs(values.staves[k].length[std::size_t(b)] - length) <= Tolerance;
        if (!alike)
            continue;
        std::vector<std::vector<BarColumn>> byStave;
        for (std::size_t k : holders)
            byStave.push_back(ColumnNotes(values, k, b));
        const std::optional<std::vector<BarColumn>> columns =
            PlaceColumns(byStave, {}, bar.left, bar.right, length, gap);
        if (!columns)
            continue;
        bar.lined = true;
        bar.length = length;
        bar.columns = *columns;
    }
    return values;
}

ValueLineUp::ValueLineUp(const Score& score, const SystemValues& values) : first_(values.first)
{
    anchors_.resize(values.staves.size());
    for (std::size_t k = 0; k < values.staves.size(); ++k) {
        const int s = values.first + int(k);
        if (!StaveOrNull(score, s))
            continue;
        const TStave& st = score.Stave(s);
        const StaveValues& stave = values.staves[k];
        std::vector<Anchor> anchors{{st.minx, st.minx}, {st.maxx, st.maxx}};
        for (std::size_t b = 0; b < values.bars.size(); ++b) {
            const ValueBar& bar = values.bars[b];
            if (b > 0 || bar.lined)
                anchors.push_back({bar.left, bar.left});
        }
        for (const ValueNote& n : stave.notes) {
            const ValueBar& bar = values.bars[std::size_t(n.bar)];
            if (!bar.lined) {
                anchors.push_back({n.x, n.x});
            } else if (n.column) {
                if (const BarColumn* c = ColumnAt(bar.columns, n.time))
                    anchors.push_back({n.x, c->x});
            }
        }
        // The grace notes before a note of a lined bar keep their distance
        // from it, or where that would put them among the columns of the
        // times before the note, share the room after the last of them.
        std::vector<int> smallNotes;   // their x, ascending, once each
        for (int i = 1; i <= ObjectCount(st); ++i)
            if (st.objects[i].typ == otNote && st.objects[i].note.nsize != 0)
                smallNotes.push_back(st.objects[i].x);
        std::sort(smallNotes.begin(), smallNotes.end());
        smallNotes.erase(std::unique(smallNotes.begin(), smallNotes.end()), smallNotes.end());
        for (std::size_t j = 0; j < stave.notes.size() && !smallNotes.empty(); ++j) {
            const ValueNote& n = stave.notes[j];
            const ValueBar& bar = values.bars[std::size_t(n.bar)];
            const BarColumn* at = bar.lined && n.column ? ColumnAt(bar.columns, n.time) : nullptr;
            if (!at)
                continue;
            int from = bar.left;   // the stave's note before it in the bar
            for (std::size_t before = j; before-- > 0 && stave.notes[before].bar == n.bar;)
                if (stave.notes[before].x < n.x) {
                    from = stave.notes[before].x;
                    break;
                }
            const std::vector<int> graces(std::upper_bound(smallNotes.begin(), smallNotes.end(), from),
                                          std::lower_bound(smallNotes.begin(), smallNotes.end(), n.x));
            if (graces.empty())
                continue;
            int floor = bar.left;
            for (const BarColumn& c : bar.columns)
                if (c.time < n.time - Tolerance)
                    floor = c.x;
            if (at->x - floor < 2)
                continue;
            const bool keep = at->x - (n.x - graces.front()) > floor;
            const int low = graces.front() - 1;
            for (int g : graces) {
                int to = keep ? at->x - (n.x - g)
                              : floor + int(RoundHalfEven(double(at->x - floor) * (g - low) / double(n.x - low)));
                to = std::clamp(to, floor + 1, at->x - 1);
                anchors.push_back({g, to});
            }
        }
        std::stable_sort(anchors.begin(), anchors.end(), [](const Anchor& a, const Anchor& b) { return a.from < b.from; });
        std::vector<Anchor>& kept = anchors_[k];
        for (const Anchor& a : anchors) {
            if (!kept.empty() && (a.from == kept.back().from || a.to <= kept.back().to))
                continue;
            kept.push_back(a);
            moves_ = moves_ || a.from != a.to;
        }
    }
}

int ValueLineUp::Map(int stave, int x) const
{
    const int k = stave - first_;
    if (k < 0 || k >= int(anchors_.size()))
        return x;
    const std::vector<Anchor>& anchors = anchors_[std::size_t(k)];
    if (anchors.empty() || x < anchors.front().from || x > anchors.back().from)
        return x;
    const auto next = std::upper_bound(anchors.begin(), anchors.end(), x, [](int v, const Anchor& a) { return v < a.from; });
    const Anchor& a = *std::prev(next);
    if (a.from == x || next == anchors.end())
        return a.to - a.from + x;
    const Anchor& b = *next;
    return a.to + int(RoundHalfEven(double(x - a.from) * (b.to - a.to) / double(b.from - a.from)));
}

int LineUpByValues(Score& score, const EditSession& session, int first, int last, int proximity,
                   const SignatureBefore& sigBefore)
{
    if (first < 1 || last <= first || last > score.NStaves)
        return 0;
    const ValueLineUp lineUp(score, TimeSystemByValues(score, session, first, last, proximity, sigBefore));
    if (!lineUp.Moves())
        return 0;
    int moved = 0;
    for (int s = first; s <= last; ++s) {
        TStave* st = StaveOrNull(score, s);
        if (!st)
            continue;
        bool changed = false;
        for (int i = 1; i <= ObjectCount(*st); ++i) {
            TScoreObject& o = st->objects[i];
            if (o.typ == otBarline || IsImmobileText(o))
                continue;
            const int x = o.x;
            const int to = lineUp.Map(s, x);
            const TObjectKind& kind = ObjectKind(o.typ);
            if (kind.stretchedLength) {
                const int length = kind.stretchedLength(o);
                if (length != 0 && (length > 0 || !kind.text))
                    kind.setStretchedLength(o, ClampX(lineUp.Map(s, x + length) - to));
            }
            if (to != x) {
                o.x = ClampX(to);
                ++moved;
                changed = true;
            }
        }
        if (changed)
            PackStave(score, session, s, false);
    }
    return moved;
}

std::optional<int> ColumnOfTime(Score& score, const EditSession& session, int stave, int x, double after)
{
    if (!StaveOrNull(score, stave))
        return std::nullopt;
    const StaveRange system = GetStaveGroup(score, stave);
    if (system.first == system.last)
        return std::nullopt;
    // The stave as it will stand, the note among its objects in x order.
    WorkingStaves working(score);
    working.Cover(stave, stave);
    PackStave(score, session, stave, false);
    const SystemValues values = TimeSystemByValues(score, session, system.first, system.last, 0);
    const std::size_t own = std::size_t(stave - system.first);
    if (own >= values.staves.size())
        return std::nullopt;
    const auto note = std::find_if(values.staves[own].notes.begin(), values.staves[own].notes.end(),
                                   [x](const ValueNote& n) { return n.x == x; });
    if (note == values.staves[own].notes.end())
        return std::nullopt;

    // The other staves' notes of a bar where they add up, the bar's length
    // and the time of the last of them.
    struct Others {
        std::vector<std::vector<BarColumn>> notes;
        double length = 0;
        double lastTime = -1;
    };
    auto othersIn = [&values, own](int b) {
        Others others;
        for (std::size_t k = 0; k < values.staves.size(); ++k) {
            const StaveValues& other = values.staves[k];
            if (k == own || !other.holds[std::size_t(b)] || !other.addsUp[std::size_t(b)])
                continue;
            others.notes.push_back(ColumnNotes(values, k, b));
            others.length = std::max(others.length, other.length[std::size_t(b)]);
            for (const BarColumn& c : others.notes.back())
                others.lastTime = std::max(others.lastTime, c.time);
        }
        return others;
    };
    int b = note->bar;
    double time = note->time + after;
    Others others = othersIn(b);
    // A time at or past the end of a full bar falls in the bars after it,
    // where the stave has nothing yet.
    while (values.bars[std::size_t(b)].closed && !others.notes.empty() && others.length > Tolerance
           && time >= others.length - Tolerance && b + 1 < int(values.bars.size())) {
        const double length = others.length;
        ++b;
        if (values.staves[own].holds[std::size_t(b)] && after == 0)
            return std::nullopt;
        time -= length;
        others = othersIn(b);
    }
    const ValueBar& bar = values.bars[std::size_t(b)];
    // Where the other staves rest the whole of a full bar, their rests show
    // no time: the stave's own notes of the bar place it, the bar's start
    // standing at the rests (where the stave has no note there yet) and its
    // closing bar line at its end.
    const bool restsOnly = others.lastTime < 0 && bar.closed && others.length > Tolerance;
    if (restsOnly) {
        std::vector<BarColumn> ownNotes = ColumnNotes(values, own, b);
        if (!ColumnAt(ownNotes, 0))
            for (std::size_t k = 0; k < values.staves.size() && (ownNotes.empty() || ownNotes.front().time > 0); ++k)
                for (const ValueNote& n : values.staves[k].notes)
                    if (k != own && n.bar == b && (ownNotes.empty() || n.x < ownNotes.front().x)) {
                        ownNotes.insert(ownNotes.begin(), {0, n.x});
                        break;
                    }
        others.notes.push_back(ownNotes);
    }
    if (others.notes.empty() || (others.lastTime < 0 && !restsOnly)
        || (!bar.closed && time > others.lastTime + Tolerance))
        return std::nullopt;
    const int left = b > 0 ? bar.left : std::min(bar.left, x - 1);
    const std::optional<std::vector<BarColumn>> columns =
        PlaceColumns(others.notes, {time}, left, bar.right, bar.closed ? others.length : -1, 1);
    if (!columns)
        return std::nullopt;
    const BarColumn* at = ColumnAt(*columns, time);
    if (!at)
        return std::nullopt;
    return at->x;
}
