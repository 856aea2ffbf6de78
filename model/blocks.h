#pragma once

// Block operations: what the score window does with a block of objects the
// user has selected by dragging a rectangle (copying or moving it to other
// staves, deleting it, aligning its objects), compressing the music of a
// system towards one side, and lengthening or shortening every stave for a
// new paper width or stave size. The block and target rectangles and the
// compress state are in model/block_state.h; the hit tests of the pointer in
// model/hit_tests.h. Copying, deleting and the compress command write their
// undo records before they change anything; for aligning, CompressObjects
// and the stave-length changes the caller saves what it needs.

#include "model/block_state.h"
#include "model/block_view.h"
#include "model/edit_transaction.h"
#include "model/hit_tests.h"
#include "model/score.h"

#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Copy, move, delete

// Copies the selected objects of staves BlockFirstStave..BlockLastStave
// onto TargetFirstStave upwards, moved by the target rectangle's offset;
// with move, deletes the originals and refreshes the block staves. Links
// to objects outside the block are dropped; cross-stave beams are dropped.
// With keepOffset the free types also take the target's vertical offset
// within its stave. Refuses (error box) when a target stave would hold more
// than 251 objects, and returns false: nothing changes and the caller's
// transaction is cancelled, so no undo record stays and the score is not
// marked modified. With saveUndo the staves it changes are saved in `edit`
// first; the page is its damage.
bool CopyBlock(Score& score, const EditSession& session, EditTransaction& edit, bool move, bool saveUndo, bool keepOffset);
// The copy (or move) of a block to its target that the user makes: saved
// for undo, keeping offsets.
bool CopyBlockDefault(Score& score, const EditSession& session, EditTransaction& edit, bool move);

// Deletes the selected objects (asking first whether bar lines go too) in
// the caller's transaction, whose undo records it writes first, and
// refreshes each touched stave once; the page is the damage. The selection
// is emptied: packing renumbered what it named.
void DeleteBlock(Score& score, EditSession& session, EditTransaction& edit);
// DeleteBlock in a transaction of its own.
void DeleteBlock(Score& score, EditSession& session);

// ---------------------------------------------------------------------------
// Aligning

// The x (ObjectAlignX) or y (ObjectAlignY) on which an object is aligned:
// the middle of a line, hairpin, text or shape, else its position.
int ObjectAlignX(Score& score, int stave, int object);
int ObjectAlignY(Score& score, int stave, int object);

// Lines the selected objects up on one x (vertical) or one y (free types
// only): the rounded mean of their references with toAverage, else the
// reference of the anchor object (AnchorStave, AnchorObject). Fewer than
// two objects to average: warning, nothing moves. Returns false then.
bool AlignObjectsInBox(Score& score, const EditSession& session, bool vertical, bool toAverage);

// ---------------------------------------------------------------------------
// Compressing a system towards one side

// Finds the object a compress of the system of `stave` from x in the
// direction (cdLeft, cdRight) moves (a line by its end that faces the
// compress) and marks the rigid columns of the system's glyphs in
// RigidColumns (and the first lineLength columns, the settings'
// LineLengthSetting, past its left end). ok is false when no object lies in
// that direction. When no
// rigid column lies between x and the stave's end in that direction there
// is nothing to compress: "Nothing to do!" with showMessage, RigidColumns
// released, nothing else. Otherwise InsertX := x and CompressLimitX := the
// object's position. With draw the pointer goes to the object, and when
// there is something to compress the compress cursor and the guide line are
// shown. Nothing is saved for undo: the score changes only at the drop.
void PrepareCompress(Score& score, EditSession& session, int stave, int direction, int x, bool showMessage, bool draw,
                     int lineLength, bool& ok);

// Moves the objects of staves first..last between the stave's end and
// limitX so that limitX lands on targetX; rigid columns keep their width,
// only the space between glyphs scales. False when nothing was done.
bool CompressObjects(Score& score, EditSession& session, int first, int last, int limitX, int direction, int targetX);

// The end of the compress drag at targetX: the system of CurStave is saved
// for undo and compressed (the undo record taken back when nothing
// changed); music mode, score modified, the system redrawn.
void CompressCommand(Score& score, EditSession& session, int targetX);

// Esc in compress mode: the compress is left unmade, its guide line is
// taken off the page (the system is repainted) and the window returns to
// music mode. Nothing changes in the score.
void AbandonCompress(Score& score, EditSession& session);

// The vertical guide line of the compress (dotted, colour 255).
void DrawCompressLine(int x, int y1, int y2);

// ---------------------------------------------------------------------------
// Paper width and stave size changes

// Every stave's right end grows by d; when the user agrees, every object's
// x is spread proportionately over the new length.
void SpreadProportionately(Score& score, int d);

// Every stave's right end grows by d; with moveObjects the objects right of
// where the music starts are spread over the new length.
void StretchStaves(Score& score, int d, bool moveObjects);

// The largest right edge of any object of the score; 0 when none.
int MaxObjectRightEdge(Score& score);
// The same over staves first..last: the width their objects use.
int MaxStaveWidthUsed(Score& score, int first, int last);

// Whether the paper's usable right end can move from oldRight to newRight:
// ok when no object lies beyond newRight + 2, and then every stave longer
// than newRight is shortened by the difference. Otherwise an error box
// names the staves and nothing changes.
void ReducePaperWidthCheck(Score& score, int newRight, int oldRight, bool& ok);

// ---------------------------------------------------------------------------
// Small tests and walks

// A Note that is not a rest.
bool IsNonRestNote(const TScoreObject& object);
// A rest of the score's whole-bar-rest value (fullbarrest) without dots.
bool IsFullBarRest(const Score& score, const TNoteData& note);
// A page text or full text carrying the Immobile text flag.
bool IsImmobileText(const TScoreObject& object);

// Walks a beam group from a note to its last note, following the beam-on
// links (to the stave above or below as the cross-stave flags say).
void FollowBeamForward(const Score& score, int& stave, int& object);

// Shows or hides the score window's scroll bars as the settings' ScrollBarsOn
// says (nothing without a window).
void ShowScoreScrollBars(const FrameSettings& settings, bool centre);
