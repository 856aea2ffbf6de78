/*
 * Checks the repairs made to a score after loading and the messages that tell the user about them.
 * The fixture tests build a small score of three staves, run a repair on it and compare the object
 * types left in each slot, with recorded message boxes supplying the answers to its questions.
 * Answers are queued before the call that asks for them and are used in that order. The remaining
 * tests need no score: they hand lists of per-stave losses to the text builders and compare the
 * whole message.
 */
#include "files/repair.h"

#include "model/primitives.h"
#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds numbered staves 1 to 3 plus stave 0, which the messages call headers and footers. Each
// test starts with no objects on the numbered staves and adds its own.
class Repair : public testing::Test {
protected:
    void SetUp() override
    {
        ResetScore(score);
        AllocateStave(score, 0);
        for (int s = 1; s <= 3; ++s)
            AllocateStave(score, s);
        // The count leaves out stave 0, so a repair over all numbered staves runs from 1 to 3.
        score.NStaves = 3;
    }
    void TearDown() override { ResetScore(score); }

    // Appends an object and returns it for further changes. The count is raised before it is used
    // as the index, so the first object lands in slot 1, and these numbers are what Link expects.
    TScoreObject& Add(int s, TObjectType type, int x = 100)
    {
        TStave& st = score.Stave(s);
        TScoreObject& o = st.objects[++st.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        return o;
    }
    // Curve points linked in the order given: pairs of (index, c_rt, c_lf).
    void Link(int s, int i, int next, int previous)
    {
        // A link of 0 marks an end of the chain, which works because objects are numbered from 1.
        // Both links are stored in 8 bits, so an index above 255 would be cut.
        score.Stave(s).objects[i].curve.c_rt = std::uint8_t(next);
        score.Stave(s).objects[i].curve.c_lf = std::uint8_t(previous);
    }
    // Lists the types by slot from 1 to nobj. A removed object stays in its slot as otNothing, so
    // the positions of the others can still be compared after a repair.
    std::vector<int> Types(int s)
    {
        std::vector<int> types;
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            types.push_back(score.Stave(s).objects[i].typ);
        return types;
    }

    Score score;
    RecordingMessageBoxes boxes;
};

TEST_F(Repair, BadCurveChainsAreCleared)
{
    // Stave 1: a good chain 1-2-3. Stave 2: a chain whose last link leads to
    // a note. Stave 3: two points that lead to each other, and a good chain.
    for (int k = 0; k < 3; ++k)
        Add(1, otCurve, 100 + k);
    Link(1, 1, 2, 0);
    Link(1, 2, 3, 1);
    Link(1, 3, 0, 2);

    Add(2, otNote);
    for (int k = 0; k < 3; ++k)
        Add(2, otCurve, 100 + k);
    // The note took slot 1, so the curve points are 2, 3 and 4. The right link of point 4 leads to
    // 1, the note, which spoils the whole chain.
    Link(2, 2, 3, 0);
    Link(2, 3, 4, 2);
    Link(2, 4, 1, 3);

    Add(3, otCurve);
    Add(3, otCurve);
    // Point 1 leads right to 2 and point 2 leads right to 1, so following the right links never
    // reaches a 0.
    Link(3, 1, 2, 0);
    Link(3, 2, 1, 1);
    Add(3, otCurve);
    Add(3, otCurve);
    Link(3, 3, 4, 0);
    Link(3, 4, 0, 3);

    ByteSet chain;
    // True means the chain is bad. Starting at the middle point shows that the check covers points
    // on both sides: the good chain leaves the set empty, while the bad one puts 2, 3 and 4 in it
    // but not the note in slot 1.
    EXPECT_FALSE(CheckCurvePointChain(score.Stave(1), 2, chain));
    EXPECT_TRUE(chain.empty());
    EXPECT_TRUE(CheckCurvePointChain(score.Stave(2), 2, chain));
    EXPECT_EQ(chain.count(), 3u);
    EXPECT_FALSE(chain.test(1));

    EXPECT_FALSE(RemoveBadCurvePoints(score.Stave(1)));
    EXPECT_TRUE(RemoveBadCurvePointsRange(score, 2, 3));
    EXPECT_EQ(Types(1), (std::vector<int>{otCurve, otCurve, otCurve}));
    EXPECT_EQ(Types(2), (std::vector<int>{otNote, otNothing, otNothing, otNothing}));
    // Each chain is judged by itself, so the looped pair goes while the good chain 3-4 on the same
    // stave stays.
    EXPECT_EQ(Types(3), (std::vector<int>{otNothing, otNothing, otCurve, otCurve}));
    EXPECT_EQ(score.Stave(2).objects[2].sy, NoSymbol);
    // A second pass finds nothing, so one pass is enough and the cleared slots no longer count as
    // curve points.
    EXPECT_FALSE(RemoveBadCurvePointsRange(score, 1, 3));
}

TEST_F(Repair, EmergencyOptionsNameTypesAndStaves)
{
    struct Case {
        const char* letters;
        std::uint32_t types;
    };
    // The single letter T stands for all five text types, so "nt" gives six bits in total.
    const std::uint32_t texts = TypeBit(otText) | TypeBit(otPageText) | TypeBit(otHeadertext)
                                | TypeBit(otFootertext) | TypeBit(otFulltext);
    // Letters are accepted in either case, and characters that name no type, such as those in "xyz
    // 1", are skipped without an error.
    const Case cases[] = {
        {"nt", TypeBit(otNote) | texts},
        {"C~&#", TypeBit(otCurve) | TypeBit(otOther) | TypeBit(otClef) | TypeBit(otAccidental)},
        {"xyz 1", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmergencyTypesOfLetters(c.letters), c.types) << c.letters;

    // The first answer names the types and the second the staves. The detail of each recorded
    // message, checked below, is the full choice offered for that question.
    boxes.AnswerText("nb").AnswerText("2-3");
    EmergencyOptions options = EmergencyLoadOptions();
    EXPECT_EQ(boxes.messages().size(), 2u);
    EXPECT_EQ(boxes.messages()[0].detail, "CLHBST~K#&DN");
    EXPECT_EQ(boxes.messages()[1].detail, "1-255");
    EXPECT_EQ(options.types, TypeBit(otNote) | TypeBit(otBarline));
    EXPECT_FALSE(options.staves.test(1));
    EXPECT_TRUE(options.staves.test(2));
    EXPECT_TRUE(options.staves.test(3));

    for (int s = 1; s <= 3; ++s) {
        Add(s, otNote);
        Add(s, otClef);
        Add(s, otBarline);
    }
    // An object is cleared only if both its type and its stave were named. Stave 1 is outside 2-3
    // and keeps everything; stave 3 loses its note and barline, while the clef stays in slot 2.
    ApplyEmergencyOptions(score, options);
    EXPECT_EQ(Types(1), (std::vector<int>{otNote, otClef, otBarline}));
    EXPECT_EQ(Types(3), (std::vector<int>{otNothing, otClef, otNothing}));

    // Cancelled questions leave nothing out; an empty stave answer names none.
    boxes.Answer(mrCancel).AnswerText("");
    options = EmergencyLoadOptions();
    EXPECT_EQ(options.types, 0u);
    EXPECT_TRUE(options.staves.empty());
}

TEST_F(Repair, OffPaperObjectsGoOnlyWhenTheUserSaysSo)
{
    // Enter on the question (no answer of its own: the default button)
    // keeps them; only Yes deletes.
    constexpr int enter = 0;
    struct Case {
        int found;
        int answer;
        std::vector<std::string> texts;
        int deleted;
    };
    const std::string question =
        "One or more objects have been found in the file which are not within the area covered by any page.\n"
        "They could cause problems in justification, neatening, etc.\n\nShall I delete them?";
    const Case cases[] = {
        {0, mrYes, {}, 0},
        {1, mrYes, {question, "1 object was found which was not on the paper. It has been removed."}, 1},
        {4, mrYes, {question, "4 objects were found which were not on the paper. They have been removed."}, 4},
        {4, mrNo, {question}, 0},
        {4, enter, {question}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        boxes.clear();
        // An answer is queued only where one will be used: with nothing found no question is
        // asked, and Enter has to reach the default button without a queued answer.
        if (c.found > 0 && c.answer != enter)
            boxes.Answer(c.answer);
        int deletions = 0;
        // Stands in for the search over the pages. It reports the same count on every call and
        // tallies the calls that ask for deletion, as deleteThem adds 1 or 0.
        auto finder = [&](int first, int last, bool deleteThem) {
            EXPECT_EQ(first, 1);
            EXPECT_EQ(last, 3);
            deletions += deleteThem;
            return c.found;
        };
        EXPECT_EQ(RemoveOffPaperObjects(score, finder), c.deleted);
        EXPECT_EQ(boxes.texts(), c.texts);
        // Deletion must be requested exactly once after Yes and not at all otherwise, so a search
        // made before the answer may only count.
        EXPECT_EQ(deletions, c.deleted > 0 ? 1 : 0);
    }
}

} // namespace

TEST(MiscountedStaves, TheLoadNamesEachStaveWithBothNumbers)
{
    const std::string end = "\n\nEach stave has been loaded with as many objects as its count says. Saving the score "
                            "keeps only those.";
    std::vector<MiscountedStave> twelve;
    // Twelve staves are two more than the message lists, so the text names ten and ends with "...
    // and 2 more staves".
    for (int s = 1; s <= 12; ++s)
        twelve.push_back({s, 2, 1});
    struct Case {
        std::vector<MiscountedStave> staves;
        std::string text;
    };
    // The numbers in an entry are the stave, the objects found and the objects counted. Staves
    // appear in the order given, stave 0 under its own name, and an empty list gives an empty
    // text.
    const Case cases[] = {
        {{}, ""},
        {{{1, 32, 0}, {0, 1, 2}},
         "The object counts in this file do not match the objects it holds:\nstave 1: 32 objects in the file, "
         "counted as 0\nheaders and footers: 1 object in the file, counted as 2"
             + end},
        {twelve, "The object counts in this file do not match the objects it holds:\nstave 1: 2 objects in the file, "
                 "counted as 1\nstave 2: 2 objects in the file, counted as 1\nstave 3: 2 objects in the file, counted "
                 "as 1\nstave 4: 2 objects in the file, counted as 1\nstave 5: 2 objects in the file, counted as "
                 "1\nstave 6: 2 objects in the file, counted as 1\nstave 7: 2 objects in the file, counted as 1\nstave "
                 "8: 2 objects in the file, counted as 1\nstave 9: 2 objects in the file, counted as 1\nstave 10: 2 "
                 "objects in the file, counted as 1\n... and 2 more staves"
                     + end},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MiscountedStavesText(c.staves, 0), c.text);
}

TEST(LeftOutObjects, TheLoadSaysHowManyAndOnWhichStaves)
{
    struct Case {
        std::vector<LeftOutObjects> leftOut;
        std::uint8_t terminology;
        const char* text;
    };
    // An entry is a stave and its number of lost objects. In the third case 2 + 1 + 4 + 1 makes 8,
    // and staves 3, 4 and 5 join into "3-5" while 1 stands alone. Terminology 1 turns "stave" into
    // "staff", and stave 0 is named last even when it comes first in the list.
    const Case cases[] = {
        {{}, 0, ""},
        {{{2, 1}}, 0, "1 object of this file lies beyond what the page can hold, on stave 2. It has been left out."},
        {{{1, 2}, {3, 1}, {4, 4}, {5, 1}}, 0,
         "8 objects of this file lie beyond what the page can hold, on staves 1,3-5. They have been left out."},
        {{{5, 2}}, 1, "2 objects of this file lie beyond what the page can hold, on staff 5. They have been left out."},
        {{{0, 1}, {2, 1}}, 0,
         "2 objects of this file lie beyond what the page can hold, on stave 2 and the headers and footers. They "
         "have been left out."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeftOutObjectsText(c.leftOut, c.terminology), c.text);
}

TEST(LoadLosses, EachStaveWithWhatWasLeftOutCutRemovedOrKept)
{
    // Builds one stave's losses; fill sets just the fields a case is about, and the others keep
    // their defaults.
    auto stave = [](int number, auto fill) {
        StaveLoadLosses s;
        s.stave = number;
        fill(s);
        return s;
    };
    const std::string head = "Not everything in this file could be loaded as it was written:\n";
    const std::string end = "\n\nSaving the score keeps it as it is now.";
    // Added after the usual ending only when some stave has notes past its ends, since those were
    // kept and could still be lost in a later edit.
    const std::string outside = " An edit of a stave removes any note outside its ends: move such notes onto the stave "
                                "to keep them.";
    std::vector<StaveLoadLosses> twelve;
    for (int s = 1; s <= 12; ++s)
        twelve.push_back(stave(s, [](StaveLoadLosses& l) { l.unknownKind = 1; }));
    struct Case {
        std::vector<StaveLoadLosses> staves;
        std::uint8_t terminology;
        std::string text;
    };
    // Objects left out for a single reason get the bare reason in brackets, but several reasons
    // are each given a count: 2 + 1 + 1 makes the 4 for the headers and footers. Left out, cut,
    // removed and kept then follow in that order, parted by semicolons. Stave -1 gathers what
    // belonged to no stave.
    const Case cases[] = {
        // Nothing to tell: what the other messages told, and text pieces joined.
        {{stave(1, [](StaveLoadLosses& l) { l.toldElsewhere = 2; l.joined = 3; l.records = 9; })}, 0, ""},
        {{stave(1, [](StaveLoadLosses& l) { l.damagedLines = 32; })}, 0,
         head + "stave 1: 32 objects left out (damaged lines)" + end},
        {{stave(0, [](StaveLoadLosses& l) { l.damagedLines = 2; l.unknownKind = 1; l.numberTwice = 1; }),
          stave(3, [](StaveLoadLosses& l) { l.pastCount = 1; l.textsCut = 2; l.repaired = 1; })},
         0,
         head + "headers and footers: 4 objects left out (damaged lines: 2, a kind the program does not know: 1, a "
                "number used again: 1)\nstave 3: 1 object left out (a number past the count); 2 texts cut to the "
                "length their objects hold; 1 object removed as damaged or repeated"
             + end},
        {{stave(5, [](StaveLoadLosses& l) { l.kept = false; l.notRead = 23; }),
          stave(-1, [](StaveLoadLosses& l) { l.kept = false; l.damagedLines = 1; })},
         1, head + "staff 5: 23 objects left out (a section that was not read)\noutside any staff: 1 object left out "
                   "(damaged lines)" + end},
        {{stave(2, [](StaveLoadLosses& l) { l.pastEnds = 1; l.textsCut = 1; })}, 0,
         head + "stave 2: 1 text cut to the length its object holds; 1 note outside the stave's ends, kept where it is"
             + end + outside},
        {twelve, 0,
         head + "stave 1: 1 object left out (a kind the program does not know)\nstave 2: 1 object left out (a kind "
                "the program does not know)\nstave 3: 1 object left out (a kind the program does not know)\nstave 4: 1 "
                "object left out (a kind the program does not know)\nstave 5: 1 object left out (a kind the program "
                "does not know)\nstave 6: 1 object left out (a kind the program does not know)\nstave 7: 1 object "
                "left out (a kind the program does not know)\nstave 8: 1 object left out (a kind the program does "
                "not know)\nstave 9: 1 object left out (a kind the program does not know)\nstave 10: 1 object left "
                "out (a kind the program does not know)\n... and 2 more staves"
             + end},
    };
    // The whole text is compared, so a change to the wording, a plural, the order of parts or a
    // line break has to be made in the cases too.
    for (const Case& c : cases)
        EXPECT_EQ(LoadLossesText(c.staves, c.terminology), c.text);
}
