#pragma once

// What the attribute dialogs of notes, accidentals, clefs, key and time
// signatures, tempo marks and general attributes show before the user
// changes anything, and what their answers write.
//
// The answers go into every selected object of the dialog's kind, in one
// edit transaction (undo record of the selected staves first, modified
// mark, one repaint), or, while an object is being placed, into the object
// in hand (PendingObject and its reserved slot), which reaches the score
// only when it is placed. Every answer has a "no change" value that leaves
// that field of each object alone; answers that change nothing write no
// undo record.

#include "model/frame.h"
#include "model/records.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

struct EditSession;
struct Score;

namespace attrcmd {

struct TObjectRef {
    int stave = 0;
    int object = 0;
    bool operator==(const TObjectRef&) const = default;
};

// The selected entries whose object has the type, in selection order; the
// text types 16, 20, 21 and 22 count as one kind.
std::vector<TObjectRef> SelectedOfKind(Score& score, const EditSession& session, int type);
bool TypesMatch(int a, int b);

// For changing the attributes of a block: the unselectable text pieces
// (continuation pieces) leave the selection, then the kinds present are
// answered as bits by type, the text types all as Fulltext (22).
std::uint32_t SelectedKinds(Score& score, EditSession& session);
// Only the entries of the kind stay selected (type 8 keeps none).
void KeepOnlyKind(const Score& score, EditSession& session, int type);

// Where the answers go.
enum class TTarget {
    Selection,   // every selected object of the kind, as one undoable edit
    Pending,     // the object being placed; no undo record, no modified mark
};

// Properties while placing: the object in hand becomes the selection's one
// entry, the slot placing reserved for it on the current stave. False,
// after the error box 904, when there is no such slot: nothing is ever
// written past the stave's last slot.
bool SelectObjectInHand(Score& score, EditSession& session);
// The answers written into the object in hand's slot go back into
// PendingObject; the selection is emptied.
void TakeBackObjectInHand(Score& score, EditSession& session);

// ---------------------------------------------------------------------------
// Notes

// The presets of the note dialog, in the dialog's own codes (radio items
// unless said otherwise; -1 chooses no item).
struct TNotePresets {
    int count = 0;           // selected objects
    int duration = 8;        // list row, 8 "No change"
    int stem = 4;            // stem code: 0 up, 1 down, 2 none, 3 automatic, 4 no change
    int dots = -1;
    int size = 6;            // 0, 1, 5; 6 no change
    bool allRests = false;
    int stemLength = INT_MAX;
    int head = 15;
    int staccato = 5;
    int tie = 3;
    int slur = 3;
    int accent = 7;
    int headColour = 2;
    int autoShorten = 2;     // 0 yes (xautosh 0), 1 no
    bool beamable = false;
    int beamed = 2;
    bool beamTremoloAllowed = false;
    int beamTremolo = 0;
    int beamTremoloCount = 0;    // 1..4; 0 none chosen
    bool principalAllowed = false;
    int principalBeam = 2;
    int flatTie = 2;         // 1 yes, 0 no, 2 no change
    int dottedTie = 2;
    int sound = 2;
    int stemTremolo = 2;
    int stemTremoloCount = 0;
    bool ratioCommon = false;
    std::uint16_t ratio = 257;
};
TNotePresets NotePresets(Score& score, const EditSession& session);

struct TNoteAnswers {
    int duration = 8;
    int stem = 4;
    int dots = -1;
    int stemLength = INT_MAX;
    int head = 15;
    int sound = 2;
    int accent = 7;
    int size = 6;
    int staccato = 5;
    int autoShorten = 2;     // xautosh: 0 shortened, 1 not
    int beamed = 2;
    int flatBeam = 2;
    int principalBeam = 2;
    bool durationModified = false;
    std::uint16_t ratio = 257;
    int flatTie = 2;
    int dottedTie = 2;
    int headColour = 2;
    int stemTremolo = 2;
    int beamTremolo = 2;
    int stemTremoloCount = 0;
    int beamTremoloCount = 0;
    int tie = 3;
    int slur = 3;
};
// The error boxes of principal beams and duplicate notes and the warnings
// of lengthened stems are shown here. A tuplet ratio given to several notes
// of a stave puts its number over each group of them (MarkTupletGroups,
// model/tuplet_marks.h; a bracket's legs tupletLegLength long), and 1:1
// takes the marks over them away; given to one note, its beam is marked
// when the note completes a tuplet there. False when nothing changed.
bool ApplyNoteAnswers(Score& score, EditSession& session, const TNoteAnswers& answers, TTarget target = TTarget::Selection,
                      int tupletLegLength = StandardTupletLegLength);

// Semiquaver or shorter, beamed back to a semiquaver or shorter that is
// itself beamed back and not principal-beam-only, and beamed on to one that
// is not principal-beam-only.
bool CanBePrincipalBeam(const Score& score, int stave, int object);

// ---------------------------------------------------------------------------
// Accidentals (kind 127, size 6 and courtesy 2 are "no change")

struct TAccidentalAnswers {
    int kind = 127;
    int size = 6;
    int courtesy = 2;
};
// The first selected accidental's values; a value on which a later one
// differs becomes "no change". All "no change" without a selection.
TAccidentalAnswers AccidentalPresets(Score& score, const EditSession& session);
bool ApplyAccidentalAnswers(Score& score, EditSession& session, const TAccidentalAnswers& answers, TTarget target = TTarget::Selection);

// ---------------------------------------------------------------------------
// General attributes of every selected object, whatever its kind: per bit
// 1 set, 0 clear, 2 no change (-1 in the presets: nothing selected).

struct TGeneralAnswers {
    int global = 2;
    int invisible = 2;
    int replicate = 2;
    int immobile = 2;
    int indelible = 2;
};
TGeneralAnswers GeneralPresets(Score& score, const EditSession& session);
// Texts and full texts copy the result into their own flags.
bool ApplyGeneralAnswers(Score& score, EditSession& session, const TGeneralAnswers& answers);

// ---------------------------------------------------------------------------
// Clefs: kind 0-3, 5, 6 (4 "no change": the kind "NONE" cannot be chosen),
// size 0, 1 (6 "no change"), octave mark 0 none, 1 down, 2 up (3 "no
// change").

struct TClefAnswers {
    int kind = 4;
    int size = 6;
    int octave = 3;
};
// 0 none, 1 down (8dn), 2 up (8up wins over 8dn).
int ClefOctaveMark(const TScoreObject& clef);
// The first selected clef's values; a kind, size or mark on which a later
// clef differs becomes "no change", each compared by itself.
TClefAnswers ClefPresets(Score& score, const EditSession& session);
bool ApplyClefAnswers(Score& score, EditSession& session, const TClefAnswers& answers, TTarget target = TTarget::Selection);

// ---------------------------------------------------------------------------
// Key signatures: -7 (seven flats) to 7 (seven sharps); no "no change".

struct TKeyPresets {
    bool mixed = false;      // the keys differ: nothing chosen
    int key = 0;
    bool naturals = false;   // unticked when one of them has none
};
TKeyPresets KeyPresets(Score& score, const EditSession& session);
// "Eb major/C minor" for -3; "" outside -7..7.
std::string KeyName(int key);
bool ApplyKeyAnswers(Score& score, EditSession& session, int key, bool naturals, TTarget target = TTarget::Selection);

// ---------------------------------------------------------------------------
// Time signatures: type 0 numbered, 1 common time, 2 cut time, 3 a single
// number; any other type changes nothing.

struct TTimeAnswers {
    int type = 0;
    int upper = 4;
    int lower = 4;
};
// From the first selected time signature only.
TTimeAnswers TimePresets(Score& score, const EditSession& session);
bool ApplyTimeAnswers(Score& score, EditSession& session, const TTimeAnswers& answers, TTarget target = TTarget::Selection);

// ---------------------------------------------------------------------------
// Tempo marks: the whole record and the Invisible bit.

struct TTempoAnswers {
    TTempoData tempo{};
    bool invisible = false;
};
// The first selected tempo mark's record (extents cleared) and bit.
TTempoAnswers TempoPresets(Score& score, const EditSession& session);
bool ApplyTempoAnswers(Score& score, EditSession& session, const TTempoAnswers& answers, TTarget target = TTarget::Selection);

// ---------------------------------------------------------------------------
// Commands on the focus object, each one undoable edit

// "Make invisible" / "Make visible": the focus object's Invisible bit
// flips, on every point of a curve's chain alike. False without a focus
// object on a stave of the score.
bool ToggleFocusVisibility(Score& score, EditSession& session);
// "Flat beam": a quaver or shorter beamed either way changes between a flat
// and a sloping beam, and so does every note of its beam chain, on whichever
// staves the chain reaches. False for anything else.
bool ToggleFocusFlatBeam(Score& score, EditSession& session);

} // namespace attrcmd
