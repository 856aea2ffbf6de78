/*
 * Finds the clef, key signature or time signature that applies to a stave by scanning its object
 * array, which counts from 1, so index 0 can mean not found. Opening keys and time signatures are
 * sought forwards until the music starts; the last one on a stave is found by scanning backwards.
 * A stave without the object yields a default or marker value, which the time signature lookups
 * use to move on to other staves. The stave setters overwrite an existing opening object and
 * insert nothing.
 */
#include "model/musical_state.h"
#include "platform/ascii.h"

#include "model/beam_links.h"
#include "model/groups.h"
#include "model/object_kinds.h"
#include "model/object_access.h"
#include "model/part_links.h"
#include "model/text_compare.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

constexpr int MaxInt = INT_MAX;

// Objects that end a stave's opening signatures.
bool IsMusic(const TScoreObject& o)
{
    return ObjectKind(o.typ).endsOpening;
}

KeyRecord KeyOf(const TScoreObject& o)
{
    return {o.keysig.ks, o.keysig.nat, o.keysig.third};
}

// For a positive b the result lies in 0..b-1, where plain % keeps the sign of a: -2 by 12 gives
// 10. TransposeKey needs this when it steps down.
int FloorMod(int a, int b)
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

// The first object of the type before the stave's first note; null when
// there is none.
TScoreObject* StartObject(Score& score, int n, TObjectType type)
{
    if (!StaveExists(score, n))
        return nullptr;
    TStave& s = score.Stave(n);
    for (int i = 1; i <= ObjectCount(s); ++i) {
        TScoreObject& o = s.objects[i];
        // Only a note ends this search, so a signature behind a bar line is still found, while
        // FindStartKey and StaveTimeSig stop there.
        if (o.typ == otNote)
            return nullptr;
        if (o.typ == type)
            return &o;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Clefs

int ClefInForceAt(const Score& /*score*/, const TStave& stave, int x)
{
    int clef = ckNone;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        // The early exit relies on x order. A clef standing exactly at x does not count yet.
        if (o.x >= x)
            break;
        if (o.typ == otClef)
            clef = o.clef.clef;
    }
    return clef;
}

int ClefInForceAtOrTreble(const Score& score, const TStave& stave, int x)
{
    const int clef = ClefInForceAt(score, stave, x);
    return clef == ckNone ? ckTreble : clef;
}

int NearestOctavePitch(const Score& score, int clefKind, char letter, int current, int lines)
{
    if (lines == 1)
        return current;
    // k is the position of the letter A under the clef. Its octave matters only for the bagpipe
    // return, since the loop below shifts by whole octaves.
    int k;
    switch (clefKind) {
    case ckBass: k = 4; break;
    case ckAlto: k = -2; break;
    case ckTenor: k = 0; break;
    default: k = -1; break;   // treble, and the clefs read as treble
    }
    const char l = AsciiUpper(letter);
    int p = l - 'A' + k;
    if (score.ScoreSettings.bagpipe && l >= 'B' && l <= 'F')
        return p;
    // Seven positions make an octave, so the letter is kept, and one candidate always lies within
    // 3 of current. For a treble C and current 10, p starts at 1, is 9 away, and becomes 8.
    while (std::abs(current - p) > 3)
        p += current > p ? 7 : -7;
    return p;
}

// Notes do not stop this scan, so a clef that first appears in mid-stave is returned too.
std::uint32_t GetStaveClef(const Score& score, int n)
{
    if (!StaveExists(score, n))
        return NoClef;
    const TStave& s = score.Stave(n);
    for (int i = 1; i <= ObjectCount(s); ++i)
        if (s.objects[i].typ == otClef)
            return PackClef(s.objects[i].clef);
    return NoClef;
}

std::uint32_t LastClefOfStave(const Score& /*score*/, const TStave& stave)
{
    for (int i = ObjectCount(stave); i >= 1; --i)
        if (stave.objects[i].typ == otClef)
            return PackClef(stave.objects[i].clef);
    return NoClef;
}

std::uint32_t GetStaveLastClef(const Score& score, int n)
{
    return StaveExists(score, n) ? LastClefOfStave(score, score.Stave(n)) : NoClef;
}

// Does nothing when no clef precedes the first note. Bits 8 to 15 of the packed value, the csize,
// are ignored.
void SetStaveStartClef(Score& score, int n, std::uint32_t value)
{
    if (TScoreObject* o = StartObject(score, n, otClef)) {
        o->clef.clef = std::uint8_t(value);
        o->clef.oct8up = std::uint8_t(value >> 16);
        o->clef.oct8dn = std::uint8_t(value >> 24);
        o->clef.csize = 0;
    }
}

// ---------------------------------------------------------------------------
// Key signatures

FoundKey FindKeySig(const Score& score, int n)
{
    if (!StaveExists(score, n))
        return {};
    const TStave& s = score.Stave(n);
    for (int i = ObjectCount(s); i >= 1; --i)
        if (s.objects[i].typ == otKeysig)
            return {i, KeyOf(s.objects[i])};
    return {};
}

int StaveKeySig(const Score& score, int n)
{
    return FindKeySig(score, n).key.ks;
}

// An empty result means there is no earlier stave to ask. That differs from 0, which is also what
// an earlier stave without any key signature reports.
std::optional<int> KeyBeforeStave(const Score& score, int n)
{
    const int previous = PrevSystemStave(score, n);
    if (previous == 0)
        return std::nullopt;
    return StaveKeySig(score, previous);
}

StartKey FindStartKey(const Score& score, int n)
{
    if (!StaveExists(score, n))
        return {};
    const TStave& s = score.Stave(n);
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const TScoreObject& o = s.objects[i];
        if (IsMusic(o))
            return {};
        if (o.typ == otKeysig)
            return {o.keysig.ks, i};
    }
    return {};
}

int StaveStartKey(const Score& score, int n)
{
    return FindStartKey(score, n).ks;
}

void SetStaveStartKey(Score& score, int n, int ks)
{
    if (TScoreObject* o = StartObject(score, n, otKeysig))
        o->keysig.ks = std::int8_t(ks);
}

int TransposeKey(int ks, int steps)
{
    if (ks < -7 || ks > 7)
        return ks;
    steps = std::int8_t(steps);
    // A semitone up adds 7 fifths, folded into -6..5: from 0, 13 mod 12 is 1, which gives -5, five
    // flats.
    for (int k = 0; k < steps; ++k)
        ks = FloorMod(ks + 13, 12) - 6;
    // A semitone down takes 7 fifths away, folded into -5..6, so 0 becomes 10 - 5 = 5. The key six
    // fifths away is therefore spelled -6 going up and 6 going down.
    for (int k = 0; k > steps; --k)
        ks = FloorMod(ks - 2, 12) - 5;
    return ks;
}

int KeyOnTransposedStave(int ks, int fromTranspose, int toTranspose)
{
    // A difference of 12 leaves 0 steps, so even a key of 7 keeps its spelling. From 0 to -2 is 2
    // steps up, which takes key 0 through -5 to 2.
    return TransposeKey(ks, (fromTranspose - toTranspose) % 12);
}

void SetTransposedKey(int steps, KeyRecord& key, std::uint32_t packedKey)
{
    key.ks = std::int8_t(packedKey & 0xFF);
    key.nat = std::uint8_t(packedKey >> 8);
    key.third = std::uint8_t(packedKey >> 16);
    key.ks = std::int8_t(TransposeKey(key.ks, steps));
}

// ---------------------------------------------------------------------------
// Time signatures

std::uint32_t StaveTimeSig(const Score& score, int n, int num, int den)
{
    const std::uint32_t none = PackTimeSig(num, den);
    if (!StaveExists(score, n))
        return none;
    const TStave& s = score.Stave(n);
    for (int i = 1; i <= ObjectCount(s); ++i) {
        const TScoreObject& o = s.objects[i];
        if (IsMusic(o))
            return none;
        if (o.typ == otTimesig)
            return PackTimeSig(o.timesig);
    }
    return none;
}

std::uint32_t LastTimeSigBefore(const Score& /*score*/, const TStave& stave, int num, int den, int x)
{
    for (int i = ObjectCount(stave); i >= 1; --i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ == otTimesig && o.x < x)
            return PackTimeSig(o.timesig);
    }
    return PackTimeSig(num, den);
}

std::uint32_t StaveTimeSigBefore(const Score& score, int n, int num, int den, int x)
{
    if (!StaveExists(score, n))
        return PackTimeSig(num, den);
    return LastTimeSigBefore(score, score.Stave(n), num, den, x);
}

std::uint32_t TimeSigInForceAt(Score& score, int n, int x)
{
    if (!StaveExists(score, n))
        return 0;
    // A link of 0 may mean that the part links are not set up, so they are built before the walk
    // follows them; this is why the score is not const.
    if (score.Stave(n).prevPartStave == 0)
        LinkPartStaves(score);

    // The stave's own signatures left of x, then whole staves of the same
    // part in earlier systems, nearest first. Part links always lead to an
    // earlier stave; the bound covers damaged ones.
    std::uint32_t r = 0;
    int s = n;
    int limit = x;
    for (int steps = 0; steps <= score.NStaves; ++steps) {
        // 255 marks a miss, and the tests of the lower figure below depend on it.
        r = StaveTimeSigBefore(score, s, 255, 255, limit);
        s = StaveExists(score, s) ? score.Stave(s).prevPartStave : 0;
        limit = MaxInt;
        // s already names the next stave here, while r belongs to the one just searched.
        if (s == 0 || TimeSigBot(r) != 255)
            break;
    }
    if (TimeSigBot(r) != 255)
        return r;

    const StaveRange system = GetStaveGroup(score, n);
    const TStave& self = score.Stave(n);
    // Starting above the system keeps its own other staves out. The brace values need not be
    // equal, only both zero or both non-zero.
    for (int i = system.first - 1; i >= 1; --i) {
        const TStave& above = score.Stave(i);
        if ((above.brace != 0) == (self.brace != 0) && SameTextTrimmed(above.sname.view(), self.sname.view())) {
            r = StaveTimeSigBefore(score, i, 255, 255, MaxInt);
            if (TimeSigBot(r) != 255)
                return r;
        }
    }
    // Reached only when no matching stave had a signature, so a distant match wins over a nearer
    // stave of another name.
    for (int i = system.first - 1; i >= 1; --i) {
        r = StaveTimeSigBefore(score, i, 255, 255, MaxInt);
        if (TimeSigBot(r) != 255)
            return r;
    }
    return 0;
}

std::uint32_t FindTimeSigBack(const Score& score, int n, int step)
{
    std::uint32_t r = StaveTimeSigBefore(score, n, 0, 0, MaxInt);
    // A step below 1 would never leave the stave.
    if (step < 1)
        return r;
    // A top figure of 0 marks a miss. With n 9 and step 4 the staves tried are 9, 5 and 1.
    while (TimeSigTop(r) == 0 && n - step >= 1) {
        n -= step;
        r = StaveTimeSigBefore(score, n, 0, 0, MaxInt);
    }
    return r;
}

bool IsCompoundTime(std::uint32_t packed)
{
    const int top = TimeSigTop(packed);
    const int bot = TimeSigBot(packed);
    const bool onefig = ((packed >> 16) & 0xFF) != 0;
    const bool spec = ((packed >> 24) & 0xFF) != 0;
    if (spec || onefig)
        return false;
    // Tops such as 6, 9 and 12 pass with any bottom figure; a top of 3 needs a bottom above 4, so
    // 3/8 is compound and 3/4 is not.
    if (top != 3)
        return top % 3 == 0;
    return bot > 4;
}
