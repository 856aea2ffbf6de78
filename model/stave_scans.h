#pragma once

// Scans over staves that playback, layout and the score window share:
// counting notes, where the notes of a system begin, whether a range holds
// notes, small set queries; the Great Highland bagpipe conventions applied
// to a whole score; the programmer's dump of a note's attributes; and the
// test by which attribute dialogs drop their "No change" choice.
//
// The part links (systemNo, nextPartStave, prevPartStave) are in
// model/part_links.h, the time signature at a stave's start in
// model/measures.h.

#include "model/object_queries.h"
#include "model/score.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Counting and finding notes

// Note objects (rests included) on staves first..last; 0 when last < first.
int CountNoteObjects(const Score& score, int first, int last);
// The same without rests.
int CountNotes(const Score& score, int first, int last);

// Over the staves of the stave's system, the smallest x of each stave's
// first Note object; 2147483647 when the system has no note.
int SystemFirstNoteX(const Score& score, int stave);
// SystemFirstNoteX, or when the system has no note the x where its music
// starts.
int SystemMusicStartX(Score& score, int stave);

// True when no Note (rests only withRests) and no multi-bar rest lies with
// x1 <= x <= x2 on staves first..last; each stave's scan stops at its first
// object beyond x2. True for an empty range.
bool NoNotesInXRange(const Score& score, int first, int last, int x1, bool withRests, int x2);

// Members 1..255 of a set (index 0 is never an object).
int CountSetMembers(const TObjectSet& set);

// The first member, in index order, that is a Note with a beam-on link
// (mode 0) or a beam-back link (mode 1); 0 when none.
int FirstBeamedInSet(const Score& score, int stave, int mode, const TObjectSet& set);

// When the stave's last object is a non-rest Note: its pitch goes to the
// extreme away from its stem (127 unless the stem is up, then -127) and the
// beam links of its chord are gathered on the chord's main note. The score
// window calls it before it drops a pending note that is the stave's last
// object.
void SetLastNoteExtreme(Score& score, int stave);

// ---------------------------------------------------------------------------
// Great Highland bagpipe style

// Applies the pipe-music conventions to the whole score in one edit that
// saves every stave for undo first, marks the score modified and repaints
// the page: score temperament 4 (with ghbTemperament); on every stave
// xpose 1 (transposeUp), pipeStyle 2 (impliedKeySig), instruments 110
// (bagpipeSound); remove clears temperament, xpose, pipeStyle and both
// instruments and wins over those options. Non-rest notes: small ones get
// stem up (graceStemsUp) and three beams (graceThreeBeams), normal ones stem
// down (largeStemsDown). True when the score holds a non-rest note.
bool SetGhbStyle(Score& score, EditSession& session, bool graceStemsUp, bool graceThreeBeams, bool largeStemsDown, bool impliedKeySig,
                 bool transposeUp, bool bagpipeSound, bool ghbTemperament, bool remove);

constexpr int BagpipeInstrument = 110;
constexpr int BagpipeTemperament = 4;
constexpr int BagpipePipeStyle = 2;

// The key a stave's music is in before any key signature: the pipes' two
// sharps on a stave in the bagpipe style, else none.
int StaveImpliedKey(const TStave& stave);

// ---------------------------------------------------------------------------
// Programmer's object dump

// The lines of the dump of object (stave, index), read as a Note whatever
// its type, its duration named in the wording chosen (0 British, 1
// American); empty when the object does not exist.
std::vector<std::string> ObjectDumpLines(const Score& score, int stave, int index, std::uint8_t terminology);
// The dumps of every object of the stave, one after the other.
std::vector<std::string> ObjectDumpLines(const Score& score, int stave, std::uint8_t terminology);

// The report of the first selected object: the report window is cleared
// with the caption "Note attributes", given the dump's lines and shown.
// Does nothing when nothing is selected.
void ObjectDump(const Score& score, const EditSession& session);

// ---------------------------------------------------------------------------
// "No change" choices of the attribute dialogs

// The caption's letters (A-Z, a-z), lower-cased, spell "nochange".
bool IsNoChangeCaption(std::string_view caption);

// Deletes the first item whose caption is a "No change" caption; when fewer
// items than columns remain, the column count becomes the item count. True
// when an item was deleted. The attribute dialogs apply it to their radio
// groups when exactly one object is edited.
bool RemoveNoChangeItem(std::vector<std::string>& items, int& columns);
