#pragma once

// Curve chains and the links between the objects of a stave. A curve is a
// chain of Curve points, each holding the index of the next point (c_rt, 0
// on the last) and of the previous one (c_lf, 0 on the first). Every walk
// here takes at most one step per object slot and stops at a point it has
// met before, so a damaged file that links a chain into a loop (two points
// naming each other) ends the walk instead of hanging it.
//
// Also here: the ties that continue into another system and the numbering
// of bar lines, curves, lines and hairpins.

#include "model/score.h"
#include "model/sets.h"

#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Chain walks

// The first (last) point of the chain of point i: followed along c_lf
// (c_rt) until a point whose link is 0. i itself when it is a curve point
// without that link; 0 when i is no curve point.
int ChainFirst(const TStave& stave, int i);
int ChainLast(const TStave& stave, int i);
int ChainFirstOnStave(const Score& score, int stave, int i);
int ChainLastOnStave(const Score& score, int stave, int i);
// The point from which the whole curve is drawn: ChainFirstOnStave.
int CurveHeadOf(const Score& score, int stave, int i);
// The points from ChainFirst along c_rt.
ByteSet ChainMembers(const TStave& stave, int i);
// The points reached from i along c_rt and along c_lf, i included.
ByteSet ChainMembersBothWays(const TStave& stave, int i);
// The number of points from the first point on.
int ChainLength(const TStave& stave, int i);
// Clears every point of the chain to a blank object.
void DeleteChain(TStave& stave, int i);
// With two or more objects selected: false when the chain of selected entry
// k holds another selected object of its stave (the curve is moved once,
// through its other entry); true otherwise.
bool ChainHasNoOtherSelected(const Score& score, const EditSession& session, int k);

// ---------------------------------------------------------------------------
// Whole curves

// The angle after one nudge: 5 degrees down or up, wrapping from above 90
// to -90 and from below -90 to 90.
std::int8_t NudgedCurveAngle(std::int8_t angle, bool down);
// An end point of a chain (c_rt or c_lf 0): its angle nudged. False when
// (stave, i) is no such point.
bool NudgeCurveEnd(const Score& score, int stave, int i, bool down);
// Bit 2 of catt (the side the curve bends to) on every point of the chain
// set to the opposite of point i's. False when i is no curve point.
bool FlipCurveSide(Score& score, int stave, int i);
// Every point of a chain that has a point with the Global attribute gets it.
void PropagateCurveGlobalFlag(TStave& stave);
// The selected objects when they are two or more Curve points of one stave,
// one of them linked to another point: the points "Merge 2 curves" joins
// (stave: their stave). Empty otherwise.
ByteSet CurvePointsToMerge(const Score& score, const EditSession& session, int& stave);
// Links the points one after another in object order (the stave keeps its
// objects in x order, so left to right): each leads on to the next, and the
// points either formerly led on to are let go on that side. The first
// point's c_lf and the last one's c_rt are kept.
void RelinkChain(TStave& stave, const ByteSet& points);

// ---------------------------------------------------------------------------
// Ties across systems

// On the stave of the previous (next) system that carries the part, every
// non-rest note of pitch p whose tie runs into this system (t_rt 255; from
// it, t_lf 255) loses that tie.
void ClearTieFromPrevSystem(Score& score, int stave, int p);
void ClearTieFromNextSystem(Score& score, int stave, int p);
// After bars have moved between systems: each stave of first..last is
// packed, and every open tie (255) is linked to the nearest earlier (for
// t_lf) or later (for t_rt) non-rest note of the same pitch on its stave.
// An open tie with no such note stays open.
void ResolveOpenTies(Score& score, const EditSession& session, int first, int last);
// Before bars move between systems: every tie between a selected non-rest
// note and a note that is not selected is opened at both ends (255).
void RelinkTiesOfSelection(const Score& score, const EditSession& session);
// The nearest earlier (kind 1) or later (kind 2) non-rest note of object
// i's pitch; 0 when none or for another kind.
int FindSamePitchNeighbour(const TStave& stave, int i, int kind);

// ---------------------------------------------------------------------------
// Curves that stand for ties

// A Barline of the top stave of the stave's system lies at a <= x <= b
// (a and b in either order).
bool BarlineBetween(const Score& score, int stave, int a, int b);
// The chain's first and last points lie on either side of such a bar line.
bool ChainCrossesBarline(const Score& score, int stave, int i);
// y lies within tolerance of the note's head, or along its stem (a note
// without a stem end only passes the head test).
bool NearNoteOrStem(int y, const TNoteData& note, int noteY, int tolerance);
// The first note j != i, within 10 pixels in x of point i, whose head or
// stem lies near the point's y (10), or whose stem end lies within 15; 0
// when none.
int NoteAtCurvePoint(const TStave& stave, int i);
// The chain bends up: its inner points lie above the line joining its ends
// (for a chain of two points, the ends lie above the stave's y).
bool CurveBendsUp(const TStave& stave, int i);
// Every curve (with onlyAcrossBars, every curve across a bar line) whose
// ends lie at two notes becomes a tie between them; returns their number.
int ConvertCurvesToTies(Score& score, int stave, bool onlyAcrossBars);

// "stave" or "staff", "Stave" or "Staff", in the wording chosen (0 British,
// 1 American).
std::string StaveWordLower(std::uint8_t terminology);
std::string StaveWordCapital(std::uint8_t terminology);
// "bar" or "measure", "Bar" or "Measure"; "Adviser" or "Advisor".
std::string BarWordLower(std::uint8_t terminology);
std::string BarWordCapital(std::uint8_t terminology);
std::string AdviserWord(std::uint8_t terminology);

// ---------------------------------------------------------------------------
// Numbering: 1, 2, 3 ... in object order; each returns the count.

// One number per chain, counting on across the staves of the range.
int NumberCurves(Score& score, int first, int last);
int NumberLines(Score& score, int first, int last);
int NumberHairpins(Score& score, int first, int last);
