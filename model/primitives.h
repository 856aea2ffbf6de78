#pragma once

// The operations that every edit of a stave ends with: deleting an object
// with its links, recomputing a stave's extents, the refresh after a change,
// text chain repair, and small helpers shared by the score window and the
// checks. Packing itself is in model/packing.h.
//
// Editors never insert in order or fix links themselves: they append at
// nobj + 1, delete with DeleteObject and finish with StaveRefresh.

#include "model/geometry_utils.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/score.h"

#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Object types

constexpr std::uint32_t TypeBit(int type) { return std::uint32_t(1) << type; }

constexpr bool TypeInMask(std::uint32_t mask, int type)
{
    return type >= 0 && type < 32 && ((mask >> type) & 1) != 0;
}

// Text, Headertext and Footertext pieces (not Fulltext).
inline bool IsPageTextType(int type)
{
    return ObjectKind(type).textPiece;
}

// ---------------------------------------------------------------------------
// Reaching objects and link partners

// The stave in slot s when it is allocated and lies within 0..NStaves.
TStave* StaveAt(Score& score, int s);

// Object idx of stave s when the stave exists and idx lies within 1..nobj;
// NoteAt also asks for a Note.
TScoreObject* ObjectAt(Score& score, int s, int idx);
TScoreObject* NoteAt(Score& score, int s, int idx);

// The stave of a note's beam-back (b_lf) and beam-on (b_rt) partner: the
// stave above or below when the cross-stave flags say so, else s.
int BeamBackStaveOf(int s, const TNoteData& note);
int BeamOnStaveOf(int s, const TNoteData& note);

// Takes note i of stave s out of its ties and beams: each partner that links
// back to it (the tie partners on s, the beam partners on s or on the stave
// above or below as the cross-stave flags say) loses that link, and a beam
// partner its cross-stave flags for that side. The note keeps its own links.
// Links 0 and 255 name no partner. Deletion and the checks that drop notes
// share this.
void UnlinkNotePartners(Score& score, int s, int i);
// A note's beam back (b_lf and its cross-stave flags) or beam on (b_rt and
// its flags) cleared.
void ClearBeamBack(TNoteData& n);
// The note named by a beam link of a note of stave s; a partner off the
// stave must lie on a score stave.
TScoreObject* BeamPartner(Score& score, int s, int partnerStave, int idx);
void ClearBeamOn(TNoteData& n);
// A tremolo needs strokes beyond those the note value shows already: with
// fewer the note has no tremolo, and its strokes, beam tremolo and stroke
// flag go.
bool TremoloValid(const TNoteData& n);
void DropInvalidTremolo(TNoteData& n);

// ---------------------------------------------------------------------------
// Creating and deleting

// ClearObject (model/records.h) and InitStave (model/score.h) make the blank
// object and the fresh stave.

// Deletes object i of stave s with its links: beams close over a deleted
// middle note, ties and cross-stave beams are unlinked, curve chains close
// over a deleted point, and a text takes its continuation pieces with it.
// The object becomes Nothing (all zero, symbol code 0); nobj is unchanged
// until the stave is packed. The edit that deletes marks the score
// modified.
void DeleteObject(Score& score, int s, int i);

// Switches the score window to the editing mode, unless an object is
// pending: then warning 924 (level 3) asks to finish or abandon it first and
// nothing changes.
void ChangeEditMode(EditSession& session, std::uint8_t mode);

// Stores x, and y as well when the object's type is a free-position type.
void SetObjectPosition(TScoreObject& object, int x, int y);

// ---------------------------------------------------------------------------
// Extents and refresh

// Recomputes the y of notes, accidentals and clefs from their pitch and the
// stave's sy, and the stave's miny and maxy from its objects. Text heights
// come from the installed TextMetrics, curves from the installed
// CurveExtents.
void RecalcStaveExtents(const Score& score, TStave& stave);

// Packs stave s (dropping bar lines below the top stave of a system, and
// notes outside its ends unless they are ignored), then recomputes its
// extents and settles its instruments; the frame's status line follows when
// s is the current stave. With moved, says where the pack put each object.
void StaveRefresh(Score& score, const EditSession& session, int s, StaveEnds ends = StaveEnds::Bind,
                  PackedIndices* moved = nullptr);

// Gives a single-note tremolo enough stem for its strokes; true when linc
// changed.
bool EnsureTremoloStemLength(TScoreObject& note);

// Repairs the text chains of stave s: a chain that loops back to its head
// is cut at the head, and continuation pieces that no head reaches are
// cleared. Returns the number of pieces cleared.
int CheckStaveTextChains(Score& score, int s);

// Writes the record of CurStave to a new temporary file ("SCV..."), whose
// name is kept in StaveTempFileName (at most 144 characters).
void SaveCurrentStaveToTemp(Score& score, EditSession& session);
extern std::string StaveTempFileName;

// ---------------------------------------------------------------------------
// Small helpers of the score window and the checks

// Near: x differs by less than 2, or by less than 4 with y also less than 4.
bool PointsNear(const Point& a, const Point& b);
// Points packed as 16-bit x (low) and 16-bit y (high): both differ by less
// than 2.
bool PackedPointsNear(std::uint32_t a, std::uint32_t b);
bool PointNearAny(const Point& p, int n, const Point* points);
double PointDistance(const Point& a, const Point& b);
// With `on` and the x difference to ref smaller than the y difference, px
// takes ref's x; otherwise py takes ref's y.
void SnapPointToAxis(std::int32_t& px, std::int32_t& py, const Point& ref, bool on);
// Shape codes 0..7: direction 2, 0, 3, 1 for the pairs 0-1, 2-3, 4-5, 6-7;
// odd for 1, 3, 5, 7.
void SplitShapeCode(int code, int& dir, bool& odd);
std::uint8_t LimitByte(std::uint8_t& v, std::uint8_t lo, std::uint8_t hi);
int LimitInt(int& v, int lo, int hi);
// A boolean byte: 0 becomes 1, anything else 0.
void ToggleByte(std::uint8_t& b);
void CycleByteMod6(std::uint8_t& b);
// Switches the note-entry template between normal (0) and small (1) size.
void ToggleTemplateNoteSize(TScoreObject& noteTemplate);
// Data byte 0 of every object of stave s whose index is in the set.
void SetDataByteInSet(Score& score, int s, const ByteSet& set, std::uint8_t v);
// Trace hook of the load repairs; does nothing.
void DebugTrace(const std::string& text);
