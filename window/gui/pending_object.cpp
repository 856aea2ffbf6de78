#include "window/gui/pending_object.h"
#include "window/gui/play_form.h"

#include "layout/bar_numbers.h"
#include "model/beam_links.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/stave_scans.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/tempo.h"
#include "model/chord_layout.h"
#include "playback/performance_timing.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_staves.h"
#include "render/gui/feedback.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "window/edit_state.h"
#include "window/note_editing.h"
#include "window/placing.h"
#include "window/gui/score_window.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/score_commands.h"
#include "model/undo_ring.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <system_error>
#include <vector>

void DrawToolGhost(bool show)
{
    PendingNoteIntoSlot(TheScore, TheSession, InsertX);
    DrawToolObject(PendingObject, show, false);
}

namespace pending_detail {

TMDIChild* Window()
{
    return dynamic_cast<TMDIChild*>(&ScoreWin());
}

TStave& Current()
{
    return Stave(CurStave);
}

void Ghost(bool show)
{
    DrawToolGhost(show);
}

void Marker(bool show)
{
    if (TMDIChild* window = Window())
        window->DrawInsertMarker(show);
}

bool PendingIs(TObjectType type)
{
    return ObjectPending && PendingObject.typ == type;
}

bool PendingNote()
{
    return PendingIs(otNote) && !PendingObject.note.rest;
}

bool PendingRest()
{
    return PendingIs(otNote) && PendingObject.note.rest;
}

// Nothing may be created on a small (cue) stave: the warning, once per user
// setting.
bool RefusedOnSmallStave(int warning)
{
    if (Current().size == 0)
        return false;
    ShowWarningOnce(warning, WarnBeginnerAndStandard, false);
    return true;
}

void WarningText(const std::string& text);

// Moving on stops at the stave's right end, so what is typed after that
// would all land at one x: notes stacked into one chord an octave apart,
// climbing off the stave. End puts the insertion point one pixel short of
// that end, past the bar line that closes a full stave, so a note typed
// there would stand on that bar line with its head off the stave. Nothing
// new starts where a note head has no room before the end but a bar line,
// which ends the stave; the user is told where to go on.
const char* const StaveEndText =
    "There is no room left at the end of this stave.\n\n"
    "Move to the next stave (Page Down) to go on, or place a bar line to end this one.";

// Where music typed on the current stave must end: the right end, or the bar
// line that closes the system there (one with no room for a note head after
// it; bar lines stand on the system's top stave).
int TypingEnd(int head)
{
    const TStave& stave = Current();
    int end = stave.maxx;
    const TStave& top = Stave(SystemTopOf(TheScore, CurStave));
    for (int i = 1; i <= top.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = top.objects[i];
        if (o.typ == otBarline && o.x + head > stave.maxx)
            end = std::min<int>(end, o.x);
    }
    return end;
}

bool RefusedAtStaveEnd()
{
    if (ObjectPending)
        return false;
    const int head = HeadWidth(NoteDefaults, Current().size != 0);
    if (InsertX + head <= TypingEnd(head))
        return false;
    WarningText(StaveEndText);
    return true;
}

// The first half of every change: the ghost goes, or placing starts (at
// the stave's right end only for a bar line).
bool BeginChange(bool barLine = false)
{
    if (ObjectPending) {
        Ghost(false);
        return true;
    }
    if (!barLine && RefusedAtStaveEnd())
        return false;
    return SetPlacing(TheScore, TheSession, true);
}

// The second half: the slot takes the pending object (unless the kind keeps
// its slot blank) and the ghost is drawn.
void EndChange(bool copyToSlot)
{
    if (copyToSlot)
        CopyPendingToSlot(TheScore, TheSession);
    Ghost(true);
}

bool PendingNoteIsBeamedBack()
{
    return PendingNote() && PendingObject.note.d > durCrotchet && PendingObject.note.b_lf != 0;
}

// Step 7 of the pending note's life: the earlier note it is beamed back to
// lets go of it.
void LetGoOfBeam()
{
    if (PendingNoteIsBeamedBack())
        UnbeamPendingLinks(TheScore, TheSession);
}

// Another kind takes the pending slot: a beamed pending note lets go of its
// beam first (its slot left blank until the new kind fills it), then the
// buffer starts blank.
void ReplaceKind(TObjectType type)
{
    if (PendingNoteIsBeamedBack())
        noteedit::RunPendingStep(TheScore, TheSession, [] {
            UnbeamPendingLinks(TheScore, TheSession);
            ClearObject(Current().objects[PendingSlot(TheScore, TheSession)]);
        });
    ClearObject(PendingObject);
    PendingObject.typ = type;
}

// A pending note becomes an accidental at its pitch: out of its beam, its
// chord drawn again without it.
void NoteToAccidental(int kind)
{
    noteedit::RunPendingStep(TheScore, TheSession, 
        [kind] {
            const TNoteData note = PendingObject.note;
            LetGoOfBeam();
            const std::int32_t y = PendingObject.y;
            const std::int16_t x = PendingObject.x;
            ClearObject(PendingObject);
            PendingObject.typ = otAccidental;
            PendingObject.x = x;
            PendingObject.y = y;
            PendingObject.accidental.ap = note.p;
            PendingObject.accidental.atyp = std::int8_t(kind);
            PendingObject.accidental.asz = note.nsize == 1 ? 1 : 0;
            PendingObject.sy = AccidentalGlyph(PendingObject.accidental);
            CopyPendingToSlot(TheScore, TheSession);
        },
        {}, true);
}

// The y of a stave position on the current stave.
std::int32_t PositionY(int p)
{
    return Current().sy - (StaveGap(TheScore, CurStave) * p) / 2;
}

// A fresh accidental at the insertion point; the accidental keys refuse at
// 250 stored objects.
bool StartNewAccidental(int kind)
{
    if (RefusedAtStaveEnd())
        return false;
    if (Current().nobj >= AddLimit) {
        ErrorBox(LoadStr(kMsgStaveTooComplex));
        return false;
    }
    if (!SetPlacing(TheScore, TheSession, true))
        return false;
    // It starts where the last note went in, so that the letter typed next
    // takes the octave nearest the music as a letter without an accidental does.
    PendingObject.typ = otAccidental;
    PendingObject.accidental.atyp = std::int8_t(kind);
    PendingObject.accidental.ap = Current().lastNote;
    PendingObject.x = std::int16_t(InsertX);
    PendingObject.y = PositionY(Current().lastNote);
    return true;
}

void SetAccidentalGlyph()
{
    PendingObject.sy = AccidentalGlyph(PendingObject.accidental);
}

void SetNoteGlyphAndY()
{
    const TNoteData& n = PendingObject.note;
    PendingObject.y = n.rest ? Current().sy - StaveGap(TheScore, CurStave) * n.p : PositionY(n.p);
    PendingObject.sy = n.rest ? NoSymbol : NoteSymbol(n.d, std::min<int>(n.s, stemAuto), n.nsize);
}

int ClefAtInsertion()
{
    return ClefInForceAtOrTreble(TheScore, Current(), InsertX);
}

// Drops the pending object from the stave without storing it: its ghost is
// erased, a pending note lets go of the notes it is linked to and is moved
// off the stave so that the chord's beam links gather on a remaining member,
// the reserved slot goes and the stave is drawn again without it.
void DropPendingFromStave()
{
    Ghost(false);
    noteedit::RunPendingStep(TheScore, TheSession, 
        [] {
            LetGoOfBeam();
            if (!PendingIs(otNote))
                return;
            // A note tied back lets go of the earlier note, whose forward tie
            // would otherwise name the dropped slot and so whatever is placed
            // there next.
            const TNoteData& n = PendingObject.note;
            if (n.t_lf != 0 && n.t_lf != CrossSystemTie)
                if (TScoreObject* earlier = NoteAt(TheScore, CurStave, n.t_lf); earlier && earlier->note.t_rt == PendingSlot(TheScore, TheSession))
                    earlier->note.t_rt = 0;
            CopyPendingToSlot(TheScore, TheSession);
            SetLastNoteExtreme(TheScore, CurStave);
        },
        [] { DropReservedSlot(TheScore, TheSession); }, true);
}

// A refused completion keeps nothing of the object: a pending note lets its
// chord's beam links gather on a remaining member before its slot goes, and
// the stave is drawn again without it.
void DropRefusedSlot(EditTransaction& edit)
{
    if (PendingIs(otNote)) {
        CopyPendingToSlot(TheScore, TheSession);
        SetLastNoteExtreme(TheScore, CurStave);
    }
    DropReservedSlot(TheScore, TheSession);
    edit.Repaint(CurStave);
}

// The page image shows what was drawn into it.
void RepaintPage()
{
    if (TMDIChild* window = Window())
        if (QWidget* image = window->MainImage())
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

// Copies of a placed key, time signature or common time on the other staves
// of the system (message 317 or 318), saved for undo as a step of the
// placing's transaction. Returns the staves that received one.
std::vector<int> CopyToSystem(EditTransaction& edit, int placedStave)
{
    std::vector<int> copied;
    const StaveRange system = GetStaveGroup(TheScore, placedStave);
    if (system.last <= system.first)
        return copied;
    const bool key = PendingObject.typ == otKeysig;
    if (AskQuestion("Confirm", LoadStr(key ? 317 : 318), QuestionButtons::YesNo, mrYes) != mrYes)
        return copied;
    edit.Save(UndoScope::Staves(system.first, system.last));
    const char* name = key ? "key signature" : "time signature";
    for (int s = system.first; s <= system.last; ++s) {
        if (s == placedStave)
            continue;
        if (HasTypeNear(TheScore, s, PendingObject.typ, PendingObject.x, 15)) {
            WarningText(FormatText(LoadStr(kMsgObjectAlreadyThere), s, name, name));
            continue;
        }
        TStave& st = Stave(s);
        if (st.nobj >= AddLimit)
            continue;
        TScoreObject copy = PendingObject;
        copy.y = st.sy;
        if (copy.typ == otTimesig && PendingObject.y != Stave(placedStave).sy)
            copy.y += DoubleStaveGap(TheScore, s);
        st.objects[++st.nobj] = copy;
        PackStave(TheScore, TheSession, s, true);
        copied.push_back(s);
    }
    return copied;
}

// A C major key signature on stave 1 goes to every stave that has none of
// its own (message 319). True when the copies were made (the page is then
// repainted whole).
bool CopyKeyToScore(EditTransaction& edit)
{
    if (AskQuestion("Confirm", LoadStr(kMsgCMajorEverywhere), QuestionButtons::YesNo, mrYes) != mrYes)
        return false;
    edit.Save(UndoScope::Staves(2, NStaves));
    const int dx = PendingObject.x - Stave(1).minx;
    PackStave(TheScore, TheSession, 1, true);
    for (int s = 2; s <= NStaves; ++s) {
        TStave& st = Stave(s);
        if (!StaveNeedsKeySignature(TheScore, s) || st.nobj >= AddLimit)
            continue;
        TScoreObject copy = PendingObject;
        copy.y = st.sy;
        copy.x = std::int16_t(st.minx + dx);
        st.objects[++st.nobj] = copy;
        PackStave(TheScore, TheSession, s, true);
    }
    edit.ChangedPage();
    return true;
}

// The undo record of a completion, written before anything changes and
// without the reserved slot. A bar line stored on the system's top stave
// saves the staves from there down to the current one as one step.
void SaveForUndo(EditTransaction& edit, int topStave)
{
    SaveWithoutReservedSlot(TheScore, TheSession, edit, UndoScope::Staves(topStave, CurStave));
}

// After a completion that moved on from an accidental: a note becomes
// pending at the accidental's x and pitch.
void PendNoteAfterAccidental(int position)
{
    TStave& stave = Current();
    if (stave.nobj >= MaxObjects) {
        ErrorBox(LoadStr(kMsgStaveTooComplex));
        SetPlacing(TheScore, TheSession, false);
        return;
    }
    ++stave.nobj;
    ClearObject(stave.objects[stave.nobj]);
    ClearObject(PendingObject);
    PendingObject.typ = otNote;
    PendingObject.note = NoteDefaults;
    PendingObject.note.p = std::int8_t(position);
    PendingObject.note.rest = 0;
    PendingObject.x = std::int16_t(InsertX);
    const std::uint8_t voice = std::uint8_t(StemDirection(PendingObject.note));
    const TObjectSet chord = ChordMembers(TheScore, CurStave, InsertX, voice);
    if (!chord.empty())
        PendingObject.note.dots = std::uint8_t(FirstDotsInSet(TheScore, stave, chord));
    int value = 0;
    if (NoteValueAtPitch(TheScore, CurStave, InsertX, position, value))
        PendingObject.note.d = std::uint8_t(value);
    SetNoteGlyphAndY();
    ObjectPending = true;
    EditState.placing = true;
    CopyPendingToSlot(TheScore, TheSession);
    Ghost(true);
    Marker(true);
}

} // namespace pending_detail


// ---------------------------------------------------------------------------
// Completion

void PlacePendingObject(bool moveOn)
{
    if (!ObjectPending || !StaveExists(TheScore, CurStave))
        return;
    TStave& cur = pending_detail::Current();
    const bool barline = PendingObject.typ == otBarline;
    const int top = barline ? GetStaveGroup(TheScore, CurStave).first : CurStave;

    // The undo record goes first; it is written by SaveForUndo, which
    // leaves the reserved slot out of it.
    EditTransaction edit(TheScore, TheSession, UndoScope::None());
    try {
        pending_detail::SaveForUndo(edit, top);
    } catch (const std::system_error& e) {
        edit.Cancel();
        ErrorBox(e.what());
        return;
    }
    // The ghost goes before the object is stored where it stood.
    pending_detail::Ghost(false);

    bool stored = true;
    int target = CurStave;
    if (barline) {
        const int stored_on_top = top == CurStave ? cur.nobj - 1 : Stave(top).nobj;
        if (stored_on_top >= AddLimit) {
            ErrorBoxRes(kMsgTopLineFull, kMsgBarlineNotSaved);
            stored = false;
        } else if (top != CurStave) {
            TStave& topStave = Stave(top);
            topStave.objects[++topStave.nobj] = PendingObject;
            DropReservedSlot(TheScore, TheSession);
            target = top;
        }
    }
    if (stored && pending_detail::PendingNote()) {
        ResolveStemAuto(PendingObject.note);
        CopyPendingToSlot(TheScore, TheSession);
        cur.lastNote = PendingObject.note.p;
    }
    TStave& t = Stave(target);
    if (stored && t.nobj > AddLimit) {
        ErrorBox(LoadStr(kMsgTopStaveFull));
        stored = false;
    }
    if (!stored)
        pending_detail::DropRefusedSlot(edit);

    const int slot = t.nobj;
    if (stored) {
        t.objects[slot] = PendingObject;
        if (pending_detail::PendingNote() && PendingObject.note.b_lf) {
            const int backStave = BeamBackStaveOf(target, PendingObject.note);
            if (TScoreObject* earlier = NoteAt(TheScore, backStave, PendingObject.note.b_lf)) {
                earlier->note.b_rt = std::uint8_t(slot);
                edit.Repaint(backStave);
            }
        }
        const std::uint8_t type = PendingObject.typ;
        bool wholeScore = false;
        if (type == otKeysig && PendingObject.keysig.ks == 0 && target == 1 && NStaves > 1) {
            wholeScore = pending_detail::CopyKeyToScore(edit);
        } else if (type == otKeysig || type == otTimesig || type == otCommonTime) {
            for (int s : pending_detail::CopyToSystem(edit, target))
                edit.Repaint(s);
        }
        if (!wholeScore && pending_detail::PendingNote()) {
            InvalidateChordLayout(TheScore, target, PendingObject.x);
            CopyNoteToChord(TheScore, target, slot);
        }
        StaveRefresh(TheScore, TheSession, target);
        edit.Repaint(target);
    }

    if (stored && IsBarlineLikeObject(PendingObject))
        RenumberAllBars(TheScore, PerformanceTiming());

    if (moveOn) {
        pending_detail::Marker(false);
        if (PendingObject.typ == otAccidental) {
            pending_detail::PendNoteAfterAccidental(PendingObject.accidental.ap);
        } else {
            const int step = ObjectDrawWidth(PendingObject, ScoreSettings.pulse, ScoreSettings.spacing);
            InsertX = std::min<int>(InsertX + step, pending_detail::Current().maxx);
            pending_detail::Marker(true);
            SetPlacing(TheScore, TheSession, false);
        }
    } else {
        SetPlacing(TheScore, TheSession, false);
    }
}

// ---------------------------------------------------------------------------
// Abandon

bool RefusedWhilePending()
{
    if (!ObjectPending || PendingObject.typ == otNothing)
        return false;
    ShowWarningOnce(kMsgFinishProvisionalObject, WarnBeginnerAndStandard, false);
    return true;
}

void AbandonPendingObject()
{
    if (!ObjectPending || !StaveExists(TheScore, CurStave))
        return;
    pending_detail::DropPendingFromStave();
    SetPlacing(TheScore, TheSession, false);
}

void AbandonCurrentAction()
{
    TMDIChild* window = pending_detail::Window();
    // While the score plays, Esc only stops the playing.
    if (window)
        if (TPlayForm* form = FindPlayForm(*window); form && form->IsPlaying()) {
            form->StopPlaying();
            return;
        }
    switch (EditMode) {
    case emMusic:
        AbandonPendingObject();
        break;
    case emBlock:
        ScoreWin().SetMode(emMusic);
        break;
    case emMultiSelect:
        // "Abandon selecting" of the block commands, when it is there;
        // leaving the mode draws the selection back in ink.
        if (!window || !window->Commands().Run("tbAbort2"))
            ScoreWin().SetMode(emMusic);
        break;
    case emText:
        if (window)
            window->AbandonTextEntry();
        break;
    case emLine:
        if (window)
            endlinemode(*window);
        break;
    case emHairpin:
        if (window)
            AbandonHairpin(*window);
        else
            ScoreWin().SetMode(emMusic);
        break;
    default:
        break;
    }
}

void UnbeamPendingNote()
{
    if (!pending_detail::PendingNoteIsBeamedBack())
        return;
    pending_detail::Ghost(false);
    noteedit::RunPendingStep(TheScore, TheSession, [] { UnbeamPendingLinks(TheScore, TheSession); });
    pending_detail::Ghost(true);
}

// ---------------------------------------------------------------------------
// Starters

void StartClef()
{
    if (!StaveExists(TheScore, CurStave) || pending_detail::RefusedOnSmallStave(1016))
        return;
    const bool again = pending_detail::PendingIs(otClef);
    if (!pending_detail::BeginChange())
        return;
    if (again) {
        PendingObject.clef.clef = NextClefKind(PendingObject.clef.clef, settings::AllClefs);
    } else {
        pending_detail::ReplaceKind(otClef);
        PendingObject.clef.csize = ClefInForceAt(TheScore, pending_detail::Current(), InsertX) != ckNone ? 1 : 0;
    }
    PendingObject.x = std::int16_t(InsertX);
    PendingObject.y = pending_detail::Current().sy;
    PendingObject.sy = ClefCode(PendingObject.clef);
    pending_detail::EndChange(true);
}

void StartKeySignature(int step)
{
    if (!StaveExists(TheScore, CurStave) || pending_detail::RefusedOnSmallStave(1019))
        return;
    const bool again = pending_detail::PendingIs(otKeysig);
    if (!pending_detail::BeginChange())
        return;
    if (again) {
        PendingObject.keysig.ks = WrapStep7(PendingObject.keysig.ks, step);
    } else {
        pending_detail::ReplaceKind(otKeysig);
        PendingObject.keysig.ks = std::int8_t(step);
        PendingObject.keysig.nat = settings::NaturalsInKeyChange ? 1 : 0;
    }
    PendingObject.x = std::int16_t(InsertX);
    PendingObject.y = pending_detail::Current().sy;
    PendingObject.sy = NoSymbol;
    pending_detail::EndChange(true);
}

void StartBarline()
{
    if (!StaveExists(TheScore, CurStave))
        return;
    const bool again = pending_detail::PendingIs(otBarline);
    if (!pending_detail::BeginChange(true))
        return;
    if (again) {
        CycleByteMod6(PendingObject.barline.btyp);
    } else {
        pending_detail::ReplaceKind(otBarline);
        // The bar line goes to the system's top stave: the slot stays blank.
        ClearObject(pending_detail::Current().objects[pending_detail::Current().nobj]);
    }
    const StaveRange system = GetStaveGroup(TheScore, CurStave);
    PendingObject.x = std::int16_t(InsertX);
    PendingObject.y = Stave(system.first).sy;
    const bool single = system.first == system.last;
    PendingObject.sy = SymbolCodeForStyle(PendingObject.barline, pending_detail::Current().lines, single);
    pending_detail::EndChange(false);
}

void StartOrnament(int step)
{
    if (!StaveExists(TheScore, CurStave))
        return;
    const bool again = pending_detail::PendingIs(otOther);
    if (!again && step < 0)
        return;
    if (!pending_detail::BeginChange())
        return;
    if (again) {
        PendingObject.arpeggio.ntw = std::int8_t(std::clamp(PendingObject.arpeggio.ntw + step, 0, 127));
        if (PendingObject.arpeggio.ntw == 0) {
            // No wave left: the ornament goes.
            DropReservedSlot(TheScore, TheSession);
            SetPlacing(TheScore, TheSession, false);
            return;
        }
    } else {
        pending_detail::ReplaceKind(otOther);
        PendingObject.arpeggio.ntw = 1;
        ClearObject(pending_detail::Current().objects[pending_detail::Current().nobj]);
    }
    PendingObject.x = std::int16_t(InsertX);
    PendingObject.y = pending_detail::Current().sy + StaveGap(TheScore, CurStave);
    PendingObject.sy = NoSymbol;
    pending_detail::EndChange(false);
}

void StartSharp()
{
    if (!StaveExists(TheScore, CurStave))
        return;
    if (!ObjectPending) {
        if (!pending_detail::StartNewAccidental(1))
            return;
    } else if (pending_detail::PendingIs(otAccidental)) {
        pending_detail::Ghost(false);
        PendingObject.accidental.atyp = NextSharpKind(PendingObject.accidental.atyp, ScoreSettings.quartertones);
    } else if (pending_detail::PendingIs(otNote)) {
        pending_detail::Ghost(false);
        pending_detail::NoteToAccidental(1);
    } else {
        return;
    }
    pending_detail::SetAccidentalGlyph();
    pending_detail::EndChange(true);
}

void StartAccidental(int kind)
{
    if (!StaveExists(TheScore, CurStave))
        return;
    if (!ObjectPending) {
        if (!pending_detail::StartNewAccidental(kind))
            return;
    } else if (pending_detail::PendingIs(otAccidental) || pending_detail::PendingIs(otNote)) {
        if (pending_detail::Current().lines == 1)
            return;
        pending_detail::Ghost(false);
        if (pending_detail::PendingIs(otAccidental))
            PendingObject.accidental.atyp = AccidentalKeyKind(PendingObject.accidental.atyp, kind);
        else
            pending_detail::NoteToAccidental(kind);
    } else {
        return;
    }
    pending_detail::SetAccidentalGlyph();
    pending_detail::EndChange(true);
}

void StartQuarterToneAccidental(int direction)
{
    if (!StaveExists(TheScore, CurStave))
        return;
    const int first = direction < 0 ? -3 : 3;
    if (!ObjectPending) {
        if (!pending_detail::StartNewAccidental(first))
            return;
    } else if (pending_detail::PendingIs(otAccidental)) {
        pending_detail::Ghost(false);
        PendingObject.accidental.atyp = NextQuarterToneKind(PendingObject.accidental.atyp, direction);
    } else if (pending_detail::PendingIs(otNote)) {
        pending_detail::Ghost(false);
        pending_detail::NoteToAccidental(first);
    } else {
        return;
    }
    pending_detail::SetAccidentalGlyph();
    pending_detail::EndChange(true);
}

void TogglePendingParenthesis()
{
    if (!pending_detail::PendingIs(otAccidental))
        return;
    pending_detail::Ghost(false);
    TAccidentalData& a = PendingObject.accidental;
    a.paren = a.paren ? 0 : 1;
    PendingObject.x = std::int16_t(PendingObject.x + (a.paren ? -5 : 5));
    pending_detail::EndChange(true);
}

void StartRest(bool shorter)
{
    if (!StaveExists(TheScore, CurStave) || pending_detail::RefusedOnSmallStave(1016))
        return;
    const bool again = pending_detail::PendingRest();
    if (!pending_detail::BeginChange())
        return;
    TNoteData& n = PendingObject.note;
    if (again) {
        n.d = shorter ? ShorterValue(n.d) : LongerValue(n.d);
    } else {
        pending_detail::ReplaceKind(otNote);
        n.rest = 1;
        n.d = shorter ? NoteDefaults.d : LongerValue(NoteDefaults.d);
        n.nsize = NoteDefaults.nsize;
        n.p = 0;
        n.dots = 0;
    }
    PendingObject.x = std::int16_t(InsertX);
    pending_detail::SetNoteGlyphAndY();
    pending_detail::EndChange(true);
}

void NoteFromLetter(char letter, bool shift)
{
    if (!StaveExists(TheScore, CurStave) || pending_detail::RefusedOnSmallStave(1016))
        return;
    letter = char(letter == 'H' || letter == 'h' ? 'B' : std::toupper(static_cast<unsigned char>(letter)));
    if (letter < 'A' || letter > 'G')
        return;
    TStave& stave = pending_detail::Current();
    const int clef = pending_detail::ClefAtInsertion();

    if (pending_detail::PendingIs(otAccidental)) {
        pending_detail::Ghost(false);
        TAccidentalData& a = PendingObject.accidental;
        a.ap = std::int8_t(NearestOctavePitch(TheScore, clef, letter, a.ap, stave.lines));
        PendingObject.y = pending_detail::PositionY(a.ap);
        stave.lastNote = a.ap;
        pending_detail::EndChange(true);
    } else {
        if (!pending_detail::BeginChange())
            return;
        pending_detail::Marker(false);
        TNoteData& n = PendingObject.note;
        bool joinsChord = false;
        if (pending_detail::PendingIs(otNote)) {
            const int p = NearestOctavePitch(TheScore, clef, letter, n.p, stave.lines);
            // The same letter again steps the value, unless a note of this
            // voice stands at the insertion point.
            bool found = false;
            const bool sameLetter = p == NoteDefaults.p && !n.rest;
            if (sameLetter) {
                TNoteData voiceNote{};
                const int voice = AutoStemDirection(TheScore, CurStave, n);
                FindNoteAtX(TheScore, TheSession, CurStave, InsertX, std::uint8_t(1u << voice), voiceNote, found);
            }
            if (sameLetter && !found)
                n.d = shift ? LongerValue(n.d) : ShorterValue(n.d);
            else
                n.p = std::int8_t(p);
            n.rest = 0;
        } else {
            pending_detail::ReplaceKind(otNote);
            TNoteData candidate = NoteDefaults;
            candidate.rest = 0;
            candidate.p = std::int8_t(NearestOctavePitch(TheScore, clef, letter, stave.lastNote, stave.lines));
            ResolveStemAuto(candidate);
            const int voice = AutoStemDirection(TheScore, CurStave, candidate);
            TNoteData there{};
            bool found = false;
            FindNoteAtX(TheScore, TheSession, CurStave, InsertX, std::uint8_t(1u << voice), there, found);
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
            }
            n.p = candidate.p;
            // An octave away from a note of the same voice and pitch.
            TNoteData probe = n;
            probe.s = std::uint8_t(voice);
            const int octave = voice == stemUp ? -7 : 7;
            for (int tries = 0; tries < 16 && HasSameNoteAt(TheScore, CurStave, InsertX, probe); ++tries)
                probe.p = std::int8_t(std::clamp(probe.p + octave, -100, 100));
            n.p = probe.p;
        }
        PendingObject.x = std::int16_t(InsertX);
        pending_detail::SetNoteGlyphAndY();
        NoteDefaults.p = n.p;
        // The chord it joins is laid out and drawn again with it, under
        // its ghost.
        if (joinsChord)
            noteedit::RunPendingStep(TheScore, TheSession, [] { CopyPendingToSlot(TheScore, TheSession); }, {}, true);
        pending_detail::EndChange(true);
    }
    const int slot = PendingSlot(TheScore, TheSession);
    EditState.pendingLimits = ObjectBandRect(TheScore, CurStave, slot, Point{PendingObject.x, PendingObject.y});
    pending_detail::Marker(true);
}

// ---------------------------------------------------------------------------
// The press-and-hold buttons

void ShowNotePositions(const DrawSurface& surface, int page)
{
    if (page < 1)
        return;
    const int first = firststaveonpage(TheScore, std::uint16_t(page));
    const int last = laststaveonpage(TheScore, std::uint16_t(page));
    if (first < 1 || last < first)
        return;
    std::set<int> xs;
    int systemFirst = first;
    auto drawSystem = [&](int systemLast) {
        const int top = Stave(systemFirst).sy - 2 * StaveGapTable[std::min<int>(Stave(systemFirst).size, 2)];
        const int bottom = Stave(systemLast).sy + 2 * StaveGapTable[std::min<int>(Stave(systemLast).size, 2)];
        for (int x : xs)
            DrawLine(surface, x, top, x, bottom, 1, 0x00FF00, true);
        xs.clear();
    };
    for (int s = first; s <= last; ++s) {
        if (!Staves[s])
            continue;
        if (s > first && Staves[s - 1] && !Stave(s - 1).join) {
            drawSystem(s - 1);
            systemFirst = s;
        }
        const TStave& st = Stave(s);
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ == otNote && (!o.note.rest || o.note.d != durSemibreve))
                xs.insert(o.x);
        }
    }
    drawSystem(last);
    pending_detail::RepaintPage();
}

void ToggleAttachmentStrings(int page)
{
    if (page < 1)
        return;
    const int first = firststaveonpage(TheScore, std::uint16_t(page));
    const int last = laststaveonpage(TheScore, std::uint16_t(page));
    for (int s = std::max(first, 1); s <= last; ++s)
        DrawAttachmentStrings(s);
    pending_detail::RepaintPage();
}

void tbnoteposMouseDown(TMDIChild& window)
{
    ShowNotePositions(window.PageSurface(), Frame().CurrentPage());
}

void tbnoteposMouseUp(TMDIChild& window)
{
    ShowNotePositions(window.PageSurface(), Frame().CurrentPage());
}

void tbstringsMouseDown(unsigned shift)
{
    if ((shift & (ssShift | ssAlt | ssCtrl)) == (ssShift | ssAlt | ssCtrl)) {
        // A repair of the current stave.
        if (!StaveExists(TheScore, CurStave))
            return;
        EditTransaction edit(TheScore, TheSession, UndoScope::Stave(CurStave));
        edit.Changed(CurStave);
        edit.Commit();
        QApplication::beep();
        return;
    }
    ToggleAttachmentStrings(Frame().CurrentPage());
}

void tbstringsMouseUp(TMDIChild& window, unsigned shift)
{
    if ((shift & (ssShift | ssAlt | ssCtrl)) == ssShift)
        ShowNotePositions(window.PageSurface(), Frame().CurrentPage());
    else if ((shift & (ssShift | ssAlt | ssCtrl)) == 0)
        ToggleAttachmentStrings(Frame().CurrentPage());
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
    notePositions.hold = [](TMDIChild& window, bool down, unsigned) {
        if (down)
            tbnoteposMouseDown(window);
        else
            tbnoteposMouseUp(window);
    };
    commands.Add(notePositions);
    ScoreCommand strings;
    strings.name = "tbstrings";
    strings.caption = "Attachments";
    strings.hint = "Show what objects are connected to what staves";
    strings.hold = [](TMDIChild& window, bool down, unsigned shift) {
        if (down)
            tbstringsMouseDown(shift);
        else
            tbstringsMouseUp(window, shift);
    };
    commands.Add(strings);
}
