#pragma once

// The fields of the score records that keep laid-out geometry in the score
// file: a beamed note's free beam point (fbx, fby) and the drawn extent of a
// curve (cminy, cmaxy on its first point). They are written from the screen
// layout of the beams and curves whenever a stave is saved, so that a file
// does not depend on what was drawn before it was saved.

// Sets the stored beam and curve fields of stave s from the layout; a note
// in no beam group keeps the free beam point it has.
void StoreStaveGeometry(int s);
