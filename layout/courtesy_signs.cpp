/*
 * Warns at the end of a system when the next one starts with another clef, key or time signature.
 * CheckSystemChanges drives it: it looks for the first change of each kind, may ask the user, then
 * runs one pass each for clefs, keys and times. Staves are compared with those at the same
 * position in the next system. Each Add function squeezes the whole system to make room, appends
 * signs only on the staves that change and packs the system. The key pass must come before the
 * time pass, which places its signs by the bar line position the key pass hands on.
 */
#include "layout/courtesy_signs.h"

#include "layout/justify.h"
#include "layout/reflow_edits.h"
#include "layout/squeeze.h"
#include "layout/system_tidy.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/packing.h"
#include "model/signature_widths.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr int TextClefChange = 2007;   // ... the key signature (2008), the time signature (2009)
constexpr int TextFixFirst = 2010;

// Only the low byte, the kind of clef, is compared, so a clef that differs just in size is no
// change.
int LastClefKind(const Score& score, int n) { return int(GetStaveLastClef(score, n) & 0xFF); }
int FirstClefKind(const Score& score, int n) { return int(GetStaveClef(score, n) & 0xFF); }
// The time signature a stave restates at its start; 0 (none) when it does not.
std::uint32_t StartTimeSig(const Score& score, int n) { return StaveTimeSig(score, n, 0, 0); }

// The staves of g's system paired with those of h's system, position by
// position, while both exist.
struct SystemPairs {
    StaveRange system;
    int offset = 0;   // h's stave = g's stave + offset
};
SystemPairs PairsOf(const Score& score, int g, int h)
{
    SystemPairs pairs;
    pairs.system = GetStaveGroup(score, g);
    // With g's system on staves 1..4 and h's on 5..8 the offset is 4, and stave 2 is paired with
    // stave 6.
    pairs.offset = GetStaveGroup(score, h).first - pairs.system.first;
    return pairs;
}
template <typename Test> bool AllPairs(const Score& score, int g, int h, Test same)
{
    // A stave that does not exist counts as the same, so the last system never asks for a warning.
    if (!StaveExists(score, g) || !StaveExists(score, h))
        return true;
    const SystemPairs pairs = PairsOf(score, g, h);
    for (int i = pairs.system.first; i <= pairs.system.last; ++i) {
        const int j = i + pairs.offset;
        if (StaveExists(score, j) && !same(i, j))
            return false;
    }
    return true;
}

// Appends a blank object of the type at x, on the stave's y; nullptr when
// the stave holds 250 objects.
TScoreObject* AppendSign(Score& score, int n, TObjectType type, int x)
{
    TStave& st = score.Stave(n);
    TScoreObject* o = AppendObject(st, AddLimit);
    if (!o)
        return nullptr;
    o->typ = type;
    // x is stored in 16 bits; clamping keeps a far position at the limit where a plain cast could
    // wrap it to the other side.
    o->x = std::int16_t(std::clamp(x, INT16_MIN + 0, INT16_MAX + 0));
    o->y = st.sy;
    return o;
}

// Packs the staves without a new sign as well, because the squeeze covers the whole system.
void PackSystem(Score& score, const EditSession& session, const StaveRange& system)
{
    for (int n = system.first; n <= system.last; ++n)
        PackStave(score, session, n, true);
}

} // namespace

bool ClefChanges(const Score& score, int p, int k) { return LastClefKind(score, p) != FirstClefKind(score, k); }
bool KeyChanges(const Score& score, int p, int k) { return StaveKeySig(score, p) != StaveStartKey(score, k); }
bool TimeChanges(const Score& score, int p, int k, int size)
{
    // size is the number of staves in a system, the step that leads back to the same stave one
    // system earlier.
    return !TimeSigsCompatible(FindTimeSigBack(score, p, size), StartTimeSig(score, k));
}

bool AskingSystemChangeQuestion::FixFirst(const std::string& text)
{
    // Any answer other than Yes counts as a refusal.
    return AskQuestion("Confirm", text, QuestionButtons::YesNo, mrYes) == mrYes;
}

bool SameClefsAcross(const Score& score, int g, int h)
{
    return AllPairs(score, g, h, [&score](int i, int j) { return !ClefChanges(score, i, j); });
}

bool SameKeysAcross(const Score& score, int g, int h)
{
    return AllPairs(score, g, h, [&score](int i, int j) { return !KeyChanges(score, i, j); });
}

bool SameTimesAcross(const Score& score, int g, int h)
{
    const int size = StavesInSystem(score, g);
    return AllPairs(score, g, h, [&score, size](int i, int j) {
        // A stave that restates no time is taken as 4/4 here. AddCourtesyTimeSigs tests each stave
        // again with TimeChanges, so passing this test does not by itself bring a sign.
        return SameTimeSigOrKind(FindTimeSigBack(score, i, size), StaveTimeSig(score, j, 4, 4));
    });
}

void AddCourtesyClefs(Score& score, const EditSession& session, int g, int h)
{
    if (!StaveExists(score, g) || !StaveExists(score, h))
        return;
    const SystemPairs pairs = PairsOf(score, g, h);
    const StaveRange system = pairs.system;
    int b = LastBarlineX(score, system.first);
    // Without a bar line the right edge of the top stave serves instead.
    if (b == 0)
        b = score.Stave(system.first).maxx;
    // With b at 500 the limits are 498 and 484, and the clef at 490 falls into the gap, in front
    // of the bar line.
    SqueezeStaves(score, system.first, system.last, b - 2, b - 16);
    for (int i = system.first; i <= system.last; ++i) {
        const int j = i + pairs.offset;
        if (!StaveExists(score, j) || !ClefChanges(score, i, j))
            continue;
        if (TScoreObject* o = AppendSign(score, i, otClef, b - 10)) {
            // Replaces the second byte and keeps the rest: 0x0203 becomes 0x0103. The bytes are
            // then unpacked lowest first.
            const std::uint32_t clef = (GetStaveClef(score, j) & 0xFFFF00FFu) | 0x100u;   // the small size
            o->clef = TClefData{std::uint8_t(clef), std::uint8_t(clef >> 8), std::uint8_t(clef >> 16),
                                std::uint8_t(clef >> 24)};
            o->sy = ClefCode(clef);
        }
    }
    PackSystem(score, session, system);
}

void AddCourtesyKeys(Score& score, const EditSession& session, int g, int h, int& x)
{
    // Set before any return: 0 tells the caller that no key was placed, and the time pass then
    // goes by the right edge.
    x = 0;
    if (!StaveExists(score, g) || !StaveExists(score, h))
        return;
    const SystemPairs pairs = PairsOf(score, g, h);
    const StaveRange system = pairs.system;
    int w = 0;
    bool change = false;
    for (int i = system.first; i <= system.last; ++i) {
        const int j = i + pairs.offset;
        if (!StaveExists(score, j) || !KeyChanges(score, i, j))
            continue;
        change = true;
        const StartKey start = FindStartKey(score, j);
        const std::uint32_t packed = start.index ? PackedKey(score.Stave(j).objects[start.index].keysig) : 0;
        // The widest change sets the room for the whole system, so that all its keys start at the
        // same x. A next stave without a key object counts as packed key 0.
        w = std::max(w, KeyChangeWidth(StaveKeySig(score, i), packed));
    }
    if (!change)
        return;
    const int bar = LastBarlineIndex(score, system.first);
    // Unlike a clef, a key needs a bar line to follow, so a system without one gets no key
    // warning.
    if (bar == 0)
        return;
    TScoreObject& line = score.Stave(system.first).objects[bar];
    int margin = 10;
    // A normal bar line turns double before the change of key and gets 4 pixels more room; other
    // kinds keep their type.
    if (line.barline.btyp == blNormal) {
        line.barline.btyp = blDouble;
        margin = 14;
    }
    // Copied before the squeeze, which can move the bar line; the key's place and the x handed
    // back both count from the old position. With barX 500, w 30 and margin 10 the limits are 501
    // and 460, and the key goes to 475.
    const int barX = line.x;
    SqueezeStaves(score, system.first, system.last, barX + 1, barX - w - margin);
    for (int i = system.first; i <= system.last; ++i) {
        const int j = i + pairs.offset;
        if (!StaveExists(score, j) || !KeyChanges(score, i, j))
            continue;
        if (TScoreObject* o = AppendSign(score, i, otKeysig, barX - w + 5)) {
            o->sy = NoSymbol;
            o->keysig.ks = std::int8_t(StaveStartKey(score, j));
            o->keysig.nat = 0;
            o->keysig.third = 1;
        }
    }
    PackSystem(score, session, system);
    x = barX;
}

void AddCourtesyTimeSigs(Score& score, const EditSession& session, int s, int, int w)
{
    if (!StaveExists(score, s))
        return;
    const StaveRange system = GetStaveGroup(score, s);
    const int size = system.last - system.first + 1;
    // 0 means that no key was placed in this system.
    if (w == 0)
        w = score.Stave(s).maxx;
    std::vector<int> changed;
    int tw = 0;
    for (int i = system.first; i <= system.last; ++i) {
        // The partner stave is found by this system's own size, so the next system is taken to
        // have as many staves.
        const int j = i + size;
        if (!StaveExists(score, j) || !TimeChanges(score, i, j, size))
            continue;
        changed.push_back(i);
        tw = std::max(tw, TimeSigWidth(StartTimeSig(score, j)));
    }
    // Leaves before the squeeze, so a system without a change of time keeps its spacing.
    if (changed.empty())
        return;
    // With w 500 and tw 12 the limits are 501 and 473, and the sign stands at 490.
    SqueezeStaves(score, system.first, system.last, w + 1, w - tw - 15);
    for (int i : changed) {
        const std::uint32_t time = StartTimeSig(score, i + size);
        if (TScoreObject* o = AppendSign(score, i, otTimesig, w - 10)) {
            o->sy = NoSymbol;
            o->timesig = TTimesigData{std::uint8_t(TimeSigTop(time)), std::uint8_t(TimeSigBot(time)),
                                      std::uint8_t(time >> 16), std::uint8_t(time >> 24)};
        }
    }
    PackSystem(score, session, system);
}

TSystemChangeResult CheckSystemChanges(Score& score, const EditSession& session, EditTransaction& edit, int first, int last, bool ask,
                                       SystemChangeQuestion& question)
{
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    if (first > last || !StaveExists(score, first))
        return scNoChange;
    bool inserted = false;
    for (int n = first; n <= last; ++n)
        inserted = InsertKeySignature(score, session, n) || inserted;
    // Reported before the question is put, so inserted key signatures stay and are recorded even
    // when the user declines the signs.
    if (inserted)
        edit.Changed(first, last);

    // Taken from the first system and used as the step for the whole range.
    const int size = StavesInSystem(score, first);
    const int end = SystemBottomOf(score, last);
    // The time in force on each stave (FindTimeSigBack), found from the one
    // a system before, so that a long score is walked once and not once a
    // stave.
    std::vector<std::uint32_t> timeInForce(std::size_t(std::max(end, 0)) + 1, 0);
    for (int n = 1; n <= end; ++n) {
        const std::uint32_t own = StaveTimeSigBefore(score, n, 0, 0, MaxInt);
        // Staves must be filled in rising order. With size 2, stave 5 without a time of its own
        // takes that of stave 3, which may itself come from stave 1.
        timeInForce[std::size_t(n)] =
            size >= 1 && TimeSigTop(own) == 0 && n - size >= 1 ? timeInForce[std::size_t(n - size)] : own;
    }
    int clefAt = 0, keyAt = 0, timeAt = 0;
    // Starts one system down, so that each stave has a partner above it. Only the first change of
    // each kind is kept, for the message; the passes below look at every system again.
    for (int k = SystemBottomOf(score, first) + 1; k <= end; ++k) {
        const int p = k - size;
        if (!StaveExists(score, k) || !StaveExists(score, p))
            continue;
        if (!clefAt && ClefChanges(score, p, k))
            clefAt = k;
        if (!keyAt && KeyChanges(score, p, k))
            keyAt = k;
        if (!timeAt && !TimeSigsCompatible(timeInForce[std::size_t(p)], StartTimeSig(score, k)))
            timeAt = k;
    }

    std::string text;
    int firstFound = 0;
    // The order must match the message numbers, which are counted on from TextClefChange.
    const int found[3] = {clefAt, keyAt, timeAt};
    for (int kind = 0; kind < 3; ++kind) {
        const int k = found[kind];
        if (!k)
            continue;
        text += StringPrintf(LoadStr(TextClefChange + kind).c_str(), k - size, k);
        firstFound = firstFound ? std::min(firstFound, k) : k;
    }
    // This result speaks of the signs alone; key signatures may have been inserted above.
    if (!firstFound)
        return scNoChange;
    if (ask && !question.FixFirst(text + LoadStr(TextFixFirst)))
        return scDeclined;

    // Each system from first to the one before last's is compared with the
    // next, and warned where they differ.
    std::map<int, int> keyBarX;   // system top -> x of the bar line its key follows
    for (int g = first; g <= last - size; ++g) {
        if (clefAt && IsSystemTop(score, g) && !SameClefsAcross(score, g, g + size))
            AddCourtesyClefs(score, session, g, g + size);
    }
    for (int g = first; g <= last - size; ++g) {
        // keyBarX[g] creates the entry as 0 and the call fills it in, so a system whose key could
        // not be placed still reads as 0 in the time pass.
        if (keyAt && IsSystemTop(score, g) && !SameKeysAcross(score, g, g + size))
            AddCourtesyKeys(score, session, g, g + size, keyBarX[g]);
    }
    for (int g = first; g <= last - size; ++g) {
        if (timeAt && IsSystemTop(score, g) && !SameTimesAcross(score, g, g + size)) {
            const auto key = keyBarX.find(g);
            AddCourtesyTimeSigs(score, session, g, g + size, key == keyBarX.end() ? 0 : key->second);
        }
    }
    // Covers the signs just added, over the whole range asked for and not only the systems that
    // changed.
    edit.Changed(first, last);
    return scFixed;
}
