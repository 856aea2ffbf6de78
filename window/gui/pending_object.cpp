#include "window/gui/pending_object.h"
#include "platform/ascii.h"

#include "layout/bar_numbers.h"
#include "layout/stave_geometry.h"
#include "layout/stave_starts.h"
#include "model/beam_links.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/selection_building.h"
#include "model/stave_scans.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/tempo.h"
#include "model/chord_layout.h"
#include "platform/sounds.h"
#include "playback/performance_timing.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_staves.h"
#include "render/gui/feedback.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "window/edit_state.h"
#include "window/note_editing.h"
#include "window/placing.h"
#include "window/typed_columns.h"
#include "render/gui/page_image.h"
#include "window/gui/command_context.h"
#include "window/gui/score_commands.h"
#include "window/gui/virtual_keys.h"
#include "window/status_texts.h"
#include "model/tuplet_marks.h"
#include "model/undo_ring.h"
#include "model/undo_held_step.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

void DrawToolGhost(const Score& score, const EditSession& session, bool show)
{
    if (StaveExists(score, session.CurStave))
        DrawToolObject(session.PendingObject, show, false);
}

void SettlePendingNote(Score& score, EditSession& session, bool redrawStave)
{
    if (!PendingSlot(score, session) || session.PendingObject.typ != otNote)
        return;
    // The beam links a chord hands to its new end note move here, in the
    // step, so that they are recorded with it rather than moved by the next
    // page drawing: a beamed chord's records are laid out with the note in
    // its slot.
    noteedit::RunPendingStep(
        score, session,
        [&score, &session] {
            PendingNoteIntoSlot(score, session, session.InsertX);
            const TStave& st = score.Stave(session.CurStave);
            const TObjectSet chord = NotesAtX(score, session.CurStave, session.InsertX);
            bool beamed = false;
            for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i)
                beamed = beamed || (chord.test(std::size_t(i)) && (st.objects[i].note.b_lf || st.objects[i].note.b_rt));
            if (!beamed)
                return;
            LayOutStaveRecords(score, session.CurStave);
            // Laying the chord out may give its beam links to the slot as
            // the chord's end note: the note in hand holds them from now on,
            // so that writing it into its slot again, placing it or dropping
            // it hands them on rather than losing them.
            TakeBeamLinks(session.PendingObject.note, st.objects[PendingSlot(score, session)].note);
        },
        {}, redrawStave);
}

void ShowToolGhost(Score& score, EditSession& session)
{
    SettlePendingNote(score, session);
    DrawToolGhost(score, session, true);
}

namespace pending_detail {

TStave& Current(Score& score, const EditSession& session)
{
    return score.Stave(session.CurStave);
}

const TStave& Current(const Score& score, const EditSession& session)
{
    return score.Stave(session.CurStave);
}

void Ghost(Score& score, EditSession& session, bool show)
{
    if (show)
        ShowToolGhost(score, session);
    else
        DrawToolGhost(score, session, false);
}

void Marker(const EditSession& session, bool show)
{
    session.Window().DrawInsertMarker(show);
}

bool PendingIs(const EditSession& session, TObjectType type)
{
    return session.ObjectPending && session.PendingObject.typ == type;
}

bool PendingNote(const EditSession& session)
{
    return PendingIs(session, otNote) && !session.PendingObject.note.rest;
}

bool PendingRest(const EditSession& session)
{
    return PendingIs(session, otNote) && session.PendingObject.note.rest;
}

// Nothing may be created on a small (cue) stave: the warning, once per user
// setting.
bool RefusedOnSmallStave(const Score& score, const EditSession& session, int warning)
{
    if (Current(score, session).size == 0)
        return false;
    ShowWarningOnce(warning, WarnBeginnerAndStandard, false);
    return true;
}

void WarningText(const std::string& text);

// An accidental is completed in two steps: Space places it and takes its
// note in hand, Space again places the note. The status line says so while
// it lasts, in the accidental's own name.
std::string AccidentalWord(const TAccidentalData& accidental)
{
    std::string name = AccidentalName(accidental.atyp);
    if (name == "???")
        return "accidental";
    name[0] = AsciiLower(name[0]);
    return name;
}

void TellAccidentalInHand(const EditSession& session, TEditState& state)
{
    ShowGuidance(state, "The " + AccidentalWord(session.PendingObject.accidental)
                 + " is in hand: Space places it and takes its note in hand, and Space again places the note "
                   "(Esc drops what is in hand).");
}

void TellNoteAfterAccidental(TEditState& state, const TAccidentalData& placed)
{
    ShowGuidance(state, "The " + AccidentalWord(placed)
                 + " is placed and its note is in hand (grey): Space again places the note, Esc drops it.");
}

// Moving on stops at the stave's right end, so what is typed after that
// would all land at one x: notes stacked into one chord an octave apart,
// climbing off the stave. End puts the insertion point one pixel short of
// that end, past the bar line that closes a full stave, so a note typed
// there would stand on that bar line with its head off the stave. Nothing
// new starts where a note head has no room before the end but a bar line,
// which ends the stave. The user is told in the status line, with the beep
// of a refused key, once for the keys that run into the end of a stave: a
// box for each would be closed by the next key typed, unread. The words say
// how to go on: the music continues on a new system (Page Down would only
// reach the stave below, in the same system), and on a stave with another
// below it in its system, Page Down goes on to that one first.
std::string StaveEndText(const Score& score, const EditSession& session)
{
    std::string text = "No room left at the end of this stave: a bar line ends it";
    if (GetStaveGroup(score, session.CurStave).last > session.CurStave)
        text += ", Page Down goes to the stave below in this system,";
    return text + " and System - New System starts the next system.";
}

// Where music typed on the current stave must end: the right end, or the bar
// line that closes the system there (one with no room for a note head after
// it; bar lines stand on the system's top stave).
int TypingEnd(const Score& score, const EditSession& session, int head)
{
    const TStave& stave = Current(score, session);
    int end = stave.maxx;
    const TStave& top = score.Stave(SystemTopOf(score, session.CurStave));
    for (int i = 1; i <= top.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = top.objects[i];
        if (o.typ == otBarline && o.x + head > stave.maxx)
            end = std::min<int>(end, o.x);
    }
    return end;
}

bool RefusedAtStaveEnd(const Score& score, const EditSession& session, TEditState& state)
{
    if (session.ObjectPending)
        return false;
    const int head = HeadWidth(NoteDefaults, Current(score, session).size != 0);
    if (session.InsertX + head <= TypingEnd(score, session, head)) {
        if (std::exchange(state.staveEndTold, 0) != 0)
            Frame().ShowStatusMessage(std::string());
        return false;
    }
    if (state.staveEndTold != session.CurStave) {
        state.staveEndTold = session.CurStave;
        Frame().ShowStatusMessage(StaveEndText(score, session));
        platform::Beep();
    }
    return true;
}

// The first half of every change: the ghost goes, or placing starts (at
// the stave's right end only for a bar line).
bool BeginChange(Score& score, EditSession& session, TEditState& state, bool barLine = false)
{
    if (session.ObjectPending) {
        Ghost(score, session, false);
        return true;
    }
    if (!barLine && RefusedAtStaveEnd(score, session, state))
        return false;
    return SetPlacing(score, session, state, true);
}

// The second half: the slot takes the pending object (unless the kind keeps
// its slot blank) and the ghost is drawn.
void EndChange(Score& score, EditSession& session, bool copyToSlot)
{
    if (copyToSlot)
        CopyPendingToSlot(score, session);
    Ghost(score, session, true);
}

bool PendingNoteIsBeamedBack(const EditSession& session)
{
    return PendingNote(session) && session.PendingObject.note.d > durCrotchet && session.PendingObject.note.b_lf != 0;
}

// Step 7 of the pending note's life: the earlier note it is beamed back to
// lets go of it.
void LetGoOfBeam(Score& score, EditSession& session)
{
    if (PendingNoteIsBeamedBack(session))
        UnbeamPendingLinks(score, session);
}

bool PendingNoteIsTiedBack(const EditSession& session)
{
    const TNoteData& n = session.PendingObject.note;
    return PendingIs(session, otNote) && n.t_lf != 0 && n.t_lf != CrossSystemTie;
}

// A note tied back to a note of its stave lets go of it: the earlier
// note's forward tie would otherwise name the slot after the note in hand
// leaves it, and so whatever is placed there next.
void LetGoOfTieBack(Score& score, EditSession& session)
{
    if (!PendingNoteIsTiedBack(session))
        return;
    TNoteData& n = session.PendingObject.note;
    if (TScoreObject* earlier = NoteAt(score, session.CurStave, n.t_lf);
        earlier && earlier->note.t_rt == PendingSlot(score, session))
        earlier->note.t_rt = 0;
    n.t_lf = 0;
    n.t_ov = 0;
    n.validated = 0;
}

// Another kind takes the pending slot: a beamed pending note lets go of its
// beam first (its slot left blank until the new kind fills it), then the
// buffer starts blank.
void ReplaceKind(Score& score, EditSession& session, TObjectType type)
{
    if (PendingNoteIsBeamedBack(session))
        noteedit::RunPendingStep(score, session, [&score, &session] {
            UnbeamPendingLinks(score, session);
            ClearObject(Current(score, session).objects[PendingSlot(score, session)]);
        });
    ClearObject(session.PendingObject);
    session.PendingObject.typ = type;
}

// A note in hand that leaves the chord it joined hands back the beam links
// it holds as the chord's end note: written into its slot and moved off the
// stave, it lets them gather on a remaining member, and keeps what no
// member took (its own beam, when it stands alone). The slot stays off the
// stave until the caller writes it again (or drops it): were it back in the
// chord, laying the chord out would give it the links again.
void HandChordBeamsBack(Score& score, EditSession& session)
{
    const int slot = PendingSlot(score, session);
    if (!slot || !PendingIs(session, otNote))
        return;
    CopyPendingToSlot(score, session);
    SetLastNoteExtreme(score, session.CurStave);
    TakeBeamLinks(session.PendingObject.note, Current(score, session).objects[slot].note);
}

// A note in hand that leaves its slot (dropped, or turned into its
// accidental) lets go of the notes it is linked to: the earlier note it is
// beamed or tied back to, and the chord it joined.
void LeaveSlot(Score& score, EditSession& session)
{
    LetGoOfBeam(score, session);
    if (!PendingIs(session, otNote))
        return;
    LetGoOfTieBack(score, session);
    HandChordBeamsBack(score, session);
}

// A pending note becomes an accidental at its pitch: out of its beam and its
// chord, the chord drawn again without it.
void NoteToAccidental(Score& score, EditSession& session, int kind)
{
    noteedit::RunPendingStep(score, session, 
        [&score, &session, kind] {
            const TNoteData note = session.PendingObject.note;
            LeaveSlot(score, session);
            const std::int32_t y = session.PendingObject.y;
            const std::int16_t x = session.PendingObject.x;
            ClearObject(session.PendingObject);
            session.PendingObject.typ = otAccidental;
            session.PendingObject.x = x;
            session.PendingObject.y = y;
            session.PendingObject.accidental.ap = note.p;
            session.PendingObject.accidental.atyp = std::int8_t(kind);
            session.PendingObject.accidental.asz = note.nsize == 1 ? 1 : 0;
            session.PendingObject.sy = AccidentalGlyph(session.PendingObject.accidental);
            CopyPendingToSlot(score, session);
        },
        {}, true);
}

// The y of a stave position on the current stave.
std::int32_t PositionY(const Score& score, const EditSession& session, int p)
{
    return Current(score, session).sy - (StaveGap(score, session.CurStave) * p) / 2;
}

bool RefusedOffThePaper(const Score& score, const EditSession& session, TEditState& state, int p)
{
    const std::int32_t y = PositionY(score, session, p);
    if (y >= 0 && y <= session.Window().PageImageHeight())
        return false;
    ShowGuidance(state, NoteOffThePaper);
    platform::Beep();
    return true;
}

// A fresh accidental at the insertion point; the accidental keys refuse at
// 250 stored objects.
bool StartNewAccidental(Score& score, EditSession& session, TEditState& state, int kind)
{
    if (RefusedAtStaveEnd(score, session, state))
        return false;
    if (Current(score, session).nobj >= AddLimit) {
        ErrorBox(LoadStr(kMsgStaveTooComplex));
        return false;
    }
    if (!SetPlacing(score, session, state, true))
        return false;
    // It starts where the last note went in, so that the letter typed next
    // takes the octave nearest the music as a letter without an accidental does.
    session.PendingObject.typ = otAccidental;
    session.PendingObject.accidental.atyp = std::int8_t(kind);
    session.PendingObject.accidental.ap = Current(score, session).lastNote;
    session.PendingObject.x = std::int16_t(session.InsertX);
    session.PendingObject.y = PositionY(score, session, Current(score, session).lastNote);
    return true;
}

void SetAccidentalGlyph(EditSession& session)
{
    session.PendingObject.sy = AccidentalGlyph(session.PendingObject.accidental);
}

// In bagpipe music an automatic stem does not wait for the pitch: the note
// in hand shows at once the stem the pipe convention gives its size.
void SettlePipeStem(const Score& score, TNoteData& note)
{
    if (score.ScoreSettings.bagpipe && note.s == stemAuto)
        ResolveAutomaticStem(score, note);
}

void SetNoteGlyphAndY(const Score& score, EditSession& session)
{
    const TNoteData& n = session.PendingObject.note;
    session.PendingObject.y = n.rest ? Current(score, session).sy - StaveGap(score, session.CurStave) * n.p
                                     : PositionY(score, session, n.p);
    session.PendingObject.sy = n.rest ? NoSymbol : NoteSymbol(n.d, std::min<int>(n.s, stemAuto), n.nsize);
}

int ClefAtInsertion(const Score& score, const EditSession& session)
{
    return ClefInForceAtOrTreble(score, Current(score, session), session.InsertX);
}

// Drops the pending object from the stave without storing it: its ghost is
// erased, a pending note lets go of the notes it is linked to and is moved
// off the stave so that the chord's beam links gather on a remaining member,
// the reserved slot goes and the stave is drawn again without it.
void DropPendingFromStave(Score& score, EditSession& session)
{
    Ghost(score, session, false);
    noteedit::RunPendingStep(score, session, [&score, &session] { LeaveSlot(score, session); },
        [&score, &session] { DropReservedSlot(score, session); }, true);
}

// A refused completion keeps nothing of the object: a pending note lets its
// chord's beam links gather on a remaining member before its slot goes, and
// the stave is drawn again without it.
void DropRefusedSlot(Score& score, EditSession& session, EditTransaction& edit)
{
    if (PendingIs(session, otNote)) {
        CopyPendingToSlot(score, session);
        SetLastNoteExtreme(score, session.CurStave);
    }
    DropReservedSlot(score, session);
    edit.Repaint(session.CurStave);
}

// The page image shows what was drawn into it.
void RepaintPage(ScoreView& view)
{
    if (QWidget* image = PageWidget(view))
        image->update();
}

std::string FormatText(const std::string& pattern, int n, const char* a, const char* b)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern.c_str(), n, a, b);
    return text;
}

void WarningText(const std::string& text)
{
    if (MessageBoxes* boxes = GetMessageBoxes())
        boxes->Show(MessageKind::Warning, "Warning", text);
}

// Where copies of a placed object go: nowhere, to the other staves of its
// system (a key or time signature, message 317 or 318), or to every stave
// of the score without a key signature of its own (a C major key on stave
// 1, message 319).
enum class CopiesTo { None, System, Score };

// The question of copies, asked while the object still shows in hand.
CopiesTo AskWhereCopiesGo(const Score& score, const EditSession& session, int placedStave)
{
    const TScoreObject& placed = session.PendingObject;
    const auto yes = [](int message) {
        return AskQuestion("Confirm", LoadStr(message), QuestionButtons::YesNo, mrYes) == mrYes;
    };
    if (placed.typ == otKeysig && placed.keysig.ks == 0 && placedStave == 1 && score.NStaves > 1)
        return yes(kMsgCMajorEverywhere) ? CopiesTo::Score : CopiesTo::None;
    if (!ObjectKind(placed.typ).copiedToSystem)
        return CopiesTo::None;
    const StaveRange system = GetStaveGroup(score, placedStave);
    if (system.last <= system.first)
        return CopiesTo::None;
    return yes(placed.typ == otKeysig ? 317 : 318) ? CopiesTo::System : CopiesTo::None;
}

// The copy of the placed object for stave s: at that stave's y, and a key
// signature in the key that stave is written in.
TScoreObject CopyFor(const Score& score, const TScoreObject& placed, int placedStave, int s)
{
    TScoreObject copy = placed;
    copy.y = score.Stave(s).sy;
    if (copy.typ == otKeysig)
        copy.keysig.ks = std::int8_t(KeyOnTransposedStave(placed.keysig.ks, score.Stave(placedStave).xpose,
                                                          score.Stave(s).xpose));
    return copy;
}

// Copies of a placed key, time signature or common time on the other staves
// of the system, saved for undo as a step of the placing's transaction.
// Returns the staves that received one.
// A key that opens the line (it took the place of the placed stave's
// opening key) opens each stave's line too, in place of its opening key.
std::vector<int> CopyToSystem(Score& score, EditSession& session, EditTransaction& edit, int placedStave,
                              bool opensLine)
{
    std::vector<int> copied;
    const StaveRange system = GetStaveGroup(score, placedStave);
    const bool key = session.PendingObject.typ == otKeysig;
    edit.SaveBesideObjectInHand(UndoScope::Staves(system.first, system.last));
    const char* name = key ? "key signature" : "time signature";
    for (int s = system.first; s <= system.last; ++s) {
        if (s == placedStave)
            continue;
        TStave& st = score.Stave(s);
        if (const int opening = opensLine && key ? OpeningKeyAt(st, session.PendingObject.x) : 0) {
            TScoreObject copy = CopyFor(score, session.PendingObject, placedStave, s);
            copy.x = st.objects[opening].x;
            st.objects[opening] = copy;
            copied.push_back(s);
            continue;
        }
        if (HasTypeNear(score, s, session.PendingObject.typ, session.PendingObject.x, 15)) {
            WarningText(FormatText(LoadStr(kMsgObjectAlreadyThere), s, name, name));
            continue;
        }
        TScoreObject copy = CopyFor(score, session.PendingObject, placedStave, s);
        if (copy.typ == otTimesig && session.PendingObject.y != score.Stave(placedStave).sy)
            copy.y += DoubleStaveGap(score, s);
        if (!AppendObject(st, copy, AddLimit))
            continue;
        PackStave(score, session, s, true);
        copied.push_back(s);
    }
    return copied;
}

// A C major key signature on stave 1 goes to every stave that has none of
// its own, each in the key it is written in; the page is then repainted
// whole.
void CopyKeyToScore(Score& score, EditSession& session, EditTransaction& edit)
{
    edit.SaveBesideObjectInHand(UndoScope::Staves(2, score.NStaves));
    const int dx = session.PendingObject.x - score.Stave(1).minx;
    PackStave(score, session, 1, true);
    for (int s = 2; s <= score.NStaves; ++s) {
        TStave& st = score.Stave(s);
        if (!StaveNeedsKeySignature(score, s))
            continue;
        TScoreObject copy = CopyFor(score, session.PendingObject, 1, s);
        copy.x = std::int16_t(st.minx + dx);
        if (!AppendObject(st, copy, AddLimit))
            continue;
        PackStave(score, session, s, true);
    }
    edit.ChangedPage();
}

// After a completion that moved on from an accidental: a note becomes
// pending at the accidental's x and pitch.
void PendNoteAfterAccidental(Score& score, EditSession& session, TEditState& state, int position)
{
    TStave& stave = Current(score, session);
    if (!AppendObject(stave)) {
        ErrorBox(LoadStr(kMsgStaveTooComplex));
        SetPlacing(score, session, state, false);
        return;
    }
    ClearObject(session.PendingObject);
    session.PendingObject.typ = otNote;
    session.PendingObject.note = NoteDefaults;
    session.PendingObject.note.p = std::int8_t(position);
    session.PendingObject.note.rest = 0;
    SettlePipeStem(score, session.PendingObject.note);
    session.PendingObject.x = std::int16_t(session.InsertX);
    const std::uint8_t voice = std::uint8_t(StemDirection(session.PendingObject.note));
    const TObjectSet chord = ChordMembers(score, session.CurStave, session.InsertX, voice);
    if (!chord.empty())
        session.PendingObject.note.dots = std::uint8_t(FirstDotsInSet(score, stave, chord));
    int value = 0;
    if (NoteValueAtPitch(score, session.CurStave, session.InsertX, position, value))
        session.PendingObject.note.d = std::uint8_t(value);
    SetNoteGlyphAndY(score, session);
    session.ObjectPending = true;
    state.placing = true;
    CopyPendingToSlot(score, session);
    Ghost(score, session, true);
    Marker(session, true);
}

// The bar line of the stave standing within `within` pixels of x (the
// nearest), 0 for none.
int BarlineBeside(const Score& score, int stave, int x, int within)
{
    const TStave& s = score.Stave(stave);
    int best = 0;
    for (int i = 1; i <= s.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = s.objects[i];
        if (o.typ != otBarline || std::abs(o.x - x) >= within)
            continue;
        if (best == 0 || std::abs(o.x - x) < std::abs(s.objects[best].x - x))
            best = i;
    }
    return best;
}

// Placing ends: with moveOn the caret passes the object placed (an
// accidental leaves a note in hand at its pitch instead).
void EndPlacing(Score& score, EditSession& session, TEditState& state, bool moveOn)
{
    // What the status line said of the object in hand is over.
    TakeBackGuidance(state);
    if (moveOn) {
        Marker(session, false);
        if (session.PendingObject.typ == otAccidental) {
            const TAccidentalData placed = session.PendingObject.accidental;
            PendNoteAfterAccidental(score, session, state, placed.ap);
            if (session.ObjectPending)
                TellNoteAfterAccidental(state, placed);
        } else {
            const TScoreSettings& header = score.ScoreSettings;
            const int step = ObjectDrawWidth(session.PendingObject, header.pulse, header.spacing);
            session.InsertX = std::min<int>(session.InsertX + step, Current(score, session).maxx);
            Marker(session, true);
            SetPlacing(score, session, state, false);
        }
    } else {
        SetPlacing(score, session, state, false);
    }
}

// A key that starts an object of another kind while one is in hand: what
// is in hand goes in first, as Space puts it in, and the new object follows
// it, so that nothing typed is thrown away unseen. An accidental in hand
// stands for the note typed next and is not put in alone: the key is
// refused with a word in the status line. A blank object in hand (its
// dialog cancelled) holds nothing and is simply taken over. False when the
// key is refused.
bool InHandGoesFirst(Score& score, EditSession& session, TEditState& state)
{
    if (!session.ObjectPending)
        return true;
    if (session.PendingObject.typ == otNothing) {
        AbandonPendingObject(score, session, state);
        return true;
    }
    if (PendingIs(session, otAccidental)) {
        ShowGuidance(state, "The " + AccidentalWord(session.PendingObject.accidental)
                     + " in hand waits for its note: type the note's letter (A to G), or press Esc to drop it.");
        platform::Beep();
        return false;
    }
    PlacePendingObject(score, session, state, true);
    return true;
}

// An accidental key changes an accidental in hand and turns a note in hand
// into its accidental; anything else in hand goes in first.
bool AccidentalKeyMayStart(Score& score, EditSession& session, TEditState& state)
{
    if (PendingIs(session, otAccidental) || PendingNote(session))
        return true;
    return InHandGoesFirst(score, session, state);
}

} // namespace pending_detail

void MovePendingAlong(Score& score, EditSession& session, int x)
{
    auto move = [&score, &session, x] {
        session.PendingObject.x = std::int16_t(x);
        CopyPendingToSlot(score, session);
    };
    if (x == session.PendingObject.x || !pending_detail::PendingIs(session, otNote)) {
        move();
        return;
    }
    noteedit::RunPendingStep(score, session, [&score, &session, &move] {
        pending_detail::HandChordBeamsBack(score, session);
        move();
    });
}


// ---------------------------------------------------------------------------
// Completion

void PlacePendingObject(Score& score, EditSession& session, TEditState& state, bool moveOn)
{
    if (!session.ObjectPending || !StaveExists(score, session.CurStave))
        return;
    TStave& cur = pending_detail::Current(score, session);
    const bool barline = session.PendingObject.typ == otBarline;
    const int top = barline ? GetStaveGroup(score, session.CurStave).first : session.CurStave;

    // A bar line that reaches the top stave within a note's width of the
    // bar line standing there is that bar line: nothing is added (a second
    // one would make an empty bar), and the caret passes it.
    if (barline) {
        const int within = HeadWidth(NoteDefaults, score.Stave(top).size != 0);
        if (const int there = pending_detail::BarlineBeside(score, top, session.PendingObject.x, within)) {
            pending_detail::Ghost(score, session, false);
            DropReservedSlot(score, session);
            session.PendingObject.x = score.Stave(top).objects[there].x;
            session.InsertX = session.PendingObject.x;
            pending_detail::EndPlacing(score, session, state, moveOn);
            return;
        }
    }

    // The undo record goes first, without the reserved slot. A bar line
    // stored on the system's top stave saves the staves from there down to
    // the current one as one step. An object whose edits in hand changed the
    // score has its step already, holding the staves as they were before it
    // was picked up.
    EditTransaction edit(score, session, UndoScope::None());
    try {
        if (!UndoHeldCovers(top, session.CurStave))
            edit.SaveBesideObjectInHand(UndoScope::Staves(top, session.CurStave));
    } catch (const std::system_error& e) {
        edit.Cancel();
        ErrorBox(e.what());
        return;
    }
    // Whether copies go to other staves is asked while the object still
    // shows in hand (a full stave keeps nothing, and asks nothing).
    const pending_detail::CopiesTo copies = score.Stave(session.CurStave).nobj <= AddLimit
                                                ? pending_detail::AskWhereCopiesGo(score, session, session.CurStave)
                                                : pending_detail::CopiesTo::None;
    // The ghost goes before the object is stored where it stood.
    pending_detail::Ghost(score, session, false);

    bool stored = true;
    int target = session.CurStave;
    if (barline) {
        const int stored_on_top = top == session.CurStave ? cur.nobj - 1 : score.Stave(top).nobj;
        if (stored_on_top >= AddLimit) {
            ErrorBoxRes(kMsgTopLineFull, kMsgBarlineNotSaved);
            stored = false;
        } else if (top != session.CurStave) {
            // The room was checked above.
            AppendObject(score.Stave(top), session.PendingObject, AddLimit);
            DropReservedSlot(score, session);
            target = top;
        }
    }
    if (stored && pending_detail::PendingNote(session)) {
        ResolveBeamedStem(score, session.CurStave, session.PendingObject.note);
        CopyPendingToSlot(score, session);
        cur.lastNote = session.PendingObject.note.p;
        // Under the other staves' music, where its time falls.
        TakePendingNoteToItsColumn(score, session);
    }
    TStave& t = score.Stave(target);
    if (stored && t.nobj > AddLimit) {
        ErrorBox(LoadStr(kMsgTopStaveFull));
        stored = false;
    }
    if (!stored)
        pending_detail::DropRefusedSlot(score, session, edit);

    const int slot = t.nobj;
    bool opensLine = false;
    if (stored) {
        t.objects[slot] = session.PendingObject;
        // A key signature typed at the stave's start, beside the key its
        // line opens with (the one New System carried over), is the key the
        // line opens with now: it takes that key's place rather than
        // standing over or after it.
        if (session.PendingObject.typ == otKeysig)
            if (const int opening = OpeningKeyAt(t, session.PendingObject.x, slot)) {
                const std::int16_t x = t.objects[opening].x;
                t.objects[opening] = t.objects[slot];
                t.objects[opening].x = x;
                ClearObject(t.objects[slot]);
                edit.Changed(target);
                opensLine = true;
            }
        if (pending_detail::PendingNote(session) && session.PendingObject.note.b_lf) {
            const int backStave = BeamBackStaveOf(target, session.PendingObject.note);
            if (TScoreObject* earlier = NoteAt(score, backStave, session.PendingObject.note.b_lf)) {
                earlier->note.b_rt = std::uint8_t(slot);
                edit.Repaint(backStave);
            }
        }
        const bool wholeScore = copies == pending_detail::CopiesTo::Score;
        if (wholeScore) {
            pending_detail::CopyKeyToScore(score, session, edit);
        } else if (copies == pending_detail::CopiesTo::System) {
            for (int s : pending_detail::CopyToSystem(score, session, edit, target, opensLine))
                edit.Repaint(s);
        }
        if (!wholeScore && pending_detail::PendingNote(session)) {
            InvalidateChordLayout(score, target, session.PendingObject.x);
            CopyNoteToChord(score, target, slot);
        }
        // A note typed as a triplet note completes its beam's three: the 3
        // goes over them (appended, so the stave is packed).
        const int before = t.nobj;
        if (pending_detail::PendingNote(session))
            MarkTupletsAlongBeam(t, slot);
        if (t.nobj != before)
            edit.Changed(target);
        StaveRefresh(score, session, target);
        edit.Repaint(target);
    }

    // The bars are numbered once the bar line is no longer in hand, so the
    // numbering takes it as the score's.
    const bool renumber = stored && IsBarlineLike(session.PendingObject);
    pending_detail::EndPlacing(score, session, state, moveOn);
    if (renumber)
        RenumberAllBars(score, session, PerformanceTiming());
}

// ---------------------------------------------------------------------------
// Abandon

bool RefusedWhilePending(const EditSession& session)
{
    if (!session.ObjectPending || session.PendingObject.typ == otNothing)
        return false;
    ShowWarningOnce(kMsgFinishProvisionalObject, WarnBeginnerAndStandard, false);
    return true;
}

void PlaceInHandFirst(Score& score, EditSession& session, TEditState& state, const std::string& what)
{
    if (!PlacingNow(session, state))
        return;
    if (!session.ObjectPending || session.PendingObject.typ == otNothing || !StaveExists(score, session.CurStave)) {
        AbandonPendingObject(score, session, state);
        if (state.placing)
            SetPlacing(score, session, state, false);
        return;
    }
    const TScoreObject& inHand = session.PendingObject;
    const std::string kind = inHand.typ != otNote ? "object" : inHand.note.rest ? "rest" : "note";
    PlacePendingObject(score, session, state, false);
    ShowGuidance(state, what + " placed the " + kind + " that was in hand; Esc drops what is in hand instead.");
}

void AbandonPendingObject(Score& score, EditSession& session, TEditState& state)
{
    if (!session.ObjectPending || !StaveExists(score, session.CurStave))
        return;
    pending_detail::DropPendingFromStave(score, session);
    SetPlacing(score, session, state, false);
    TakeBackGuidance(state);
}

void LetPendingNoteGoOfStave(Score& score, EditSession& session)
{
    if (!pending_detail::PendingNoteIsBeamedBack(session) && !pending_detail::PendingNoteIsTiedBack(session))
        return;
    pending_detail::Ghost(score, session, false);
    noteedit::RunPendingStep(score, session, [&score, &session] {
        pending_detail::LetGoOfBeam(score, session);
        pending_detail::LetGoOfTieBack(score, session);
        CopyPendingToSlot(score, session);
    });
    pending_detail::Ghost(score, session, true);
}

// ---------------------------------------------------------------------------
// Starters

void StartClef(Score& score, EditSession& session, TEditState& state, const FrameSettings& settings)
{
    if (!StaveExists(score, session.CurStave) || pending_detail::RefusedOnSmallStave(score, session, 1016))
        return;
    const bool again = pending_detail::PendingIs(session, otClef);
    if (!again && !pending_detail::InHandGoesFirst(score, session, state))
        return;
    if (!pending_detail::BeginChange(score, session, state))
        return;
    if (again) {
        session.PendingObject.clef.clef = NextClefKind(session.PendingObject.clef.clef, settings.AllClefs);
    } else {
        pending_detail::ReplaceKind(score, session, otClef);
        const int clefInForce = ClefInForceAt(score, pending_detail::Current(score, session), session.InsertX);
        session.PendingObject.clef.csize = clefInForce != ckNone ? 1 : 0;
    }
    session.PendingObject.x = std::int16_t(session.InsertX);
    session.PendingObject.y = pending_detail::Current(score, session).sy;
    session.PendingObject.sy = ClefCode(session.PendingObject.clef);
    pending_detail::EndChange(score, session, true);
}

void StartKeySignature(Score& score, EditSession& session, TEditState& state, const FrameSettings& settings, int step)
{
    if (!StaveExists(score, session.CurStave) || pending_detail::RefusedOnSmallStave(score, session, 1019))
        return;
    const bool again = pending_detail::PendingIs(session, otKeysig);
    if (!again && !pending_detail::InHandGoesFirst(score, session, state))
        return;
    if (!pending_detail::BeginChange(score, session, state))
        return;
    if (again) {
        session.PendingObject.keysig.ks = WrapStep7(session.PendingObject.keysig.ks, step);
    } else {
        pending_detail::ReplaceKind(score, session, otKeysig);
        session.PendingObject.keysig.ks = std::int8_t(step);
        session.PendingObject.keysig.nat = settings.NaturalsInKeyChange ? 1 : 0;
    }
    session.PendingObject.x = std::int16_t(session.InsertX);
    session.PendingObject.y = pending_detail::Current(score, session).sy;
    session.PendingObject.sy = NoSymbol;
    pending_detail::EndChange(score, session, true);
}

void StartBarline(Score& score, EditSession& session, TEditState& state)
{
    if (!StaveExists(score, session.CurStave))
        return;
    const bool again = pending_detail::PendingIs(session, otBarline);
    if (!again && !pending_detail::InHandGoesFirst(score, session, state))
        return;
    if (!pending_detail::BeginChange(score, session, state, true))
        return;
    if (again) {
        CycleByteMod6(session.PendingObject.barline.btyp);
    } else {
        pending_detail::ReplaceKind(score, session, otBarline);
        // The bar line goes to the system's top stave: the slot stays blank.
        ClearObject(pending_detail::Current(score, session).objects[pending_detail::Current(score, session).nobj]);
    }
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    session.PendingObject.x = std::int16_t(session.InsertX);
    session.PendingObject.y = score.Stave(system.first).sy;
    const bool single = system.first == system.last;
    const int lines = pending_detail::Current(score, session).lines;
    session.PendingObject.sy = SymbolCodeForStyle(session.PendingObject.barline, lines, single);
    pending_detail::EndChange(score, session, false);
}

void StartOrnament(Score& score, EditSession& session, TEditState& state, int step)
{
    if (!StaveExists(score, session.CurStave))
        return;
    const bool again = pending_detail::PendingIs(session, otOther);
    if (!again && step < 0)
        return;
    if (!again && !pending_detail::InHandGoesFirst(score, session, state))
        return;
    if (!pending_detail::BeginChange(score, session, state))
        return;
    if (again) {
        session.PendingObject.arpeggio.ntw = std::int8_t(std::clamp(session.PendingObject.arpeggio.ntw + step, 0, 127));
        if (session.PendingObject.arpeggio.ntw == 0) {
            // No wave left: the ornament goes.
            DropReservedSlot(score, session);
            SetPlacing(score, session, state, false);
            return;
        }
    } else {
        pending_detail::ReplaceKind(score, session, otOther);
        session.PendingObject.arpeggio.ntw = 1;
        ClearObject(pending_detail::Current(score, session).objects[pending_detail::Current(score, session).nobj]);
    }
    session.PendingObject.x = std::int16_t(session.InsertX);
    session.PendingObject.y = pending_detail::Current(score, session).sy + StaveGap(score, session.CurStave);
    session.PendingObject.sy = NoSymbol;
    pending_detail::EndChange(score, session, false);
}

void StartSharp(Score& score, EditSession& session, TEditState& state)
{
    if (!StaveExists(score, session.CurStave) || !pending_detail::AccidentalKeyMayStart(score, session, state))
        return;
    if (!session.ObjectPending) {
        if (!pending_detail::StartNewAccidental(score, session, state, 1))
            return;
    } else if (pending_detail::PendingIs(session, otAccidental)) {
        pending_detail::Ghost(score, session, false);
        TAccidentalData& accidental = session.PendingObject.accidental;
        accidental.atyp = NextSharpKind(accidental.atyp, score.ScoreSettings.quartertones);
    } else if (pending_detail::PendingNote(session)) {
        pending_detail::Ghost(score, session, false);
        pending_detail::NoteToAccidental(score, session, 1);
    } else {
        return;
    }
    pending_detail::SetAccidentalGlyph(session);
    pending_detail::EndChange(score, session, true);
    pending_detail::TellAccidentalInHand(session, state);
}

void StartAccidental(Score& score, EditSession& session, TEditState& state, int kind)
{
    if (!StaveExists(score, session.CurStave) || !pending_detail::AccidentalKeyMayStart(score, session, state))
        return;
    if (!session.ObjectPending) {
        if (!pending_detail::StartNewAccidental(score, session, state, kind))
            return;
    } else if (pending_detail::PendingIs(session, otAccidental) || pending_detail::PendingNote(session)) {
        if (pending_detail::Current(score, session).lines == 1)
            return;
        pending_detail::Ghost(score, session, false);
        if (pending_detail::PendingIs(session, otAccidental))
            session.PendingObject.accidental.atyp = AccidentalKeyKind(session.PendingObject.accidental.atyp, kind);
        else
            pending_detail::NoteToAccidental(score, session, kind);
    } else {
        return;
    }
    pending_detail::SetAccidentalGlyph(session);
    pending_detail::EndChange(score, session, true);
    pending_detail::TellAccidentalInHand(session, state);
}

void StartQuarterToneAccidental(Score& score, EditSession& session, TEditState& state, int direction)
{
    if (!StaveExists(score, session.CurStave) || !pending_detail::AccidentalKeyMayStart(score, session, state))
        return;
    const int first = direction < 0 ? -3 : 3;
    if (!session.ObjectPending) {
        if (!pending_detail::StartNewAccidental(score, session, state, first))
            return;
    } else if (pending_detail::PendingIs(session, otAccidental)) {
        pending_detail::Ghost(score, session, false);
        session.PendingObject.accidental.atyp = NextQuarterToneKind(session.PendingObject.accidental.atyp, direction);
    } else if (pending_detail::PendingNote(session)) {
        pending_detail::Ghost(score, session, false);
        pending_detail::NoteToAccidental(score, session, first);
    } else {
        return;
    }
    pending_detail::SetAccidentalGlyph(session);
    pending_detail::EndChange(score, session, true);
    pending_detail::TellAccidentalInHand(session, state);
}

void TogglePendingParenthesis(Score& score, EditSession& session)
{
    if (!pending_detail::PendingIs(session, otAccidental))
        return;
    pending_detail::Ghost(score, session, false);
    TAccidentalData& a = session.PendingObject.accidental;
    a.paren = a.paren ? 0 : 1;
    session.PendingObject.x = std::int16_t(session.PendingObject.x + (a.paren ? -5 : 5));
    pending_detail::EndChange(score, session, true);
}

void StartRest(Score& score, EditSession& session, TEditState& state, bool shorter)
{
    if (!StaveExists(score, session.CurStave) || pending_detail::RefusedOnSmallStave(score, session, 1016))
        return;
    const bool again = pending_detail::PendingRest(session);
    if (!again && !pending_detail::InHandGoesFirst(score, session, state))
        return;
    if (!pending_detail::BeginChange(score, session, state))
        return;
    TNoteData& n = session.PendingObject.note;
    if (again) {
        n.d = shorter ? ShorterValue(n.d) : LongerValue(n.d);
    } else {
        pending_detail::ReplaceKind(score, session, otNote);
        n.rest = 1;
        n.d = shorter ? NoteDefaults.d : LongerValue(NoteDefaults.d);
        n.nsize = NoteDefaults.nsize;
        n.p = 0;
        n.dots = 0;
    }
    session.PendingObject.x = std::int16_t(session.InsertX);
    pending_detail::SetNoteGlyphAndY(score, session);
    pending_detail::EndChange(score, session, true);
}

void NoteFromLetter(Score& score, EditSession& session, TEditState& state, char letter, bool shift)
{
    if (!StaveExists(score, session.CurStave) || pending_detail::RefusedOnSmallStave(score, session, 1016))
        return;
    letter = char(letter == 'H' || letter == 'h' ? 'B' : AsciiUpper(letter));
    if (letter < 'A' || letter > 'G')
        return;
    // A letter moves an accidental in hand and changes a note in hand;
    // anything else in hand goes in first.
    if (!pending_detail::PendingIs(session, otAccidental) && !pending_detail::PendingNote(session))
        pending_detail::InHandGoesFirst(score, session, state);
    TStave& stave = pending_detail::Current(score, session);
    const int clef = pending_detail::ClefAtInsertion(score, session);
    // A note whose head would stand off the paper is not typed: the page
    // could neither show nor print it.
    const int from = pending_detail::PendingIs(session, otAccidental) ? session.PendingObject.accidental.ap
                     : pending_detail::PendingNote(session)         ? session.PendingObject.note.p
                                                                    : stave.lastNote;
    if (pending_detail::RefusedOffThePaper(score, session, state, NearestOctavePitch(score, clef, letter, from, stave.lines)))
        return;

    if (pending_detail::PendingIs(session, otAccidental)) {
        pending_detail::Ghost(score, session, false);
        TAccidentalData& a = session.PendingObject.accidental;
        a.ap = std::int8_t(NearestOctavePitch(score, clef, letter, a.ap, stave.lines));
        session.PendingObject.y = pending_detail::PositionY(score, session, a.ap);
        stave.lastNote = a.ap;
        pending_detail::EndChange(score, session, true);
    } else {
        if (!pending_detail::BeginChange(score, session, state))
            return;
        pending_detail::Marker(session, false);
        TNoteData& n = session.PendingObject.note;
        bool joinsChord = false;
        if (pending_detail::PendingNote(session)) {
            const int p = NearestOctavePitch(score, clef, letter, n.p, stave.lines);
            // The same letter again steps the value, unless a note of this
            // voice stands at the insertion point.
            bool found = false;
            const bool sameLetter = p == NoteDefaults.p && !n.rest;
            if (sameLetter) {
                TNoteData voiceNote{};
                const int voice = AutoStemDirection(score, session.CurStave, n);
                FindNoteAtX(score, session, session.CurStave, session.InsertX, std::uint8_t(1u << voice), voiceNote,
                            found);
            }
            if (sameLetter && !found)
                n.d = shift ? LongerValue(n.d) : ShorterValue(n.d);
            else
                n.p = std::int8_t(p);
            n.rest = 0;
        } else {
            pending_detail::ReplaceKind(score, session, otNote);
            TNoteData candidate = NoteDefaults;
            candidate.rest = 0;
            candidate.p = std::int8_t(NearestOctavePitch(score, clef, letter, stave.lastNote, stave.lines));
            ResolveAutomaticStem(score, candidate);
            int voice = AutoStemDirection(score, session.CurStave, candidate);
            TNoteData there{};
            bool found = false;
            FindNoteAtX(score, session, session.CurStave, session.InsertX, std::uint8_t(1u << voice), there, found);
            // On automatic stems the notes standing here are the chord the
            // new note joins, whichever way its own stem would go alone: a
            // chord that crosses the middle line stays one chord.
            const int other = voice == stemUp ? stemDown : stemUp;
            if (!found && NoteDefaults.s == stemAuto && (voice == stemUp || voice == stemDown)) {
                FindNoteAtX(score, session, session.CurStave, session.InsertX, std::uint8_t(1u << other), there, found);
                if (found)
                    voice = other;
            }
            if (found) {
                // The new note joins the chord standing here.
                joinsChord = true;
                n.d = there.d;
                n.nsize = there.nsize;
                n.s = there.s;
                n.emp = there.emp;
                n.dots = there.dots;
                n.white = there.white;
                n.tbars = there.tbars;
                n.stac = there.stac;
            } else {
                n.d = shift ? LongerValue(NoteDefaults.d) : NoteDefaults.d;
                n.nsize = NoteDefaults.nsize;
                n.s = NoteDefaults.s;
                pending_detail::SettlePipeStem(score, n);
            }
            n.p = candidate.p;
            // An octave away from a note of the same voice and pitch.
            TNoteData probe = n;
            probe.s = std::uint8_t(voice);
            const int octave = voice == stemUp ? -7 : 7;
            for (int tries = 0; tries < 16 && HasSameNoteAt(score, session.CurStave, session.InsertX, probe); ++tries)
                probe.p = std::int8_t(std::clamp(probe.p + octave, -100, 100));
            n.p = probe.p;
        }
        session.PendingObject.x = std::int16_t(session.InsertX);
        pending_detail::SetNoteGlyphAndY(score, session);
        NoteDefaults.p = n.p;
        // The chord it joins is laid out and drawn again with it, under
        // its ghost.
        if (joinsChord)
            SettlePendingNote(score, session, true);
        pending_detail::EndChange(score, session, true);
    }
    const int slot = PendingSlot(score, session);
    const Point at{session.PendingObject.x, session.PendingObject.y};
    state.pendingLimits = ObjectBandRect(score, session, session.CurStave, slot, at);
    pending_detail::Marker(session, true);
}

// ---------------------------------------------------------------------------
// The press-and-hold buttons

void ShowNotePositions(const CommandContext& context, int page)
{
    Score& score = context.score;
    const DrawSurface surface = context.view.Pages()->PageSurface();
    if (page < 1)
        return;
    const int first = firststaveonpage(score, std::uint16_t(page));
    const int last = laststaveonpage(score, std::uint16_t(page));
    if (first < 1 || last < first)
        return;
    std::set<int> xs;
    int systemFirst = first;
    auto drawSystem = [&](int systemLast) {
        const TStave& topStave = score.Stave(systemFirst);
        const TStave& bottomStave = score.Stave(systemLast);
        const int top = topStave.sy - 2 * StaveGapTable[std::min<int>(topStave.size, 2)];
        const int bottom = bottomStave.sy + 2 * StaveGapTable[std::min<int>(bottomStave.size, 2)];
        for (int x : xs)
            DrawLine(surface, x, top, x, bottom, 1, 0x00FF00, true);
        xs.clear();
    };
    for (int s = first; s <= last; ++s) {
        if (!score.Staves[s])
            continue;
        if (s > first && score.Staves[s - 1] && !score.Stave(s - 1).join) {
            drawSystem(s - 1);
            systemFirst = s;
        }
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ == otNote && (!o.note.rest || o.note.d != durSemibreve))
                xs.insert(o.x);
        }
    }
    drawSystem(last);
    pending_detail::RepaintPage(context.view);
}

void ToggleAttachmentStrings(const CommandContext& context, int page)
{
    Score& score = context.score;
    if (page < 1)
        return;
    const int first = firststaveonpage(score, std::uint16_t(page));
    const int last = laststaveonpage(score, std::uint16_t(page));
    for (int s = std::max(first, 1); s <= last; ++s)
        DrawAttachmentStrings(s);
    pending_detail::RepaintPage(context.view);
}

void tbnoteposMouseDown(const CommandContext& context)
{
    ShowNotePositions(context, context.session.CurrentPage());
}

void tbnoteposMouseUp(const CommandContext& context)
{
    ShowNotePositions(context, context.session.CurrentPage());
}

void tbstringsMouseDown(const CommandContext& context, unsigned shift)
{
    Score& score = context.score;
    EditSession& session = context.session;
    if ((shift & (ssShift | ssAlt | ssCtrl)) == (ssShift | ssAlt | ssCtrl)) {
        // A repair of the current stave.
        if (!StaveExists(score, session.CurStave))
            return;
        EditTransaction edit(score, session, UndoScope::Stave(session.CurStave));
        edit.Changed(session.CurStave);
        edit.Commit();
        QApplication::beep();
        return;
    }
    ToggleAttachmentStrings(context, context.session.CurrentPage());
}

void tbstringsMouseUp(const CommandContext& context, unsigned shift)
{
    if ((shift & (ssShift | ssAlt | ssCtrl)) == ssShift)
        ShowNotePositions(context, context.session.CurrentPage());
    else if ((shift & (ssShift | ssAlt | ssCtrl)) == 0)
        ToggleAttachmentStrings(context, context.session.CurrentPage());
}

// ---------------------------------------------------------------------------
// Commands

void InstallPlacingCommands(ScoreCommands& commands)
{
    // A new window starts with the palette of crotchets and automatic
    // stems, nothing pending.
    ResetNoteDefaults();
    // Add > Clef, Key signature and Time signature, which open the
    // attribute dialogs of their kind, are the attribute commands'
    // (window/gui/attribute_dialogs.h).
    // Press-and-hold buttons: what the press shows goes with the release.
    ScoreCommand notePositions;
    notePositions.name = "tbnotepos";
    notePositions.caption = "Show note positions";
    notePositions.hint = "Show the positions of the notes";
    notePositions.hold = [](CommandContext& context, bool down, unsigned) {
        if (down)
            tbnoteposMouseDown(context);
        else
            tbnoteposMouseUp(context);
    };
    commands.Add(notePositions);
    ScoreCommand strings;
    strings.name = "tbstrings";
    strings.caption = "Attachments";
    strings.hint = "Show what objects are connected to what staves";
    strings.hold = [](CommandContext& context, bool down, unsigned shift) {
        if (down)
            tbstringsMouseDown(context, shift);
        else
            tbstringsMouseUp(context, shift);
    };
    commands.Add(strings);
}
