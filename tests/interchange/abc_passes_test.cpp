#include "interchange/abc_passes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The notes and bar lines of the lines as the score takes them, written
// as ABC writes them ("|: C D ||1 E F :|2 G A ||": a bar line opening an
// ending is read as a double bar).
std::string AsTheScoreHasIt(const std::vector<std::string>& lines)
{
    static const char* const bars[] = {" |", " ||", " |:", " :|", " ::", " |]", "", "", ""};
    AbcHeaderState state;
    AbcRepeatPasses passes;
    std::string text;
    for (const std::string& written : lines) {
        const AbcMusicLine line = passes.Line(ParseAbcMusicLine(state, written, {}));
        for (std::size_t k = 0; k < line.events.size(); ++k) {
            const AbcNoteEvent& e = line.events[k];
            if (k > 0)
                text += std::string(" ") + (e.octave > 4 ? char(e.letter + 'a' - 'A') : e.letter);
            text += bars[e.barType];
            if (e.ending != 0)
                text += std::to_string(e.ending);
        }
        text += " /";
    }
    return text;
}

// The score's repeat plays the first two passes; each pass after them is
// written out, the section's head and the ending that pass plays.
TEST(AbcRepeatPasses, PassesBeyondTheSecondAreWrittenOutAfterTheRepeat)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* played;
    } cases[] = {
        {"the first ending for two passes", {"|:C D|[1,2 E F:|[3 G A||c|]"},
         " |: C D | E F :| C D | G A || c |] /"},
        {"the first ending for three passes", {"|:C D|1-3 E F:|4 G A||"},
         " |: C D | E F :| C D | E F || C D | G A || /"},
        {"the second ending for two passes", {"|:C D|[1 E F:|[2,3 G A:|c|]"},
         " |: C D ||1 E F :|2 G A || C D | G A || c |] /"},
        {"endings for the odd and the even passes", {"|:C D|[1,3 E F:|[2,4 G A:|c|]"},
         " |: C D ||1 E F :|2 G A || C D | E F || C D | G A || c |] /"},
        {"three endings", {"|:C D|[1 E F:|[2 G A:|[3 B c||"},
         " |: C D ||1 E F :|2 G A || C D | B c || /"},
        {"the passes over a line's end", {"|:C D|[1,2 E F:|", "[3 G A|]"},
         " |: C D | E F :| / | C D | G A |] /"},
        {"a section with a plain repeat before it", {"A B:|C D|[1,2 E F:|[3 G A|]"},
         " A B :| C D | E F :| C D | G A |] /"},
        {"two endings stay as written", {"|:C D|[1 E F:|[2 G A||c|]"}, " |: C D ||1 E F :|2 G A || c |] /"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsTheScoreHasIt(c.lines), c.played) << c.name;
}

// A section longer than any tune's is not written out again: it stays as
// written.
TEST(AbcRepeatPasses, ASectionLongerThanAnyTunesStaysAsWritten)
{
    AbcHeaderState state;
    AbcRepeatPasses passes;
    const AbcMusicLine line = passes.Line(ParseAbcMusicLine(state, "|:" + std::string(5000, 'C') + "|[1,2 D:|[3 E|]", {}));
    EXPECT_EQ(line.Count(), 5002);
    EXPECT_EQ(line.events[5000].ending, 1);
    EXPECT_EQ(line.events[5001].ending, 3);
}

// What the written-out passes repeat keeps its slurs and tuplets, each copy
// a tuplet of its own.
TEST(AbcRepeatPasses, CopiesKeepTheirSlursAndTuplets)
{
    AbcHeaderState state;
    AbcRepeatPasses passes;
    const AbcMusicLine line = passes.Line(ParseAbcMusicLine(state, "|:(3CDE (FG)|[1,2 A:|[3 B|]", {}));
    // |: C D E F G | A :| C D E F G | B
    ASSERT_EQ(line.Count(), 12);
    std::vector<int> groups, slurs;
    for (int k = 1; k <= line.Count(); ++k) {
        groups.push_back(line.events[std::size_t(k)].tupletGroup);
        slurs.push_back(line.events[std::size_t(k)].slurStart);
    }
    EXPECT_EQ(groups, (std::vector<int>{1, 1, 1, 0, 0, 0, 2, 2, 2, 0, 0, 0}));
    EXPECT_EQ(slurs, (std::vector<int>{0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 10, 0}));
}

} // namespace
