/*
 * Copies, moves, deletes and aligns the objects named by the session's selection, and holds small
 * tests and walks over single objects. The block operations first reduce the selection to entries
 * that still name an object in use, then work from that list. Entries are plain stave and object
 * numbers, so they hold only until StaveRefresh packs a stave; deletions are therefore finished
 * before the refresh starts. CopyBlock and DeleteBlock record undo through the transaction they
 * are given, while AlignObjectsInBox records none itself.
 */
#include "model/blocks.h"

#include "model/frame.h"
#include "model/last_note.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/object_access.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/services.h"
#include "model/utilities.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <vector>

namespace {

const char* const TooManyObjectsText =
    "This copy operation would give too many objects on the target stave.\nCannot comply.";
const char* const DeleteBarlinesQuestion = "Delete bar lines along with everything else?";
const char* const TooFewToAlignText =
    "There are less than two objects in the box which can be aligned.\n\nNo action taken.";

// Object x is 16 bits wide, so the sum is formed in long long and stops at the limit: 40000
// becomes 32767 instead of a negative position.
std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

std::int32_t ClampY(long long y)
{
    return std::int32_t(std::clamp<long long>(y, INT32_MIN, INT32_MAX));
}

// The selection entries that name an object in use, in selection order.
std::vector<TSelectionEntry> LiveSelection(const Score& score, const EditSession& session)
{
    std::vector<TSelectionEntry> entries;
    // Entries are counted from 1, so slot 0 is skipped. The size test keeps the loop inside the
    // array even when SelectionCount is larger.
    for (int k = 1; k <= session.SelectionCount && std::size_t(k) < session.Selection.size(); ++k) {
        const TSelectionEntry e = session.Selection[std::size_t(k)];
        if (const TScoreObject* o = ObjectPtr(score, e.stave, e.object); o && o->typ != otNothing)
            entries.push_back(e);
    }
    return entries;
}

int EntriesOnStave(const std::vector<TSelectionEntry>& entries, int stave)
{
    return int(std::count_if(entries.begin(), entries.end(),
                             [stave](const TSelectionEntry& e) { return e.stave == stave; }));
}

// Renumbers the links of a copied object through the block's index map;
// links to objects outside the block become 0.
void MapLinks(TScoreObject& o, const std::array<std::uint8_t, 256>& map)
{
    // Which fields are links depends on the kind, so the kind's own copyLinks rewrites them. An
    // object whose kind has none is left unchanged.
    if (const auto copyLinks = ObjectKind(o.typ).copyLinks)
        copyLinks(o, map.data());
}

// Appends the selected objects of source stave j to the working copy of
// target stave t.
void CopyStaveBlock(const TStave& source, int j, TStave& target, const std::vector<TSelectionEntry>& entries,
                    int dx, long long dy, long long extra)
{
    std::array<std::uint8_t, 256> map{};
    // The objects that fit, in order: the caller has checked the room, so
    // this only keeps links from naming slots past the last.
    int next = target.nobj;
    // The map is complete before any object is copied, because a link may point forward. With 10
    // objects on the target and entries 4 and 7, the map gives 4 to 11 and 7 to 12, so a link from
    // 4 to 7 becomes 12. Objects not copied stay 0.
    for (const TSelectionEntry& e : entries)
        if (e.stave == j && next < MaxObjects)
            map[e.object] = std::uint8_t(++next);

    for (const TSelectionEntry& e : entries) {
        if (e.stave != j)
            continue;
        TScoreObject o = source.objects[e.object];
        // dy keeps the object at the same height relative to its stave. Freely placed kinds also
        // take extra, the part of the drag that goes beyond the distance between the staves.
        const long long shift = dy + (ObjectKind(o.typ).freelyPlaced ? extra : 0);
        o.x = IsUnselectableText(o) ? 0 : ClampX(static_cast<long long>(o.x) + dx);
        o.y = ClampY(o.y + shift);
        MapLinks(o, map);
        // cminy and cmaxy move by the same shift as y, or the curve's stored extent would still
        // describe the old place.
        if (o.typ == otCurve) {
            o.curve.cminy = std::int16_t(std::clamp<long long>(o.curve.cminy + shift, INT16_MIN, INT16_MAX));
            o.curve.cmaxy = std::int16_t(std::clamp<long long>(o.curve.cmaxy + shift, INT16_MIN, INT16_MAX));
        }
        if (!AppendObject(target, o))
            return;
    }
}

// The curve point is one of several selected points of one curve chain.
bool CurveSelectedAsWhole(const Score& score, const std::vector<TSelectionEntry>& entries, const TSelectionEntry& point)
{
    const TStave& s = score.Stave(point.stave);
    const int count = ObjectCount(s);
    // Walks the chain in both directions from the point. seen stops a looped chain from being
    // walked forever and afterwards tells which objects belong to the chain.
    std::vector<bool> seen(256, false);
    std::vector<int> pending{point.object};
    seen[point.object] = true;
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        const TScoreObject& o = s.objects[i];
        if (o.typ != otCurve)
            continue;
        for (int link : {int(o.curve.c_rt), int(o.curve.c_lf)}) {
            if (link < 1 || link > count || seen[std::size_t(link)])
                continue;
            seen[std::size_t(link)] = true;
            pending.push_back(link);
        }
    }
    for (const TSelectionEntry& e : entries)
        if (e.stave == point.stave && e.object != point.object && seen[e.object])
            return true;
    return false;
}

// Along y only freely placed kinds take part, as the others have a height that carries meaning on
// the stave. Along x everything does except continuation pieces and curve points selected with
// another point of their chain, which would otherwise be pulled onto one x.
bool TakesPartInAlignment(const Score& score, const std::vector<TSelectionEntry>& entries, const TSelectionEntry& e, bool vertical)
{
    const TScoreObject& o = score.Stave(e.stave).objects[e.object];
    if (IsUnselectableText(o))
        return false;
    if (!vertical)
        return ObjectKind(o.typ).freelyPlaced;
    if (o.typ == otCurve)
        return !CurveSelectedAsWhole(score, entries, e);
    return true;
}

// The head of the text chain a continuation piece belongs to; 0 when no
// head reaches it.
int ChainHead(const Score& score, int stave, int piece)
{
    // Links lead only from a piece to the next one, so each step back searches the whole stave for
    // the object that links to the current one. In a chain 3 to 5 to 8, piece 8 finds 5, which is
    // itself a continuation, and then the head 3. The step limit ends the search in a looped
    // chain.
    const TStave& s = score.Stave(stave);
    const int count = ObjectCount(s);
    auto linkOf = [&s](int i) {
        const TScoreObject& o = s.objects[i];
        if (IsPageTextType(o.typ))
            return int(o.piece.link);
        return o.typ == otFulltext ? int(o.fulltext.flink) : 0;
    };
    int current = piece;
    for (int steps = 0; steps < MaxObjects; ++steps) {
        int before = 0;
        for (int i = 1; i <= count && before == 0; ++i)
            if (i != current && linkOf(i) == current)
                before = i;
        if (before == 0)
            return 0;
        if (!IsUnselectableText(s.objects[before]))
            return before;
        current = before;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Copy, move, delete

bool CopyBlock(Score& score, const EditSession& session, EditTransaction& edit, bool move, bool saveUndo, bool keepOffset)
{
    // Runs in a fixed order: check the room on every target stave, save undo, append the copies,
    // and for a move delete the originals last. After a refusal the score is unchanged and the
    // transaction cancelled.
    const std::vector<TSelectionEntry> entries = LiveSelection(score, session);
    const int first = session.BlockFirstStave, last = session.BlockLastStave;
    // Source staves keep their order: with a block starting on stave 3 and a target starting on 7,
    // stave 4 goes to 8.
    auto targetOf = [&session](int j) { return session.TargetFirstStave + (j - session.BlockFirstStave); };

    // A refused copy is no edit: it is refused before anything is saved.
    for (int j = first; j <= last; ++j) {
        const int t = targetOf(j);
        if (!StaveExists(score, j) || !StaveExists(score, t))
            continue;
        // A move needs the full room as well, even onto its own stave, because the originals are
        // deleted only after the copies are in.
        if (score.Stave(t).nobj + EntriesOnStave(entries, j) > MaxObjects) {
            edit.Cancel();
            ErrorBox(TooManyObjectsText);
            return false;
        }
    }

    if (saveUndo) {
        // A move changes source and target staves, so one span covering both is saved; a copy
        // changes only the target staves.
        if (move)
            edit.Save(UndoScope::Staves(std::min(session.BlockFirstStave, session.TargetFirstStave),
                                        std::max(session.BlockLastStave, session.TargetLastStave)));
        else
            edit.Save(UndoScope::Staves(session.TargetFirstStave, session.TargetLastStave));
    }

    const int dx = session.TargetTopLeft.x - session.BlockTopLeft.x;
    long long extra = 0;
    // Example: a drag of 130 down between staves that lie 100 apart gives extra 30. For the first
    // stave dy and extra then add up to the whole drag, so a free object lands where it was
    // dropped.
    if (keepOffset && StaveExists(score, session.TargetFirstStave) && StaveExists(score, session.BlockFirstStave))
        extra = (static_cast<long long>(session.TargetTopLeft.y) - session.BlockTopLeft.y)
                - (static_cast<long long>(score.Stave(session.TargetFirstStave).sy) - score.Stave(session.BlockFirstStave).sy);

    for (int j = first; j <= last; ++j) {
        const int t = targetOf(j);
        if (!StaveExists(score, j) || !StaveExists(score, t) || EntriesOnStave(entries, j) == 0)
            continue;
        // Both records are copied first: a block copied onto its own stave
        // reads its objects from the record as it was.
        auto source = std::make_unique<TStave>(score.Stave(j));
        auto target = std::make_unique<TStave>(score.Stave(t));
        CopyStaveBlock(*source, j, *target, entries, dx, static_cast<long long>(target->sy) - source->sy, extra);
        // Copies are only appended, so existing objects keep their numbers. The entries therefore
        // stay valid when this stave is also a source later in the loop, and for the deletions of
        // a move.
        score.Stave(t) = *target;
    }

    // All entries are deleted before the first refresh, since refreshing renumbers objects and
    // later entries would name the wrong ones.
    if (move) {
        for (const TSelectionEntry& e : entries)
            DeleteObject(score, e.stave, e.object);
        for (int j = first; j <= last; ++j)
            if (StaveExists(score, j))
                StaveRefresh(score, session, j);
    }
    edit.ChangedPage();
    return true;
}

bool CopyBlockDefault(Score& score, const EditSession& session, EditTransaction& edit, bool move)
{
    return CopyBlock(score, session, edit, move, true, true);
}

void DeleteBlock(Score& score, EditSession& session)
{
    // Opened with an empty scope because the overload called next saves the block's staves itself.
    EditTransaction edit(score, session, UndoScope::None());
    DeleteBlock(score, session, edit);
}

void DeleteBlock(Score& score, EditSession& session, EditTransaction& edit)
{
    edit.Save(UndoScope::Staves(session.BlockFirstStave, session.BlockLastStave));
    const std::vector<TSelectionEntry> entries = LiveSelection(score, session);

    const bool hasBarline = std::any_of(entries.begin(), entries.end(), [&score](const TSelectionEntry& e) {
        return score.Stave(e.stave).objects[e.object].typ == otBarline;
    });
    // The question appears only when a bar line is selected; any answer but yes keeps the bar
    // lines and deletes the rest.
    const bool keepBarlines =
        hasBarline && AskQuestion("Confirm", DeleteBarlinesQuestion, QuestionButtons::YesNo, mrYes) != mrYes;

    for (const TSelectionEntry& e : entries) {
        if (keepBarlines && score.Stave(e.stave).objects[e.object].typ == otBarline)
            continue;
        DeleteObject(score, e.stave, e.object);
        // blockMark serves as a note for the loop below: 0 means that the stave still has to be
        // refreshed.
        score.Stave(e.stave).blockMark = 0;
    }
    for (int s = session.BlockFirstStave; s <= session.BlockLastStave; ++s)
        TakeLastNoteFromWhatIsLeft(score, s);
    for (const TSelectionEntry& e : entries) {
        TStave& s = score.Stave(e.stave);
        // The first entry of a stave refreshes it and sets the mark, so further entries on that
        // stave pass by. Only the stave number is used here, as the object numbers stop being
        // valid with the refresh.
        if (!s.blockMark) {
            StaveRefresh(score, session, e.stave);
            s.blockMark = 1;
        }
    }
    // Packing renumbered the staves' objects: the entries name nothing now.
    session.SelectionCount = 0;
    edit.ChangedPage();
}

// ---------------------------------------------------------------------------
// Aligning

int ObjectAlignX(Score& score, int stave, int object)
{
    // A kind can supply its own reference point through alignX; without one the object's x serves.
    // A missing object gives 0, which cannot be told from a real position 0.
    const TScoreObject* o = ObjectPtr(score, stave, object);
    if (!o)
        return 0;
    const auto alignX = ObjectKind(o->typ).alignX;
    return alignX ? alignX(score, stave, object, *o) : o->x;
}

int ObjectAlignY(Score& score, int stave, int object)
{
    const TScoreObject* o = ObjectPtr(score, stave, object);
    if (!o)
        return 0;
    const auto alignY = ObjectKind(o->typ).alignY;
    return alignY ? alignY(score, stave, object, *o) : o->y;
}

// Lines objects up on their average or on the anchor object, along x when vertical is set and
// along y otherwise. A false result means that nothing was moved.
bool AlignObjectsInBox(Score& score, const EditSession& session, bool vertical, bool toAverage)
{
    const std::vector<TSelectionEntry> entries = LiveSelection(score, session);
    auto reference = [&score, vertical](const TSelectionEntry& e) {
        return vertical ? ObjectAlignX(score, e.stave, e.object) : ObjectAlignY(score, e.stave, e.object);
    };

    std::vector<bool> takesPart(entries.size(), false);
    long long sum = 0;
    int count = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        takesPart[k] = TakesPartInAlignment(score, entries, entries[k], vertical);
        if (takesPart[k]) {
            sum += reference(entries[k]);
            ++count;
        }
    }

    long long target = 0;
    if (toAverage) {
        if (count < 2) {
            WarningBox(TooFewToAlignText);
            return false;
        }
        // References 10, 20 and 45 give the target 25, and so the shifts 15, 5 and -20.
        target = RoundHalfEven(double(sum) / count);
    } else {
        // The anchor need not be among the entries, and a single object is enough here, unlike for
        // the average.
        if (!ObjectPtr(score, session.AnchorStave, session.AnchorObject))
            return false;
        target = reference({session.AnchorStave, session.AnchorObject});
    }

    // Shifts are worked out before anything moves, so that every reference
    // is read from the objects as they were.
    std::vector<long long> shift(entries.size(), 0);
    // A shift is stored instead of the target because the reference point may differ from x. An
    // object at x 100 with its reference at 103 and a target of 110 moves by 7 to 107, not to 110.
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (takesPart[k])
            shift[k] = target - reference(entries[k]);

    for (std::size_t k = 0; k < entries.size(); ++k) {
        TScoreObject& o = score.Stave(entries[k].stave).objects[entries[k].object];
        if (!takesPart[k])
            continue;
        if (vertical)
            o.x = ClampX(o.x + shift[k]);
        else
            o.y = ClampY(o.y + shift[k]);
    }

    // Continuation pieces of a chained text keep their place beside their
    // head: they follow the head's move along x.
    if (vertical) {
        // A piece moves only when its head is selected on the same stave and took part; otherwise
        // it stays where it is. The pieces had no shift in the loop above, so none is moved twice.
        for (const TSelectionEntry& e : entries) {
            TScoreObject& piece = score.Stave(e.stave).objects[e.object];
            if (!IsUnselectableText(piece) || !ObjectKind(piece.typ).staveText)
                continue;
            const int head = ChainHead(score, e.stave, e.object);
            for (std::size_t k = 0; k < entries.size(); ++k)
                if (takesPart[k] && entries[k].stave == e.stave && entries[k].object == head)
                    piece.x = ClampX(piece.x + shift[k]);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Small tests and walks

bool IsNonRestNote(const TScoreObject& object)
{
    return object.typ == otNote && !object.note.rest;
}

bool IsFullBarRest(const Score& score, const TNoteData& note)
{
    // A dotted rest of the same value does not count.
    return note.rest && note.d == score.ScoreSettings.fullbarrest && note.dots == 0;
}

bool IsImmobileText(const TScoreObject& object)
{
    // Each text type keeps its attributes in a field of its own. tfImmobile is a bit number, not a
    // mask, hence the shift.
    if (object.typ == otPageText)
        return (object.piece.tatt >> tfImmobile) & 1;
    if (object.typ == otFulltext)
        return (object.fulltext.fatt >> tfImmobile) & 1;
    return false;
}

// Moves stave and object in place along the beam-on links to the last note reached. They stay
// unchanged when the start is not a non-rest note or has no link. A note on stave 2 with b_rt 8
// and bodn set leads to object 8 on stave 3.
void FollowBeamForward(const Score& score, int& stave, int& object)
{
    // Bounded: a damaged file can link a beam group into a loop.
    for (int steps = 0; steps < MaxStaves * 2; ++steps) {
        const TScoreObject* o = ObjectPtr(score, stave, object);
        if (!o || !IsNonRestNote(*o) || o->note.b_rt == 0)
            return;
        const int next = o->note.b_rt;
        int nextStave = stave;
        if (o->note.boup)
            nextStave = stave - 1;
        else if (o->note.bodn)
            nextStave = stave + 1;
        // The partner is checked before the references are written, so a broken link leaves the
        // caller on the last note that exists.
        if (!ObjectPtr(score, nextStave, next))
            return;
        stave = nextStave;
        object = next;
    }
}

void ShowScoreScrollBars(const FrameSettings& settings, bool centre)
{
    // Nothing reaches the view until the settings say that the score window exists.
    if (!settings.ScoreWindowExists)
        return;
    CurrentBlockView().ShowScrollBars(settings.ScrollBarsOn, centre);
}
