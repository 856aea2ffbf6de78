#include "layout/justify.h"

#include "model/edit_transaction.h"
#include "model/notes_fixture.h"
#include "model/object_kinds.h"
#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/services.h"
#include "model/text_objects.h"
#include "platform/paths.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kLeft = 20;
constexpr int kRight = 500;

// Texts 7 pixels wide a character.
struct SevenPixels : TextMetrics {
    int TextWidth(const TFont&, std::string_view text) const override { return 7 * int(text.size()); }
};

class Justification : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        window_.SetPageImageSize(800, 1100);
    }
    void TearDown() override
    {
        UndoClose();
        NotesTest::TearDown();
    }

    // Staves of one system, each from kLeft to kRight.
    void System(int staves)
    {
        MakeStaves(staves);
        for (int n = 1; n <= staves; ++n) {
            score.Stave(n).minx = kLeft;
            score.Stave(n).maxx = kRight;
            score.Stave(n).sy = 100 * n;
            score.Stave(n).join = n < staves;
        }
    }
    int X(int stave, int i) { return score.Stave(stave).objects[i].x; }
    // The index of the nth object of the stave that `is` picks, along the
    // stave; 0 for none. An edit that moves objects past others packs
    // their stave, so a test finds them again by what they are.
    template <class Is>
    int Find(int stave, Is is, int nth = 1)
    {
        const TStave& st = score.Stave(stave);
        for (int i = 1; i <= st.nobj; ++i)
            if (is(st.objects[i]) && --nth == 0)
                return i;
        return 0;
    }
    static auto OfType(TObjectType type)
    {
        return [type](const TScoreObject& o) { return o.typ == type; };
    }
    static auto NoteWithStem(int stem)
    {
        return [stem](const TScoreObject& o) { return o.typ == otNote && o.note.s == stem; };
    }
    // Justify as the one change of an edit.
    bool JustifyEdit(int stave, int startX, bool messages)
    {
        EditTransaction edit(score, session, UndoScope::None());
        const bool done = Justify(score, edit, stave, startX, messages);
        if (!done)
            edit.Cancel();
        return done;
    }
    int AddHairpin(int stave, int x, int length)
    {
        Append(stave, otHairpin, x).hairpin.hwid = std::int16_t(length);
        return score.Stave(stave).nobj;
    }
    int AddLine(int stave, int x, int length)
    {
        Append(stave, otLine, x).line.relx = std::int16_t(length);
        return score.Stave(stave).nobj;
    }
    int AddText(int stave, int x, bool immobile)
    {
        TScoreObject& o = Append(stave, otPageText, x);
        o.piece.text = "p";
        o.piece.tatt = immobile ? std::uint8_t(1u << tfImmobile) : 0;
        return score.Stave(stave).nobj;
    }
    int AddStyledBar(int stave, int x, int style)
    {
        const int i = AddBar(stave, x);
        score.Stave(stave).objects[i].barline.btyp = std::uint8_t(style);
        return i;
    }

    // The window seam with the repaints recorded.
    struct Window : ScoreWindow {
        using ScoreWindow::ScoreWindow;
        void Repaint(const EditDamage& damage) override { repaints.push_back(damage); }
        std::vector<EditDamage> repaints;
    };
    Window window_{session};
};

// Justify from 100: the last bar line's right edge (299 + 1) goes to the
// right end 500, a factor of 2 about x = 100.
TEST_F(Justification, ScalesEverythingRightOfTheStartToTheRightEnd)
{
    System(2);
    AddNote(1, 90, 0, durCrotchet);                             // left of the start: stays
    AddNote(1, 150, 0, durCrotchet);                            // by its x: 100 + 2 x 50
    AddBar(1, 299);                                             // by its right edge 300 -> 500
    AddNote(1, NoteSpec{250, 2, durCrotchet, stemNone});        // alone: 100 + 2 x 150
    AddHairpin(2, 150, 100);                                    // both ends scaled
    AddLine(2, 50, 100);                                        // only its end lies right of 100
    AddText(2, 200, true);                                      // immobile texts stay
    AddText(2, 200, false);

    RecordingMessageBoxes boxes;
    ASSERT_TRUE(JustifyEdit(1, 100, true));
    const int early = Find(1, NoteWithStem(stemUp));
    const int note = Find(1, NoteWithStem(stemUp), 2);
    const int bar = Find(1, OfType(otBarline));
    const int stemless = Find(1, NoteWithStem(stemNone));
    const int hairpin = Find(2, OfType(otHairpin));
    const int line = Find(2, OfType(otLine));
    const auto pageText = [](bool immobile) {
        return [immobile](const TScoreObject& o) {
            return o.typ == otPageText && ((o.piece.tatt >> tfImmobile) & 1u) == (immobile ? 1u : 0u);
        };
    };
    const int fixedText = Find(2, pageText(true));
    const int text = Find(2, pageText(false));
    EXPECT_EQ(X(1, early), 90);
    EXPECT_EQ(X(1, note), 200);
    EXPECT_EQ(X(1, bar), 499);
    EXPECT_EQ(X(1, stemless), 400);
    EXPECT_EQ(X(2, hairpin), 200);
    EXPECT_EQ(Val(score.Stave(2).objects[hairpin].hairpin.hwid), 200);
    EXPECT_EQ(X(2, line), 50);
    EXPECT_EQ(Val(score.Stave(2).objects[line].line.relx), 150);   // end 150 -> 200
    EXPECT_EQ(X(2, fixedText), 200);
    EXPECT_EQ(X(2, text), 300);
    EXPECT_TRUE(window_.Modified());
    EXPECT_TRUE(boxes.messages().empty());
}

// A centred lyric keeps its place against its note (its middle 5 right of
// the head), so that it stays under its note however far the system is
// spread.
TEST_F(Justification, ACentredLyricKeepsItsMiddleUnderItsNote)
{
    SevenPixels metrics;
    SetTextMetrics(&metrics);
    System(1);
    AddNote(1, 150, 0, durCrotchet);
    AddBar(1, 299);
    TScoreObject& word = Append(1, otFulltext, 138);   // "night", 35 wide: its middle 155 over the head
    word.y = score.Stave(1).sy + 44;
    word.fulltext.fstr = "night";
    word.role = trLyrics;
    word.align = taCentre;

    ASSERT_TRUE(JustifyEdit(1, 100, false));
    const int note = Find(1, OfType(otNote));
    const int lyric = Find(1, OfType(otFulltext));
    EXPECT_EQ(X(1, note), 200);
    EXPECT_EQ(X(1, lyric) + 17, 205);   // 5 right of the head at 200
    EXPECT_EQ(score.Stave(1).objects[lyric].fulltext.fmel, 0) << "no extender line grows";
    SetTextMetrics(nullptr);
}

// The lyrics and chord names over or under a note stay against it when the
// system is spread, whatever their alignment: a chord symbol an ABC tune
// brought (a transposable text), a typed chord name and a lyric, each
// centred on its note, a shorter note close after it.
TEST_F(Justification, LyricsAndChordNamesStayAgainstTheirNotes)
{
    SevenPixels metrics;
    SetTextMetrics(&metrics);
    struct Case {
        const char* name;
        TObjectType type;
        std::uint8_t role;
        bool transposable;
        const char* text;
    };
    const Case cases[] = {
        {"an imported chord symbol", otPageText, trNotAllocated, true, "Cm7"},
        {"a typed chord name", otFulltext, trChordName, false, "Ebmaj7"},
        {"a lyric", otFulltext, trLyrics, false, "night"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        System(1);
        AddNote(1, 150, 0, durCrotchet);
        AddNote(1, 165, 1, durQuaver);
        AddBar(1, 299);
        const int width = 7 * int(std::string_view(c.text).size());
        TScoreObject& o = Append(1, c.type, 150 - width / 2);
        o.role = c.role;
        o.align = taLeft;
        if (c.type == otPageText) {
            o.piece.text = c.text;
            o.piece.tatt = c.transposable ? std::uint8_t(1u << tfTransposable) : 0;
            o.y = score.Stave(1).sy - 50;
        } else {
            o.fulltext.fstr = c.text;
            o.y = score.Stave(1).sy + (c.role == trLyrics ? 44 : -50);
        }

        ASSERT_TRUE(JustifyEdit(1, 100, false));
        const int note = Find(1, [](const TScoreObject& n) { return n.typ == otNote && n.note.d == durCrotchet; });
        const int text = Find(1, OfType(c.type));
        EXPECT_EQ(X(1, note), 200);
        EXPECT_EQ(X(1, text), 200 - width / 2) << "centred on its note as before";
    }
    SetTextMetrics(nullptr);
}

// A word that reaches over a note goes with that note as the system
// spreads, wherever it stands against it: a "rit." begun a little left of
// its note would otherwise fall behind it. A word that reaches over a bar
// line as well, as a heading does, is scaled by its own x.
TEST_F(Justification, AWordOverANoteStaysOverIt)
{
    SevenPixels metrics;
    SetTextMetrics(&metrics);
    struct Case {
        const char* text;
        int x;
        int expected;
    };
    const Case cases[] = {
        {"rit.", 125, 175},      // 125..153 over the note at 150 -> 200
        {"a tempo", 140, 190},   // 140..189 over it and the note at 170 -> 240
        {"Fine al", 210, 320},   // over the bar line at 220 and the note at 250: 100 + 2 x 110
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FreshScore();
        System(1);
        AddNote(1, 150, 0, durCrotchet);
        AddNote(1, 170, 1, durCrotchet);
        AddBar(1, 220);
        AddNote(1, 250, 2, durCrotchet);
        AddBar(1, 299);
        TScoreObject& word = Append(1, otFulltext, c.x);
        word.y = score.Stave(1).sy - 50;
        word.fulltext.fstr = c.text;
        word.role = trTempoWord;
        word.align = taLeft;

        ASSERT_TRUE(JustifyEdit(1, 100, false));
        EXPECT_EQ(X(1, Find(1, OfType(otNote))), 200);
        EXPECT_EQ(X(1, Find(1, OfType(otFulltext))), c.expected);
    }
    SetTextMetrics(nullptr);
}

// A stemless note moves exactly as the stemmed note within 12 pixels of it,
// even where scaling its own x would round differently.
TEST_F(Justification, StemlessNoteFollowsTheStemmedNoteBesideIt)
{
    System(1);
    AddNote(1, 151, 0, durCrotchet, stemUp);
    AddNote(1, 161, 0, durCrotchet, stemDown);
    AddNote(1, NoteSpec{170, 4, durCrotchet, stemNone});
    AddNote(1, NoteSpec{104, 4, durCrotchet, stemNone});   // its partner at 98 stays
    AddNote(1, 98, 0, durCrotchet, stemUp);
    AddStyledBar(1, 259, blNormal);   // right edge 260: factor 400 / 160 = 2.5

    RecordingMessageBoxes boxes;
    ASSERT_TRUE(JustifyEdit(1, 100, false));
    const int stemmed = Find(1, NoteWithStem(stemDown));
    const int leftNeighbour = Find(1, NoteWithStem(stemNone));
    const int stemless = Find(1, NoteWithStem(stemNone), 2);
    // 161 -> 100 + round(152.5) = 252 (half to even); the stemless note
    // moves by the same 91, not to 100 + round(175) = 275.
    EXPECT_EQ(X(1, stemmed), 252);
    EXPECT_EQ(X(1, stemless), 170 + 91);
    EXPECT_EQ(X(1, leftNeighbour), 104);
}

// A first- or second-time bracket opens just right of its bar line, within
// the bar line's ink: however far the system spreads, it keeps its place
// against the bar line (scaled by its own x it would fall behind a wide
// one), while its end is scaled with the music.
TEST_F(Justification, ABracketOpeningAtABarLineStaysRightOfIt)
{
    for (int style : {blNormal, blDouble, blRepeatStart, blRepeatBoth, blFinal}) {
        SCOPED_TRACE(style);
        FreshScore();
        System(1);
        AddNote(1, 120, 0, durCrotchet);
        const int bar = AddStyledBar(1, 150, style);
        AddLine(1, 152, 60);
        AddNote(1, 170, 0, durCrotchet);
        AddBar(1, 219);   // right edge 220: a factor of 400 / 120 about 100
        ASSERT_TRUE(JustifyEdit(1, 100, false));
        const int line = Find(1, OfType(otLine));
        ASSERT_EQ(Find(1, OfType(otBarline)), bar);
        ASSERT_GT(line, bar);
        EXPECT_GE(X(1, line), X(1, bar) + 2);
        EXPECT_EQ(X(1, line) + Val(score.Stave(1).objects[line].line.relx), 100 + 400 * 112 / 120);
    }
}

TEST_F(Justification, NothingToDo)
{
    System(2);
    AddNote(1, 60, 0, durCrotchet);
    AddBar(2, 80);
    const TStave before = score.Stave(1);

    RecordingMessageBoxes boxes;
    EXPECT_FALSE(JustifyEdit(2, 300, true));
    EXPECT_EQ(boxes.texts(MessageKind::Error), (std::vector<std::string>{"Nothing to do. Justify aborted."}));
    EXPECT_EQ(X(1, 1), Val(before.objects[1].x));
    EXPECT_FALSE(window_.Modified());

    boxes.clear();
    EXPECT_FALSE(JustifyEdit(2, 300, false));
    EXPECT_TRUE(boxes.messages().empty());

    // A system without objects is no failure and asks nothing.
    FreshScore();
    System(1);
    EXPECT_TRUE(JustifyEdit(1, 100, true));
    EXPECT_TRUE(boxes.messages().empty());
}

// Already justified: factor 1, nothing moves, but the step still counts as
// an edit that can be undone.
TEST_F(Justification, FactorOneStillSavesUndoAndMarksModified)
{
    System(1);
    const int note = AddNote(1, 150, 0, durCrotchet);
    const int bar = AddBar(1, kRight - 1);
    session.CurStave = 1;
    UndoOpen();
    RecordingMessageBoxes boxes;
    ASSERT_TRUE(JustifyCurrent(score, session, 100, true));
    EXPECT_EQ(X(1, note), 150);
    EXPECT_EQ(X(1, bar), kRight - 1);
    EXPECT_EQ(UndoCount, 1);
    EXPECT_TRUE(window_.Modified());
}

// The command justifies the current stave's system as one edit: the system
// saved for undo first, modified, repainted once; nothing to do leaves no
// trace.
TEST_F(Justification, TheCommandIsOneEditOfTheSystem)
{
    System(3);
    AddNote(1, 150, 0, durCrotchet);
    const int bar = AddBar(1, 299);
    session.CurStave = 2;
    UndoOpen();
    const TStave before = score.Stave(1);

    RecordingMessageBoxes boxes;
    EXPECT_FALSE(JustifyCurrent(score, session, 400, true));
    EXPECT_EQ(UndoCount, 0);
    EXPECT_TRUE(window_.repaints.empty());
    EXPECT_FALSE(window_.Modified());

    ASSERT_TRUE(JustifyCurrent(score, session, 100, false));
    EXPECT_EQ(X(1, bar), kRight - 1);
    EXPECT_TRUE(window_.Modified());
    EXPECT_EQ(window_.repaints, (std::vector<EditDamage>{EditDamage::Staves(1, 3)}));
    // One record per stave of the system, taken back in one step.
    ASSERT_EQ(UndoCount, 3);
    Undo(score, session);
    EXPECT_EQ(UndoCount, 0);
    EXPECT_EQ(X(1, bar), before.objects[bar].x);
}

// Justify leaves the undo record, the modified mark and the repaint to the
// edit it is part of: it names the system, and the commit does the rest.
TEST_F(Justification, TheEditWritesTheRecordAndMarksTheScore)
{
    System(2);
    AddNote(1, 150, 0, durCrotchet);
    AddBar(1, 299);
    UndoOpen();
    RecordingMessageBoxes boxes;
    {
        EditTransaction edit(score, session, UndoScope::None());
        ASSERT_TRUE(Justify(score, edit, 1, 100, false));
        EXPECT_EQ(UndoCount, 2);
        EXPECT_FALSE(window_.Modified());
        EXPECT_TRUE(window_.repaints.empty());
    }
    EXPECT_TRUE(window_.Modified());
    EXPECT_EQ(window_.repaints, (std::vector<EditDamage>{EditDamage::Staves(1, 2)}));
}

TEST_F(Justification, WarnsWhenObjectsLieOffThePaper)
{
    System(1);
    AddNote(1, 150, 0, durCrotchet);
    AddBar(1, 900);   // beyond the page image's 800 columns
    RecordingMessageBoxes boxes;
    ASSERT_TRUE(JustifyEdit(1, 100, true));
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              (std::vector<std::string>{"Objects have gone off the paper during this Justify.\n\n"
                                        "You may like to Undo before the objects are lost.\n"}));
}

// ---------------------------------------------------------------------------
// Bar-boundary respacing

class BarRespacing : public Justification {
protected:
    static BarlinePositions List(std::initializer_list<int> xs)
    {
        BarlinePositions list{};
        int k = 0;
        for (int x : xs)
            list[std::size_t(k++)] = x;
        return list;
    }
};

// Equal lists move nothing: each boundary maps onto itself and every column
// of a bar keeps its place.
TEST_F(BarRespacing, EqualListsMoveNothing)
{
    System(2);
    const int n1 = AddNote(1, 150, 0, durCrotchet);
    const int b1 = AddBar(1, 200);
    const int n2 = AddNote(1, 300, 0, durCrotchet);
    const int b2 = AddBar(1, 400);
    const int n3 = AddNote(2, 250, 0, durCrotchet);
    const BarlinePositions list = List({kLeft, 200, 400});
    for (TTypeMask kinds : {TTypeMask(0), DensityKinds}) {
        JustifySystemBars(score, 1, 800, list, list, 0, 2, kinds);
        EXPECT_EQ(X(1, n1), 150);
        EXPECT_EQ(X(1, b1), 200);
        EXPECT_EQ(X(1, n2), 300);
        EXPECT_EQ(X(1, b2), 400);
        EXPECT_EQ(X(2, n3), 250);
    }
}

// Without occupied columns a bar stretches uniformly; the bar lines land on
// their new positions; hairpins keep their length, lines stretch.
TEST_F(BarRespacing, FreeColumnsStretchToTheNewBoundaries)
{
    System(2);
    const int b1 = AddBar(1, 200);
    const int n2 = AddNote(1, 300, 0, durCrotchet);
    const int b2 = AddBar(1, 400);
    const int after = AddNote(1, 450, 0, durCrotchet);
    const int hairpin = AddHairpin(2, 250, 50);
    const int line = AddLine(2, 250, 50);
    const int fixedText = AddText(2, 300, true);

    JustifySystemBars(score, 1, 800, List({kLeft, 200, 400}), List({kLeft, 200, 600}), 1, 2, 0);
    EXPECT_EQ(X(1, b1), 200);
    EXPECT_EQ(X(1, n2), 400);
    EXPECT_EQ(X(1, b2), 600);
    EXPECT_EQ(X(1, after), 450);   // right of the last boundary
    EXPECT_EQ(X(2, hairpin), 300);
    EXPECT_EQ(score.Stave(2).objects[hairpin].hairpin.hwid, 50);
    EXPECT_EQ(X(2, line), 300);
    EXPECT_EQ(Val(score.Stave(2).objects[line].line.relx), 100);
    EXPECT_EQ(X(2, fixedText), 300);
}

// A bar without width meets no division by zero, and the bars after it
// still start where the new list puts them.
TEST_F(BarRespacing, ZeroWidthBarsNeverDivideByZero)
{
    System(1);
    const int n1 = AddNote(1, 150, 0, durCrotchet);
    const int b1 = AddBar(1, 200);
    const int b2 = AddBar(1, 200);
    const int n2 = AddNote(1, 250, 0, durCrotchet);
    const int b3 = AddBar(1, 300);
    JustifySystemBarsFrom(score, 1, 800, List({0, 100, 200, 200, 300}), List({0, 100, 150, 200, 300}), 4, 0);
    EXPECT_EQ(X(1, n1), 125);
    EXPECT_EQ(X(1, b1), 200);
    EXPECT_EQ(X(1, b2), 200);
    EXPECT_EQ(X(1, n2), 250);
    EXPECT_EQ(X(1, b3), 300);   // the last boundary keeps its place
}

// Balancing a system whose right end lies on its music start has no width
// to share out: nothing moves.
TEST_F(BarRespacing, BalancingWithoutWidthChangesNothing)
{
    System(1);
    const int b0 = AddBar(1, 200);
    AddNote(1, 250, 0, durCrotchet);
    const int b1 = AddBar(1, 300);
    AddNote(1, 350, 0, durCrotchet);
    const int b2 = AddBar(1, 400);
    score.Stave(1).maxx = 200;
    BalanceSystemBars(score, session, 1, DensityKinds);
    EXPECT_EQ(X(1, b0), 200);
    EXPECT_EQ(X(1, b1), 300);
    EXPECT_EQ(X(1, b2), 400);
}

TEST_F(BarRespacing, BalancingEmptyBarsChangesNothing)
{
    System(1);
    const int b1 = AddBar(1, 200);
    const int b2 = AddBar(1, 300);
    BalanceSystemBars(score, session, 1, DensityKinds);
    EXPECT_EQ(X(1, b1), 200);
    EXPECT_EQ(X(1, b2), 300);
}

// Under debug option "H" the balancing log goes to the data folder, never
// to the current folder.
TEST_F(BarRespacing, BalancingLogGoesToTheDataFolder)
{
    System(1);
    AddNote(1, 60, 0, durCrotchet);
    AddNote(1, 90, 0, durCrotchet);
    AddNote(1, 120, 0, durCrotchet);
    AddBar(1, 200);
    AddNote(1, 260, 0, durCrotchet);
    AddBar(1, 400);
    fs::remove(LayoutLogPath());
    fs::remove("LAYOUT.LOG");
    session.Window().ownOptions.DebugOptions.set('H');
    BalanceSystemBars(score, session, 1, DensityKinds);

    EXPECT_EQ(fs::path(LayoutLogPath()).parent_path(), fs::path(platform::DataFolder()));
    EXPECT_FALSE(fs::exists("LAYOUT.LOG"));
    std::ifstream log(LayoutLogPath());
    ASSERT_TRUE(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);   // k = 0..2 and the total
    bool barFirst = false;
    char first[16];
    std::snprintf(first, sizeof first, "   0%6d", StavesMusicStartEx(score, 1, 1, barFirst));
    EXPECT_EQ(lines[0].substr(0, 10), first);
    EXPECT_EQ(lines[2].substr(0, 10), "   2   400");
    EXPECT_EQ(lines[2].substr(16), "         500");   // the last bar line goes to the right end
    EXPECT_EQ(lines[3].rfind("\tTot black", 0), 0u);
    fs::remove(LayoutLogPath());
}

// ---------------------------------------------------------------------------
// Queries

TEST_F(Justification, BarlineQueries)
{
    System(1);
    AddNote(1, 120, 0, durCrotchet);
    AddStyledBar(1, 200, blDouble);
    AddStyledBar(1, 300, blRepeatEnd);
    AddNote(1, 350, 0, durCrotchet);
    const int last = AddStyledBar(1, 400, blNormal);
    AddText(1, 450, false);

    BarlinePositions list{};
    int count = 0;
    BarlineXList(score, 1, list, count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[1], 105);   // the music before the first bar line
    EXPECT_EQ(list[2], 200);
    EXPECT_EQ(list[4], 400);

    EXPECT_EQ(LastBarlineIndex(score, 1), last);
    EXPECT_EQ(CountBarlines(score.Stave(1)), 3);
    EXPECT_TRUE(EndsWithBarline(score, 1));
    EXPECT_EQ(BarlineAtOrBefore(score, 1, 299), 200);
    EXPECT_EQ(BarlineAtOrBefore(score, 1, 300), 300);
    EXPECT_EQ(NextBarlineAfterIndex(score, 1, 2), 300);
    EXPECT_EQ(NextBarlineAfterIndex(score, 1, last), kRight);
    EXPECT_EQ(BarlineStyleAfter(score, 1, 0), blRepeatEnd);   // the double bar line is passed over
    EXPECT_EQ(BarlineStyleAfter(score, 1, 301), 9);
    EXPECT_EQ(BarlineStyleBefore(score, 1, 350), blRepeatEnd);
    EXPECT_EQ(BarlineStyleBefore(score, 1, 100), 9);
    EXPECT_EQ(NextBarlineInMask(score, 1, 0, 1u << blNormal), 400);
    EXPECT_EQ(NextBarlineInMaskAfter(score, 1, 0, 1u << blRepeatEnd | 1u << blDouble), 200);
    EXPECT_EQ(NextBarlineInMask(score, 1, 401, 0xFFFF), kRight);

    AddNote(1, 480, 0, durCrotchet);
    EXPECT_EQ(LastBarlineIndex(score, 1), 0);
    EXPECT_FALSE(EndsWithBarline(score, 1));

    FreshScore();
    System(1);
    BarlineXList(score, 1, list, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[1], kRight);
}

// Scanning back from the end, notes, clefs and signatures fill a bar: one of
// them after the last bar line means the stave does not end with it; the
// other objects (accidentals, the older common-time sign, texts, lines) are
// passed over.
TEST_F(Justification, WhatFollowsTheLastBarlineDecidesTheEnd)
{
    const struct {
        TObjectType type;
        bool endsWithBarline;
    } cases[] = {
        {otNote, false},      {otClef, false},       {otKeysig, false},   {otTimesig, false},
        {otAccidental, true}, {otCommonTime, true},  {otPageText, true},  {otLine, true},
        {otHairpin, true},    {otSymbolRow, true},
    };
    for (const auto& c : cases) {
        System(1);
        AddNote(1, 120, 0, durCrotchet);
        AddStyledBar(1, 200, blNormal);
        Append(1, c.type, 250);
        EXPECT_EQ(EndsWithBarline(score, 1), c.endsWithBarline) << ObjectKind(c.type).name;
        FreshScore();
    }
    System(1);
    AddNote(1, 120, 0, durCrotchet);
    EXPECT_FALSE(EndsWithBarline(score, 1)) << "no bar line at all";
}

TEST_F(Justification, StatisticsRecordEveryBarAndLogToTheDataFolder)
{
    System(2);
    score.Stave(1).join = 0;   // two systems of one stave each
    AddNote(1, 100, 0, durCrotchet);
    AddBar(1, 200);
    AddNote(1, 250, 0, durCrotchet);
    AddBar(1, 300);
    AddBar(2, 150);
    AddNote(2, 200, 0, durCrotchet);
    AddBar(2, 400);
    fs::remove(BarsLogPath());
    session.Window().ownOptions.DebugOptions.set('H');

    RenumberBarsWithStatistics(score, session, 1, score.NStaves, false, false, false);
    // The second system opens with its bar line: no bar before it.
    ASSERT_EQ(score.JustifyRecords.size(), 3u);
    EXPECT_EQ(score.JustifyRecords[1].startX, 200);
    EXPECT_EQ(score.JustifyRecords[1].endX, 300);
    EXPECT_EQ(score.JustifyRecords[1].width, 100);
    EXPECT_EQ(score.JustifyRecords[2].stave, 2);
    EXPECT_EQ(score.JustifyRecords[2].startX, 150);
    EXPECT_EQ(score.JustifyRecords[2].endX, 400);
    for (const TJustifyRecord& r : score.JustifyRecords)
        EXPECT_DOUBLE_EQ(r.density, double(r.occupied) / r.width);
    EXPECT_EQ(Val(score.Stave(1).objects[2].barline.bn), 2);
    EXPECT_EQ(Val(score.Stave(1).objects[4].barline.bn), 3);
    EXPECT_EQ(Val(score.Stave(2).sbarn), 3);
    EXPECT_EQ(score.Stave(2).objects[1].barline.bn, 3);   // before the system's first note
    EXPECT_EQ(score.Stave(2).objects[3].barline.bn, 4);

    std::ifstream log(BarsLogPath());
    ASSERT_TRUE(log);
    int lines = 0;
    for (std::string line; std::getline(log, line);)
        ++lines;
    EXPECT_EQ(lines, 3);
    fs::remove(BarsLogPath());
}

} // namespace

// A wider key signature moves the music start from 45 to 65: the bar lines
// spread over the room left, the right end staying where it is.
TEST_F(BarRespacing, RescaleStaveBarsKeepsTheRightEnd)
{
    System(1);
    score.Stave(1).maxx = 300;
    AddNote(1, 60, 0, durCrotchet);
    const int b1 = AddBar(1, 100);
    AddNote(1, 150, 0, durCrotchet);
    const int b2 = AddBar(1, 200);
    AddNote(1, 250, 0, durCrotchet);
    const int b3 = AddBar(1, 300);

    RescaleStaveBars(score, 1, 45, 45);
    EXPECT_EQ(X(1, b1), 100);
    EXPECT_EQ(X(1, b2), 200);

    // ratio 235/255: 100 -> 300 - round(184.31) = 116, 200 -> 300 - round(92.16) = 208
    RescaleStaveBars(score, 1, 45, 65);
    EXPECT_EQ(X(1, b1), 116);
    EXPECT_EQ(X(1, b2), 208);
    EXPECT_EQ(X(1, b3), 300);
}

// A piano system keeps its bar lines on the top stave only: when the music
// start moves, the lower stave's notes move with the bars they stand in, in
// the same columns as the top stave's, and none falls behind a bar line.
TEST_F(BarRespacing, RescaleStaveBarsCarriesTheLowerStaves)
{
    System(2);
    for (int n = 1; n <= 2; ++n)
        score.Stave(n).maxx = 300;
    const int n1 = AddNote(1, 60, 0, durCrotchet);
    const int b1 = AddBar(1, 100);
    const int n2 = AddNote(1, 150, 0, durCrotchet);
    const int b2 = AddBar(1, 200);
    const int n3 = AddNote(1, 250, 0, durCrotchet);
    AddBar(1, 300);
    const int low[] = {AddNote(2, 60, -6, durMinim), AddNote(2, 150, -6, durMinim), AddNote(2, 250, -6, durMinim)};

    RescaleStaveBars(score, 1, 45, 65);
    EXPECT_EQ(X(2, low[0]), X(1, n1));
    EXPECT_EQ(X(2, low[1]), X(1, n2));
    EXPECT_EQ(X(2, low[2]), X(1, n3));
    EXPECT_GT(X(2, low[1]), X(1, b1));
    EXPECT_GT(X(2, low[2]), X(1, b2));
}
