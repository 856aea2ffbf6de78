#pragma once

// The music the speed benchmarks and bench/peers.sh print: one description
// of bars, written two ways, as a score in memory (saved as a score file by
// the caller) and as ABC, so that this program and abcm2ps engrave the same
// notes, systems and pages.
//
// Every bar is four crotchets' worth: a crotchet with an accidental and a
// staccato dot, two quavers, a three-note chord, a quaver rest and a quaver;
// each bar and each stave starts at another pitch. A stave opens with clef
// (treble, bass on the last stave of a system), key and 4/4 time.

#include "model/score.h"

#include <string>

namespace bench_music {

struct Shape {
    const char* name;
    int systemsPerPage;
    int stavesPerSystem;
    int barsPerStave;
    double staveSize;      // inches
};

// 12 systems of 4 staves of 19 bars a page, at a stave size of 0.13 inch.
const Shape& Dense();
// 5 systems of 2 staves of 4 bars a page, at 0.27 inch.
const Shape& Light();
// The dense page with 24 bars a stave at a narrower bar (243 objects), for
// scores at the size limit ("full").
// The light page with one bar a stave ("onebar"), for scores of the most
// staves a score holds.
// Dense, Light or those by name; null for another name.
const Shape* ShapeNamed(const std::string& name);

// Replaces the score by `pages` A4 pages of the shape, staves placed and
// paginated, extents measured; the session starts afresh on stave 1.
void BuildScore(Score& score, EditSession& session, const Shape& shape, int pages);

// Appends a cleared object of the type at x to the stave, on the stave's
// line or at y.
TScoreObject& AddObject(TStave& stave, TObjectType type, int x);
TScoreObject& AddObject(TStave& stave, TObjectType type, int x, int y);

// The same music as an ABC tune: one voice per stave of a system, a line
// per system, a new page after each page's systems.
std::string AbcText(const Shape& shape, int pages);

} // namespace bench_music
