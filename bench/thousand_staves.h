#pragma once

// The long score of the reflow and stave insertion benchmarks: 1,000 staves
// in 250 systems of 4, 200 objects a stave (notes with stem points and
// accidentals 3 pixels apart, a bar line after every tenth object on the
// systems' first staves), paginated with the undo ring open. Files the
// program writes for itself go to a private folder for the run.

class ScoreWindow;
struct EditSession;
struct Score;

namespace thousand_staves {

constexpr int kStaves = 1000;
constexpr int kStavesPerSystem = 4;
constexpr int kObjectsPerStave = 200;

struct Options {
    int firstX = 20;         // x of the first object, before the 3-pixel steps
    bool clef = false;       // a treble clef as every stave's first object
    bool named = false;      // "Violin" on the systems' first staves, "Other n" below
    int pageLength = 1150;   // of the page image, in pixels
};

// Builds it into `score`, emptied first, with `session` put back to its
// start on stave 1.
void Build(Score& score, EditSession& session, ScoreWindow& window, const Options& options);

} // namespace thousand_staves
