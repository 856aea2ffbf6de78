#include "window/piano_reduction.h"

#include "layout/neaten.h"
#include "layout/pagination.h"
#include "layout/stave_structure.h"
#include "model/curve_chains.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/score_window.h"
#include "model/stave_copies.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr int NoStavesLeftId = 980;
constexpr int OctavePositions = 5;   // treble to bass clef an octave lower
constexpr int RestPosition = 5;      // above or below the middle line
constexpr int NearTolerance = 5;
constexpr int AnyStem = 4;
constexpr int AnyDuration = 8;
const char* const WrongSystemsText = "There must be 3 or 4 staves in all systems";

// Half stave spaces times n, in pixels.
int HalfSpaces(const Score& score, int stave, int n) { return StaveGap(score, stave) * n / 2; }

bool IsSignature(const TScoreObject& o)
{
    const TObjectKind& kind = ObjectKind(o.typ);
    return kind.openingSignature || kind.timeSignature;
}

// What a voice takes to its piano stave: its notes and rests, their
// accidentals and, for an odd voice, its clefs, keys and time signatures.
bool GoesToPiano(const TScoreObject& o, bool odd)
{
    return ObjectKind(o.typ).voiceMusic || (odd && IsSignature(o));
}

int ObjectsGoingToPiano(const Score& score, int stave, bool odd)
{
    const TStave& s = score.Stave(stave);
    int count = 0;
    for (int i = 1; i <= std::min<int>(s.nobj, MaxObjects); ++i)
        count += GoesToPiano(s.objects[i], odd) ? 1 : 0;
    return count;
}

struct VocalSystem {
    int top = 0;     // its first stave before any piano staves were added
    int staves = 0;
};

// The systems of the reduction; empty, after the message, when one of them
// is no vocal system of 3 or 4 staves or the room runs out.
std::vector<VocalSystem> SystemsToReduce(const Score& score, int first, int last, std::uint8_t terminology)
{
    std::vector<VocalSystem> systems;
    for (int top = SystemTopOf(score, first); top >= 1 && top <= last && top <= score.NStaves;) {
        const int n = StavesInSystem(score, top);
        if (n < 3 || n > 4) {
            ErrorBox(WrongSystemsText);
            return {};
        }
        systems.push_back({top, n});
        top += n;
    }
    if (systems.empty())
        return {};
    if (int(score.NStaves) + 2 * int(systems.size()) > MaxStaves) {
        ErrorBox(LoadStr(NoStavesLeftId));
        return {};
    }
    for (const VocalSystem& system : systems) {
        for (int pair = 0; pair < system.staves; pair += 2) {
            int count = ObjectsGoingToPiano(score, system.top + pair, true);
            if (pair + 1 < system.staves)
                count += ObjectsGoingToPiano(score, system.top + pair + 1, false);
            if (count > MaxObjects) {
                ErrorBox(StringPrintf("The piano %s for %ss %d to %d would hold more than %d objects.\n"
                                      "No piano reduction was made.",
                                      StaveWordLower(terminology).c_str(), StaveWordLower(terminology).c_str(), system.top + pair,
                                      std::min(system.top + pair + 1, system.top + system.staves - 1), MaxObjects));
                return {};
            }
        }
    }
    return systems;
}

// The voice on its own stave as it goes to the piano: its stems one way,
// its rests to one side, everything it does not take away deleted except
// the bar lines, which the centring of whole-bar rests still reads.
void PrepareVoice(Score& score, int stave, int stem, bool odd)
{
    TStave& s = score.Stave(stave);
    const int restY = HalfSpaces(score, stave, RestPosition);
    for (int i = 1; i <= std::min<int>(s.nobj, MaxObjects); ++i) {
        TScoreObject& o = s.objects[i];
        if (o.typ == otNote) {
            o.note.s = std::uint8_t(stem);
            if (o.note.rest) {
                o.note.p = std::int8_t(stem == stemUp ? RestPosition : -RestPosition);
                o.y = stem == stemUp ? s.sy - restY : s.sy + restY;
            }
        } else if (o.typ != otBarline && !GoesToPiano(o, odd)) {
            ClearObject(o);
        }
    }
}

// Appends the stave's objects, bar lines aside, to the target stave at the
// same height relative to its lines; links among them follow, links to
// other staves go.
void AppendVoice(Score& score, int source, int target)
{
    const TStave& from = score.Stave(source);
    TStave& to = score.Stave(target);
    std::array<std::uint8_t, 256> map{};
    int next = to.nobj;
    const int count = std::min<int>(from.nobj, MaxObjects);
    for (int i = 1; i <= count && next < MaxObjects; ++i)
        if (from.objects[i].typ != otNothing && from.objects[i].typ != otBarline)
            map[std::size_t(i)] = std::uint8_t(++next);
    const std::int32_t dy = to.sy - from.sy;
    for (int i = 1; i <= count; ++i) {
        if (map[std::size_t(i)] == 0)
            continue;
        TScoreObject o = from.objects[i];
        o.y += dy;
        if (const auto copyLinks = ObjectKind(o.typ).copyLinks)
            copyLinks(o, map.data());
        AppendObject(to, o);   // map[i] is its slot: the map counted only what fits
    }
}

// Ties of two voices on one stave bend away from each other; two rests of
// one value at one place become one on the middle line.
void TidyPianoStave(Score& score, int stave)
{
    TStave& s = score.Stave(stave);
    for (int i = 1; i <= std::min<int>(s.nobj, MaxObjects); ++i) {
        TScoreObject& o = s.objects[i];
        if (o.typ != otNote || o.note.t_lf == 0)
            continue;
        const bool alone = FindNoteNear(score, stave, i, o.x, false, AnyStem, AnyDuration, NearTolerance) == 0;
        o.note.t_ov = alone ? o.note.s == stemDown : o.note.s == stemUp;
    }
    for (int i = 1; i <= std::min<int>(s.nobj, MaxObjects); ++i) {
        TScoreObject& o = s.objects[i];
        if (o.typ != otNote || !o.note.rest)
            continue;
        const int other = FindNoteNear(score, stave, i, o.x, true, AnyStem, o.note.d, NearTolerance);
        if (other == 0)
            continue;
        DeleteObject(score, stave, other);
        o.note.p = 0;
        o.y = s.sy;
    }
}

// Both piano staves after the last stave of the system: a braced pair
// bound into the system, which now ends (and breaks the page, if it did)
// with the lower one.
void BindPianoStaves(Score& score, int last)
{
    TStave& voice = score.Stave(last);
    TStave& upper = score.Stave(last + 1);
    TStave& lower = score.Stave(last + 2);
    lower.pagebreak = voice.pagebreak;
    voice.pagebreak = 0;
    voice.join = 1;
    voice.bthru = 0;
    upper.brace = 1;
    upper.join = 1;
    upper.bthru = 1;
    lower.join = 0;
    for (TStave* piano : {&upper, &lower}) {
        piano->minx = voice.minx;
        piano->maxx = voice.maxx;
    }
}

void ReduceSystem(Score& score, const EditSession& session, const VocalSystem& system, int type)
{
    const int top = system.top;
    const int last = top + system.staves - 1;
    StaveCopies voices(score, top, last);
    for (int i = 1; i <= system.staves; ++i) {
        const int stave = top + i - 1;
        const bool odd = i % 2 == 1;
        const bool octave = type == rtTTBB || (type == rtSATB && i == 3);
        if (octave && (GetStaveClef(score, stave) & 0xFF) == ckTreble)
            ConvertTrebleToBass(score, stave);
        PrepareVoice(score, stave, odd ? stemUp : stemDown, odd);
        CentreLoneObjectsInBars(score, session, stave);
        const int target = i <= 2 ? last + 1 : last + 2;
        AppendVoice(score, stave, target);
        TidyPianoStave(score, target);
    }
    // The vocal staves go back as they were.
    voices.Exchange();
    StaveRefresh(score, session, last + 1);
    StaveRefresh(score, session, last + 2);
}

} // namespace

void ConvertTrebleToBass(Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return;
    TStave& s = score.Stave(stave);
    const int shift = HalfSpaces(score, stave, OctavePositions);
    for (int i = 1; i <= std::min<int>(s.nobj, MaxObjects); ++i) {
        TScoreObject& o = s.objects[i];
        switch (o.typ) {
        case otNote:
            o.note.p = std::int8_t(std::clamp(o.note.p + OctavePositions, -128, 127));
            o.y -= shift;
            break;
        case otAccidental:
            o.accidental.ap = std::int8_t(std::clamp(o.accidental.ap + OctavePositions, -128, 127));
            o.y -= shift;
            break;
        case otCurve:
            o.y -= shift;
            break;
        case otClef:
            if (o.clef.clef == ckTreble) {
                o.clef.clef = ckBass;
                o.clef.oct8up = 0;
                o.clef.oct8dn = 0;
                o.sy = ClefCode(o.clef);
            }
            break;
        default: break;
        }
    }
}

int FindNoteNear(const Score& score, int stave, int excluded, int x, bool rest, int stem, int duration, int tolerance)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= std::min<int>(s.nobj, MaxObjects); ++i) {
        const TScoreObject& o = s.objects[i];
        if (i == excluded || o.typ != otNote || bool(o.note.rest) != rest)
            continue;
        if ((stem != AnyStem && o.note.s != stem) || (duration != AnyDuration && o.note.d != duration))
            continue;
        if (std::abs(o.x - x) <= tolerance)
            return i;
    }
    return 0;
}

bool AddPianoReduction(Score& score, EditSession& session, int first, int last, int type)
{
    if (first < 1 || first > score.NStaves)
        return false;
    const std::vector<VocalSystem> systems = SystemsToReduce(score, first, std::min(last, int(score.NStaves)), session.Window().Options().Terminology);
    if (systems.empty())
        return false;
    EditTransaction edit(score, session, UndoScope::WholeScore(score));
    int added = 0;
    for (VocalSystem system : systems) {
        system.top += added;
        const int lastVoice = system.top + system.staves - 1;
        if (!InsertStavesUnasked(score, session, edit, lastVoice, false, false, 2)) {
            edit.RollBack();
            ErrorBox(LoadStr(NoStavesLeftId));
            return false;
        }
        added += 2;
        BindPianoStaves(score, lastVoice);
        ReduceSystem(score, session, system, type);
    }
    edit.ChangedPage();
    edit.AtCommit([&score, &session] { PaginateSystems(score, session, session.Window().PageImageHeight()); });
    return true;
}
