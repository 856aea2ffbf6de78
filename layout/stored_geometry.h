#pragma once

// The fields of the score records that keep laid-out geometry in the score
// file: a beamed note's free beam point (fbx, fby) and the drawn extent of a
// curve (cminy, cmaxy on its first point). They are written from the screen
// layout of the beams and curves whenever a stave is saved, so that a file
// does not depend on what was drawn before it was saved.

#include "model/score.h"

#include <cstdint>

// Sets the stored beam and curve fields of stave s from the layout; a note
// in no beam group keeps the free beam point it has. True when a field
// changed.
bool StoreStaveGeometry(Score& score, int s);

// A fingerprint of what StoreStaveGeometry(s) writes from and of the fields
// it writes: the stave's position and size, its notes' layout input and
// free beam points, its curve records. 0 for a stave that does not exist or
// that holds a beam to another stave, whose stored points depend on that
// stave too.
std::uint64_t StoredGeometryFingerprint(const Score& score, int s);

// A save writes many staves that have not changed since the last save:
// StoreStaveGeometry(s) unless the stave is as KeepStoredGeometry(s) last
// found it (false when it was, and when storing changed nothing: the stave
// is then kept as it is). The fingerprint is of the stave's content,
// so a stave that load, undo or an edit replaced is found changed.
bool StoreStaveGeometryIfChanged(Score& score, int s);
void KeepStoredGeometry(const Score& score, int s);
