/*
 * Checks the questions asked about a score's systems: whether later systems match the first in
 * size and stave names, which object lies beyond a stave's ends, and how tall and how far apart
 * systems are on average. The tests build staves in the fixture's shared score, call one function
 * and compare its result and its output arguments. Table-driven tests call FreshScore before each
 * case, because staves and objects would otherwise carry over from the case before.
 */
#include "model/system_checks.h"

#include "model/notes_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SystemChecks : public NotesTest {
protected:
    // Names staves from 1 downwards in list order, so the list must not be longer than the number
    // of staves already made.
    void Names(const std::vector<const char*>& names)
    {
        int n = 1;
        for (const char* name : names)
            Name(n++, name);
    }
};

} // namespace

TEST_F(SystemChecks, SystemsAreComparedBySizeAndByStaveNames)
{
    struct Case {
        const char* what;
        std::vector<int> systems;
        std::vector<const char*> names;
        // First and last stave asked about. They need not fall on system borders: with systems of
        // 2, 2 and 3, the range 1 to 4 leaves out the larger one.
        int s, b;
        bool sameSize, sameNames;
    } const cases[] = {
        {"three systems of two", {2, 2, 2}, {"Violin", "Cello", "violin", "cello", "VIO LIN", "Cel\tlo"}, 1, 6, true,
         true},
        {"a name that differs", {2, 2, 2}, {"Violin", "Cello", "Violin", "Cello", "Viola", "Cello"}, 1, 6, true, false},
        {"names swapped within a system", {2, 2}, {"Violin", "Cello", "Cello", "Violin"}, 1, 4, true, false},
        {"a later system of three", {2, 2, 3}, {"A", "B", "A", "B", "A", "B", "C"}, 1, 7, false, false},
        {"the larger system lies beyond the last stave asked", {2, 2, 3}, {"A", "B", "A", "B", "A", "B", "C"}, 1, 4,
         true, true},
        {"asked from the lower stave of the first system", {2, 2}, {"A", "B", "A", "B"}, 2, 4, true, true},
        {"one system only", {3}, {"A", "B", "C"}, 1, 3, true, true},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeSystemStaves(c.systems, 20, 600);
        Names(c.names);
        // Size and names are separate answers: Viola in place of Violin breaks the names but
        // leaves the sizes equal. Names match despite differences in case, blanks and tabs, but
        // their order within the system counts.
        EXPECT_EQ(LaterSystemsMatchSize(score, c.s, c.b), c.sameSize) << c.what;
        EXPECT_EQ(LaterSystemsMatchNames(score, c.s, c.b), c.sameNames) << c.what;
    }

    FreshScore();
    MakeSystemStaves({1, 1, 1}, 20, 600);
    EXPECT_TRUE(SystemsHaveSize(score, 1, 3, 1));
    EXPECT_FALSE(SystemsHaveSize(score, 1, 3, 2));
    FreshScore();
    MakeSystemStaves({2, 1}, 20, 600);
    // Staves 1 and 2 share a system of two and stave 3 stands alone, so the range 2 to 3 fails on
    // its second stave.
    EXPECT_TRUE(SystemsHaveSize(score, 1, 2, 2));
    EXPECT_FALSE(SystemsHaveSize(score, 2, 3, 2));
    EXPECT_TRUE(SystemsHaveSize(score, 3, 2, 5)) << "an empty range";
}

// Only the objects of the music itself count, and a note may stand up to
// two pixels beyond the right end.
TEST_F(SystemChecks, FindObjectOffStaveReportsTheFirstOneAndItsSide)
{
    struct Case {
        const char* what;
        TObjectType type;
        int x;
        // The expected side. With ends at 20 and 600, x 20 and x 602 still pass, while 19 is off
        // to the left and 603 off to the right.
        int side;
    } const cases[] = {
        {"a note 2 right of the right end", otNote, 602, osNone},
        {"a note 3 right of the right end", otNote, 603, osRight},
        {"a bar line at the left end", otBarline, 20, osNone},
        {"a clef left of the left end", otClef, 19, osLeft},
        {"a key signature left of the left end", otKeysig, 5, osLeft},
        {"a time signature far right", otTimesig, 700, osRight},
        {"an accidental far right", otAccidental, 700, osRight},
        {"a text far right", otPageText, 700, osNone},
        {"a line left of the stave", otLine, 0, osNone},
        {"a symbol left of the stave", otSymbol, 0, osNone},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeSystemStaves({1, 1}, 20, 600);
        // One harmless note on each stave puts the object under test at index 2 of stave 2, so a
        // hit must report both numbers correctly.
        AddNote(1, 100, 0);
        AddNote(2, 100, 0);
        Append(2, c.type, c.x);
        // Starting at -1 shows that the call also writes its outputs when it finds nothing: 0, 0
        // and otNothing.
        int stave = -1, index = -1, type = -1;
        EXPECT_EQ(FindObjectOffStave(score, 1, 2, stave, index, type), c.side) << c.what;
        if (c.side == osNone) {
            EXPECT_EQ(stave, 0) << c.what;
            EXPECT_EQ(index, 0) << c.what;
            EXPECT_EQ(type, otNothing) << c.what;
        } else {
            EXPECT_EQ(stave, 2) << c.what;
            EXPECT_EQ(index, 2) << c.what;
            EXPECT_EQ(type, c.type) << c.what;
        }
    }

    // In stave then object order; staves outside the range are not looked at.
    FreshScore();
    MakeSystemStaves({1, 1, 1}, 20, 600);
    // Stave 1 holds a note off to the left, which the first call must skip because its range
    // starts at 2. On stave 2 the note at 700 comes before the one at 0, so the right side is
    // reported.
    Append(1, otNote, 10);
    Append(2, otNote, 100);
    Append(2, otNote, 700);
    Append(2, otNote, 0);
    Append(3, otNote, 0);
    int stave = 0, index = 0, type = 0;
    EXPECT_EQ(FindObjectOffStave(score, 2, 3, stave, index, type), osRight);
    EXPECT_EQ(stave, 2);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(FindObjectOffStave(score, 1, 3, stave, index, type), osLeft);
    EXPECT_EQ(stave, 1);
    EXPECT_EQ(index, 1);
}

TEST_F(SystemChecks, AverageSystemExtentsOverThePages)
{
    struct Case {
        const char* what;
        std::vector<int> pages;   // one per system of two staves
        int height, gap;
    } const cases[] = {
        // Tops 100, 251, 411 (mean 254), bottoms 221, 370, 531 (mean 374);
        // the gaps 30 and 41 have the mean 35.5, to the even 36.
        {"three systems on one page", {1, 1, 1}, 120, 36},
        {"the third on a page of its own", {1, 1, 2}, 120, 30},
        {"the first on a page of its own", {1, 2, 2}, 120, 41},
        {"each system on its own page", {1, 2, 3}, 120, 0},
    };
    // The heights are 121, 119 and 120. A gap runs from one system's bottom to the next one's top,
    // 221 to 251 and 370 to 411, and counts if both systems are on the same page.
    const int tops[] = {100, 251, 411};
    const int bottoms[] = {221, 370, 531};
    for (const Case& c : cases) {
        FreshScore();
        MakeSystemStaves({2, 2, 2}, 20, 600);
        for (int k = 0; k < 3; ++k) {
            // System k has the staves 2k+1 and 2k+2, so k = 1 means staves 3 and 4. Both get the
            // same page.
            for (int n = 2 * k + 1; n <= 2 * k + 2; ++n)
                score.Stave(n).pagen = std::uint16_t(c.pages[std::size_t(k)]);
            // The outer edges are the upper stave's miny and the lower stave's maxy. The inner
            // edges lie 40 inside them, so reading the wrong stave or edge would change the means.
            score.Stave(2 * k + 1).miny = tops[k];
            score.Stave(2 * k + 1).maxy = tops[k] + 40;
            score.Stave(2 * k + 2).miny = bottoms[k] - 40;
            score.Stave(2 * k + 2).maxy = bottoms[k];
        }
        int height = -1, gap = -1;
        EXPECT_EQ(AverageSystemExtents(score, height, gap), 3) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        EXPECT_EQ(gap, c.gap) << c.what;
    }

    // With no systems there is nothing to divide by: the count is 0 and both outputs are set to 0
    // instead of keeping their -1.
    FreshScore();
    int height = -1, gap = -1;
    EXPECT_EQ(AverageSystemExtents(score, height, gap), 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(gap, 0);
}
