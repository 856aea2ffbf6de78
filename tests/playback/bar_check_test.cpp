// The bar timing engine and the bar-length check: bars whose notes do not
// add up to the time signature are listed once, part by part, and the
// check leaves the score and the undo ring exactly as they were.

#include "performance_fixture.h"

#include "model/curve_chains.h"
#include "model/groups.h"
#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/symbols.h"
#include "model/undo_ring.h"
#include "playback/bar_check.h"
#include "playback/bar_timing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One bar: the notes in it, each an x step of 20 apart.
struct BarNote {
    int d = durCrotchet;
    int s = stemUp;
    bool rest = false;
    std::uint16_t dm = 0;
    int dots = 0;
    bool sameX = false;   // at the x of the note before (a chord or a second voice)
};
using Bar = std::vector<BarNote>;

struct Found {
    int stave;
    int bar;
    double found;
    double expected;
    int noTimeSig;
    // Lengths of tuplets are not exact in binary.
    bool operator==(const Found& o) const
    {
        return stave == o.stave && bar == o.bar && std::abs(found - o.found) < 1e-9
            && std::abs(expected - o.expected) < 1e-9 && noTimeSig == o.noTimeSig;
    }
};

std::ostream& operator<<(std::ostream& os, const Found& f)
{
    return os << "{stave " << f.stave << ", bar " << f.bar << ", found " << f.found << ", expected " << f.expected
              << ", no time " << f.noTimeSig << "}";
}

const BarNote Q{};
const BarNote Q3{.d = durQuaver, .dm = MakeTupletRatio(3, 2)};
const BarNote M{.d = durMinim};

Bar Crotchets(int n)
{
    return Bar(std::size_t(n), Q);
}

class BarCheckTest : public PerformanceTest {
protected:
    // Fills the stave from x 100 on: a time signature (unless 0), then the
    // bars, each closed by a bar line when the stave is its system's top.
    // Returns the x of the last bar line.
    int Fill(int stave, int top, int bot, const std::vector<Bar>& bars, int x = 100, bool closeLast = true)
    {
        if (top != 0)
            AddTime(stave, 40, top, bot);
        for (std::size_t b = 0; b < bars.size(); ++b) {
            for (const BarNote& n : bars[b]) {
                if (!n.sameX)
                    x += 20;
                Add(stave, {.x = x, .d = n.d, .p = n.s == stemDown ? -4 : 2, .s = n.s, .dots = n.dots,
                            .rest = n.rest, .dm = n.dm});
            }
            x += 20;
            if ((closeLast || b + 1 < bars.size()) && IsSystemTop(score, stave))
                AddBar(stave, x);
        }
        return x;
    }

    std::vector<Found> Check(int first, int last, bool braces = false)
    {
        const CheckPagesResult result = CheckPages(score, session, first, last, braces, false, AllNoteHeads, braces);
        EXPECT_FALSE(result.aborted);
        EXPECT_EQ(result.count, BadBarCount());
        std::vector<Found> found;
        for (int i = 1; i <= BadBarCount(); ++i) {
            const TBadBarEntry& e = BadBarList[std::size_t(i)];
            found.push_back({e.stave, e.bar, e.found, e.expected, e.noTimeSig});
        }
        return found;
    }
};

TEST_F(BarCheckTest, EachBarThatDriftsFromTheGridIsListedOnce)
{
    const BarNote wholeRest{.d = durSemibreve, .rest = true};
    struct Case {
        const char* what;
        int top, bot;
        std::vector<Bar> bars;
        std::vector<Found> expected;
    };
    const Case cases[] = {
        {"bars that add up", 4, 4, {Crotchets(4), {M, M}, Crotchets(4)}, {}},
        {"a short bar, later bars right", 4, 4, {Crotchets(4), Crotchets(3), Crotchets(4), Crotchets(4)},
         {{1, 2, 3.0, 4.0, 0}}},
        {"a long bar", 4, 4, {Crotchets(4), Crotchets(5), Crotchets(4)}, {{1, 2, 5.0, 4.0, 0}}},
        {"short then long", 4, 4, {Crotchets(4), Crotchets(3), Crotchets(4), Crotchets(5), Crotchets(4)},
         {{1, 2, 3.0, 4.0, 0}, {1, 4, 5.0, 4.0, 0}}},
        {"a dotted minim and a crotchet", 4, 4, {{{.d = durMinim, .dots = 1}, Q}, Crotchets(4)}, {}},
        {"triplet quavers", 2, 4, {Crotchets(2), {Q3, Q3, Q3, Q}, Crotchets(2)}, {}},
        {"triplets one short", 2, 4, {Crotchets(2), {Q3, Q3, Q}, Crotchets(2)}, {{1, 2, 2.0 - 1.0 / 3, 2.0, 0}}},
        {"a one-beat upbeat", 4, 4, {Crotchets(1), Crotchets(4), Crotchets(4)}, {}},
        {"3/4 with a whole-bar rest", 3, 4, {Crotchets(3), {wholeRest}, Crotchets(3)}, {}},
        {"6/8 with a whole-bar rest", 6, 8, {{{.d = durMinim, .dots = 1}}, {wholeRest}, {{.d = durMinim, .dots = 1}}},
         {}},
        // A stemless note counts as playback plays it, in the voice it
        // takes there.
        {"a stemless semibreve in the first bar", 4, 4,
         {{{.d = durSemibreve, .s = stemNone}}, Crotchets(4), Crotchets(3), Crotchets(4)}, {{1, 3, 3.0, 4.0, 0}}},
        {"a stemless crotchet before a full opening bar", 3, 4,
         {{{.s = stemNone}, Q, Q, Q}, Crotchets(3), Crotchets(3)}, {{1, 1, 4.0, 3.0, 0}}},
        {"a stemless crotchet in a full bar", 3, 4, {Crotchets(3), {Q, {.s = stemNone}, Q, Q}, Crotchets(3)},
         {{1, 2, 4.0, 3.0, 0}}},
        {"a stemless crotchet filling a short bar", 3, 4, {Crotchets(3), {Q, {.s = stemNone}, Q}, Crotchets(3)}, {}},
        {"no time signature", 0, 0, {Crotchets(4), Crotchets(3), Crotchets(4)}, {{1, 2, 3.0, 4.0, 1}}},
        {"two voices that agree", 4, 4,
         {{Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q, Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q},
          Crotchets(4)},
         {}},
        // The lower voice is pushed on where it meets the upper one again.
        {"a lower voice too long", 4, 4,
         {{Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q, Q, {.d = durMinim, .s = stemDown, .dots = 1, .sameX = true},
           Q},
          {Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q, Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q}},
         {{1, 1, 5.0, 4.0, 0}}},
        // A bar lasts as long as its longest voice: a short one is named on
        // its own, with the time it falls short of the bar.
        {"a lower voice too short", 4, 4,
         {{Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q, Q, {.d = durQuaver, .s = stemDown, .sameX = true}, Q},
          Crotchets(4)},
         {{1, 1, 2.5, 4.0, 0}}},
        {"an upper voice too short", 4, 4,
         {Crotchets(4),
          {Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q, {.d = durQuaver}, {.d = durMinim, .s = stemDown, .sameX = true}}},
         {{1, 2, 2.5, 4.0, 0}}},
        // One that stops just where the other goes on alone has joined it.
        {"a lower voice that joins the upper one again", 4, 4,
         {{Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q, Q, Q}, Crotchets(4)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeSystems({1});
        Fill(1, c.top, c.bot, c.bars);
        Run(1, {900});   // a note after the last bar line closes it
        EXPECT_EQ(Check(1, 1), c.expected);
    }
}

// The voices of a part are counted two to a stave, however many staves its
// bar lines are drawn through: a voice too short on the last stave of a
// part of 128 staves is found as on the last of a part of two.
TEST_F(BarCheckTest, AShortVoiceIsFoundOnEveryStaveOfALargePart)
{
    const Bar shortLower{Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q, Q,
                         {.d = durQuaver, .s = stemDown, .sameX = true}, Q};
    for (int staves : {2, 128}) {
        SCOPED_TRACE(staves);
        FreshScore();
        MakeSystems({staves});
        for (int s = 1; s < staves; ++s)
            score.Stave(s).brace = 1;
        Fill(1, 4, 4, {Crotchets(4)});
        Run(1, {900});
        Fill(staves, 4, 4, {shortLower});
        Run(staves, {900});
        EXPECT_EQ(Check(1, staves, true), (std::vector<Found>{{1, 1, 2.5, 4.0, 0}}));
    }
}

TEST_F(BarCheckTest, AnUpbeatIsAcceptedOnlyInTheOpeningSystem)
{
    MakeSystems({1, 1});
    Fill(1, 4, 4, {Crotchets(1), Crotchets(4)});
    Fill(2, 0, 0, {Crotchets(1), Crotchets(4)});
    EXPECT_EQ(Check(1, 2), (std::vector<Found>{{2, 1, 1.0, 4.0, 0}}));
}

// Music after a system's last bar line opens a bar that the next system's
// first bar completes, as a performance plays the systems one after the
// other: together they hold one bar.
TEST_F(BarCheckTest, MusicAfterASystemsLastBarLineOpensABarTheNextSystemCompletes)
{
    struct Case {
        const char* what;
        int after;   // crotchets after the first system's last bar line
        std::vector<Bar> next;
        std::vector<Found> expected;
    };
    const Case cases[] = {
        {"a bar split over the break", 1, {Crotchets(3), Crotchets(4)}, {}},
        {"a whole bar after the crotchet", 1, {Crotchets(4), Crotchets(4)}, {{2, 1, 4.0, 3.0, 0}}},
        {"nothing after the last bar line", 0, {Crotchets(4), Crotchets(4)}, {}},
        {"nothing after it, a short bar", 0, {Crotchets(3), Crotchets(4)}, {{2, 1, 3.0, 4.0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeSystems({1, 1});
        const int x = Fill(1, 4, 4, {Crotchets(4)});
        for (int k = 1; k <= c.after; ++k)
            Run(1, {x + 20 * k});
        Fill(2, 0, 0, c.next);
        EXPECT_EQ(Check(1, 2), c.expected);
    }
}

// The opening bar of each part of the opening system is held to the
// system's: a part whose music there ends before the system's opening bar
// does is short (the score plays it against the system's other staves, the
// part alone would take it for an upbeat of its own); a part that enters
// later in the opening bar, or opens with the same upbeat, is not.
TEST_F(BarCheckTest, AnOpeningBarShortOfTheSystemsIsListed)
{
    const BarNote quaver{.d = durQuaver};
    struct Case {
        const char* what;
        std::vector<Bar> upper, lower;
        int lowerStart;   // the x the lower stave's notes count on from
        std::vector<Found> expected;
    };
    const Case cases[] = {
        {"a quaver short at the end", {Crotchets(4), Crotchets(4)}, {{Q, Q, Q, quaver}, Crotchets(4)}, 100,
         {{2, 1, 3.5, 4.0, 0}}},
        {"the upper stave a quaver short", {{Q, Q, Q, quaver}, Crotchets(4)}, {Crotchets(4), Crotchets(4)}, 100,
         {{1, 1, 3.5, 4.0, 0}}},
        {"the same upbeat on both", {Crotchets(1), Crotchets(4)}, {Crotchets(1), Crotchets(4)}, 100, {}},
        {"the lower enters on the upbeat's last beat", {Crotchets(2), Crotchets(4)}, {Crotchets(1), Crotchets(4)},
         120, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeSystems({2});
        Fill(1, 4, 4, c.upper);
        Run(1, {900});
        Fill(2, 4, 4, c.lower, c.lowerStart);
        Run(2, {900});
        EXPECT_EQ(Check(1, 2), c.expected);
    }
}

// A piece that opens with an upbeat ends with a bar that completes it, and
// a bar that goes back to the upbeat at a repeat end (a first-time bar) may
// complete it too: such a bar, short of its time signature by the upbeat,
// is not listed in whichever system it stands, nor is one of the full
// length. Any other short bar still is, and so is a short last bar of a
// piece without an upbeat.
TEST_F(BarCheckTest, BarsThatCompleteTheOpeningUpbeatAreNotListed)
{
    struct Case {
        const char* what;
        std::vector<Bar> opening;   // the first system's bars, closed by bar lines
        std::vector<Bar> later;     // the second system's, its last bar line final
        int repeatEnd;              // the bar (counted over both systems) closed by a repeat end; 0 none
        std::vector<Found> expected;
    };
    const Case cases[] = {
        {"a first-time bar and a last bar completing the upbeat", {Crotchets(1), Crotchets(4)},
         {Crotchets(4), Crotchets(3), Crotchets(3)}, 4, {}},
        {"a first-time bar in the opening system", {Crotchets(1), Crotchets(4), Crotchets(3)},
         {Crotchets(4), Crotchets(3)}, 3, {}},
        {"a first-time bar that holds the upbeat again", {Crotchets(1), Crotchets(4)},
         {Crotchets(4), Crotchets(4), Crotchets(3)}, 4, {}},
        {"a short bar that closes no repeat", {Crotchets(1), Crotchets(4)},
         {Crotchets(3), Crotchets(4), Crotchets(3)}, 0, {{2, 1, 3.0, 4.0, 0}}},
        {"a repeat end after a bar short by more than the upbeat", {Crotchets(1), Crotchets(4)},
         {Crotchets(2), Crotchets(4), Crotchets(3)}, 3, {{2, 1, 2.0, 4.0, 0}}},
        {"a last bar short by more than the upbeat", {Crotchets(1), Crotchets(4)}, {Crotchets(4), Crotchets(2)}, 0,
         {{2, 2, 2.0, 4.0, 0}}},
        {"no upbeat: a short last bar", {Crotchets(4), Crotchets(4)}, {Crotchets(4), Crotchets(3)}, 0,
         {{2, 2, 3.0, 4.0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeSystems({1, 1});
        Fill(1, 4, 4, c.opening);
        Fill(2, 0, 0, c.later);
        // The bar lines, in order over both systems: the one that closes
        // the first-time bar is a repeat end, the piece's last is final.
        std::vector<std::pair<int, int>> lines;
        for (int s = 1; s <= 2; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (score.Stave(s).objects[i].typ == otBarline)
                    lines.emplace_back(s, i);
        if (c.repeatEnd > 0)
            score.Stave(lines[std::size_t(c.repeatEnd - 1)].first)
                .objects[lines[std::size_t(c.repeatEnd - 1)].second]
                .barline.btyp = blRepeatEnd;
        score.Stave(lines.back().first).objects[lines.back().second].barline.btyp = blFinal;
        EXPECT_EQ(Check(1, 2), c.expected);
        // The one-bar check of the last system says the same.
        EXPECT_EQ(Check(2, 2), c.expected);
    }
}

// A stave of a later system without a time signature of its own takes its
// part's from an earlier system: the stave of the same name, or, when the
// first system names none of its staves, the stave in the same place.
TEST_F(BarCheckTest, ALaterSystemTakesItsPartsTimeSignatureByNameOrByPlace)
{
    struct Case {
        const char* what;
        std::vector<const char*> names;   // staves 1 to 4
    };
    const Case cases[] = {
        {"named", {"Violin", "Cello", "Violin", "Cello"}},
        {"unnamed", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeSystems({2, 2});
        for (int s = 1; s <= 4; ++s)
            score.Stave(s).sname = c.names[std::size_t(s - 1)];
        // The upper part in 2/4, the lower in 3/4, their bar lines at 160
        // and 220 in both systems; only the first system says so.
        for (int top : {1, 3}) {
            Fill(top, top == 1 ? 2 : 0, 4, {Crotchets(2), Crotchets(2)});
            const int lower = top + 1;
            if (top == 1)
                AddTime(lower, 40, 3, 4);
            Run(lower, {115, 130, 145, 175, 190, 205});
        }
        EXPECT_EQ(Check(1, 4), std::vector<Found>{});
    }
}

// A later system goes on in the time signature the system before ended in
// until its own change: a lower stave that is silent in the bars before the
// change keeps those bars' length, whether or not bar lines run through.
TEST_F(BarCheckTest, EmptyBarsBeforeATimeChangeLastTheBarsOfTheSignatureBefore)
{
    for (const bool through : {false, true}) {
        SCOPED_TRACE(through ? "bar lines through" : "bar lines apart");
        FreshScore();
        MakeSystems({2, 2});
        for (int s = 1; s <= 4; ++s) {
            score.Stave(s).sname = s % 2 == 1 ? "Flute" : "Clarinet";
            score.Stave(s).bthru = through && s % 2 == 1;
        }
        Fill(1, 3, 4, {Crotchets(3), Crotchets(3)});
        AddTime(2, 40, 3, 4);
        Run(2, {120, 140, 160, 200, 220, 240});
        // Two bars of 3/4 on the upper stave alone, then both change to 4/4.
        const int x = Fill(3, 0, 0, {Crotchets(3), Crotchets(3)});
        AddTime(3, x + 10, 4, 4);
        AddTime(4, x + 10, 4, 4);
        Fill(3, 0, 0, {Crotchets(4)}, x + 10);
        Run(4, {x + 30, x + 50, x + 70, x + 90});
        EXPECT_EQ(Check(1, 4), std::vector<Found>{});
    }
}

TEST_F(BarCheckTest, MultiBarRestsAndEmptyBarsLastTheirBars)
{
    MakeSystems({1});
    int x = Fill(1, 4, 4, {Crotchets(4)});
    TScoreObject& rest = Append(1, otSymbolRow, x + 40);
    rest.sy = SymMultiBarRest;
    rest.row.spare = 8;   // its bar count, as read once from its number
    AddBar(1, x + 80);
    AddBar(1, x + 160);   // an empty bar
    x = Fill(1, 0, 0, {Crotchets(4), Crotchets(3)}, x + 160);
    Run(1, {x + 20});
    EXPECT_EQ(Check(1, 1), (std::vector<Found>{{1, 5, 3.0, 4.0, 0}}));
}

// Small notes that lead to no note are cues: their bar lasts their values,
// a rest of the bar's own part after them or not; a grace note before a
// note sounds in that note's time. The bar where a cue is not followed by
// the rest it needs is listed.
TEST_F(BarCheckTest, CueNotesTakeTheirTimeAndGraceNotesNone)
{
    MakeSystems({1});
    AddTime(1, 40, 2, 4);
    const auto small = [this](int x, int d) { Add(1, {.x = x, .d = d, .nsize = 1}); };
    small(100, durCrotchet);   // bar 1: two cues
    small(120, durCrotchet);
    AddBar(1, 140);
    small(160, durCrotchet);   // bar 2: a cue and a rest
    Add(1, {.x = 180, .rest = true});
    AddBar(1, 200);
    small(215, durQuaver);     // bar 3: a grace note before a minim
    Add(1, {.x = 230, .d = durMinim});
    AddBar(1, 260);
    small(280, durCrotchet);   // bar 4: one cue only
    AddBar(1, 300);
    Run(1, {320, 340});
    EXPECT_EQ(Check(1, 1), (std::vector<Found>{{1, 4, 1.0, 2.0, 0}}));
}

// A two-note tremolo writes each of its notes with the value of the whole
// tremolo, as it plays: the pair lasts one of them.
TEST_F(BarCheckTest, ATwoNoteTremoloLastsOneOfItsNotes)
{
    MakeSystems({1});
    AddTime(1, 40, 4, 4);
    Run(1, {100, 120, 140, 160});
    AddBar(1, 180);
    const int from = Add(1, {.x = 200, .d = durMinim});
    const int to = Add(1, {.x = 220, .d = durMinim, .p = 2});
    for (TNoteData* n : {&N(1, from), &N(1, to)}) {
        n->tbars = 2;
        n->btrem = 1;
    }
    N(1, from).b_rt = std::uint8_t(to);
    N(1, to).b_lf = std::uint8_t(from);
    Add(1, {.x = 240, .d = durMinim});
    AddBar(1, 260);
    Run(1, {280, 300, 320, 340});
    AddBar(1, 360);
    Run(1, {380});
    EXPECT_EQ(Check(1, 1), std::vector<Found>{});
}

TEST_F(BarCheckTest, BracedStavesCountAsOnePartNamedByItsUpperStave)
{
    MakeSystems({2});
    score.Stave(1).brace = 1;
    Fill(1, 4, 4, {Crotchets(4), Crotchets(4), Crotchets(4)});
    Run(1, {420});
    // The lower stave's second bar holds a fifth crotchet before the bar
    // line at 300.
    Fill(2, 4, 4, {Crotchets(4), Crotchets(4), Crotchets(4)});
    Run(2, {290, 420});
    PackStave(score, session, 2, false);
    EXPECT_EQ(Check(1, 2, true), (std::vector<Found>{{1, 2, 5.0, 4.0, 0}}));
    // As separate parts the lower stave has the long bar; its own bar
    // lines come from the top stave.
    EXPECT_EQ(Check(1, 2, false), (std::vector<Found>{{2, 2, 5.0, 4.0, 0}}));
}

// A string quartet's staves share their bar lines without a brace. Checked
// as one part, each stave keeps voices of its own: the first violin's
// quavers, the second violin's crotchets, the viola's dotted minims and the
// cello's minims all meet at the bar lines; the cello's whole-bar rest in
// the middle of bar 3 lasts from the bar's first onset on any stave.
TEST_F(BarCheckTest, StavesJoinedByBarLinesAreTimedStaveByStave)
{
    struct Case {
        const char* what;
        std::vector<Spec> violaBar2;   // after its minim
        std::vector<Found> expected;
    };
    const Case cases[] = {
        {"every bar adds up", {{.x = 260}, {.x = 280}}, {}},
        {"the viola's second bar a crotchet long", {{.x = 260, .d = durMinim}, {.x = 290}}, {{1, 2, 5.0, 4.0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeSystems({4});
        for (int s = 1; s <= 3; ++s)
            score.Stave(s).bthru = 1;
        for (int s = 1; s <= 4; ++s)
            AddTime(s, 40, 4, 4);
        for (int b : {200, 300, 400})
            AddBar(1, b);
        for (int bar = 0; bar < 3; ++bar)
            for (int k = 0; k < 8; ++k)
                Add(1, {.x = 120 + 100 * bar + 10 * k, .d = durQuaver});
        Run(2, {120, 140, 160, 180, 220, 240, 260, 280, 320, 340, 360, 380});
        Add(3, {.x = 120, .d = durMinim, .dots = 1});
        Run(3, {180});
        Add(3, {.x = 220, .d = durMinim});
        for (const Spec& note : c.violaBar2)
            Add(3, note);
        Add(3, {.x = 320, .d = durMinim, .dots = 1});
        Run(3, {380});
        Run(4, {120, 160, 220, 260}, durMinim);
        Add(4, {.x = 350, .d = durSemibreve, .rest = true});
        for (int s = 1; s <= 4; ++s)
            Run(s, {420});
        const CheckPagesResult result = CheckPages(score, session, 1, 4, false, false, AllNoteHeads, true);
        std::vector<Found> found;
        for (int i = 1; i <= BadBarCount(); ++i) {
            const TBadBarEntry& e = BadBarList[std::size_t(i)];
            found.push_back({e.stave, e.bar, e.found, e.expected, e.noTimeSig});
        }
        EXPECT_EQ(result.count, int(found.size()));
        EXPECT_EQ(found, c.expected);
    }
}

TEST_F(BarCheckTest, MoreThanAHundredEntriesAreAllKept)
{
    MakeSystems({1, 1, 1});
    for (int s = 1; s <= 3; ++s) {
        std::vector<Bar> bars;
        for (int b = 0; b < 40; ++b)
            bars.push_back(b % 2 ? Bar{M} : Bar{M, M, M});   // too long, then too short
        Run(s, {Fill(s, s == 1 ? 2 : 0, 2, bars) + 20});
    }
    const std::vector<Found> found = Check(1, 3);
    // Each bar moves the grid back or on again.
    ASSERT_EQ(found.size(), 120u);
    EXPECT_EQ(found.front(), (Found{1, 1, 6.0, 4.0, 0}));
    EXPECT_EQ(found.back(), (Found{3, 40, 2.0, 4.0, 0}));
}

TEST_F(BarCheckTest, TheCheckLeavesTheScoreAndTheUndoRingAlone)
{
    // Whole-bar rests, lower staves and a multi-bar rest: everything the
    // timing changes on its way.
    MakeSystems({2, 2});
    score.Stave(1).brace = 1;
    for (int s = 1; s <= 4; ++s) {
        // The short opening bar is an upbeat in the first system only.
        const int x = Fill(s, 3, 4,
                           {Crotchets(2), {{.d = durSemibreve, .rest = true}},
                            {Q, {.d = durMinim, .s = stemDown, .sameX = true}, Q, Q}});
        TScoreObject& rest = Append(s, otSymbolRow, x + 40);
        rest.sy = SymMultiBarRest;
        if (IsSystemTop(score, s))
            AddBar(s, x + 80);
        Run(s, {x + 100, x + 120});
    }
    const auto before = ScoreBytes();
    const std::int32_t depth = UndoDepth;
    for (const std::int32_t d : {depth, 0}) {
        SCOPED_TRACE(d);
        UndoDepth = d;
        const std::int32_t count = UndoCount, position = UndoWritePos;
        for (const bool braces : {false, true})
            Check(1, 4, braces);
        EXPECT_GT(BadBarCount(), 0);
        EXPECT_EQ(UndoCount, count);
        EXPECT_EQ(UndoWritePos, position);
        EXPECT_EQ(ScoreBytes(), before);
    }
    UndoDepth = depth;
}

TEST_F(BarCheckTest, TheProgressWindowCountsThePagesAndCanStopTheCheck)
{
    MakeSystems({1, 1, 1});
    for (int s = 1; s <= 3; ++s)
        Fill(s, s == 1 ? 4 : 0, 4, {Crotchets(4), Crotchets(3)});
    RecordingMessageBoxes boxes;
    boxes.CancelProgressAfter(2);
    const CheckPagesResult result = CheckPages(score, session, 1, 3, false, true, AllNoteHeads, false);
    EXPECT_TRUE(result.aborted);
    const std::vector<std::string> steps = boxes.texts(MessageKind::Progress);
    EXPECT_NE(std::find(steps.begin(), steps.end(), "Checking page 1 stave 2"), steps.end());
    // The entries found before the stop stay.
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(BadBarCount(), 2);
    EXPECT_EQ(NoBadBarsMessage(true, 0),
              "Congratulations! No bar length errors found. (but note that the process was aborted)");
}

TEST_F(BarCheckTest, ListLinesAndMessagesFollowTheWording)
{
    MakeSystems({1});
    score.Stave(1).pagen = 3;
    const TBadBarEntry entry{1, 2, 3.0, 4.0, 0};
    const TBadBarEntry noTime{1, 2, 3.0, 4.0, 1};
    EXPECT_EQ(BadBarLine(score, entry, 0), "Stave 1 bar 2 (page 3)");
    EXPECT_EQ(BadBarMessage(entry, 0), "Mismatch in bar length: 4 crotchets expected, 3 crotchets found.");
    EXPECT_EQ(BadBarLine(score, entry, 1), "Staff 1 measure 2 (page 3)");
    EXPECT_EQ(BadBarMessage(noTime, 1).substr(0, 58), "No time signature found for this measure: 4/4 was assumed.");
    EXPECT_EQ(BadBarCountText(1), "1 error.");
    EXPECT_EQ(BadBarCountText(7), "7 errors.");
}

// ---------------------------------------------------------------------------
// The engine

class BarTimingTest : public BarCheckTest {};

TEST_F(BarTimingTest, AVoiceThatNeedsMoreTimePushesTheSharedPositions)
{
    MakeSystems({2});
    score.Stave(1).brace = 1;
    Run(1, {100, 120, 140});                          // crotchets
    Add(2, {.x = 100, .d = durMinim, .dots = 1});     // meets the third crotchet a beat late
    Add(2, {.x = 140, .d = durCrotchet});
    BarTimeline timeline;
    CollectStaveRangeTimes(score, session, timeline, 1, 2, AllNoteHeads, true);
    BuildXToTimeMap(timeline, 1, 2);
    std::vector<std::pair<int, double>> rows;
    for (int r = 1; r <= timeline.RowCount(); ++r)
        rows.emplace_back(timeline.map[std::size_t(r)].x, timeline.map[std::size_t(r)].time);
    // The end marker follows 20 units after the last record.
    EXPECT_EQ(rows, (std::vector<std::pair<int, double>>{{100, 0}, {120, 1}, {140, 3}, {160, 4}}));
}

TEST_F(BarTimingTest, CountedNotesFollowSizeAndHead)
{
    MakeSystems({1});
    Add(1, {.x = 100});
    Add(1, {.x = 120, .nsize = 5});                     // a grace note
    Add(1, {.x = 140, .s = stemNone});                  // stemless: played, so timed
    Add(1, {.x = 160, .s = stemNone, .rest = true});    // a rest counts whatever its stem
    score.Stave(1).objects[Add(1, {.x = 180})].note.head = 3;
    BarTimeline timeline;
    CollectStaveRangeTimes(score, session, timeline, 1, 1, NoteHeadSet(~(1u << 3)), false);
    std::vector<int> xs;
    for (int i = 1; i <= timeline.RecordCount(); ++i)
        xs.push_back(timeline.records[std::size_t(i)].x);
    EXPECT_EQ(xs, (std::vector<int>{100, 140, 160, 180}));   // the last is the end marker

    // For part extraction every size counts; a grace note a hemidemisemiquaver.
    BarTimeline all;
    CollectStaveTimes(score, session, all, 1);
    ASSERT_GE(all.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(all.records[2].length, 0.0625);
}

TEST_F(BarTimingTest, TwoVoicesGetTheirNumbersAndFlags)
{
    MakeSystems({1});
    const int up = Add(1, {.x = 100, .d = durMinim});
    const int down = Add(1, {.x = 100, .d = durMinim, .p = -4, .s = stemDown});
    const int alone = Add(1, {.x = 140, .d = durMinim});
    BarTimeline timeline;
    CollectStaveTimes(score, session, timeline, 1);
    struct Voice {
        int voice;
        int twoVoices;
        bool operator==(const Voice&) const = default;
    };
    std::vector<Voice> voices(std::size_t(alone) + 1, Voice{0, 0});
    for (int i = 1; i <= timeline.RecordCount(); ++i) {
        const TTimedRecord& r = timeline.records[std::size_t(i)];
        voices[r.object] = {r.voice, r.twoVoices};
    }
    EXPECT_EQ(voices[std::size_t(up)], (Voice{1, 1}));
    EXPECT_EQ(voices[std::size_t(down)], (Voice{2, 1}));
    EXPECT_EQ(voices[std::size_t(alone)], (Voice{1, 0}));

    // A two-note chord on one stem splits into an upper and a lower voice.
    TStave copy = score.Stave(1);
    copy.objects[down].note.s = stemUp;
    EXPECT_EQ(SplitTwoNoteChords(copy), 1);
    EXPECT_EQ(copy.objects[up].note.s, stemUp);
    EXPECT_EQ(copy.objects[down].note.s, stemDown);
}

TEST_F(BarTimingTest, WholeBarRestsTakeTheBarsLengthAndGiveItBack)
{
    MakeSystems({1});
    AddTime(1, 40, 6, 8);
    const int breve = Add(1, {.x = 100, .d = durBreve, .rest = true});
    AddBar(1, 200);
    score.ScoreSettings.fullbarrest = durBreve;
    EXPECT_EQ(SetWholeBarRests(score, 1, 0, false, false), 1);
    EXPECT_DOUBLE_EQ(NoteLength(N(1, breve)), 3.0);
    EXPECT_EQ(SetWholeBarRests(score, 1, 0, false, true), 1);
    EXPECT_DOUBLE_EQ(NoteLength(N(1, breve)), 8.0);
}

TEST_F(BarTimingTest, ARangeWithoutNotesHasOnlyTheEndMarkerAndNoTimeSignature)
{
    MakeSystems({1});
    BarTimeline timeline;
    CollectStaveRangeTimes(score, session, timeline, 1, 1, AllNoteHeads, false);
    BuildXToTimeMap(timeline, 1, 1);
    ASSERT_EQ(timeline.RowCount(), 1);
    EXPECT_EQ(timeline.map[1].x, 20);
    EXPECT_DOUBLE_EQ(timeline.map[1].time, 0.0);
    EXPECT_FALSE(AssignBarStartTimes(score, timeline, 1, 1, 0));
}

} // namespace
