/*
 * Runs the style checks on small scores built for each case, first the functions that return
 * staves and then the written report. Table rows hold a build step and the expected staves; the
 * loop clears the score, builds, takes an image, runs the check, and compares both the result and
 * the image, so a check that alters the score fails. The report tests send a request through Write
 * into a recorded report and find its text by position or by distance from a heading.
 */
#include "playback/style_advisor.h"

#include "layout/windowed_notes_fixture.h"
#include "model/program_settings.h"
#include "model/rich_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class StyleAdvisorTest : public WindowedNotesTest {
protected:
    // Single-stave systems (or systems of the sizes given), staves from 20
    // to 500, 100 apart, each with a treble clef and named alike.
    void Systems(const std::vector<int>& sizes)
    {
        // Sizes count the staves of each system, so {2, 2} puts staves 1 and 2 in the first and 3
        // and 4 in the second. The left end at 20 is what the bar line positions below are
        // measured from.
        MakeSystemStaves(sizes, 20, 500);
        for (int n = 1; n <= score.NStaves; ++n) {
            score.Stave(n).sy = 100 * n;
            // The change check matches staves of successive systems by name, so equal names let
            // one-stave systems continue each other; the change case with two parts renames its
            // staves.
            Name(n, "Part");
        }
    }
    void FinalBar(int stave, int x) { score.Stave(stave).objects[AddBar(stave, x)].barline.btyp = blFinal; }
    std::vector<int> Members(const BitList& bits)
    {
        std::vector<int> members;
        for (std::size_t i = 1; i < bits.size(); ++i)
            if (bits.test(i))
                members.push_back(int(i));
        return members;
    }
    std::vector<int> Pairs(const std::vector<SignChange>& changes)
    {
        // Flattens each change into two numbers, previous stave first: {1, 3, 2, 4} means 1 to 3
        // and 2 to 4.
        std::vector<int> staves;
        for (const SignChange& c : changes) {
            staves.push_back(c.previous);
            staves.push_back(c.stave);
        }
        return staves;
    }
};

TEST_F(StyleAdvisorTest, EachBarlineCheckFindsItsStavesAndOnlyThose)
{
    struct Case {
        const char* what;
        std::function<void()> build;
        std::function<BitList()> check;
        std::vector<int> found;
    };
    // Only wraps the check: score.NStaves is read when the loop calls it, after build, since the
    // staves of the case do not exist while the table is being filled.
    const auto all = [this](auto check) { return [this, check] { return check(score, 1, score.NStaves); }; };
    const auto emptyBars = [this](Score& score, int first, int last) { return StavesWithEmptyBars(score, session, first, last); };
    const std::vector<Case> cases = {
        {"a bar line on the stave's left end opens it",
         [this] {
             Systems({1});
             AddBar(1, 20);
             AddClef(1, 30, ckTreble);
         },
         all(StavesWithBarlineAtStart), {1}},
        {"4 units in is still the start",
         [this] {
             Systems({1});
             // The stave begins at 20, so this is an offset of 24 - 20 = 4; the next row's 25
             // gives 5 and falls outside.
             AddBar(1, 24);
         },
         all(StavesWithBarlineAtStart), {1}},
        {"5 units in is not",
         [this] {
             Systems({1});
             AddBar(1, 25);
         },
         all(StavesWithBarlineAtStart), {}},
        {"a clef before the bar line",
         [this] {
             Systems({1});
             AddClef(1, 20, ckTreble);
             // The bar line is only 2 units in, within the limit, so it is the clef before it that
             // keeps the stave out of the result.
             AddBar(1, 22);
         },
         all(StavesWithBarlineAtStart), {}},
        {"a final bar line in the first of two systems",
         [this] {
             Systems({1, 1});
             FinalBar(1, 480);
             FinalBar(2, 480);
         },
         all(StavesWithEarlyFinalBarline), {1}},
        {"a final bar line in the last system only",
         [this] {
             Systems({2, 2});
             FinalBar(3, 480);
         },
         all(StavesWithEarlyFinalBarline), {}},
        {"two bar lines with nothing between",
         [this] {
             Systems({1});
             AddNote(1, 60, 0);
             AddBar(1, 100);
             AddBar(1, 200);
         },
         all(emptyBars), {1}},
        {"bars filled by a note, a rest and a multi-bar rest",
         [this] {
             Systems({1});
             AddNote(1, 60, 0);
             AddBar(1, 100);
             AddRest(1, 150);
             AddBar(1, 200);
             Append(1, otSymbolRow, 250).sy = 137;
             // Nothing follows this bar line up to the stave's end at 500, and the row expects no
             // finding: the stretch after the last bar line is not counted as an empty bar.
             AddBar(1, 300);
         },
         all(emptyBars), {}},
        {"a lower stave divided by its system's bar lines",
         [this] {
             Systems({2});
             AddNote(1, 60, 0);
             AddBar(1, 100);
             AddNote(1, 150, 0);
             AddBar(1, 200);
             // Stave 2 has no bar lines of its own. Those of stave 1 at 100 and 200 divide it, and
             // its only note lies before 100, which leaves the bar from 100 to 200 empty.
             AddNote(2, 60, 0);
         },
         all(emptyBars), {2}},
        {"a bracket on a lone stave",
         [this] {
             Systems({1, 1});
             score.Stave(2).bracket = 1;
         },
         all(SingleBracketStaves), {2}},
        {"a bracket over two staves",
         [this] {
             Systems({2});
             score.Stave(1).bracket = 1;
             score.Stave(1).brackdown = 1;
             score.Stave(2).bracket = 1;
         },
         all(SingleBracketStaves), {}},
    };
    for (const Case& c : cases) {
        FreshScore();
        c.build();
        const ScoreImage before = TakeScoreImage(score);
        EXPECT_EQ(Members(c.check()), c.found) << c.what;
        EXPECT_EQ(TakeScoreImage(score), before) << c.what << ": the check changed the score";
    }
}

TEST_F(StyleAdvisorTest, ChangesBetweenSystemsWithoutAWarningAreFoundPerStave)
{
    struct Case {
        const char* what;
        SignKind kind;
        std::function<void()> build;
        std::vector<int> pairs;   // previous, stave ...
    };
    const std::vector<Case> cases = {
        {"treble then bass", SignKind::Clef,
         [this] {
             Systems({1, 1, 1});
             AddClef(1, 30, ckTreble);
             AddClef(2, 30, ckBass);
             // Stave 3 repeats the bass clef, so the step from 2 to 3 is no change and only 1 to 2
             // is reported.
             AddClef(3, 30, ckBass);
         },
         {1, 2}},
        {"a courtesy clef at the end announces it", SignKind::Clef,
         [this] {
             Systems({1, 1});
             AddClef(1, 30, ckTreble);
             AddClef(1, 470, ckBass);
             AddClef(2, 30, ckBass);
         },
         {}},
        {"G major, then D major", SignKind::Key,
         [this] {
             Systems({2, 2});
             for (int n = 1; n <= 4; ++n) {
                 AddClef(n, 30, ckTreble);
                 AddKey(n, 50, n <= 2 ? 1 : 2);
                 AddNote(n, 120, 0);
                 // Naming odd staves Upper and even ones Lower pairs 1 with 3 and 2 with 4; the
                 // neighbours 2 and 3 are different parts.
                 Name(n, n % 2 ? "Upper" : "Lower");
             }
         },
         {1, 3, 2, 4}},
        {"4/4, then 3/4", SignKind::Time,
         [this] {
             Systems({1, 1});
             AddTime(1, 70, 4, 4);
             AddNote(1, 120, 0);
             AddTime(2, 70, 3, 4);
             AddNote(2, 120, 0);
         },
         {1, 2}},
        {"a system that does not restate the time", SignKind::Time,
         [this] {
             Systems({1, 1});
             AddTime(1, 70, 4, 4);
             AddNote(1, 120, 0);
             // Stave 2 has music but no time signature, so 4/4 simply carries on and there is
             // nothing to announce.
             AddNote(2, 120, 0);
         },
         {}},
        {"a part no earlier system carries", SignKind::Clef,
         [this] {
             Systems({1, 1});
             AddClef(1, 30, ckTreble);
             AddClef(2, 30, ckBass);
             // Without this line the clefs would make the same treble to bass change as in the
             // first row; under another name, stave 2 has no earlier stave to be compared with.
             Name(2, "Other");
         },
         {}},
    };
    for (const Case& c : cases) {
        FreshScore();
        c.build();
        const ScoreImage before = TakeScoreImage(score);
        EXPECT_EQ(Pairs(CheckUnannouncedChanges(score, session, c.kind, 1, score.NStaves)), c.pairs) << c.what;
        EXPECT_EQ(TakeScoreImage(score), before) << c.what << ": the check changed the score";
    }
}

class StyleReportTest : public StyleAdvisorTest {
protected:
    // topics is a mask with bit 1 << topic set for each section wanted. The lines are returned as
    // a copy, so a result stays valid when a later call writes report_ again.
    std::vector<std::string> Write(std::int32_t topics, int options)
    {
        StyleReportRequest request;
        request.first = 1;
        request.last = score.NStaves;
        request.topics = topics;
        request.options = options;
        request.fileName = "/music/tune.scv";
        request.produced = "Mon 14 Dec 2026 00:10:00";
        request.version = "6.0.0.1";
        WriteStyleReportText(score, session, report_, request);
        return report_.lines();
    }
    RecordedRichReport report_;
};

TEST_F(StyleReportTest, TheBarTopicAloneGivesTheTitleAndANilReportInTheUsersWording)
{
    Systems({1});
    // The three title lines take indexes 0 to 2, the blank is 3, the heading 4 and the nil report
    // 5; the paragraphs checked below use the same indexes.
    const std::vector<std::string> title = {"Style checking for /music/tune.scv", "Produced on Mon 14 Dec 2026 00:10:00",
                                            "by Scorvane 6 version 6.0.0.1"};
    std::vector<std::string> expected = title;
    for (const char* line : {"", "BAR", "No problems to report."})
        expected.push_back(line);
    EXPECT_EQ(Write(1 << stBarLength, soNilReports), expected);
    EXPECT_EQ(report_.caption(), title[0]);
    const auto& p = report_.paragraphs();
    EXPECT_EQ(p[0].font, (RichFont{"Arial", 15, 0, rsBold}));
    EXPECT_EQ(p[0].alignment, raCentre);
    EXPECT_EQ(p[2].font, (RichFont{"Arial", 10, 0, rsItalic}));
    EXPECT_EQ(p[4].font, (RichFont{"Arial", 12, RGBOf(0, 0, 255), rsBold}));
    EXPECT_EQ(p[4].alignment, raLeft);
    EXPECT_EQ(p[4].firstIndent, 0);
    EXPECT_EQ(p[5].font, (RichFont{"Georgia", 12, 0, rsItalic}));
    EXPECT_EQ(p[5].firstIndent, 20);

    session.Window().ownOptions.Terminology = 1;
    EXPECT_EQ(Write(1 << stBarLength, soNilReports)[4], "MEASURE");
    // Without soNilReports a topic with no findings drops out along with its heading, which leaves
    // the title alone. The equality also shows that a new report replaces the previous one.
    EXPECT_EQ(Write(1 << stBarLength, 0), title);
}

TEST_F(StyleReportTest, TheBarTopicListsTheBarsTheBarLengthCheckFinds)
{
    // 4/4: four crotchets, then three, then four.
    Systems({1});
    AddTime(1, 40, 4, 4);
    // x moves on before each object is placed: notes at 80 to 140 and a bar line at 160, notes at
    // 180 to 220 and a bar line at 240, then notes at 260 to 320 and a bar line at 340.
    int x = 60;
    for (int notes : {4, 3, 4}) {
        for (int n = 0; n < notes; ++n)
            AddNote(1, x += 20, 0, durCrotchet);
        AddBar(1, x += 20);
    }
    const std::vector<std::string> lines = Write(1 << stBarLength, soAdvisoryText);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[4], "BAR");
    EXPECT_EQ(lines[6], "Warning: the notes and rests of these bars do not add up to their time signatures: "
                        "Stave 1 bar 2 (page 1): Mismatch in bar length: 4 crotchets expected, 3 crotchets found.");
    EXPECT_EQ(lines[8], "Check bar lengths marks each of them on its page.");
}

TEST_F(StyleReportTest, FindingsAreWarnedWithTheirAdviceWhenAsked)
{
    // Two one-stave systems: a bar line at the start of the first, a final
    // bar line in it, and a bass clef starting the second unannounced.
    Systems({1, 1});
    AddBar(1, 20);
    AddClef(1, 30, ckTreble);
    AddNote(1, 100, 0);
    FinalBar(1, 480);
    AddClef(2, 30, ckBass);
    AddNote(2, 100, 0);
    const std::int32_t topics = (1 << stBarlines) | (1 << stSignatures);

    const std::vector<std::string> lines = Write(topics, soAdvisoryText);
    // Gives a signed index, -1 when the heading is absent, so an ASSERT_GE has to pass before the
    // index serves as the base for an offset.
    const auto at = [&](const std::string& heading) {
        const auto it = std::find(lines.begin(), lines.end(), heading);
        return it == lines.end() ? -1 : int(it - lines.begin());
    };
    ASSERT_GE(at("Barlines before clef"), 0);
    // A finding stands two lines below its heading, and its advice four below.
    EXPECT_EQ(lines[std::size_t(at("Barlines before clef") + 2)],
              "Error. The following staves have barlines at the extreme left hand side: staves 1.");
    EXPECT_EQ(lines[std::size_t(at("Barlines before clef") + 4)].rfind("Barlines are incorrect", 0), 0u);
    const int premature = at("Premature end barline");
    ASSERT_GE(premature, 0);
    EXPECT_EQ(lines[std::size_t(premature + 2)],
              "Warning: The following staves have a thin-thick double barline: stave(s) 1.");
    EXPECT_NE(lines[std::size_t(premature + 4)].find("for placing it where"), std::string::npos);
    EXPECT_EQ(report_.paragraphs()[std::size_t(premature + 4)].font, (RichFont{"Times new roman", 10, 0, rsItalic}));
    EXPECT_EQ(report_.paragraphs()[std::size_t(premature + 4)].firstIndent, 50);
    EXPECT_EQ(report_.paragraphs()[std::size_t(premature + 4)].rightIndent, 25);
    const int clef = at("Change of clef");
    ASSERT_GE(clef, 0);
    EXPECT_EQ(lines[std::size_t(clef + 2)], "Warning: there is a change of Clef between these stave(s) and the next "
                                            "without a warning Clef on the previous stave: staves 1 and 2\r");
    EXPECT_EQ(lines[std::size_t(clef + 4)], "When the clef changes between one stave and the next occurrence then it is "
                                            "normal to put a small clef at the end of the stave to help the reader.");
    // Without nil reports the checks that found nothing are left out.
    EXPECT_EQ(at("Single bracket stave"), -1);
    EXPECT_EQ(at("Change of key signature"), -1);

    // Without advisory text, the warnings stand alone.
    const std::vector<std::string> bare = Write(topics, 0);
    EXPECT_EQ(std::count_if(bare.begin(), bare.end(),
                            [](const std::string& l) { return l.rfind("Barlines are incorrect", 0) == 0; }),
              0);
    // Three findings had advice, and each is two lines shorter without it: 3 * 2 = 6 lines fewer.
    EXPECT_EQ(bare.size(), lines.size() - 3 * 2);
}

} // namespace
