#include "layout/bar_numbers.h"

#include "layout/x_to_time.h"
#include "model/frame.h"
#include "model/notes_fixture.h"
#include "model/recording_boxes.h"
#include "model/symbols.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "playback/performance_timing.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Ints = std::vector<int>;

class RedrawWindow : public ScoreWindow {
public:
    explicit RedrawWindow(EditSession& session) : ScoreWindow(session), session_(session) {}
    void Repaint(const EditDamage& damage) override { drawn.push_back(damage.page ? session_.CurrentPage() : -1); }
    std::vector<int> drawn;

private:
    const EditSession& session_;
};

class BarNumbers : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
    }
    void TearDown() override
    {
        NotesTest::TearDown();
    }

    // Systems of the given sizes, every stave from 20 to 500.
    void Systems(std::initializer_list<int> sizes)
    {
        MakeSystemStaves(sizes, 20, 500);
        for (int n = 1; n <= score.NStaves; ++n)
            score.Stave(n).sy = 100 * n;
    }
    // The numbers of the bar lines of a stave, in object order.
    Ints Numbers(int stave)
    {
        Ints v;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otBarline)
                v.push_back(score.Stave(stave).objects[i].barline.bn);
        return v;
    }
    Ints Shown(int stave)
    {
        Ints v;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otBarline)
                v.push_back(score.Stave(stave).objects[i].barline.show);
        return v;
    }
    TBarlineData& Bar(int stave, int i) { return score.Stave(stave).objects[i].barline; }
    int AddMultiRest(int stave, int x, int bars)
    {
        TScoreObject& o = Append(stave, otSymbolRow, x);
        o.sy = SymMultiBarRest;
        o.row.spare = std::uint16_t(bars);
        return score.Stave(stave).nobj;
    }
    // Crotchets at x, x + 20, ... then a bar line 20 further on.
    void FullBar(int stave, int x, int beats = 4)
    {
        for (int k = 0; k < beats; ++k)
            AddNote(stave, x + 20 * k, 0, durCrotchet);
        AddBar(stave, x + 20 * beats);
    }

    RedrawWindow window_{session};
    PerformanceTiming timing_;
};

TEST_F(BarNumbers, NextBarNumber)
{
    struct Case {
        const char* name;
        int current, forced;
        bool firstOfRange;
        int start, content;
        bool upbeat;
        int expected;
    };
    const Case cases[] = {
        {"first bar line after a full bar", 0, 0, true, 1, 1, false, 2},
        {"first bar line after an upbeat", 0, 0, true, 1, 1, true, 1},
        {"first bar line with nothing before it", 0, 0, true, 7, 0, false, 7},
        {"first bar line after a multi-bar rest of 3", 3, 0, true, 1, 3, false, 4},
        {"later bar line after content", 12, 0, false, 1, 1, false, 13},
        {"later bar line before any content", 12, 0, false, 1, 0, false, 12},
        {"a forced number wins", 12, 50, false, 1, 1, false, 50},
        {"a forced number wins on the first bar line", 0, 9, true, 1, 1, true, 9},
    };
    for (const Case& c : cases) {
        TBarlineData bar{};
        bar.fbn = std::uint16_t(c.forced);
        EXPECT_EQ(NextBarNumber(std::uint16_t(c.current), bar, c.firstOfRange, std::uint16_t(c.start), c.content,
                                c.upbeat),
                  c.expected)
            << c.name;
    }
}

// An upbeat is music before the first bar line that is shorter than a bar
// of the opening time signature; its bar line keeps the start number.
TEST_F(BarNumbers, Upbeats)
{
    struct Case {
        const char* name;
        int beatsBefore;       // crotchets before the first bar line
        bool timeSignature;
        bool upbeat;
        Ints numbers;
    };
    const Case cases[] = {
        {"one-beat upbeat", 1, true, true, {1, 2, 3}},
        {"three-beat upbeat", 3, true, true, {1, 2, 3}},
        {"a full first bar", 4, true, false, {2, 3, 4}},
        {"no time signature", 1, false, false, {2, 3, 4}},
        {"nothing before the first bar line", 0, true, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        FreshScore();
        Systems({2, 1});
        AddClef(1, 24, ckTreble);
        AddClef(2, 24, ckBass);
        if (c.timeSignature) {
            AddTime(1, 40, 4, 4);
            AddTime(2, 40, 4, 4);
        }
        int x = 60;
        for (int k = 0; k < c.beatsBefore; ++k, x += 20) {
            AddNote(1, x, 0, durCrotchet);
            AddNote(2, x, 0, durCrotchet);
        }
        AddBar(1, x);
        FullBar(1, x + 10);
        for (int k = 0; k < 4; ++k)
            AddNote(2, x + 10 + 20 * k, 0, durCrotchet);
        AddClef(3, 24, ckTreble);
        FullBar(3, 40);
        score.Stave(1).sbarn = 1;
        const TStave before = score.Stave(2);
        EXPECT_EQ(StartsWithUpbeat(score, session, timing_, 1), c.upbeat) << c.name;
        EXPECT_EQ(std::memcmp(&before, &score.Stave(2), sizeof(TStave)), 0) << "the timing build leaves the score alone";
        RenumberAllBars(score, session, timing_);
        Ints numbers = Numbers(1);
        numbers.push_back(Numbers(3)[0]);
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}

// The upbeat test asks its x-to-time query about the system of the stave,
// at the first bar line of the system's top stave, with grace notes only
// when the opening holds nothing else; the answer alone decides.
TEST_F(BarNumbers, UpbeatTestAsksItsQueryAboutTheFirstBarLine)
{
    struct Question {
        int first, last, x;
        bool graceNotes;
        bool operator==(const Question&) const = default;
    };
    class RecordingTimes : public XToTimeQuery {
    public:
        double UpbeatTimeAfter(Score&, const EditSession&, int first, int last, int x, bool graceNotes) const override
        {
            asked.push_back({first, last, x, graceNotes});
            return answer;
        }
        double answer = 0;
        mutable std::vector<Question> asked;
    };

    Systems({1, 2});
    AddClef(2, 24, ckTreble);
    AddTime(2, 40, 3, 4);
    AddNote(2, 60, 0, durCrotchet);
    AddBar(2, 90);
    FullBar(2, 100, 3);
    AddTime(3, 40, 3, 4);
    AddNote(3, 60, 0, durCrotchet);
    score.Stave(3).objects[score.Stave(3).nobj].note.nsize = 1;   // a grace note alone

    struct Case {
        const char* name;
        int stave;
        double answer;
        bool upbeat;
        Question asked;
    };
    const Case cases[] = {
        {"one beat of three", 2, 1.0, true, {2, 3, 90, false}},
        {"a full bar", 2, 3.0, false, {2, 3, 90, false}},
        {"nothing timed", 2, 0.0, false, {2, 3, 90, false}},
        {"a grace note alone sounds", 3, 0.5, true, {2, 3, 90, true}},
    };
    for (const Case& c : cases) {
        RecordingTimes times;
        times.answer = c.answer;
        EXPECT_EQ(StartsWithUpbeat(score, session, times, c.stave), c.upbeat) << c.name;
        ASSERT_EQ(times.asked.size(), 1u) << c.name;
        EXPECT_EQ(times.asked[0], c.asked) << c.name;
    }

    RecordingTimes never;
    EXPECT_FALSE(StartsWithUpbeat(score, session, never, 1)) << "no time signature: no question";
    EXPECT_TRUE(never.asked.empty());
}

// Three systems: the first opens with a full bar, the second with a bar
// line before its first note, the third with a multi-bar rest of 8.
TEST_F(BarNumbers, RenumberAllBarsCountsWrittenBars)
{
    Systems({2, 1, 1});
    FullBar(1, 40);
    FullBar(1, 140);
    AddNote(2, 40, 0, durCrotchet);   // a lower stave's notes do not count
    AddBar(3, 30);
    FullBar(3, 40);
    Bar(3, 1).btyp = blRepeatStart;   // styles play no part
    FullBar(3, 140);
    FullBar(4, 40);
    AddMultiRest(4, 160, 8);
    AddBar(4, 200);
    FullBar(4, 220);
    score.Stave(1).sbarn = 1;

    RenumberAllBars(score, session, timing_);
    EXPECT_EQ(Numbers(1), (Ints{2, 3}));
    EXPECT_EQ(int{score.Stave(1).sbarn}, 1);
    EXPECT_EQ(Val(score.Stave(2).sbarn), 1);   // the whole system takes the number
    EXPECT_EQ(Val(score.Stave(3).sbarn), 3);
    EXPECT_EQ(Numbers(3), (Ints{3, 4, 5}));   // the opening bar line stays at 3
    EXPECT_EQ(Val(score.Stave(4).sbarn), 5);
    EXPECT_EQ(Numbers(4), (Ints{6, 14, 15}));   // 8 bars of rest between 6 and 14

    // A start number carried by stave 1.
    score.Stave(1).sbarn = 10;
    RenumberAllBars(score, session, timing_);
    EXPECT_EQ(Numbers(1), (Ints{11, 12}));
    EXPECT_EQ(Numbers(4), (Ints{15, 23, 24}));
    EXPECT_TRUE(window_.drawn.empty());
}

// An object in hand stands unfinished in the reserved last slot of the
// current stave: the numbering counts the score as it would be without it,
// so numbers refreshed while it is in hand stay right when it is dropped.
TEST_F(BarNumbers, TheObjectInHandIsNoPartOfTheNumbering)
{
    struct Case {
        const char* name;
        int beatsBefore;   // crotchets before the first bar line
        TObjectType inHand;
        int x;             // where it stands
        bool doubled;      // the stave holds two bar lines at one x as well
    };
    const Case cases[] = {
        {"a bar line in hand after the first crotchet of a full bar", 4, otBarline, 50, false},
        {"a note in hand completing an upbeat", 3, otNote, 100, false},
        {"a bar line in hand beside a doubled bar line", 4, otBarline, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        Systems({1, 1});
        AddTime(1, 30, 4, 4);
        int x = 40;
        for (int k = 0; k < c.beatsBefore; ++k, x += 20)
            AddNote(1, x, 0, durCrotchet);
        AddBar(1, x + 20);
        FullBar(1, x + 30);
        FullBar(2, 40);
        score.Stave(1).sbarn = 1;
        RenumberAllBars(score, session, timing_);
        const Ints numbers = Numbers(1);
        const int second = Val(score.Stave(2).sbarn);

        if (c.doubled) {
            // The stave's last bar line once more, after it.
            int last = 0;
            for (int i = 1; i <= score.Stave(1).nobj; ++i)
                if (score.Stave(1).objects[i].typ == otBarline)
                    last = i;
            ASSERT_GT(last, 0);
            Append(1, otBarline, Val(score.Stave(1).objects[last].x));
        }
        const int count = Val(score.Stave(1).nobj);
        Append(1, c.inHand, c.x);
        if (c.inHand == otNote)
            score.Stave(1).objects[score.Stave(1).nobj].note.d = durCrotchet;
        session.CurStave = 1;
        session.ObjectPending = true;
        RenumberAllBars(score, session, timing_);
        session.ObjectPending = false;
        const int slot = score.Stave(1).nobj;
        EXPECT_EQ(slot, count + 1) << "nothing packed under the object in hand";
        EXPECT_EQ(score.Stave(1).objects[slot].typ, c.inHand) << "the object in hand keeps its slot";
        EXPECT_EQ(Val(score.Stave(1).objects[slot].x), c.x);
        EXPECT_EQ(Val(score.Stave(1).sbarn), 1);
        EXPECT_EQ(Val(score.Stave(2).sbarn), second);
        --score.Stave(1).nobj;   // dropped
        Ints expected = numbers;
        if (c.doubled)
            expected.push_back(numbers.back());   // the doubled bar line ends the same bar
        EXPECT_EQ(Numbers(1), expected);
    }
}

TEST_F(BarNumbers, ForcedNumbersRestartTheSequence)
{
    Systems({1, 1});
    FullBar(1, 40);
    FullBar(1, 140);
    FullBar(1, 240);
    FullBar(2, 40);
    Bar(1, 10).fbn = 50;   // the second bar line
    score.Stave(1).sbarn = 1;
    RenumberAllBars(score, session, timing_);
    EXPECT_EQ(Numbers(1), (Ints{2, 50, 51}));
    EXPECT_EQ(Numbers(2), (Ints{52}));
    EXPECT_EQ(Val(score.Stave(2).sbarn), 51);
}

// Message 1079 counts the forced numbers of the range; Yes clears them all,
// No keeps them, and the excluded bar line alone asks nothing.
TEST_F(BarNumbers, ForcedNumberQuestion)
{
    Systems({1, 1});
    FullBar(1, 40);
    FullBar(1, 140);
    FullBar(2, 40);
    Bar(1, 5).fbn = 20;
    Bar(2, 5).fbn = 30;
    const std::string question =
        "prefix:  There are 2 barlines which have their numbers 'forced' to be a particular value in the range "
        "of staves to be renumbered.\n\nDo you want to have these re-numbered sequentially now?";

    {
        RecordingMessageBoxes boxes;
        boxes.Answer(mrNo);
        RenumberBars(score, session, timing_, 1, 2, 1, "prefix: ", false, 0, 0, true, 3, 0);
        EXPECT_EQ(boxes.texts(MessageKind::Question), (std::vector<std::string>{question}));
        EXPECT_EQ(boxes.messages()[0].caption, "Warning");
        EXPECT_EQ(Numbers(1), (Ints{20, 21}));
        EXPECT_EQ(Numbers(2), (Ints{30}));
        EXPECT_EQ(window_.drawn, (Ints{1}));
    }
    {
        RecordingMessageBoxes boxes;
        EXPECT_EQ(CountForcedBarNumbers(score, 1, 0, 2, 5, 2), 1);
        boxes.Answer(mrYes);
        RenumberBars(score, session, timing_, 1, 2, 1, "", false, 5, 2, false, 3, 0);
        EXPECT_EQ(boxes.texts(MessageKind::Question).size(), 1u);
        EXPECT_EQ(Bar(1, 5).fbn, 0);
        EXPECT_EQ(Bar(2, 5).fbn, 0);   // the excluded one is cleared too
        EXPECT_EQ(Numbers(1), (Ints{2, 3}));
        EXPECT_EQ(Numbers(2), (Ints{4}));
    }
    {
        RecordingMessageBoxes boxes;
        Bar(2, 5).fbn = 30;
        RenumberBars(score, session, timing_, 1, 2, 1, "", false, 5, 2, false, 3, 0);
        EXPECT_TRUE(boxes.messages().empty());
        EXPECT_EQ(Numbers(2), (Ints{30}));
    }
}

// Position 3, every 5th bar: numbers 5, 10 ... show at their bar lines,
// except the bar line that closes a system after its last note, whose
// number goes to the start of the continuing stave instead.
TEST_F(BarNumbers, ShowFlagsAndSystemStartNumbers)
{
    Systems({2, 2});
    Name(1, "Flute");
    Name(2, "Oboe");
    Name(3, "Oboe");
    Name(4, "Flute");
    int x = 30;
    for (int k = 0; k < 4; ++k, x += 100)
        FullBar(1, x);   // bar lines 2..5: the last closes the system
    for (int k = 0; k < 5; ++k)
        FullBar(3, 30 + 90 * k);   // 6..10
    AddNote(3, 480, 0, durCrotchet);   // a note after the last bar line
    score.ScoreSettings.barnumtype = bnpAboveBarline;
    score.ScoreSettings.barnumfreq = 5;
    score.Stave(1).sbarn = 1;
    RenumberAllBars(score, session, timing_);
    EXPECT_EQ(Numbers(1), (Ints{2, 3, 4, 5}));
    EXPECT_EQ(Shown(1), (Ints{0, 0, 0, 0}));
    EXPECT_TRUE(score.Stave(4).startNumbered);   // the flute continues on stave 4
    EXPECT_FALSE(score.Stave(3).startNumbered);
    EXPECT_EQ(Numbers(3), (Ints{6, 7, 8, 9, 10}));
    EXPECT_EQ(Shown(3), (Ints{0, 0, 0, 0, 1}));

    score.ScoreSettings.barnumtype = bnpStaveUpperLeft;
    RenumberAllBars(score, session, timing_);
    EXPECT_EQ(Shown(3), (Ints{0, 0, 0, 0, 0}));
    EXPECT_FALSE(score.Stave(4).startNumbered);
}

TEST_F(BarNumbers, DuplicateBarlinesAreMergedFirst)
{
    Systems({1});
    FullBar(1, 40);
    TScoreObject& end = Append(1, otBarline, 120);   // a repeat end and start at one x
    end.barline.btyp = blRepeatEnd;
    Bar(1, 5).btyp = blRepeatStart;
    FullBar(1, 140);
    Append(1, otBarline, 220).barline.btyp = blDouble;
    score.Stave(1).sbarn = 1;
    RenumberAllBars(score, session, timing_);
    EXPECT_EQ(Numbers(1), (Ints{2, 3}));
    int styles[2] = {-1, -1}, k = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otBarline)
            styles[k++] = score.Stave(1).objects[i].barline.btyp;
    EXPECT_EQ(styles[0], blRepeatBoth);
    EXPECT_EQ(styles[1], blDouble);   // ranks above the normal bar line
}

TEST_F(BarNumbers, DrawingPositions)
{
    Systems({2, 1});
    AddClef(1, 30, ckTreble);
    AddNote(1, 90, 0, durCrotchet);
    AddNote(2, 70, 0, durCrotchet);
    EXPECT_EQ(AfterClefX(score, 1), 40);
    EXPECT_EQ(AfterClefX(score, 2), 0);

    int x = -1;
    EXPECT_FALSE(BarNumberIndent(score, 1, x));   // position 0
    EXPECT_EQ(x, 0);
    score.ScoreSettings.barnumtype = bnpAboveBarline;
    score.ScoreSettings.barnumfreq = 1;
    score.Stave(1).showbn = 1;
    score.Stave(2).showbn = 1;
    score.Stave(1).startNumbered = 1;
    ASSERT_TRUE(BarNumberIndent(score, 2, x));
    EXPECT_GT(x, 30);   // right of the clef
    EXPECT_LE(x, 40 + 10);

    score.Stave(3).showbn = 1;
    score.Stave(3).startNumbered = 1;
    AddNote(3, 100, 0, durCrotchet);
    ASSERT_TRUE(BarNumberIndent(score, 3, x));
    EXPECT_EQ(x, 80);   // no clef: 20 before the first note
    score.Stave(3).nobj = 0;
    AddBar(3, 50);
    AddNote(3, 100, 0, durCrotchet);
    EXPECT_FALSE(BarNumberIndent(score, 3, x));   // drawn at that bar line
    EXPECT_EQ(x, 0);

    Point offset;
    score.ScoreSettings.barnumtype = bnpLeftOfStave;
    BarNumberOffset(score, 3, offset);
    EXPECT_EQ(offset, (Point{-3, 0}));
    BarNumberOffset(score, 1, offset);   // joined: drawn as upper left
    EXPECT_EQ(offset, (Point{0, -(8 * 5 / 2) - 10}));
    score.Stave(2).size = 1;
    BarNumberOffset(score, 2, offset);   // below a joined stave
    EXPECT_EQ(offset, (Point{0, -(5 * 5 / 2) - 10}));
    score.ScoreSettings.barnumtype = bnpAboveBarline;
    BarNumberOffset(score, 2, offset);
    EXPECT_EQ(offset, (Point{0, 0}));
}

TEST_F(BarNumbers, BarMaintenanceApply)
{
    Systems({2, 1});
    FullBar(1, 40);
    FullBar(3, 40);
    score.Stave(1).sbarn = 4;
    score.ScoreSettings.barnumtype = bnpNone;
    BarMaintenanceValues preset = BarMaintenancePreset(score);
    EXPECT_EQ(preset.barNumber, 4);
    EXPECT_EQ(preset.position, bnpNone);

    Ints gone;
    int moves = 0;
    BarMaintenanceCommands commands{[&](int n) { gone.push_back(n); }, [&] { ++moves; }, [&] { moves += 10; }};

    BarMaintenanceValues v = preset;
    v.operation = 1;
    v.barNumber = 12;
    ApplyBarMaintenance(score, session, v, commands, timing_);
    EXPECT_EQ(gone, (Ints{12}));
    EXPECT_FALSE(window_.Modified());
    EXPECT_TRUE(window_.drawn.empty());

    // The settings are saved with the score: a changed one marks it
    // modified whatever the operation, and the page shows it.
    v.boxed = true;
    ApplyBarMaintenance(score, session, v, commands, timing_);
    EXPECT_TRUE(score.ScoreSettings.boxedbarnums);
    EXPECT_TRUE(window_.Modified());
    EXPECT_EQ(window_.drawn.size(), 1u);
    window_.SetModified(false);
    window_.drawn.clear();

    v.operation = 2;
    v.position = bnpAboveBarline;
    v.frequency = 5;
    v.font.name = "Times";
    v.barNumber = 20;
    ApplyBarMaintenance(score, session, v, commands, timing_);
    EXPECT_EQ(score.ScoreSettings.barnumtype, bnpAboveBarline);
    EXPECT_EQ(score.ScoreSettings.barnumfreq, 5);
    EXPECT_EQ(score.ScoreSettings.barNumberFont.name, "Times");
    EXPECT_EQ((Ints{score.Stave(1).showbn, score.Stave(2).showbn, score.Stave(3).showbn}), (Ints{1, 0, 1}));
    EXPECT_EQ(Numbers(1), (Ints{21}));
    EXPECT_EQ(Numbers(3), (Ints{22}));
    EXPECT_TRUE(window_.Modified());
    EXPECT_EQ(window_.drawn.size(), 1u);   // the page, once

    v.operation = 3;
    ApplyBarMaintenance(score, session, v, commands, timing_);
    v.operation = 4;
    ApplyBarMaintenance(score, session, v, commands, timing_);
    EXPECT_EQ(moves, 11);

    FreshScore();
    EXPECT_EQ(BarMaintenancePreset(score).barNumber, 1);
}

TEST_F(BarNumbers, ForcingABarNumber)
{
    Systems({1});
    FullBar(1, 40);
    FullBar(1, 140);
    FullBar(1, 240);
    score.Stave(1).sbarn = 1;
    RecordingMessageBoxes boxes;
    UndoOpen();
    const auto before = std::make_unique<TStave>(score.Stave(1));
    EXPECT_TRUE(ApplyForcedBarNumber(score, session, 1, 10, 40, timing_));
    EXPECT_EQ(Numbers(1), (Ints{2, 40, 41}));
    EXPECT_TRUE(boxes.messages().empty());   // the forced bar line itself is not asked about
    EXPECT_TRUE(window_.Modified());
    EXPECT_EQ(window_.drawn.size(), 1u);

    // A number that stays, or no bar line: no edit at all.
    window_.SetModified(false);
    const int records = UndoCount;
    EXPECT_FALSE(ApplyForcedBarNumber(score, session, 1, 10, 40, timing_));   // unchanged
    EXPECT_FALSE(ApplyForcedBarNumber(score, session, 1, 1, 40, timing_));    // not a bar line
    EXPECT_EQ(UndoCount, records);
    EXPECT_FALSE(window_.Modified());

    // One undo step puts the stave back as it was before the number.
    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_EQ(std::memcmp(&score.Stave(1), before.get(), sizeof(TStave)), 0);
    EXPECT_FALSE(UndoAvailable());

    EXPECT_TRUE(ApplyForcedBarNumber(score, session, 1, 10, 40, timing_));
    EXPECT_TRUE(ApplyForcedBarNumber(score, session, 1, 10, 0, timing_));
    EXPECT_EQ(Numbers(1), (Ints{2, 3, 4}));
    UndoClose();
}

} // namespace
