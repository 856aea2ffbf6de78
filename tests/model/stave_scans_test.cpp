/*
 * Checks the functions that scan or change runs of staves: counting notes, finding where music
 * begins, testing x ranges, applying the bagpipe settings, dumping a note's attributes and
 * dropping a "No change" choice. Tests build systems through the fixture, place objects at chosen
 * x positions and then query the score by stave number and object index, both counted from 1. The
 * tests that edit or dump also use the session, the undo ring and the report window. Undo and the
 * report window outlive a single test, so the fixture closes and detaches them afterwards.
 */
#include "model/stave_scans.h"

#include "model/horizontal_measures.h"
#include "model/report_window.h"
#include "model/measures.h"
#include "model/selection.h"
#include "model/symbols.h"
#include "notes_fixture.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Stands in for a real score window and keeps the damage of each repaint in order, so a test can
// check how many repaints an edit caused and how large they were.
class RecordingWindow : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    void Repaint(const EditDamage& damage) override { repaints.push_back(damage); }
    std::vector<EditDamage> repaints;
};

class StaveScans : public NotesTest {
protected:
    // The report window in the dump test is a local object, so the global pointer to it must be
    // cleared before another test runs. The base class is torn down last.
    void TearDown() override
    {
        UndoClose();
        SetReportWindow(nullptr);
        NotesTest::TearDown();
    }
    // Makes one system for each number, with that many staves: {2, 1} gives staves 1 and 2 in the
    // first system and stave 3 in the second.
    void Systems(std::initializer_list<int> sizes) { MakeSystemStaves(sizes, 20, 500); }
};

TEST_F(StaveScans, CountingNotes)
{
    Systems({2});
    AddRest(1, 50);
    AddNote(1, 60, 1);
    AddNote(2, 60, 2);
    AddRest(2, 80);
    AddNote(2, 90, 3);
    AddBar(2, 100);
    // CountNotes leaves rests out, 1 + 2 = 3, while CountNoteObjects takes them in, 2 + 3 = 5. The
    // barline is in neither count.
    EXPECT_EQ(CountNotes(score, 1, 2), 3);
    EXPECT_EQ(CountNoteObjects(score, 1, 2), 5);
    EXPECT_EQ(CountNoteObjects(score, 2, 2), 3);
    EXPECT_EQ(CountNotes(score, 2, 1), 0);   // an empty range
    // A range reaching past the score on both sides is cut to the staves that exist.
    EXPECT_EQ(CountNoteObjects(score, 0, 99), 5);
}

TEST_F(StaveScans, WhereTheNotesOfASystemBegin)
{
    Systems({2, 1});
    AddClef(1, 30, ckTreble);
    AddNote(1, 90, 0);
    AddNote(1, 70, 0);   // not the first Note of its stave
    AddRest(2, 80);
    AddClef(3, 30, ckBass);
    AddKey(3, 50, 2);
    // Each stave offers its first note or rest in index order, 90 for stave 1 and 80 for stave 2,
    // and the smallest wins. The note at 70 is ignored because it is second in its stave.
    EXPECT_EQ(SystemFirstNoteX(score, 1), 80);
    EXPECT_EQ(SystemFirstNoteX(score, 2), 80);
    EXPECT_EQ(SystemMusicStartX(score, 2), 80);
    // MaxInt means that the system has neither a note nor a rest, so callers must test for it
    // before using the result as a position.
    EXPECT_EQ(SystemFirstNoteX(score, 3), MaxInt);
    EXPECT_EQ(SystemMusicStartX(score, 3), StavesMusicStart(score, 3, 3));   // clefs and keys only
}

TEST_F(StaveScans, NoNotesInXRange)
{
    Systems({2});
    AddRest(1, 100);
    AddNote(1, 300, 0);
    // A multi-bar rest is a symbol, not a note object, yet it blocks the range even when rests are
    // not asked for: 150 to 250 without rests is still not free.
    TScoreObject& rest = Append(2, otSymbolRow, 200);
    rest.sy = SymMultiBarRest;
    struct Case {
        int x1, x2;
        bool withRests, expected;
    };
    // Both ends of the range are included: the rest at 100 is found by 100..100 and the note at
    // 300 by 250..300, whereas 301..500 is free.
    const Case cases[] = {
        {0, 99, true, true},      {100, 100, true, false}, {100, 100, false, true},
        {150, 250, false, false}, {301, 500, true, true},  {250, 300, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoNotesInXRange(score, 1, 2, c.x1, c.withRests, c.x2), c.expected) << c.x1 << ".." << c.x2;
    EXPECT_TRUE(NoNotesInXRange(score, 2, 1, 0, true, 500));
}

TEST_F(StaveScans, SetsAndBeams)
{
    Systems({1});
    const int a = AddNote(1, 100, 0);
    const int b = AddNote(1, 120, 0);
    const int c = AddNote(1, 140, 0);
    // Sets b's link onward and c's link back, while a stays unbeamed.
    Beam(1, b, c);
    TObjectSet set;
    set.set(0);   // never an object
    set.set(std::size_t(a));
    set.set(std::size_t(c));
    set.set(255);
    // Bit 0 is left out, so a, c and 255 make 3. Bit 255 counts although the stave has only three
    // objects: the set alone is examined.
    EXPECT_EQ(CountSetMembers(set), 3);
    // The third argument picks the link: 0 looks for a beam onward, 1 for a beam back. A result of
    // 0 means that no member has one.
    EXPECT_EQ(FirstBeamedInSet(score, 1, 0, set), 0);   // c has no beam-on link
    EXPECT_EQ(FirstBeamedInSet(score, 1, 1, set), c);
    set.set(std::size_t(b));
    EXPECT_EQ(FirstBeamedInSet(score, 1, 0, set), b);
}

TEST_F(StaveScans, LastNoteGoesToTheExtremeAwayFromItsStem)
{
    Systems({1});
    AddNote(1, 100, 3, durQuaver, stemUp);
    SetLastNoteExtreme(score, 1);
    // The pitch goes to the end opposite the stem: -127 for stem up, and 127 below for an
    // automatic stem. A rest gets 0. Only the last note object of the stave changes, which is why
    // each step appends another.
    EXPECT_EQ(N(1, 1).p, -127);
    AddNote(1, 120, 3, durQuaver, stemAuto);
    SetLastNoteExtreme(score, 1);
    EXPECT_EQ(N(1, 2).p, 127);
    AddRest(1, 140);
    SetLastNoteExtreme(score, 1);
    EXPECT_EQ(N(1, 3).p, 0);
}

TEST_F(StaveScans, BagpipeStyle)
{
    Systems({2});
    // Adds a note and then sets its nsize by hand. The returned index lets the checks find the
    // note again.
    auto note = [this](int stave, int x, int size, int d, int s, bool rest = false) {
        const int i = AddNote(stave, NoteSpec{x, 1, d, s, rest});
        N(stave, i).nsize = std::uint8_t(size);
        return i;
    };
    const int grace = note(1, 100, 1, durQuaver, stemDown);
    const int large = note(1, 120, 0, durCrotchet, stemUp);
    const int other = note(1, 140, 4, durCrotchet, stemUp);
    const int rest = note(2, 100, 0, durCrotchet, stemUp, true);
    // The undo ring has to be open before the edit, or there would be nothing for UndoAvailable to
    // report.
    UndoOpen();

    EXPECT_TRUE(SetGhbStyle(score, session, true, true, true, true, true, true, true, false));
    EXPECT_TRUE(UndoAvailable());
    EXPECT_EQ(score.ScoreSettings.temperament, 4);
    EXPECT_TRUE(score.ScoreSettings.bagpipe) << "the score is marked as bagpipe music";
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(score.Stave(n).xpose, 1);
        EXPECT_EQ(score.Stave(n).pipeStyle, 2);
        EXPECT_EQ(score.Stave(n).midiU, 110);
        EXPECT_EQ(score.Stave(n).midiD, 110);
    }
    // The size decides the treatment: size 1 becomes a demisemiquaver with stem up, size 0 keeps
    // its length and turns its stem down, and size 4 keeps its stem. The rest has size 0 too but
    // is left alone.
    EXPECT_EQ(N(1, grace).d, durDemisemiquaver);
    EXPECT_EQ(N(1, grace).s, stemUp);
    EXPECT_EQ(N(1, large).s, stemDown);
    EXPECT_EQ(N(1, large).d, durCrotchet);
    EXPECT_EQ(N(1, other).s, stemUp);
    EXPECT_EQ(N(2, rest).s, stemUp);

    // Remove alone clears the score-wide settings and leaves the notes.
    N(1, grace).s = stemDown;
    // The last flag is the remove option. The grace note's stem was turned by hand just before, so
    // finding it still down proves that the notes were not restyled.
    EXPECT_TRUE(SetGhbStyle(score, session, false, false, false, false, false, false, false, true));
    EXPECT_EQ(score.ScoreSettings.temperament, 0);
    EXPECT_FALSE(score.ScoreSettings.bagpipe);
    EXPECT_EQ(score.Stave(1).xpose, 0);
    EXPECT_EQ(score.Stave(1).pipeStyle, 0);
    EXPECT_EQ(score.Stave(2).midiU, 0);
    EXPECT_EQ(N(1, grace).s, stemDown);
    EXPECT_EQ(N(1, grace).d, durDemisemiquaver);

    // Remove wins over the stave options; a score of rests has no note.
    score.Stave(1).nobj = 0;
    // Emptying stave 1 leaves only the rest on stave 2, hence the false result, although the stave
    // settings are still cleared.
    EXPECT_FALSE(SetGhbStyle(score, session, false, false, false, true, true, true, false, true));
    EXPECT_EQ(score.Stave(1).xpose, 0);
    EXPECT_EQ(score.Stave(1).midiD, 0);
}

TEST_F(StaveScans, BagpipeStyleIsOneEditThatUndoRestores)
{
    Systems({2});
    AddNote(1, 100, 1);
    AddNote(2, 100, 2);
    // Copies taken before the edit. The comparison after undo is byte by byte, so any field not
    // restored would show up.
    const auto stave1 = std::make_unique<TStave>(score.Stave(1));
    const auto stave2 = std::make_unique<TStave>(score.Stave(2));
    RecordingWindow window{session};
    UndoOpen();

    SetGhbStyle(score, session, true, true, true, true, true, true, true, false);
    EXPECT_TRUE(window.Modified());
    // Changing both staves and the score settings must cause one repaint of the page, not one for
    // each stave or option.
    EXPECT_EQ(window.repaints, (std::vector<EditDamage>{EditDamage::Page()}));

    int stave = 0;
    bool restored = false;
    // A single step has to bring back both staves and leave the ring empty, which shows that the
    // whole change was stored as one entry.
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_EQ(std::memcmp(&score.Stave(1), stave1.get(), sizeof(TStave)), 0);
    EXPECT_EQ(std::memcmp(&score.Stave(2), stave2.get(), sizeof(TStave)), 0);
    EXPECT_FALSE(UndoAvailable());
}

TEST_F(StaveScans, ObjectDumpOfTheFirstSelectedNote)
{
    Systems({2});
    // An earlier, unselected note, so that the dumped one is object 2 and a dump that took the
    // first object would fail.
    AddNote(2, 10, 0);
    const int i = AddNote(2, 150, -3, durQuaver, stemDown);
    TScoreObject& o = score.Stave(2).objects[i];
    o.y = 240;
    o.spare = -2;
    // A reference into the score, so the velocity set further down is seen by the later dumps
    // without storing the note again.
    TNoteData& n = o.note;
    n.dots = 1;
    n.nsize = 5;
    n.xautosh = 7;
    n.b_lf = 4;
    n.b_bdn = 1;
    n.singleb = 1;
    n.stac = 3;
    n.emp = 5;
    n.t_rt = 255;
    n.t_ov = 1;
    n.head = 9;
    n.tbars = 2;
    n.strem = 1;
    n.dm = MakeTupletRatio(3, 2);
    n.stemStart = {150, 240};
    n.stemEnd = {150, 270};
    n.headX = 148;
    n.leftLimit = 142;
    n.rightLimit = 156;
    n.validated = 1;
    n.bar = 77;

    ReportWindow report;
    SetReportWindow(&report);
    ObjectDump(score, session);   // nothing selected
    EXPECT_EQ(report.shown(), 0);

    session.Selection.assign(2, TSelectionEntry{});
    // The selection is counted from 1, so entry 0 is filler and the vector needs two entries to
    // hold one selected note.
    session.Selection[1] = {2, std::uint8_t(i)};
    session.SelectionCount = 1;
    ObjectDump(score, session);
    EXPECT_EQ(report.shown(), 1);
    EXPECT_EQ(report.caption(), "Note attributes");
    // The lines are compared in order and in full, so a new, moved or reworded line has to be
    // changed here too. The velocity line is at index 26, which the check further down relies on.
    const Strings expected = {
        "Stv 2 obj 2",
        "Position=(150,240)",
        std::string(DurationName(durQuaver, 0)) + "   pitch -3  dots:1",
        "Stem down",
        "Rest=False",
        "Size Acciacc",
        "Cue size=False",
        "Length incr=0 noshorten=??",
        "Beam back to: 4   Up=F Down=T",
        "Beam on to: 0   Up=F Down=F",
        "Single beam=True   Flat=False",
        "Stacc = . Tail",
        "Emphasis=> Ttail",
        "Tie left = 0   right=255 over=True",
        "Head=Triangle",
        "Tremulobars = 2 Beam/stem: F/T",
        "Dur mod = 3/2",
        "",
        "Showtail=False",
        "Wrongside=False",
        "Stemstart=(150,240)",
        "Stemend  =(150,270)",
        "Headposx =148",
        "Leftlim  =142",
        "Rightlim =156",
        "Validated=True",
        "Velocity not valid",
        "Spare1=77",
        "Spare=-2",
    };
    EXPECT_EQ(report.lines(), expected);

    n.velocitySet = 1;
    n.velocity = 90;
    EXPECT_EQ(ObjectDumpLines(score, 2, i, 0)[26], "Velocity = 90");
    // Without an object index the whole stave is dumped: two notes of 29 lines each give 58.
    EXPECT_EQ(ObjectDumpLines(score, 2, 0).size(), 2 * expected.size());
    // An object past the last one or a stave that does not exist gives no lines at all.
    EXPECT_TRUE(ObjectDumpLines(score, 2, 3, 0).empty());
    EXPECT_TRUE(ObjectDumpLines(score, 9, 0).empty());
}

TEST_F(StaveScans, NoChangeChoices)
{
    // Case, blanks, ampersands and punctuation do not matter, but the letters must match
    // completely: "No changes" has one too many.
    for (const char* caption : {"No change", "&No change", "no  CHANGE!", "(No-change)"})
        EXPECT_TRUE(IsNoChangeCaption(caption)) << caption;
    for (const char* caption : {"No changes", "Change", "", "&None"})
        EXPECT_FALSE(IsNoChangeCaption(caption)) << caption;

    Strings items = {"&Up", "&Down", "&Auto", "No c&hange"};
    int columns = 4;
    // The column count falls along with the list, from 4 to 3. When no such item is found, both
    // stay as they were.
    EXPECT_TRUE(RemoveNoChangeItem(items, columns));
    EXPECT_EQ(items, (Strings{"&Up", "&Down", "&Auto"}));
    EXPECT_EQ(columns, 3);

    columns = 2;
    EXPECT_FALSE(RemoveNoChangeItem(items, columns));
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(columns, 2);
}

} // namespace
