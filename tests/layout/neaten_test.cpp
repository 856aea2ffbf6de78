#include "layout/neaten.h"

#include "layout/x_to_time.h"
#include "model/horizontal_measures.h"
#include "model/notes_fixture.h"
#include "model/program_settings.h"
#include "model/stave_bytes.h"
#include "model/symbols.h"
#include "playback/performance_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Times that a test lays down itself.
class FixedTimes : public XToTimeQuery {
public:
    explicit FixedTimes(std::vector<XTimeRow> rows = {}) : rows_(std::move(rows)) {}
    double UpbeatTimeAfter(Score&, const EditSession&, int, int, int, bool) const override { return 0; }
    std::vector<XTimeRow> NeatenTimes(Score&, const EditSession&, int, int, int) const override { return rows_; }

private:
    std::vector<XTimeRow> rows_;
};

class Neatening : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        score.ScoreSettings.fullbarrest = durSemibreve;
        score.ScoreSettings.neaten1 = lsStandard;
    }

    int Left(int stave, int i) { return ObjectLeftEdge(score, stave, i, true); }
    int Right(int stave, int i) { return ObjectRightEdge(score, stave, i, true); }
    int X(int stave, int i) { return score.Stave(stave).objects[i].x; }

    // A note whose left edge lies at `left`.
    int AddNoteWithLeftEdge(int stave, int left, int d)
    {
        const int i = AddNote(stave, 100, 0, d);
        score.Stave(stave).objects[i].x = std::int16_t(100 - (Left(stave, i) - left));
        return i;
    }
    int AddFullBarRest(int stave, int x)
    {
        const int i = AddRest(stave, x, durSemibreve);
        return i;
    }
};

TEST_F(Neatening, SpacingGapsByStyle)
{
    struct Case {
        int left, right;
        int tight, standard, broad;
    };
    const Case cases[] = {
        {ckStart, ckFirstClef, 8, 8, 8},
        {ckStart, ckNote, 16, 16, 16},
        {ckStart, ckBarline, 16, 16, 16},
        {ckFirstClef, ckFirstKey, 5, 7, 9},
        {ckFirstClef, ckNote, 18, 24, 32},
        {ckFirstClef, ckAccidental, 15, 20, 30},
        {ckFirstKey, ckFirstTime, 10, 14, 21},
        {ckFirstKey, ckNote, 16, 22, 30},
        {ckFirstTime, ckBarline, 12, 16, 24},
        {ckFirstTime, ckNote, 14, 18, 22},
        {ckFirstTime, ckAccidental, 10, 14, 21},
        {ckClef, ckNote, 0, 0, 0},
        {ckNote, ckNote, 0, 0, 0},
        {ckGap, ckFirstClef, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpacingGap(c.left, c.right, lsTight), c.tight) << c.left << "," << c.right;
        EXPECT_EQ(SpacingGap(c.left, c.right, lsStandard), c.standard) << c.left << "," << c.right;
        EXPECT_EQ(SpacingGap(c.left, c.right, lsBroad), c.broad) << c.left << "," << c.right;
    }
    EXPECT_EQ(BarToNoteGap(lsTight), 5);
    EXPECT_EQ(BarToNoteGap(lsStandard), 10);
    EXPECT_EQ(BarToNoteGap(lsBroad), 15);
}

// Four notes at times 0, 1, 1.5 and 2 (the last a minim) and the closing
// bar line: the free space goes between the timed columns in proportion to
// the time between them (ratio 0), equally (ratio 1) or half and half.
TEST_F(Neatening, TimedColumnsFollowTheMixOfDurationalAndEqualSpacing)
{
    for (const double ratio : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(ratio);
        FreshScore();
        MakeOneStave(100, 20, 600);
        std::vector<int> notes;
        notes.push_back(AddNoteWithLeftEdge(1, 36, durCrotchet));   // where the start gap puts it
        notes.push_back(AddNote(1, 150, 0, durQuaver));
        notes.push_back(AddNote(1, 200, 0, durQuaver));
        notes.push_back(AddNote(1, 260, 0, durMinim));
        const int bar = AddBar(1, 560);
        const FixedTimes times({{X(1, notes[0]), 0, 1}, {150, 1, 0.5}, {200, 1.5, 0.5}, {260, 2, 2}});
        const double t[] = {0, 1, 1.5, 2, 4};

        std::vector<int> objects = notes;
        objects.push_back(bar);
        long long fixed = Right(1, notes[0]) - 20;
        for (std::size_t n = 1; n < objects.size(); ++n)
            fixed += Right(1, objects[n]) - Left(1, objects[n]);
        const int lastRight = Right(1, bar);
        const double free = double(lastRight - 20 - fixed);
        const int firstX = X(1, notes[0]);

        ASSERT_EQ(NeatenSystem(score, session, times, 1, 0, ratio), NeatenResult::Neatened);

        EXPECT_EQ(X(1, notes[0]), firstX) << "the first column stays";
        EXPECT_EQ(Right(1, bar), lastRight) << "the system ends where it ended";
        for (std::size_t n = 1; n < objects.size(); ++n) {
            const double gap = Left(1, objects[n]) - Right(1, objects[n - 1]);
            const double expected = ratio * free / 4 + (1 - ratio) * free * (t[n] - t[n - 1]) / 4;
            EXPECT_NEAR(gap, expected, 1.0) << "column " << n;
        }
    }
}

// Neatening that cannot share out space must not divide by zero: it leaves
// every byte of the system as it was.
TEST_F(Neatening, NothingToShareLeavesTheSystemUnchanged)
{
    struct Case {
        const char* name;
        std::vector<XTimeRow> rows;
        bool secondNote;
        NeatenResult result;
    };
    const Case cases[] = {
        {"a time map without rows", {}, true, NeatenResult::Untimed},
        {"one timed column", {{0, 0, 1}}, true, NeatenResult::Untimed},
        {"no free column: one chord fills the system", {{0, 0, 1}}, false, NeatenResult::NoFreeSpace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeOneStave(100, 20, 600);
        const int first = AddNoteWithLeftEdge(1, 36, durCrotchet);
        AddNote(1, X(1, first), 2, durCrotchet);
        if (c.secondNote)
            AddNote(1, 300, 0, durCrotchet);
        std::vector<XTimeRow> rows = c.rows;
        for (XTimeRow& r : rows)
            r.x = X(1, first);
        const auto before = StaveBytes(score);
        EXPECT_EQ(NeatenSystem(score, session, FixedTimes(rows), 1, 0, 0.5), c.result);
        EXPECT_EQ(StaveBytes(score), before);
    }
    FreshScore();
    MakeOneStave(100, 20, 600);
    AddClef(1, 40, ckTreble);
    EXPECT_EQ(NeatenSystem(score, session, FixedTimes(), 1, 0, 0.5), NeatenResult::NoNotes);
}

// Every object of the system moves with the music it stands by, a shape
// drawn on the stave included, wherever it lies; only an immobile text stays
// where it was put.
TEST_F(Neatening, ShapesMoveWithTheMusicAndImmobileTextsStay)
{
    MakeOneStave(100, 20, 600);
    const int first = AddNoteWithLeftEdge(1, 36, durCrotchet);
    const int second = AddNote(1, 150, 0, durCrotchet);
    AddBar(1, 560);
    TScoreObject& circle = Append(1, otDrawobject, 150);
    circle.y = score.Stave(1).sy + 300;   // far below the stave
    circle.draw.p1x = 20;
    const int shape = score.Stave(1).nobj;
    TScoreObject& text = Append(1, otPageText, 150);
    text.piece.tatt = std::uint8_t(1u << tfImmobile);
    const int immobile = score.Stave(1).nobj;

    ASSERT_EQ(NeatenSystem(score, session, FixedTimes({{X(1, first), 0, 1}, {150, 1, 1}}), 1, 0, 0), NeatenResult::Neatened);
    ASSERT_NE(X(1, second), 150);
    EXPECT_EQ(X(1, shape), X(1, second));
    EXPECT_EQ(score.Stave(1).objects[shape].y, score.Stave(1).sy + 300);
    EXPECT_EQ(X(1, immobile), 150);
}

// The steps as the display of debug option "L" is shown them.
class RecordedSteps : public NeatenStepDisplay {
public:
    struct Step {
        int first;
        int last;
        std::vector<NeatenColumnView> columns;
        std::string label;
    };
    void ShowStep(int first, int last, const std::vector<NeatenColumnView>& columns, const char* label) override
    {
        steps.push_back({first, last, columns, label});
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const Step& s : steps)
            labels.push_back(s.label);
        return labels;
    }
    std::vector<Step> steps;
};

// With debug option "L" every labelled step of the spacing pass shows its
// columns, in the pass's order, and showing them changes nothing; without
// it nothing is shown. "I" adds the step that times the untimed columns.
TEST_F(Neatening, DebugOptionLShowsEveryStepOfTheSpacingPass)
{
    const std::vector<std::string> merges = {
        "start",
        "after merge small acc",
        "after merge smallacc+grace",
        "after merging gracenotes",
        "after merging gracenotes-barline",
        "after merge grace+note",
        "after combining clef-barline",
        "after combining First-TS",
        "after combining TSs",
        "after combining barline-KS",
        "after combining KS+note",
        "after combining barline-TS",
        "after merge accids",
        "after Clef+note",
        "after add padding",
        "after accid-note",
        "after bar-note",
    };
    struct Case {
        const char* options;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        {"", {}},
        {"L", {"ready to relocate"}},
        {"LI", {"after merge -1s", "ready to relocate"}},
    };
    std::vector<std::vector<std::uint8_t>> neatened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        FreshScore();
        MakeSystemStaves({2}, 20, 600);
        score.Stave(1).sy = 100;
        score.Stave(2).sy = 200;
        AddClef(1, 40, ckTreble);
        AddTime(1, 60, 4, 4);
        AddNote(1, 100, 0, durCrotchet);
        AddNote(2, 100, 0, durCrotchet);
        AddNote(1, 180, 0, durMinim);
        AddBar(1, 560);
        for (const char* o = c.options; *o; ++o)
            session.Window().ownOptions.DebugOptions.set(std::uint8_t(*o));
        RecordedSteps display;
        const FixedTimes times({{100, 0, 1}, {180, 1, 2}});
        EXPECT_EQ(NeatenSystem(score, session, times, 2, 0, 0.5, &display), NeatenResult::Neatened);

        if (std::string(c.options).empty()) {
            neatened = StaveBytes(score);
        } else if (std::string(c.options) == "L") {
            EXPECT_EQ(StaveBytes(score), neatened) << "showing the steps moves nothing";
        }
        if (c.tail.empty()) {
            EXPECT_TRUE(display.steps.empty());
            continue;
        }
        std::vector<std::string> labels = merges;
        labels.insert(labels.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(display.Labels(), labels);
        for (const RecordedSteps::Step& step : display.steps) {
            EXPECT_EQ(step.first, 1);
            EXPECT_EQ(step.last, 2);
            ASSERT_FALSE(step.columns.empty());
            EXPECT_EQ(step.columns.front().kind, ckStart) << step.label;
        }
        // The first step shows the columns as gathered: start, first clef,
        // first time signature, two note columns, the bar line.
        std::vector<int> kinds;
        for (const NeatenColumnView& v : display.steps.front().columns)
            kinds.push_back(v.kind);
        EXPECT_EQ(kinds, (std::vector<int>{ckStart, ckFirstClef, ckFirstTime, ckNote, ckNote, ckBarline}));
        EXPECT_EQ(display.steps.front().columns[3].time, 0.0);
        EXPECT_EQ(display.steps.front().columns[4].time, 1.0);
        // Padding brings the gap columns of the stave start.
        const RecordedSteps::Step& padded = display.steps[14];
        EXPECT_TRUE(std::any_of(padded.columns.begin(), padded.columns.end(),
                                [](const NeatenColumnView& v) { return v.kind == ckGap; }));
    }
}

// The start of the stave keeps the gaps of the left-spacing style before
// the first note.
TEST_F(Neatening, StaveStartKeepsTheGapsOfTheLeftSpacing)
{
    struct Case {
        int style;
        bool key;
        int clefToNext, keyToNote;
    };
    const Case cases[] = {
        {lsTight, false, 18, 0}, {lsStandard, false, 24, 0}, {lsBroad, false, 32, 0},
        {lsTight, true, 5, 16},  {lsStandard, true, 7, 22},  {lsBroad, true, 9, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style * 10 + c.key);
        FreshScore();
        score.ScoreSettings.neaten1 = std::uint8_t(c.style);
        MakeOneStave(100, 20, 600);
        const int clef = AddClef(1, 35, ckTreble);
        const int key = c.key ? AddKey(1, 70, 2) : 0;
        const int note = AddNote(1, 120, 0, durCrotchet);
        AddNote(1, 250, 0, durCrotchet);
        const int bar = AddBar(1, 400);
        const FixedTimes times({{120, 0, 1}, {250, 1, 1}});

        ASSERT_EQ(NeatenSystem(score, session, times, 1, 0, 0), NeatenResult::Neatened);
        EXPECT_EQ(Left(1, clef) - 20, 8) << "the clef's ink starts 8 pixels into the stave";
        if (c.key) {
            EXPECT_EQ(Left(1, key) - Right(1, clef), c.clefToNext);
            EXPECT_EQ(Left(1, note) - Right(1, key), c.keyToNote);
        } else {
            EXPECT_EQ(Left(1, note) - Right(1, clef), c.clefToNext);
        }
        EXPECT_EQ(X(1, bar), 400) << "the last column keeps its place";
    }
}

// A grace note (a small note with no normal note at or before it) before a
// note with its stem the other way keeps room for the heads: 2 pixels when
// they cannot touch, 4 when they can, 8 when it is not beamed back.
TEST_F(Neatening, GraceNotesKeepRoomBeforeTheNoteTheyLeadTo)
{
    struct Case {
        const char* name;
        int graceP, noteP;
        bool beamedBack;
        int gap;
    };
    const Case cases[] = {
        {"heads clear of each other", 4, 0, false, 2},
        {"heads that can touch, beamed back", 0, 2, true, 4},
        {"heads that can touch, not beamed back", 0, 2, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystemStaves({2}, 20, 600);
        score.Stave(1).sy = 100;
        score.Stave(2).sy = 200;
        AddNoteWithLeftEdge(1, 36, durCrotchet);
        AddNote(1, 150, 0, durCrotchet);
        AddNote(1, 300, 0, durCrotchet);
        AddBar(1, 560);
        const int before = AddNote(2, 100, c.graceP, durQuaver, stemUp);
        const int grace = AddNote(2, 120, c.graceP, durQuaver, stemUp);
        score.Stave(2).objects[before].note.nsize = 1;
        score.Stave(2).objects[grace].note.nsize = 1;
        if (c.beamedBack)
            Beam(2, before, grace);
        const int note = AddNote(2, 150, c.noteP, durCrotchet, stemDown);
        const FixedTimes times({{X(1, 1), 0, 1}, {150, 1, 1}, {300, 2, 1}});

        ASSERT_EQ(NeatenSystem(score, session, times, 1, 0, 0.5), NeatenResult::Neatened);
        const int columnLeft = std::min(Left(1, 2), Left(2, note));
        EXPECT_NEAR(columnLeft - Right(2, grace), c.gap, 1);
    }
}

// A clef, key and time signature changed inside the system stand between
// two timed notes: they keep their widths and clear each other, however
// little time lies between the notes.
TEST_F(Neatening, SignatureChangesInsideTheSystemKeepTheirWidth)
{
    for (const double ratio : {0.0, 1.0}) {
        SCOPED_TRACE(ratio);
        FreshScore();
        MakeOneStave(100, 20, 600);
        AddClef(1, 40, ckTreble);
        const int a = AddNote(1, 100, 0, durMinim);
        const int b = AddNote(1, 200, 0, durQuaver);
        const int bar = AddBar(1, 230);
        const int clef = AddClef(1, 250, ckBass);
        const int key = AddKey(1, 285, -4);
        const int time = AddTime(1, 330, 6, 8);
        const int c = AddNote(1, 360, 0, durMinim);
        AddNote(1, 500, 0, durMinim);
        AddBar(1, 580);
        const FixedTimes times({{100, 0, 2}, {200, 2, 0.5}, {360, 2.5, 2}, {500, 4.5, 2}});
        const std::vector<int> row = {b, bar, clef, key, time, c};
        std::vector<int> widths;
        for (int i : row)
            widths.push_back(Right(1, i) - Left(1, i));

        ASSERT_EQ(NeatenSystem(score, session, times, 1, 0, ratio), NeatenResult::Neatened);
        for (std::size_t k = 0; k < row.size(); ++k) {
            EXPECT_NEAR(Right(1, row[k]) - Left(1, row[k]), widths[k], 1) << "object " << row[k];
            if (k > 0) {
                EXPECT_LE(Right(1, row[k - 1]), Left(1, row[k])) << "objects " << row[k - 1] << " and " << row[k];
            }
        }
        EXPECT_LT(Right(1, a), Left(1, b));
    }
}

// Columns of different kinds that overlap (an accidental that matches no
// note, under the note before it) take their room once: a system packed
// with them still has the little space between the pairs to share.
TEST_F(Neatening, OverlappingColumnsTakeTheirRoomOnce)
{
    MakeOneStave(100, 20, 2000);
    const int first = AddNoteWithLeftEdge(1, 36, durCrotchet);
    // Probe the widths, then lay pairs of a note and an accidental 4 pixels
    // into it, 2 pixels apart from the next pair.
    const int noteLeft = Left(1, first) - X(1, first);
    const int noteWidth = Right(1, first) - Left(1, first);
    Append(1, otAccidental, 500).accidental.ap = 9;
    const int accLeft = Left(1, 2) - 500;
    const int accWidth = Right(1, 2) - Left(1, 2);
    score.Stave(1).nobj = 1;
    std::vector<XTimeRow> rows = {{X(1, first), 0, 1}};
    int edge = Right(1, first) + 2;
    for (int k = 1; k <= 12; ++k) {
        const int x = edge - noteLeft;
        AddNote(1, x, 0, durCrotchet);
        rows.push_back({x, double(k), 1});
        const int accidentalLeft = edge + noteWidth - 4;
        Append(1, otAccidental, accidentalLeft - accLeft).accidental.ap = 9;
        edge = accidentalLeft + accWidth + 2;
    }
    const int bar = AddBar(1, 0);
    score.Stave(1).objects[bar].x = std::int16_t(edge - (Left(1, bar) - 0));
    score.Stave(1).maxx = std::int16_t(Right(1, bar));

    ASSERT_EQ(NeatenSystem(score, session, FixedTimes(rows), 1, 0, 1.0), NeatenResult::Neatened);
    for (int i = 3; i < bar; i += 2)
        EXPECT_LE(Right(1, i - 1), Left(1, i + 1) + 1) << "the pairs stay in order, object " << i;
}

// Notes of one stave that follow each other but stand so close that they
// overlap (typed as small notes and then made normal, or nudged together)
// are still two columns with two times: the pair is spaced by its values
// like any other, heads and dot clear of each other. Notes of two staves
// that overlap stay one column, and so does a chord.
TEST_F(Neatening, NotesOfOneStaveThatOverlapAreSpacedByTheirTimes)
{
    for (const double ratio : {0.0, 0.5}) {
        SCOPED_TRACE(ratio);
        FreshScore();
        MakeSystemStaves({2}, 20, 600);
        score.Stave(1).sy = 100;
        score.Stave(2).sy = 200;
        const int dotted = AddNote(1, 100, 0, durQuaver, stemDown);
        N(1, dotted).dots = 1;
        const int chordNote = AddNote(1, 100, 4, durQuaver, stemDown);
        N(1, chordNote).dots = 1;
        const int semi = AddNote(1, 110, 1, durSemiquaver, stemDown);
        Beam(1, dotted, semi);
        const int next = AddNote(1, 200, 2, durCrotchet, stemDown);
        AddNote(1, 300, 3, durCrotchet, stemDown);
        AddBar(1, 560);
        const int lower = AddNote(2, 103, 0, durMinim, stemDown);   // under the dotted quaver, overlapping it
        ASSERT_GE(Right(1, dotted), Left(1, semi)) << "the pair overlaps as typed";
        const FixedTimes times({{100, 0, 0.75}, {103, 0, 2}, {110, 0.75, 0.25}, {200, 1, 1}, {300, 2, 1}});

        ASSERT_EQ(NeatenSystem(score, session, times, 1, 0, ratio), NeatenResult::Neatened);
        EXPECT_EQ(X(1, chordNote), X(1, dotted)) << "the chord stays one";
        EXPECT_EQ(X(2, lower) - X(1, dotted), 3) << "the other stave's note stays with its column";
        EXPECT_LT(Right(1, dotted), Left(1, semi)) << "heads and dot clear of each other";
        EXPECT_GT(X(1, semi) - X(1, dotted), X(1, next) - X(1, semi))
            << "three quarters of a beat before the semiquaver, a quarter after it";
    }
}

TEST_F(Neatening, AccidentalsSnapToTheNoteOfTheirPosition)
{
    struct Case {
        const char* name;
        int ap;
        bool barBetween;
        bool secondInChord;   // a stem-down second: a head on the wrong side
        int expectedX;
    };
    const Case cases[] = {
        {"the note of its position in the chord after it", 3, false, false, 200},
        {"no note of its position", 5, false, false, 150},
        {"a bar line ends the search", 3, true, false, 150},
        {"room for a wrong-side head", 3, false, true, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeOneStave(100, 20, 600);
        Append(1, otAccidental, 150).accidental.ap = std::int8_t(c.ap);
        const int acc = score.Stave(1).nobj;
        if (c.barBetween)
            AddBar(1, 170);
        const int stem = c.secondInChord ? stemDown : stemUp;
        AddNote(1, 200, 1, durCrotchet, stem);
        AddNote(1, 200, 3, durCrotchet, stem);
        if (c.secondInChord)
            AddNote(1, 200, 4, durCrotchet, stem);
        SnapAccidentalsToNotes(score, 1);
        EXPECT_EQ(X(1, acc), c.expectedX);
    }
}

TEST_F(Neatening, LoneWholeBarRestsGoToTheMiddleOfTheirBars)
{
    MakeSystemStaves({2}, 20, 600);
    score.Stave(1).sy = 100;
    score.Stave(2).sy = 200;
    AddClef(1, 40, ckTreble);
    AddNote(1, 80, 0, durCrotchet);
    AddBar(1, 200);
    const int lone = AddFullBarRest(1, 230);
    AddBar(1, 400);
    const int twoA = AddFullBarRest(1, 420);
    const int twoB = AddFullBarRest(1, 460);
    AddBar(1, 500);
    // An overfull bar: the rest stays before the notes that follow it,
    // which would otherwise play after it.
    const int overfull = AddFullBarRest(1, 510);
    const int after = AddNote(1, 530, 0, durCrotchet);
    AddBar(1, 560);
    const int last = AddFullBarRest(1, 570);
    AddClef(2, 40, ckBass);
    const int lower = AddFullBarRest(2, 60);
    const int lowerNote = AddNote(2, 300, 0, durCrotchet);
    const int musicStart = MusicStartXOf(score, 2);

    CentreLoneObjectsInBars(score, session, 1);
    EXPECT_EQ(X(1, lone), 300);
    EXPECT_EQ(X(1, twoA), 420);
    EXPECT_EQ(X(1, twoB), 460);
    EXPECT_EQ(X(1, overfull), 510) << "a rest with notes in its bar is not alone";
    EXPECT_EQ(X(1, after), 530);
    EXPECT_EQ(X(1, last), 580) << "the last bar ends at the stave's right end";

    CentreLoneObjectsInBars(score, session, 2);
    EXPECT_EQ(score.Stave(2).nobj, 3) << "the top stave's bar lines are not kept";
    (void)lowerNote;
    EXPECT_EQ(X(2, lower), (musicStart + 200) / 2) << "the first bar starts at the music start";
}

TEST_F(Neatening, LeadingFullBarRestsAreTimedAsCrotchetsAndGetTheirValueBack)
{
    MakeSystemStaves({2}, 20, 600);
    const int a = AddFullBarRest(1, 100);
    AddBar(1, 200);
    AddNote(1, 250, 0, durCrotchet);
    const int b = AddFullBarRest(2, 100);

    const std::vector<StaveObject> rests = ShortenLeadingBarRests(score, 1, 2);
    ASSERT_EQ(rests.size(), 2u);
    EXPECT_EQ(N(1, a).d, durCrotchet);
    EXPECT_EQ(N(2, b).d, durCrotchet);
    RestoreLeadingBarRests(score, rests);
    EXPECT_EQ(N(1, a).d, durSemibreve);
    EXPECT_EQ(N(2, b).d, durSemibreve);

    AddNote(2, 150, 0, durCrotchet);   // a real note before the bar line
    EXPECT_TRUE(ShortenLeadingBarRests(score, 1, 2).empty());
    EXPECT_EQ(N(1, a).d, durSemibreve);
}

// With the performance builder's own times: a crotchet, two quavers and a
// minim, spaced in proportion to their start times; the next system stays.
TEST_F(Neatening, SystemIsSpacedByThePerformanceTimes)
{
    MakeSystemStaves({1, 1}, 20, 600);
    score.Stave(1).sy = 100;
    score.Stave(2).sy = 300;
    AddClef(1, 40, ckTreble);
    AddTime(1, 60, 4, 4);
    std::vector<int> notes;
    notes.push_back(AddNote(1, 100, 0, durCrotchet));
    notes.push_back(AddNote(1, 120, 1, durQuaver));
    notes.push_back(AddNote(1, 300, 2, durQuaver));
    notes.push_back(AddNote(1, 340, 3, durMinim));
    const int bar = AddBar(1, 560);
    AddNote(2, 100, 0, durSemibreve);
    const auto nextSystem = StaveBytes(score, 2);

    ASSERT_EQ(NeatenSystem(score, session, PerformanceTiming(), 1, 0, 0.0), NeatenResult::Neatened);
    const double crotchetGap = Left(1, notes[1]) - Right(1, notes[0]);
    const double quaverGap = Left(1, notes[2]) - Right(1, notes[1]);
    const double secondQuaverGap = Left(1, notes[3]) - Right(1, notes[2]);
    const double minimGap = Left(1, bar) - Right(1, notes[3]);
    // Rounding to whole pixels twice (the spacing, then the fit to the
    // system's end) leaves a pixel or two either way.
    EXPECT_NEAR(quaverGap, secondQuaverGap, 2);
    EXPECT_NEAR(crotchetGap, quaverGap + secondQuaverGap, 3);
    EXPECT_NEAR(minimGap, 2 * crotchetGap, 4);
    EXPECT_EQ(StaveBytes(score, 2), nextSystem);
}

} // namespace

namespace {

// A lower stave typed off the columns of the one above, each stave adding
// up in every bar: neatened with the performance builder's own times, the
// notes that sound together stand together, and the rest of each stave
// stays in its order and keeps its notes' times.
TEST_F(Neatening, NotesThatSoundTogetherByTheirStavesValuesComeToStandTogether)
{
    MakeSystemStaves({2}, 20, 600);
    score.Stave(1).sy = 100;
    score.Stave(2).sy = 300;
    for (int s : {1, 2}) {
        AddClef(s, 40, ckTreble);
        AddTime(s, 60, 3, 4);
    }
    std::vector<int> top;
    for (int x : {100, 150, 200})
        top.push_back(AddNote(1, x, 0, durCrotchet));
    AddBar(1, 250);
    for (int x : {270, 320, 370})
        top.push_back(AddNote(1, x, 0, durCrotchet));
    AddBar(1, 420);
    // A dotted minim a little right of the first crotchet; in the second
    // bar a crotchet (with its sharp) and a minim, each short of its beat.
    N(2, AddNote(2, 125, -2, durMinim)).dots = 1;
    TScoreObject& sharp = Append(2, otAccidental, 300);
    sharp.accidental.ap = 2;
    sharp.accidental.atyp = 1;
    AddNote(2, 300, 2, durCrotchet);
    AddNote(2, 330, 0, durMinim);

    ASSERT_EQ(NeatenSystem(score, session, PerformanceTiming(), 1, 0, 0.0), NeatenResult::Neatened);
    int heldAt = 0, sharpenedAt = 0, minimAt = 0, sharpAt = 0;
    for (int i = 1; i <= score.Stave(2).nobj; ++i) {
        const TScoreObject& o = score.Stave(2).objects[i];
        if (o.typ == otAccidental)
            sharpAt = o.x;
        else if (o.typ == otNote && o.note.d == durMinim && o.note.dots)
            heldAt = o.x;
        else if (o.typ == otNote && o.note.d == durCrotchet)
            sharpenedAt = o.x;
        else if (o.typ == otNote)
            minimAt = o.x;
    }
    EXPECT_EQ(heldAt, X(1, top[0]));
    EXPECT_EQ(sharpenedAt, X(1, top[3]));
    EXPECT_EQ(minimAt, X(1, top[4]));
    EXPECT_LE(sharpAt, sharpenedAt) << "the sharp before its note";
    EXPECT_GT(sharpAt, X(1, top[2])) << "and after the bar before";
}

} // namespace
