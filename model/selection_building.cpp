#include "model/selection_building.h"

#include "model/block_view.h"
#include "model/blocks.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/object_access.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/selection.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "model/score_window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int PartlyEnclosedCurvesWarning = 940;

int ObjectCount(const TStave& s)
{
    return std::min<int>(s.nobj, MaxObjects);
}

TStave* StaveOrNull(int n)
{
    return n >= 0 && n <= NStaves ? Staves[n].get() : nullptr;
}

struct InsideRect {
    Rect r;
    bool operator()(long long x, long long y) const
    {
        return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    }
};

// Every point of the curve chain through point i lies inside.
bool CurveInside(const TStave& s, int i, const InsideRect& inside)
{
    const int count = ObjectCount(s);
    std::vector<bool> seen(256, false);
    std::vector<int> pending{i};
    seen[std::size_t(i)] = true;
    while (!pending.empty()) {
        const int k = pending.back();
        pending.pop_back();
        const TScoreObject& o = s.objects[k];
        if (o.typ != otCurve)
            continue;
        if (!inside(o.x, o.y))
            return false;
        for (int link : {int(o.curve.c_rt), int(o.curve.c_lf)}) {
            if (link < 1 || link > count || seen[std::size_t(link)])
                continue;
            seen[std::size_t(link)] = true;
            pending.push_back(link);
        }
    }
    return true;
}

int TextLink(const TScoreObject& o)
{
    if (IsPageTextType(o.typ))
        return o.piece.link;
    return o.typ == otFulltext ? o.fulltext.flink : 0;
}

// The selection emptied for a builder that writes its entries directly.
void StartSelection()
{
    SelectionCount = 0;
    if (Selection.size() < 21)
        Selection.resize(21);
}

void PutEntry(int stave, int index)
{
    const std::size_t k = std::size_t(SelectionCount) + 1;
    if (Selection.size() <= k)
        Selection.resize(Selection.size() + 10);
    Selection[k] = {std::uint16_t(stave), std::uint8_t(index)};
    SelectionCount = std::int32_t(k);
}

} // namespace

// ---------------------------------------------------------------------------
// Building the selection

RectSelection SelectObjectsInRect(const Point& corner1, const Point& corner2)
{
    SelectionCount = 0;
    Rect r{corner1.x, corner1.y, corner2.x, corner2.y};
    NormaliseRect(r);
    const InsideRect inside{r};

    // Gathered first and sorted once: the same list that adding each entry
    // (sorting by x every time) would give, without the quadratic cost on
    // a crowded page.
    std::vector<TSelectionEntry> found;
    bool partlyEnclosedCurve = false;
    if (NStaves > 0) {
        const std::uint16_t page = Frame().CurrentPage();
        const int first = firststaveonpage(page);   // 0: no such page
        const int last = first < 1 ? 0 : std::min<int>(laststaveonpage(page), NStaves);
        for (int n = first; n <= last; ++n) {
            const TStave* s = StaveOrNull(n);
            if (!s)
                continue;
            for (int i = 1; i <= ObjectCount(*s); ++i) {
                const TScoreObject& o = s->objects[i];
                if (!inside(o.x, o.y))
                    continue;
                if (o.typ == otCurve) {
                    if (CurveInside(*s, i, inside))
                        found.push_back({std::uint16_t(n), std::uint8_t(i)});
                    else
                        partlyEnclosedCurve = true;
                    continue;
                }
                if (!ObjectKind(o.typ).selectedByRect || IsUnselectableText(o))
                    continue;
                found.push_back({std::uint16_t(n), std::uint8_t(i)});
                // A chained text comes whole: its pieces have no position.
                std::vector<bool> met(256, false);
                met[std::size_t(i)] = true;
                for (int k = TextLink(o); k >= 1 && k <= ObjectCount(*s) && !met[std::size_t(k)];
                     k = TextLink(s->objects[k])) {
                    met[std::size_t(k)] = true;
                    found.push_back({std::uint16_t(n), std::uint8_t(k)});
                }
            }
        }
    }

    if (!found.empty()) {
        Selection.resize(std::max(Selection.size(), found.size() + 1));
        std::copy(found.begin(), found.end(), Selection.begin() + 1);
        SelectionCount = std::int32_t(found.size());
        GetObject(found.front().stave, found.front().object, PendingObject);
        SortSelectionByX();
        Frame().ShowModeText();
        ScoreWin().ShowSelectionCount();
    }

    RectSelection result;
    BlockView& view = CurrentBlockView();
    for (int k = 1; k <= SelectionCount; ++k) {
        const TSelectionEntry e = Selection[std::size_t(k)];
        view.DrawObject(e.stave, e.object, SelectingColour);
        result.typeMask |= TypeBit(Stave(e.stave).objects[e.object].typ);
        result.firstStave = std::min<int>(result.firstStave, e.stave);
        result.lastStave = std::max<int>(result.lastStave, e.stave);
    }
    result.found = SelectionCount > 0;
    if (partlyEnclosedCurve)
        ShowWarningOnce(PartlyEnclosedCurvesWarning, WarnAllButLevel4, false);
    return result;
}

int SelectStaveObjects(int stave, TTypeMask32 typeMask, int y0)
{
    StartSelection();
    const TStave* s = StaveOrNull(stave);
    if (!s)
        return 0;
    for (int i = 1; i <= ObjectCount(*s); ++i) {
        const TScoreObject& o = s->objects[i];
        if (TypeInMask(typeMask, o.typ) && std::llabs(static_cast<long long>(o.y) - y0) <= 2)
            PutEntry(stave, i);
    }
    return SelectionCount;
}

int SelectSystemObjects(int stave, TTypeMask32 typeMask, int x)
{
    StartSelection();
    if (!StaveOrNull(stave) || stave < 1)
        return 0;
    const StaveRange system = GetStaveGroup(stave);
    for (int n = system.first; n <= system.last; ++n) {
        const TStave* s = StaveOrNull(n);
        if (!s)
            continue;
        for (int i = 1; i <= ObjectCount(*s); ++i) {
            const TScoreObject& o = s->objects[i];
            if (o.x > x)
                break;
            if (o.x == x && TypeInMask(typeMask, o.typ))
                PutEntry(n, i);
        }
    }
    return SelectionCount;
}

int SelectStavesXRange(int first, int last, int x1, int x2)
{
    StartSelection();
    for (int n = std::max(first, 0); n <= last && n <= NStaves; ++n) {
        const TStave* s = StaveOrNull(n);
        if (!s)
            continue;
        for (int i = 1; i <= ObjectCount(*s); ++i) {
            const TScoreObject& o = s->objects[i];
            if (o.typ == otNothing || o.x < x1 || o.x > x2 || IsUnselectableText(o) || IsImmobileText(o))
                continue;
            if (o.typ == otCurve && !CurveWithinX(n, i, x1, x2))
                continue;
            PutEntry(n, i);
            std::vector<bool> met(256, false);
            met[std::size_t(i)] = true;
            for (int k = TextLink(o); k >= 1 && k <= ObjectCount(*s) && !met[std::size_t(k)];
                 k = TextLink(s->objects[k])) {
                met[std::size_t(k)] = true;
                PutEntry(n, k);
            }
        }
    }
    return SelectionCount;
}

// ---------------------------------------------------------------------------
// Object sets

void ClearObjectSet(int stave, const TObjectSet& set)
{
    TStave* s = StaveOrNull(stave);
    if (!s)
        return;
    for (int i = 1; i <= ObjectCount(*s); ++i)
        if (set.test(std::size_t(i)))
            ClearObject(s->objects[i]);
}

void DeleteObjectSet(int stave, const TObjectSet& set)
{
    if (!StaveOrNull(stave))
        return;
    ClearObjectSet(stave, set);
    PackStave(stave, true);
}

void DeleteObjectSetUnflagged(int stave, const TObjectSet& set)
{
    const TStave* s = StaveOrNull(stave);
    if (!s)
        return;
    TObjectSet doomed = set;
    for (int i = 1; i <= ObjectCount(*s); ++i)
        if (s->objects[i].has(oaLinestart))
            doomed.reset(std::size_t(i));
    DeleteObjectSet(stave, doomed);
}

int DeleteObjectSetKeepTexts(int stave, const TObjectSet& set)
{
    const TStave* s = StaveOrNull(stave);
    if (!s)
        return 0;
    TObjectSet doomed;
    for (int i = 1; i <= ObjectCount(*s); ++i) {
        if (!set.test(std::size_t(i)))
            continue;
        const TScoreObject& o = s->objects[i];
        // Packing keeps the attribute and the text flag equal; either marks
        // the text as immobile until then.
        const bool immobileText =
            o.typ == otFulltext && (o.has(oaImmobile) || ((o.fulltext.fatt >> tfImmobile) & 1));
        if (!immobileText)
            doomed.set(std::size_t(i));
    }
    DeleteObjectSet(stave, doomed);
    return int(doomed.count());
}

int BarlineRank(int btyp)
{
    static constexpr int ranks[] = {10, 20, 30, 30, 50, 25, 5, 7, 3};
    return btyp >= 0 && btyp < 9 ? ranks[btyp] : 0;
}

void KeepHighestBarline(int stave, const TObjectSet& set)
{
    const TStave* s = StaveOrNull(stave);
    if (!s)
        return;
    int keep = 0;
    for (int i = 1; i <= ObjectCount(*s); ++i) {
        const TScoreObject& o = s->objects[i];
        if (!set.test(std::size_t(i)) || o.typ != otBarline)
            continue;
        if (keep == 0 || BarlineRank(o.barline.btyp) > BarlineRank(s->objects[keep].barline.btyp))
            keep = i;
    }
    if (keep == 0)
        return;
    TObjectSet others = set;
    others.reset(std::size_t(keep));
    DeleteObjectSet(stave, others);
}

// ---------------------------------------------------------------------------
// Score-wide tests and edits

bool HasNumberedBarlines()
{
    for (int n = 1; n <= NStaves; ++n) {
        const TStave* s = StaveOrNull(n);
        if (!s)
            continue;
        for (int i = 1; i <= ObjectCount(*s); ++i)
            if (s->objects[i].typ == otBarline && s->objects[i].barline.bn != 0)
                return true;
    }
    return false;
}

bool IsBarlineLike(const TScoreObject& object)
{
    return object.typ == otBarline
           || (object.typ == otSymbolRow && (object.sy == SymRepeatBar || object.sy == SymMultiBarRest));
}

void SetSystemStartFlag(int first, int last)
{
    first = std::max(first, 1);
    last = std::min<int>(last, NStaves);
    for (int n = first; n <= last; ++n)
        if (Staves[n] && IsFirstStaveOfSystem(n))
            Stave(n).showbn = 1;
}

bool SystemsLargerThanFirst()
{
    if (NStaves < 1)
        return false;
    const StaveRange first = GetStaveGroup(1);
    const int size = first.last - first.first + 1;
    for (int n = first.last + 1; n <= NStaves;) {
        const StaveRange system = GetStaveGroup(n);
        if (system.last - system.first + 1 > size)
            return true;
        n = std::max<int>(system.last, n) + 1;
    }
    return false;
}

void DefaultStaveName(int stave)
{
    TStave* s = StaveOrNull(stave);
    if (!s || stave < 1 || !s->sname.empty())
        return;
    const std::string word = CapitaliseFirst(Terminology == 1 ? "staff" : "stave");
    const int position = stave - GetStaveGroup(stave).first + 1;
    s->sname = StringPrintf("%s %d", word.c_str(), position);
}

void ReplaceTextOnStave(int stave, const std::string& oldText, const std::string& newText)
{
    TStave* s = StaveOrNull(stave);
    if (!s)
        return;
    const std::string wanted = UpperTrim(oldText);
    for (int i = 1; i <= ObjectCount(*s); ++i) {
        TScoreObject& o = s->objects[i];
        if (IsUnselectableText(o))
            continue;
        if (o.typ == otPageText && UpperTrim(o.piece.text.str()) == wanted)
            o.piece.text = newText;   // kept to its first 10 characters
        else if (o.typ == otFulltext && UpperTrim(o.fulltext.fstr.str()) == wanted)
            o.fulltext.fstr = newText;   // and to 80 here
    }
}

// ---------------------------------------------------------------------------
// Objects off the paper

bool IsOffPaper(int stave, int object)
{
    const TScoreObject* o = ObjectPtr(stave, object);
    if (!o)
        return false;
    const auto offPaper = ObjectKind(o->typ).offPaper;
    return offPaper && offPaper(stave, object, *o, ScoreWin().PageImageWidth(), ScoreWin().PageImageHeight());
}

int FindOffPaperObjects(int first, int last, bool deleteThem)
{
    first = std::max(first, 0);
    last = std::min<int>(last, NStaves);
    int count = 0;
    bool refreshing = false;
    for (int n = first; n <= last; ++n) {
        const TStave* s = StaveOrNull(n);
        if (!s)
            continue;
        for (int i = 1; i <= ObjectCount(*s); ++i) {
            if (!IsOffPaper(n, i))
                continue;
            ++count;
            if (deleteThem) {
                DeleteObject(n, i);
                refreshing = true;
            }
        }
        if (refreshing)
            StaveRefresh(n);
    }
    return count;
}
