#include "window/note_editing.h"

#include "model/beam_links.h"
#include "model/curve_chains.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/symbols.h"
#include "model/chord_layout.h"
#include "window/edit_state.h"
#include "window/placing.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace noteedit {

void TEditOutcome::Reach(int stave)
{
    if (stave < 1)
        return;
    firstStave = firstStave ? std::min(firstStave, stave) : stave;
    lastStave = std::max(lastStave, stave);
}

namespace {

// Warnings of these edits.
constexpr int kMsgOffPaper = 214;
constexpr int kMsgNoBeamPartner = 917;
constexpr int kMsgChordHoldsBeam = 1066;
constexpr int kMsgPlaybackDiffers = 1103;

// The flat-tie bit of a note's tie flags and of a curve's style byte.
constexpr std::uint8_t kFlatBit = 4;
// Curve chains and beam walks in a damaged file may loop.
constexpr int kWalkLimit = 256;

bool IsNonRest(const TScoreObject& o) { return o.typ == otNote && !o.note.rest; }

TScoreObject* Focus()
{
    if (FocusStave < 0 || FocusObject < 1)
        return nullptr;
    return ObjectPtr(TheScore, FocusStave, FocusObject);
}

TScoreObject* FocusOfType(int type)
{
    TScoreObject* o = Focus();
    return o && o->typ == type ? o : nullptr;
}

TScoreObject* FocusNonRest()
{
    TScoreObject* o = FocusOfType(otNote);
    return o && !o->note.rest ? o : nullptr;
}

bool PendingIs(int type) { return ObjectPending && PendingObject.typ == type; }
bool PendingNote() { return PendingIs(otNote); }
bool PendingNonRest() { return PendingNote() && !PendingObject.note.rest; }

// The starters copy a pending note or accidental into its slot after every
// change (a bar line or an ornament leaves it blank): keep it that way.
void CopyPendingIntoSlot()
{
    if (TScoreObject* slot = ObjectPtr(TheScore, CurStave, PendingSlot()); slot && slot->typ == PendingObject.typ)
        *slot = PendingObject;
}

// The window keeps a copy of the focus object in PendingObject.
void RefreshFocusCopy()
{
    if (!ObjectPending)
        if (const TScoreObject* o = Focus())
            PendingObject = *o;
}

void RelayoutChordAt(int stave, int x)
{
    InvalidateChordLayout(TheScore, stave, x);
    LayoutChord(TheScore, stave, x, false);
}

int NoteY(int stave, int p) { return Stave(stave).sy - (StaveGap(TheScore, stave) * p) / 2; }

void ReachBeamSpan(TEditOutcome& out, int stave, int i)
{
    const StaveSpan span = BeamStaveSpan(TheScore, stave, i);
    out.Reach(span.low);
    out.Reach(span.high);
}

// The staves an edit may touch, copied before it. Commit compares them
// with what the edit left: when any changed, the originals go back for as
// long as the edit's transaction opens (so that its undo record holds the
// score as it was before the edit), then the edit's result returns. The
// transaction commits when the snapshot goes, after the edit's own layout
// work: the score is marked modified and the staves the outcome reaches by
// then are repainted once. Their objects keep their order (an edit changes
// them in place, and the focus keeps its index), so nothing is packed. An
// edit that changed nothing writes no record and repaints nothing.
//
// A pending edit's snapshot leaves the reserved slot out: a change of the
// pending note alone is no change of the score, and the undo record holds
// the score without the slot, as the completion's record does.
class StaveSnapshot {
public:
    StaveSnapshot(int low, int high, int pendingSlot = 0) : slot_(pendingSlot), pending_(PendingObject)
    {
        low_ = std::max(low, 1);
        high_ = std::min(high, int(NStaves));
        for (int s = low_; s <= high_; ++s)
            before_.push_back(StaveExists(TheScore, s) ? std::make_unique<TStave>(Stave(s)) : nullptr);
    }

    ~StaveSnapshot()
    {
        if (!edit_ || !edit_->Open())
            return;
        if (outcome_ && outcome_->firstStave)
            edit_->Repaint(outcome_->firstStave, outcome_->lastStave);
    }

    bool Commit(TEditOutcome& out)
    {
        int first = 0, last = 0;
        for (int s = low_; s <= high_; ++s) {
            const TStave* was = Before(s);
            if (was && StaveExists(TheScore, s) && Differs(s, *was)) {
                first = first ? first : s;
                last = s;
            }
        }
        if (!first)
            return false;
        if (slot_) {
            first = std::min<int>(first, CurStave);
            last = std::max<int>(last, CurStave);
        }
        std::vector<std::unique_ptr<TStave>> after;
        for (int s = first; s <= last; ++s) {
            after.push_back(std::make_unique<TStave>(Stave(s)));
            if (const TStave* was = Before(s))
                Stave(s) = *was;
        }
        // A failed write throws with the score still as it was.
        if (slot_) {
            edit_.emplace(TheScore, TheSession, UndoScope::None());
            try {
                SaveWithoutReservedSlot(*edit_, UndoScope::Staves(first, last));
            } catch (...) {
                // The pending object goes back with its slot.
                edit_->Cancel();
                edit_.reset();
                PendingObject = pending_;
                throw;
            }
        } else {
            edit_.emplace(TheScore, TheSession, UndoScope::Staves(first, last));
        }
        for (int s = first; s <= last; ++s)
            Stave(s) = *after[std::size_t(s - first)];
        outcome_ = &out;
        out.changed = true;
        out.Reach(first);
        out.Reach(last);
        return true;
    }

private:
    const TStave* Before(int s) const
    {
        return s >= low_ && s <= high_ ? before_[std::size_t(s - low_)].get() : nullptr;
    }

    bool Differs(int s, const TStave& was) const
    {
        if (!slot_ || s != CurStave || slot_ > MaxObjects)
            return std::memcmp(&was, &Stave(s), sizeof(TStave)) != 0;
        auto now = std::make_unique<TStave>(Stave(s));
        now->objects[slot_] = was.objects[slot_];
        return std::memcmp(&was, now.get(), sizeof(TStave)) != 0;
    }

    int slot_ = 0;
    TScoreObject pending_;
    int low_ = 1;
    int high_ = 0;
    std::vector<std::unique_ptr<TStave>> before_;
    std::optional<EditTransaction> edit_;
    const TEditOutcome* outcome_ = nullptr;
};

// The staves around s that a tie or beam edit reaches: the neighbours for
// cross-stave beams, the part's staves of the neighbouring systems for ties
// across the break.
StaveSnapshot SnapshotAround(int s, int pendingSlot = 0)
{
    int low = s - 1, high = s + 1;
    if (const int prev = PrevSystemStave(TheScore, s))
        low = std::min(low, prev);
    if (const int next = NextSystemStave(TheScore, s))
        high = std::max(high, next);
    return StaveSnapshot(low, high, pendingSlot);
}

// The end of a pending edit: when it changed notes beside the pending one
// (a tie or beam partner), one transaction records and repaints them.
TEditOutcome FinishPendingEdit(StaveSnapshot& snapshot, TEditOutcome& out)
{
    snapshot.Commit(out);
    return out;
}

// The end of a focus edit: the undo record when the score changed, the
// chord of a changed note laid out again, the window's copy refreshed.
TEditOutcome FinishFocusEdit(StaveSnapshot& snapshot, TEditOutcome& out, int stave, const TScoreObject& o)
{
    if (snapshot.Commit(out) && o.typ == otNote)
        RelayoutChordAt(stave, o.x);
    RefreshFocusCopy();
    return out;
}

// ---------------------------------------------------------------------------
// Ties

// The tie partner on the left of x: the nearest non-rest note (the first of
// several at one x) of the same pitch, or of the same voice.
int TiePartnerLeft(int stave, const TNoteData& note, int x, int self, bool samePitch)
{
    const TStave& st = Stave(stave);
    const int voice = StemDirection(note);
    int best = 0, bestX = 0;
    for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
        const TScoreObject& o = st.objects[i];
        if (i == self || !IsNonRest(o) || o.x >= x)
            continue;
        const bool matches = samePitch ? o.note.p == note.p : StemDirection(o.note) == voice;
        if (matches && (best == 0 || o.x > bestX)) {
            best = i;
            bestX = o.x;
        }
    }
    return best;
}

// The tie keys: a tied note takes the new direction or, pressed with its own
// direction, loses the tie; an untied note is tied to its partner on the
// left (for the same pitch, the previous system's stave when this one has
// none). self is the note's index (the reserved slot for the pending note).
// Returns the partner whose link changed, 0 for none or the other system.
int TieToLeft(int stave, TNoteData& n, int self, int x, bool samePitch, int over)
{
    if (n.t_lf) {
        if (n.t_ov != over) {
            n.t_ov = std::uint8_t(over);
            return 0;
        }
        int partner = 0;
        if (n.t_lf == CrossSystemTie) {
            LinkTieFromPrevSystem(TheScore, stave, n.p, 0);
        } else if (TScoreObject* p = NotePtr(TheScore, stave, n.t_lf)) {
            if (p->note.t_rt == self)
                p->note.t_rt = 0;
            partner = n.t_lf;
        }
        n.t_lf = 0;
        n.t_ov = 0;
        n.validated = 0;
        return partner;
    }
    const int partner = TiePartnerLeft(stave, n, x, self, samePitch);
    if (!partner) {
        if (samePitch && PrevSystemHasPitch(TheScore, stave, n.p) == CrossSystemTie) {
            n.t_lf = CrossSystemTie;
            n.t_ov = std::uint8_t(over);
            n.validated = 0;
            LinkTieFromPrevSystem(TheScore, stave, n.p, CrossSystemTie);
        }
        return 0;
    }
    n.t_lf = std::uint8_t(partner);
    n.t_ov = std::uint8_t(over);
    n.validated = 0;
    Stave(stave).objects[partner].note.t_rt = std::uint8_t(self);
    return partner;
}

// ---------------------------------------------------------------------------
// Curves

// Follows a curve chain from point i by c_rt (forward) or c_lf links.
template <typename Visit>
void WalkCurve(int stave, int i, bool forward, Visit visit)
{
    for (int steps = 0; steps < kWalkLimit; ++steps) {
        TScoreObject* o = ObjectPtr(TheScore, stave, i);
        if (!o || o->typ != otCurve)
            return;
        visit(*o);
        i = forward ? o->curve.c_rt : o->curve.c_lf;
        if (i == 0)
            return;
    }
}

// Copies the point's thickness and style to every point of its chain.
void PropagateCurveAttributes(int stave, int point)
{
    const TCurveData from = Stave(stave).objects[point].curve;
    auto copy = [&from](TScoreObject& o) {
        o.curve.cdep = from.cdep;
        o.curve.catt = from.catt;
    };
    WalkCurve(stave, point, true, copy);
    WalkCurve(stave, point, false, copy);
}

// ---------------------------------------------------------------------------
// Vertical steps

bool CrossesMiddleLine(int from, int to) { return (from >= 0) != (to >= 0); }

// The new stave position of an object moved by one step up or down; false
// when it stays where it is or has no stave position.
bool VerticalPitch(const TScoreObject& o, int stave, bool up, int& p)
{
    const auto keyStep = ObjectKind(o.typ).keyStep;
    return keyStep && keyStep(o, Stave(stave).lines, up, p);
}

// A note that is not a rest would leave the page image.
bool WouldLeavePage(const TScoreObject& o, bool up, int pageHeight)
{
    if (!IsNonRest(o))
        return false;
    const int a = up ? 7 : -7;
    const int y = o.y - (4 * a + a);
    return y < 0 || y > pageHeight;
}

// Moves the object one step of the arrow keys; false when it stays.
bool StepVertically(TScoreObject& o, int stave, bool up)
{
    const TObjectKind& kind = ObjectKind(o.typ);
    if (kind.keyStepPixels) {
        o.y += up ? -kind.keyStepPixels : kind.keyStepPixels;
        return true;
    }
    int p = 0;
    if (!kind.setPosition || !VerticalPitch(o, stave, up, p))
        return false;
    kind.setPosition(o, p);
    o.y = NoteY(stave, p);
    return true;
}

bool MovesVertically(const TScoreObject& o)
{
    const TObjectKind& kind = ObjectKind(o.typ);
    return kind.keyStep || kind.keyStepPixels;
}

// ---------------------------------------------------------------------------
// Attributes

int AttributeBit(char letter)
{
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'G': return oaGlobal;
    case 'Y': return oaInvisible;
    case 'R': return oaReplicate;
    case 'M': return oaImmobile;
    default: return -1;
    }
}

const char* AttributeWord(int bit, bool on)
{
    switch (bit) {
    case oaGlobal: return on ? "Global" : "Local";
    case oaImmobile: return on ? "Immobile" : "Movable";
    case oaReplicate: return on ? "Replicatable" : "Normal";
    default: return on ? "Invisible" : "Visible";
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Tables

int MaxDots() { return settings::ThreeDots ? 3 : 1; }

std::uint8_t NextStaccato(std::uint8_t stac)
{
    switch (stac) {
    case 0: return 1;
    case 1: return 3;
    case 3: return 2;
    case 2: return 4;
    default: return 0;
    }
}

std::uint8_t NextEmphasis(char key, std::uint8_t emp)
{
    static constexpr std::uint8_t dash[7] = {1, 4, 5, 6, 2, 3, 0};      // - and =
    static constexpr std::uint8_t greater[7] = {2, 4, 5, 6, 0, 3, 1};   // >
    if (emp > 6)
        return 0;
    return key == '>' ? greater[emp] : dash[emp];
}

int NextAccidentalKind(int kind, bool quarterTones)
{
    switch (kind) {
    case 0: return 1;
    case 1: return -1;
    case -1: return -2;
    case -2: return 2;
    case 2: return quarterTones ? 3 : 0;
    case 3: return -3;
    case -3: return -4;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// The focus object

TEditOutcome SetFocusNoteValue(int digit)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(otNote);
    const int value = digit - 1;
    if (!o || value < durBreve || value > durHemidemisemiquaver || o->note.d == value)
        return out;
    const int s = FocusStave, x = o->x;
    TObjectSet chord;
    if (!o->note.rest)
        chord = ChordMembers(TheScore, s, x, o->note.s);
    chord.set(std::size_t(FocusObject));
    for (int i = 1; i <= MaxObjects; ++i)
        if (chord.test(std::size_t(i)))
            ReachBeamSpan(out, s, i);

    StaveSnapshot snapshot(s - 1, s + 1);
    SetDataByteInSet(TheScore, s, chord, std::uint8_t(value));
    // A crotchet or longer cannot be beamed: every member lets go, whichever
    // of them held the links.
    if (!o->note.rest && value < durQuaver)
        for (int i = 1; i <= MaxObjects; ++i)
            if (chord.test(std::size_t(i)))
                UnbeamNote(TheScore, s, i);
    return FinishFocusEdit(snapshot, out, s, *o);
}

TEditOutcome SetFocusStem(int stem)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(otNote);
    if (!o || stem < stemUp || stem > stemAuto)
        return out;
    const int s = FocusStave;
    StaveSnapshot snapshot(s, s);
    TNoteData& n = o->note;
    n.s = std::uint8_t(stem);
    ResolveStemAuto(n);
    if (ScoreSettings.bagpipe) {
        if (n.s == stemUp) {
            n.d = durDemisemiquaver;
            n.nsize = 1;
        } else if (n.s == stemDown) {
            n.d = durQuaver;
            n.nsize = 0;
        }
    }
    UnifyChordNoteValues(TheScore, s, o->x, n.s);
    return FinishFocusEdit(snapshot, out, s, *o);
}

TEditOutcome ToggleFocusAcciaccatura()
{
    TEditOutcome out;
    TScoreObject* o = FocusNonRest();
    if (!o)
        return out;
    const int s = FocusStave;
    StaveSnapshot snapshot(s, s);
    TNoteData& n = o->note;
    n.d = durQuaver;
    n.nsize = n.nsize == 5 ? 0 : 5;
    ResolveStemAuto(n);
    UnifyChordNoteValues(TheScore, s, o->x, n.s);
    return FinishFocusEdit(snapshot, out, s, *o);
}

TEditOutcome CycleFocusArticulation(char key)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(otNote);
    if (!o)
        return out;
    const int s = FocusStave;
    TNoteData& n = o->note;
    StaveSnapshot snapshot(s, s);
    switch (key) {
    case '\'':
        if (n.rest)
            return out;
        n.stac = n.stac >= 4 ? 0 : std::uint8_t(n.stac + 1);
        break;
    case '-':
    case '=':
    case '>':
        if (n.rest)
            return out;
        n.emp = n.emp >= 6 ? 0 : std::uint8_t(n.emp + 1);
        break;
    case '.': {
        const std::uint8_t dots = n.dots >= MaxDots() ? 0 : std::uint8_t(n.dots + 1);
        // The whole chord, grace notes included, and the rests at its x.
        TObjectSet chord = ChordMembers(TheScore, s, o->x, n.s);
        chord |= RestsAtX(TheScore, s, o->x);
        chord.set(std::size_t(FocusObject));
        TStave& st = Stave(s);
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i)
            if (chord.test(std::size_t(i)))
                st.objects[i].note.dots = dots;
        break;
    }
    default:
        return out;
    }
    return FinishFocusEdit(snapshot, out, s, *o);
}

TEditOutcome ToggleFocusSize()
{
    TEditOutcome out;
    TScoreObject* o = Focus();
    if (!o)
        return out;
    const int s = FocusStave;
    const auto toggleSize = ObjectKind(o->typ).toggleSize;
    if (!toggleSize)
        return out;
    StaveSnapshot snapshot(s, s);
    toggleSize(*o);
    return FinishFocusEdit(snapshot, out, s, *o);
}

TEditOutcome FocusNoteFromLetter(char key, PitchOfLetter pitchOf)
{
    TEditOutcome out;
    TScoreObject* o = Focus();
    if (!o)
        return out;
    const int s = FocusStave;
    const char upper = char(std::toupper(static_cast<unsigned char>(key)));
    const bool letter = upper >= 'A' && upper <= 'H';
    const char name = upper == 'H' ? 'B' : upper;
    const auto letterKey = ObjectKind(o->typ).letterKey;
    if (!letterKey)
        return out;
    StaveSnapshot snapshot(s, s);
    if (!letterKey(TheScore, s, FocusObject, *o, key, letter ? name : '\0', pitchOf))
        return out;
    return FinishFocusEdit(snapshot, out, s, *o);
}

TEditOutcome StepFocusKeySignature(int step)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(otKeysig);
    if (!o)
        return out;
    StaveSnapshot snapshot(FocusStave, FocusStave);
    o->keysig.ks = WrapStep7(o->keysig.ks, step);
    return FinishFocusEdit(snapshot, out, FocusStave, *o);
}

TEditOutcome CycleFocusBarline()
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(otBarline);
    if (!o)
        return out;
    const int s = FocusStave;
    StaveSnapshot snapshot(s, s);
    CycleByteMod6(o->barline.btyp);
    o->sy = SymbolCodeForStyle(o->barline, Stave(s).lines, StavesInSystem(TheScore, s) == 1);
    // The bar line reaches down through its system.
    if (snapshot.Commit(out))
        out.Reach(GetStaveGroup(TheScore, s).last);
    RefreshFocusCopy();
    return out;
}

TEditOutcome StepFocusOrnament(int step)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(otOther);
    if (!o)
        return out;
    StaveSnapshot snapshot(FocusStave, FocusStave);
    o->arpeggio.ntw = std::int8_t(std::clamp(o->arpeggio.ntw + step, 1, 127));
    return FinishFocusEdit(snapshot, out, FocusStave, *o);
}

TEditOutcome SetFocusAccidental(int kind)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(otAccidental);
    if (!o || kind < -2 || kind > 2)
        return out;
    StaveSnapshot snapshot(FocusStave, FocusStave);
    o->accidental.atyp = AccidentalKeyKind(o->accidental.atyp, kind);
    o->sy = AccidentalGlyph(o->accidental);
    return FinishFocusEdit(snapshot, out, FocusStave, *o);
}

TEditOutcome CycleFocusQuarterTone(int direction)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(otAccidental);
    if (!o)
        return out;
    StaveSnapshot snapshot(FocusStave, FocusStave);
    o->accidental.atyp = NextQuarterToneKind(o->accidental.atyp, direction);
    o->sy = AccidentalGlyph(o->accidental);
    return FinishFocusEdit(snapshot, out, FocusStave, *o);
}

TEditOutcome ToggleFocusAttribute(char letter)
{
    TEditOutcome out;
    TScoreObject* o = Focus();
    const int bit = AttributeBit(letter);
    if (!o || bit < 0)
        return out;
    const auto attr = TObjectAttribute(bit);
    const int s = FocusStave;
    const bool was = o->has(attr);
    StaveSnapshot snapshot(s, s);
    const TObjectKind& kind = ObjectKind(o->typ);
    if (kind.setAttribute && (!kind.visibilityOnly || attr == oaInvisible)) {
        if (kind.visibilityOnly && !was
            && ShowWarningOnce(kMsgPlaybackDiffers, WarnBeginnerAndStandard, true) != mrOK) {
            out.refusal = kMsgPlaybackDiffers;
            return out;
        }
        kind.setAttribute(TheScore, s, FocusObject, *o, attr, !was);
    }
    if (!snapshot.Commit(out)) {
        // The key marks the score modified even when the object keeps the
        // bit: an edit with nothing to save or repaint.
        EditTransaction unchanged(TheScore, TheSession, UndoScope::None());
    }
    out.bitChanged = o->has(attr) != was;
    out.flash = AttributeWord(bit, o->has(attr));
    RefreshFocusCopy();
    return out;
}

namespace {

TEditOutcome TieFocus(bool samePitch, int over)
{
    TEditOutcome out;
    TScoreObject* o = FocusNonRest();
    if (!o)
        return out;
    const int s = FocusStave;
    StaveSnapshot snapshot = SnapshotAround(s);
    TieToLeft(s, o->note, FocusObject, o->x, samePitch, over);
    return FinishFocusEdit(snapshot, out, s, *o);
}

} // namespace

TEditOutcome TieFocusNote(int over) { return TieFocus(true, over); }
TEditOutcome TieFocusToPrevious(int over) { return TieFocus(false, over); }

TEditOutcome ToggleFocusFlatTie()
{
    TEditOutcome out;
    TScoreObject* o = Focus();
    if (!o)
        return out;
    const int s = FocusStave;
    StaveSnapshot snapshot(s, s);
    if (IsNonRest(*o) && o->note.t_lf) {
        o->note.tieFlags ^= kFlatBit;
    } else if (o->typ == otCurve) {
        const int last = CurveLastPoint(TheScore, s, FocusObject);
        if (!last)
            return out;
        Stave(s).objects[last].curve.catt ^= kFlatBit;
        PropagateCurveAttributes(s, last);
    } else {
        return out;
    }
    snapshot.Commit(out);
    RefreshFocusCopy();
    return out;
}

TEditOutcome MoveFocusBy(int dx, int dy, int grabbedPart)
{
    TEditOutcome out;
    TScoreObject* o = Focus();
    if (!o || ObjectPending)
        return out;
    const int s = FocusStave;
    const int oldX = o->x;
    StaveSnapshot snapshot(s, s);
    // The edit works on the copy that the window keeps, then writes it back.
    PendingObject = *o;
    TScoreObject& m = PendingObject;
    if (const auto dragBy = ObjectKind(m.typ).dragBy) {
        dragBy(m, dx, dy, grabbedPart);
    } else {
        m.x = std::int16_t(m.x + dx);
        if (ObjectKind(m.typ).freelyPlaced)
            m.y += dy;
    }
    if (m.typ == otNote)
        m.note.validated = 0;
    *o = m;
    if (snapshot.Commit(out) && o->typ == otNote) {
        ClearNoteValidated(TheScore, s);
        RelayoutChordAt(s, o->x);
        RelayoutChordAt(s, oldX);
    }
    // A bar line reaches through its system.
    if (out.changed && o->typ == otBarline)
        out.Reach(GetStaveGroup(TheScore, s).last);
    RefreshFocusCopy();
    return out;
}

TEditOutcome MoveFocusVertically(bool up, bool ctrl, int grabbedPart, int pageHeight)
{
    TEditOutcome out;
    TScoreObject* o = Focus();
    if (!o || ObjectPending)
        return out;
    if (!MovesVertically(*o)) {
        if (!ObjectKind(o->typ).freelyPlaced)
            return out;
        const int dy = (up ? -1 : 1) * (ctrl ? 5 : 1);
        return MoveFocusBy(0, dy, grabbedPart);
    }
    if (WouldLeavePage(*o, up, pageHeight)) {
        ShowWarningOnce(kMsgOffPaper, WarnBeginnerAndStandard, false);
        out.refusal = kMsgOffPaper;
        return out;
    }
    const int s = FocusStave, i = FocusObject;
    StaveSnapshot snapshot = SnapshotAround(s);
    if (IsNonRest(*o)) {
        ReachBeamSpan(out, s, i);
        int p = 0;
        if (o->note.s == stemAuto && VerticalPitch(*o, s, up, p) && CrossesMiddleLine(o->note.p, p))
            UnbeamNote(TheScore, s, i);
    }
    const int oldPitch = o->typ == otNote ? o->note.p : 0;
    if (!StepVertically(*o, s, up))
        return out;
    // A tie into or out of the neighbouring system no longer meets its
    // partner: both ends let go (the partners are found at the old pitch).
    if (IsNonRest(*o)) {
        if (o->note.t_lf == CrossSystemTie) {
            ClearTieFromPrevSystem(TheScore, s, oldPitch);
            o->note.t_lf = 0;
        }
        if (o->note.t_rt == CrossSystemTie) {
            ClearTieFromNextSystem(TheScore, s, oldPitch);
            o->note.t_rt = 0;
        }
    }
    return FinishFocusEdit(snapshot, out, s, *o);
}

bool StepStaveEditObject(TScoreObject& object, int s, bool up, int dy)
{
    const TObjectKind& kind = ObjectKind(object.typ);
    if (kind.setPosition) {
        int p = 0;
        if (!VerticalPitch(object, s, up, p))
            return false;
        kind.setPosition(object, p);
        object.y = NoteY(s, p);
        return true;
    }
    if (!ObjectKind(object.typ).freelyPlaced || dy == 0)
        return false;
    object.y += dy;
    return true;
}

TEditOutcome ToggleBeam()
{
    TEditOutcome out;
    TScoreObject* o = FocusNonRest();
    if (!o || o->note.d < durQuaver)
        return out;
    const int s = FocusStave, i = FocusObject;
    if (ChordLinkedMember(TheScore, s, i, o->x, o->note.s)) {
        ShowWarningOnce(kMsgChordHoldsBeam, WarnAllButLevel4, false);
        out.refusal = kMsgChordHoldsBeam;
        return out;
    }
    ReachBeamSpan(out, s, i);
    StaveSnapshot snapshot(s - 1, s + 1);
    int partnerX = o->x;
    if (o->note.b_lf) {
        if (const TScoreObject* p = NotePtr(TheScore, BeamBackStave(TheScore, s, i), o->note.b_lf))
            partnerX = p->x;
        CutBeamBack(TheScore, s, i);
    } else {
        const int candidate = FindBeamCandidateLeft(TheScore, s, o->note, o->x);
        if (!candidate) {
            ShowWarningOnce(kMsgNoBeamPartner, WarnBeginnerAndStandard, false);
            out.refusal = kMsgNoBeamPartner;
            RefreshFocusCopy();
            return out;
        }
        o->note.b_lf = std::uint8_t(candidate);
        Stave(s).objects[candidate].note.b_rt = std::uint8_t(i);
        partnerX = Stave(s).objects[candidate].x;
    }
    if (snapshot.Commit(out)) {
        RelayoutChordAt(s, o->x);
        RelayoutChordAt(s, partnerX);
        ReachBeamSpan(out, s, i);
    }
    RefreshFocusCopy();
    return out;
}

// ---------------------------------------------------------------------------
// The pending object and the palette values

TEditOutcome SetNoteValue(int value, TNoteData& defaults)
{
    TEditOutcome out;
    if (value < durBreve || value > durHemidemisemiquaver)
        return out;
    defaults.d = std::uint8_t(value);
    if (PendingNote() && PendingObject.note.d != value) {
        PendingObject.note.d = std::uint8_t(value);
        CopyPendingIntoSlot();
        out.pendingChanged = true;
    }
    return out;
}

TEditOutcome SetDefaultStem(int stem, TNoteData& defaults)
{
    TEditOutcome out;
    if (stem < stemUp || stem > stemAuto)
        return out;
    if (ObjectPending && !PendingIs(otNote) && !PendingIs(otSymbol))
        return out;
    defaults.s = std::uint8_t(stem);
    defaults.linc = 0;
    const bool pipeSize = ScoreSettings.bagpipe && (stem == stemUp || stem == stemDown);
    if (pipeSize) {
        defaults.d = stem == stemUp ? durDemisemiquaver : durQuaver;
        defaults.nsize = stem == stemUp ? 1 : 0;
    }
    if (PendingNote() && PendingObject.note.s != stem) {
        TNoteData& n = PendingObject.note;
        n.s = std::uint8_t(stem);
        if (pipeSize) {
            n.d = defaults.d;
            n.nsize = defaults.nsize;
        }
        CopyPendingIntoSlot();
        out.pendingChanged = true;
    }
    return out;
}

TEditOutcome ToggleAcciaccatura()
{
    TEditOutcome out;
    if (!PendingNonRest())
        return out;
    TNoteData& n = PendingObject.note;
    n.nsize = n.nsize == 5 ? 0 : 5;
    n.d = durQuaver;
    CopyPendingIntoSlot();
    out.pendingChanged = true;
    return out;
}

TEditOutcome CyclePendingDots()
{
    TEditOutcome out;
    if (!PendingNote())
        return out;
    TNoteData& n = PendingObject.note;
    n.dots = n.dots >= MaxDots() ? 0 : std::uint8_t(n.dots + 1);
    CopyPendingIntoSlot();
    out.pendingChanged = true;
    return out;
}

TEditOutcome CyclePendingStaccato()
{
    TEditOutcome out;
    if (!PendingNonRest())
        return out;
    PendingObject.note.stac = NextStaccato(PendingObject.note.stac);
    CopyPendingIntoSlot();
    out.pendingChanged = true;
    return out;
}

TEditOutcome CyclePendingEmphasis(char key)
{
    TEditOutcome out;
    if (!PendingNonRest() || (key != '-' && key != '=' && key != '>'))
        return out;
    PendingObject.note.emp = NextEmphasis(key, PendingObject.note.emp);
    CopyPendingIntoSlot();
    out.pendingChanged = true;
    return out;
}

namespace {

TEditOutcome TiePending(bool samePitch, int over)
{
    TEditOutcome out;
    if (!PendingNonRest())
        return out;
    const TNoteData before = PendingObject.note;
    StaveSnapshot snapshot = SnapshotAround(CurStave, PendingSlot());
    TieToLeft(CurStave, PendingObject.note, PendingSlot(), InsertX, samePitch, over);
    if (std::memcmp(&before, &PendingObject.note, sizeof(TNoteData)) == 0)
        return out;
    CopyPendingIntoSlot();
    out.pendingChanged = true;
    return FinishPendingEdit(snapshot, out);
}

} // namespace

TEditOutcome TiePendingNote(int over) { return TiePending(true, over); }
TEditOutcome TiePendingToPrevious(int over) { return TiePending(false, over); }

TEditOutcome TogglePendingFlatTie()
{
    TEditOutcome out;
    if (!PendingNonRest() || !PendingObject.note.t_lf)
        return out;
    PendingObject.note.tieFlags ^= kFlatBit;
    CopyPendingIntoSlot();
    out.pendingChanged = true;
    return out;
}

TEditOutcome MovePendingVertically(bool up, int pageHeight, TNoteData& defaults)
{
    TEditOutcome out;
    if (!ObjectPending || !MovesVertically(PendingObject) || !StaveExists(TheScore, CurStave))
        return out;
    if (WouldLeavePage(PendingObject, up, pageHeight)) {
        ShowWarningOnce(kMsgOffPaper, WarnBeginnerAndStandard, false);
        out.refusal = kMsgOffPaper;
        return out;
    }
    StaveSnapshot snapshot = SnapshotAround(CurStave, PendingSlot());
    int p = 0;
    if (IsNonRest(PendingObject) && PendingObject.note.s == stemAuto
        && VerticalPitch(PendingObject, CurStave, up, p) && CrossesMiddleLine(PendingObject.note.p, p)
        && PendingObject.note.b_lf) {
        UnbeamPendingLinks();
        out.pendingChanged = true;
    }
    if (StepVertically(PendingObject, CurStave, up)) {
        if (PendingObject.typ == otNote)
            defaults.p = PendingObject.note.p;
        CopyPendingIntoSlot();
        out.pendingChanged = true;
    }
    return FinishPendingEdit(snapshot, out);
}

TEditOutcome ToggleBeamKey()
{
    TEditOutcome out;
    if (!PendingNonRest() || PendingObject.note.d < durQuaver || !StaveExists(TheScore, CurStave))
        return out;
    const int s = CurStave, slot = PendingSlot();
    TNoteData& n = PendingObject.note;
    StaveSnapshot snapshot = SnapshotAround(s, slot);
    if (n.b_lf) {
        UnbeamPendingLinks();
        out.pendingChanged = true;
    } else if (const int member = FindChordNoteLike(TheScore, s, InsertX, n); member && member != slot) {
        // The chord member at the insertion point holds the chord's beam.
        CutBeamBack(TheScore, s, member);
    } else {
        const int candidate = FindBeamCandidateLeft(TheScore, s, n, InsertX);
        if (!candidate) {
            ShowWarningOnce(kMsgNoBeamPartner, WarnBeginnerAndStandard, false);
            out.refusal = kMsgNoBeamPartner;
            return out;
        }
        n.b_lf = std::uint8_t(candidate);
        if (TScoreObject* slotObject = ObjectPtr(TheScore, s, slot))
            *slotObject = PendingObject;
        Stave(s).objects[candidate].note.b_rt = std::uint8_t(slot);
        out.pendingChanged = true;
    }
    EditState.pendingLimits = ObjectBandRect(TheScore, s, slot, Point{PendingObject.x, PendingObject.y});
    return FinishPendingEdit(snapshot, out);
}

TEditOutcome RunPendingStep(const std::function<void()>& change, const std::function<void()>& settle,
                            bool redrawStave)
{
    TEditOutcome out;
    const int stave = CurStave;
    {
        StaveSnapshot snapshot = SnapshotAround(stave, PendingSlot());
        change();
        snapshot.Commit(out);
        if (settle)
            settle();
        // Leaving the scope commits the edit, which repaints.
    }
    if (!out.changed && redrawStave && StaveExists(TheScore, stave))
        ScoreWin().Repaint(EditDamage::Staves(stave, stave));
    return out;
}

// ---------------------------------------------------------------------------
// Navigation

int StaveStepTarget(int d)
{
    if (d == 0 || !StaveExists(TheScore, CurStave))
        return 0;
    const int target = CurStave + d;
    if (target < 1 || target > NStaves)
        return 0;
    const std::uint16_t page = Stave(CurStave).pagen;
    if (target < firststaveonpage(TheScore, page) || target > laststaveonpage(TheScore, page))
        return 0;
    return target;
}

} // namespace noteedit
