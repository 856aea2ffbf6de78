/*
 * Lays out, marks, cleans and measures the signs that open a line, and closes a line with a
 * courtesy key signature. AddStaveStart places clef, key and time signature left to right, each
 * from the end of the one before, and then asks StaveStartAreaEnd how far the opening reaches. The
 * walks that look for the opening go in list order from index 1, while OpeningKeyAt goes by x.
 * Removal only turns an object into otNothing, so indexes hold until the stave is packed.
 * AddCourtesyKeySigs adds the signs of a whole system before it justifies that system.
 */
#include "layout/stave_starts.h"

#include "layout/justify.h"
#include "layout/neaten.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/signature_widths.h"
#include "model/symbols.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr std::uint8_t SymFlat = 44;
constexpr std::uint8_t SymSharp = 46;
constexpr std::uint8_t SymTimesig = 12;

// A cleared object of the type at the stave's y, appended; nullptr when the
// stave is full.
TScoreObject* AppendOnStave(TStave& stave, TObjectType type, int x)
{
    TScoreObject* o = AppendObject(stave, AddLimit);
    if (o) {
        o->typ = type;
        o->x = std::int16_t(x);
        o->y = stave.sy;
    }
    return o;
}

int LeftMetric(std::uint8_t code) { return LayoutSymbolMetrics(code).left; }
int RightMetric(std::uint8_t code) { return LayoutSymbolMetrics(code).right; }

bool TextFlagSet(std::uint8_t flags, int bitValue) { return (flags & bitValue) != 0; }

} // namespace

// ---------------------------------------------------------------------------
// A new line's start

int StartKeyX(int clefX, std::uint8_t clefCode, int key, int style)
{
    const std::uint8_t acc = key > 0 ? SymSharp : SymFlat;
    // Symbol metrics count from an origin 20 left of the object's x, so 20 comes off each. A clef
    // at x 30 with right metric 45 ends at 55; with a gap of 8 and an accidental of left metric 18
    // the key goes to 55 + 8 - (18 - 20) = 65, which puts the accidental's left edge at 63.
    const int clefEnd = std::max(0, clefX) + RightMetric(clefCode) - 20;
    return clefEnd + SpacingGap(ckFirstClef, ckFirstKey, style) - (LeftMetric(acc) - 20);
}

void AddStaveStart(TStave& stave, std::uint32_t clef, int key, std::uint32_t timeSig, int style, int& musicStart)
{
    TClefData clefData;
    std::memcpy(&clefData, &clef, sizeof clefData);
    // Cleared before ClefCode is asked, so neither the symbol code nor the stored clef carries a
    // size.
    clefData.csize = 0;
    const std::uint8_t clefCode = ClefCode(clefData);
    const int clefX = stave.minx + 20;
    if (TScoreObject* o = AppendOnStave(stave, otClef, clefX)) {
        o->clef = clefData;
        o->sy = clefCode;
    }
    // start moves on whether or not an append succeeded, so a full stave still yields the
    // positions the signs would have had.
    int start = std::max(0, clefX) + RightMetric(clefCode) - 20;

    // The accidental the key is written with; a time signature without a key
    // stands the clef-to-time gap right of the clef.
    const bool withKey = key >= -7 && key <= 7;
    const std::uint8_t acc = key > 0 ? SymSharp : SymFlat;
    if (withKey) {
        const int x = StartKeyX(clefX, clefCode, key, style);
        if (TScoreObject* o = AppendOnStave(stave, otKeysig, x)) {
            o->keysig.ks = std::int8_t(key);
            o->keysig.nat = 0;
            o->sy = NoSymbol;
        }
        start = std::max(start, x);
    }

    TTimesigData time;
    std::memcpy(&time, &timeSig, sizeof time);
    if (time.bot != 0) {
        int x;
        // With a key, start is that key's x and not its right edge, so its left offset and width
        // are added here. The key passes through std::uint8_t so that its sign does not fill the
        // upper bytes: -3 goes in as 253.
        if (withKey)
            x = start + (LeftMetric(acc) - 20) + KeySignatureWidth(std::uint32_t(std::uint8_t(key)))
                + SpacingGap(ckFirstKey, ckFirstTime, style) - (LeftMetric(SymTimesig) - 17);
        else
            x = start + SpacingGap(ckFirstClef, ckFirstTime, style) - (LeftMetric(SymTimesig) - 17);
        if (TScoreObject* o = AppendOnStave(stave, otTimesig, x)) {
            o->timesig = time;
            o->sy = SymTimesig;
        }
        start = std::max(start, x);
    }
    // Whichever lies further right wins: the x of the last sign, or the end of the opening
    // measured on the records now in the stave.
    musicStart = std::max(start, StaveStartAreaEnd(stave, 10));
}

// ---------------------------------------------------------------------------
// Line-start marks

void MarkLinestartObjects(TStave& stave)
{
    // lo: where the start signatures begin; texts left of it belong to the
    // line (instrument names).
    int lo = 0;
    // The first pass looks for the smallest x, as the signs need not stand in list order: a clef
    // at 30 and a key at 24 give lo 24. It ends at the first note or rest, or just after the first
    // time signature. With no signature found lo stays 0, and then only a text at a negative x
    // counts as left of the start.
    bool any = false;
    bool clefSeen = false;
    bool keySeen = false;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ == otNote)
            break;
        const bool counts = (o.typ == otClef && !clefSeen) || (o.typ == otKeysig && !keySeen) || o.typ == otTimesig;
        clefSeen = clefSeen || o.typ == otClef;
        keySeen = keySeen || o.typ == otKeysig;
        if (counts) {
            lo = any ? std::min<int>(lo, o.x) : o.x;
            any = true;
        }
        if (o.typ == otTimesig)
            break;
    }

    bool noteSeen = false;
    bool firstClef = true;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        TScoreObject& o = stave.objects[i];
        switch (o.typ) {
        case otClef:
            // Set but not cleared here, so a first clef that comes after a note or rest also keeps
            // the mark it had.
            if (firstClef && !noteSeen)
                o.set(oaLinestart);
            firstClef = false;
            break;
        case otKeysig:
        case otTimesig:
            o.set(oaLinestart, !noteSeen);
            break;
        case otNote:
            noteSeen = true;
            break;
        case otPageText:
            o.set(oaLinestart, TextFlagSet(o.piece.tatt, 2) || TextFlagSet(o.piece.tatt, 128) || o.x < lo);
            break;
        case otFulltext:
            o.set(oaLinestart, TextFlagSet(o.fulltext.fatt, 2) || TextFlagSet(o.fulltext.fatt, 128) || o.x < lo
                                   || o.has(oaImmobile));
            break;
        default:
            o.set(oaLinestart, false);
            break;
        }
    }
}

void MarkAllLinestartObjects(Score& score)
{
    for (int n = score.NStaves; n >= 1; --n)
        if (StaveExists(score, n))
            MarkLinestartObjects(score.Stave(n));
}

// ---------------------------------------------------------------------------
// Key signatures at the start and end of a line

int RemoveDuplicateStartKeys(Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return 0;
    TStave& s = score.Stave(stave);
    int removed = 0;
    TScoreObject* firstKey = nullptr;
    // The first pass stops at the music and handles one pair at most. Key 3 at x 40 followed by
    // key 0 at x 64 leaves key 0 at x 40.
    for (int i = 1; i <= ObjectCount(s); ++i) {
        TScoreObject& o = s.objects[i];
        if (ObjectKind(o.typ).voiceMusic || IsMultiBarRest(o))
            break;
        if (o.typ != otKeysig)
            continue;
        if (!firstKey) {
            firstKey = &o;
            continue;
        }
        o.x = firstKey->x;
        firstKey->typ = otNothing;
        ++removed;
        break;
    }

    // The second pass runs through the whole stave, past notes and bar lines, and compares only
    // ks, not the naturals. Each key is held against the last one kept: of 2, 2, -1, 2 only the
    // second entry goes.
    const TScoreObject* kept = nullptr;
    for (int i = 1; i <= ObjectCount(s); ++i) {
        TScoreObject& o = s.objects[i];
        if (o.typ != otKeysig)
            continue;
        if (kept && o.keysig.ks == kept->keysig.ks) {
            o.typ = otNothing;
            ++removed;
        } else {
            kept = &o;
        }
    }
    return removed;
}

int OpeningKeyAt(const TStave& stave, int x, int placed)
{
    // Objects may not be in order yet (the slot of an object in hand is
    // the last): the start is found by x.
    int music = INT_MAX;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        // The leftmost music or bar line is the limit. With none, music stays INT_MAX and any
        // smaller x counts as the start.
        if (i != placed && (ObjectKind(o.typ).voiceMusic || IsMultiBarRest(o) || o.typ == otBarline))
            music = std::min<int>(music, o.x);
    }
    if (x >= music)
        return 0;
    int opening = 0;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        if (i != placed && o.typ == otKeysig && o.x < music && (opening == 0 || o.x < stave.objects[opening].x))
            opening = i;
    }
    return opening;
}

int RemoveRepeatedTimeSigs(Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return 0;
    TStave& s = score.Stave(stave);
    int removed = 0;
    const TScoreObject* previous = nullptr;
    for (int i = 1; i <= ObjectCount(s); ++i) {
        TScoreObject& o = s.objects[i];
        if (o.typ == otNote || IsMultiBarRest(o)) {
            previous = nullptr;
        } else if (o.typ == otTimesig) {
            // Bar lines do not break the comparison. previous stays on the signature that was
            // kept, so of three equal ones in a row two go, while 4/4, 3/4, 4/4 keeps all three.
            if (previous && PackTimeSig(previous->timesig) == PackTimeSig(o.timesig)) {
                o.typ = otNothing;
                ++removed;
            } else {
                previous = &o;
            }
        }
    }
    return removed;
}

bool StaveEndsWithKeysig(const Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return false;
    const TStave& s = score.Stave(stave);
    for (int i = ObjectCount(s); i >= 1; --i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ == otKeysig)
            return true;
        if (o.typ == otNote || IsMultiBarRest(o))
            return false;
    }
    return false;
}

void AppendCourtesyKeySig(Score& score, int key, int stave)
{
    if (!StaveExists(score, stave))
        return;
    // The last bar line by list index, not by x; 0 when there is none.
    auto lastBarline = [&score](int n) {
        int bar = 0;
        for (int i = 1; i <= ObjectCount(score.Stave(n)); ++i)
            if (score.Stave(n).objects[i].typ == otBarline)
                bar = i;
        return bar;
    };
    // A stave without bar lines of its own ends at those of its system's
    // top stave, which serve the whole system (a bar line typed on a lower
    // stave goes there).
    int barStave = stave;
    int bar = lastBarline(stave);
    if (bar == 0) {
        barStave = GetStaveGroup(score, stave).first;
        bar = StaveExists(score, barStave) ? lastBarline(barStave) : 0;
    }
    if (bar == 0)
        return;
    const int r = ObjectRightEdge(score, barStave, bar, false);
    if (r <= 0)
        return;
    TStave& s = score.Stave(stave);
    if (TScoreObject* o = AppendOnStave(s, otKeysig, r + 20)) {
        o->keysig.ks = std::int8_t(key);
        o->keysig.nat = 1;
        o->sy = NoSymbol;
    }
}

bool AddCourtesyKeySig(Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return false;
    const StaveRange system = GetStaveGroup(score, stave);
    if (system.last >= score.NStaves)
        return false;
    const StaveRange next = GetStaveGroup(score, system.last + 1);
    // The stave at the same place in the next system. For systems 3 to 5 and 6 to 7, stave 4 maps
    // to 7, while stave 5 maps to 8, past the end, and gets no sign.
    const int d = next.first + (stave - system.first);
    if (d > next.last)
        return false;
    const int opening = StaveStartKey(score, d);
    if (StaveKeySig(score, stave) == opening || StaveEndsWithKeysig(score, stave))
        return false;
    // AppendCourtesyKeySig returns nothing, so a grown object count tells whether the sign went
    // in.
    const int before = score.Stave(stave).nobj;
    AppendCourtesyKeySig(score, opening, stave);
    return score.Stave(stave).nobj > before;
}

int AddCourtesyKeySigs(Score& score, EditTransaction& edit, int first, int last)
{
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    int added = 0;
    for (int s = first; s <= last;) {
        const StaveRange system = GetStaveGroup(score, s);
        const int end = std::min<int>(system.last, last);
        int here = 0;
        for (int n = s; n <= end; ++n)
            here += AddCourtesyKeySig(score, n) ? 1 : 0;
        if (here > 0) {
            edit.Changed(s, end);
            // Justified once all its staves have their signs, so that a sign
            // past the right end is drawn back in.
            if (IsSystemTop(score, s))
                Justify(score, edit, s, StavesMusicStart(score, system.first, system.last), false, false);
        }
        added += here;
        s = system.last + 1;
    }
    return added;
}

// ---------------------------------------------------------------------------
// Measures

int StaveStartAreaEnd(const TStave& stave, int pad)
{
    // Each object's x is turned into the end it reaches: 20 past a clef or time signature, the
    // width past a key signature or bar line, 5 before an accidental. The object's kind decides
    // which ends count for startMax and where the walk stops.
    bool clef = false;
    bool key = false;
    bool time = false;
    bool barline = false;
    int result = 0;
    int previous = 0;
    int startMax = 0;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        int v = o.x;
        switch (o.typ) {
        case otClef:
            v += 20;
            clef = true;
            break;
        case otTimesig:
            v += 20;
            time = true;
            break;
        case otKeysig:
            v += KeySignatureWidth(PackedKey(o.keysig));
            key = true;
            break;
        case otBarline:
            v += LayoutSymbolWidth(o.sy);
            barline = true;
            break;
        case otAccidental:
            v -= 5;
            break;
        default:
            break;
        }
        const TObjectKind& kind = ObjectKind(o.typ);
        if (kind.openingSignature)
            startMax = std::max(startMax, v);
        const bool stop = kind.endsOpening;
        if (barline || (clef && key && time))
            result = v + pad;
        else if ((clef || key || time) && stop)
            result = std::min(previous + pad, v - 10);
        else if (stop)
            result = v - 10;
        previous = v;
        if (stop)
            break;
    }
    // Without a bar line, the furthest end among the opening signatures replaces what the loop
    // worked out: ends at 50, 72 and 90 give 90. A bar line met on the way lets the loop's value
    // stand.
    if (!barline && startMax > 0)
        result = startMax;
    return result;
}

int StavesStartAreaEnd(const Score& score, int first, int last, int pad)
{
    int end = 0;
    for (int n = std::max(first, 1); n <= last && n <= score.NStaves; ++n)
        if (StaveExists(score, n))
            end = std::max(end, StaveStartAreaEnd(score.Stave(n), pad));
    return end;
}

std::int32_t StaveTopAbove(const TStave& stave, int x1, int x2)
{
    const int lo = std::min(x1, x2);
    const int hi = std::max(x1, x2);
    // y grows downwards, so the smallest value is the highest point. With sy 200 the start is 164;
    // a stem-up note at y 180 reaches 152 and wins, a stem-down one reaches 174 and changes
    // nothing.
    std::int32_t y = stave.sy - 36;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otNote || o.x < lo || o.x > hi)
            continue;
        const int reach = o.note.rest ? 16 : o.note.s == stemUp ? 28 : 6;
        y = std::min(y, o.y - reach);
    }
    return y;
}
