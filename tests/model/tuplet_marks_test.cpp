#include "model/tuplet_marks.h"

#include "model/object_creation.h"
#include "model/ratio.h"

#include "score_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Quavers 20 apart on one stave, stems up; a beam is a run of indexes.
class TupletMarks : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        MakeOneStave(100, 20, 900);
    }
    int AddNote(int x, std::uint16_t dm = MakeRatio(3, 2), bool rest = false)
    {
        TScoreObject& o = Append(1, otNote, x);
        o.y = 100;
        o.note.d = durQuaver;
        o.note.s = stemUp;
        o.note.dm = dm;
        o.note.rest = rest;
        return score.Stave(1).nobj;
    }
    void Beam(std::initializer_list<int> run)
    {
        int previous = 0;
        for (int i : run) {
            if (previous != 0) {
                score.Stave(1).objects[previous].note.b_rt = std::uint8_t(i);
                score.Stave(1).objects[i].note.b_lf = std::uint8_t(previous);
            }
            previous = i;
        }
    }
    static ByteSet SetOf(std::initializer_list<int> members)
    {
        ByteSet set;
        for (int i : members)
            set.set(std::size_t(i));
        return set;
    }
    // The tuplet numbers of the stave with their drawn centres' x.
    std::vector<std::pair<int, int>> Numbers()
    {
        std::vector<std::pair<int, int>> numbers;
        const TStave& st = score.Stave(1);
        for (int i = 1; i <= st.nobj; ++i)
            for (int n = 2; n <= 9; ++n)
                if (st.objects[i].typ == otSymbolRow && st.objects[i].sy == TupletDigitCode(n)) {
                    const SymbolBox& box = SymbolMetrics(st.objects[i].sy);
                    numbers.push_back({n, st.objects[i].x - 20 + (box.left + box.right) / 2});
                }
        return numbers;
    }
    int Brackets()
    {
        int count = 0;
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            count += score.Stave(1).objects[i].typ == otLine;
        return count;
    }
};

// Make triplets over a selection: one number over each group, a new group
// beginning where a second beam begins; made again, a mark takes the place
// of the one there (beamed notes carry a number and no bracket, and that
// number goes too).
TEST_F(TupletMarks, ASelectionIsMarkedGroupByGroupAndMarkedAgainInPlace)
{
    struct Case {
        const char* what;
        std::vector<std::vector<int>> beams;   // runs of note numbers 1..6
        std::vector<int> rests;
        std::vector<int> numberOver;           // the middle note of each group
        int brackets;
    };
    const Case cases[] = {
        {"two beamed triplets", {{1, 2, 3}, {4, 5, 6}}, {}, {2, 5}, 0},
        {"unbeamed notes stay with the beam before them", {{1, 2, 3}}, {}, {-1}, 1},
        {"a rest begins a group that a beam then joins", {{2, 3}, {4, 5, 6}}, {1}, {-1, 5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int k = 1; k <= 6; ++k)
            AddNote(100 + 20 * k, MakeRatio(3, 2), std::find(c.rests.begin(), c.rests.end(), k) != c.rests.end());
        for (const std::vector<int>& beam : c.beams)
            for (std::size_t k = 1; k < beam.size(); ++k)
                Beam({beam[k - 1], beam[k]});
        session.Selection.assign(7, TSelectionEntry{});
        for (int k = 1; k <= 6; ++k)
            session.Selection[std::size_t(k)] = TSelectionEntry{1, std::uint8_t(k)};
        session.SelectionCount = 6;
        for (int n : {3, 3}) {
            TupletFromSelection(score, session, n, 16);
            const std::vector<std::pair<int, int>> numbers = Numbers();
            ASSERT_EQ(numbers.size(), c.numberOver.size());
            for (std::size_t k = 0; k < numbers.size(); ++k) {
                EXPECT_EQ(numbers[k].first, 3);
                if (c.numberOver[k] > 0) {
                    EXPECT_NEAR(numbers[k].second, 100 + 20 * c.numberOver[k] + 5, 3) << k;
                }
            }
            EXPECT_EQ(Brackets(), c.brackets);
        }
    }
}

// A ratio of 1:1 takes the mark away.
TEST_F(TupletMarks, MarkingOneToOneTakesTheMarkAway)
{
    for (int k = 0; k < 3; ++k)
        AddNote(100 + 20 * k);
    Beam({1, 2, 3});
    MarkTupletGroups(score.Stave(1), SetOf({1, 2, 3}), 3, 16);
    ASSERT_EQ(Numbers().size(), 1u);
    MarkTupletGroups(score.Stave(1), SetOf({1, 2, 3}), 0, 16);
    EXPECT_TRUE(Numbers().empty());
}

// Notes made triplet notes one at a time along a beam: each three in a row
// that carry the ratio get their 3, counted from where the ratio begins.
TEST_F(TupletMarks, ABeamIsMarkedWhenThreeNotesInARowCarryTheRatio)
{
    struct Case {
        const char* what;
        std::vector<int> tuplet;   // the notes 1..7 of the beam with the ratio
        int note;                  // the one just made a triplet note
        std::vector<int> marked;   // the notes under the number, none when empty
    };
    const Case cases[] = {
        {"the third completes the triplet", {1, 2, 3}, 3, {1, 2, 3}},
        {"two are not yet a triplet", {1, 2}, 2, {}},
        {"counted from the first note with the ratio", {2, 3, 4, 5, 6, 7}, 6, {5, 6, 7}},
        {"a note in the middle of a complete triplet", {2, 3, 4}, 3, {2, 3, 4}},
        {"a note without the ratio", {1, 2, 3}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int k = 1; k <= 7; ++k)
            AddNote(100 + 20 * k, std::find(c.tuplet.begin(), c.tuplet.end(), k) != c.tuplet.end() ? MakeRatio(3, 2)
                                                                                                      : MakeRatio(1, 1));
        Beam({1, 2, 3, 4, 5, 6, 7});
        MarkTupletsAlongBeam(score.Stave(1), c.note);
        const std::vector<std::pair<int, int>> numbers = Numbers();
        if (c.marked.empty()) {
            EXPECT_TRUE(numbers.empty());
            continue;
        }
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(numbers[0].first, 3);
        // Over the middle of the three.
        EXPECT_NEAR(numbers[0].second, 100 + 20 * c.marked[1] + 5, 3);
        EXPECT_EQ(Brackets(), 0);
    }
}

} // namespace
