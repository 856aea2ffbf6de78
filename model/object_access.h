#pragma once

// Guarded access to objects by (stave, index). Indexes come from links and
// selection entries that a damaged file or a stale list can make point
// anywhere, so every reader goes through these checks.

#include "model/score.h"

// Stave n is one of the score's staves (1..NStaves) and allocated.
bool StaveExists(const Score& score, int n);

// The object at (stave, index) when stave is 0..NStaves and allocated and
// index is 1..its nobj; nullptr otherwise.
TScoreObject* ObjectPtr(const Score& score, int stave, int index);

// ObjectPtr, and only when the object is a Note.
TScoreObject* NotePtr(const Score& score, int stave, int index);

// Copies the object out: the copy's type is Nothing unless (stave, index)
// names an object in use. Callers test the copy's type.
void GetObject(const Score& score, int stave, int index, TScoreObject& out);
