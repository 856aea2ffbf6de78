#include "window/note_editing.h"

#include "model/ratio.h"
#include "platform/ascii.h"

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
#include "model/undo_held_step.h"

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

TScoreObject* Focus(const Score& score, const EditSession& session)
{
    if (session.FocusStave < 0 || session.FocusObject < 1)
        return nullptr;
    return ObjectPtr(score, session.FocusStave, session.FocusObject);
}

TScoreObject* FocusOfType(const Score& score, const EditSession& session, int type)
{
    TScoreObject* o = Focus(score, session);
    return o && o->typ == type ? o : nullptr;
}

TScoreObject* FocusNonRest(const Score& score, const EditSession& session)
{
    TScoreObject* o = FocusOfType(score, session, otNote);
    return o && !o->note.rest ? o : nullptr;
}

bool PendingIs(const EditSession& session, int type) { return session.ObjectPending && session.PendingObject.typ == type; }
bool PendingNote(const EditSession& session) { return PendingIs(session, otNote); }
bool PendingNonRest(const EditSession& session) { return PendingNote(session) && !session.PendingObject.note.rest; }

// The starters copy a pending note or accidental into its slot after every
// change (a bar line or an ornament leaves it blank): keep it that way.
void CopyPendingIntoSlot(const Score& score, const EditSession& session)
{
    if (TScoreObject* slot = ObjectPtr(score, session.CurStave, PendingSlot(score, session)); slot && slot->typ == session.PendingObject.typ)
        *slot = session.PendingObject;
}

// The window keeps a copy of the focus object in PendingObject.
void RefreshFocusCopy(const Score& score, EditSession& session)
{
    if (!session.ObjectPending)
        if (const TScoreObject* o = Focus(score, session))
            session.PendingObject = *o;
}

void RelayoutChordAt(Score& score, int stave, int x)
{
    InvalidateChordLayout(score, stave, x);
    LayoutChord(score, stave, x, false);
}

int NoteY(const Score& score, int stave, int p) { return score.Stave(stave).sy - (StaveGap(score, stave) * p) / 2; }

void ReachBeamSpan(const Score& score, TEditOutcome& out, int stave, int i)
{
    const StaveSpan span = BeamStaveSpan(score, stave, i);
    out.Reach(span.low);
    out.Reach(span.high);
}

// The staves an edit may touch, copied before it. Commit compares them
// with what the edit left: when any changed, the originals go back for as
// long as the edit's transaction opens (so that its undo record holds the
// score as it was before the edit), then the edit's result returns. The
// transaction commits when the snapshot goes, after the edit's own layout
// work: the staves it saved are packed (the focus follows its object; not
// for an object in hand, whose reserved slot stays last), the score is
// marked modified and the staves the outcome reaches by then are repainted
// once. An edit that changed nothing writes no record and repaints nothing.
//
// A pending edit's snapshot leaves the reserved slot out: a change of the
// pending note alone is no change of the score, and the undo record holds
// the score without the slot, as the completion's record does. The first
// such edit that changes the score writes the object's one undo step, of
// every stave the snapshot holds, and holds it open (undo_held_step.h): the
// object's later edits there, and its placing, write none.
class StaveSnapshot {
public:
    StaveSnapshot(Score& score, EditSession& session, int low, int high, int pendingSlot = 0)
        : score_(score), session_(session), slot_(pendingSlot), pending_(session.PendingObject)
    {
        low_ = std::max(low, 1);
        high_ = std::min(high, int(score_.NStaves));
        for (int s = low_; s <= high_; ++s)
            before_.push_back(StaveExists(score_, s) ? std::make_unique<TStave>(score_.Stave(s)) : nullptr);
    }

    ~StaveSnapshot()
    {
        if (!edit_ || !edit_->Open())
            return;
        if (!outcome_ || !outcome_->firstStave)
            return;
        // A placed object's edit may change what the packing order of its
        // stave rests on (a note's pitch in its chord, an object's x) or
        // leave two notes one on the other: the edit packs the staves it
        // changed and saved, so that the next pack (a click refreshes the
        // current stave) finds nothing to change. The reserved slot of an
        // object in hand must not be packed.
        if (!slot_ && changedFirst_ > 0)
            edit_->Changed(changedFirst_, changedLast_);
        edit_->Repaint(outcome_->firstStave, outcome_->lastStave);
    }

    bool Commit(TEditOutcome& out)
    {
        int first = 0, last = 0;
        for (int s = low_; s <= high_; ++s) {
            const TStave* was = Before(s);
            if (was && StaveExists(score_, s) && Differs(s, *was)) {
                first = first ? first : s;
                last = s;
            }
        }
        if (!first)
            return false;
        if (slot_) {
            first = std::min<int>(first, session_.CurStave);
            last = std::max<int>(last, session_.CurStave);
            if (UndoHeldCovers(first, last)) {
                // The object in hand's step holds these staves already.
                edit_.emplace(score_, session_, UndoScope::None());
                outcome_ = &out;
                out.changed = true;
                out.Reach(first);
                out.Reach(last);
                return true;
            }
            // The step holds every stave the object's later edits may reach.
            for (int s = low_; s <= high_; ++s)
                if (Before(s) && StaveExists(score_, s)) {
                    first = std::min(first, s);
                    last = std::max(last, s);
                }
        }
        std::vector<std::unique_ptr<TStave>> after;
        for (int s = first; s <= last; ++s) {
            after.push_back(std::make_unique<TStave>(score_.Stave(s)));
            if (const TStave* was = Before(s))
                score_.Stave(s) = *was;
        }
        // A failed write throws with the score_ still as it was.
        if (slot_) {
            edit_.emplace(score_, session_, UndoScope::None());
            const int entries = UndoCount;
            try {
                edit_->SaveBesideObjectInHand(UndoScope::Staves(first, last));
            } catch (...) {
                // The pending object goes back with its slot.
                edit_->Cancel();
                edit_.reset();
                session_.PendingObject = pending_;
                throw;
            }
            if (UndoCount > entries)
                UndoHoldNewest();
        } else {
            edit_.emplace(score_, session_, UndoScope::Staves(first, last));
        }
        for (int s = first; s <= last; ++s)
            score_.Stave(s) = *after[std::size_t(s - first)];
        changedFirst_ = first;
        changedLast_ = last;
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
        if (!slot_ || s != session_.CurStave || slot_ > MaxObjects)
            return std::memcmp(&was, &score_.Stave(s), sizeof(TStave)) != 0;
        auto now = std::make_unique<TStave>(score_.Stave(s));
        now->objects[slot_] = was.objects[slot_];
        return std::memcmp(&was, now.get(), sizeof(TStave)) != 0;
    }

    Score& score_;
    EditSession& session_;
    int slot_ = 0;
    TScoreObject pending_;
    int low_ = 1;
    int high_ = 0;
    int changedFirst_ = 0;   // the staves saved for undo
    int changedLast_ = -1;
    std::vector<std::unique_ptr<TStave>> before_;
    std::optional<EditTransaction> edit_;
    const TEditOutcome* outcome_ = nullptr;
};

// The staves around s that a tie or beam edit reaches: the neighbours for
// cross-stave beams, the part's staves of the neighbouring systems for ties
// across the break.
StaveSnapshot SnapshotAround(Score& score, EditSession& session, int s, int pendingSlot = 0)
{
    int low = s - 1, high = s + 1;
    if (const int prev = PrevSystemStave(score, s))
        low = std::min(low, prev);
    if (const int next = NextSystemStave(score, s))
        high = std::max(high, next);
    return StaveSnapshot(score, session, low, high, pendingSlot);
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
TEditOutcome FinishFocusEdit(Score& score, EditSession& session, StaveSnapshot& snapshot, TEditOutcome& out, int stave, const TScoreObject& o)
{
    if (snapshot.Commit(out) && o.typ == otNote)
        RelayoutChordAt(score, stave, o.x);
    RefreshFocusCopy(score, session);
    return out;
}

// ---------------------------------------------------------------------------
// Ties

// The tie partner on the left of x: the nearest non-rest note (the first of
// several at one x) of the same pitch, or of the same voice.
int TiePartnerLeft(const Score& score, int stave, const TNoteData& note, int x, int self, bool samePitch)
{
    const TStave& st = score.Stave(stave);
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
int TieToLeft(Score& score, int stave, TNoteData& n, int self, int x, bool samePitch, int over)
{
    if (n.t_lf) {
        if (n.t_ov != over) {
            n.t_ov = std::uint8_t(over);
            return 0;
        }
        int partner = 0;
        if (n.t_lf == CrossSystemTie) {
            LinkTieFromPrevSystem(score, stave, n.p, 0);
        } else if (TScoreObject* p = NotePtr(score, stave, n.t_lf)) {
            if (p->note.t_rt == self)
                p->note.t_rt = 0;
            partner = n.t_lf;
        }
        n.t_lf = 0;
        n.t_ov = 0;
        n.validated = 0;
        return partner;
    }
    const int partner = TiePartnerLeft(score, stave, n, x, self, samePitch);
    if (!partner) {
        if (samePitch && PrevSystemHasPitch(score, stave, n.p) == CrossSystemTie) {
            n.t_lf = CrossSystemTie;
            n.t_ov = std::uint8_t(over);
            n.validated = 0;
            LinkTieFromPrevSystem(score, stave, n.p, CrossSystemTie);
        }
        return 0;
    }
    n.t_lf = std::uint8_t(partner);
    n.t_ov = std::uint8_t(over);
    n.validated = 0;
    score.Stave(stave).objects[partner].note.t_rt = std::uint8_t(self);
    return partner;
}

// ---------------------------------------------------------------------------
// Curves

// Follows a curve chain from point i by c_rt (forward) or c_lf links.
template <typename Visit>
void WalkCurve(const Score& score, int stave, int i, bool forward, Visit visit)
{
    for (int steps = 0; steps < kWalkLimit; ++steps) {
        TScoreObject* o = ObjectPtr(score, stave, i);
        if (!o || o->typ != otCurve)
            return;
        visit(*o);
        i = forward ? o->curve.c_rt : o->curve.c_lf;
        if (i == 0)
            return;
    }
}

// Copies the point's thickness and style to every point of its chain.
void PropagateCurveAttributes(const Score& score, int stave, int point)
{
    const TCurveData from = score.Stave(stave).objects[point].curve;
    auto copy = [&from](TScoreObject& o) {
        o.curve.cdep = from.cdep;
        o.curve.catt = from.catt;
    };
    WalkCurve(score, stave, point, true, copy);
    WalkCurve(score, stave, point, false, copy);
}

// ---------------------------------------------------------------------------
// Vertical steps

bool CrossesMiddleLine(int from, int to) { return (from >= 0) != (to >= 0); }

// The new stave position of an object moved by one step up or down; false
// when it stays where it is or has no stave position.
bool VerticalPitch(const Score& score, const TScoreObject& o, int stave, bool up, int& p)
{
    const auto keyStep = ObjectKind(o.typ).keyStep;
    return keyStep && keyStep(o, score.Stave(stave).lines, up, p);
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
bool StepVertically(const Score& score, TScoreObject& o, int stave, bool up)
{
    const TObjectKind& kind = ObjectKind(o.typ);
    if (kind.keyStepPixels) {
        o.y += up ? -kind.keyStepPixels : kind.keyStepPixels;
        return true;
    }
    int p = 0;
    if (!kind.setPosition || !VerticalPitch(score, o, stave, up, p))
        return false;
    kind.setPosition(o, p);
    o.y = NoteY(score, stave, p);
    return true;
}

// The note's accidental (object `accidental` of stave s, 0 for none) goes
// to the note's new position with it.
void FollowWithAccidental(Score& score, int s, int accidental, int p)
{
    if (accidental < 1)
        return;
    TScoreObject& a = score.Stave(s).objects[accidental];
    if (const auto setPosition = ObjectKind(a.typ).setPosition) {
        setPosition(a, p);
        a.y = NoteY(score, s, p);
    }
}

// The note's stem is the one an automatic stem gives it where it stands,
// and nothing else holds it there: no beam, no other note at its x.
bool StemWentAutomatically(const Score& score, int s, const TScoreObject& o)
{
    if (o.note.b_lf || o.note.b_rt || NotesAtX(score, s, o.x).count() != 1)
        return false;
    TNoteData automatic = o.note;
    automatic.s = stemAuto;
    return AutomaticStem(score, automatic) == o.note.s;
}

void RedecideStem(const Score& score, TNoteData& note)
{
    note.s = stemAuto;
    ResolveAutomaticStem(score, note);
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
    switch (AsciiUpper(letter)) {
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

int MaxDots(const FrameSettings& settings) { return settings.ThreeDots ? 3 : 1; }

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

TEditOutcome SetFocusNoteValue(Score& score, EditSession& session, int digit)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(score, session, otNote);
    const int value = digit - 1;
    if (!o || value < durBreve || value > durHemidemisemiquaver || o->note.d == value)
        return out;
    const int s = session.FocusStave, x = o->x;
    TObjectSet chord;
    if (!o->note.rest)
        chord = ChordMembers(score, s, x, o->note.s);
    chord.set(std::size_t(session.FocusObject));
    for (int i = 1; i <= MaxObjects; ++i)
        if (chord.test(std::size_t(i)))
            ReachBeamSpan(score, out, s, i);

    StaveSnapshot snapshot(score, session, s - 1, s + 1);
    SetDataByteInSet(score, s, chord, std::uint8_t(value));
    // A tremolo the new value leaves too few strokes goes now, within the
    // edit, and not at the next pack.
    for (int i = 1; i <= MaxObjects; ++i)
        if (chord.test(std::size_t(i)))
            DropInvalidTremolo(score.Stave(s).objects[i].note);
    // A crotchet or longer cannot be beamed: every member lets go, whichever
    // of them held the links.
    if (!o->note.rest && value < durQuaver)
        for (int i = 1; i <= MaxObjects; ++i)
            if (chord.test(std::size_t(i)))
                UnbeamNote(score, s, i);
    return FinishFocusEdit(score, session, snapshot, out, s, *o);
}

TEditOutcome SetFocusStem(Score& score, EditSession& session, int stem)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(score, session, otNote);
    if (!o || stem < stemUp || stem > stemAuto)
        return out;
    const int s = session.FocusStave;
    // Cutting a beam to a note of another size may cut one across staves.
    StaveSnapshot snapshot = SnapshotAround(score, session, s);
    TNoteData& n = o->note;
    n.s = std::uint8_t(stem);
    ResolveStemAuto(n);
    if (score.ScoreSettings.bagpipe) {
        if (n.s == stemUp) {
            n.d = durDemisemiquaver;
            SetNoteSize(*o, 1);
        } else if (n.s == stemDown) {
            n.d = durQuaver;
            SetNoteSize(*o, 0);
        }
        CutBeamsToOtherSizes(score, s, session.FocusObject);
    }
    UnifyChordNoteValues(score, s, o->x, n.s);
    return FinishFocusEdit(score, session, snapshot, out, s, *o);
}

TEditOutcome ToggleFocusAcciaccatura(Score& score, EditSession& session)
{
    TEditOutcome out;
    TScoreObject* o = FocusNonRest(score, session);
    if (!o)
        return out;
    const int s = session.FocusStave;
    // The beams cut to notes of the other size may cross to the stave
    // above or below.
    StaveSnapshot snapshot = SnapshotAround(score, session, s);
    TNoteData& n = o->note;
    n.d = durQuaver;
    ResolveStemAuto(n);
    SetNoteSize(*o, n.nsize == 5 ? 0 : 5);
    CutBeamsToOtherSizes(score, s, session.FocusObject);
    UnifyChordNoteValues(score, s, o->x, n.s);
    return FinishFocusEdit(score, session, snapshot, out, s, *o);
}

TEditOutcome CycleFocusArticulation(Score& score, EditSession& session, char key, const FrameSettings& settings)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(score, session, otNote);
    if (!o)
        return out;
    const int s = session.FocusStave;
    TNoteData& n = o->note;
    StaveSnapshot snapshot(score, session, s, s);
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
        const std::uint8_t dots = n.dots >= MaxDots(settings) ? 0 : std::uint8_t(n.dots + 1);
        // The whole chord, grace notes included, and the rests at its x.
        TObjectSet chord = ChordMembers(score, s, o->x, n.s);
        chord |= RestsAtX(score, s, o->x);
        chord.set(std::size_t(session.FocusObject));
        TStave& st = score.Stave(s);
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i)
            if (chord.test(std::size_t(i)))
                st.objects[i].note.dots = dots;
        break;
    }
    default:
        return out;
    }
    return FinishFocusEdit(score, session, snapshot, out, s, *o);
}

TEditOutcome ToggleFocusSize(Score& score, EditSession& session)
{
    TEditOutcome out;
    TScoreObject* o = Focus(score, session);
    if (!o)
        return out;
    const int s = session.FocusStave;
    const auto toggleSize = ObjectKind(o->typ).toggleSize;
    if (!toggleSize)
        return out;
    // A note's beams cut to notes of the other size may cross staves.
    StaveSnapshot snapshot = SnapshotAround(score, session, s);
    toggleSize(score, s, session.FocusObject, *o);
    return FinishFocusEdit(score, session, snapshot, out, s, *o);
}

TEditOutcome FocusNoteFromLetter(Score& score, EditSession& session, char key, PitchOfLetter pitchOf)
{
    TEditOutcome out;
    TScoreObject* o = Focus(score, session);
    if (!o)
        return out;
    const int s = session.FocusStave;
    const char upper = AsciiUpper(key);
    const bool letter = upper >= 'A' && upper <= 'H';
    const char name = upper == 'H' ? 'B' : upper;
    const auto letterKey = ObjectKind(o->typ).letterKey;
    if (!letterKey)
        return out;
    StaveSnapshot snapshot(score, session, s, s);
    if (!letterKey(score, s, session.FocusObject, *o, key, letter ? name : '\0', pitchOf))
        return out;
    return FinishFocusEdit(score, session, snapshot, out, s, *o);
}

TEditOutcome StepFocusKeySignature(Score& score, EditSession& session, int step)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(score, session, otKeysig);
    if (!o)
        return out;
    StaveSnapshot snapshot(score, session, session.FocusStave, session.FocusStave);
    o->keysig.ks = WrapStep7(o->keysig.ks, step);
    return FinishFocusEdit(score, session, snapshot, out, session.FocusStave, *o);
}

TEditOutcome CycleFocusBarline(Score& score, EditSession& session)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(score, session, otBarline);
    if (!o)
        return out;
    const int s = session.FocusStave;
    StaveSnapshot snapshot(score, session, s, s);
    CycleByteMod6(o->barline.btyp);
    o->sy = SymbolCodeForStyle(o->barline, score.Stave(s).lines, StavesInSystem(score, s) == 1);
    // The bar line reaches down through its system.
    if (snapshot.Commit(out))
        out.Reach(GetStaveGroup(score, s).last);
    RefreshFocusCopy(score, session);
    return out;
}

TEditOutcome StepFocusOrnament(Score& score, EditSession& session, int step)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(score, session, otOther);
    if (!o)
        return out;
    StaveSnapshot snapshot(score, session, session.FocusStave, session.FocusStave);
    o->arpeggio.ntw = std::int8_t(std::clamp(o->arpeggio.ntw + step, 1, 127));
    return FinishFocusEdit(score, session, snapshot, out, session.FocusStave, *o);
}

TEditOutcome SetFocusAccidental(Score& score, EditSession& session, int kind)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(score, session, otAccidental);
    if (!o || kind < -2 || kind > 2)
        return out;
    StaveSnapshot snapshot(score, session, session.FocusStave, session.FocusStave);
    o->accidental.atyp = AccidentalKeyKind(o->accidental.atyp, kind);
    o->sy = AccidentalGlyph(o->accidental);
    return FinishFocusEdit(score, session, snapshot, out, session.FocusStave, *o);
}

TEditOutcome CycleFocusQuarterTone(Score& score, EditSession& session, int direction)
{
    TEditOutcome out;
    TScoreObject* o = FocusOfType(score, session, otAccidental);
    if (!o)
        return out;
    StaveSnapshot snapshot(score, session, session.FocusStave, session.FocusStave);
    o->accidental.atyp = NextQuarterToneKind(o->accidental.atyp, direction);
    o->sy = AccidentalGlyph(o->accidental);
    return FinishFocusEdit(score, session, snapshot, out, session.FocusStave, *o);
}

TEditOutcome ToggleFocusAttribute(Score& score, EditSession& session, char letter)
{
    TEditOutcome out;
    TScoreObject* o = Focus(score, session);
    const int bit = AttributeBit(letter);
    if (!o || bit < 0)
        return out;
    const auto attr = TObjectAttribute(bit);
    const int s = session.FocusStave;
    const bool was = o->has(attr);
    StaveSnapshot snapshot(score, session, s, s);
    const TObjectKind& kind = ObjectKind(o->typ);
    if (kind.setAttribute && (!kind.visibilityOnly || attr == oaInvisible)) {
        if (kind.visibilityOnly && !was
            && ShowWarningOnce(kMsgPlaybackDiffers, WarnBeginnerAndStandard, true) != mrOK) {
            out.refusal = kMsgPlaybackDiffers;
            return out;
        }
        kind.setAttribute(score, s, session.FocusObject, *o, attr, !was);
    }
    if (!snapshot.Commit(out)) {
        // The key marks the score modified even when the object keeps the
        // bit: an edit with nothing to save or repaint.
        EditTransaction unchanged(score, session, UndoScope::None());
    }
    out.bitChanged = o->has(attr) != was;
    out.flash = AttributeWord(bit, o->has(attr));
    RefreshFocusCopy(score, session);
    return out;
}

namespace {

TEditOutcome TieFocus(Score& score, EditSession& session, bool samePitch, int over)
{
    TEditOutcome out;
    TScoreObject* o = FocusNonRest(score, session);
    if (!o)
        return out;
    const int s = session.FocusStave;
    StaveSnapshot snapshot = SnapshotAround(score, session, s);
    TieToLeft(score, s, o->note, session.FocusObject, o->x, samePitch, over);
    return FinishFocusEdit(score, session, snapshot, out, s, *o);
}

} // namespace

TEditOutcome TieFocusNote(Score& score, EditSession& session, int over) { return TieFocus(score, session, true, over); }
TEditOutcome TieFocusToPrevious(Score& score, EditSession& session, int over) { return TieFocus(score, session, false, over); }

TEditOutcome ToggleFocusFlatTie(Score& score, EditSession& session)
{
    TEditOutcome out;
    TScoreObject* o = Focus(score, session);
    if (!o)
        return out;
    const int s = session.FocusStave;
    StaveSnapshot snapshot(score, session, s, s);
    if (IsNonRest(*o) && o->note.t_lf) {
        o->note.tieFlags ^= kFlatBit;
    } else if (o->typ == otCurve) {
        const int last = CurveLastPoint(score, s, session.FocusObject);
        if (!last)
            return out;
        score.Stave(s).objects[last].curve.catt ^= kFlatBit;
        PropagateCurveAttributes(score, s, last);
    } else {
        return out;
    }
    snapshot.Commit(out);
    RefreshFocusCopy(score, session);
    return out;
}

TEditOutcome MoveFocusBy(Score& score, EditSession& session, int dx, int dy, int grabbedPart)
{
    TEditOutcome out;
    TScoreObject* o = Focus(score, session);
    if (!o || session.ObjectPending)
        return out;
    const int s = session.FocusStave;
    const int oldX = o->x;
    StaveSnapshot snapshot(score, session, s, s);
    // A note moved along the stave takes its accidental with it: the
    // accidental never holds the note back from where it belongs.
    const int accidental = IsNonRest(*o) && dx != 0 ? AccidentalOfNote(score, s, o->x, o->note.p) : 0;
    // The edit works on the copy that the window keeps, then writes it back.
    session.PendingObject = *o;
    TScoreObject& m = session.PendingObject;
    if (const auto dragBy = ObjectKind(m.typ).dragBy) {
        dragBy(m, dx, dy, grabbedPart);
    } else {
        m.x = std::int16_t(m.x + dx);
        if (ObjectKind(m.typ).freelyPlaced)
            m.y += dy;
    }
    if (m.typ == otNote)
        m.note.validated = 0;
    if (accidental != 0)
        score.Stave(s).objects[accidental].x = std::int16_t(score.Stave(s).objects[accidental].x + (m.x - oldX));
    *o = m;
    if (snapshot.Commit(out) && o->typ == otNote) {
        ClearNoteValidated(score, s);
        RelayoutChordAt(score, s, o->x);
        RelayoutChordAt(score, s, oldX);
    }
    // A bar line reaches through its system.
    if (out.changed && o->typ == otBarline)
        out.Reach(GetStaveGroup(score, s).last);
    RefreshFocusCopy(score, session);
    return out;
}

TEditOutcome MoveFocusVertically(Score& score, EditSession& session, bool up, bool ctrl, int grabbedPart, int pageHeight,
                                 int paletteStem)
{
    TEditOutcome out;
    TScoreObject* o = Focus(score, session);
    if (!o || session.ObjectPending)
        return out;
    if (!MovesVertically(*o)) {
        if (!ObjectKind(o->typ).freelyPlaced)
            return out;
        const int dy = (up ? -1 : 1) * (ctrl ? 5 : 1);
        return MoveFocusBy(score, session, 0, dy, grabbedPart);
    }
    if (WouldLeavePage(*o, up, pageHeight)) {
        ShowWarningOnce(kMsgOffPaper, WarnBeginnerAndStandard, false);
        out.refusal = kMsgOffPaper;
        return out;
    }
    const int s = session.FocusStave, i = session.FocusObject;
    StaveSnapshot snapshot = SnapshotAround(score, session, s);
    if (IsNonRest(*o)) {
        ReachBeamSpan(score, out, s, i);
        int p = 0;
        if (o->note.s == stemAuto && VerticalPitch(score, *o, s, up, p) && CrossesMiddleLine(o->note.p, p))
            UnbeamNote(score, s, i);
    }
    const int oldPitch = o->typ == otNote ? o->note.p : 0;
    const int accidental = IsNonRest(*o) ? AccidentalOfNote(score, s, o->x, oldPitch) : 0;
    const bool restem = IsNonRest(*o) && paletteStem == stemAuto && StemWentAutomatically(score, s, *o);
    if (!StepVertically(score, *o, s, up))
        return out;
    if (IsNonRest(*o)) {
        FollowWithAccidental(score, s, accidental, o->note.p);
        if (restem)
            RedecideStem(score, o->note);
    }
    // A tie into or out of the neighbouring system no longer meets its
    // partner: both ends let go (the partners are found at the old pitch).
    if (IsNonRest(*o)) {
        if (o->note.t_lf == CrossSystemTie) {
            ClearTieFromPrevSystem(score, s, oldPitch);
            o->note.t_lf = 0;
        }
        if (o->note.t_rt == CrossSystemTie) {
            ClearTieFromNextSystem(score, s, oldPitch);
            o->note.t_rt = 0;
        }
    }
    return FinishFocusEdit(score, session, snapshot, out, s, *o);
}

bool StepStaveEditObject(const Score& score, TScoreObject& object, int s, bool up, int dy)
{
    const TObjectKind& kind = ObjectKind(object.typ);
    if (kind.setPosition) {
        int p = 0;
        if (!VerticalPitch(score, object, s, up, p))
            return false;
        kind.setPosition(object, p);
        object.y = NoteY(score, s, p);
        return true;
    }
    if (!ObjectKind(object.typ).freelyPlaced || dy == 0)
        return false;
    object.y += dy;
    return true;
}

TEditOutcome ToggleBeam(Score& score, EditSession& session)
{
    TEditOutcome out;
    TScoreObject* o = FocusNonRest(score, session);
    if (!o || o->note.d < durQuaver)
        return out;
    const int s = session.FocusStave, i = session.FocusObject;
    if (ChordLinkedMember(score, s, i, o->x, o->note.s)) {
        ShowWarningOnce(kMsgChordHoldsBeam, WarnAllButLevel4, false);
        out.refusal = kMsgChordHoldsBeam;
        return out;
    }
    ReachBeamSpan(score, out, s, i);
    StaveSnapshot snapshot(score, session, s - 1, s + 1);
    int partnerX = o->x;
    if (o->note.b_lf) {
        if (const TScoreObject* p = NotePtr(score, BeamBackStave(score, s, i), o->note.b_lf))
            partnerX = p->x;
        CutBeamBack(score, s, i);
    } else {
        const int candidate = FindBeamCandidateLeft(score, s, o->note, o->x);
        if (!candidate) {
            ShowWarningOnce(kMsgNoBeamPartner, WarnBeginnerAndStandard, false);
            out.refusal = kMsgNoBeamPartner;
            RefreshFocusCopy(score, session);
            return out;
        }
        o->note.b_lf = std::uint8_t(candidate);
        score.Stave(s).objects[candidate].note.b_rt = std::uint8_t(i);
        partnerX = score.Stave(s).objects[candidate].x;
    }
    if (snapshot.Commit(out)) {
        RelayoutChordAt(score, s, o->x);
        RelayoutChordAt(score, s, partnerX);
        ReachBeamSpan(score, out, s, i);
    }
    RefreshFocusCopy(score, session);
    return out;
}

// ---------------------------------------------------------------------------
// The pending object and the palette values

TEditOutcome SetNoteValue(const Score& score, EditSession& session, int value, TNoteData& defaults)
{
    TEditOutcome out;
    if (value < durBreve || value > durHemidemisemiquaver)
        return out;
    defaults.d = std::uint8_t(value);
    if (PendingNote(session) && session.PendingObject.note.d != value) {
        session.PendingObject.note.d = std::uint8_t(value);
        CopyPendingIntoSlot(score, session);
        out.pendingChanged = true;
    }
    return out;
}

TEditOutcome SetDefaultStem(const Score& score, EditSession& session, int stem, TNoteData& defaults)
{
    TEditOutcome out;
    if (stem < stemUp || stem > stemAuto)
        return out;
    if (session.ObjectPending && !PendingIs(session, otNote) && !PendingIs(session, otSymbol))
        return out;
    defaults.s = std::uint8_t(stem);
    defaults.linc = 0;
    const bool pipeSize = score.ScoreSettings.bagpipe && (stem == stemUp || stem == stemDown);
    if (pipeSize) {
        defaults.d = stem == stemUp ? durDemisemiquaver : durQuaver;
        defaults.nsize = stem == stemUp ? 1 : 0;
    }
    if (!PendingNote(session))
        return out;
    // In bagpipe music the key makes the note in hand the grace note or the
    // melody quaver also when its stem went that way already, as a note
    // made small with 0 has its stem up before J.
    TNoteData& n = session.PendingObject.note;
    const bool pipeChange = pipeSize && (n.d != defaults.d || n.nsize != defaults.nsize);
    if (n.s != stem || pipeChange) {
        n.s = std::uint8_t(stem);
        if (pipeSize) {
            n.d = defaults.d;
            n.nsize = defaults.nsize;
        }
        CopyPendingIntoSlot(score, session);
        out.pendingChanged = true;
    }
    return out;
}

TEditOutcome ToggleAcciaccatura(const Score& score, EditSession& session)
{
    TEditOutcome out;
    if (!PendingNonRest(session))
        return out;
    TNoteData& n = session.PendingObject.note;
    n.nsize = n.nsize == 5 ? 0 : 5;
    n.d = durQuaver;
    CopyPendingIntoSlot(score, session);
    out.pendingChanged = true;
    return out;
}

TEditOutcome CyclePendingDots(const Score& score, EditSession& session, const FrameSettings& settings)
{
    TEditOutcome out;
    if (!PendingNote(session))
        return out;
    // Each press gives the note one dot more than the key gave it before
    // (past the most, none): a dot typed on a note that joined a dotted
    // chord leaves the chord dotted once, not once more.
    TNoteData& n = session.PendingObject.note;
    const int typed = session.PendingDotsTyped;
    n.dots = typed >= MaxDots(settings) ? 0 : std::uint8_t(typed + 1);
    session.PendingDotsTyped = n.dots;
    CopyPendingIntoSlot(score, session);
    out.pendingChanged = true;
    return out;
}

TEditOutcome MakePendingTriplet(const Score& score, EditSession& session)
{
    TEditOutcome out;
    if (!PendingNote(session))
        return out;
    session.PendingObject.note.dm = MakeRatio(3, 2);
    CopyPendingIntoSlot(score, session);
    out.pendingChanged = true;
    return out;
}

TEditOutcome CyclePendingStaccato(const Score& score, EditSession& session)
{
    TEditOutcome out;
    if (!PendingNonRest(session))
        return out;
    session.PendingObject.note.stac = NextStaccato(session.PendingObject.note.stac);
    CopyPendingIntoSlot(score, session);
    out.pendingChanged = true;
    return out;
}

TEditOutcome CyclePendingEmphasis(const Score& score, EditSession& session, char key)
{
    TEditOutcome out;
    if (!PendingNonRest(session) || (key != '-' && key != '=' && key != '>'))
        return out;
    session.PendingObject.note.emp = NextEmphasis(key, session.PendingObject.note.emp);
    CopyPendingIntoSlot(score, session);
    out.pendingChanged = true;
    return out;
}

namespace {

TEditOutcome TiePending(Score& score, EditSession& session, bool samePitch, int over)
{
    TEditOutcome out;
    if (!PendingNonRest(session))
        return out;
    const TNoteData before = session.PendingObject.note;
    StaveSnapshot snapshot = SnapshotAround(score, session, session.CurStave, PendingSlot(score, session));
    TieToLeft(score, session.CurStave, session.PendingObject.note, PendingSlot(score, session), session.InsertX, samePitch, over);
    if (std::memcmp(&before, &session.PendingObject.note, sizeof(TNoteData)) == 0)
        return out;
    CopyPendingIntoSlot(score, session);
    out.pendingChanged = true;
    return FinishPendingEdit(snapshot, out);
}

} // namespace

TEditOutcome TiePendingNote(Score& score, EditSession& session, int over) { return TiePending(score, session, true, over); }
TEditOutcome TiePendingToPrevious(Score& score, EditSession& session, int over) { return TiePending(score, session, false, over); }

TEditOutcome TogglePendingFlatTie(const Score& score, EditSession& session)
{
    TEditOutcome out;
    if (!PendingNonRest(session) || !session.PendingObject.note.t_lf)
        return out;
    session.PendingObject.note.tieFlags ^= kFlatBit;
    CopyPendingIntoSlot(score, session);
    out.pendingChanged = true;
    return out;
}

TEditOutcome MovePendingVertically(Score& score, EditSession& session, bool up, int pageHeight, TNoteData& defaults)
{
    TEditOutcome out;
    if (!session.ObjectPending || !MovesVertically(session.PendingObject) || !StaveExists(score, session.CurStave))
        return out;
    if (WouldLeavePage(session.PendingObject, up, pageHeight)) {
        ShowWarningOnce(kMsgOffPaper, WarnBeginnerAndStandard, false);
        out.refusal = kMsgOffPaper;
        return out;
    }
    StaveSnapshot snapshot = SnapshotAround(score, session, session.CurStave, PendingSlot(score, session));
    int p = 0;
    if (IsNonRest(session.PendingObject) && session.PendingObject.note.s == stemAuto
        && VerticalPitch(score, session.PendingObject, session.CurStave, up, p) && CrossesMiddleLine(session.PendingObject.note.p, p)
        && session.PendingObject.note.b_lf) {
        UnbeamPendingLinks(score, session);
        out.pendingChanged = true;
    }
    // A note in hand after its accidental takes the accidental along.
    const int accidental = IsNonRest(session.PendingObject)
                               ? AccidentalOfNote(score, session.CurStave, session.PendingObject.x, session.PendingObject.note.p)
                               : 0;
    if (StepVertically(score, session.PendingObject, session.CurStave, up)) {
        if (session.PendingObject.typ == otNote)
            defaults.p = session.PendingObject.note.p;
        if (IsNonRest(session.PendingObject))
            FollowWithAccidental(score, session.CurStave, accidental, session.PendingObject.note.p);
        CopyPendingIntoSlot(score, session);
        out.pendingChanged = true;
    }
    return FinishPendingEdit(snapshot, out);
}

TEditOutcome ToggleBeamKey(Score& score, EditSession& session, TEditState& edit)
{
    TEditOutcome out;
    if (!PendingNonRest(session) || session.PendingObject.note.d < durQuaver || !StaveExists(score, session.CurStave))
        return out;
    const int s = session.CurStave, slot = PendingSlot(score, session);
    TNoteData& n = session.PendingObject.note;
    StaveSnapshot snapshot = SnapshotAround(score, session, s, slot);
    if (n.b_lf) {
        UnbeamPendingLinks(score, session);
        out.pendingChanged = true;
    } else if (const int member = FindChordNoteLike(score, s, session.InsertX, n); member && member != slot) {
        // The chord member at the insertion point holds the chord's beam.
        CutBeamBack(score, s, member);
    } else {
        const int candidate = FindBeamCandidateLeft(score, s, n, session.InsertX);
        if (!candidate) {
            ShowWarningOnce(kMsgNoBeamPartner, WarnBeginnerAndStandard, false);
            out.refusal = kMsgNoBeamPartner;
            return out;
        }
        n.b_lf = std::uint8_t(candidate);
        if (TScoreObject* slotObject = ObjectPtr(score, s, slot))
            *slotObject = session.PendingObject;
        score.Stave(s).objects[candidate].note.b_rt = std::uint8_t(slot);
        out.pendingChanged = true;
    }
    edit.pendingLimits = ObjectBandRect(score, session, s, slot, Point{session.PendingObject.x, session.PendingObject.y});
    return FinishPendingEdit(snapshot, out);
}

TEditOutcome RunPendingStep(Score& score, EditSession& session, const std::function<void()>& change, const std::function<void()>& settle,
                            bool redrawStave)
{
    TEditOutcome out;
    const int stave = session.CurStave;
    {
        StaveSnapshot snapshot = SnapshotAround(score, session, stave, PendingSlot(score, session));
        change();
        snapshot.Commit(out);
        if (settle)
            settle();
        // Leaving the scope commits the edit, which repaints.
    }
    if (!out.changed && redrawStave && StaveExists(score, stave))
        session.Window().Repaint(EditDamage::Staves(stave, stave));
    return out;
}

// ---------------------------------------------------------------------------
// Navigation

int StaveStepTarget(Score& score, const EditSession& session, int d)
{
    if (d == 0 || !StaveExists(score, session.CurStave))
        return 0;
    const int target = session.CurStave + d;
    if (target < 1 || target > score.NStaves)
        return 0;
    const std::uint16_t page = score.Stave(session.CurStave).pagen;
    if (target < firststaveonpage(score, page) || target > laststaveonpage(score, page))
        return 0;
    return target;
}

} // namespace noteedit
