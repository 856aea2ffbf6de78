#pragma once

// Transposing staves by a number of semitones, with the clef change, the
// stem directions and the respacing that may go with it.
//
// A transposition is a chain of single semitone steps (an octave, exactly
// 12 semitones either way, is a step of its own). Each step moves every key
// signature one semitone round the circle of fifths, every note and
// accidental by at most one letter name and every explicit accidental by at
// most one chromatic step, the spelling chosen by the key in force. Chord
// names marked Transposable count the letter names the notes around them
// move and are respelled once at the end, for the whole interval
// (model/chord_names.h). A stave's own sounding transposition is left
// alone.
//
// The whole run is one edit: its undo record is written before anything
// changes, key signatures given to staves that lacked one included, and a
// run that fails its key check leaves the score as it was.

#include "model/range_text.h"
#include "model/records.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct EditSession;
struct Score;

// Which staves a transposition works on.
enum TTransposeExtent : int { teThisStave = 0, teWholeScore = 1, teByName = 2 };

// The interval list: row i is 24 - i semitones, "Two octaves up" (24) to
// "Two octaves down" (-24).
constexpr int IntervalCount = 49;
constexpr int MaxTransposeDistance = 24;
const char* IntervalName(int row);
constexpr int IntervalRowOf(int semitones) { return MaxTransposeDistance - semitones; }
constexpr int SemitonesOfRow(int row) { return MaxTransposeDistance - row; }
// The semitones of an interval named as in the list (any letter case);
// false when no row has that name.
bool IntervalSemitones(std::string_view name, int& semitones);

// The clef choices, "No change" first, and the clef kind each stands for
// (ckNone: no change).
constexpr int ClefChoiceCount = 5;
int ClefKindOfChoice(int choice);
int ClefChoiceOfKind(int kind);

struct TransposeRequest {
    int distance = 0;              // semitones, -24..24; negative is down
    int extent = teThisStave;
    std::string name;              // teByName: the stave name, any case
    int clef = ckNone;             // every clef of the staves becomes this kind
    bool stems = false;            // stem directions set afresh afterwards
    bool respace = true;           // bars respaced to the new key signatures' widths
};

// The staves a request marks (bit n for stave n) and the range its undo
// record and respacing cover: the current stave's system for teThisStave,
// the whole score otherwise.
struct TransposeStaves {
    BitList marked;
    int first = 1;
    int last = 0;
};
TransposeStaves MarkTransposeStaves(const Score& score, const EditSession& session, const TransposeRequest& request);

// Every non-empty stave name in stave order, each once (names that differ
// only in letter case are one).
std::vector<std::string> TransposableStaveNames(const Score& score);

// The confirmation text of a request ("You have chosen:..."), at most 255
// characters.
std::string TransposeConfirmText(const TransposeRequest& request);

// ---------------------------------------------------------------------------
// The pieces of a step

// How far one semitone step moves notes in letter names (-1, 0, +1), the
// chromatic change of explicit accidentals (-1, 0, +1) and the key the last
// key signature met had before it moved. A step starts from its direction's
// defaults, and a key signature sets them for what follows it.
struct TransposeStep {
    int letter = 0;
    int accidental = 0;
    int key = 0;
    // The letter names each transposable chord name (stave, object) has
    // moved so far: the steps count them as they move the notes around it,
    // and the name is spelled once, from the whole interval, at the end.
    std::map<std::pair<int, int>, int> chordLetters;
};
void StartStep(TransposeStep& step, int direction);

// One object's share of a semitone step on the stave (a chord name only
// counts the letter name the notes around it move).
void TransposeObjectStep(Score& score, int stave, int index, int direction, TransposeStep& step);

// The marked staves on which a note or accidental comes before the first
// key signature.
BitList StavesWithoutLeadingKey(const Score& score, const BitList& marked);

// One semitone step over every marked stave. False, with the error box
// naming the staves, when a marked stave has notes or accidentals before
// its key signature: nothing is changed then.
bool TransposeSemitone(Score& score, const BitList& marked, int direction, TransposeStep& step);
// Notes and accidentals of the marked staves move an octave, curves with
// them; key signatures, texts and ornaments stay.
void TransposeOctave(Score& score, const BitList& marked, bool up);
// Every clef of the stave becomes the target kind (ckNone: nothing) with
// the notes moved so that they sound as before.
void ChangeClefs(Score& score, int stave, int target, bool removeOctaveMarks);
// A key signature without sharps or flats for every marked stave whose
// notes come before any key signature; a stave of a system without music
// gets none.
void AddKeySignatures(Score& score, EditSession& session, const BitList& marked);
// The key of the first key signature on a marked stave of first..last that
// transposed by the distance has more than five sharps or flats; 0 when
// none.
int FindSixAccidentalKey(const Score& score, const BitList& marked, int first, int last, int distance);

// ---------------------------------------------------------------------------
// The whole run

enum class TransposeOutcome {
    Done,
    KeyCheckFailed,   // the score is as it was
};

// Carries out a confirmed request as one edit: the six sharps or flats
// question, key signatures for staves without one, the steps, the octave
// mark question and clef change, stems and respacing.
TransposeOutcome Transpose(Score& score, EditSession& session, const TransposeRequest& request);
