#pragma once

// Endings played in more passes than the score's repeat holds. ABC numbers
// each ending by the passes through the repeated section that play it, as
// many passes as the tune wants: "|: ... |1,2 ... :|3 ..." plays the section
// three times, the first ending twice. The score plays a repeated section
// twice, with a first-time and a second-time bar. So the score's repeat
// takes the first two passes (an ending both of them play is no ending but
// the end of the repeated section), and each pass after them is written out
// after it: the section's head, then the ending that pass plays, as the
// tune plays it.
//
// A section runs from a repeat start (or the music's start, or the repeat
// end of the section before) to the bar line that closes its last ending;
// its head is the music before its first ending. A section whose endings
// are each of one pass, the first or the second, stays as written, and so
// does one longer than any tune's (its head or an ending of more than a few
// thousand notes), which would not be written out again whole.

#include "interchange/abc_music_line.h"

#include <cstdint>
#include <vector>

class AbcRepeatPasses {
public:
    // The music line of a voice, given in order with the lines before it:
    // its endings as the score plays them, and the passes it comes to
    // written out where the tune plays them.
    AbcMusicLine Line(AbcMusicLine line);
    // A new voice or tune: no section is open.
    void Reset();

private:
    // An event kept to be written again, with the slur it closes counted
    // back within what was kept with it (0: none) and its tuplet numbered
    // over everything kept (0: none).
    struct Kept {
        AbcNoteEvent event;
        int slurBack = 0;
        int tuplet = 0;
    };
    struct Ending {
        std::uint16_t passes = 0;
        std::vector<Kept> music;
        bool closed = false;
    };

    void NewSection();
    void Bar(AbcNoteEvent& e, std::vector<Kept>& after);
    void RepeatEnd(AbcNoteEvent& e, std::vector<Kept>& after);
    void OpenEnding(AbcNoteEvent& e, std::vector<Kept>& after);
    // Each pass after those written that an ending kept so far plays.
    void WriteOutPasses(std::vector<Kept>& after);
    // The music kept, written again: no ending opens in it, no repeat, and
    // with passEnd its last bar line closes a pass.
    static void WriteAgain(const std::vector<Kept>& music, bool passEnd, std::vector<Kept>& after);
    bool FirstTwoPlaced() const { return (placed_ & 0b110) == 0b110; }

    std::vector<Kept> head_;
    bool inHead_ = true;
    std::vector<Ending> endings_;
    int recording_ = -1;          // the ending whose music is being kept
    std::uint16_t placed_ = 0;    // the passes the score's repeat plays
    int written_ = 0;             // the last pass the score plays so far
    int repeatEnds_ = 0;
    bool writingOut_ = false;     // an ending of the section needs a third pass
    // The section's head or an ending is longer than any tune's: it stays
    // as written.
    bool tooLong_ = false;
    int tuplets_ = 0;             // tuplets kept so far
};
