/*
 * Reads what the selected objects have in common into sets of answers, and writes answers back
 * onto them, for notes, accidentals, general attributes, clefs, key and time signatures and tempo
 * marks. Most answers keep one value for "no change"; the reading side gives it for a mixed
 * selection, so writing the same answers back leaves each object's own value alone. The Apply
 * functions that take a target write either to the object in hand, through EditInHand, or to the
 * selected objects of their kind inside one Edit. An object in hand can also be lent to the score
 * as the sole selected one and taken back afterwards. Two further commands toggle the focus
 * object's visibility and the flatness of its whole beam.
 */
#include "window/attribute_commands.h"

#include "window/attribute_edit.h"

#include "model/beam_links.h"
#include "model/chord_layout.h"
#include "model/edit_transaction.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/primitives.h"
#include "model/object_creation.h"
#include "model/ratio.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/strings.h"
#include "model/text_objects.h"
#include "model/tuplet_marks.h"
#include "window/placing.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace attrcmd {

using namespace edit_detail;

namespace {

// The selected objects that can be read, in the order of the selection. Entries count from 1, and
// the loop stops at whichever is shorter, the count or the array. An entry whose object no longer
// exists is left out.
std::vector<TObjectRef> SelectedEntries(const Score& score, const EditSession& session)
{
    std::vector<TObjectRef> refs;
    for (int k = 1; k <= session.SelectionCount && k < int(session.Selection.size()); ++k) {
        const TSelectionEntry& e = session.Selection[std::size_t(k)];
        // The second test lets in the slot reserved for the object in hand on the current stave
        // even where ObjectPtr does not find it, so that an object lent by SelectObjectInHand is
        // read like a placed one.
        if (ObjectPtr(score, e.stave, e.object) || (e.stave == session.CurStave && e.object == PendingSlot(score, session) && e.object > 0))
            refs.push_back({e.stave, e.object});
    }
    return refs;
}

} // namespace

// Two different types of text piece count as one kind, so a selection that mixes them is edited
// together; other types match only themselves.
bool TypesMatch(int a, int b)
{
    return a == b || (IsTextPieceType(a) && IsTextPieceType(b));
}

std::vector<TObjectRef> SelectedOfKind(Score& score, const EditSession& session, int type)
{
    std::vector<TObjectRef> refs;
    for (const TObjectRef& r : SelectedEntries(score, session))
        if (TypesMatch(Obj(score, r).typ, type))
            refs.push_back(r);
    return refs;
}

// A set of the kinds selected, one bit for each type: type 3 alone gives 8. It also changes the
// session, since texts that may not be selected are taken out of the selection before the kinds
// are gathered.
std::uint32_t SelectedKinds(Score& score, EditSession& session)
{
    // Runs from the last entry down, so that a removal which closes the gap moves only entries
    // already looked at.
    for (int k = session.SelectionCount; k >= 1; --k) {
        const TSelectionEntry& e = session.Selection[std::size_t(k)];
        const TScoreObject* o = ObjectPtr(score, e.stave, e.object);
        if (o && IsUnselectableText(*o))
            SelectionRemove(session, k);
    }
    std::uint32_t kinds = 0;
    for (const TObjectRef& r : SelectedEntries(score, session)) {
        const int type = Obj(score, r).typ;
        // All text pieces share the bit of otFulltext, in step with TypesMatch. A type must stay
        // below 32 to fit the mask.
        kinds |= 1u << (IsTextPieceType(type) ? int(otFulltext) : type);
    }
    return kinds;
}

// Narrows the selection to one kind before its attributes are edited. Entries whose object is gone
// go too, and otNothing empties the selection altogether.
void KeepOnlyKind(const Score& score, EditSession& session, int type)
{
    for (int k = session.SelectionCount; k >= 1; --k) {
        const TSelectionEntry& e = session.Selection[std::size_t(k)];
        const TScoreObject* o = ObjectPtr(score, e.stave, e.object);
        if (!o || type == otNothing || !TypesMatch(o->typ, type))
            SelectionRemove(session, k);
    }
}

// Writes the object in hand into its reserved slot and makes it the whole selection, so that the
// functions reading the selection can work on it. On false the score and the session are
// unchanged. TakeBackObjectInHand is the other half and must follow while the entry is still the
// first one selected.
bool SelectObjectInHand(Score& score, EditSession& session)
{
    if (!session.ObjectPending)
        return false;
    // The object in hand lives in the slot placing reserved for it; it is
    // never written past the stave's last slot.
    const int slot = PendingSlot(score, session);
    if (slot < 1 || slot > MaxObjects) {
        ErrorBox(LoadStr(kMsgStaveTooComplex));
        return false;
    }
    score.Stave(session.CurStave).objects[slot] = session.PendingObject;
    session.FocusStave = session.CurStave;
    session.FocusObject = slot;
    // Two elements for one selected object: element 0 is never read as an entry, since entries
    // count from 1.
    session.Selection.assign(2, TSelectionEntry{});
    session.Selection[1].stave = std::uint16_t(session.CurStave);
    session.Selection[1].object = std::uint8_t(slot);
    session.SelectionCount = 1;
    return true;
}

// Copies the record of the first selected entry back into the hand, with whatever was changed on
// it meanwhile, then empties the selection down to its unused element 0. If nothing is selected,
// or the entry names no valid stave or slot, the object in hand stays as it was.
void TakeBackObjectInHand(Score& score, EditSession& session)
{
    if (session.SelectionCount >= 1 && session.Selection.size() > 1) {
        const TSelectionEntry e = session.Selection[1];
        if (StaveExists(score, e.stave) && e.object >= 1 && e.object <= MaxObjects)
            session.PendingObject = score.Stave(e.stave).objects[e.object];
    }
    session.SelectionCount = 0;
    session.Selection.assign(1, TSelectionEntry{});
}

// ---------------------------------------------------------------------------
// Notes

bool CanBePrincipalBeam(const Score& score, int stave, int object)
{
    // The note itself must be no rest, have at least two beams and be beamed on both sides; a link
    // of 0 means no partner there.
    const TScoreObject* n = NotePtr(score, stave, object);
    if (!n || n->note.rest || n->note.d < durSemiquaver || n->note.b_lf == 0 || n->note.b_rt == 0)
        return false;
    // A beam may cross to the next stave, and the link holds only a slot number, so the flags give
    // the stave it belongs to. For a note on stave 3, b_bup puts the partner back on stave 2 and
    // b_bdn on stave 4; boup and bodn do the same for the partner on the right.
    const int backStave = n->note.b_bup ? stave - 1 : n->note.b_bdn ? stave + 1 : stave;
    const int onStave = n->note.boup ? stave - 1 : n->note.bodn ? stave + 1 : stave;
    const TScoreObject* back = NotePtr(score, backStave, n->note.b_lf);
    const TScoreObject* on = NotePtr(score, onStave, n->note.b_rt);
    // Both partners need two beams and must not be principal already. The one on the left must
    // itself be beamed further back, so at least one more note stands before it.
    return back && on && back->note.d >= durSemiquaver && back->note.b_lf != 0 && !back->note.singleb
        && on->note.d >= durSemiquaver && !on->note.singleb;
}

TNotePresets NotePresets(Score& score, const EditSession& session)
{
    TNotePresets p;
    const std::vector<TObjectRef> refs = SelectedEntries(score, session);
    // This is the raw count of the session, which can be larger than the number of entries in refs
    // when some of them no longer exist.
    p.count = session.SelectionCount;
    p.duration = GetSelectionDuration(score, session);
    p.stem = GetSelectionStem(score, session);
    p.dots = GetSelectionDots(score, session);
    p.size = GetSelectionNoteSize(score, session);
    p.allRests = SelectionAllRests(score, session) != 0;
    // Everything below reads the first entry, so an empty list has to leave here with the
    // remaining answers at their defaults.
    if (refs.empty())
        return p;
    p.stemLength = GetSelectionStemLengthIncr(score, session);
    p.head = GetSelectionHeadStyle(score, session);
    p.staccato = GetSelectionStaccato(score, session);
    p.tie = GetSelectionTieState(score, session);
    p.slur = GetSelectionSlurState(score, session);
    p.accent = GetSelectionEmphasis(score, session);
    p.headColour = GetSelectionWhiteHead(score, session);
    p.autoShorten = Common(score, refs, [](const TScoreObject& o) { return o.note.xautosh == 0 ? 0 : 1; }, 2);
    p.beamable = SelectionIsBeamable(score, session);
    const TScoreObject& first = Obj(score, refs.front());
    if (refs.size() == 1) {
        p.beamed = first.typ == otNote && !first.note.rest && first.note.b_lf != 0 ? 1 : 0;
    } else {
        // Compares each note with the one selected before it. Three notes make two pairs: both
        // beamed answers 1, none answers 0, and a single one answers 2 for a mixture.
        int beamedPairs = 0;
        for (std::size_t k = 1; k < refs.size(); ++k)
            if (IsBeamedBackTo(score, refs[k - 1].stave, refs[k - 1].object, refs[k].stave, refs[k].object))
                ++beamedPairs;
        p.beamed = beamedPairs == int(refs.size()) - 1 ? 1 : beamedPairs == 0 ? 0 : 2;
    }
    // Beam tremolos join two beam partners.
    p.beamTremolo = 0;
    p.beamTremoloCount = 0;
    if (refs.size() == 1) {
        p.beamTremoloAllowed = BeamLinkDangling(score, first.typ == otNote ? refs.front().stave : 0, refs.front().object);
        if (p.beamTremoloAllowed) {
            p.beamTremolo = first.note.btrem ? 1 : 0;
            p.beamTremoloCount = first.note.btrem ? first.note.tbars : 0;
        }
        p.stemTremolo = first.note.strem ? 1 : 0;
        p.stemTremoloCount = first.note.strem ? first.note.tbars : 0;
    } else if (refs.size() == 2 && AreBeamLinked(score, refs[0].stave, refs[0].object, refs[1].stave, refs[1].object)) {
        // For two beamed partners the tremolo is read from the second one selected. A stem tremolo
        // found on it is answered as 2, not 1, so that it is not written to both notes by
        // accepting the answers.
        const TScoreObject& second = Obj(score, refs[1]);
        p.beamTremoloAllowed = true;
        p.beamTremolo = second.note.tbars > 0 ? 1 : 0;
        p.beamTremoloCount = second.note.tbars;
        p.stemTremolo = second.note.strem ? 2 : 0;
        p.stemTremoloCount = 0;
    } else {
        p.stemTremolo = 2;
        p.stemTremoloCount = 0;
    }
    // A count outside 0 to 4 becomes 0 and is not pulled to the nearest limit: 5 gives 0, not 4.
    if (p.beamTremoloCount < 0 || p.beamTremoloCount > 4)
        p.beamTremoloCount = 0;
    if (p.stemTremoloCount < 0 || p.stemTremoloCount > 4)
        p.stemTremoloCount = 0;
    p.principalAllowed = std::all_of(refs.begin(), refs.end(),
                                     [&score](const TObjectRef& r) { return CanBePrincipalBeam(score, r.stave, r.object); });
    // Only asked where every note qualifies; otherwise the answer keeps its default.
    if (p.principalAllowed)
        p.principalBeam = Common(score, refs, [](const TScoreObject& o) { return o.note.singleb ? 1 : 0; }, 2);
    // Bit 2 of tieFlags is the flat tie and bit 0 the dotted one, so a value of 5 has both.
    // WriteNoteFields sets the same two bits.
    p.flatTie = Common(score, refs, [](const TScoreObject& o) { return (o.note.tieFlags >> 2) & 1; }, 2);
    p.dottedTie = Common(score, refs, [](const TScoreObject& o) { return o.note.tieFlags & 1; }, 2);
    p.sound = Common(score, refs, [](const TScoreObject& o) { return int(o.note.legato); }, -1);
    // Notes that differ come back as -1, which has to become 2, the value WriteNoteFields takes
    // for no change. Any value above 0 counts as 1.
    p.sound = p.sound < 0 ? 2 : p.sound ? 1 : 0;
    // Tuplet ratios that reduce to the same fraction count as one.
    p.ratio = first.note.dm;
    p.ratioCommon = std::all_of(refs.begin(), refs.end(),
                                [&](const TObjectRef& r) { return SameFraction(Obj(score, r).note.dm, first.note.dm); });
    return p;
}

namespace {

// The nearest non-rest Note left of x whose stem goes the same way.
int NearestSameStemLeft(const Score& score, int stave, int stem, int x)
{
    const TStave& st = score.Stave(stave);
    // Slots count from 1, so 0 can stand for no note found. Of two candidates at the same x the
    // one in the lower slot stays, because only a greater x replaces it.
    int best = 0;
    for (int i = 1; i <= st.nobj; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ == otNote && !o.note.rest && o.note.s == stem && o.x < x && (best == 0 || o.x > st.objects[best].x))
            best = i;
    }
    return best;
}

// Cuts the note's link to the left, be it a tie or a slur, since both are kept in t_lf. The
// partner's side has to be cleared first, while t_lf still tells which note it is.
void Unlink(const Score& score, int stave, TScoreObject& note)
{
    // This value is a mark and not a slot number, so there is no partner on the stave whose side
    // needs clearing.
    if (note.note.t_lf == CrossSystemTie) {
        note.note.t_lf = 0;
        return;
    }
    if (TScoreObject* partner = ObjectPtr(score, stave, note.note.t_lf))
        if (partner->typ == otNote) {
            partner->note.t_rt = 0;
            partner->note.t_ov = 0;
        }
    note.note.t_lf = 0;
}

// Ties or slurs the note to a partner on its left. No partner (0), or the note itself, leaves any
// link it has as it was. The old link is cut first, or the former partner would still point to
// this note. Answer 1 sets t_ov and answer 2 clears it.
void LinkTo(Score& score, int stave, int object, int partner, int answer)
{
    TScoreObject& note = score.Stave(stave).objects[object];
    if (partner == 0 || partner == object)
        return;
    Unlink(score, stave, note);
    note.note.t_lf = std::uint8_t(partner);
    note.note.t_ov = answer == 1;
    score.Stave(stave).objects[partner].note.t_rt = std::uint8_t(object);
}

// Tells a tie from a slur, which share t_lf: the same pitch at both ends is a tie. A tie across
// systems has no partner to compare and counts as a tie; a note without a link gives false.
bool PartnerHasSamePitch(const Score& score, int stave, const TScoreObject& note)
{
    if (note.note.t_lf == CrossSystemTie)
        return true;
    const TScoreObject* partner = NotePtr(score, stave, note.note.t_lf);
    return partner && partner->note.p == note.note.p;
}

// Writes the answers that concern the note's own record. Each has its own value for no change,
// such as 8 for the duration, 4 for the stem and INT_MAX for the stem length, and these must agree
// with what is offered for a mixed selection. Dots, ties, slurs and beaming are left to
// ApplyNoteAnswers.
void WriteNoteFields(TScoreObject& o, const TNoteAnswers& a, bool principalOk)
{
    TNoteData& n = o.note;
    if (a.duration != 8)
        n.d = std::uint8_t(a.duration);
    if (a.stem != 4)
        n.s = std::uint8_t(a.stem);
    if (a.stemLength != INT_MAX)
        n.linc = std::int8_t(a.stemLength);
    if (a.head != 15)
        n.head = std::uint8_t(a.head);
    if (a.sound != 2)
        n.legato = a.sound == 1;
    if (a.accent != 7)
        n.emp = std::uint8_t(a.accent);
    if (a.size != 6)
        SetNoteSize(o, a.size);
    if (a.staccato != 5)
        n.stac = std::uint8_t(a.staccato);
    if (a.autoShorten != 2)
        n.xautosh = std::uint8_t(a.autoShorten);
    if (a.durationModified)
        n.dm = a.ratio;
    if (a.principalBeam == 1 && principalOk)
        n.singleb = 1;
    else if (a.beamed != 2 && a.principalBeam != 2)
        n.singleb = a.principalBeam == 1;
    SetBit(n.tieFlags, 2, a.flatTie);
    SetBit(n.tieFlags, 0, a.dottedTie);
    if (a.headColour == 0 || a.headColour == 1)
        n.white = a.headColour == 1;
    // Both kinds of tremolo keep their count in tbars, so setting one clears the other, and the
    // stem tremolo goes first if both are asked for. Stem tremolo 1 with count 3 gives strem 1,
    // btrem 0, tbars 3. The bars are only taken away when both answers are 0; any other
    // combination leaves the note as it is.
    if (a.stemTremolo == 1 && a.stemTremoloCount > 0) {
        n.strem = 1;
        n.btrem = 0;
        n.tbars = std::uint8_t(a.stemTremoloCount);
    } else if (a.beamTremolo == 1 && a.beamTremoloCount > 0) {
        n.btrem = 1;
        n.strem = 0;
        n.tbars = std::uint8_t(a.beamTremoloCount);
    } else if (a.stemTremolo == 0 && a.beamTremolo == 0) {
        n.strem = 0;
        n.btrem = 0;
        n.tbars = 0;
    }
}

// The marks of a ratio the notes were given, stave by stave, once their
// beams are as asked.
void MarkRatio(Score& score, const std::vector<TObjectRef>& notes, std::uint16_t ratio, int legLength)
{
    std::map<int, ByteSet> byStave;
    for (const TObjectRef& r : notes)
        byStave[r.stave].set(std::size_t(r.object));
    // The low byte of the ratio is the number handed on for the group marks; a ratio that is no
    // tuplet hands on 0.
    const int n = HasTuplet(ratio) ? ratio & 0xFF : 0;
    for (const auto& [stave, set] : byStave) {
        // Several notes on a stave are marked as groups. A single one has no group of its own, so
        // its marks are worked out along the beam it belongs to.
        if (set.count() > 1)
            MarkTupletGroups(score.Stave(stave), set, n, legLength);
        else
            for (const TObjectRef& r : notes)
                if (r.stave == stave)
                    MarkTupletsAlongBeam(score.Stave(stave), r.object);
    }
}

} // namespace

bool ApplyNoteAnswers(Score& score, EditSession& session, const TNoteAnswers& a, TTarget target, int tupletLegLength)
{
    // A note in hand has no neighbours in the score yet, so ties, slurs, beams and tuplet marks
    // are passed over and only its own fields and dots are written.
    if (target == TTarget::Pending)
        return EditInHand(score, session, otNote, [&](TScoreObject& o) {
            WriteNoteFields(o, a, false);
            if (a.dots != -1)
                o.note.dots = std::uint8_t(a.dots);
        });
    const std::vector<TObjectRef> notes = SelectedOfKind(score, session, otNote);
    if (notes.empty())
        return false;
    bool principalRefused = false;
    // Asked before the edit begins, for all notes at once: a single note that does not qualify
    // keeps the fields of every selected note from being written.
    if (a.principalBeam == 1
        && !std::all_of(notes.begin(), notes.end(),
                        [&score](const TObjectRef& r) { return CanBePrincipalBeam(score, r.stave, r.object); })) {
        ErrorBox2("One or more of the notes selected for principal beaming cannot be made principal, so no "
                  "changes are made at all.",
                  "(To be eligible for a principal beam, the note must be \n\nalready beamed back\nhave at least 2 "
                  "beams\nbe beamed back to a note with at least 2 beams\nand that note must also be beamed back)");
        principalRefused = true;
    }
    bool duplicates = false;
    // Notes that coincide only stop the beaming further down; the other answers are still written.
    if (a.beamed == 1 && SelectionHasCoincidentNotes(score, session)) {
        ErrorBoxResNext(572);
        duplicates = true;
    }
    int lengthened = 0;
    const bool changed = Edit(score, session, notes, [&] {
        if (!principalRefused) {
            for (const TObjectRef& r : notes) {
                TScoreObject& o = Obj(score, r);
                WriteNoteFields(o, a, CanBePrincipalBeam(score, r.stave, r.object));
                if (a.dots != -1)
                    SetChordDots(score, r.stave, r.object, std::uint8_t(a.dots));
                if (a.tie == 1 || a.tie == 2) {
                    // The partner is looked up by this note's pitch and x, so the link it makes
                    // reads as a tie afterwards. The answer 0 below cuts a link only if it is a
                    // tie, and so leaves a slur alone.
                    LinkTo(score, r.stave, r.object, NearestNoteOnStave(score, r.stave, o.note.p, o.x), a.tie);
                } else if (a.tie == 0 && o.note.t_lf != 0 && PartnerHasSamePitch(score, r.stave, o) && a.slur != 1
                           && a.slur != 2) {
                    Unlink(score, r.stave, o);
                }
                // A slur is only made where the note has no link or already has a slur. As there
                // is room for one link to the left, a tie that is there, or was made just above,
                // stays.
                if ((a.slur == 1 || a.slur == 2) && (o.note.t_lf == 0 || !PartnerHasSamePitch(score, r.stave, o)))
                    LinkTo(score, r.stave, r.object, NearestSameStemLeft(score, r.stave, o.note.s, o.x), a.slur);
                else if (a.slur == 0 && o.note.t_lf != 0 && !PartnerHasSamePitch(score, r.stave, o))
                    Unlink(score, r.stave, o);
                // Comes after WriteNoteFields, which may just have given the note its tremolo bars
                // or a new stem length.
                if (EnsureTremoloStemLength(o))
                    ++lengthened;
                // Comes after the note's links and stem length are settled, so that the other
                // notes of its chord are given the final values.
                CopyNoteToChord(score, r.stave, r.object);
                InvalidateChordLayout(score, r.stave, o.x);
            }
            // Every note has its size before the beams it ends are cut, so
            // that a beam group made smaller or larger together keeps its beam.
            if (a.size != 6)
                for (const TObjectRef& r : notes)
                    CutBeamsToOtherSizes(score, r.stave, r.object);
            if (a.beamed == 1)
                SetBeamChainFlat(score, notes.front().stave, notes.front().object, a.flatBeam == 1);
        }
        // Beaming, unless one note already is as asked.
        const bool oneAsAsked = notes.size() == 1 && a.beamed != 2
                                && (Obj(score, notes.front()).note.b_lf != 0) == (a.beamed == 1);
        // A single unbeamed note answered with 0 is already as asked and is skipped, and so is a
        // beamed one answered with 1. Several notes go on to the beaming whatever their state, and
        // answer 2 then does nothing.
        if (!oneAsAsked) {
            if (a.beamed == 0)
                BreakSelectedBeamsBack(score, session);
            else if (a.beamed == 1 && !duplicates)
                BeamSelectedNotes(score, session);
        }
        if (a.durationModified && !principalRefused)
            MarkRatio(score, notes, a.ratio, tupletLegLength);
    });
    // One lengthened stem and several have separate messages, shown once the edit is finished;
    // with none there is no message.
    if (lengthened == 1)
        ShowWarningOnce(848, 5, false);
    else if (lengthened > 1)
        ShowWarningOnce(849, 5, false);
    return changed;
}

// ---------------------------------------------------------------------------
// Accidentals

TAccidentalAnswers AccidentalPresets(Score& score, const EditSession& session)
{
    // Starts from the first accidental and puts in the no-change value (6, 127 or 2) at the first
    // one that differs: sizes 2, 2, 3 answer 6. The test against that value first keeps a mixture
    // from being compared again. WriteAccidental skips the same three values.
    TAccidentalAnswers p;
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otAccidental);
    if (refs.empty())
        return p;
    const TScoreObject& first = Obj(score, refs.front());
    p.size = first.accidental.asz;
    p.kind = first.accidental.atyp;
    p.courtesy = first.accidental.paren ? 1 : 0;
    for (std::size_t k = 1; k < refs.size(); ++k) {
        const TAccidentalData& a = Obj(score, refs[k]).accidental;
        if (p.size != 6 && a.asz != p.size)
            p.size = 6;
        if (p.kind != 127 && a.atyp != p.kind)
            p.kind = 127;
        if (p.courtesy != 2 && (a.paren ? 1 : 0) != p.courtesy)
            p.courtesy = 2;
    }
    return p;
}

namespace {

void WriteAccidental(TScoreObject& o, const TAccidentalAnswers& a)
{
    if (a.kind != 127)
        o.accidental.atyp = std::int8_t(a.kind);
    if (a.size != 6)
        o.accidental.asz = std::uint8_t(a.size);
    if (a.courtesy != 2)
        o.accidental.paren = a.courtesy == 1;
}

} // namespace

bool ApplyAccidentalAnswers(Score& score, EditSession& session, const TAccidentalAnswers& a, TTarget target)
{
    if (target == TTarget::Pending)
        return EditInHand(score, session, otAccidental, [&](TScoreObject& o) { WriteAccidental(o, a); });
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otAccidental);
    return Edit(score, session, refs, [&] {
        for (const TObjectRef& r : refs)
            WriteAccidental(Obj(score, r), a);
    });
}

// ---------------------------------------------------------------------------
// General attributes

TGeneralAnswers GeneralPresets(Score& score, const EditSession& session)
{
    const std::vector<TObjectRef> refs = SelectedEntries(score, session);
    // Gives -1 with nothing selected, 2 where the objects differ, and otherwise the bit itself.
    // The results are returned by position, so their order must follow the members of
    // TGeneralAnswers.
    auto bit = [&](int b) {
        if (refs.empty())
            return -1;
        return Common(score, refs, [b](const TScoreObject& o) { return (o.gaset >> b) & 1; }, 2);
    };
    return {bit(oaGlobal), bit(oaInvisible), bit(oaReplicate), bit(oaImmobile), bit(oaIndelible)};
}

bool ApplyGeneralAnswers(Score& score, EditSession& session, const TGeneralAnswers& a)
{
    const std::vector<TObjectRef> refs = SelectedEntries(score, session);
    return Edit(score, session, refs, [&] {
        for (const TObjectRef& r : refs) {
            TScoreObject& o = Obj(score, r);
            SetBit(o.gaset, oaGlobal, a.global);
            SetBit(o.gaset, oaInvisible, a.invisible);
            SetBit(o.gaset, oaReplicate, a.replicate);
            SetBit(o.gaset, oaImmobile, a.immobile);
            SetBit(o.gaset, oaIndelible, a.indelible);
            // Stave texts carry a second copy of these flags in their text bytes. It is refreshed
            // after all five bits are set, or the two would disagree.
            if (ObjectKind(o.typ).staveText)
                ObjectFlagsToTextFlags(o.gaset, *TextBytesOf(o).flags);
        }
    });
}

// ---------------------------------------------------------------------------
// Clefs

int ClefOctaveMark(const TScoreObject& clef)
{
    // 2 is the 8 above, 1 the 8 below and 0 none; if both flags are set, the one above counts.
    return clef.clef.oct8up ? 2 : clef.clef.oct8dn ? 1 : 0;
}

TClefAnswers ClefPresets(Score& score, const EditSession& session)
{
    TClefAnswers p;
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otClef);
    if (refs.empty())
        return p;
    const TScoreObject& first = Obj(score, refs.front());
    p.kind = first.clef.clef;
    p.size = first.clef.csize;
    p.octave = ClefOctaveMark(first);
    // The marks are compared as the clefs carry them, whatever their kinds:
    // clefs of different kinds whose marks differ answer "no change" for
    // the mark too, so that OK leaves each clef's 8 where it is.
    for (std::size_t k = 1; k < refs.size(); ++k)
        if (Obj(score, refs[k]).clef.clef != p.kind) {
            p.kind = 4;
            break;
        }
    for (std::size_t k = 1; k < refs.size(); ++k)
        if (Obj(score, refs[k]).clef.csize != p.size) {
            p.size = 6;
            break;
        }
    for (std::size_t k = 1; k < refs.size(); ++k)
        if (ClefOctaveMark(Obj(score, refs[k])) != p.octave) {
            p.octave = 3;
            break;
        }
    return p;
}

namespace {

void WriteClef(TScoreObject& o, const TClefAnswers& a)
{
    if (a.kind != 4)
        o.clef.clef = std::uint8_t(a.kind);
    if (a.size != 6)
        o.clef.csize = std::uint8_t(a.size);
    // Both flags are written together, so the two can never be left set at once: 2 gives up only,
    // 1 gives down only, and 0 clears both.
    if (a.octave != 3) {
        o.clef.oct8up = a.octave == 2;
        o.clef.oct8dn = a.octave == 1;
    }
}

} // namespace

bool ApplyClefAnswers(Score& score, EditSession& session, const TClefAnswers& a, TTarget target)
{
    if (target == TTarget::Pending)
        return EditInHand(score, session, otClef, [&](TScoreObject& o) { WriteClef(o, a); });
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otClef);
    return Edit(score, session, refs, [&] {
        for (const TObjectRef& r : refs)
            WriteClef(Obj(score, r), a);
    });
}

// ---------------------------------------------------------------------------
// Key signatures

std::string KeyName(int key)
{
    static const char* const names[15] = {
        "Cb major/Ab minor", "Gb major/Eb minor", "Db major/Bb minor", "Ab major/F minor", "Eb major/C minor",
        "Bb major/G minor",  "F major/D minor",   "C major/A minor",   "G major/E minor",  "D major/B minor",
        "A major/F# minor",  "E major/C# minor",  "B major/G# minor",  "F# major/D# minor", "C# major/A# minor"};
    // Moves the range -7 to 7 onto the table's 0 to 14: 0 finds entry 7, C major, and 2 finds
    // entry 9, D major. Any other key has an empty name.
    return key >= -7 && key <= 7 ? names[key + 7] : "";
}

TKeyPresets KeyPresets(Score& score, const EditSession& session)
{
    TKeyPresets p;
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otKeysig);
    if (refs.empty())
        return p;
    p.key = Obj(score, refs.front()).keysig.ks;
    p.naturals = Obj(score, refs.front()).keysig.nat != 0;
    for (std::size_t k = 1; k < refs.size(); ++k) {
        const TKeysigData& ks = Obj(score, refs[k]).keysig;
        // The first different key settles that the selection is mixed and ends the search; p.key
        // stays that of the first signature.
        if (ks.ks != p.key) {
            p.mixed = true;
            break;
        }
        if (!ks.nat)
            p.naturals = false;
    }
    return p;
}

bool ApplyKeyAnswers(Score& score, EditSession& session, int key, bool naturals, TTarget target)
{
    // Shared by the object in hand and the selected ones. Unlike most other answers these have no
    // value for no change, so every signature gets the same key and naturals. A key out of range
    // goes to the nearest limit, 9 to 7.
    auto write = [&](TScoreObject& o) {
        o.keysig.ks = std::int8_t(std::clamp(key, -7, 7));
        o.keysig.nat = naturals;
    };
    if (target == TTarget::Pending)
        return EditInHand(score, session, otKeysig, write);
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otKeysig);
    return Edit(score, session, refs, [&] {
        for (const TObjectRef& r : refs)
            write(Obj(score, r));
    });
}

// ---------------------------------------------------------------------------
// Time signatures

TTimeAnswers TimePresets(Score& score, const EditSession& session)
{
    TTimeAnswers p;
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otTimesig);
    if (refs.empty())
        return p;
    const TTimesigData& t = Obj(score, refs.front()).timesig;
    // Only the first signature is read. With spec 0 a single figure gives type 3 and two figures
    // type 0; spec 1 and 2 are types of their own. Anything else gives -1, which WriteTime leaves
    // untouched.
    p.type = t.spec == 0 ? (t.onefig ? 3 : 0) : t.spec == 1 ? 1 : t.spec == 2 ? 2 : -1;
    p.upper = t.top;
    p.lower = t.bot;
    return p;
}

namespace {

void WriteTime(TScoreObject& o, const TTimeAnswers& a)
{
    TTimesigData& t = o.timesig;
    switch (a.type) {
    case 0:
        t = {std::uint8_t(a.upper), std::uint8_t(a.lower), 0, 0};
        break;
    case 1:
    case 2:
        // These two types ignore the upper and lower answers and store 4 over 4, with the type
        // itself as spec, where TimePresets finds it again.
        t = {4, 4, 0, std::uint8_t(a.type)};
        break;
    case 3:
        t = {std::uint8_t(a.upper), 1, 1, 0};
        break;
    default:
        break;
    }
}

} // namespace

bool ApplyTimeAnswers(Score& score, EditSession& session, const TTimeAnswers& a, TTarget target)
{
    if (target == TTarget::Pending)
        return EditInHand(score, session, otTimesig, [&](TScoreObject& o) { WriteTime(o, a); });
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otTimesig);
    return Edit(score, session, refs, [&] {
        for (const TObjectRef& r : refs)
            WriteTime(Obj(score, r), a);
    });
}

// ---------------------------------------------------------------------------
// Tempo marks

TTempoAnswers TempoPresets(Score& score, const EditSession& session)
{
    TTempoAnswers p;
    p.tempo.tdur = durCrotchet;
    p.tempo.tbpm = 120;
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otTempo);
    if (refs.empty())
        return p;
    const TScoreObject& first = Obj(score, refs.front());
    // The whole record is taken from the first mark, but its extents belong to that one mark's
    // drawing and are blanked in the answers.
    p.tempo = first.tempo;
    p.tempo.leftExtent = 0;
    p.tempo.rightExtent = 0;
    p.invisible = first.has(oaInvisible);
    return p;
}

namespace {

void WriteTempo(TScoreObject& o, const TTempoAnswers& a)
{
    // The drawing keeps the mark's extents in the record.
    const std::int16_t left = o.tempo.leftExtent;
    const std::int16_t right = o.tempo.rightExtent;
    // Replaces the whole record, including the extents, which are 0 in answers from TempoPresets;
    // hence the two copies kept above and put back below.
    o.tempo = a.tempo;
    o.tempo.leftExtent = left;
    o.tempo.rightExtent = right;
    o.set(oaInvisible, a.invisible);
}

} // namespace

bool ApplyTempoAnswers(Score& score, EditSession& session, const TTempoAnswers& a, TTarget target)
{
    if (target == TTarget::Pending)
        return EditInHand(score, session, otTempo, [&](TScoreObject& o) { WriteTempo(o, a); });
    const std::vector<TObjectRef> refs = SelectedOfKind(score, session, otTempo);
    return Edit(score, session, refs, [&] {
        for (const TObjectRef& r : refs)
            WriteTempo(Obj(score, r), a);
    });
}

// ---------------------------------------------------------------------------
// Commands on the focus object

namespace {

// A stave below 1 means there is no focus; the callers get null then, as they do when the object
// itself is not found.
TScoreObject* FocusPtr(const Score& score, const EditSession& session) { return session.FocusStave >= 1 ? ObjectPtr(score, session.FocusStave, session.FocusObject) : nullptr; }

// Every note of the beam chain that holds the note, first to last, across
// the staves it reaches; a chain damaged into a loop ends where it repeats.
std::vector<TObjectRef> BeamChain(Score& score, int stave, int object)
{
    const auto seen = [](const std::vector<TObjectRef>& chain, const TObjectRef& r) {
        return std::find(chain.begin(), chain.end(), r) != chain.end();
    };
    // Starts at the given note and follows b_lf to the left. For the middle note of A, B, C this
    // list becomes B, A.
    std::vector<TObjectRef> back{{stave, object}};
    for (TObjectRef r = back.front();;) {
        const TNoteData& n = Obj(score, r).note;
        const TObjectRef next{BeamBackStave(score, r.stave, r.object), n.b_lf};
        if (n.b_lf == 0 || !NotePtr(score, next.stave, next.object) || seen(back, next))
            break;
        back.push_back(next);
        r = next;
    }
    // Turned round, the list runs from the first note to the given one, here A, B. The given note
    // is now last, which is where the walk to the right takes over and adds C.
    std::vector<TObjectRef> chain(back.rbegin(), back.rend());
    for (TObjectRef r = chain.back();;) {
        const TNoteData& n = Obj(score, r).note;
        const TObjectRef next{BeamOnStave(score, r.stave, r.object), n.b_rt};
        if (n.b_rt == 0 || !NotePtr(score, next.stave, next.object) || seen(chain, next))
            break;
        chain.push_back(next);
        r = next;
    }
    return chain;
}

} // namespace

bool ToggleFocusVisibility(Score& score, EditSession& session)
{
    TScoreObject* focus = FocusPtr(score, session);
    if (!focus)
        return false;
    const bool invisible = !focus->has(oaInvisible);
    // Opened before the object is touched, since undoing needs the stave as it was.
    EditTransaction edit(score, session, UndoScope::Stave(session.FocusStave));
    // The kind carries the bit to the objects that go with it.
    if (const TObjectKind& kind = ObjectKind(focus->typ); kind.setAttribute)
        kind.setAttribute(score, session.FocusStave, session.FocusObject, *focus, oaInvisible, invisible);
    else
        focus->set(oaInvisible, invisible);
    edit.Repaint(session.FocusStave);
    return true;
}

bool ToggleFocusFlatBeam(Score& score, EditSession& session)
{
    const TScoreObject* note = session.FocusStave >= 0 ? NotePtr(score, session.FocusStave, session.FocusObject) : nullptr;
    // Only a note of a quaver or shorter that is beamed on at least one side has a beam to make
    // flat.
    if (!note || note->note.rest || note->note.d < durQuaver || (note->note.b_lf == 0 && note->note.b_rt == 0))
        return false;
    // A beam can reach over several staves. The span found here sets both what undo covers and
    // what is repainted, so it must take in every stave BeamChain walks to.
    const StaveSpan span = BeamStaveSpan(score, session.FocusStave, session.FocusObject);
    // The focus note decides for the whole chain: if it is not flat, every note becomes flat,
    // including any that were already, so a chain with mixed flags ends up uniform.
    const bool flat = !note->note.flatb;
    EditTransaction edit(score, session, span.low == span.high ? UndoScope::Stave(span.low) : UndoScope::Staves(span.low, span.high));
    for (const TObjectRef& r : BeamChain(score, session.FocusStave, session.FocusObject))
        Obj(score, r).note.flatb = flat;
    edit.Repaint(span.low, span.high);
    return true;
}

} // namespace attrcmd
