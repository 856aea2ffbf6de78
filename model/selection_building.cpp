/*
 * Fills the selection from a rectangle, a height on one stave, an x within one system or an x
 * range over several staves, and also deletes sets of objects from a stave and runs searches and
 * small edits over the score. Each selection builder empties the list in the session first and
 * writes entries from position 1 on. The rectangle builder gathers its finds, sorts them and
 * updates the window; the other builders leave the entries in stave and object order and leave the
 * display to the caller. The set deletions narrow a copy of the given set and end in
 * DeleteObjectSet, which clears the objects and then packs the stave, so object indexes taken
 * before such a call must not be reused after it.
 */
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

// Stave numbers run from 0 to NStaves inclusive. Null comes back for a number outside that range
// and for an empty slot alike, so callers need just one test.
TStave* StaveOrNull(const Score& score, int n)
{
    return n >= 0 && n <= score.NStaves ? score.Staves[n].get() : nullptr;
}

// The left and top edges belong to the rectangle, the right and bottom edges do not: with left 10
// and right 20, x = 10 is inside and x = 20 is not. A rectangle of no width or height therefore
// holds nothing, and the corners must already be in order.
struct InsideRect {
    Rect r;
    bool operator()(long long x, long long y) const
    {
        return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    }
};

// Every point of the curve chain through point i lies inside.
bool CurveInside(const Score& /*score*/, const TStave& s, int i, const InsideRect& inside)
{
    // Walks the links in both directions with a list of pending indexes. The 256 flags cover the
    // object indexes of a stave, which selection entries store in one byte.
    const int count = ObjectCount(s);
    std::vector<bool> seen(256, false);
    std::vector<int> pending{i};
    seen[std::size_t(i)] = true;
    while (!pending.empty()) {
        const int k = pending.back();
        pending.pop_back();
        const TScoreObject& o = s.objects[k];
        // A link to something other than a curve ends the walk on that side without failing the
        // test.
        if (o.typ != otCurve)
            continue;
        if (!inside(o.x, o.y))
            return false;
        for (int link : {int(o.curve.c_rt), int(o.curve.c_lf)}) {
            // Neighbouring curves can point at each other, so without the seen flags the walk
            // could go round for ever. A link of 0 or beyond the last object means there is no
            // neighbour.
            if (link < 1 || link > count || seen[std::size_t(link)])
                continue;
            seen[std::size_t(link)] = true;
            pending.push_back(link);
        }
    }
    return true;
}

// Index of the next piece of a chained text, from whichever field the type uses; 0 for other
// types, which ends the callers' loops.
int TextLink(const TScoreObject& o)
{
    if (IsPageTextType(o.typ))
        return o.piece.link;
    return o.typ == otFulltext ? o.fulltext.flink : 0;
}

// The selection emptied for a builder that writes its entries directly.
void StartSelection(EditSession& session)
{
    // Slot 0 is never used, so 21 slots hold 20 entries. The array is only ever enlarged here;
    // stale entries behind SelectionCount do no harm.
    session.SelectionCount = 0;
    if (session.Selection.size() < 21)
        session.Selection.resize(21);
}

// Appends without looking for duplicates, sorting or touching PendingObject. With 21 slots and 20
// entries, the next position is 21, which does not fit, so the array grows to 31 first.
void PutEntry(EditSession& session, int stave, int index)
{
    const std::size_t k = std::size_t(session.SelectionCount) + 1;
    if (session.Selection.size() <= k)
        session.Selection.resize(session.Selection.size() + 10);
    session.Selection[k] = {std::uint16_t(stave), std::uint8_t(index)};
    session.SelectionCount = std::int32_t(k);
}

} // namespace

// ---------------------------------------------------------------------------
// Building the selection

RectSelection SelectObjectsInRect(Score& score, EditSession& session, const FrameSettings& settings, const Point& corner1,
                                  const Point& corner2)
{
    // Emptied before the search, so a rectangle that catches nothing also drops the previous
    // selection.
    session.SelectionCount = 0;
    Rect r{corner1.x, corner1.y, corner2.x, corner2.y};
    NormaliseRect(r);
    const InsideRect inside{r};

    // Gathered first and sorted once: the same list that adding each entry
    // (sorting by x every time) would give, without the quadratic cost on
    // a crowded page.
    std::vector<TSelectionEntry> found;
    bool partlyEnclosedCurve = false;
    if (score.NStaves > 0) {
        const std::uint16_t page = session.CurrentPage();
        const int first = firststaveonpage(score, page);   // 0: no such page
        const int last = first < 1 ? 0 : std::min<int>(laststaveonpage(score, page), score.NStaves);
        for (int n = first; n <= last; ++n) {
            const TStave* s = StaveOrNull(score, n);
            if (!s)
                continue;
            for (int i = 1; i <= ObjectCount(*s); ++i) {
                const TScoreObject& o = s->objects[i];
                // An object that goes with another (a lyric with its note)
                // is taken with it, or when the rectangle holds its own
                // line where the other stands; else by its own point.
                const auto ownerOf = ObjectKind(o.typ).rectOwner;
                // Kinds without an owner rule, and objects that have no owner at present, give 0
                // and are judged by their own point below.
                const int owner = ownerOf ? ownerOf(score, n, i, o) : 0;
                if (owner >= 1) {
                    const TScoreObject& p = s->objects[owner];
                    // For a lyric at (90, 240) whose note stands at (100, 180), the rectangle must
                    // hold (100, 180) or (100, 240). The lyric's own x is not looked at.
                    if (!inside(p.x, p.y) && !inside(p.x, o.y))
                        continue;
                } else if (!inside(o.x, o.y)) {
                    continue;
                }
                // A curve is taken only when its whole chain is inside. The other curves of the
                // chain are not added here, because each gets its own turn in this loop; one point
                // outside keeps all of them out and leads to the warning at the end.
                if (o.typ == otCurve) {
                    if (CurveInside(score, *s, i, inside))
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
                // The met flags stop a chain that links back to itself. A piece may still be found
                // a second time through its own point; the sort below drops such duplicates.
                for (int k = TextLink(o); k >= 1 && k <= ObjectCount(*s) && !met[std::size_t(k)];
                     k = TextLink(s->objects[k])) {
                    met[std::size_t(k)] = true;
                    found.push_back({std::uint16_t(n), std::uint8_t(k)});
                }
            }
        }
    }

    if (!found.empty()) {
        // One slot more than the number of finds, because entries start at 1.
        session.Selection.resize(std::max(session.Selection.size(), found.size() + 1));
        std::copy(found.begin(), found.end(), session.Selection.begin() + 1);
        session.SelectionCount = std::int32_t(found.size());
        // Done before the sort, so PendingObject holds the first object found and not necessarily
        // the leftmost one, just as SelectionAdd copies the first entry added.
        GetObject(score, found.front().stave, found.front().object, session.PendingObject);
        SortSelectionByX(score, session);
        Frame().ShowModeText();
        session.Window().ShowSelectionCount();
    }

    RectSelection result;
    BlockView& view = CurrentBlockView();
    // Runs to SelectionCount and not to the number of finds, since the sort may have removed
    // duplicates.
    for (int k = 1; k <= session.SelectionCount; ++k) {
        const TSelectionEntry e = session.Selection[std::size_t(k)];
        view.DrawObject(e.stave, e.object, settings.SelectingColour);
        result.typeMask |= TypeBit(score.Stave(e.stave).objects[e.object].typ);
        result.firstStave = std::min<int>(result.firstStave, e.stave);
        result.lastStave = std::max<int>(result.lastStave, e.stave);
    }
    result.found = session.SelectionCount > 0;
    if (partlyEnclosedCurve)
        ShowWarningOnce(PartlyEnclosedCurvesWarning, WarnAllButLevel4, false);
    return result;
}

// Takes the objects of the wanted types whose y is at most 2 away from y0: with y0 = 100, those
// from 98 to 102. The difference is formed in 64 bits so that extreme coordinates cannot overflow.
int SelectStaveObjects(const Score& score, EditSession& session, int stave, TTypeMask32 typeMask, int y0)
{
    StartSelection(session);
    const TStave* s = StaveOrNull(score, stave);
    if (!s)
        return 0;
    for (int i = 1; i <= ObjectCount(*s); ++i) {
        const TScoreObject& o = s->objects[i];
        if (TypeInMask(typeMask, o.typ) && std::llabs(static_cast<long long>(o.y) - y0) <= 2)
            PutEntry(session, stave, i);
    }
    return session.SelectionCount;
}

int SelectSystemObjects(const Score& score, EditSession& session, int stave, TTypeMask32 typeMask, int x)
{
    StartSelection(session);
    // Stave 0 is refused because it belongs to no system. The selection has already been emptied
    // by then.
    if (!StaveOrNull(score, stave) || stave < 1)
        return 0;
    const StaveRange system = GetStaveGroup(score, stave);
    for (int n = system.first; n <= system.last; ++n) {
        const TStave* s = StaveOrNull(score, n);
        if (!s)
            continue;
        for (int i = 1; i <= ObjectCount(*s); ++i) {
            const TScoreObject& o = s->objects[i];
            // Relies on the objects of a stave being in ascending x order; on an unsorted stave,
            // matches behind the first larger x would be missed.
            if (o.x > x)
                break;
            if (o.x == x && TypeInMask(typeMask, o.typ))
                PutEntry(session, n, i);
        }
    }
    return session.SelectionCount;
}

// Both ends of the x range and of the stave range are included, and stave 0 may take part.
int SelectStavesXRange(const Score& score, EditSession& session, int first, int last, int x1, int x2)
{
    StartSelection(session);
    for (int n = std::max(first, 0); n <= last && n <= score.NStaves; ++n) {
        const TStave* s = StaveOrNull(score, n);
        if (!s)
            continue;
        for (int i = 1; i <= ObjectCount(*s); ++i) {
            const TScoreObject& o = s->objects[i];
            // Immobile texts are left out here, although the rectangle builder does not test for
            // them.
            if (o.typ == otNothing || o.x < x1 || o.x > x2 || IsUnselectableText(o) || IsImmobileText(o))
                continue;
            // The curve's own x being in range is not enough; CurveWithinX has the final say.
            if (o.typ == otCurve && !CurveWithinX(score, n, i, x1, x2))
                continue;
            PutEntry(session, n, i);
            std::vector<bool> met(256, false);
            met[std::size_t(i)] = true;
            // The further pieces of a chained text follow their head whatever their own x is.
            for (int k = TextLink(o); k >= 1 && k <= ObjectCount(*s) && !met[std::size_t(k)];
                 k = TextLink(s->objects[k])) {
                met[std::size_t(k)] = true;
                PutEntry(session, n, k);
            }
        }
    }
    return session.SelectionCount;
}

// ---------------------------------------------------------------------------
// Object sets

void ClearObjectSet(const Score& score, int stave, const TObjectSet& set)
{
    // Bit i of the set stands for object i. Objects are cleared in place and none is moved, so the
    // remaining bits still match their objects during the loop.
    TStave* s = StaveOrNull(score, stave);
    if (!s)
        return;
    for (int i = 1; i <= ObjectCount(*s); ++i)
        if (set.test(std::size_t(i)))
            ClearObject(s->objects[i]);
}

// Clears everything first and packs once afterwards, because packing may renumber the objects and
// the set would then no longer fit them.
void DeleteObjectSet(Score& score, const EditSession& session, int stave, const TObjectSet& set)
{
    if (!StaveOrNull(score, stave))
        return;
    ClearObjectSet(score, stave, set);
    PackStave(score, session, stave, true);
}

// Objects with the oaLinestart attribute survive. They are taken out of a copy, so the caller's
// set stays as it was.
void DeleteObjectSetUnflagged(Score& score, const EditSession& session, int stave, const TObjectSet& set)
{
    const TStave* s = StaveOrNull(score, stave);
    if (!s)
        return;
    TObjectSet doomed = set;
    for (int i = 1; i <= ObjectCount(*s); ++i)
        if (s->objects[i].has(oaLinestart))
            doomed.reset(std::size_t(i));
    DeleteObjectSet(score, session, stave, doomed);
}

// Only immobile texts of type otFulltext are spared; every other object in the set goes. The
// result is the number removed: a set of five with two immobile texts gives 3.
int DeleteObjectSetKeepTexts(Score& score, const EditSession& session, int stave, const TObjectSet& set)
{
    const TStave* s = StaveOrNull(score, stave);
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
    DeleteObjectSet(score, session, stave, doomed);
    return int(doomed.count());
}

// The rank does not follow the type number: type 4 is highest with 50, types 2 and 3 share 30, and
// type 5 with 25 lies between types 1 and 2. An unknown type gets 0, below all the known ones.
int BarlineRank(int btyp)
{
    static constexpr int ranks[] = {10, 20, 30, 30, 50, 25, 5, 7, 3};
    return btyp >= 0 && btyp < 9 ? ranks[btyp] : 0;
}

// Everything in the set except the winning barline is deleted, including objects that are not
// barlines. If the set holds no barline, nothing is deleted at all.
void KeepHighestBarline(Score& score, const EditSession& session, int stave, const TObjectSet& set)
{
    const TStave* s = StaveOrNull(score, stave);
    if (!s)
        return;
    int keep = 0;
    for (int i = 1; i <= ObjectCount(*s); ++i) {
        const TScoreObject& o = s->objects[i];
        if (!set.test(std::size_t(i)) || o.typ != otBarline)
            continue;
        // The strict comparison lets the earlier barline win a tie: types 0, 2 and 3 in that order
        // rank 10, 30 and 30, and the type 2 barline is kept.
        if (keep == 0 || BarlineRank(o.barline.btyp) > BarlineRank(s->objects[keep].barline.btyp))
            keep = i;
    }
    if (keep == 0)
        return;
    TObjectSet others = set;
    others.reset(std::size_t(keep));
    DeleteObjectSet(score, session, stave, others);
}

// ---------------------------------------------------------------------------
// Score-wide tests and edits

bool HasNumberedBarlines(const Score& score)
{
    for (int n = 1; n <= score.NStaves; ++n) {
        const TStave* s = StaveOrNull(score, n);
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

// Only sets showbn on the first stave of each system in the range; a flag already set on another
// stave is not cleared.
void SetSystemStartFlag(Score& score, int first, int last)
{
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    for (int n = first; n <= last; ++n)
        if (score.Staves[n] && IsFirstStaveOfSystem(score, n))
            score.Stave(n).showbn = 1;
}

bool SystemsLargerThanFirst(const Score& score)
{
    if (score.NStaves < 1)
        return false;
    const StaveRange first = GetStaveGroup(score, 1);
    const int size = first.last - first.first + 1;
    for (int n = first.last + 1; n <= score.NStaves;) {
        const StaveRange system = GetStaveGroup(score, n);
        if (system.last - system.first + 1 > size)
            return true;
        // Taking the larger of the two values makes the loop move on even if a group should end
        // before n. With a first system of staves 1 to 2, the next step starts at 3, and a system
        // of staves 3 to 5 answers true.
        n = std::max<int>(system.last, n) + 1;
    }
    return false;
}

// A name already given is never overwritten. The number is the position within the system: stave 7
// in a system of staves 5 to 8 becomes "Stave 3", or "Staff 3" with terminology 1.
void DefaultStaveName(const Score& score, int stave, std::uint8_t terminology)
{
    TStave* s = StaveOrNull(score, stave);
    if (!s || stave < 1 || !s->sname.empty())
        return;
    const std::string word = CapitaliseFirst(terminology == 1 ? "staff" : "stave");
    const int position = stave - GetStaveGroup(score, stave).first + 1;
    s->sname = StringPrintf("%s %d", word.c_str(), position);
}

void ReplaceTextOnStave(const Score& score, int stave, const std::string& oldText, const std::string& newText)
{
    TStave* s = StaveOrNull(score, stave);
    if (!s)
        return;
    // Both sides are put through UpperTrim before they are compared, and the whole text must
    // match; a text that merely contains the wanted words stays. Each piece of a chained text is
    // compared by itself.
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

bool IsOffPaper(Score& score, const EditSession& session, int stave, int object)
{
    const TScoreObject* o = ObjectPtr(score, stave, object);
    if (!o)
        return false;
    // The test belongs to the object kind; a kind without one never counts as off the paper.
    const auto offPaper = ObjectKind(o->typ).offPaper;
    return offPaper && offPaper(score, stave, object, *o, session.Window().PageImageWidth(), session.Window().PageImageHeight());
}

// Counts the objects off the paper and deletes them only on request. The stave range is clamped
// first, so a large value for last means up to the end of the score.
int FindOffPaperObjects(Score& score, EditSession& session, int first, int last, bool deleteThem)
{
    first = std::max(first, 0);
    last = std::min<int>(last, score.NStaves);
    int count = 0;
    bool refreshing = false;
    for (int n = first; n <= last; ++n) {
        const TStave* s = StaveOrNull(score, n);
        if (!s)
            continue;
        for (int i = 1; i <= ObjectCount(*s); ++i) {
            if (!IsOffPaper(score, session, n, i))
                continue;
            ++count;
            if (deleteThem) {
                DeleteObject(score, n, i);
                refreshing = true;
            }
        }
        // Waits until the object loop has finished with the stave. The flag is not reset, so after
        // the first deletion the later staves of the range are refreshed too.
        if (refreshing)
            StaveRefresh(score, session, n);
    }
    return count;
}

std::vector<NotesPastPageEdge> NotesPastPageEdges(const Score& score, int first, int last, int pageHeight)
{
    std::vector<NotesPastPageEdge> pages;
    for (int n = 1; n <= score.NStaves; ++n) {
        const TStave* s = StaveOrNull(score, n);
        // A stave that itself lies outside the page height is passed over, so its notes are not
        // reported.
        if (!s || s->pagen < first || s->pagen > last || s->sy < 0 || s->sy > pageHeight)
            continue;
        int notes = 0;
        for (int i = 1; i <= ObjectCount(*s); ++i) {
            const TScoreObject& o = s->objects[i];
            // Adds 1 for each sounding note beyond an edge; rests do not count, and a y of exactly
            // 0 or pageHeight is still on the page.
            notes += o.typ == otNote && !o.note.rest && (o.y < 0 || o.y > pageHeight);
        }
        if (notes == 0)
            continue;
        // Merges with the last entry only, which gives one entry per page as long as the staves of
        // a page follow one another. Two staves of page 3 with 2 and 1 such notes give one entry
        // with 3.
        if (pages.empty() || pages.back().page != s->pagen)
            pages.push_back({s->pagen, 0});
        pages.back().notes += notes;
    }
    return pages;
}

// An empty list gives an empty text, so the caller can tell that there is nothing to report.
// Otherwise there is one line per page, such as "page 3: 1 note" or "page 4: 2 notes".
std::string NotesPastPageEdgesText(const std::vector<NotesPastPageEdge>& pages)
{
    if (pages.empty())
        return {};
    std::string text = "Notes stand above the top or below the bottom of the page, where they are neither shown nor "
                       "printed (they still play):";
    for (const NotesPastPageEdge& p : pages)
        text += StringPrintf("\npage %d: %d note%s", p.page, p.notes, p.notes == 1 ? "" : "s");
    return text + "\n\nMove their staves down or up to make room for them.";
}
