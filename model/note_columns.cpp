/*
 * Snaps notes that stand close together on several staves to one x, and writes bar numbers into
 * the notes of a system. Alignment copies the wanted notes into one list, sorts it by x, cuts it
 * into columns in a single sweep and writes the new x back through stave and object index. Those
 * indexes hold only while the object arrays keep their order, so packing has to come last. Bar
 * numbering takes the bar lines of the system's first stave as the measure for all its staves.
 */
#include "model/note_columns.h"

#include "model/groups.h"
#include "model/packing.h"
#include "model/score.h"
#include "model/utilities.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// x is a copy taken before anything moves, so columns are judged by the original positions even
// after earlier notes have been shifted.
struct ColumnEntry {
    int x = 0;
    int stave = 0;
    int index = 0;
};

// A dotted rest of the same length counts as an ordinary rest.
bool IsFullBarRest(const Score& score, const TNoteData& note)
{
    return note.rest && note.d == score.ScoreSettings.fullbarrest && note.dots == 0;
}

} // namespace

int AlignNoteColumns(Score& score, const EditSession& session, int first, int last, int threshold, bool useMean, bool withSmall, bool withFullBarRests)
{
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    if (first > last)
        return 0;

    std::vector<ColumnEntry> entries;
    entries.reserve(std::size_t(last - first + 1) * 256);
    for (int s = first; s <= last; ++s) {
        if (!score.Staves[s])
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ != otNote || (!withSmall && o.note.nsize == 1)
                || (!withFullBarRests && IsFullBarRest(score, o.note)))
                continue;
            entries.push_back({o.x, s, i});
        }
    }
    // Stave and index break ties, which gives equal x values a fixed order that std::sort alone
    // would not promise.
    std::sort(entries.begin(), entries.end(), [](const ColumnEntry& a, const ColumnEntry& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.stave != b.stave)
            return a.stave < b.stave;
        return a.index < b.index;
    });

    // A note joins the column of the note before it when it lies within
    // the threshold of it, and of the first note its own stave has in the
    // column: two notes of one stave further apart than that follow each
    // other, and a note of another stave between them never chains them
    // into one chord.
    int moved = 0;
    for (std::size_t begin = 0; begin < entries.size();) {
        std::size_t end = begin + 1;
        long long sum = entries[begin].x;
        // With threshold 5, notes at 10 on stave 1 and 14 on stave 2 join, but one at 18 on stave
        // 1 does not, being 8 from its own stave's first note. On stave 3 it would join, so a
        // column can be wider than the threshold.
        auto joins = [&](const ColumnEntry& e) {
            if (e.x - entries[end - 1].x > threshold)
                return false;
            for (std::size_t k = begin; k < end; ++k)
                if (entries[k].stave == e.stave)
                    return e.x - entries[k].x <= threshold;
            return true;
        };
        while (end < entries.size() && joins(entries[end]))
            sum += entries[end++].x;
        const std::size_t size = end - begin;
        // The list is sorted, so the first entry has the smallest x. The mean of 10 and 13 is 11.5
        // and rounds to 12.
        const int x = useMean ? int(RoundHalfEven(double(sum) / double(size))) : entries[begin].x;
        for (std::size_t k = begin; k < end; ++k) {
            TScoreObject& o = score.Stave(entries[k].stave).objects[entries[k].index];
            if (o.x != x) {
                o.x = std::int16_t(x);
                ++moved;
            }
        }
        begin = end;
    }

    // A moved note may have passed objects that were not collected, such as bar lines, so the x
    // order has to be restored.
    for (int s = first; s <= last; ++s)
        PackStave(score, session, s, true);
    return moved;
}

int AlignNoteColumnsInSystem(Score& score, const EditSession& session, int stave, int threshold, bool useMean, bool withSmall, bool withFullBarRests)
{
    if (stave < 1 || stave > score.NStaves || !IsSystemTop(score, stave))
        return 0;
    const StaveRange system = GetStaveGroup(score, stave);
    return AlignNoteColumns(score, session, system.first, system.last, threshold, useMean, withSmall, withFullBarRests);
}

int NumberNoteBars(Score& score, int stave, int barOffset)
{
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave] || !IsSystemTop(score, stave))
        return barOffset;
    const StaveRange system = GetStaveGroup(score, stave);
    TStave& top = score.Stave(stave);
    std::vector<int> bars;   // the x of each bar line of the first stave
    int bar = 1;
    // On this stave the order of the objects decides the bar, not a comparison of x.
    for (int i = 1; i <= std::min<int>(top.nobj, MaxObjects); ++i) {
        TScoreObject& o = top.objects[i];
        if (o.typ == otBarline) {
            bars.push_back(o.x);
            ++bar;
        } else if (o.typ == otNote) {
            o.note.bar = std::uint16_t(bar + barOffset);
        }
    }
    for (int s = system.first; s <= system.last; ++s) {
        if (s == stave || !score.Staves[s])
            continue;
        TStave& st = score.Stave(s);
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
            TScoreObject& o = st.objects[i];
            if (o.typ != otNote)
                continue;
            // The first of the first stave's bar lines right of the note.
            std::size_t k = 0;
            // A note exactly at a bar line's x belongs to the bar after it. With lines at 100 and
            // 200 and offset 8, a note at 150 gets k = 1 and bar 10.
            while (k < bars.size() && bars[k] <= o.x)
                ++k;
            o.note.bar = std::uint16_t(1 + int(k) + barOffset);
        }
    }
    return bar + barOffset;
}
