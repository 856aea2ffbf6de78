/*
 * Checks the figures and texts that describe a score: its origin, font usage, object, stave and
 * system counts, and the names of spacings and pulses. Most tests build a small score, have it
 * counted and compare the result with totals worked out by hand. The last one goes the other way
 * and changes a font, watching through the recorded window whether the score is marked modified
 * and repainted.
 */
#include "playback/score_information.h"

#include "model/score_fixture.h"
#include "model/score_window.h"
#include "model/object_kinds.h"
#include "model/stave_bytes.h"
#include "model/text_objects.h"

namespace {

class ScoreInformationTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // Stave 0 holds the header text that one test adds, and it has to exist before anything
        // can be appended to it.
        AllocateStave(score, 0);
        score.FontTable[0] = TFont{"Arial", 9, 0, 1};
        score.FontTable[1] = TFont{"Times New Roman", 12, fsBold | fsItalic, 1};
        // Charset 204 is the Windows Cyrillic one, which the font list names after the style.
        score.FontTable[2] = TFont{"Courier New", 10, 0, 204};
    }
    // Appends a text object and writes its font slot straight into the object's bytes. The slot is
    // stored in one byte, so it must lie in 0 to 255.
    TScoreObject& TextIn(int stave, int font, TObjectType type = otPageText)
    {
        TScoreObject& o = Append(stave, type, 100);
        SetTextOf(o, "text");
        *TextBytesOf(o).font = std::uint8_t(font);
        return o;
    }

    // Attached to the fixture's session, so edits made through that session show up in its
    // modified flag and repaint list.
    RepaintRecorder window_{session};
};

TEST_F(ScoreInformationTest, AScoreNeverReadFromAFileHasNoOrigin)
{
    const FileOriginTexts fresh = FileOrigin(TScoreSettings{});
    EXPECT_EQ(fresh.creator, "Creator not known");
    EXPECT_EQ(fresh.programVersion, "Program version: ");
    EXPECT_EQ(fresh.fileVersion, "File version not known");
    EXPECT_EQ(fresh.dateStamp, "Date stamp: none");

    // With the fields filled in, the same four lines carry values. Only the program version keeps
    // an identical label in both states.
    TScoreSettings read;
    read.maker = "Scorvane";
    read.progver = "6.0.1";
    read.fileversion = 601;
    read.datestamp = "13/12/2026";
    const FileOriginTexts origin = FileOrigin(read);
    EXPECT_EQ(origin.creator, "Creator : Scorvane");
    EXPECT_EQ(origin.programVersion, "Program version: 6.0.1");
    EXPECT_EQ(origin.fileVersion, "File version : 601");
    EXPECT_EQ(origin.dateStamp, "Date stamp : 13/12/2026");
}

TEST_F(ScoreInformationTest, FontListShowsSlotsZeroAndOneAndEveryUsedSlotWithItsTexts)
{
    MakeStaves(2);
    TextIn(0, 2, otHeadertext);
    TextIn(1, 2);
    TextIn(2, 2, otFulltext);
    TScoreObject& piece = TextIn(2, 7);   // a continuation piece counts for nothing
    piece.piece.tatt = ContinuationFlag;
    const FontUsage usage = CountFontUsage(score);
    // Slots 0 and 1 count as used even with no text, and slot 2 makes three. Slot 7 is named only
    // by the continuation piece, so it adds nothing and gets no line.
    EXPECT_EQ(usage.UsedCount(), 3);
    // One text each from staves 0, 1 and 2, so header text is included.
    EXPECT_EQ(usage.counts[2], 3);
    EXPECT_EQ(FontUsageLines(score, usage), (std::vector<std::string>{
                                          "Font   0: Arial, size 9, Normal.     Usage count =   0  (Bar number font)",
                                          "Font   1: Times New Roman, size 12, Bold, Italic.     Usage count =   0",
                                          "Font   2: Courier New, size 10, Normal (Cyrillic). Usage count =   3",
                                      }));
    // The third argument leaves out the remarks in brackets, both the charset and the bar number
    // note.
    EXPECT_EQ(FontUsageLines(score, usage, true).back(), "Font   2: Courier New, size 10, Normal.     Usage count =   3");
    EXPECT_EQ(FontUsageLines(score, usage, true).front(), "Font   0: Arial, size 9, Normal.     Usage count =   0");
}

TEST_F(ScoreInformationTest, CountsOfAFullStave)
{
    MakeStaves(1);
    for (int i = 0; i < 250; ++i)
        Append(1, otNote, 10 + i);
    const ScoreFigures f = CountScoreFigures(score);
    EXPECT_EQ(f.totalObjects, 250);
    EXPECT_EQ(f.mostObjects, 250);
    EXPECT_EQ(f.mostObjectsStave, 1);
    EXPECT_EQ(f.headerFooterObjects, 0);
    // The estimate depends on objects, used font slots and staves together, so a change in which
    // slots count as used can move this figure too.
    EXPECT_EQ(EstimatedFileKb(f.totalObjects, CountFontUsage(score).UsedCount(), f.staves), 21);
}

TEST_F(ScoreInformationTest, SystemsAndPagesWithTheMostStaves)
{
    struct Case {
        std::vector<int> systems;   // staves a system
        std::vector<int> pages;     // page of each system
        int perSystem, systemCount, mostStaves, mostStavesPage, mostSystems, mostSystemsPage;
    };
    // In the second case page 1 holds 2 + 3 = 5 staves and page 2 holds 1 + 2 = 3. Both have two
    // systems, so the earlier page is reported for systems. The last case uses page 300, a number
    // that would not fit in a byte.
    const Case cases[] = {
        {{5}, {1}, 5, 1, 5, 1, 1, 1},
        {{2, 3, 1, 2}, {1, 1, 2, 2}, 3, 4, 5, 1, 2, 1},
        {{2, 2, 2}, {1, 2, 2}, 2, 3, 4, 2, 2, 2},
        {{1, 2}, {1, 2}, 2, 2, 2, 2, 1, 1},        // tie of systems: the earlier page
        {{1, 3}, {1, 300}, 3, 2, 3, 300, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.systems));
        FreshScore();
        // SetUp allocated stave 0 for the first score only, so each fresh score needs its own.
        AllocateStave(score, 0);
        MakeSystemStaves(c.systems, 20, 700);
        int n = 1;
        // n runs on across the systems, because staves are numbered through the whole score: with
        // sizes 2 and 3, the second system is staves 3 to 5.
        for (std::size_t k = 0; k < c.systems.size(); ++k)
            for (int j = 0; j < c.systems[k]; ++j)
                score.Stave(n++).pagen = std::uint16_t(c.pages[k]);
        const ScoreFigures f = CountScoreFigures(score);
        EXPECT_EQ(f.mostStavesPerSystem, c.perSystem);
        EXPECT_EQ(f.systems, c.systemCount);
        EXPECT_EQ(f.mostStavesOnPage, c.mostStaves);
        EXPECT_EQ(f.mostStavesPage, c.mostStavesPage);
        EXPECT_EQ(f.mostSystemsOnPage, c.mostSystems);
        EXPECT_EQ(f.mostSystemsPage, c.mostSystemsPage);
    }
}

TEST_F(ScoreInformationTest, PagesWithMoreThan255StavesAreCountedInFull)
{
    MakeStaves(300);
    // Moves only the last stave, leaving 299 on page 1. A count kept in one byte would wrap to 43.
    score.Stave(300).pagen = 2;
    const ScoreFigures f = CountScoreFigures(score);
    EXPECT_EQ(f.mostStavesOnPage, 299);
    EXPECT_EQ(f.mostStavesPage, 1);
}

// A line gives a number only when it starts with Font, has digits directly followed by a colon,
// and the value fits a slot, 255 at most. Anything else gives -1, so the other lines of the
// information list are not taken for fonts.
TEST_F(ScoreInformationTest, FontNumberOfALine)
{
    const struct {
        const char* line;
        int number;
    } lines[] = {
        {"Font   3: Arial, size 9, Normal.", 3},
        {"Font 255: x", 255},
        {"Font 256: x", -1},
        {"Font: x", -1},
        {"Creator : someone", -1},
        {"Font   3 Arial", -1},
        {"", -1},
    };
    for (const auto& c : lines)
        EXPECT_EQ(FontNumberOfLine(c.line), c.number) << c.line;

}

// The second argument of PulseName chooses British names with 0 and American ones with 1. Numbers
// outside the tables give an empty text.
TEST_F(ScoreInformationTest, SpacingAndPulseNames)
{
    EXPECT_EQ(SpacingName(1), "Very close");
    EXPECT_EQ(SpacingName(5), "Very wide");
    EXPECT_EQ(SpacingName(0), "");
    EXPECT_EQ(PulseName(4, 0), "Crotchet");
    EXPECT_EQ(PulseName(8, 0), "Hemidemisemiquaver");
    EXPECT_EQ(PulseName(1, 1), "Double whole note");
    EXPECT_EQ(PulseName(9, 1), "");
}

TEST_F(ScoreInformationTest, OnlyAChangedFontMarksTheScoreModified)
{
    MakeStaves(1);
    // Setting the font a slot already has must come first, while the window is still unmodified;
    // after the real change below, the flag could no longer show that nothing happened.
    EXPECT_FALSE(RedefineScoreFont(score, session, 1, score.FontTable[1]));
    EXPECT_FALSE(window_.Modified());
    EXPECT_TRUE(window_.repaints.empty());

    const TFont larger{"Times New Roman", 14, fsBold, 1};
    EXPECT_TRUE(RedefineScoreFont(score, session, 1, larger));
    EXPECT_EQ(score.FontTable[1].size, 14);
    EXPECT_EQ(score.FontTable[1].style, fsBold);
    EXPECT_TRUE(window_.Modified());
    // One repaint of the whole page is expected, though both size and style changed.
    EXPECT_EQ(window_.repaints, std::vector<EditDamage>{EditDamage::Page()});
}

} // namespace
