/*
 * Exercises the list of selected score objects: adding, sorting, finding and removing entries, the
 * yes-or-no questions asked about a selected pair, beaming, and the getters that boil a selection
 * down to one common value. The list lives in the edit session as an array whose slot 0 is
 * skipped, with SelectionCount saying how many slots from 1 on are in use. A typical test builds
 * staves and notes through the fixture, selects some of them, calls one function and looks at the
 * session or the note fields. Calls back into the window and the frame land in recording doubles.
 */
#include "model/block_state.h"
#include "model/frame.h"
#include "model/selection.h"
#include "model/score_window.h"

#include "notes_fixture.h"
#include "support/field_value.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

// Stands in for the window and notes what the selection code asks of it. ToggleBeam takes no
// argument, so the focus stave and object are read from the session at the moment of the call;
// that pair shows which note the caller had put in focus.
class RecordingWindow : public ScoreWindow {
public:
    explicit RecordingWindow(EditSession& session) : ScoreWindow(session), session(session) {}
    void ShowSelectionCount() override { ++countShown; }
    void ToggleBeam() override { toggled.push_back({session.FocusStave, session.FocusObject}); }
    const EditSession& session;
    int countShown = 0;
    std::vector<std::pair<int, int>> toggled;
};

class RecordingFrame : public FrameServices {
public:
    void ShowModeText() override { ++modeShown; }
    int modeShown = 0;
};

class Selecting : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        SetFrame(&frame);
    }
    void TearDown() override
    {
        // Taken back before the base clean-up, because the frame double dies with the fixture and
        // the pointer must not outlive it.
        SetFrame(nullptr);
        NotesTest::TearDown();
    }
    // Adds to whatever is already selected; nothing is cleared first. A test that wants a fresh
    // selection sets session.SelectionCount to 0 beforehand.
    void Select(std::initializer_list<std::pair<int, int>> entries)
    {
        for (auto [s, i] : entries)
            SelectionAdd(score, session, s, i);
    }
    // Walks slots 1 to SelectionCount. The array may be longer, as growth leaves spare slots, so
    // its size does not tell how many objects are selected.
    std::vector<std::pair<int, int>> Entries()
    {
        std::vector<std::pair<int, int>> v;
        for (int k = 1; k <= session.SelectionCount; ++k)
            v.push_back({session.Selection[std::size_t(k)].stave, session.Selection[std::size_t(k)].object});
        return v;
    }
    RecordingWindow window{session};
    RecordingFrame frame;
};

using EntryList = std::vector<std::pair<int, int>>;

} // namespace

// ---------------------------------------------------------------------------
// List operations

TEST_F(Selecting, AddGrowsTheArrayAndKeepsEveryEntryInXOrder)
{
    // The positions come from 3 * k + s, with s from 1 to 3 and k from 0 to 199, which yields each
    // number from 1 to 600 exactly once. A sorted list therefore has x equal to the slot number.
    MakeStaves(3);
    // 600 objects; the stave order interleaves their x.
    for (int s = 1; s <= 3; ++s)
        for (int k = 0; k < 200; ++k)
            AddNote(s, 3 * k + s, 0);
    int adds = 0;
    // Staves are taken from 3 down to 1, so later additions belong between or before entries
    // already in the list.
    for (int s = 3; s >= 1; --s)
        for (int i = 1; i <= 200; ++i) {
            SelectionAdd(score, session, s, i);
            ++adds;
            if (adds == 500) {
                // 500 entries plus the skipped slot 0 fill 501 places exactly.
                EXPECT_EQ(session.Selection.size(), 501u);
            }
            if (adds == 501) {
                // Entry 501 needs a slot that is not there, and the array gains 500 places at
                // once: 501 + 500 = 1001.
                EXPECT_EQ(session.Selection.size(), 1001u);
            }
        }
    ASSERT_EQ(session.SelectionCount, 600);
    for (int k = 1; k <= 600; ++k) {
        const TSelectionEntry e = session.Selection[std::size_t(k)];
        EXPECT_EQ(Val(score.Stave(e.stave).objects[e.object].x), k) << "entry " << k;
    }
    EXPECT_EQ(window.countShown, 600);
    EXPECT_EQ(frame.modeShown, 600);
    // The first entry added is the object in hand.
    EXPECT_EQ(Val(session.PendingObject.x), Val(score.Stave(3).objects[1].x));
}

TEST_F(Selecting, AddingASelectedObjectAgainKeepsOneCopy)
{
    MakeStaves(2);
    const int a = AddNote(1, 100, 0);
    const int b = AddNote(2, 100, 2);
    const int c = AddNote(1, 50, 1);
    // Another object at the same x lies between the two copies after the
    // sort, so the duplicate is not next to its twin.
    Select({{1, a}, {2, b}, {1, c}, {1, a}});
    EXPECT_EQ(Entries(), (EntryList{{1, c}, {1, a}, {2, b}}));
    Select({{2, b}});
    EXPECT_EQ(session.SelectionCount, 3);
}

TEST_F(Selecting, AddWorksAfterABuilderResizedTheArray)
{
    MakeStaves(1);
    for (int k = 1; k <= 30; ++k)
        AddNote(1, k, 0);
    // The set builders write entries directly into a small array.
    session.Selection.assign(21, TSelectionEntry{});
    for (int k = 1; k <= 20; ++k)
        session.Selection[std::size_t(k)] = {1, std::uint8_t(k)};
    // The array now has slots 0 to 20 and is full, so the next SelectionAdd, for object 21, has to
    // enlarge an array whose size it did not choose.
    session.SelectionCount = 20;
    for (int k = 21; k <= 30; ++k)
        SelectionAdd(score, session, 1, k);
    EXPECT_EQ(session.SelectionCount, 30);
    EXPECT_EQ(session.Selection[30].object, 30);
}

TEST_F(Selecting, FindRemoveAndToggle)
{
    // The window's mode change sets the mode of the session it was made on.
    MakeStaves(2);
    const int a = AddNote(1, 10, 0), b = AddNote(1, 20, 0), c = AddNote(2, 30, 0);
    Select({{1, a}, {1, b}, {2, c}});
    // The result is a slot number counted from 1, here the second of x 10, 20, 30; 0 means not
    // found. Stave and object must both match.
    EXPECT_EQ(SelectionFind(session, 1, b), 2);
    EXPECT_EQ(SelectionFind2(session, 2, c), 3);
    EXPECT_EQ(SelectionFind(session, 2, b), 0);
    EXPECT_TRUE(SelectionContains(session, 1, a));

    session.EditMode = emMultiSelect;
    window.countShown = 0;
    // Slots 0 and 4 lie outside the used range 1 to 3 and are ignored without a report to the
    // window, so the count shown stays 0 until slot 2 is removed.
    SelectionRemove(session, 0);
    SelectionRemove(session, 4);
    EXPECT_EQ(session.SelectionCount, 3);
    SelectionRemove(session, 2);
    EXPECT_EQ(Entries(), (EntryList{{1, a}, {2, c}}));
    EXPECT_EQ(window.countShown, 1);

    frame.modeShown = 0;
    SelectionToggle(session, 1, b);   // not selected: nothing removed
    EXPECT_EQ(session.SelectionCount, 2);
    SelectionToggle(session, 1, a);
    EXPECT_EQ(Entries(), (EntryList{{2, c}}));
    EXPECT_EQ(frame.modeShown, 2);
    EXPECT_EQ(session.EditMode, emMultiSelect);

    // Removing the last entry returns the window to music mode.
    SelectionRemove(session, 1);
    EXPECT_EQ(session.SelectionCount, 0);
    EXPECT_EQ(session.EditMode, emMusic);
}

TEST_F(Selecting, SortsByStaveThenX)
{
    MakeStaves(2);
    // b is created before c but lies further right, so sorting by object number would give another
    // result than sorting by x.
    const int a = AddNote(2, 10, 0), b = AddNote(1, 40, 0), c = AddNote(1, 20, 0);
    Select({{2, a}, {1, b}, {1, c}});
    EXPECT_EQ(Entries(), (EntryList{{2, a}, {1, c}, {1, b}}));
    SortSelectionByStaveX(score, session);
    EXPECT_EQ(Entries(), (EntryList{{1, c}, {1, b}, {2, a}}));
    EXPECT_EQ(SelectionStaveRange(session), (SelectionStaves{1, 2}));
    session.SelectionCount = 0;
    // With nothing selected the first stave, 10000, exceeds the last, 0, so a loop from first to
    // last runs no rounds.
    EXPECT_EQ(SelectionStaveRange(session), (SelectionStaves{10000, 0}));
}

TEST_F(Selecting, ObjectCopiesAreGuarded)
{
    MakeStaves(1);
    const int a = AddNote(1, 10, 3);
    Select({{1, a}});
    EXPECT_EQ(GetSelectedObject(score, session, 1).note.p, 3);
    EXPECT_EQ(GetSelectedObject(score, session, 2).typ, otNothing);

    session.FocusStave = 1;
    session.FocusObject = a;
    EXPECT_EQ(GetCursorObject(score, session).typ, otNote);
    session.FocusStave = -1;
    session.FocusObject = -1;
    EXPECT_EQ(GetCursorObject(score, session).typ, otNothing);
}

TEST_F(Selecting, ResetSelectionBoxClearsBlockAndTarget)
{
    session.BlockFirstStave = 3;
    session.BlockLastStave = 4;
    session.BlockTopLeft = {5, 6};
    session.BlockBottomRight = {7, 8};
    session.TargetFirstStave = 9;
    session.TargetLastStave = 10;
    session.TargetTopLeft = {11, 12};
    session.TargetBottomRight = {13, 14};
    ResetSelectionBox(session);
    // The four staves started as 3, 4, 9 and 10; any one of them surviving alone would make the
    // sum non-zero.
    EXPECT_EQ(session.BlockFirstStave + session.BlockLastStave + session.TargetFirstStave + session.TargetLastStave, 0);
    EXPECT_EQ(session.BlockTopLeft, Point{});
    EXPECT_EQ(session.BlockBottomRight, Point{});
    EXPECT_EQ(session.TargetTopLeft, Point{});
    EXPECT_EQ(session.TargetBottomRight, Point{});
}

// ---------------------------------------------------------------------------
// Tests on the selection

TEST_F(Selecting, PairTests)
{
    MakeStaves(3);
    Join({1});
    // One arrangement of notes with the answers expected from the three pair tests. The build
    // function runs after the score has been renewed, not when the table is made.
    struct Case {
        const char* name;
        std::function<void()> build;   // builds the score and selects
        bool neighbour, sameStave, adjacent;
    };
    // Adds two notes, shows or hides their flags and selects both. A NoteSpec starts with x and
    // pitch; where no duration follows, the note is a quaver.
    auto two = [this](int s1, NoteSpec n1, int s2, NoteSpec n2, bool tails = true) {
        const int a = AddNote(s1, n1), b = AddNote(s2, n2);
        N(s1, a).showTail = tails;
        N(s2, b).showTail = tails;
        Select({{s1, a}, {s2, b}});
    };
    // Read against each other, the rows separate the conditions. The join covers staves 1 and 2,
    // so 1 with 2 is adjacent while 2 with 3 is merely neighbouring. A gap of 40 passes as
    // neighbours and one of 15 does not. Unequal durations rule out neighbours but not the
    // same-stave test, crotchets do the reverse, and a rest fails all three. Hiding the flags
    // costs only adjacency.
    const Case cases[] = {
        {"two quavers on one stave", [&] { two(1, {100, 0}, 1, {140, 2}); }, true, true, false},
        {"quavers on joined staves", [&] { two(1, {100, 0}, 2, {140, 2}); }, true, false, true},
        {"staves not joined", [&] { two(2, {100, 0}, 3, {140, 2}); }, true, false, false},
        {"too close for neighbours", [&] { two(1, {100, 0}, 2, {115, 2}); }, false, false, true},
        {"crotchets", [&] { two(1, {100, 0, durCrotchet}, 1, {140, 2, durCrotchet}); }, true, false, false},
        {"different values", [&] { two(1, {100, 0}, 1, {140, 2, durSemiquaver}); }, false, true, false},
        {"a rest", [&] { two(1, {100, 0}, 1, {140, 2, durQuaver, stemUp, true}); }, false, false, false},
        {"two staves apart", [&] { two(1, {100, 0}, 3, {140, 2}); }, false, false, false},
        {"no flags shown", [&] { two(1, {100, 0}, 2, {140, 2}, false); }, true, false, false},
        {"three selected",
         [&] {
             two(1, {100, 0}, 1, {140, 2});
             SelectionAdd(score, session, 1, AddNote(1, 180, 1));
         },
         false, false, false},
        {"already beamed to a third note",
         [&] {
             two(1, {100, 0}, 1, {140, 2});
             // The third note is beamed to the second but not selected, so the selection still
             // counts two.
             Beam(1, 2, AddNote(1, 180, 1));
         },
         false, true, false},
        {"already beamed together",
         [&] {
             two(1, {100, 0}, 1, {140, 2});
             Beam(1, 1, 2);
         },
         true, false, false},
    };
    for (const Case& c : cases) {
        // Some cases name notes by number, so notes left over from the previous case would shift
        // them.
        FreshScore();
        MakeStaves(3);
        Join({1});
        c.build();
        EXPECT_EQ(SelectedNotesOnNeighbourStaves(score, session), c.neighbour) << c.name;
        EXPECT_EQ(SelectedNotesOnSameStave(score, session), c.sameStave) << c.name;
        EXPECT_EQ(SelectedNotesOnAdjacentStaves(score, session), c.adjacent) << c.name;
    }
}

TEST_F(Selecting, BeamPairsAcrossStaves)
{
    MakeStaves(2);
    const int a = AddNote(1, 100, -4), b = AddNote(2, 140, 4);
    EXPECT_FALSE(IsBeamPair(score, 1, a, 2, b));
    // A beam between staves takes four fields. The left note holds the right one's number in b_rt
    // and sets bodn for the stave below; the right note holds the left one's number in b_lf and
    // sets b_bup for the stave above. The numbers alone would not do, since both notes are object
    // 1 of their own stave.
    N(1, a).b_rt = std::uint8_t(b);
    N(1, a).bodn = 1;
    N(2, b).b_lf = std::uint8_t(a);
    N(2, b).b_bup = 1;
    EXPECT_TRUE(IsBeamPair(score, 1, a, 2, b));
    EXPECT_TRUE(IsBeamPair(score, 2, b, 1, a));
    N(1, a).bodn = 0;   // the link no longer leads down
    // One broken direction undoes the pair in both orders of asking, although b still points back.
    EXPECT_FALSE(IsBeamPair(score, 1, a, 2, b));
    EXPECT_FALSE(IsBeamPair(score, 2, b, 1, a));

    // Already a beam pair: adjacent staves qualify even when not joined.
    N(1, a).bodn = 1;
    N(1, a).showTail = N(2, b).showTail = 1;
    Select({{1, a}, {2, b}});
    EXPECT_TRUE(SelectedNotesOnAdjacentStaves(score, session));
}

TEST_F(Selecting, BeamabilityAndCoincidence)
{
    MakeStaves(2);
    const int a = AddNote(1, 100, 0, durQuaver, stemDown);
    const int b = AddNote(1, 120, 2, durSemiquaver, stemDown);
    const int c = AddNote(1, 140, 2, durQuaver, stemUp);
    const int d = AddNote(2, 160, 2, durQuaver, stemDown);
    const int e = AddNote(1, 103, 0, durQuaver, stemDown);
    const int auto1 = AddNote(1, 200, 0, durQuaver, stemAuto);

    struct Case {
        EntryList entries;
        bool beamable, coincident;
    };
    // b differs from a in duration and is still beamable with it; stem direction and stave are
    // what must agree. Coincidence needs the same pitch at nearly the same spot: a and e, at 100
    // and 103, qualify.
    const Case cases[] = {
        {{{1, a}}, true, false},
        {{{1, a}, {1, b}}, true, false},
        {{{1, a}, {1, c}}, false, false},   // another stem
        {{{1, a}, {2, d}}, false, false},   // another stave
        {{{1, a}, {1, e}}, true, true},     // the same note 3 pixels apart
        {{{1, auto1}}, false, false},       // automatic stem
        {{}, false, false},
    };
    for (const Case& k : cases) {
        session.SelectionCount = 0;
        for (auto [s, i] : k.entries)
            SelectionAdd(score, session, s, i);
        EXPECT_EQ(SelectionIsBeamable(score, session), k.beamable) << k.entries.size() << " entries";
        EXPECT_EQ(SelectionHasCoincidentNotes(score, session), k.coincident);
    }

    Beam(1, a, b);
    // The question has a direction: b is joined backwards to a, not a to b. With btrem set on b
    // the link no longer counts, though the beam fields themselves are untouched.
    EXPECT_TRUE(IsBeamedBackTo(score, 1, a, 1, b));
    EXPECT_FALSE(IsBeamedBackTo(score, 1, b, 1, a));
    N(1, b).btrem = 1;
    EXPECT_FALSE(IsBeamedBackTo(score, 1, a, 1, b));
}

// ---------------------------------------------------------------------------
// Beaming the selection

TEST_F(Selecting, BeamSelectedNotesChainsTheFlaggedNotes)
{
    MakeStaves(1);
    const int a = AddNote(1, 100, 0);
    // The rest sits between a and b and shows a flag too, so nothing but its being a rest keeps it
    // out of the chain.
    const int r = AddNote(1, NoteSpec{120, 0, durQuaver, stemUp, true});
    const int b = AddNote(1, 140, 1);
    const int c = AddNote(1, 160, 2);
    for (int i : {a, r, b, c})
        N(1, i).showTail = 1;
    // The entries are added out of order; the list sorts itself by x, and the chain a, b, c at
    // 100, 140, 160 follows from that.
    Select({{1, c}, {1, a}, {1, r}, {1, b}});
    BeamSelectedNotes(score, session);
    EXPECT_EQ(N(1, a).b_rt, b);
    EXPECT_EQ(N(1, b).b_lf, a);
    EXPECT_EQ(N(1, b).b_rt, c);
    EXPECT_EQ(N(1, c).b_lf, b);
    EXPECT_EQ(N(1, r).b_lf + N(1, r).b_rt, 0);
    EXPECT_EQ(N(1, c).b_rt, 0);
}

TEST_F(Selecting, BeamSelectedNotesOnTwoStavesChangesNothing)
{
    MakeStaves(2);
    const int a = AddNote(1, 100, 0), b = AddNote(2, 140, 0);
    N(1, a).showTail = N(2, b).showTail = 1;
    Select({{1, a}, {2, b}});
    BeamSelectedNotes(score, session);
    EXPECT_EQ(N(1, a).b_rt, 0);
    EXPECT_EQ(N(2, b).b_lf, 0);
    EXPECT_TRUE(window.toggled.empty());
}

TEST_F(Selecting, BeamSelectedNotesWithOneNoteTogglesItsBeam)
{
    MakeStaves(2);
    AddNote(2, 10, 0);
    const int b = AddNote(2, 100, 0);
    Select({{2, b}});
    BeamSelectedNotes(score, session);
    ASSERT_EQ(window.toggled.size(), 1u);
    // The test does not set the focus itself; the pair shows that BeamSelectedNotes moved it to
    // the selected note before calling ToggleBeam.
    EXPECT_EQ(window.toggled[0], std::make_pair(2, b));
}

TEST_F(Selecting, BreakSelectedBeamsBackAcrossStaves)
{
    MakeStaves(2);
    const int a = AddNote(1, 100, 0), b = AddNote(2, 140, 0), c = AddNote(2, 180, 0);
    N(1, a).b_rt = std::uint8_t(b);
    N(1, a).bodn = 1;
    N(2, b).b_lf = std::uint8_t(a);
    N(2, b).b_bup = 1;
    Beam(2, b, c);
    Select({{2, b}});
    BreakSelectedBeamsBack(score, session);
    // A break has to clear both ends, number and stave mark alike, or one note would go on
    // pointing at the other.
    EXPECT_EQ(N(1, a).b_rt, 0);
    EXPECT_EQ(N(1, a).bodn, 0);
    EXPECT_EQ(N(2, b).b_lf, 0);
    EXPECT_EQ(N(2, b).b_bup, 0);
    EXPECT_EQ(N(2, b).b_rt, c);   // the link on is kept
}

// ---------------------------------------------------------------------------
// Attribute getters

TEST_F(Selecting, NoteGettersGiveTheCommonValueOrVarious)
{
    MakeStaves(1);
    // Makes a note in one of two looks that differ in every attribute read below. Variant 0 is
    // also a rest and variant 1 is not, which gives the last getter something to tell apart.
    auto make = [this](int x, int variant) {
        const int i = AddNote(1, x, 0, variant ? durSemiquaver : durQuaver, variant ? stemDown : stemUp);
        TNoteData& n = N(1, i);
        n.dots = std::uint8_t(variant ? 2 : 1);
        n.linc = std::int8_t(variant ? 3 : -2);
        n.head = std::uint8_t(variant ? 5 : 0);
        n.nsize = std::uint8_t(variant ? 1 : 0);
        n.stac = std::uint8_t(variant ? 3 : 1);
        n.emp = std::uint8_t(variant ? 6 : 2);
        n.xautosh = std::uint8_t(variant ? 1 : 0);
        n.white = std::uint8_t(variant ? 1 : 0);
        n.rest = std::uint8_t(variant ? 0 : 1);
        return i;
    };
    const int a = make(10, 0), b = make(20, 0), c = make(30, 1);

    struct Getter {
        const char* name;
        int (*get)(const Score&, const EditSession&);
        int same;      // a and b
        int various;   // a and c, and the empty selection
    };
    // The answer for a mixed selection must not look like a real value: -1 serves for dots, but a
    // stem length can be negative, so INT_MAX is used there. The no-shorten answer is the inverse
    // of xautosh: the 0 in a and b gives 1.
    const Getter getters[] = {
        {"duration", GetSelectionDuration, durQuaver, 8},
        {"stem", GetSelectionStem, stemUp, 4},
        {"dots", GetSelectionDots, 1, -1},
        {"stem length", GetSelectionStemLengthIncr, -2, INT_MAX},
        {"head", GetSelectionHeadStyle, 0, 15},
        {"size", GetSelectionNoteSize, 0, 6},
        {"staccato", GetSelectionStaccato, 1, 5},
        {"emphasis", GetSelectionEmphasis, 2, 7},
        {"no shorten", GetSelectionNoShorten, 1, 2},
        {"white head", GetSelectionWhiteHead, 0, 2},
        {"all rests", SelectionAllRests, 1, 0},
    };
    for (const Getter& g : getters) {
        session.SelectionCount = 0;
        EXPECT_EQ(g.get(score, session), g.various) << g.name << " empty";
        Select({{1, a}, {1, b}});
        EXPECT_EQ(g.get(score, session), g.same) << g.name << " same";
        // Select adds, so the selection is now a, b and c.
        Select({{1, c}});
        EXPECT_EQ(g.get(score, session), g.various) << g.name << " mixed";
    }
    session.SelectionCount = 0;
    Select({{1, c}});
    EXPECT_EQ(GetSelectionDots(score, session), 2);
    EXPECT_EQ(GetSelectionNoShorten(score, session), 0);
}

TEST_F(Selecting, TextGetters)
{
    MakeStaves(1);
    // Fonts 3 and 4 share the name but not the size, and both are bold while only 4 is italic, so
    // one selection can agree on the name and differ on the rest.
    score.FontTable[3] = TFont{"Arial", 12, fsBold, 1};
    score.FontTable[4] = TFont{"Arial", 14, fsBold | fsItalic, 1};
    // The two kinds of text object keep font and flags in different fields, piece and fulltext.
    // Each helper appends one to stave 1 and returns its number, which is the new object count.
    auto piece = [this](int x, int font, std::uint8_t flags) {
        TScoreObject& o = Append(1, otPageText, x);
        o.piece.font = std::uint8_t(font);
        o.piece.tatt = flags;
        return int(score.Stave(1).nobj);
    };
    auto full = [this](int x, int font, std::uint8_t flags) {
        TScoreObject& o = Append(1, otFulltext, x);
        o.fulltext.ffnt = std::uint8_t(font);
        o.fulltext.fatt = flags;
        return int(score.Stave(1).nobj);
    };
    const int t1 = piece(10, 3, 0b0011);
    const int t2 = full(20, 3, 0b0001);
    const int t3 = full(30, 4, 0b1001);
    const int note = AddNote(1, 40, 0);

    int size = 0;
    std::string name;
    std::uint8_t style = 0;
    EXPECT_EQ(GetSelectionTextFlag(score, session, 0), 2);
    EXPECT_EQ(GetSelectionFontSize(score, session, size), 0);

    // The note is passed over when the texts are compared. Flag 0 is set in both (1), flag 1 in t1
    // alone (2), flag 3 in neither (0).
    Select({{1, t1}, {1, t2}, {1, note}});
    EXPECT_EQ(GetSelectionTextFlag(score, session, 0), 1);
    EXPECT_EQ(GetSelectionTextFlag(score, session, 1), 2);
    EXPECT_EQ(GetSelectionTextFlag(score, session, 3), 0);
    // 1 means one common value, written to the last argument; 2 further down means the texts
    // differ, and 0 above that there was no text.
    EXPECT_EQ(GetSelectionFontSize(score, session, size), 1);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(GetSelectionFontName(score, session, name), 1);
    EXPECT_EQ(name, "Arial");
    EXPECT_EQ(GetSelectionFontStyle(score, session, style), 1);
    EXPECT_EQ(style, fsBold);
    EXPECT_EQ(GetSelectionFontStyleBit(score, session, 1), 0);

    Select({{1, t3}});
    EXPECT_EQ(GetSelectionTextFlag(score, session, 0), 1);
    EXPECT_EQ(GetSelectionTextFlag(score, session, 3), 2);
    EXPECT_EQ(GetSelectionFontSize(score, session, size), 2);
    EXPECT_EQ(GetSelectionFontName(score, session, name), 1);
    EXPECT_EQ(GetSelectionFontStyle(score, session, style), 2);
    EXPECT_EQ(GetSelectionFontStyleBit(score, session, 0), 1);
    EXPECT_EQ(GetSelectionFontStyleBit(score, session, 1), 2);

    // A selection that starts with a note has no text flags.
    session.SelectionCount = 0;
    Select({{1, note}, {1, t3}});
    EXPECT_EQ(session.Selection[1].object, t3);   // sorted by x: the text comes first
    // Moving the note does not reorder the list by itself; the sort has to run before the note
    // becomes the first entry.
    score.Stave(1).objects[note].x = 1;
    SortSelectionByX(score, session);
    EXPECT_EQ(GetSelectionTextFlag(score, session, 0), 2);
    EXPECT_EQ(GetSelectionGlobalFlag(score, session), 0);
}

TEST_F(Selecting, TieAndSlurStates)
{
    MakeStaves(1);
    const int from = AddNote(1, 10, 2);
    const int slurFrom = AddNote(1, 12, 5);
    const int rest = AddNote(1, NoteSpec{14, 2, durQuaver, stemUp, true});
    // Adds a note of pitch 2 whose t_lf names the note it is tied or slurred from and whose t_ov
    // puts the curve above or below.
    auto continuing = [&](int x, int tlf, bool over) {
        const int i = AddNote(1, x, 2);
        N(1, i).t_lf = std::uint8_t(tlf);
        N(1, i).t_ov = over;
        return i;
    };
    struct Case {
        const char* name;
        int tlf;
        bool over;
        int tie, slur;
    };
    // The kind of curve is worked out from the pitches: from has pitch 2 like the new note, so it
    // is a tie; slurFrom has pitch 5, so it is a slur. 1 is over and 2 under. Number 200 is more
    // than the stave holds and gives nothing, while 255 counts as a tie although the stave has no
    // such object.
    const Case cases[] = {
        {"untied", 0, true, 0, 0},
        {"tie over", from, true, 1, 0},
        {"tie under", from, false, 2, 0},
        {"slur over", slurFrom, true, 0, 1},
        {"slur under", slurFrom, false, 0, 2},
        {"from a rest", rest, true, 0, 0},
        {"beyond the stave", 200, true, 0, 0},
        {"from the previous system", 255, false, 2, 0},
    };
    int x = 100;
    for (const Case& c : cases) {
        const int i = continuing(x += 10, c.tlf, c.over);
        EXPECT_EQ(TieState(score, 1, N(1, i)), c.tie) << c.name;
        EXPECT_EQ(SlurState(score, 1, N(1, i)), c.slur) << c.name;
    }

    const int t1 = continuing(300, from, true), t2 = continuing(310, from, true);
    const int t3 = continuing(320, from, false);
    Select({{1, t1}, {1, t2}});
    EXPECT_EQ(GetSelectionTieState(score, session), 1);
    EXPECT_EQ(GetSelectionSlurState(score, session), 0);
    Select({{1, t3}});
    // Two ties over and one under do not agree, and 3 says so; an empty selection gives 3 as well.
    EXPECT_EQ(GetSelectionTieState(score, session), 3);
    session.SelectionCount = 0;
    EXPECT_EQ(GetSelectionTieState(score, session), 3);
    EXPECT_EQ(GetSelectionSlurState(score, session), 3);
}

TEST(SelectionTexts, FlagsAndCaptions)
{
    EXPECT_EQ(ObjectFlagsText(0), "(none)");
    // Bit 7 has no caption, so setting it alone reads like no flags at all.
    EXPECT_EQ(ObjectFlagsText(0x80), "(none)");
    EXPECT_EQ(ObjectFlagsText(0b000001), "Global");
    EXPECT_EQ(ObjectFlagsText(0b101010), "Immobile, Boxed, Odd pages only");
    EXPECT_EQ(ObjectFlagsText(0b010100), "Transposable, Even pages only");
    EXPECT_EQ(UpperNoAmpersand("&No change"), "NO CHANGE");
    EXPECT_EQ(UpperNoAmpersand("R&&b 2"), "RB 2");
}
