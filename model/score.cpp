/*
 * Creates, copies and frees the stave records of a score, and puts a score or an editing session
 * back to its start. Stave records are handled as raw bytes: InitStave clears a whole one, while
 * the two lighter routes leave unused object slots unset. ResetScore frees the staves before it
 * clears the score-wide records. The gap functions at the end turn a stave's size code into
 * pixels.
 */
#include "model/score.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <cstring>
#include <type_traits>

void InitStave(TStave& stave)
{
    // Zeroed once; each empty slot then needs only what ClearObject sets
    // apart from zero.
    std::memset(static_cast<void*>(&stave), 0, sizeof stave);
    // Slot 0 and any slot above AddLimit keep plain zeros; only the slots in this range get the
    // blank symbol and type.
    for (int i = 1; i <= AddLimit; ++i) {
        stave.objects[i].sy = NoSymbol;
        stave.objects[i].typ = otNothing;
    }
}

std::unique_ptr<TStave> NewUnclearedStave()
{
    std::unique_ptr<TStave> stave(new TStave);   // not value-initialised
    auto* bytes = reinterpret_cast<unsigned char*>(stave.get());
    // Slot 0 of the array is cleared with the fields ahead of it; tail is the first byte after the
    // array.
    constexpr std::size_t slotOne = offsetof(TStave, objects) + sizeof(TScoreObject);
    constexpr std::size_t tail = offsetof(TStave, objects) + sizeof(TStave::objects);
    std::memset(bytes, 0, slotOne);
    std::memset(bytes + tail, 0, sizeof(TStave) - tail);
    return stave;
}

void CopyUsedSlots(const TStave& from, TStave& to)
{
    const auto* source = reinterpret_cast<const unsigned char*>(&from);
    auto* target = reinterpret_cast<unsigned char*>(&to);
    // The clamp keeps a count above MaxObjects from running past the array, and 1 is added for
    // slot 0: nobj 3 copies four slots, 0 to 3.
    const std::size_t used = offsetof(TStave, objects) + (std::size_t(std::min<int>(from.nobj, MaxObjects)) + 1) * sizeof(TScoreObject);
    constexpr std::size_t tail = offsetof(TStave, objects) + sizeof(TStave::objects);
    std::memcpy(target, source, used);
    std::memcpy(target + tail, source + tail, sizeof(TStave) - tail);
}

std::unique_ptr<TStave> CopyOfUsedSlots(const TStave& stave)
{
    std::unique_ptr<TStave> copy(new TStave);   // not value-initialised
    CopyUsedSlots(stave, *copy);
    return copy;
}

TStave& AllocateStave(Score& score, int n)
{
    // A record already in the slot is reused, so references to it stay valid but its contents are
    // lost. NStaves is left to the caller.
    if (!score.Staves[n])
        score.Staves[n].reset(new TStave);   // not value-initialised: InitStave clears it all
    InitStave(*score.Staves[n]);
    return *score.Staves[n];
}

int HighestAllocatedStave(const Score& score)
{
    // From the top, a whole group of empty slots at a time (the library's
    // wide compare), then slot by slot within the group that holds one.
    constexpr int Group = 512;
    static const unsigned char emptyGroup[Group * sizeof(std::unique_ptr<TStave>)] = {};
    int end = MaxStaves + 1;
    // Relies on an empty slot being all zero bytes. A group that differs ends the loop, so the
    // scan below looks at no more than 512 slots.
    while (end >= Group
           && std::memcmp(static_cast<const void*>(&score.Staves[end - Group]), emptyGroup, sizeof emptyGroup) == 0)
        end -= Group;
    for (int s = end - 1; s >= 0; --s)
        if (score.Staves[s])
            return s;
    return -1;
}

void FreeAllStaves(Score& score)
{
    // Most of the slots are empty: they are compared a whole group at a
    // time with a group of empty ones (the library's wide compare), and only
    // read, not written.
    auto& staves = score.Staves;
    static_assert(sizeof(staves[0]) == sizeof(TStave*), "a stave slot is one pointer, null when empty");
    constexpr std::size_t Slots = std::extent_v<decltype(Score::Staves)>;
    constexpr std::size_t Group = 512;
    static const unsigned char emptyGroup[Group * sizeof(staves[0])] = {};
    auto freeGroup = [&staves](std::size_t first, std::size_t end) {
        for (std::size_t s = first; s < end; ++s)
            staves[s].reset();
    };
    std::size_t first = 0;
    for (; first + Group <= Slots; first += Group)
        if (std::memcmp(static_cast<const void*>(&staves[first]), emptyGroup, sizeof emptyGroup) != 0)
            freeGroup(first, first + Group);
    // The slots left after the last full group, fewer than 512, are freed one by one.
    freeGroup(first, Slots);
    score.NStaves = 0;
}

std::array<TFont, FontTableSize> StartingFontTable()
{
    std::array<TFont, FontTableSize> fonts{};
    fonts[1] = TFont{"Courier New", StandardFontSize, fsBold, 1};
    return fonts;
}

void ResetScore(Score& score)
{
    FreeAllStaves(score);
    score.PageCount = 0;
    score.ScoreSettings = TScoreSettings{};
    score.PageLayout = TPageRecord{};
    score.StaveSize = 0;
    score.natks = 0;
    score.FontsInUse.clear();
    score.FontRemap.fill(0);
    score.ScoreFileName.clear();
    score.ScoreFileSeen = {};
    score.SystemList.clear();
    score.JustifyRecords.clear();
}

void CountPages(Score& score)
{
    // An empty last slot counts as no pages instead of being dereferenced.
    score.PageCount = score.NStaves > 0 && score.Staves[score.NStaves] ? score.Stave(score.NStaves).pagen : 0;
}

void EditSession::SetCurrentPage(std::uint16_t page)
{
    // Stored before the call, so that the window finds the new page in PagesChanged.
    currentPage_ = page;
    window_->PagesChanged();
}

void ResetSession(EditSession& session)
{
    session.CurStave = 0;
    session.Selection.clear();
    session.SelectionCount = 0;
    ClearObject(session.PendingObject);
    session.ObjectPending = false;
    // Stave 0 is the page-level stave, so no focus is -1.
    session.FocusStave = -1;
    session.FocusObject = -1;
    session.EditMode = emNone;
    session.PrevEditMode = emNone;
    session.InsertX = 0;
    session.RigidColumns.clear();
}

std::uint8_t StaveGap(const Score& score, int n)
{
    if (n == 0 || !score.Staves[n])
        return StaveGapTable[0];
    std::uint8_t size = score.Staves[n]->size;
    // A size code above 2 is read as 0: codes 0, 1, 2 and 7 give gaps 8, 5, 5 and 8.
    return StaveGapTable[size < 3 ? size : 0];
}

std::uint8_t HalfStaveGap(const Score& score, int n)
{
    // Whole-number division: a gap of 5 gives 2.
    return StaveGap(score, n) / 2;
}

std::uint8_t DoubleStaveGap(const Score& score, int n)
{
    return std::uint8_t(2 * StaveGap(score, n));
}

std::uint8_t StaveSizeMetric(const Score& score, int n)
{
    // Unlike StaveGap, n = 0 looks at the page-level stave's own size.
    std::uint8_t size = score.Staves[n] ? score.Staves[n]->size : 0;
    return StaveMarginTable[size < 3 ? size : 0];
}
