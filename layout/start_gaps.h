#pragma once

// The fixed gaps between the columns of a stave's start: the start of the
// lines, the first clef, key and time signature, and the bar line, note or
// accidental after them. Three styles: 0 tight, 1 standard, 2 broad.

// Column classes of a stave start.
enum TStartClass : int {
    scStart = 1,
    scClef = 2,
    scKeysig = 3,
    scTimesig = 4,
    scBarline = 8,
    scNote = 9,
    scAccidental = 11,
};

// The gap in pixels between a column of class left and the column of class
// right after it; 0 for a pair that keeps no gap. A style outside 0..2
// counts as standard.
int SpacingGap(int left, int right, int style);
