#include "model/object_queries.h"

#include "model/object_kinds.h"
#include "score_fixture.h"

#include <vector>

namespace {

std::vector<int> Members(const TObjectSet& set)
{
    std::vector<int> out;
    for (int i = 0; i < 256; ++i)
        if (set.test(std::size_t(i)))
            out.push_back(i);
    return out;
}

class ObjectQueries : public ScoreTest {
protected:
    TScoreObject& Note(int x, std::uint8_t stem, bool rest = false)
    {
        TScoreObject& o = Append(1, otNote, x);
        o.note.s = stem;
        o.note.rest = rest;
        return o;
    }

    TScoreObject& Piece(TObjectType type, const char* text, int link, bool continuation)
    {
        TScoreObject& o = Append(1, type);
        o.piece.text = text;
        o.piece.link = std::uint8_t(link);
        if (continuation)
            o.piece.tatt = 1u << tfContinuation;
        return o;
    }
};

} // namespace

TEST_F(ObjectQueries, ChordsAreTheNotesAtExactlyXByStem)
{
    MakeStaves(1);
    Note(100, stemUp);          // 1
    Note(100, stemDown);        // 2
    Note(100, stemUp, true);    // 3: a rest
    Append(1, otAccidental, 100);  // 4
    Note(101, stemUp);          // 5
    Note(100, stemUp);          // 6

    EXPECT_EQ(Members(NotesAtX(score, 1, 100)), (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(Members(ChordMembers(score, 1, 100, stemUp)), (std::vector<int>{1, 6}));
    EXPECT_EQ(Members(ChordMembers(score, 1, 100, stemDown)), (std::vector<int>{2}));
    EXPECT_TRUE(ChordMembers(score, 1, 100, stemNone).empty());
    EXPECT_EQ(Members(NotesAtXOf(score.Stave(1), 101)), (std::vector<int>{5}));
}

// A chord's dots go to its notes of the same stem and to every grace note
// at its x; rests, other voices and other x keep theirs.
TEST_F(ObjectQueries, ChordDotsReachTheChordAndItsGraceNotes)
{
    MakeStaves(1);
    Note(100, stemUp);                     // 1: the chord of three
    Note(100, stemUp).note.p = 2;          // 2
    Note(100, stemUp).note.p = 4;          // 3
    Note(100, stemDown).note.nsize = 5;    // 4: an acciaccatura, other stem
    Note(100, stemDown);                   // 5: another voice
    Note(100, stemUp, true);               // 6: a rest
    Note(120, stemUp).note.nsize = 1;      // 7: a grace note elsewhere

    EXPECT_EQ(Members(GraceNotesAtX(score, 1, 100)), (std::vector<int>{4}));
    EXPECT_EQ(SetChordDots(score, 1, 2, 1), 4);
    std::vector<int> dotted;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].note.dots == 1)
            dotted.push_back(i);
    EXPECT_EQ(dotted, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(SetChordDots(score, 1, 1, 1), 0) << "nothing left to change";
    // A rest is no chord member: from it the chord at its x and stem is
    // reached, the rest itself is not.
    EXPECT_EQ(SetChordDots(score, 1, 6, 2), 4);
    EXPECT_EQ(score.Stave(1).objects[6].note.dots, 0);
    EXPECT_EQ(SetChordDots(score, 1, 9, 2), 0) << "no such object";
}

TEST_F(ObjectQueries, JoinedTextFollowsTheChain)
{
    MakeStaves(1);
    Piece(otPageText, "Allegro ma", 3, false);    // 1 -> 3
    Piece(otPageText, "unused", 0, false);        // 2
    Piece(otPageText, " non tropp", 4, true);     // 3 -> 4
    Piece(otPageText, "o", 0, true);              // 4
    TScoreObject& full = Append(1, otFulltext);   // 5 -> 5 (a loop)
    full.fulltext.fstr = "Andante";
    full.fulltext.flink = 5;

    EXPECT_EQ(JoinedObjectText(score, 1, 1), "Allegro ma non troppo");
    EXPECT_EQ(JoinedObjectText(score, 1, 3), " non troppo");
    EXPECT_EQ(JoinedObjectText(score, 1, 5), "Andante");
    EXPECT_EQ(JoinedObjectText(score, 1, 0), "");
    Append(1, otNote);                            // 6
    EXPECT_EQ(JoinedObjectText(score, 1, 6), "");
}

TEST_F(ObjectQueries, JoinedTextIsCutAt255)
{
    MakeStaves(1);
    for (int i = 1; i <= 30; ++i)
        Piece(otHeadertext, "0123456789", i < 30 ? i + 1 : 0, i > 1);
    std::string text = JoinedObjectText(score, 1, 1);
    EXPECT_EQ(text.size(), 255u);
}

TEST_F(ObjectQueries, ContinuationPiecesAreNotSelectable)
{
    struct Case {
        TObjectType type;
        bool continuation;
        bool selectable;
    };
    const Case cases[] = {
        {otPageText, false, true},   {otPageText, true, false},
        {otHeadertext, true, false}, {otFootertext, true, false},
        {otFulltext, true, false},   {otFulltext, false, true},
        {otNothing, false, false},   {otNote, false, true},
    };
    for (const Case& c : cases) {
        TScoreObject o;
        ClearObject(o);
        o.typ = c.type;
        if (c.continuation) {
            if (c.type == otFulltext)
                o.fulltext.fatt = 0x80;
            else
                o.piece.tatt = 0x80;
        }
        EXPECT_EQ(IsSelectableObject(o), c.selectable) << ObjectKind(c.type).name;
        EXPECT_EQ(IsUnselectableText(o), c.continuation) << ObjectKind(c.type).name;
    }
}

TEST(CurvePoints, SortedByXWithCrowdedPointsDropped)
{
    std::vector<TCurvePoint> points = {{50, 1}, {10, 2}, {11, 3}, {30, 4}, {30, 5}, {13, 6}};
    PrepareCurvePoints(points);
    // Sorted: 10, 11, 13, 30(4), 30(5), 50; 11 and the second 30 lie within 1
    // of the point before them.
    EXPECT_EQ(points, (std::vector<TCurvePoint>{{10, 2}, {13, 6}, {30, 4}, {50, 1}}));

    std::vector<TCurvePoint> none;
    PrepareCurvePoints(none);
    EXPECT_TRUE(none.empty());
}

// The highest and lowest object of a set, the stave's other objects left
// out; an empty set answers the ends of the range.
TEST_F(ObjectQueries, TheSmallestAndLargestYOfASet)
{
    MakeStaves(1);
    const int ys[] = {120, -40, 300, 75};
    for (int y : ys)
        Append(1, otSymbol, 100).y = y;
    struct Case {
        std::vector<int> members;
        std::int32_t min, max;
    } const cases[] = {
        {{1, 4}, 75, 120},
        {{2, 3}, -40, 300},
        {{3}, 300, 300},
        {{}, 2147483647, -2147483647},
        // An index past the stave's objects names nothing.
        {{9}, 2147483647, -2147483647},
    };
    for (const Case& c : cases) {
        TObjectSet set;
        for (int i : c.members)
            set.set(std::size_t(i));
        EXPECT_EQ(MinYOfObjectSet(score, 1, set), c.min);
        EXPECT_EQ(MaxYOfObjectSet(score, 1, set), c.max);
    }
}

// Each press of the tremolo key adds a bar, round from 4 to 0, and a count
// the note's own beams would hide jumps past them.
TEST_F(ObjectQueries, TheTremoloKeysNextBarCount)
{
    struct Case {
        int d;
        int tbars;
        int next;
    } const cases[] = {
        {durCrotchet, 0, 1},
        {durCrotchet, 3, 4},
        {durCrotchet, 4, 0},
        {durQuaver, 0, 2},
        {durQuaver, 2, 3},
        {durSemiquaver, 0, 3},
        {durSemiquaver, 3, 4},
        {durSemiquaver, 4, 0},
        {durDemisemiquaver, 0, 4},
        {durDemisemiquaver, 4, 0},
        {durBreve, 0, 1},
        {durHemidemisemiquaver, 2, 2},
        {durHemidemisemiquaver, 0, 0},
    };
    for (const Case& c : cases) {
        TNoteData n{};
        n.d = std::uint8_t(c.d);
        n.tbars = std::uint8_t(c.tbars);
        EXPECT_EQ(int(NextTremoloBars(n)), c.next) << "duration " << c.d << ", bars " << c.tbars;
    }
}
