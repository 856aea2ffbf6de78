/*
 * Shifts the notes, accidentals, curves, ornaments, key signatures and chord names of chosen
 * staves by semitones, and changes clefs with the notes moved to match. Transpose drives the run:
 * it marks the staves, asks about six sharps or flats, opens the edit, adds key signatures, then
 * repeats single semitone steps or makes one octave move. A TransposeStep carries the letter and
 * accidental change from a key signature to the objects after it, and sums the chord names'
 * letters over the steps. Clef change, stems and respacing follow in that order, as they need the
 * final positions and key signature widths.
 */
#include "window/transposition.h"

#include "layout/justify.h"
#include "layout/system_tidy.h"
#include "model/chord_names.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/lookups.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/stave_copies.h"
#include "model/stem_directions.h"
#include "model/systems.h"
#include "model/text_compare.h"
#include "model/text_objects.h"
#include "model/undo_ring.h"
#include "model/utilities.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <optional>

namespace {

// The order carries the meaning, as the semitones are worked out from the row: row 17, the perfect
// 5th up, is 24 - 17 = 7. IntervalSemitones searches these same texts, so a reworded row no longer
// answers to its former name.
constexpr std::array<const char*, IntervalCount> IntervalNames = {
    "Two octaves up",
    "Major 14th up",
    "Minor 14th up",
    "Major 13th up",
    "Minor 13th up",
    "12th up",
    "Augmented 11th up",
    "11th up",
    "Major 10th up",
    "Minor 10th up",
    "Major 9th up",
    "Minor 9th up",
    "One octave up",
    "Major 7th up",
    "Minor 7th up",
    "Major 6th up",
    "Minor 6th up",
    "Perfect 5th up",
    "Augmented 4th (tritone) up",
    "Perfect 4th up",
    "Major 3rd up",
    "Minor 3rd up",
    "Major 2nd up (1 tone)",
    "Minor 2nd up (semitone)",
    "Unison",
    "Minor 2nd down (semitone)",
    "Major 2nd down (1 tone)",
    "Minor 3rd down",
    "Major 3rd down",
    "Perfect 4th down",
    "Augmented 4th (tritone) down",
    "Perfect 5th down",
    "Minor 6th down",
    "Major 6th down",
    "Minor 7th down",
    "Major 7th down",
    "Octave down",
    "Minor 9th down",
    "Major 9th down",
    "Minor 10th down",
    "Major 10th down",
    "11th down",
    "Augmented 11th down",
    "12th down",
    "Minor 13th down",
    "Major 13th down",
    "Minor 14th down",
    "Major 14th down",
    "Two octaves down",
};

// Clef choices in the dialog's order: no change, treble, bass, alto, tenor.
constexpr std::array<int, ClefChoiceCount> ClefOfChoice = {ckNone, ckTreble, ckBass, ckAlto, ckTenor};

// The stave position of middle C under the treble, bass, alto and tenor
// clefs.
constexpr std::array<int, 4> ClefMiddleC = {-6, 6, 0, 2};

// Indexed by the clef kind itself, so this table and ClefMiddleC both rely on treble, bass, alto
// and tenor being kinds 0 to 3 in this order.
constexpr const char* ClefTargetTexts[4] = {
    "\n\n  all clef(s) changed to Treble (G)", "\n\n  all clef(s) changed to Bass (F)",
    "\n\n  all clef(s) changed to Alto (C)", "\n\n  all clef(s) changed to Tenor (C)"};

constexpr const char* SixAccidentalsQuestion =
    "One or more passages will result in a key signature of 6 flats or 6 sharps.\rDo you wish to choose 6 "
    "sharps? (Answer NO for 6 flats):";
constexpr const char* OctaveMarksQuestion = "One or more of the clefs on the stave(s) have '8' markers on them. Do "
                                            "you want to get rid of these on the new clefs?";
constexpr const char* KeyFirstText =
    "Stave number(s) %s have notes or accidentals appearing before the key signature.\n\nYou must have a key "
    "signature on the stave before any notes or accidentals.\n\nEven C major has a key signature in Scorvane.";

// Objects are numbered from 1 up to and including this count. The cap keeps every loop that uses
// it within MaxObjects, even if nobj holds more.
int ObjectsOf(const TStave& stave) { return std::min<int>(stave.nobj, MaxObjects); }

// Positions count letter names from the middle line, up being positive: under the treble clef that
// line is B, and C lies six below, hence -6. Another kind is clamped to treble or tenor, so a
// caller that must leave such clefs alone tests the kind first, as ChangeClefs does.
int MiddleCOf(int clef) { return ClefMiddleC[std::size_t(std::clamp(clef, 0, 3))]; }

// An accidental's alteration in quarter tones, by its atyp -4..4: the three
// quarter and the quarter flat, the double flat, flat, natural, sharp,
// double sharp, the quarter and the three quarter sharp.
constexpr std::array<int, 9> QuarterTonesOfType = {-3, -1, -4, -2, 0, 2, 4, 1, 3};

// The atyp of an alteration in quarter tones; false when no accidental
// alters that far.
bool TypeOfQuarterTones(int quarters, int& type)
{
    for (int t = -4; t <= 4; ++t)
        if (QuarterTonesOfType[std::size_t(t + 4)] == quarters) {
            // Written on a match only, so a failed search leaves the caller's value as it was.
            type = t;
            return true;
        }
    return false;
}

// For notes and accidentals only: whatever is not a note is written as an accidental. Position and
// y must change together, and y grows downwards, so a move up subtracts: 7 positions at a half gap
// of 4 take 28 off y.
void MoveBy(TScoreObject& o, int positions, int halfGap)
{
    if (o.typ == otNote)
        o.note.p = std::int8_t(o.note.p + positions);
    else
        o.accidental.ap = std::int8_t(o.accidental.ap + positions);
    o.y -= positions * halfGap;
}

// keyBefore: another key signature stands left of this one on its stave.
void StepKeySignature(TScoreObject& o, int direction, TransposeStep& step, bool keyBefore)
{
    const int ks = o.keysig.ks;
    // The key from before the move is kept, because RespellAccidental needs it to know whether
    // letters move at all in this step.
    step.key = ks;
    // Up from two or more flats the letters stay and accidentals rise, as from E flat to E. From
    // any other key the letters go up one and accidentals fall, as from C to D flat, where an
    // explicit F sharp becomes G natural.
    if (direction > 0) {
        step.accidental = ks < -1 ? 1 : -1;
        step.letter = ks < -1 ? 0 : 1;
    } else {
        // The mirror image: down from two or more sharps the letters stay and accidentals fall, D
        // to D flat. Otherwise the letters go down one and accidentals rise, G to F sharp.
        step.accidental = ks > 1 ? -1 : 1;
        step.letter = ks > 1 ? 0 : -1;
    }
    // The naturals flag stays: a key change that cancelled the old key
    // still cancels it in the new one. A change to no sharps or flats
    // cancels the old key without the flag, so it takes the flag on as it
    // moves to a key of its own.
    if (ks == 0 && keyBefore)
        o.keysig.nat = 1;
    o.keysig.ks = std::int8_t(TransposeKey(ks, direction));
}

// Just four types can overflow on a semitone: the double and three-quarter flat going down, the
// double and three-quarter sharp going up. The sign and the test for 2 therefore tell them all
// apart.
void ReportAccidentalOverflow(int stave, char letter, int type)
{
    std::string text = "Transposition error\nStave      : " + std::to_string(stave) + "\nNote       : ";
    text += letter;
    text += "\nAccidental : ";
    text += type < 0 ? (type == -2 ? "Double flat" : "Three-quarter flat")
                     : (type == 2 ? "Double sharp" : "Three-quarter sharp");
    ErrorBox(text);
}

void RespellAccidental(Score& score, int stave, int index, int direction, const TransposeStep& step)
{
    TStave& st = score.Stave(stave);
    TScoreObject& o = st.objects[index];
    // Read before MoveBy, since the letter that decides the spelling is the one the accidental
    // stands on now.
    const char letter = NoteLetter(ClefInForceAtOrTreble(score, st, o.x), o.accidental.ap);
    int change = step.accidental;
    // B to C and E to F are semitones already.
    if (direction > 0 && step.key >= -1 && (letter == 'B' || letter == 'E'))
        change = 0;
    // The key test matters: with two or more sharps the letters stay, so C and F must change like
    // the rest. In C major, F sharp goes down to E sharp and keeps its sharp, while G sharp
    // becomes F double sharp.
    if (direction < 0 && step.key < 2 && (letter == 'C' || letter == 'F'))
        change = 0;
    const int type = std::clamp<int>(o.accidental.atyp, -4, 4);
    int respelled = type;
    // The sum is done in quarter tones because atyp is not in order of pitch; a semitone is two of
    // them. A sharp (atyp 1) lowered gives 2 - 2 = 0, a natural; a quarter flat (atyp -3) lowered
    // gives -1 - 2 = -3, the three-quarter flat.
    if (change && !TypeOfQuarterTones(QuarterTonesOfType[std::size_t(type + 4)] + 2 * change, respelled)) {
        ReportAccidentalOverflow(stave, letter, type);
        respelled = type;
    }
    o.accidental.atyp = std::int8_t(respelled);
    // An accidental that could not be respelled still moves, so that it stays beside its note.
    MoveBy(o, step.letter, HalfStaveGap(score, stave));
}

bool IsTransposableText(const TScoreObject& o) { return (TextFlagsOf(o) >> tfTransposable) & 1; }

// A semitone step of every marked stave, after the key check.
void StepStaves(Score& score, const BitList& marked, int direction, TransposeStep& step)
{
    // Set once for the whole step, so values from one stave reach the next until its own key
    // signature replaces them. The leading key check is what keeps notes and accidentals from
    // being met before that. Objects are taken by index, so a key signature governs those with
    // higher indices.
    StartStep(step, direction);
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!marked.test(std::size_t(s)) || !StaveExists(score, s))
            continue;
        for (int i = 1; i <= ObjectsOf(score.Stave(s)); ++i)
            TransposeObjectStep(score, s, i, direction, step);
        RecalcStaveExtents(score, score.Stave(s));
    }
}

std::vector<int> MarkedList(const Score& score, const BitList& marked)
{
    std::vector<int> staves;
    for (int s = 1; s <= score.NStaves; ++s)
        if (marked.test(std::size_t(s)) && StaveExists(score, s))
            staves.push_back(s);
    return staves;
}

// The key signatures' right ends of staves first..last, 0 for a stave
// without one.
std::vector<int> KeyEnds(const Score& score, int first, int last)
{
    std::vector<int> ends;
    for (int s = first; s <= last; ++s)
        ends.push_back(KeySigEndX(score, s));
    return ends;
}

// Each system of the range gets its bars spread over the room its key
// signatures leave, from the narrowest start before to the widest after.
void RespaceSystems(Score& score, int first, int last, const std::vector<int>& before, const std::vector<int>& after)
{
    for (int s = first; s <= last; ++s) {
        if (!IsSystemTop(score, s))
            continue;
        const StaveRange system = GetStaveGroup(score, s);
        int oldStart = INT_MAX;
        int newStart = 0;
        // The bound on last keeps k inside both lists. With ends of 40 and 46 before and 52 and 58
        // after, the bars are rescaled from 40 to 58. Staves with end 0 are left out, and if no
        // stave of the system has a key signature the call gets INT_MAX and 0.
        for (int t = system.first; t <= system.last && t <= last; ++t) {
            const std::size_t k = std::size_t(t - first);
            if (before[k])
                oldStart = std::min(oldStart, before[k]);
            if (after[k])
                newStart = std::max(newStart, after[k]);
        }
        RescaleStaveBars(score, s, oldStart, newStart);
    }
}

// Every chord name the steps counted, spelled for the whole distance.
void RespellChordNames(Score& score, const TransposeStep& step, int semitones)
{
    for (const auto& [at, letters] : step.chordLetters) {
        const auto [stave, index] = at;
        // The pairs were noted during the steps, which add and remove no objects themselves, so
        // this must run before anything else changes the stave. The checks skip a pair that no
        // longer points at an object.
        if (!StaveExists(score, stave) || index < 1 || index > ObjectsOf(score.Stave(stave)))
            continue;
        TScoreObject& o = score.Stave(stave).objects[index];
        const TObjectKind& kind = ObjectKind(o.typ);
        if (kind.transposes == TTransposeRole::ChordName && kind.text && kind.setText)
            kind.setText(o, TransposeChordName(kind.text(o), semitones, letters));
    }
}

bool AnyOctaveMark(const Score& score, const std::vector<int>& staves)
{
    for (const int s : staves) {
        // The packed clef holds its two octave marks in bits 16 to 23 and 24 to 31; either one
        // being non-zero counts.
        const std::uint32_t clef = GetStaveClef(score, s);
        if ((clef >> 16) & 0xFF || (clef >> 24) & 0xFF)
            return true;
    }
    return false;
}

} // namespace

const char* IntervalName(int row)
{
    return row >= 0 && row < IntervalCount ? IntervalNames[std::size_t(row)] : "";
}

bool IntervalSemitones(std::string_view name, int& semitones)
{
    // Without a match semitones keeps the value the caller gave it.
    for (int row = 0; row < IntervalCount; ++row)
        if (SameTextIgnoringCase(name, IntervalNames[std::size_t(row)])) {
            semitones = SemitonesOfRow(row);
            return true;
        }
    return false;
}

// An index outside the list is clamped: -1 gives no change, 9 gives tenor.
int ClefKindOfChoice(int choice) { return ClefOfChoice[std::size_t(std::clamp(choice, 0, ClefChoiceCount - 1))]; }

int ClefChoiceOfKind(int kind)
{
    for (int choice = 0; choice < ClefChoiceCount; ++choice)
        if (ClefOfChoice[std::size_t(choice)] == kind)
            return choice;
    // A kind that the dialog does not offer shows as "No change".
    return 0;
}

TransposeStaves MarkTransposeStaves(const Score& score, const EditSession& session, const TransposeRequest& request)
{
    TransposeStaves result;
    // One bit more than there are staves, so that stave s is bit s and bit 0 stays unused. The
    // early returns leave first 1 and last 0, the empty range by which Transpose knows there is
    // nothing to do.
    result.marked.resize(std::size_t(score.NStaves) + 1);
    if (score.NStaves < 1)
        return result;
    if (request.extent == teThisStave) {
        if (!StaveExists(score, session.CurStave))
            return result;
        result.marked.set(session.CurStave);
        // Only the one stave is marked, but the range spans its system, because respacing shifts
        // the bars of all staves in a system together.
        const StaveRange system = GetStaveGroup(score, session.CurStave);
        result.first = system.first;
        result.last = system.last;
        return result;
    }
    result.first = 1;
    result.last = score.NStaves;
    // A name that matches no stave leaves the set empty while the range still covers the whole
    // score.
    for (int s = 1; s <= score.NStaves; ++s)
        if (StaveExists(score, s)
            && (request.extent == teWholeScore || SameTextIgnoringCase(score.Stave(s).sname.view(), request.name)))
            result.marked.set(std::size_t(s));
    return result;
}

std::vector<std::string> TransposableStaveNames(const Score& score)
{
    std::vector<std::string> names;
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!StaveExists(score, s) || score.Stave(s).sname.empty())
            continue;
        const std::string_view name = score.Stave(s).sname.view();
        // The first spelling met is the one listed: "Flute" followed by "FLUTE" gives "Flute".
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& known) { return SameTextIgnoringCase(known, name); }))
            names.emplace_back(name);
    }
    return names;
}

std::string TransposeConfirmText(const TransposeRequest& request)
{
    std::string text = "You have chosen:\n\nTranspose ";
    if (request.extent == teThisStave)
        text += "this one stave";
    else if (request.extent == teWholeScore)
        text += "the whole score";
    else
        text += " all staves named \"" + request.name + "\"";
    const int distance = std::abs(request.distance);
    text += " by " + std::to_string(distance) + " semitone" + (distance == 1 ? "" : "s") + " ";
    text += request.distance > 0 ? "up" : "down";
    if (request.clef >= ckTreble && request.clef <= ckTenor)
        text += ClefTargetTexts[request.clef];
    text += request.stems ? "\n\nwith" : "\n\nwithout";
    text += " automatic stem adjustments";
    // The cut takes the end of the text, so with a very long stave name the clef and stem lines
    // are the first to go.
    return text.substr(0, 255);
}

void StartStep(TransposeStep& step, int direction)
{
    // The same values StepKeySignature gives for a key without sharps or flats. chordLetters is
    // left alone here, because it has to add up over all steps of a run.
    step.accidental = direction > 0 ? -1 : 1;
    step.letter = direction > 0 ? 1 : -1;
}

bool KeySignatureBefore(const Score& score, int stave, int x)
{
    const TStave& st = score.Stave(stave);
    // Goes by x and not by index. A key signature at x itself does not count, so one that is asked
    // about its own place never finds itself.
    for (int i = 1; i <= ObjectsOf(st); ++i)
        if (st.objects[i].typ == otKeysig && st.objects[i].x < x)
            return true;
    return false;
}

void TransposeObjectStep(Score& score, int stave, int index, int direction, TransposeStep& step)
{
    TScoreObject& o = score.Stave(stave).objects[index];
    const TObjectKind& kind = ObjectKind(o.typ);
    switch (kind.transposes) {
    case TTransposeRole::Key: StepKeySignature(o, direction, step, KeySignatureBefore(score, stave, o.x)); break;
    case TTransposeRole::Note:
        if (!o.note.rest)
            MoveBy(o, step.letter, HalfStaveGap(score, stave));
        break;
    case TTransposeRole::Accidental: RespellAccidental(score, stave, index, direction, step); break;
    case TTransposeRole::Curve:
    // Only the drawn height changes, by as much as the notes around it move.
    case TTransposeRole::Ornament: o.y -= step.letter * HalfStaveGap(score, stave); break;
    case TTransposeRole::ChordName:
        // Counted here and not respelled yet: three steps up from C major move the letters by 1, 0
        // and 1, through D flat and D to E flat, so the name ends two letters up.
        if (IsTransposableText(o))
            step.chordLetters[{stave, index}] += step.letter;
        break;
    case TTransposeRole::None: break;
    }
}

BitList StavesWithoutLeadingKey(const Score& score, const BitList& marked)
{
    BitList bad(std::size_t(score.NStaves) + 1);
    for (const int s : MarkedList(score, marked)) {
        const TStave& st = score.Stave(s);
        // Whichever comes first by index decides, a key signature or voice music. A stave with
        // neither is not reported.
        for (int i = 1; i <= ObjectsOf(st); ++i) {
            const int type = st.objects[i].typ;
            if (type == otKeysig)
                break;
            if (ObjectKind(type).voiceMusic) {
                bad.set(std::size_t(s));
                break;
            }
        }
    }
    return bad;
}

bool TransposeSemitone(Score& score, const BitList& marked, int direction, TransposeStep& step)
{
    // Checked for all marked staves before any of them moves, so a refusal never leaves some
    // staves a semitone ahead of others.
    const BitList bad = StavesWithoutLeadingKey(score, marked);
    if (bad.count()) {
        ErrorBox(StringPrintf(KeyFirstText, BitsToRangeList(bad).c_str()));
        return false;
    }
    StepStaves(score, marked, direction, step);
    return true;
}

void TransposeOctave(Score& score, const BitList& marked, bool up)
{
    // Seven letter names make an octave, so every note keeps its name and no accidental needs a
    // new type.
    const int positions = up ? 7 : -7;
    for (const int s : MarkedList(score, marked)) {
        TStave& st = score.Stave(s);
        const int half = HalfStaveGap(score, s);
        for (int i = 1; i <= ObjectsOf(st); ++i) {
            TScoreObject& o = st.objects[i];
            const TTransposeRole role = ObjectKind(o.typ).transposes;
            if ((role == TTransposeRole::Note && !o.note.rest) || role == TTransposeRole::Accidental)
                MoveBy(o, positions, half);
            else if (role == TTransposeRole::Curve)
                o.y -= positions * half;
        }
        RecalcStaveExtents(score, st);
    }
}

void ChangeClefs(Score& score, int stave, int target, bool removeOctaveMarks)
{
    if (target < ckTreble || target > ckTenor || !StaveExists(score, stave))
        return;
    TStave& st = score.Stave(stave);
    const int half = HalfStaveGap(score, stave);
    // Holds the kind the music was written under, not the target. Until a clef is met, and after
    // one that is not among the four kinds, objects keep their positions.
    int inForce = ckNone;
    bool first = true;
    for (int i = 1; i <= ObjectsOf(st); ++i) {
        TScoreObject& o = st.objects[i];
        if (o.typ == otClef) {
            const int old = o.clef.clef;
            if (old == target && !first) {
                // A change to the target clef goes: the music after it sounds
                // as written under the target already.
                ClearObject(o);
            } else {
                o.clef.clef = std::uint8_t(target);
                if (removeOctaveMarks)
                    o.clef.oct8up = o.clef.oct8dn = 0;
            }
            inForce = old;
            first = false;
            continue;
        }
        if (inForce < ckTreble || inForce > ckTenor)
            continue;
        // From treble to bass this is 6 - (-6) = 12 positions up: middle C goes from six below the
        // middle line to six above it.
        const int positions = MiddleCOf(target) - MiddleCOf(inForce);
        const TTransposeRole role = ObjectKind(o.typ).transposes;
        if ((role == TTransposeRole::Note && !o.note.rest) || role == TTransposeRole::Accidental)
            MoveBy(o, positions, half);
        else if (role == TTransposeRole::Curve)
            o.y -= positions * half;
    }
    RecalcStaveExtents(score, st);
}

void AddKeySignatures(Score& score, EditSession& session, const BitList& marked)
{
    // A system without music (a title system) has nothing to transpose and
    // gets no key signature to print.
    for (const int s : MarkedList(score, marked))
        if (SystemHoldsMusic(score, s))
            InsertKeySignature(score, session, s);
}

int FindSixAccidentalKey(const Score& score, const BitList& marked, int first, int last, int distance)
{
    for (int s = std::max(first, 1); s <= std::min<int>(last, score.NStaves); ++s) {
        if (!marked.test(std::size_t(s)) || !StaveExists(score, s))
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= ObjectsOf(st); ++i)
            if (st.objects[i].typ == otKeysig) {
                const int key = TransposeKey(st.objects[i].keysig.ks, distance);
                // The first such key ends the search, so one answer has to serve the whole run.
                if (key > 5 || key < -5)
                    return key;
            }
    }
    return 0;
}

TransposeOutcome Transpose(Score& score, EditSession& session, const TransposeRequest& request)
{
    const TransposeStaves staves = MarkTransposeStaves(score, session, request);
    if (staves.first > staves.last)
        return TransposeOutcome::Done;
    const bool octave = std::abs(request.distance) == 12;
    int six = 0;
    // An octave leaves every key as it is, so nothing is asked. A distance of 24 is not caught by
    // this test and runs as 24 single steps.
    if (!octave) {
        const int key = FindSixAccidentalKey(score, staves.marked, staves.first, staves.last, request.distance);
        if (key == 6 || key == -6)
            six = AskQuestion("Confirm", SixAccidentalsQuestion, QuestionButtons::YesNo, mrYes) == mrYes ? 6 : -6;
    }

    // The undo record comes first, so that taking the transposition back
    // also takes back the key signatures it gives to staves without one.
    EditTransaction edit(score, session, UndoScope::Staves(staves.first, staves.last));
    // Without the undo ring a failed check is taken back from copies.
    std::optional<StaveCopies> asBefore;
    if (UndoDepth <= 0)
        asBefore.emplace(score, staves.first, staves.last);
    // Needed although a failing step changes nothing itself: key signatures may have been added,
    // and earlier steps may have run.
    const auto fail = [&] {
        if (asBefore)
            asBefore->Exchange();
        edit.RollBack();
        return TransposeOutcome::KeyCheckFailed;
    };

    if (request.distance != 0)
        AddKeySignatures(score, session, staves.marked);
    // Measured after key signatures were added, so that they count as part of the old width and
    // the comparison shows only what the transposition changed.
    std::vector<int> before;
    if (request.respace)
        before = KeyEnds(score, staves.first, staves.last);

    // One object for the whole run, since the chord letter counts must survive from step to step.
    TransposeStep step;
    if (octave) {
        TransposeOctave(score, staves.marked, request.distance > 0);
    } else {
        const int direction = request.distance > 0 ? 1 : -1;
        for (int n = 0; n < std::abs(request.distance); ++n)
            if (!TransposeSemitone(score, staves.marked, direction, step))
                return fail();
        // The direction of arrival decides the spelling: down from G gives F sharp, up from F
        // gives G flat. One step beyond and one back therefore enters the key from the wanted
        // side, with no change in sound.
        if (six) {
            TransposeSemitone(score, staves.marked, six > 0 ? 1 : -1, step);
            TransposeSemitone(score, staves.marked, six > 0 ? -1 : 1, step);
        }
        // After the extra pair of steps, so that the letter counts match the final spelling.
        RespellChordNames(score, step, request.distance);
    }

    const std::vector<int> marked = MarkedList(score, staves.marked);
    if (request.clef != ckNone) {
        const bool removeMarks =
            AnyOctaveMark(score, marked)
            && AskQuestion("Confirm", OctaveMarksQuestion, QuestionButtons::YesNo, mrNo) == mrYes;
        for (const int s : marked)
            ChangeClefs(score, s, request.clef, removeMarks);
    }
    // After the clef change, because stem directions have to be judged on the final stave
    // positions. The set names every possible object index, so no note is left out.
    if (request.stems) {
        ByteSet all;
        for (int i = 1; i <= AddLimit; ++i)
            all.set(std::size_t(i));
        for (const int s : marked)
            AutoStemDirections(score, s, all);
    }
    if (request.respace)
        RespaceSystems(score, staves.first, staves.last, before, KeyEnds(score, staves.first, staves.last));

    edit.Changed(staves.first, staves.last);
    if (request.extent != teThisStave)
        edit.ChangedPage();
    return TransposeOutcome::Done;
}

