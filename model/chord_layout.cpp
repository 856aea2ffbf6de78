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

#include "model/lookups.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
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

// The notes of the set. Automatic stems take one direction for all of them,
// as a chord does: down when the highest and lowest positions add up to 0
// or more.
std::vector<Member> MembersOf(const TStave& stave, const TObjectSet& chord)
{
    std::vector<Member> members;
    members.reserve(8);   // room for most chords at once
    bool anyAuto = false;
    int lowest = 0, highest = 0;
    // The set is walked a byte at a time: a chord has a few members, and
    // chord layout asks for them several times for every chord of a stave.
    const int last = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= last; ++i) {
        if (chord.bytes()[i >> 3] == 0) {
            i |= 7;
            continue;
        }
        if (!chord.test(std::size_t(i)))
            continue;
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otNote || o.note.rest)
            continue;
        members.push_back({i, o.note.p, StemDirection(o.note), &o.note});
        if (o.note.s == stemAuto) {
            lowest = anyAuto ? std::min<int>(lowest, o.note.p) : o.note.p;
            highest = anyAuto ? std::max<int>(highest, o.note.p) : o.note.p;
            anyAuto = true;
        }
    }
    const int autoDir = highest + lowest >= 0 ? stemDown : stemUp;
    for (Member& m : members)
        if (m.data->s == stemAuto)
            m.dir = autoDir;
    return members;
}

// The members of one voice, from the stem's start end: upwards for stem up
// and stemless voices, downwards for stem down. Equal positions keep index
// order.
std::vector<Member> VoiceFromStemStart(const std::vector<Member>& members, int dir)
{
    std::vector<Member> voice;
    for (const Member& m : members)
        if (m.dir == dir)
            voice.push_back(m);
    std::stable_sort(voice.begin(), voice.end(), [dir](const Member& a, const Member& b) {
        return dir == stemDown ? a.p > b.p : a.p < b.p;
    });
    return voice;
}

// The space in which each dotted note of the voice puts its dots; a note
// whose space is taken by an earlier dot tries the spaces around it.
int DotPosition(const std::vector<Member>& members, int dir, int index)
{
    bool hasUp = false;
    for (const Member& m : members)
        hasUp |= m.dir == stemUp;
    auto ownSpace = [&](const Member& m) {
        if (m.p % 2 != 0)
            return m.p;
        return m.dir == stemDown && hasUp ? m.p - 1 : m.p + 1;
    };

    std::array<bool, 512> taken{};
    auto isTaken = [&](int pos) { return pos >= -256 && pos < 256 && taken[std::size_t(pos + 256)]; };
    int result = 0;
    bool found = false;
    for (const Member& m : members) {
        if (m.dir != dir || m.data->dots == 0)
            continue;
        const int space = ownSpace(m);
        int pos = space;
        if (isTaken(pos)) {
            // even p: -2, +4, -4, +6, -6 ...; odd p: +2, -2, +4, -4 ...
            std::vector<int> steps;
            if (m.p % 2 == 0) {
                steps.push_back(-2);
                for (int k = 2; k <= 128; ++k) {
                    steps.push_back(2 * k);
                    steps.push_back(-2 * k);
                }
            } else {
                for (int k = 1; k <= 128; ++k) {
                    steps.push_back(2 * k);
                    steps.push_back(-2 * k);
                }
            }
            for (int step : steps) {
                if (!isTaken(space + step)) {
                    pos = space + step;
                    break;
                }
            }
        }
        if (pos >= -256 && pos < 256)
            taken[std::size_t(pos + 256)] = true;
        if (m.index == index) {
            result = pos;
            found = true;
        }
    }
    if (!found) {
        for (const Member& m : members)
            if (m.index == index)
                return ownSpace(m);
    }
    return result;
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

// The shift of a voice that stands beside another one: positions a second
// apart, or a shared position with heads of different classes, push it
// right of the other voice's stem.
int SecondVoiceShift(const std::vector<Member>& members, int dir, int otherDir, int headWidth)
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
        return 0;
    const VoiceExtremes mine = ExtremesOf(members, dir);
    const VoiceExtremes other = ExtremesOf(members, otherDir);
    int shift = headWidth + 2;
    if (other.lowest - mine.highest == 1)
        shift = headWidth;
    if (shared)
        shift = headWidth + 1;
    return shift;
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

// ---------------------------------------------------------------------------
// Layout

TChordNoteLayout LayoutChordNote(const Score& score, int stave, int index, const TObjectSet& chord, LayoutTarget target)
{
    TChordNoteLayout out;
    const TScoreObject* object = NotePtr(score, stave, index);
    if (!object)
        return out;
    const TStave& st = score.Stave(stave);
    const TNoteData& note = object->note;
    const bool smallStave = st.size != 0;
    TObjectSet withNote = chord;
    withNote.set(std::size_t(index));
    const std::vector<Member> members = MembersOf(st, withNote);
    int dir = StemDirection(note);
    for (const Member& m : members)
        if (m.index == index)
            dir = m.dir;
    const int headWidth = HeadWidth(note, false);

    out.headX = object->x;
    out.stemBaseX = object->x;

    // Seconds within the voice: each head a step from the one before it
    // changes side; a larger step goes back to the normal side.
    const std::vector<Member> voice = VoiceFromStemStart(members, dir);
    bool side = false;
    bool anyDisplaced = false;
    for (std::size_t k = 0; k < voice.size(); ++k) {
        if (k > 0) {
            const int step = std::abs(voice[k].p - voice[k - 1].p);
            if (step == 1)
                side = !side;
            else if (step > 1)
                side = false;
        }
        anyDisplaced |= side;
        if (voice[k].index == index)
            out.wrongSide = side;
    }
    if (out.wrongSide)
        out.headX += dir == stemDown ? -headWidth : headWidth;

    // Two voices side by side.
    const VoiceExtremes up = ExtremesOf(members, stemUp);
    const VoiceExtremes down = ExtremesOf(members, stemDown);
    if (up.any && down.any && up.onlyWhole && down.onlyWhole && up.lowest == down.highest) {
        if (dir == stemUp) {
            out.headX += headWidth / 2;
            out.stemBaseX += headWidth / 2;
        } else if (dir == stemDown) {
            out.headX -= headWidth / 2;
            out.stemBaseX -= headWidth / 2;
        }
    } else if (dir == stemDown && up.any) {
        const int shift = SecondVoiceShift(members, stemDown, stemUp, headWidth);
        out.headX += shift;
        out.stemBaseX += shift;
    } else if (dir == stemNone && (up.any || down.any)) {
        const int shift = SecondVoiceShift(members, stemNone, up.any ? stemUp : stemDown, headWidth);
        out.headX += shift;
        out.stemBaseX += shift;
    }

    // Stem end (tail) and head end of the voice.
    const VoiceExtremes mine = ExtremesOf(members, dir);
    if (dir == stemDown) {
        out.stemEnd = mine.lowestIndex == index;
        out.headEnd = mine.highestIndex == index;
    } else {
        out.stemEnd = mine.highestIndex == index;
        out.headEnd = mine.lowestIndex == index;
    }

    out.beamed = VoiceBeamed(st, members, dir);

    // Dots: right of the head, with room for a flag.
    const bool flagRoom = dir == stemUp && !out.beamed && !anyDisplaced
                          && std::all_of(voice.begin(), voice.end(),
                                         [](const Member& m) { return m.data->d >= durQuaver; });
    int dotX = out.headX;
    if (smallStave)
        dotX += flagRoom ? 1 : -3;
    else
        dotX += flagRoom ? 7 : 0;
    if (note.d == durBreve)
        dotX += 4;
    else if (note.d == durSemibreve)
        dotX += 1;
    const int dotPos = DotPosition(members, dir, index);
    out.dot = {dotX, st.sy - (StaveGap(score, stave) * dotPos) / 2 + 3};

    if (target == LayoutTarget::Print && dir == stemDown && (out.stemEnd || out.headEnd))
        out.stemBaseX -= 1;
    return out;
}

void ComputeChordGeometry(const Score& score, int stave, int x, LayoutTarget target, std::vector<TNoteGeometry>& out)
{
    if (StaveExists(score, stave))
        ComputeChordGeometry(score, stave, NotesAtX(score, stave, x), target, out);
}

namespace {

// The geometry of the chord's members, one entry a member in their order.
void MemberGeometry(const Score& score, int stave, const TObjectSet& chord, const std::vector<Member>& members, LayoutTarget target,
                    std::vector<TNoteGeometry>& out)
{
    const TStave& st = score.Stave(stave);
    out.assign(members.size(), TNoteGeometry{});
    auto headY = [&](const Member& m) { return st.sy - (m.p * NormalGap) / 2; };

    int commonDotX = 0;
    bool firstDot = true;
    for (std::size_t k = 0; k < members.size(); ++k) {
        const Member& m = members[k];
        const TChordNoteLayout lay = LayoutChordNote(score, stave, m.index, chord, target);
        const TNoteData& n = st.objects[m.index].note;
        TNoteGeometry& g = out[k];
        g.laidOut = true;
        g.headX = std::int16_t(lay.headX);
        g.wrongSide = lay.wrongSide;
        g.showTail = lay.stemEnd;
        g.headEnd = lay.headEnd;
        g.y = headY(m);

        const int s = n.head == nhSlash ? (m.dir == stemUp ? -NormalGap : NormalGap) : 0;
        g.stemStart = {lay.stemBaseX + StemXOffsetFor(n, m.dir), g.y + s};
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

} // namespace

void ComputeChordGeometry(const Score& score, int stave, const TObjectSet& chord, LayoutTarget target,
                          std::vector<TNoteGeometry>& out)
{
    if (!StaveExists(score, stave) || chord.empty())
        return;
    if (out.size() < std::size_t(ObjectSlots))
        out.resize(std::size_t(ObjectSlots));
    const std::vector<Member> members = MembersOf(score.Stave(stave), chord);
    std::vector<TNoteGeometry> geometry;
    MemberGeometry(score, stave, chord, members, target, geometry);
    for (std::size_t k = 0; k < members.size(); ++k)
        out[std::size_t(members[k].index)] = geometry[k];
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

namespace {

// LayoutChord for the chord's notes, found already.
void LayoutChordNotes(Score& score, int stave, const TObjectSet& chord, bool relink, LayoutTarget target)
{
    TStave& st = score.Stave(stave);

    if (relink) {
        // The beam links of each stemmed voice move onto its stem-end note.
        const std::vector<Member> members = MembersOf(st, chord);
        for (int dir : {int(stemUp), int(stemDown)}) {
            const VoiceExtremes e = ExtremesOf(members, dir);
            if (!e.any)
                continue;
            const int stemEnd = dir == stemUp ? e.highestIndex : e.lowestIndex;
            const HeldLink back = FindHeldLink(st, members, dir, stemEnd, true);
            const HeldLink on = FindHeldLink(st, members, dir, stemEnd, false);
            MoveLink(score, stave, back, stemEnd, true);
            MoveLink(score, stave, on, stemEnd, false);
        }
    }

    // Relinking moves beam links only: the chord keeps its notes.
    const std::vector<Member> members = MembersOf(st, chord);
    std::vector<TNoteGeometry> geometry;
    MemberGeometry(score, stave, chord, members, target, geometry);
    for (std::size_t k = 0; k < members.size(); ++k) {
        const TNoteGeometry& g = geometry[k];
        TScoreObject& o = st.objects[members[k].index];
        const TPoint32 beamPoint = o.note.beamPoint;
        const std::int32_t fbx = o.note.fbx, fby = o.note.fby;
        o.y = g.y;
        ApplyNoteGeometry(o.note, g);
        // Beam points are the beams' own; the chord leaves them as they are.
        o.note.beamPoint = beamPoint;
        o.note.fbx = fbx;
        o.note.fby = fby;
    }
}

} // namespace

void LayoutChord(Score& score, int stave, int x, bool relink, LayoutTarget target)
{
    if (!StaveExists(score, stave))
        return;
    const TObjectSet chord = NotesAtX(score, stave, x);
    if (chord.empty())
        return;
    LayoutChordNotes(score, stave, chord, relink, target);
}

void LayoutChordsBetween(Score& score, int stave, int lo, int hi)
{
    if (!StaveExists(score, stave))
        return;
    // The chords in the order of their first notes, gathered in one walk.
    const TStave& st = score.Stave(stave);
    std::vector<std::pair<int, TObjectSet>> chords;
    std::map<int, std::size_t> at;
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ != otNote || o.note.rest || o.x < lo || o.x > hi)
            continue;
        const auto [where, added] = at.emplace(o.x, chords.size());
        if (added)
            chords.emplace_back(o.x, TObjectSet{});
        chords[where->second].second.set(std::size_t(i));
    }
    for (const auto& chord : chords)
        LayoutChordNotes(score, stave, chord.second, true, LayoutTarget::Screen);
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
