#include "playback/find_text.h"

#include "model/score_fixture.h"
#include "model/object_kinds.h"
#include "model/text_objects.h"

namespace {

class FindTextTest : public ScoreTest {
protected:
    TScoreObject& Text(int stave, const char* text, TObjectType type = otPageText)
    {
        TScoreObject& o = Append(stave, type, 100);
        SetTextOf(o, text);
        return o;
    }

    // Stave 0: a header "Allegro". Stave 1: "Allegro", then a full text
    // "Ab initio". Stave 2: a tempo mark, a chained text "Andan" + "te
    // cantab", a text with a text space "molto" + 30 + "adagio". Stave 3:
    // "Vivace", "Allegro vivace", "Café". Stave 4: a note.
    void SetUp() override
    {
        ScoreTest::SetUp();
        AllocateStave(score, 0);
        MakeStaves(4);
        Text(0, "Allegro", otHeadertext);
        Text(1, "Allegro");
        Text(1, "Ab initio", otFulltext);
        Append(2, otTempo, 50);
        TScoreObject& head = Text(2, "Andan");
        head.piece.link = 3;
        Text(2, "te cantab").piece.tatt = ContinuationFlag;
        Text(2, "molto\x1E" "adagio", otFulltext);
        Text(3, "Vivace");
        Text(3, "Allegro vivace", otFulltext);
        Text(3, "Caf\xC3\xA9");
        Append(4, otNote, 100);
    }
};

TEST_F(FindTextTest, AStepFindsTheFirstMatchingTextFromTheStaveOn)
{
    struct Case {
        const char* text;
        bool caseSensitive;
        int from;
        TextHit hit;
    };
    const Case cases[] = {
        {"allegro", false, 1, {1, 1}},        // not the header on stave 0
        {"allegro", true, 1, {}},
        {"ab", false, 1, {1, 2}},
        {"ab", true, 1, {2, 2}},              // "Andante cantabile"
        {"Allegro", true, 2, {3, 2}},
        {"te canta", false, 1, {2, 2}},       // a chained text as a whole
        {"te canta", false, 3, {}},
        {"cantab", true, 2, {2, 2}},          // never its continuation piece
        {"molto adagio", false, 1, {2, 4}},   // a text space matches a blank
        {"caf\xC3\xA9", false, 1, {3, 3}},
        {"CAF\xC3\x89", false, 1, {}},        // accented letters keep their case
        {"", false, 1, {}},
        {"vivace", false, 4, {}},
        {"vivace", false, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
        EXPECT_EQ(FindTextInScore(score, c.from, c.text, c.caseSensitive), c.hit);
    }
}

TEST_F(FindTextTest, NextStepsResumeAtTheFollowingStaveSoEachStaveGivesItsFirstMatch)
{
    std::vector<TextHit> hits;
    for (TextHit hit = FindTextInScore(score, 1, "vivace", false); hit.Found();
         hit = FindTextInScore(score, hit.stave + 1, "vivace", false))
        hits.push_back(hit);
    EXPECT_EQ(hits, (std::vector<TextHit>{TextHit{3, 1}}));

    hits.clear();
    for (TextHit hit = FindTextInScore(score, 1, "a", false); hit.Found(); hit = FindTextInScore(score, hit.stave + 1, "a", false))
        hits.push_back(hit);
    EXPECT_EQ(hits, (std::vector<TextHit>{{1, 1}, {2, 2}, {3, 1}}));
}

} // namespace
