#include "layout/system_adding.h"

#include "layout/bar_numbers.h"
#include "layout/stave_starts.h"
#include "layout/vertical_queries.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/messages.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/stave_moves.h"
#include "model/stave_scans.h"
#include "model/symbols.h"
#include "model/tidy.h"
#include "model/systems.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* NoStavesLeftText = "Not enough staves available to complete this operation.";
constexpr const char* NewPageQuestion = "No room on this page for another system of this size.\n\nStart new page?";
constexpr const char* TooFewSystemsText =
    "There are not enough systems on this page to perform a respace.\nYou must have at least 3 systems.\n"
    "Operation cancelled.";

// Where a new system starts on a new page, and the left end of its staves.
constexpr int PageTopY = 63;
constexpr int NewLeftEnd = 25;
// A kept clef stands at 45; a kept key signature between 25 and 85 (75 when
// the last system gives no place for it), and never into the kept clef.
constexpr int KeptClefX = 45;
constexpr int KeptKeyLow = 25;
constexpr int KeptKeyHigh = 85;
constexpr int KeptKeyDefault = 75;
constexpr int OpeningKeyReach = 60;

// The line start the new stave keeps of old stave v: its last clef and its
// last key signature, the key placed where v's opening key stood.
struct KeptStart {
    const TScoreObject* clef = nullptr;
    const TScoreObject* key = nullptr;
    int keyX = KeptKeyDefault;
};

KeptStart KeptStartOf(const TStave& v)
{
    KeptStart kept;
    int openingX = 0;
    bool opening = false;
    for (int i = 1; i <= ObjectCount(v); ++i) {
        const TScoreObject& o = v.objects[i];
        if (o.typ == otClef)
            kept.clef = &o;
        if (o.typ == otKeysig) {
            kept.key = &o;
            if (o.x - v.minx < OpeningKeyReach) {
                openingX = o.x;
                opening = true;
            }
        }
    }
    if (opening) {
        const int x = NewLeftEnd + (openingX - v.minx);
        if (x >= KeptKeyLow && x <= KeptKeyHigh)
            kept.keyX = x;
    }
    return kept;
}

TScoreObject* AppendKept(TStave& stave, const TScoreObject& object, int x)
{
    TScoreObject* o = AppendObject(stave, object, AddLimit);
    if (o) {
        o->x = std::int16_t(x);
        o->y = stave.sy;
    }
    return o;
}

// The new stave from old stave v: the header and line start of v, moved down
// by dy (the new page's top when newPage), and v's replicated objects.
void BuildCopy(const Score& score, const TStave& v, TStave& copy, std::int32_t dy, bool newPage, int right)
{
    KeptStart kept = KeptStartOf(v);
    // The opening key may have stood close after a clef placed further
    // right than the kept one, or left of it: on the new line it starts
    // where a line start built afresh puts it, when that is further right.
    if (kept.clef && kept.key) {
        TClefData clef = kept.clef->clef;
        clef.csize = 0;
        kept.keyX = std::max(kept.keyX, StartKeyX(KeptClefX, ClefCode(clef), kept.key->keysig.ks,
                                                  score.ScoreSettings.neaten1));
    }
    copy = v;
    if (newPage)
        ++copy.pagen;
    copy.sy += dy;
    copy.minx = NewLeftEnd;
    copy.maxx = std::int16_t(right);
    copy.pagebreak = 0;
    copy.invisible = 0;
    copy.lastNote = 0;
    copy.nobj = 0;
    if (kept.clef)
        if (TScoreObject* clef = AppendKept(copy, *kept.clef, KeptClefX))
            clef->clef.csize = 0;
    if (kept.key)
        AppendKept(copy, *kept.key, kept.keyX);
    RecalcStaveExtents(score, copy);
    for (int i = 1; i <= ObjectCount(v); ++i) {
        const TScoreObject& o = v.objects[i];
        if (!o.has(oaReplicate) || o.typ == otClef || o.typ == otKeysig)
            continue;
        TScoreObject* added = AppendObject(copy, o, AddLimit);
        if (!added)
            break;
        MoveObjectBy(*added, dy);
    }
}

} // namespace

AddedSystem AddSystem(Score& score, EditSession& session, const XToTimeQuery& times)
{
    AddedSystem added;
    if (score.NStaves < 1)
        return added;
    const StaveRange last = GetStaveGroup(score, score.NStaves);
    RecalcStaveExtents(score, score.Stave(last.last));
    const int count = last.last - last.first + 1;
    if (score.NStaves + count > MaxStaves) {
        ErrorBox(NoStavesLeftText);
        return added;
    }

    const TStave& firstOld = score.Stave(last.first);
    const TStave& lastOld = score.Stave(last.last);
    const int height = lastOld.sy + 6 * StaveGapTable[0] - firstOld.sy;
    bool newPage = lastOld.pagebreak != 0;
    if (!newPage && session.Window().PageImageHeight() < lastOld.maxy + height + 30) {
        if (AskQuestion("Confirm", NewPageQuestion, QuestionButtons::YesNo, mrYes) != mrYes)
            return added;
        newPage = true;
    }

    EditTransaction edit(score, session, UndoScope::Insert(score.NStaves, count));
    added.musicX = SystemMusicStartX(score, last.first);
    const int textRight = ReplicatedTextRightEdge(score, last.first);

    const std::uint16_t page = lastOld.pagen;
    std::int32_t low = lastOld.maxy;
    for (int n = 1; n <= score.NStaves; ++n)
        if (score.Stave(n).pagen == page || score.Stave(n).pagen == 0) {
            const std::int32_t maxy = score.Stave(n).maxy;   // a copy: std::max takes references, the record is packed
            low = std::max(low, maxy);
        }
    const std::int32_t dy = newPage ? PageTopY - firstOld.sy : low + 2 * StaveGapTable[0] - firstOld.sy + 30;
    const int right = session.Window().PageImageWidth() - 5;

    const int oldCount = score.NStaves;
    for (int v = last.first; v <= last.last; ++v)
        BuildCopy(score, score.Stave(v), AllocateStave(score, v + count), dy, newPage, right);
    score.NStaves = std::uint16_t(oldCount + count);
    added.first = oldCount + 1;

    // Texts repeated on every system (instrument names) push the new lines'
    // left end right of them.
    if (textRight + 10 > NewLeftEnd) {
        const int left = textRight + 10;
        for (int n = added.first; n <= score.NStaves; ++n)
            SetStaveLeftEnd(score.Stave(n), left);
    }

    edit.Changed(added.first, score.NStaves);
    edit.AtCommit([&score, &session, &times] { RenumberAllBars(score, session, times); });
    added.newPage = newPage;
    // The caret goes where the music of the last system starts, when that
    // lies on the new staves: a note typed left of their start would be
    // dropped when the stave is packed.
    const TStave& head = score.Stave(added.first);
    if (added.musicX <= head.minx || added.musicX >= head.maxx)
        added.musicX = TypingStartX(score, added.first);
    // The page shown becomes the new system's: a new page, or a later page
    // when the caret stood on an earlier one. The whole page is drawn then.
    const std::uint16_t shownPage = session.CurrentPage();
    session.Window().SetCurrentStave(added.first, false);
    session.InsertX = added.musicX;
    UpdatePageCount(score, session);
    session.SetCurrentPage(score.Stave(added.first).pagen);
    if (newPage || session.CurrentPage() != shownPage)
        edit.ChangedPage();
    score.ScoreSettings.savedText = true;
    return added;
}

bool RespaceSystems(Score& score, EditSession& session, std::uint16_t page, bool equalTops)
{
    const int first = firststaveonpage(score, page);
    const int last = laststaveonpage(score, page);
    if (first < 1 || last > score.NStaves || first > last) {
        WarningBox(TooFewSystemsText);
        return false;
    }
    const int c = SystemNumberOfStave(score, first);
    const int n = SystemNumberOfStave(score, last);
    if (n - c < 2) {
        WarningBox(TooFewSystemsText);
        return false;
    }

    EditTransaction edit(score, session, UndoScope::Staves(first + 1, last - 1));
    std::vector<StaveRange> systems;
    for (int s = first; s <= last;) {
        const StaveRange system = GetStaveGroup(score, s);
        systems.push_back(system);
        s = system.last + 1;
    }
    auto moveSystem = [&score](const StaveRange& system, std::int32_t dy) {
        for (int s = system.first; s <= system.last; ++s)
            MoveStaveBy(score, s, dy);
    };

    const int steps = int(systems.size()) - 1;
    if (equalTops) {
        const std::int32_t top = score.Stave(systems.front().first).sy;
        const std::int32_t step = (score.Stave(systems.back().first).sy - top) / steps;
        for (int k = 1; k < steps; ++k)
            moveSystem(systems[std::size_t(k)], top + k * step - score.Stave(systems[std::size_t(k)].first).sy);
    } else {
        long long total = 0;
        for (int k = 1; k <= steps; ++k)
            total += score.Stave(systems[std::size_t(k)].first).miny - score.Stave(systems[std::size_t(k - 1)].last).maxy;
        const std::int32_t gap = std::int32_t(total / steps);
        for (int k = 1; k < steps; ++k) {
            const TStave& head = score.Stave(systems[std::size_t(k)].first);
            const std::int32_t wanted =
                score.Stave(systems[std::size_t(k - 1)].last).maxy + gap + (head.sy - head.miny);
            moveSystem(systems[std::size_t(k)], wanted - head.sy);
        }
    }
    edit.ChangedPage();
    return true;
}
