// How a chord is laid out, and why this way.
//
// A chord is every note at one x of a stave, and each stem direction in it
// is a voice of its own; notes with automatic stems all take the direction
// of the whole chord (down when its highest and lowest positions add up to
// zero or more, the engraver's balance about the middle line). Each voice is then walked from the end where its stem starts, so
// the rule for seconds is local: a head one step from the previous head
// changes side of the stem, a larger step returns to the normal side. This
// gives the usual zig-zag for clusters and keeps the outer head of a voice,
// which carries the stem, on the normal side.
//
// Two voices at one x must not collide. Whole-note voices that meet on one
// line share it half a head apart; otherwise the stem-down (or stemless)
// voice moves right of the other voice's stem when their heads lie a second
// apart or share a line with heads of different shapes, and unisons of one
// shape simply share a head.
//
// Dots go right of the head, in a space: a note in a space dots that space,
// a note on a line the space above it (below for a lower voice beside an upper one), and a note whose
// space an earlier dot of the voice has taken tries the spaces around it, so
// no two dots fall together. Room is left for a flag when the voice is
// stem-up, unbeamed and undisplaced.
//
// The result is computed for a target without touching the stave, so the
// drawing of screen, preview and print can differ by a pixel where the
// printed head needs it while the editing code reads one cached layout.

#include "model/chord_layout.h"

#include "model/kind_families.h"
#include "model/lookups.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace {

// Layout scratch bytes: dot x and y (int32 each), head-end byte, marker-stem
// flag.
constexpr std::size_t ScratchDotX = 0;
constexpr std::size_t ScratchDotY = 4;
constexpr std::size_t ScratchHeadEnd = 8;
constexpr std::size_t ScratchMarkerStem = 9;
static_assert(sizeof(TNoteData::layoutScratch) == 10);

constexpr int NormalGap = StaveGapTable[0];
constexpr int MarkerStemLength = 16;


int StemXOffsetFor(const TNoteData& note, int dir)
{
    switch (note.nsize) {
    case 0:
        if (dir == stemUp) {
            switch (note.head) {
            case nhNormal: return note.d == durBreve ? 11 : note.d == durSemibreve ? 6 : 5;
            case nhCross: return 6;
            case nhSlash: return 9;
            default: return 5;
            }
        }
        if (dir == stemDown) {
            switch (note.head) {
            case nhNormal: return note.d == durBreve ? -10 : note.d == durSemibreve ? -5 : -4;
            case nhCircle:
            case nhXcircle: return -5;
            case nhCross:
            case nhDiamond:
            case nhSquare:
            case nhTriangle:
            case nhDelta: return -3;
            case nhSlash: return -8;
            default: return -4;
            }
        }
        return 0;
    case 1:
        if (dir == stemUp)
            return note.head == nhCross ? 4 : 3;
        return dir == stemDown ? -2 : 0;
    case 5:
        return dir == stemUp ? 2 : dir == stemDown ? 1 : 0;
    default:
        return 0;
    }
}

// Breve and semibreve, minim, black.
int HeadClass(const TNoteData& note)
{
    return note.d <= durSemibreve ? 0 : note.d == durMinim ? 1 : 2;
}

struct Member {
    int index = 0;
    int p = 0;
    int dir = 0;   // resolved stem: up, down or none
    const TNoteData* data = nullptr;
};

// Adds object i of the stave to the members when it is a note (not a rest).
void AddMember(const TStave& stave, int i, std::vector<Member>& members)
{
    const TScoreObject& o = stave.objects[i];
    if (o.typ == otNote && !o.note.rest)
        members.push_back({i, o.note.p, StemDirection(o.note), &o.note});
}

// Automatic stems take one direction for all the members, as a chord does:
// down when the highest and lowest positions add up to 0 or more.
void ResolveAutomaticStems(std::vector<Member>& members)
{
    bool anyAuto = false;
    int lowest = 0, highest = 0;
    for (const Member& m : members) {
        if (m.data->s != stemAuto)
            continue;
        lowest = anyAuto ? std::min(lowest, m.p) : m.p;
        highest = anyAuto ? std::max(highest, m.p) : m.p;
        anyAuto = true;
    }
    const int autoDir = highest + lowest >= 0 ? stemDown : stemUp;
    for (Member& m : members)
        if (m.data->s == stemAuto)
            m.dir = autoDir;
}

// The notes of the set, in index order, their stems resolved.
void MembersOf(const TStave& stave, const TObjectSet& chord, std::vector<Member>& members)
{
    members.clear();
    const int last = std::min<int>(stave.nobj, MaxObjects);
    // The set is walked a word at a time: a chord has a few members.
    constexpr int WordBits = 64;
    for (int w = 0; w * WordBits <= last; ++w) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, chord.bytes() + w * (WordBits / 8), sizeof bits);
        for (; bits != 0; bits &= bits - 1) {
            const int i = w * WordBits + __builtin_ctzll(bits);
            if (i > last)
                break;
            if (i >= 1)
                AddMember(stave, i, members);
        }
    }
    ResolveAutomaticStems(members);
}

// The same for the notes of the given indexes, rising.
void MembersOf(const TStave& stave, std::span<const std::uint8_t> indexes, std::vector<Member>& members)
{
    members.clear();
    for (const std::uint8_t i : indexes)
        AddMember(stave, i, members);
    ResolveAutomaticStems(members);
}

struct VoiceExtremes {
    bool any = false;
    int lowest = 0, highest = 0;
    int lowestIndex = 0, highestIndex = 0;
    bool onlyWhole = true;   // breves and semibreves only
};

VoiceExtremes ExtremesOf(const std::vector<Member>& members, int dir)
{
    VoiceExtremes e;
    for (const Member& m : members) {
        if (m.dir != dir)
            continue;
        if (!e.any || m.p < e.lowest) {
            e.lowest = m.p;
            e.lowestIndex = m.index;
        }
        if (!e.any || m.p > e.highest) {
            e.highest = m.p;
            e.highestIndex = m.index;
        }
        e.any = true;
        e.onlyWhole &= m.data->d <= durSemibreve;
    }
    return e;
}

// How far a voice that stands beside another one moves right, beyond a
// head's width: positions a second apart, or a shared position with heads
// of different classes, push it right of the other voice's stem. NoShift
// when it stays.
constexpr int NoShift = -1;

int SecondVoiceExtraShift(const std::vector<Member>& members, int dir, int otherDir)
{
    bool second = false, clash = false, shared = false;
    for (const Member& a : members) {
        if (a.dir != dir)
            continue;
        for (const Member& b : members) {
            if (b.dir != otherDir)
                continue;
            if (std::abs(a.p - b.p) == 1)
                second = true;
            if (a.p == b.p) {
                shared = true;
                if (HeadClass(*a.data) != HeadClass(*b.data))
                    clash = true;
            }
        }
    }
    if (!second && !clash)
        return NoShift;
    const VoiceExtremes mine = ExtremesOf(members, dir);
    const VoiceExtremes other = ExtremesOf(members, otherDir);
    if (shared)
        return 1;
    return other.lowest - mine.highest == 1 ? 0 : 2;
}

int SecondVoiceShift(int extraShift, int headWidth)
{
    return extraShift == NoShift ? 0 : headWidth + extraShift;
}

bool VoiceBeamed(const TStave& stave, const std::vector<Member>& members, int dir)
{
    for (const Member& m : members)
        if (m.dir == dir) {
            const TNoteData& n = stave.objects[m.index].note;
            if (n.b_lf || n.b_rt)
                return true;
        }
    return false;
}

// What the layout of a note reads of its voice (the chord's notes that
// take its stem direction).
struct VoiceFacts {
    int dir = 0;
    VoiceExtremes extremes;
    bool anyDisplaced = false;   // a head sits on the wrong side of the stem
    bool beamed = false;         // a note holds a beam link
    bool allFlagged = true;      // every note is a quaver or shorter
};

// A chord's members and everything their layouts share, worked out once
// for the whole chord rather than again for each of its notes. Kept from
// chord to chord, so that its vectors are made once a stave.
struct ChordFacts {
    std::vector<Member> members;
    std::vector<VoiceFacts> voices;        // one a stem direction present
    std::vector<std::uint8_t> wrongSide;   // by member
    std::vector<int> dotPosition;          // by member: the space of its dots
    int downShift = NoShift;   // the stem-down voice beside the stem-up one
    int noneShift = NoShift;   // the stemless voice beside a stemmed one
    VoiceExtremes up, down;    // of the stem-up and the stem-down voice
    std::vector<std::size_t> voice;        // scratch: one voice's members
    std::vector<TNoteGeometry> geometry;   // by member

    // The voice with stem direction dir; an empty one when none.
    const VoiceFacts& Voice(int dir) const
    {
        static constexpr VoiceFacts none{};
        for (const VoiceFacts& v : voices)
            if (v.dir == dir)
                return v;
        return none;
    }
    // The position of note `index` among the members; -1 when it is none.
    int Slot(int index) const
    {
        for (std::size_t k = 0; k < members.size(); ++k)
            if (members[k].index == index)
                return int(k);
        return -1;
    }
};

// Seconds within the voice: walked from the stem's start end (upwards for
// stem up and stemless voices, downwards for stem down; equal positions in
// index order), each head a step from the one before it changes side, and a
// larger step goes back to the normal side.
void PlaceVoiceHeads(ChordFacts& c, VoiceFacts& v)
{
    c.voice.clear();
    for (std::size_t k = 0; k < c.members.size(); ++k)
        if (c.members[k].dir == v.dir)
            c.voice.push_back(k);
    // A voice has a few notes: a stable insertion sort, which needs no
    // buffer.
    const bool down = v.dir == stemDown;
    auto before = [&](std::size_t a, std::size_t b) {
        return down ? c.members[a].p > c.members[b].p : c.members[a].p < c.members[b].p;
    };
    for (std::size_t k = 1; k < c.voice.size(); ++k) {
        const std::size_t m = c.voice[k];
        std::size_t j = k;
        for (; j > 0 && before(m, c.voice[j - 1]); --j)
            c.voice[j] = c.voice[j - 1];
        c.voice[j] = m;
    }
    bool side = false;
    for (std::size_t k = 0; k < c.voice.size(); ++k) {
        const Member& m = c.members[c.voice[k]];
        if (k > 0) {
            const int step = std::abs(m.p - c.members[c.voice[k - 1]].p);
            if (step == 1)
                side = !side;
            else if (step > 1)
                side = false;
        }
        v.anyDisplaced |= side;
        v.allFlagged &= m.data->d >= durQuaver;
        c.wrongSide[c.voice[k]] = side ? 1 : 0;
    }
}

// The space in which each note of the voice puts its dots: a dotted note
// whose space is taken by an earlier dot of the voice tries the spaces
// around it.
void PlaceVoiceDots(ChordFacts& c, int dir, bool hasUp)
{
    auto ownSpace = [&](const Member& m) {
        if (m.p % 2 != 0)
            return m.p;
        return m.dir == stemDown && hasUp ? m.p - 1 : m.p + 1;
    };
    std::bitset<512> taken;   // by position + 256
    auto isTaken = [&](int pos) { return pos >= -256 && pos < 256 && taken.test(std::size_t(pos + 256)); };
    // The steps tried from a taken space: for a line -2, +4, -4, +6, -6 ...;
    // for a space +2, -2, +4, -4 ...
    auto freeSpace = [&](int space, bool line) {
        if (line && !isTaken(space - 2))
            return space - 2;
        for (int k = line ? 2 : 1; k <= 128; ++k) {
            if (!isTaken(space + 2 * k))
                return space + 2 * k;
            if (!isTaken(space - 2 * k))
                return space - 2 * k;
        }
        return space;
    };
    for (std::size_t k = 0; k < c.members.size(); ++k) {
        const Member& m = c.members[k];
        if (m.dir != dir)
            continue;
        const int space = ownSpace(m);
        if (m.data->dots == 0) {
            c.dotPosition[k] = space;
            continue;
        }
        const int pos = isTaken(space) ? freeSpace(space, m.p % 2 == 0) : space;
        if (pos >= -256 && pos < 256)
            taken.set(std::size_t(pos + 256));
        c.dotPosition[k] = pos;
    }
}

// Works out what the layouts of the chord's notes share, the members
// being found already.
void StudyChord(const TStave& stave, ChordFacts& c)
{
    const std::size_t n = c.members.size();
    c.voices.clear();
    c.wrongSide.assign(n, 0);
    c.dotPosition.assign(n, 0);
    bool hasUp = false;
    for (const Member& m : c.members)
        hasUp |= m.dir == stemUp;
    for (const Member& m : c.members) {
        if (std::any_of(c.voices.begin(), c.voices.end(), [&](const VoiceFacts& v) { return v.dir == m.dir; }))
            continue;
        VoiceFacts v;
        v.dir = m.dir;
        v.extremes = ExtremesOf(c.members, m.dir);
        v.beamed = VoiceBeamed(stave, c.members, m.dir);
        PlaceVoiceHeads(c, v);
        PlaceVoiceDots(c, m.dir, hasUp);
        c.voices.push_back(v);
    }
    c.up = c.Voice(stemUp).extremes;
    c.down = c.Voice(stemDown).extremes;
    const bool anyUp = c.up.any;
    const bool anyDown = c.down.any;
    c.downShift = anyUp ? SecondVoiceExtraShift(c.members, stemDown, stemUp) : NoShift;
    c.noneShift = anyUp || anyDown ? SecondVoiceExtraShift(c.members, stemNone, anyUp ? stemUp : stemDown) : NoShift;
}

// The beam link of one end (back or on) of a voice and where it leads.
struct HeldLink {
    int holder = 0;
    std::uint8_t value = 0;
    Bool8 up = 0, down = 0;   // the partner's stave lies above / below
};

HeldLink FindHeldLink(const TStave& stave, const std::vector<Member>& members, int dir,
                      int preferred, bool back)
{
    HeldLink link;
    auto take = [&](int i) {
        const TNoteData& n = stave.objects[i].note;
        const std::uint8_t v = back ? n.b_lf : n.b_rt;
        if (!v)
            return false;
        link.holder = i;
        link.value = v;
        link.up = back ? n.b_bup : n.boup;
        link.down = back ? n.b_bdn : n.bodn;
        return true;
    };
    if (preferred && take(preferred))
        return link;
    for (const Member& m : members)
        if (m.dir == dir && take(m.index))
            return link;
    return link;
}

// Moves a voice's beam link from its holder onto note n and points the
// partner's link back at n.
void MoveLink(Score& score, int stave, const HeldLink& link, int n, bool back)
{
    if (!link.holder || link.holder == n)
        return;
    TStave& st = score.Stave(stave);
    TNoteData& from = st.objects[link.holder].note;
    TNoteData& to = st.objects[n].note;
    if (back) {
        from.b_lf = 0;
        from.b_bup = from.b_bdn = 0;
        to.b_lf = link.value;
        to.b_bup = link.up;
        to.b_bdn = link.down;
    } else {
        from.b_rt = 0;
        from.boup = from.bodn = 0;
        to.b_rt = link.value;
        to.boup = link.up;
        to.bodn = link.down;
    }
    const int partnerStave = link.up ? stave - 1 : link.down ? stave + 1 : stave;
    if (TScoreObject* partner = NotePtr(score, partnerStave, link.value)) {
        if (back)
            partner->note.b_rt = std::uint8_t(n);
        else
            partner->note.b_lf = std::uint8_t(n);
    }
}

class DrawingChordLayout : public ChordLayout {
public:
    bool LayoutChordNote(const Score& score, int stave, int note, const TObjectSet& chord) override
    {
        return ::LayoutChordNote(score, stave, note, chord, LayoutTarget::Screen).beamed;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Chord membership

TObjectSet RestsAtXOf(const TStave& stave, int x)
{
    TObjectSet set;
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ == otNote && o.note.rest && o.x == x)
            set.set(std::size_t(i));
    }
    return set;
}

TObjectSet RestsAtX(const Score& score, int stave, int x)
{
    if (!StaveExists(score, stave))
        return {};
    return RestsAtXOf(score.Stave(stave), x);
}

TObjectSet NotesNearX(const TStave& stave, int x)
{
    TObjectSet set;
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ == otNote && !o.note.rest && o.x >= x - 10 && o.x <= x + 10)
            set.set(std::size_t(i));
    }
    return set;
}

int ChordLinkedMember(const Score& score, int stave, int index, int x, std::uint8_t stem)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& st = score.Stave(stave);
    const TObjectSet chord = ChordMembersOf(st, x, stem);
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i)
        if (i != index && chord.test(std::size_t(i)) && st.objects[i].note.b_lf)
            return i;
    return 0;
}

// ---------------------------------------------------------------------------
// Layout results

TPoint32 NoteDotPoint(const TNoteData& note)
{
    TPoint32 p;
    std::memcpy(&p.x, note.layoutScratch + ScratchDotX, 4);
    std::memcpy(&p.y, note.layoutScratch + ScratchDotY, 4);
    return p;
}

void SetNoteDotPoint(TNoteData& note, TPoint32 point)
{
    std::memcpy(note.layoutScratch + ScratchDotX, &point.x, 4);
    std::memcpy(note.layoutScratch + ScratchDotY, &point.y, 4);
}

bool NoteIsHeadEnd(const TNoteData& note)
{
    return note.layoutScratch[ScratchHeadEnd] != 0;
}

void SetNoteHeadEnd(TNoteData& note, bool on)
{
    note.layoutScratch[ScratchHeadEnd] = on ? 1 : 0;
}

bool NoteHasMarkerStem(const TNoteData& note)
{
    return note.layoutScratch[ScratchMarkerStem] != 0;
}

void SetNoteMarkerStem(TNoteData& note, bool on)
{
    note.layoutScratch[ScratchMarkerStem] = on ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Glyphs and offsets

std::uint8_t HeadGlyph(const TNoteData& note)
{
    switch (note.head) {
    case nhNormal:
        switch (note.nsize) {
        case 0:
            return note.d == durBreve ? 21 : note.d == durSemibreve ? 156 : note.d == durMinim ? 22 : 25;
        case 1:
            return note.d == durBreve ? 97 : note.d <= durMinim ? 89 : 90;
        case 5:
            if (note.b_lf || note.b_rt)
                return NoSymbol;
            if (note.showTail)
                return NoteSymbol(std::min<int>(note.d, 7), StemDirection(note), 5);
            return 255;
        default:
            return 255;
        }
    case nhCross: return 103;
    case nhDiamond: return 216;
    case nhWhite: return note.d == durBreve ? 21 : note.d == durSemibreve ? 156 : 22;
    case nhSlash: return 36;
    default: return NoSymbol;
    }
}

std::uint8_t FlagGlyph(const TNoteData& note)
{
    const int dir = StemDirection(note);
    if (note.d < durQuaver || note.d > durHemidemisemiquaver || dir == stemNone)
        return NoSymbol;
    const int k = note.d - durQuaver;
    if (note.nsize == 0)
        return std::uint8_t((dir == stemUp ? 28 : 29) + 2 * k);
    if (note.nsize == 1) {
        static constexpr std::uint8_t up[4] = {59, 61, 63, 95};
        static constexpr std::uint8_t down[4] = {60, 62, 64, 96};
        return dir == stemUp ? up[k] : down[k];
    }
    return NoSymbol;
}

int StemXOffset(const TNoteData& note)
{
    return StemXOffsetFor(note, StemDirection(note));
}

int HeadWidth(const TNoteData& note, bool smallStave)
{
    const int w = StemXOffsetFor(note, stemUp) - StemXOffsetFor(note, stemDown);
    return smallStave ? int(RoundHalfEven(w * 5.0 / 8.0)) : w;
}

bool HeadCoversX(const TScoreObject& note, int x)
{
    return note.x + StemXOffsetFor(note.note, stemDown) <= x && x <= note.x + StemXOffsetFor(note.note, stemUp);
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// One note's share of the chord's layout, the chord studied already; slot
// is the note's position among the members, -1 when it is none of them,
// and gap the stave's line gap. stemOffset is set to the stem's x relative
// to the note's x for its resolved direction.
TChordNoteLayout LayoutNoteOfChord(const TStave& st, int gap, const ChordFacts& c, int index, int slot,
                                   LayoutTarget target, int& stemOffset)
{
    TChordNoteLayout out;
    const TScoreObject& object = st.objects[index];
    const TNoteData& note = object.note;
    const bool smallStave = st.size != 0;
    const int dir = slot >= 0 ? c.members[std::size_t(slot)].dir : StemDirection(note);
    const VoiceFacts& voice = c.Voice(dir);
    // Any direction but up and down has its stem at the note's x.
    const int upOffset = StemXOffsetFor(note, stemUp);
    const int downOffset = StemXOffsetFor(note, stemDown);
    stemOffset = dir == stemUp ? upOffset : dir == stemDown ? downOffset : 0;
    const int headWidth = upOffset - downOffset;

    out.headX = object.x;
    out.stemBaseX = object.x;

    out.wrongSide = slot >= 0 && c.wrongSide[std::size_t(slot)] != 0;
    if (out.wrongSide)
        out.headX += dir == stemDown ? -headWidth : headWidth;

    // Two voices side by side.
    const VoiceExtremes& up = c.up;
    const VoiceExtremes& down = c.down;
    if (up.any && down.any && up.onlyWhole && down.onlyWhole && up.lowest == down.highest) {
        if (dir == stemUp) {
            out.headX += headWidth / 2;
            out.stemBaseX += headWidth / 2;
        } else if (dir == stemDown) {
            out.headX -= headWidth / 2;
            out.stemBaseX -= headWidth / 2;
        }
    } else if (dir == stemDown && up.any) {
        const int shift = SecondVoiceShift(c.downShift, headWidth);
        out.headX += shift;
        out.stemBaseX += shift;
    } else if (dir == stemNone && (up.any || down.any)) {
        const int shift = SecondVoiceShift(c.noneShift, headWidth);
        out.headX += shift;
        out.stemBaseX += shift;
    }

    // Stem end (tail) and head end of the voice.
    const VoiceExtremes& mine = voice.extremes;
    if (dir == stemDown) {
        out.stemEnd = mine.lowestIndex == index;
        out.headEnd = mine.highestIndex == index;
    } else {
        out.stemEnd = mine.highestIndex == index;
        out.headEnd = mine.lowestIndex == index;
    }

    out.beamed = voice.beamed;

    // Dots: right of the head, with room for a flag.
    const bool flagRoom = dir == stemUp && !out.beamed && !voice.anyDisplaced && voice.allFlagged;
    int dotX = out.headX;
    if (smallStave)
        dotX += flagRoom ? 1 : -3;
    else
        dotX += flagRoom ? 7 : 0;
    if (note.d == durBreve)
        dotX += 4;
    else if (note.d == durSemibreve)
        dotX += 1;
    const int dotPos = slot >= 0 ? c.dotPosition[std::size_t(slot)] : 0;
    out.dot = {dotX, st.sy - (gap * dotPos) / 2 + 3};

    if (target == LayoutTarget::Print && dir == stemDown && (out.stemEnd || out.headEnd))
        out.stemBaseX -= 1;
    return out;
}

// The geometry of the chord's members into c.geometry, one entry a member
// in their order, the chord studied already.
void MemberGeometry(const Score& score, int stave, ChordFacts& c, LayoutTarget target)
{
    const TStave& st = score.Stave(stave);
    const int gap = StaveGap(score, stave);
    const std::vector<Member>& members = c.members;
    std::vector<TNoteGeometry>& out = c.geometry;
    out.assign(members.size(), TNoteGeometry{});
    auto headY = [&](const Member& m) { return st.sy - (m.p * NormalGap) / 2; };

    int commonDotX = 0;
    bool firstDot = true;
    for (std::size_t k = 0; k < members.size(); ++k) {
        const Member& m = members[k];
        int stemOffset = 0;
        const TChordNoteLayout lay = LayoutNoteOfChord(st, gap, c, m.index, int(k), target, stemOffset);
        const TNoteData& n = *m.data;
        TNoteGeometry& g = out[k];
        g.laidOut = true;
        g.headX = std::int16_t(lay.headX);
        g.wrongSide = lay.wrongSide;
        g.stem = std::uint8_t(m.dir);
        g.showTail = lay.stemEnd;
        g.headEnd = lay.headEnd;
        g.y = headY(m);

        const int s = n.head == nhSlash ? (m.dir == stemUp ? -NormalGap : NormalGap) : 0;
        g.stemStart = {lay.stemBaseX + stemOffset, g.y + s};
        g.dot = lay.dot;

        // Stem length in half-gaps, positive upwards.
        double length;
        if (n.nsize == 0) {
            const int p = n.p;
            const int ap = std::abs(p);
            length = n.linc + 7;
            if ((m.dir == stemDown && p > 7) || (m.dir == stemUp && p < -7))
                length = ap + n.linc;
            else if (n.xautosh == 0 && ((m.dir == stemUp && p > 0) || (m.dir == stemDown && p < 0)))
                length = ap < 6 ? 7 - ap / 3.0 : 5;
        } else if (n.nsize == 1 || n.nsize == 5) {
            length = n.linc + 4;
        } else {
            length = 7;
        }
        if (m.dir == stemDown)
            length = -length;
        else if (m.dir == stemNone)
            length = 0;

        // On the editing screen a whole note shows a short marker stem, so
        // that its direction can be seen and changed.
        g.markerStem = n.d <= durSemibreve && target == LayoutTarget::Screen;
        if (g.markerStem) {
            const int l = m.dir == stemUp ? MarkerStemLength : m.dir == stemDown ? -MarkerStemLength : 0;
            g.stemEnd = {g.stemStart.x, g.stemStart.y - l};
        } else {
            g.stemEnd = {g.stemStart.x, g.stemStart.y - std::int32_t(RoundHalfEven(4 * length))};
        }

        if (firstDot || lay.dot.x > commonDotX)
            commonDotX = lay.dot.x;
        firstDot = false;
    }

    // Only the outermost head of each stemmed voice keeps its stem end; the
    // other heads draw to it.
    constexpr std::size_t none = std::size_t(-1);
    std::size_t topUp = none, bottomDown = none;
    for (std::size_t k = 0; k < members.size(); ++k) {
        const std::int32_t y = out[k].y;
        if (members[k].dir == stemUp && (topUp == none || y < out[topUp].y))
            topUp = k;
        if (members[k].dir == stemDown && (bottomDown == none || y > out[bottomDown].y))
            bottomDown = k;
    }
    for (std::size_t k = 0; k < members.size(); ++k) {
        TNoteGeometry& g = out[k];
        if (members[k].dir == stemUp && k != topUp)
            g.stemEnd.y = out[topUp].y;
        if (members[k].dir == stemDown && k != bottomDown)
            g.stemEnd.y = out[bottomDown].y;
        g.dot.x = commonDotX;
    }
}

// The geometry of the chord's members into out by object index, the
// members found already.
void ChordGeometryInto(const Score& score, int stave, ChordFacts& c, LayoutTarget target, std::vector<TNoteGeometry>& out)
{
    StudyChord(score.Stave(stave), c);
    MemberGeometry(score, stave, c, target);
    for (std::size_t k = 0; k < c.members.size(); ++k)
        out[std::size_t(c.members[k].index)] = c.geometry[k];
}

// LayoutChord for the chord's notes, the members found already.
void LayoutChordNotes(Score& score, int stave, ChordFacts& c, bool relink, LayoutTarget target)
{
    TStave& st = score.Stave(stave);

    if (relink) {
        // The beam links of each stemmed voice move onto its stem-end note
        // among the members that keep a beam (a quaver or shorter, or a
        // beam tremolo's note): the pack would cut the beam of a crotchet
        // that shares a quaver's stem. A voice with no such member gives
        // them to its stem-end note all the same.
        std::vector<Member> keepers;
        for (const Member& m : c.members)
            if (m.data->d > durCrotchet || m.data->btrem)
                keepers.push_back(m);
        for (int dir : {int(stemUp), int(stemDown)}) {
            VoiceExtremes e = ExtremesOf(keepers, dir);
            if (!e.any)
                e = ExtremesOf(c.members, dir);
            if (!e.any)
                continue;
            const int stemEnd = dir == stemUp ? e.highestIndex : e.lowestIndex;
            const HeldLink back = FindHeldLink(st, c.members, dir, stemEnd, true);
            const HeldLink on = FindHeldLink(st, c.members, dir, stemEnd, false);
            MoveLink(score, stave, back, stemEnd, true);
            MoveLink(score, stave, on, stemEnd, false);
        }
    }

    // Relinking moves beam links only: the chord keeps its notes, but the
    // voices are studied after it, as whether one is beamed may change.
    StudyChord(st, c);
    MemberGeometry(score, stave, c, target);
    for (std::size_t k = 0; k < c.members.size(); ++k) {
        const TNoteGeometry& g = c.geometry[k];
        TScoreObject& o = st.objects[c.members[k].index];
        const TPoint32 beamPoint = o.note.beamPoint;
        const std::int32_t fbx = o.note.fbx, fby = o.note.fby;
        // The layout's head y is at the normal gap, which drawing scales to
        // a small stave; the record holds the height on the stave itself, as
        // every refresh of the stave puts it.
        o.y = StavePositionY(score, stave, o.note.p);
        ApplyNoteGeometry(o.note, g);
        // Beam points are the beams' own; the chord leaves them as they are.
        o.note.beamPoint = beamPoint;
        o.note.fbx = fbx;
        o.note.fby = fby;
    }
}

// The chords of a stave whose x lies in lo..hi, found in one walk of it
// (sorted by x) rather than in a walk for every chord: a full stave has a
// hundred chords and more.
class StaveChords {
public:
    StaveChords(const TStave& stave, int lo, int hi)
    {
        std::array<std::uint32_t, ObjectSlots> byX;
        std::size_t notes = 0;
        const int count = std::min<int>(stave.nobj, MaxObjects);
        for (int i = 1; i <= count; ++i) {
            const TScoreObject& o = stave.objects[i];
            if (o.typ == otNote && !o.note.rest && o.x >= lo && o.x <= hi)
                byX[notes++] = std::uint32_t(o.x + 32768) << 8 | std::uint32_t(i);
        }
        std::sort(byX.begin(), byX.begin() + notes);
        for (std::size_t k = 0; k < notes; ++k) {
            indexes_[k] = std::uint8_t(byX[k] & 0xFF);
            if (k == 0 || byX[k] >> 8 != byX[k - 1] >> 8)
                starts_[chords_++] = std::uint8_t(k);
        }
        starts_[chords_] = std::uint8_t(notes);
        for (std::size_t k = 0; k < chords_; ++k)
            order_[k] = {indexes_[starts_[k]], std::uint8_t(k)};
        // The first notes differ, so the order is a strict one.
        std::sort(order_.begin(), order_.begin() + chords_);
    }

    std::size_t Count() const { return chords_; }
    // The note indexes of chord k, rising; the chords come in the order of
    // their first notes.
    std::span<const std::uint8_t> operator[](std::size_t k) const
    {
        const std::size_t c = order_[k].second;
        return {indexes_.data() + starts_[c], indexes_.data() + starts_[c + 1]};
    }

private:
    std::array<std::uint8_t, ObjectSlots> indexes_{};              // chord by chord
    std::array<std::uint8_t, ObjectSlots + 1> starts_{};           // by chord in x order
    std::array<std::pair<std::uint8_t, std::uint8_t>, ObjectSlots> order_{};   // first note, chord
    std::size_t chords_ = 0;
};

} // namespace

TChordNoteLayout LayoutChordNote(const Score& score, int stave, int index, const TObjectSet& chord, LayoutTarget target)
{
    if (!NotePtr(score, stave, index))
        return {};
    TObjectSet withNote = chord;
    withNote.set(std::size_t(index));
    ChordFacts c;
    MembersOf(score.Stave(stave), withNote, c.members);
    StudyChord(score.Stave(stave), c);
    int stemOffset = 0;
    return LayoutNoteOfChord(score.Stave(stave), StaveGap(score, stave), c, index, c.Slot(index), target, stemOffset);
}

void ComputeChordGeometry(const Score& score, int stave, int x, LayoutTarget target, std::vector<TNoteGeometry>& out)
{
    if (StaveExists(score, stave))
        ComputeChordGeometry(score, stave, NotesAtX(score, stave, x), target, out);
}

void ComputeChordGeometry(const Score& score, int stave, const TObjectSet& chord, LayoutTarget target,
                          std::vector<TNoteGeometry>& out)
{
    if (!StaveExists(score, stave) || chord.empty())
        return;
    if (out.size() < std::size_t(ObjectSlots))
        out.resize(std::size_t(ObjectSlots));
    ChordFacts c;
    MembersOf(score.Stave(stave), chord, c.members);
    ChordGeometryInto(score, stave, c, target, out);
}

void ComputeStaveChordGeometry(const Score& score, int stave, LayoutTarget target, std::vector<TNoteGeometry>& out)
{
    if (!StaveExists(score, stave))
        return;
    if (out.size() < std::size_t(ObjectSlots))
        out.resize(std::size_t(ObjectSlots));
    const TStave& st = score.Stave(stave);
    const StaveChords chords(st, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ChordFacts c;
    for (std::size_t k = 0; k < chords.Count(); ++k) {
        MembersOf(st, chords[k], c.members);
        ChordGeometryInto(score, stave, c, target, out);
    }
}

void ApplyNoteGeometry(TNoteData& note, const TNoteGeometry& g)
{
    note.headX = g.headX;
    note.wrongSide = g.wrongSide;
    note.showTail = g.showTail;
    SetNoteHeadEnd(note, g.headEnd);
    SetNoteMarkerStem(note, g.markerStem);
    note.stemStart = g.stemStart;
    note.stemEnd = g.stemEnd;
    SetNoteDotPoint(note, g.dot);
    note.beamPoint = g.beamPoint;
    note.fbx = g.tail.x;
    note.fby = g.tail.y;
    note.validated = 1;
}

void LayoutChord(Score& score, int stave, int x, bool relink, LayoutTarget target)
{
    if (!StaveExists(score, stave))
        return;
    const TObjectSet chord = NotesAtX(score, stave, x);
    if (chord.empty())
        return;
    ChordFacts c;
    MembersOf(score.Stave(stave), chord, c.members);
    LayoutChordNotes(score, stave, c, relink, target);
}

void LayoutChordsBetween(Score& score, int stave, int lo, int hi)
{
    if (!StaveExists(score, stave))
        return;
    // Relinking moves beam links only, so the chords found first stay.
    const StaveChords chords(score.Stave(stave), lo, hi);
    ChordFacts c;
    for (std::size_t k = 0; k < chords.Count(); ++k) {
        MembersOf(score.Stave(stave), chords[k], c.members);
        LayoutChordNotes(score, stave, c, true, LayoutTarget::Screen);
    }
}

void InvalidateChordLayout(Score& score, int stave, int x)
{
    if (!StaveExists(score, stave))
        return;
    TStave& st = score.Stave(stave);
    const TObjectSet notes = NotesAtXOf(st, x);
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i)
        if (notes.test(std::size_t(i)))
            st.objects[i].note.validated = 0;
}

std::int32_t ObjectDrawWidth(const TScoreObject& object, int referenceDuration, int level)
{
    int width = 0;
    if (const auto step = ObjectKind(object.typ).entryStep; step && step(object, referenceDuration, level, width))
        return width;
    const std::size_t b = std::size_t(std::clamp(level, 1, 5) - 1);
    static constexpr int digits[5] = {11, 19, 30, 47, 72};
    static constexpr int bars[5] = {6, 9, 13, 20, 30};
    static constexpr int others[5] = {12, 18, 27, 40, 60};
    const int sy = object.sy;
    if ((sy >= 8 && sy <= 17) || sy == 19 || sy == 20)
        return digits[b];
    if (sy == 39 || sy == 40 || sy == 67 || sy == 68)
        return bars[b];
    return others[b];
}

void InstallChordLayout()
{
    static DrawingChordLayout layout;
    SetChordLayout(&layout);
}
