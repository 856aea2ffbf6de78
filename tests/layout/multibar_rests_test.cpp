#include "layout/multibar_rests.h"

#include "layout/bar_numbers.h"
#include "layout/x_to_time.h"
#include "layout/windowed_notes_fixture.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/selection.h"
#include "model/stave_bytes.h"
#include "model/symbols.h"
#include "model/systems.h"
#include "model/undo_ring.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Ints = std::vector<int>;

class NoUpbeats : public XToTimeQuery {
public:
    double UpbeatTimeAfter(Score&, const EditSession&, int, int, int, bool) const override { return 0; }
};

// Systems whose bars are 100 pixels wide from x = 40: bar b (from 0) ends
// with a bar line at 140 + 100 b on the system's top stave and holds, on
// every stave, the object the test asks for 50 pixels into it.
class MultiBarRests : public WindowedNotesTest {
protected:
    void SetUp() override
    {
        WindowedNotesTest::SetUp();
        score.ScoreSettings.fullbarrest = durSemibreve;
    }

    // Each string is one system; each character one bar on every stave of
    // it: 'r' a whole-bar rest, 'h' a half-bar rest, 'n' a crotchet, 'm' a
    // multi-bar rest of 4.
    void Score(int stavesPerSystem, std::initializer_list<const char*> systems)
    {
        std::vector<int> sizes(systems.size(), stavesPerSystem);
        MakeSystemStaves(sizes, 20, 700);
        score.ScoreSettings.fullbarrest = durSemibreve;
        int n = 1;
        for (const char* bars : systems) {
            for (int k = 0; k < stavesPerSystem; ++k, ++n) {
                score.Stave(n).sy = 100 * n;
                score.Stave(n).pagen = 1;
                Name(n, k == 0 ? "Upper" : "Lower");
                AddClef(n, 25, ckTreble);
                for (int b = 0; bars[b]; ++b) {
                    const int x = 90 + 100 * b;
                    switch (bars[b]) {
                    case 'r': AddRest(n, x, durSemibreve); break;
                    case 'h': AddRest(n, x, durMinim); break;
                    case 'n': AddNote(n, x, 0, durCrotchet); break;
                    case 'm': {
                        TScoreObject& o = Append(n, otSymbolRow, x);
                        o.sy = SymMultiBarRest;
                        o.row.spare = 4;
                        break;
                    }
                    default: break;
                    }
                    if (k == 0)
                        AddBar(n, 140 + 100 * b);
                }
            }
        }
        for (int s = 1; s <= score.NStaves; ++s)
            StaveRefresh(score, session, s);
        score.Stave(1).sbarn = 1;
        RenumberAllBars(score, session, times_);
        BuildSystemList(score);
    }
    // Selects the objects of bars b1 and b2 (from 0) on staves s1 and s2.
    void Select(int s1, int b1, int s2, int b2)
    {
        session.Selection.assign(3, {});
        session.Selection[1] = {std::uint16_t(s1), std::uint8_t(At(s1, 90 + 100 * b1))};
        session.Selection[2] = {std::uint16_t(s2), std::uint8_t(At(s2, 90 + 100 * b2))};
        session.SelectionCount = 2;
    }
    int At(int stave, int x)
    {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].x == x && score.Stave(stave).objects[i].typ != otClef)
                return i;
        return 0;
    }
    // The stave as letters: 'r' whole-bar rest, 'n' other note, 'M' a
    // multi-bar rest followed by its count, '|' a bar line.
    std::string Letters(int stave)
    {
        std::string text;
        const TStave& s = score.Stave(stave);
        for (int i = 1; i <= s.nobj; ++i) {
            const TScoreObject& o = s.objects[i];
            if (o.typ == otBarline)
                text += '|';
            else if (o.typ == otNote)
                text += o.note.rest && o.note.d == durSemibreve ? 'r' : 'n';
            else if (o.typ == otSymbolRow && o.sy == SymMultiBarRest)
                text += "M" + std::to_string(o.row.spare);
        }
        return text;
    }
    Ints BarNumbers(int stave)
    {
        Ints v;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otBarline)
                v.push_back(score.Stave(stave).objects[i].barline.bn);
        return v;
    }

    NoUpbeats times_;
};

TEST_F(MultiBarRests, TwoRestsInConsecutiveBars)
{
    Score(1, {"nrrn"});
    score.Stave(1).objects[At(1, 140 + 100 * 2)].barline.btyp = blDouble;
    Select(1, 1, 1, 2);
    ASSERT_TRUE(TwoSelectedForMerge(score, session));
    ASSERT_TRUE(MergeToMultiBarRest(score, session, times_));
    EXPECT_EQ(Letters(1), "n|M2|n|");
    const TScoreObject& rest = score.Stave(1).objects[4];
    EXPECT_EQ(rest.x, (140 + 240) / 2 + 2);
    // The bar line after the first rest took the style of the one after
    // the second.
    EXPECT_EQ(score.Stave(1).objects[5].barline.btyp, blDouble);
    EXPECT_EQ(BarNumbers(1), (Ints{2, 4, 5}));
}

// The count comes from the bar numbers: a multi-bar rest of 4 and a
// whole-bar rest three bars later make 7; selecting the later rest first
// makes no difference.
TEST_F(MultiBarRests, TheCountComesFromTheBarNumbers)
{
    struct Case {
        const char* name;
        bool laterFirst;
    };
    for (const Case& c : {Case{"in order", false}, Case{"later rest first", true}}) {
        FreshScore();
        Score(1, {"nmrrrn"});
        if (c.laterFirst)
            Select(1, 4, 1, 1);
        else
            Select(1, 1, 1, 4);
        ASSERT_TRUE(MergeToMultiBarRest(score, session, times_)) << c.name;
        EXPECT_EQ(Letters(1), "n|M7|n|") << c.name;
        EXPECT_EQ(BarNumbers(1), (Ints{2, 9, 10})) << c.name;
    }
}

// Nothing changes when something other than whole-bar rests stands in the
// bars that would go, on any stave of the systems.
TEST_F(MultiBarRests, OtherNotesBetweenTheRestsRefuse)
{
    struct Case {
        const char* name;
        int staves;
        std::vector<const char*> systems;
        int s1, b1, s2, b2;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"a half-bar rest between", 1, {"rhr"}, 1, 0, 1, 2, [] {}},
        {"a note between", 1, {"rnr"}, 1, 0, 1, 2, [] {}},
        {"a note on the lower stave of the system", 2, {"rrr"}, 1, 0, 1, 2,
         [this] { score.Stave(2).objects[At(2, 190)].note.rest = false; }},
        {"a note in the system between", 1, {"rr", "rn", "rr"}, 1, 1, 3, 0, [] {}},
        {"a note on the lower stave of the second system", 2, {"rr", "rr"}, 1, 1, 3, 0,
         [this] { score.Stave(4).objects[At(4, 90)].note.rest = false; }},
        {"two staves of one system", 2, {"rrr"}, 1, 0, 2, 2, [] {}},
    };
    for (const Case& c : cases) {
        FreshScore();
        if (c.systems.size() == 1)
            Score(c.staves, {c.systems[0]});
        else if (c.systems.size() == 2)
            Score(c.staves, {c.systems[0], c.systems[1]});
        else
            Score(c.staves, {c.systems[0], c.systems[1], c.systems[2]});
        c.prepare();
        Select(c.s1, c.b1, c.s2, c.b2);
        UndoOpen();
        RecordingMessageBoxes boxes;
        const auto before = StaveBytes(score);
        const int staves = score.NStaves;
        EXPECT_FALSE(MergeToMultiBarRest(score, session, times_)) << c.name;
        EXPECT_EQ(score.NStaves, staves) << c.name;
        EXPECT_EQ(StaveBytes(score), before) << c.name;
        EXPECT_FALSE(UndoAvailable()) << c.name;
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{OtherNotesBetweenRests}) << c.name;
        UndoClose();
    }
}

// In a system of several staves every stave loses the merged bars.
TEST_F(MultiBarRests, EveryStaveOfTheSystemLosesTheMergedBars)
{
    Score(3, {"nrrrn"});
    Select(1, 1, 1, 3);
    ASSERT_TRUE(MergeToMultiBarRest(score, session, times_));
    EXPECT_EQ(Letters(1), "n|M3|n|");
    EXPECT_EQ(Letters(2), "nrn");
    EXPECT_EQ(Letters(3), "nrn");
}

TEST_F(MultiBarRests, AcrossSystems)
{
    struct Case {
        const char* name;
        int staves;
        std::vector<const char*> systems;
        int s2, b2;
        std::vector<std::string> letters;   // every stave after the merge
        Ints numbers;                       // of every bar line, stave by stave
    };
    const Case cases[] = {
        // The middle system goes; the rest of the last one joins the first.
        {"one-stave systems with a system of rests between", 1, {"nr", "rr", "rrn"}, 3, 1, {"n|M5|n|"},
         {2, 7, 8}},
        {"two-stave systems", 2, {"nr", "rrn"}, 3, 1, {"n|M3|n|", "nrn"}, {2, 5, 6}},
        // The second rest's bar ends left of where the first one's ends: the
        // second system stays, without its opening bars.
        {"the second system keeps its later bars", 1, {"nnr", "rrnn"}, 2, 1, {"n|n|M3|", "n|n|"},
         {2, 3, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        FreshScore();
        if (c.systems.size() == 2)
            Score(c.staves, {c.systems[0], c.systems[1]});
        else
            Score(c.staves, {c.systems[0], c.systems[1], c.systems[2]});
        Select(1, int(std::string(c.systems[0]).size()) - 1, c.s2, c.b2);
        ASSERT_TRUE(MergeToMultiBarRest(score, session, times_)) << c.name;
        ASSERT_EQ(int(score.NStaves), int(c.letters.size())) << c.name;
        Ints numbers;
        for (int n = 1; n <= score.NStaves; ++n) {
            EXPECT_EQ(Letters(n), c.letters[std::size_t(n - 1)]) << c.name << ", stave " << n;
            for (int k : BarNumbers(n))
                numbers.push_back(k);
        }
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}

// One undo step takes a merge back whole, staves that went included.
TEST_F(MultiBarRests, UndoRestoresTheScore)
{
    Score(2, {"nr", "rr", "rrn"});
    UndoOpen();
    const auto before = StaveBytes(score);
    Select(1, 1, 5, 1);
    ASSERT_TRUE(MergeToMultiBarRest(score, session, times_));
    ASSERT_EQ(score.NStaves, 2);
    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_EQ(score.NStaves, 6);
    EXPECT_EQ(StaveBytes(score), before);
    EXPECT_FALSE(UndoAvailable());
}

TEST_F(MultiBarRests, BarLineLookups)
{
    Score(1, {"rrr"});
    const TStave& s = score.Stave(1);
    const struct {
        int x, before, after;
    } cases[] = {{30, 20, 140}, {140, 140, 140}, {190, 140, 240}, {350, 340, 700}};
    for (const auto& c : cases) {
        EXPECT_EQ(StaveBarlineAtOrBefore(s, c.x), c.before) << c.x;
        EXPECT_EQ(StaveBarlineAtOrAfter(s, c.x), c.after) << c.x;
    }
}

} // namespace
