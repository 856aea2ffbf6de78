/*
 * Keeps an object that is being placed in two copies, PendingObject in the session and a reserved
 * last slot on the current stave, and brings them into line as it is moved, unbeamed or joined to
 * a chord. SetPlacing reserves the slot, which raises nobj, and PendingSlot finds it again as
 * index nobj, so nothing else may be appended to that stave while the object is in hand.
 * DropReservedSlot gives the slot back. The remaining functions change no score data: they step
 * through values, clefs and accidentals, or search a stave.
 */
#include "window/placing.h"

#include "model/beam_links.h"
#include "model/chord_layout.h"
#include "model/horizontal_measures.h"
#include "model/lookups.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/undo_held_step.h"
#include "window/edit_state.h"
#include "window/file_commands.h"
#include "model/score_window.h"

#include <algorithm>
#include <array>

TNoteData NoteDefaults{};

void ResetNoteDefaults()
{
    NoteDefaults = TNoteData{};
    NoteDefaults.d = durCrotchet;
    NoteDefaults.s = stemAuto;
}

bool SetPlacing(Score& score, EditSession& session, TEditState& edit, bool on)
{
    // An object picked up, placed or dropped has no undo step of its own yet.
    if (!on || !session.ObjectPending)
        UndoReleaseHeld();
    if (on) {
        // Starting again with an object already in hand skips this block, so no second slot is
        // reserved and PendingObject keeps its contents.
        if (!session.ObjectPending && StaveExists(score, session.CurStave)) {
            TStave& stave = score.Stave(session.CurStave);
            // The reserved slot may take the count to 251, never beyond.
            if (!AppendObject(stave)) {
                ErrorBox(LoadStr(kMsgStaveTooComplex));
                return false;
            }
            ClearObject(session.PendingObject);
            session.PendingDotsTyped = 0;
        }
        // Keys are the object in hand's from now on: the object the pointer
        // rested on stops being the focus, as no search finds one until the
        // object in hand is placed or abandoned.
        LetGoOfFocus(session, edit);
    } else {
        NoteDefaults.linc = 0;
    }
    session.ObjectPending = on;
    edit.placing = on;
    session.Window().UpdateMenus();
    CanAutoSave(session, edit);
    return true;
}

void LetGoOfFocus(EditSession& session, TEditState& edit)
{
    if (!ForgetFocus(session, edit))
        return;
    session.Window().FocusLetGo();
    CanAutoSave(session, edit);
}

void DropReservedSlot(Score& score, EditSession& session)
{
    if (!StaveExists(score, session.CurStave))
        return;
    TStave& stave = score.Stave(session.CurStave);
    if (stave.nobj == 0)
        return;
    // Objects count from 1, so nobj is itself the index of the last one. It is cleared before the
    // count drops, while it still belongs to the stave.
    ClearObject(stave.objects[stave.nobj]);
    --stave.nobj;
}

void CopyPendingToSlot(Score& score, EditSession& session)
{
    // Index 0 is never a stored object, which lets PendingSlot use it for "none".
    if (const int slot = PendingSlot(score, session))
        score.Stave(session.CurStave).objects[slot] = session.PendingObject;
}

bool MovePendingSlotTo(Score& score, EditSession& session, int to)
{
    const int slot = PendingSlot(score, session);
    if (!slot || !StaveExists(score, to) || to == session.CurStave)
        return false;
    TStave& target = score.Stave(to);
    // Room is checked before anything is changed, so a refusal leaves the old slot and
    // PendingObject as they were.
    if (target.nobj >= MaxObjects)
        return false;
    // Read now, because DropReservedSlot clears the slot that tells whether the object was shown
    // yet.
    const bool blank = score.Stave(session.CurStave).objects[slot].typ == otNothing;
    // Keeps the height relative to the stave: with sy 100 here and 260 on the target, y 120
    // becomes 280. CurStave must still be the old stave at this point.
    session.PendingObject.y += target.sy - score.Stave(session.CurStave).sy;
    DropReservedSlot(score, session);
    TScoreObject* moved = AppendObject(target);
    if (moved && !blank)
        *moved = session.PendingObject;
    // The slot is the current stave's: so the caller's making `to`
    // current takes the object along rather than placing it.
    session.CurStave = std::uint16_t(to);
    return true;
}

int PendingSlot(const Score& score, const EditSession& session)
{
    if (!session.ObjectPending || !StaveExists(score, session.CurStave))
        return 0;
    return score.Stave(session.CurStave).nobj;
}

void UnbeamPendingLinks(Score& score, EditSession& session)
{
    TNoteData& n = session.PendingObject.note;
    // The partner is looked up through the pending note's own back link, so its side is cleared
    // first and b_lf only afterwards.
    if (TScoreObject* partner = NoteAt(score, BeamBackStaveOf(session.CurStave, n), n.b_lf)) {
        partner->note.b_rt = 0;
        partner->note.boup = 0;
        partner->note.bodn = 0;
    }
    n.b_lf = 0;
    n.b_bup = 0;
    n.b_bdn = 0;
    CopyPendingToSlot(score, session);
}

void PutPendingIntoChord(Score& score, const EditSession& session, int stave, int x)
{
    if (!session.ObjectPending || stave != session.CurStave || !StaveExists(score, stave) || session.PendingObject.typ != otNote)
        return;
    TStave& st = score.Stave(stave);
    const int slotIndex = st.nobj;
    if (slotIndex < 1)
        return;
    TScoreObject& slot = st.objects[slotIndex];
    // The slot must hold the note before the calls below, which are given only its index and work
    // on the stave.
    slot = session.PendingObject;
    const int member = ChordLinkedMember(score, stave, slotIndex, x, std::uint8_t(StemDirection(slot.note)));
    if (member) {
        TakeBeamLinks(slot.note, st.objects[member].note);
    }
    InvalidateChordLayout(score, stave, x);
    NormaliseChord(score, stave, slotIndex);
}

void PendingNoteIntoSlot(Score& score, EditSession& session, int x)
{
    const int slot = PendingSlot(score, session);
    if (slot < 1 || session.PendingObject.typ != otNote)
        return;
    TStave& st = score.Stave(session.CurStave);
    // When GatherChordBeams reports a change, the slot holds the newer links and is copied back
    // first; otherwise the assignment below would overwrite them with the old PendingObject. Rests
    // take no part in this.
    if (!session.PendingObject.note.rest && GatherChordBeams(score, session.CurStave, x, session.PendingObject.note.s))
        session.PendingObject = st.objects[slot];
    st.objects[slot] = session.PendingObject;
}

bool CanAutoSave(const EditSession& session, TEditState& edit)
{
    const bool ready = AutoSaveAllowed(CurrentAutoSaveState(session));
    edit.autoSaveReady = ready;
    return ready;
}

// ---------------------------------------------------------------------------
// Cycles

std::uint8_t ShorterValue(int d)
{
    // Durations are numbered from the breve upwards as they get shorter, so adding one shortens.
    // The comparison also brings a number beyond the last value back to the breve.
    return std::uint8_t(d >= durHemidemisemiquaver ? durBreve : d + 1);
}

std::uint8_t LongerValue(int d)
{
    return std::uint8_t(d <= durBreve ? durHemidemisemiquaver : d - 1);
}

std::uint8_t NextClefKind(int kind, bool allClefs)
{
    // With two clefs only, a clef of any other kind goes to treble, not just the bass.
    if (!allClefs)
        return kind == ckTreble ? ckBass : ckTreble;
    switch (kind) {
    case ckTreble:
        return ckBass;
    case ckBass:
        return ckAlto;
    case ckAlto:
        return ckTenor;
    case ckTenor:
        return ckPercussion1;
    case ckPercussion1:
        return ckPercussion2;
    default:
        return ckTreble;
    }
}

std::int8_t NextSharpKind(int atyp, bool quarterTones)
{
    static constexpr std::array<int, 9> cycle = {1, -1, 0, 2, -2, 3, -3, 4, -4};
    // The plain cycle is the first five entries of the same table. From -2, at index 4, (4 + 1) %
    // 5 leads back to 1, while with length 9 it leads to index 5, kind 3. A kind outside the
    // searched part, such as 3 without quarter tones, restarts at 1.
    const int length = quarterTones ? 9 : 5;
    for (int i = 0; i < length; ++i)
        if (cycle[std::size_t(i)] == atyp)
            return std::int8_t(cycle[std::size_t((i + 1) % length)]);
    return 1;
}

std::int8_t AccidentalKeyKind(int atyp, int kind)
{
    // Only the single sign doubles: a further press on a double sharp falls through and gives the
    // single sharp again.
    if (kind == 1 && atyp == 1)
        return 2;
    if (kind == -1 && atyp == -1)
        return -2;
    return std::int8_t(kind);
}

std::int8_t NextQuarterToneKind(int atyp, int direction)
{
    // The four kinds form a ring, 3, 4, -4, -3 and back to 3, walked forwards here and backwards
    // below. Any other kind enters it at 3 going up and at -3 going down.
    if (direction > 0) {
        switch (atyp) {
        case 3:
            return 4;
        case 4:
            return -4;
        case -4:
            return -3;
        default:
            return 3;
        }
    }
    switch (atyp) {
    case -3:
        return -4;
    case -4:
        return 4;
    case 4:
        return 3;
    default:
        return -3;
    }
}

int SpacingStep(int spacing)
{
    static constexpr std::array<int, 5> steps = {12, 18, 27, 40, 60};
    // The clamp keeps the index inside the table: spacing 0 steps 12 pixels like 1, and spacing 9
    // steps 60 like 5.
    return steps[std::size_t(std::clamp(spacing, 1, 5) - 1)];
}

// ---------------------------------------------------------------------------
// Stave queries

bool HasTypeNear(const Score& score, int stave, int type, int x, int distance)
{
    if (!StaveExists(score, stave))
        return false;
    const TStave& s = score.Stave(stave);
    // The loop runs through nobj, so the reserved slot of a pending object is searched as well.
    for (int i = 1; i <= s.nobj; ++i)
        if (s.objects[i].typ == type && std::abs(s.objects[i].x - x) <= distance)
            return true;
    return false;
}

bool StaveNeedsKeySignature(const Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return false;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= s.nobj; ++i) {
        const std::uint8_t type = s.objects[i].typ;
        if (type == otKeysig)
            return false;
        // Music met before any key signature settles the answer, so a key signature later on the
        // stave does not count.
        if (ObjectKind(type).voiceMusic)
            return true;
    }
    return true;
}

bool IsNoteOrBarsRest(const TScoreObject& object)
{
    return object.typ == otNote || IsMultiBarRest(object);
}

