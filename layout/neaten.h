#pragma once

// Neatening: proportional re-spacing of one system.
//
// Where the music is timed by the staves' values, the notes that sound
// together are first stood in one column (XToTimeQuery::LineUpByValues).
// The notes and rests of every stave of the system are gathered into
// columns by x; a column that starts at a time of the music becomes a fixed
// point, and the distances between fixed points mix two spacings: in
// proportion to the time between them ("Durational") and equal ("Equal").
// Clefs, signatures, bar lines, accidentals and grace notes are first merged
// into the column of what they precede, at fixed small gaps, and the start
// of each stave gets the gaps of the left-spacing style. Every object of the
// system then moves through one piecewise-linear map from old to new x, so
// the order of objects never changes and nothing between two fixed points
// is torn apart; lone whole-bar rests are centred in their bars at the end.
//
// The times come from the performance builder through an XToTimeQuery.
// Neatening writes x positions and lengths only; the caller saves the
// system for undo first.

#include "layout/x_to_time.h"
#include "model/score.h"

#include <cstdint>
#include <vector>

enum TLeftSpacing : std::uint8_t { lsTight = 0, lsStandard = 1, lsBroad = 2 };

// The column kinds of the spacing pass.
enum TColumnKind : std::uint8_t {
    ckGap = 0,            // a fixed gap between start-of-stave columns
    ckStart = 1,          // the start of the staves (column 1 only)
    ckFirstClef = 2,
    ckFirstKey = 3,
    ckFirstTime = 4,
    ckClef = 5,
    ckKey = 6,
    ckTime = 7,
    ckBarline = 8,
    ckNote = 9,           // notes and rests (not full-bar rests)
    ckGrace = 10,
    ckAccidental = 11,
    ckSmallAccidental = 12,
    ckRemoved = 14,
    ckMultiRest = 15,
};

// The fixed gap in pixels between a column of the left kind and one of the
// right kind at the start of a stave, by left-spacing style; 0 for pairs
// that keep no gap.
int SpacingGap(int leftKind, int rightKind, int style);
// The gap between a bar line and the note column after it.
int BarToNoteGap(int style);

// What NeatenSystem did.
enum class NeatenResult {
    Neatened,
    NoNotes,        // nothing to neaten: the system holds no note
    Untimed,        // the performance gave no times, or fewer than two
                    // timed columns: nothing moved
    NoFreeSpace,    // the columns fill the system: nothing moved
};

// One column of the spacing pass as the step display shows it.
struct NeatenColumnView {
    int kind = ckGap;
    double time = -1;   // -1: untimed
    int left = 0;
    int right = 0;
};

// The step display of debug option "L": after each labelled step the
// spacing pass shows its columns over staves first..last, with the step's
// label, and goes on when the display returns. The score window draws them
// on the page and waits for the user.
class NeatenStepDisplay {
public:
    virtual ~NeatenStepDisplay() = default;
    virtual void ShowStep(int first, int last, const std::vector<NeatenColumnView>& columns,
                          const char* label) = 0;
};

// Neatens the system of the stave: proximity is the granularity of the
// timing build, ratio the note-spacing mix from 0 (durational) to 1
// (equal); the left-spacing style is the score's neaten1 setting. With
// debug option "L" of the session's window's options the steps go to
// `steps` when one is given.
NeatenResult NeatenSystem(Score& score, EditSession& session, const XToTimeQuery& times, int stave, int proximity, double ratio,
                          NeatenStepDisplay* steps = nullptr);

// The steps of NeatenSystem, for the tests and the other layout tools.

// When the stave's first clef, key signature, bar line, note, accidental or
// ornament is a clef, the clef moves to the stave's left end + 20; true then.
bool PlaceFirstClef(Score& score, int stave);
// Every accidental takes the x of the note of the chord after it that sits
// on its position (10 less when the note's stem is down and a wrong-side
// head lies near it); a bar line or another accidental ends the search.
void SnapAccidentalsToNotes(Score& score, int stave);
bool AccidentalNeedsWrongSideRoom(Score& score, int stave, int i);

// Before the first bar line of staves first..last: when the only notes
// there are full-bar rests, the first of each stave becomes a crotchet for
// the timing and is listed; RestoreLeadingBarRests gives the listed rests
// back their full-bar value.
struct StaveObject {
    int stave = 0;
    int index = 0;
};
std::vector<StaveObject> ShortenLeadingBarRests(Score& score, int first, int last);
void RestoreLeadingBarRests(Score& score, const std::vector<StaveObject>& rests);

// Full-bar rests and multi-bar rests standing alone in their bar (no other
// note or rest in it) go to the middle of the bar.
void CentreLoneObjectsInBars(Score& score, const EditSession& session, int stave);

// The column pass over staves first..last with the system's timed
// positions; notes of one stave further apart than the proximity are never
// one column. The result says whether anything moved.
// With debug option "L" of the options the steps go to `steps` when one is
// given; with "I" an untimed column takes the time of the one after it.
NeatenResult SpacingPass(Score& score, int first, int last, int style, double ratio, int proximity,
                         const std::vector<XTimeRow>& rows, const ProgramOptions& options,
                         NeatenStepDisplay* steps = nullptr);
