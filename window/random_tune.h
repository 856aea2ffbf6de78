#pragma once

// The random tune: on an empty stave, a clef, a key signature without
// accidentals and a run of quavers beamed in fours, whose pitches walk by
// steps that random bit masks switch on and off from note to note. The more
// complex the tune, the more masks take part.

#include <random>

struct Score;

struct RandomTuneChoice {
    int length = 32;       // notes
    int complexity = 2;    // 0 simple .. 3 hyper
    int clef = 0;          // 0 treble, 1 bass
};

// Writes the tune on the stave; false, with nothing written, when the
// stave does not exist, is not empty or has no room for the tune.
bool WriteRandomTune(Score& score, int stave, const RandomTuneChoice& choice, std::mt19937& random);
