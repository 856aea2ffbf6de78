#pragma once

// What playback asks of the score: tempo marks and tempo words, beat
// lengths of time signatures, the velocity of every note from the dynamics
// and hairpins in force, the percussion flag of staves, and small helpers
// of the play dialog, the score window and new scores.

#include "model/groups.h"
#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Tempo

// The mark's tempo in crotchets per minute.
int TempoValue(const TTempoData& tempo);
// Length of the continuing note over the base note of a relative mark.
double TempoRatio(const TTempoData& tempo);
// A mark sounds with the column of the score it stands over. A part holds
// only its own staves, where a mark may stand inside a note: its copy
// carries how long after the part's last column before it the mark sounds,
// in crotchets (to a 24th); 0 when it sounds at the column it stands over.
double TempoMarkDelay(const TTempoData& tempo);
// Sets that delay; false (and none set) when it is longer than a copy can
// carry.
bool SetTempoMarkDelay(TTempoData& tempo, double crotchets);

// The tempo in force left of x, from the Tempo marks of the system's top
// stave (relative marks scale the absolute one before them), then of the
// systems before; 0 when there is no absolute mark.
int TempoAt(const Score& score, int stave, int x);
// The tempo for playing from the stave's system: its top stave's first
// absolute mark, else its first tempo word (scaled by the beat length);
// 0 when neither. A text of the top stave counts by the role its
// classification would give it (nothing is written), unless `classify` is
// off: then a text without a role may be the tempo word, as the
// classification would make a tempo word of it.
int TempoOfStave(const Score& score, int stave, bool classify = true);
// The top stave of some system holds a tempo mark, or a tempo word that
// gives its system a tempo: the score has tempo marks to follow, wherever
// the first of them stands.
bool ScoreHasTempoMarks(const Score& score, bool classify = true);
// The tempo a performance that follows the marks starts with from the
// stave: the mark in force where it begins (carried from the systems
// before it), else the first mark or tempo word of the system the music
// opens with (past a title system), else 120.
int MarkedStartingTempo(const Score& score, int stave, bool classify = true);

// Beat length in crotchets of a packed time signature (compound metres
// beat in dotted notes); 0 when unknown.
double BeatLengthOfTimeSig(std::uint32_t packedTimeSig);
// That of the stave's first Timesig; 0 when none.
double StaveBeatLength(const Score& score, int stave);

// The tempo words ("Allegro =     140") of the string table, read once.
const std::vector<std::string>& TempoWords();
// The tempo of a word (accents folded, case ignored) among the words, 0 when
// it is none of them.
int TempoOfWord(const std::string& text, const std::vector<std::string>& words = TempoWords());
// The programmer's test: asks for a word and shows its tempo.
void TestTempoWord();

// ---------------------------------------------------------------------------
// Velocities

// Gives every note of the staves a velocity from the dynamics, hairpins and
// accents in force. Copies made on the way are removed again. Returns 0.
int AssignNoteVelocities(Score& score, const EditSession& session, int first, int last);

// Level -4 (ppp) .. 3 (fff) gives that level's velocity; otherwise the
// first level velocity above (louder) or below (softer) the velocity, or the
// loudest / softest level when there is none.
int NextLouderVelocity(int velocity, int level);
int NextSofterVelocity(int velocity, int level);

// The velocity added for the note's accent; 0 for the instruments that
// cannot accent.
int AccentBoost(const TNoteData& note, int instrument);

// The velocity of a dynamic mark's symbol code; 0 or less for other codes.
int SymbolVelocity(std::uint8_t code);
// A symbol row (~~~) whose symbol has a velocity.
bool IsDynamicMark(const TScoreObject& object);
// A Note, Hairpin, Hairpinend or dynamic mark.
bool IsNoteOrDynamicObject(const TScoreObject& object);
// A dynamic mark or a Hairpin.
bool IsDynamicCarrier(const TScoreObject& object);

// The steps of AssignNoteVelocities.
// The velocity in force at the start of stave s: the last dynamic of the
// nearest earlier stave of the same name; fallback when none.
int DynamicInForceBefore(const Score& score, int s, int fallback);
// Appends a Hairpinend at the far end of every hairpin and packs the stave;
// returns the number added.
int AddHairpinEnds(Score& score, const EditSession& session, int s);
void RemoveHairpinEnds(Score& score, const EditSession& session, int s);
// The brace flag of s, or of the stave above it within its system.
bool StaveIsBraced(const Score& score, int s);
// Stave t holds a hairpin whose x-range overlaps the hairpin.
bool HairpinOverlaps(const Score& score, int t, const TScoreObject& hairpin);
// Appends a Temporary copy of object i of stave s to stave t, moved by the
// distance between the staves; false when t is full.
bool CopyDynamicToStave(const Score& score, int s, int i, int t);
// Copies dynamic i of stave s to the other staves of the group (a hairpin
// only where it overlaps none). Returns the number of copies.
int CopyDynamicsToGroup(const Score& score, int s, int i, StaveRange group);
// Copies Global dynamics to every stave of their system and the dynamics of
// a braced stave to its brace group. Returns the number of copies.
int CopyGlobalDynamics(Score& score, const EditSession& session, int first, int last);
// Deletes every Temporary object of the staves and packs them.
void RemoveTemporaryObjects(Score& score, const EditSession& session, int first, int last);

// ---------------------------------------------------------------------------
// Play range and staves

// Whether the staves where playing of the kind starts hold a multi-bar rest:
// 0 the stave, 1 its brace group, 2 its system, 3 the first system of the
// page (the page shown), 4 the first system of the score. False for an
// empty slot.
bool PlayRangeHasBarsRest(Score& score, std::uint16_t page, int stave, int kind);
// Makes the stave current (showing its page) and, when i is one of its
// objects, points at it. Returns whether i was in range.
bool GotoStaveObject(const Score& score, const EditSession& session, int stave, int i);
// The first object j != i that is a normal-size Note or a rest with
// x(j) <= x(i) + d; 0 when none.
int NoteWithin(const Score& score, int stave, int i, int d);
// The dots of the first object in the set; 0 when none.
int FirstDotsInSet(const Score& score, const TStave& stave, const ByteSet& set);
// unpitched := one line, or a percussion clef first.
void SetStaveNoPitchFlag(const Score& score, int stave);
void SetAllNoPitchFlags(const Score& score);
// String-table text 6000 + n.
std::string InstrumentName(int n);
int StaveNumberInSystem(const Score& score, int stave);

// The stave size question ("Set Stave Size"): the program installs its
// dialog. units: 0 inches, 1 millimetres; terminology: the wording, 0
// British, 1 American. True when the user confirmed; size then holds the
// chosen size in inches.
class StaveSizeQuestion {
public:
    virtual ~StaveSizeQuestion() = default;
    virtual bool Ask(int units, std::uint8_t terminology, double& size) = 0;
};
void SetStaveSizeQuestion(StaveSizeQuestion* question);

// For users above beginner level (userLevel) asks for the stave size, preset with the
// size in the user's unit of measure and worded as the user chose
// (terminology); otherwise, or when cancelled, the size unchanged.
double AskStaveSize(double size, std::uint8_t measureUnits, std::uint8_t userLevel, std::uint8_t terminology);

// The settings a new score starts with (the spacing that of the program
// options); other fields untouched.
void InitScoreSettingDefaults(TScoreSettings& settings, std::uint8_t spacing);
