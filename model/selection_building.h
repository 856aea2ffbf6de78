#pragma once

// Filling the selection from a rectangle, a band of one stave or one x
// across a system, and work on sets of objects of one stave: deleting them,
// merging bar lines that stand at one x, finding objects off the paper.
// Also a few score-wide tests and edits that bar numbering and part
// extraction use.

#include "model/geometry_utils.h"
#include "model/object_queries.h"
#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

struct FrameSettings;

// A set of object types 0..31, bit t for type t.
using TTypeMask32 = std::uint32_t;

struct RectSelection {
    int firstStave = 10000;   // lowest selected stave, 10000 when none
    int lastStave = 1;        // highest, 1 when none
    TTypeMask32 typeMask = 0;
    bool found = false;
};

// The selection becomes the objects of the page shown whose point lies in
// the rectangle of the two corners (left and top edges inside, right and
// bottom outside). A curve comes in only when all its points lie inside
// (warn-once 940 otherwise); a text head brings its continuation pieces. A
// lyric syllable or chord name goes with the note it stands under or over
// (TObjectKind::rectOwner): it comes in when that note does, or when the
// rectangle holds the point at the note's x on the text's own line.
// Each selected object is drawn in the selection colour.
RectSelection SelectObjectsInRect(Score& score, EditSession& session, const FrameSettings& settings, const Point& corner1,
                                  const Point& corner2);

// The selection becomes the objects of the stave whose type is in the mask
// and whose y lies within 2 of y0, in index order. Returns the count.
int SelectStaveObjects(const Score& score, EditSession& session, int stave, TTypeMask32 typeMask, int y0);

// The selection becomes the objects of every stave of the stave's system
// whose type is in the mask and whose x equals x. Returns the count.
int SelectSystemObjects(const Score& score, EditSession& session, int stave, TTypeMask32 typeMask, int x);

// The selection becomes every object of staves first..last with
// x1 <= x <= x2, in stave and index order, except immobile texts and
// continuation pieces; a curve comes in only when every point of its chain
// lies in the range, and a text head brings its continuation pieces.
// Returns the count.
int SelectStavesXRange(const Score& score, EditSession& session, int first, int last, int x1, int x2);

// ---------------------------------------------------------------------------
// Object sets of one stave

// Every member becomes Nothing, then the stave is packed.
void DeleteObjectSet(Score& score, const EditSession& session, int stave, const TObjectSet& set);
// The same, keeping members that carry the Linestart attribute.
void DeleteObjectSetUnflagged(Score& score, const EditSession& session, int stave, const TObjectSet& set);
// The same, keeping immobile full texts; returns the number deleted.
int DeleteObjectSetKeepTexts(Score& score, const EditSession& session, int stave, const TObjectSet& set);
// Every member becomes Nothing; no packing.
void ClearObjectSet(const Score& score, int stave, const TObjectSet& set);

// Which of several bar lines at one x survives: the higher rank.
int BarlineRank(int btyp);
// Keeps the first member of the highest rank and deletes the others.
void KeepHighestBarline(Score& score, const EditSession& session, int stave, const TObjectSet& set);
// (MergeBarlineGroup and MergeDuplicateBarlines, which merge the bar lines
// standing at one x, are in layout/bar_numbers.h.)

// ---------------------------------------------------------------------------
// Score-wide tests and edits

bool HasNumberedBarlines(const Score& score);
// A bar line, or a symbol row of a repeat bar (70) or multi-bar rest (137).
bool IsBarlineLike(const TScoreObject& object);
// Every stave of first..last (clamped to the score) that begins a system
// shows its bar number.
void SetSystemStartFlag(Score& score, int first, int last);
// Some system after the first has more staves than the first.
bool SystemsLargerThanFirst(const Score& score);
// An unnamed stave is named "Stave n" ("Staff n" in American wording), n
// its position within its system.
void DefaultStaveName(const Score& score, int stave, std::uint8_t terminology);
// Page texts and full texts of the stave whose text, trimmed and in upper
// case, equals oldText trimmed and in upper case, get newText (cut to 10 or
// 80 characters).
void ReplaceTextOnStave(const Score& score, int stave, const std::string& oldText, const std::string& newText);

// ---------------------------------------------------------------------------
// Objects off the paper (the page image of the score window)

bool IsOffPaper(Score& score, const EditSession& session, int stave, int object);
// Counts the off-paper objects of staves first..last; with deleteThem
// deletes them and refreshes the staves from the first one touched.
int FindOffPaperObjects(Score& score, EditSession& session, int first, int last, bool deleteThem);

// The notes of pages first..last that stand on their stave's page with their
// heads above its top or below its bottom (y outside 0..pageHeight), where
// the page neither shows nor prints them: the count of each such page, by
// page.
struct NotesPastPageEdge {
    int page = 0;
    int notes = 0;
    bool operator==(const NotesPastPageEdge&) const = default;
};
std::vector<NotesPastPageEdge> NotesPastPageEdges(const Score& score, int first, int last, int pageHeight);
// "3 notes of page 1 stand ..." for the print run's question; empty for none.
std::string NotesPastPageEdgesText(const std::vector<NotesPastPageEdge>& pages);
