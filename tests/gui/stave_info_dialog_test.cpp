/*
 * Checks the texts the stave information dialog shows for one stave of a score. Each test builds a
 * small score by hand, lets FillStaveInfo write the dialog's labels and reads them back by object
 * name. A dialog is filled several times in the first two tests, so each fill must also replace or
 * clear what the last one left. MakeScore has to run before AddNote, which writes into staves that
 * already exist.
 */
#include "dialogs/stave_info_dialog.h"

#include "model/program_settings.h"
#include "model/score.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cstdio>
#include <string>

namespace {

class StaveInfoTest : public testing::Test {
protected:
    // Staves 1..3: 1 and 2 a system, 3 alone; each from x 100 to 299.
    void MakeScore()
    {
        // Staves are numbered from 1. With 100 to 299 as its span, a stave is long enough to give
        // a density.
        for (int n = 1; n <= 3; ++n) {
            TStave& s = AllocateStave(score, n);
            s.pagen = 1;
            s.lines = 5;
            s.minx = 100;
            s.maxx = 299;
            s.sy = 100 * n;
        }
        // The limit for valid stave numbers: with 3 here, 0 and 4 count as outside the score.
        score.NStaves = 3;
        // Joins stave 1 to stave 2, which makes them one system and leaves stave 3 alone.
        score.Stave(1).join = 1;
        score.Stave(1).sname = "Flute";
        score.Stave(1).midiU = score.Stave(1).midiD = 74;
        score.Stave(1).uvol = 1;
        score.Stave(1).xpose = -2;
        score.Stave(1).showbn = 1;
        score.Stave(2).midiU = 41;
        score.Stave(2).midiD = 42;
    }

    // Objects count from 1 like staves, so nobj is raised before it is used as the index and the
    // first note lands in objects[1].
    void AddNote(int stave, int x)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = otNote;
        o.x = std::int16_t(x);
        o.y = s.sy;
        o.note.d = 3;
    }

    static std::string Text(const TStaveInfo& info, const char* name) { return info.label(name)->text().toStdString(); }

    Score score;
};

} // namespace

TEST_F(StaveInfoTest, FactsOfAStaveAndOfStavesOutsideTheScore)
{
    MakeScore();
    AddNote(1, 150);
    AddNote(1, 200);
    AddNote(2, 250);
    AddNote(3, 150);
    TStaveInfo info(0);

    info.FillStaveInfo(score, ScoreWindow::DefaultPageImageWidth, 1);
    EXPECT_EQ(Text(info, "anum"), "1");
    EXPECT_EQ(Text(info, "aname"), "Flute");
    // Equal instruments give one name.
    EXPECT_EQ(Text(info, "labinstruments"), "74 Flute");
    EXPECT_EQ(Text(info, "auniformvolume"), "Yes");
    EXPECT_EQ(Text(info, "axposedist"), "-2");
    EXPECT_EQ(Text(info, "barnums"), "Yes");
    EXPECT_EQ(Text(info, "aobjectcount"), "2");

    info.FillStaveInfo(score, ScoreWindow::DefaultPageImageWidth, 2);
    EXPECT_EQ(Text(info, "labinstruments"), "41 Violin, 42 Viola");
    EXPECT_EQ(Text(info, "auniformvolume"), "No");
    EXPECT_EQ(Text(info, "barnums"), "No");

    // Outside 1..NStaves only the number.
    for (int n : {0, 4}) {
        // The dialog still holds the texts of stave 2 here, so empty labels prove that they were
        // cleared.
        info.FillStaveInfo(score, ScoreWindow::DefaultPageImageWidth, n);
        EXPECT_EQ(Text(info, "anum"), std::to_string(n));
        for (const char* name : {"aname", "labinstruments", "auniformvolume", "axposedist", "barnums",
                                 "aobjectcount", "adensity"})
            EXPECT_EQ(Text(info, name), "") << name;
    }
}

// The share of the stave's length its music fills: plain for a stave alone
// in its system, else beside the system's; nothing for a stave too short.
TEST_F(StaveInfoTest, DensityAloneAndInASystem)
{
    MakeScore();
    AddNote(1, 150);
    AddNote(2, 250);
    AddNote(3, 150);
    TStaveInfo info(0);

    info.FillStaveInfo(score, ScoreWindow::DefaultPageImageWidth, 3);
    const std::string alone = Text(info, "adensity");
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(alone.back(), '%');
    EXPECT_EQ(alone.find(':'), std::string::npos);
    // stoi stops at the percent sign and gives the bare number.
    const int share = std::stoi(alone);
    EXPECT_GT(share, 0);
    EXPECT_LT(share, 100);

    // Stave 1 holds one note as stave 3 does; its system holds two.
    info.FillStaveInfo(score, ScoreWindow::DefaultPageImageWidth, 1);
    int own = 0;
    int system = 0;
    ASSERT_EQ(std::sscanf(Text(info, "adensity").c_str(), "Stave: %d%%, System: %d%%", &own, &system), 2)
        << Text(info, "adensity");
    EXPECT_EQ(own, share);
    // Both percentages are whole numbers, so doubling can miss by one: 12.4 would show as 12, its
    // double 24.8 as 25.
    EXPECT_NEAR(system, 2 * share, 1);

    // Leaves the stave a length of 1, too short for a share.
    score.Stave(3).maxx = score.Stave(3).minx + 1;
    info.FillStaveInfo(score, ScoreWindow::DefaultPageImageWidth, 3);
    EXPECT_EQ(Text(info, "adensity"), "");
}

TEST_F(StaveInfoTest, WordsFollowTheTerminology)
{
    struct Case {
        int terminology;
        const char* caption;
        const char* number;
        const char* bars;
        const char* density;
    };
    const Case cases[] = {
        {0, "Stave information", "Stave number:", "See bar numbers?", "Stave: "},
        {1, "Staff information", "Staff number:", "See measure numbers?", "Staff: "},
    };
    for (const Case& c : cases) {
        // The score outlives each round, so it is emptied before it is built again.
        ResetScore(score);
        MakeScore();
        TStaveInfo info(std::uint8_t(c.terminology));
        // Stave 1 is in a system, so its density starts with the word under test; a stave alone
        // shows just a percentage.
        info.FillStaveInfo(score, ScoreWindow::DefaultPageImageWidth, 1);
        EXPECT_EQ(info.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(Text(info, "labstavenum"), c.number);
        EXPECT_EQ(Text(info, "labbarnums"), c.bars);
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(Text(info, "adensity").rfind(c.density, 0), 0u) << Text(info, "adensity");
    }
}
