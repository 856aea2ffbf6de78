/*
 * Keeps the list of systems in step with the staves and moves bar lines between staves. Both ways
 * of rebuilding the list share one template and differ in where the bar-line counts come from: a
 * walk over the stave's objects or a vector the caller has filled. Copying bar lines appends to
 * the target without packing it, while deleting them packs the stave, so object indexes do not
 * survive a deletion.
 */
#include "model/systems.h"

#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/packing.h"
#include "model/text_utils.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The system list and PageCount rebuilt, the page shown made that of the
// current stave and the window told of both; counts, when given, are the
// first staves' bar-line counts.
void UpdatePageCountWith(Score& score, EditSession& session, const BarlineCounts* counts)
{
    CountPages(score);
    if (counts)
        BuildSystemList(score, *counts);
    else
        BuildSystemList(score);
    // Without a valid current stave there is no page to choose, so the window is told just that
    // the pages changed.
    if (session.CurStave >= 1 && session.CurStave <= score.NStaves)
        session.SetCurrentPage(score.Stave(session.CurStave).pagen);
    else
        session.Window().PagesChanged();
}

template <typename CountOf>
void BuildSystemListCounting(Score& score, CountOf countOf)
{
    // The first stave opens one system and a stave not joined to the next ends one: five staves
    // with join set on 1, 2 and 4 give two systems. The records below are written by index, so
    // this count must agree with the ranges GetStaveGroup returns.
    std::int32_t count = score.NStaves > 0 ? 1 : 0;
    for (int n = 1; n < score.NStaves; ++n)
        if (!score.Stave(n).join)
            ++count;
    score.SystemList.assign(std::size_t(count) + 1, TSystemRecord{});

    std::int32_t system = 0;
    // An empty range that ends before stave 1, so the first stave opens system 1.
    StaveRange group{1, 0};
    for (int s = 1; s <= score.NStaves; ++s) {
        // Systems partition the staves, so the group only changes past the
        // last stave of the one before.
        if (s > group.last) {
            group = GetStaveGroup(score, s);
            ++system;
            TSystemRecord& record = score.SystemList[std::size_t(system)];
            record.firstStave = group.first;
            record.lastStave = group.last;
            record.page = score.Stave(group.first).pagen;
            record.flags = 1;
            // Here s is the first stave of its system, so a vector of counts must reach at least
            // to the last system's first stave.
            record.barlineCount = countOf(s);
        }
        score.Stave(s).systemNo = std::uint16_t(system);
    }
}

} // namespace

void UpdatePageCount(Score& score, EditSession& session)
{
    UpdatePageCountWith(score, session, nullptr);
}

void UpdatePageCount(Score& score, EditSession& session, const BarlineCounts& counts)
{
    UpdatePageCountWith(score, session, &counts);
}

void SetupNewStaveHeader(const Score& score, TStave& stave, std::int32_t y, int left, std::uint16_t page, int right)
{
    stave.sy = y;
    stave.minx = std::int16_t(left);
    stave.maxx = std::int16_t(right);
    stave.pagen = page;
    stave.bracket = 0;
    stave.lines = 5;
    stave.size = 0;
    stave.lastNote = 0;
    const bool bagpipe = score.ScoreSettings.spin == 1;
    stave.xpose = bagpipe ? 1 : 0;
    stave.pipeStyle = bagpipe ? 2 : 0;
}

std::int32_t BarlinePositionCount(const TStave& stave)
{
    std::int32_t count = 0;
    // No real x (16-bit) matches the starting value.
    std::int32_t previousX = INT32_MIN;
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& object = stave.objects[i];
        if (object.typ != otBarline)
            continue;
        // Just the bar line before is compared: x values 100, 100, 200 count as 2, but 100, 200,
        // 100 would count as 3.
        if (object.x != previousX)
            ++count;
        previousX = object.x;
    }
    return count;
}

void BuildSystemList(Score& score)
{
    BuildSystemListCounting(score, [&score](int s) { return BarlinePositionCount(score.Stave(s)); });
}

void BuildSystemList(Score& score, const BarlineCounts& counts)
{
    BuildSystemListCounting(score, [&counts](int s) { return counts[std::size_t(s)]; });
}

std::uint16_t FindStaveNamed(const Score& score, const std::string& name, int first, int last)
{
    const std::string wanted = UpperTrim(name);
    // Limits outside the score are drawn in, and a range left empty by that returns 0, which is no
    // stave's number here.
    if (first < 1)
        first = 1;
    if (last > score.NStaves)
        last = score.NStaves;
    for (int s = first; s <= last; ++s)
        if (UpperTrim(score.Stave(s).sname.str()) == wanted)
            return std::uint16_t(s);
    return 0;
}

std::uint16_t FindStaveInFirstSystem(const Score& score, const std::string& name)
{
    if (score.NStaves == 0)
        return 0;
    StaveRange system = GetStaveGroup(score, 1);
    return FindStaveNamed(score, name, system.first, system.last);
}

bool NoBarlineNear(const TStave& stave, int x)
{
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& object = stave.objects[i];
        // The distance 5 itself is free: a bar line at 100 blocks 96 to 104 but not 105.
        if (object.typ == otBarline && std::abs(object.x - x) < 5)
            return false;
    }
    return true;
}

bool CopyBarlineObjects(const TStave& source, TStave& target, bool temporary)
{
    for (int i = 1; i <= source.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& object = source.objects[i];
        // The target is tested as it grows, so source bar lines at 200 and 203 leave one copy, the
        // first in object order.
        if (object.typ != otBarline || !NoBarlineNear(target, object.x))
            continue;
        // Copies made before the target filled up stay in it when false is returned.
        TScoreObject* copy = AppendObject(target, object, AddLimit);
        if (!copy)
            return false;
        copy->y = target.sy;
        if (temporary)
            copy->set(oaTemporary);
    }
    return true;
}

bool HandSystemBarlinesOver(Score& score, int from, int to)
{
    // This copies and does not clear: the source keeps its bar lines, and removing that stave is
    // left to the caller.
    const TStave& source = score.Stave(from);
    TStave& target = score.Stave(to);
    if (source.showbn)
        target.showbn = 1;
    return CopyBarlineObjects(source, target, false);
}

void CopyBarlinesBetween(Score& score, int from, int to, bool temporary)
{
    if (from != to)
        CopyBarlineObjects(score.Stave(from), score.Stave(to), temporary);
}

void MergeBarlinesIntoStave(Score& score, const EditSession& session, int a, int b)
{
    for (int s = a + 1; s <= b; ++s) {
        CopyBarlinesBetween(score, s, a, false);
        DeleteBarlines(score, session, s);
    }
}

void DeleteBarlines(Score& score, const EditSession& session, int n)
{
    TStave& stave = score.Stave(n);
    // The types are cleared first and the stave packed once afterwards, so that no index shifts
    // during the walk.
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i)
        if (stave.objects[i].typ == otBarline)
            stave.objects[i].typ = otNothing;
    PackStave(score, session, n, true);
}

bool SystemHoldsMusic(const Score& score, int n)
{
    if (n < 1 || n > score.NStaves)
        return false;
    const StaveRange system = GetStaveGroup(score, n);
    for (int s = system.first; s <= system.last; ++s) {
        if (!score.Staves[s])
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i)
            if (st.objects[i].typ == otNote || IsMultiBarRest(st.objects[i]))
                return true;
    }
    return false;
}

int OpeningMusicSystem(const Score& score, int n)
{
    // The search starts at the top of the system holding n, even when n is a lower stave. With a
    // title system of stave 1 and music in 2..5, it tries 1 and then returns 2.
    for (int top = n < 1 ? 1 : GetStaveGroup(score, n).first; top >= 1 && top <= score.NStaves;
         top = GetStaveGroup(score, top).last + 1)
        if (SystemHoldsMusic(score, top))
            return top;
    return 0;
}
