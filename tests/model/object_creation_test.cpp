/*
 * Checks the functions that add or rewrite objects on a stave: tuplet marks, ties and beams, chord
 * symbols, lyric hyphens and ties made from curves, plus a few helpers. The tests append objects,
 * call the function and look at the stave by index. New objects land after the existing ones, so
 * expected indices follow from the counts: three notes are 1 to 3, a bracket is 4 and its digit 5.
 * The lyric and curve fixtures build on the same base, and the lyric one also registers text
 * metrics so that widths can be worked out by hand.
 */
#include "model/object_creation.h"

#include "model/curves_to_ties.h"
#include "model/frame.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/services.h"
#include "model/symbols.h"

#include "score_fixture.h"
#include "support/field_value.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Every character is 6 pixels wide.
class SixPerChar : public TextMetrics {
public:
    int TextWidth(const TFont&, std::string_view text) const override { return 6 * int(text.size()); }
};

class ObjectCreation : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        MakeOneStave(100, 20, 700);
    }

    TScoreObject& AddNote(int x, int y, int p, std::uint8_t stem)
    {
        TScoreObject& o = Append(1, otNote, x);
        o.y = y;
        o.note.d = durQuaver;
        o.note.p = std::int8_t(p);
        o.note.s = stem;
        // The low byte is the number of notes and the next byte the number they replace: three in
        // the time of two. Notes made here carry that ratio unless a test changes dm.
        o.note.dm = 3 | (2 << 8);
        return o;
    }
    void Beam(int a, int b)
    {
        score.Stave(1).objects[a].note.b_rt = std::uint8_t(b);
        score.Stave(1).objects[b].note.b_lf = std::uint8_t(a);
    }
    ByteSet SetOf(std::initializer_list<int> members)
    {
        ByteSet set;
        for (int i : members)
            set.set(std::size_t(i));
        return set;
    }
    const TScoreObject& Obj(int i) { return score.Stave(1).objects[i]; }

    FrameSettings settings;

    // The centre of a digit's inked box, as placed.
    static std::pair<int, int> DigitCentre(const TScoreObject& digit)
    {
        // Box coordinates are counted from a point 20 left of and 32 above the object's position,
        // hence the two subtractions.
        const SymbolBox& box = SymbolMetrics(digit.sy);
        return {digit.x - 20 + (box.left + box.right) / 2, digit.y - 32 + (box.top + box.bottom) / 2};
    }
};

// ---------------------------------------------------------------------------
// Tuplet marks

TEST_F(ObjectCreation, BeamedTripletGetsOnlyTheDigitAboveItsStemEnds)
{
    const std::array<TPoint32, 3> stemEnds{{{105, 72}, {135, 70}, {165, 68}}};
    for (int k = 0; k < 3; ++k) {
        TScoreObject& o = AddNote(100 + 30 * k, 100, 0, stemUp);
        o.note.validated = 1;
        o.note.stemEnd = stemEnds[std::size_t(k)];
    }
    Beam(1, 2);
    Beam(2, 3);

    AddTupletMark(score.Stave(1), SetOf({1, 2, 3}), 3, settings.TupletBracketLegLength);
    // The beam already groups the notes, so the one new object is the digit, 20 above the middle
    // stem end at (135, 70).
    ASSERT_EQ(score.Stave(1).nobj, 4);
    const TScoreObject& digit = Obj(4);
    EXPECT_EQ(digit.typ, otSymbolRow);
    EXPECT_EQ(digit.sy, 172);
    EXPECT_EQ(DigitCentre(digit), std::make_pair(135, 70 - 20));
}

TEST_F(ObjectCreation, UnbeamedTripletsGetABracketOnTheStemSide)
{
    // With notes at 100, 130 and 160, a stem-up bracket runs from 4 left of the first note to 12
    // right of the last, and a stem-down one from 12 left to 4 right. The digit sits on the line
    // halfway: (96 + 172) / 2 = 134.
    struct Case {
        std::uint8_t stem;
        int xa, xb, y;
        std::uint8_t legdir;
    };
    // Stems up: stem ends (mark points) at y 72, the bracket 20 above.
    // Stems down: stem ends at y 128, the bracket 20 below.
    const Case cases[] = {
        {stemUp, 96, 172, 52, 1},
        {stemDown, 88, 164, 148, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.stem));
        SetUp();
        for (int k = 0; k < 3; ++k)
            AddNote(100 + 30 * k, 100, 0, c.stem);

        AddTupletMark(score.Stave(1), SetOf({1, 2, 3}), 3, settings.TupletBracketLegLength);
        ASSERT_EQ(score.Stave(1).nobj, 5);
        const TScoreObject& bracket = Obj(4);
        ASSERT_EQ(bracket.typ, otLine);
        EXPECT_EQ(bracket.x, c.xa);
        EXPECT_EQ(bracket.y, c.y);
        EXPECT_EQ(Val(bracket.line.relx), c.xb - c.xa);
        EXPECT_EQ(Val(bracket.line.rely), 0);
        EXPECT_EQ(bracket.line.legdir, c.legdir);
        EXPECT_EQ(bracket.line.leg, 16);
        EXPECT_EQ(bracket.line.ldep, 1);
        EXPECT_EQ(bracket.line.ltyp, 3);
        EXPECT_EQ(bracket.line.gap, 20);
        EXPECT_EQ(bracket.line.wend, 6);
        EXPECT_EQ(DigitCentre(Obj(5)), std::make_pair((c.xa + c.xb) / 2, c.y));
    }
}

TEST_F(ObjectCreation, SteepBracketSlopesLessAndClearsEveryStem)
{
    // Rising notes, the middle one highest: its stem end would cut the line
    // through the outer ones.
    AddNote(100, 100, 0, stemUp);   // stem end 72
    AddNote(130, 40, 6, stemUp);    // stem end 12
    AddNote(160, 60, 4, stemUp);    // stem end 32

    AddTupletMark(score.Stave(1), SetOf({1, 2, 3}), 3, settings.TupletBracketLegLength);
    ASSERT_EQ(score.Stave(1).nobj, 5);
    // The outer stem ends give a slope of -40 / 76, about -0.53, and 80 % of it is -0.42. One
    // pixel of height is about 0.013 of slope here, so rounding to whole pixels needs the
    // tolerance.
    const TScoreObject& bracket = Obj(4);
    // 80 % of the slope through the end heights (72 at 96, 32 at 172).
    EXPECT_NEAR(double(bracket.line.rely) / bracket.line.relx, 0.8 * (32 - 72) / double(172 - 96), 0.02);
    // Smaller y is higher, so stem end minus line height is the clearance. The middle note is the
    // tightest: its stem ends at 12 and the line passes it near 7, which leaves the 5 expected.
    const int stemEnds[] = {72, 12, 32};
    int closest = 1000;
    for (int k = 0; k < 3; ++k) {
        double lineY = bracket.y + double(bracket.line.rely) * (Obj(k + 1).x - bracket.x) / bracket.line.relx;
        closest = std::min(closest, int(std::lround(stemEnds[k] - lineY)));
    }
    EXPECT_EQ(closest, 5);
}

TEST_F(ObjectCreation, BeamToAnotherStaveGetsNoMark)
{
    for (int k = 0; k < 3; ++k)
        AddNote(100 + 30 * k, 100, 0, stemUp);
    Beam(1, 2);
    Beam(2, 3);
    score.Stave(1).objects[3].note.bodn = 1;
    AddTupletMark(score.Stave(1), SetOf({1, 2, 3}), 3, settings.TupletBracketLegLength);
    EXPECT_EQ(score.Stave(1).nobj, 3);
}

TEST_F(ObjectCreation, TupletMarksOnStaveFollowBeamedRunsWithRatios)
{
    // A beamed triplet, a beamed pair without a tuplet, an unbeamed triplet note.
    for (int k = 0; k < 3; ++k)
        AddNote(100 + 30 * k, 100, 0, stemUp);
    Beam(1, 2);
    Beam(2, 3);
    // Neither 0 nor one in the time of one counts as a tuplet, so this pair gets no mark.
    AddNote(200, 100, 0, stemUp).note.dm = 0;
    AddNote(230, 100, 0, stemUp).note.dm = 1 | (1 << 8);
    Beam(4, 5);
    AddNote(300, 100, 0, stemUp);

    // Six notes plus one digit make 7. Note 6 has the three-to-two ratio but no beam, and this
    // pass goes by beamed runs, so it gets nothing.
    AddTupletMarksOnStave(score, score.Stave(1), settings.TupletBracketLegLength);
    ASSERT_EQ(score.Stave(1).nobj, 7);
    EXPECT_EQ(Obj(7).typ, otSymbolRow);
    EXPECT_EQ(Obj(7).sy, TupletDigitCode(3));
    EXPECT_EQ(DigitCentre(Obj(7)).first, 135);
}

TEST_F(ObjectCreation, TupletMarksEndOnBeamsThatLoop)
{
    // Damaged files: two notes beamed to each other, and a run whose last
    // note beams back on to its first. Each run gets one mark.
    for (int k = 0; k < 5; ++k)
        AddNote(100 + 30 * k, 100, 0, stemUp);
    // In both rings each note has a left and a right neighbour, so no note looks like the start of
    // a run and following b_rt never comes to 0. Five notes and two marks make 7.
    Beam(1, 2);
    Beam(2, 1);
    Beam(3, 4);
    Beam(4, 5);
    Beam(5, 3);
    AddTupletMarksOnStave(score, score.Stave(1), settings.TupletBracketLegLength);
    EXPECT_EQ(score.Stave(1).nobj, 7);
}

TEST_F(ObjectCreation, TupletFromSelectionReplacesTheMarkThere)
{
    for (int k = 0; k < 3; ++k)
        AddNote(100 + 30 * k, 100, 0, stemUp);
    AddTupletMark(score.Stave(1), SetOf({1, 2, 3}), 3, settings.TupletBracketLegLength);
    ASSERT_EQ(score.Stave(1).nobj, 5);
    session.Selection.assign(4, TSelectionEntry{});
    for (int k = 1; k <= 3; ++k)
        session.Selection[std::size_t(k)] = TSelectionEntry{1, std::uint8_t(k)};
    session.SelectionCount = 3;

    TupletFromSelection(score, session, 5, settings.TupletBracketLegLength);
    ASSERT_EQ(score.Stave(1).nobj, 7);
    // The old bracket and digit are turned into empty objects instead of being taken out, so the
    // notes keep their indices and the new pair lands at 6 and 7.
    EXPECT_EQ(Obj(4).typ, otNothing);
    EXPECT_EQ(Obj(5).typ, otNothing);
    EXPECT_EQ(Obj(6).typ, otLine);
    EXPECT_EQ(Obj(7).sy, TupletDigitCode(5));
}

// ---------------------------------------------------------------------------
// Ties, beams, chord symbols

TEST_F(ObjectCreation, TiesAndBeamsBetweenTwoNotes)
{
    struct Case {
        int p1, p2;
        bool rest;
        bool linked;
        int overhand;
    };
    const Case cases[] = {
        {2, 3, false, true, 0},   // both above the middle line: underhand
        {0, 3, false, true, 1},
        {-2, -4, false, true, 1},
        {2, 3, true, false, 0},   // a rest takes no tie and no beam
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1 << " " << c.p2 << " rest " << c.rest);
        SetUp();
        AddNote(100, 100, c.p1, stemUp);
        AddNote(150, 100, c.p2, stemUp).note.rest = c.rest;
        // Both functions run on each pair, so the rest case shows that the tie is refused as well;
        // BeamTwoNotes also reports the refusal through its result.
        TieNotesInRecord(score.Stave(1), 1, 2);
        EXPECT_EQ(BeamTwoNotes(score, score.Stave(1), 1, 2), c.linked);
        EXPECT_EQ(Obj(1).note.t_rt, c.linked ? 2 : 0);
        EXPECT_EQ(Obj(2).note.t_lf, c.linked ? 1 : 0);
        EXPECT_EQ(Obj(1).note.b_rt, c.linked ? 2 : 0);
        EXPECT_EQ(Obj(2).note.b_lf, c.linked ? 1 : 0);
        if (c.linked) {
            EXPECT_EQ(Obj(2).note.t_ov, c.overhand);
        }
    }
    EXPECT_EQ(PackFourBytes(1, 2, 3, 4), 0x04030201u);
}

// A "b" is a flat where it follows the letter of the root or of the bass
// note, or comes before the figure of an altered step; a "#" is always a
// sharp. A bass note written in small letters ("G/b") stays a letter.
TEST_F(ObjectCreation, ChordSymbolsTakeFlatAndSharpSigns)
{
    struct Case {
        const char* text;
        bool transposable;
        std::string expected;
    };
    // A hex escape takes as many hex digits as follow it, so a 5 or a d written straight after
    // \x1d would be swallowed by the escape. Splitting the literal ends it in time. In "Em/bb" the
    // first b is the bass note's letter and the second its flat.
    const Case cases[] = {
        {"Ab7", true, std::string("A\x1d") + "7"},
        {"F#m", true, "F\x1bm"},
        {"Bbm7b5", true, "B\x1dm7\x1d" "5"},
        {"Db/Ab", true, "D\x1d/A\x1d"},
        {"C7#9b13", true, "C7\x1b" "9\x1d" "13"},
        {"G/b", true, "G/b"},
        {"Em/bb", true, "Em/b\x1d"},
        {"Ebdim", true, "E\x1d" "dim"},
        {"Ab7", false, "Ab7"},
    };
    for (const Case& c : cases) {
        TScoreObject& o = Append(1, otPageText, 10);
        o.piece.text = c.text;
        o.piece.tatt = c.transposable ? std::uint8_t(1 << tfTransposable) : 0;
    }
    ChordSymbolAccidentals(score, score.Stave(1));
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(Obj(int(k) + 1).piece.text.str(), cases[k].expected) << cases[k].text;
}

TEST_F(ObjectCreation, ChordSymbolsAttachToTheNearestNote)
{
    AddNote(100, 100, 0, stemUp);
    AddNote(140, 100, 0, stemUp);
    TScoreObject& head = Append(1, otPageText, 125);
    head.piece.text = "Gm";
    head.piece.tatt = 1 << tfTransposable;
    head.piece.link = 4;
    TScoreObject& piece = Append(1, otPageText, 125);
    piece.piece.text = "7";
    piece.piece.tatt = (1 << tfTransposable) | (1 << tfContinuation);
    score.Stave(1).objects[1].spare = 9;

    AttachChordSymbols(score.Stave(1), score.FontTable, nullptr);
    EXPECT_EQ(Obj(1).spare, 0);
    // The symbol at 125 is 15 from the note at 140 and 25 from the one at 100, so the second
    // note's spare takes its index, 3, and the leftover 9 on the first is cleared. Asking by the
    // note's x returns the linked pieces joined and in quotes.
    EXPECT_EQ(Obj(2).spare, 3);
    EXPECT_EQ(NoteChordSymbolText(score.Stave(1), 140), "\"Gm7\"");
    EXPECT_EQ(NoteChordSymbolText(score.Stave(1), 100), "");
}

// Chord names typed in Chord name mode: full texts with the chord-name role
// (Transposable or not), centred over their notes and stored after the
// music; a title typed before the music stands first among the objects, far
// right of the first notes.
TEST_F(ObjectCreation, ChordNamesCentredOverTheirNotesAreTheirsWhereverTheyAreStored)
{
    const auto text = [this](int x, std::uint8_t role, std::uint8_t flags, const char* words) {
        TScoreObject& o = Append(1, otFulltext, x);
        o.role = role;
        o.fulltext.ffnt = 1;
        o.fulltext.fatt = flags;
        o.fulltext.fstr = words;
    };
    text(400, trTitle, 0, "Title");
    AddNote(100, 100, 0, stemUp);
    AddNote(120, 100, 0, stemUp);
    AddNote(140, 100, 0, stemUp);
    const std::uint8_t transposable = 1u << tfTransposable;
    // Seven characters are 42 wide, so the name starts at 99, beside the note at 100, while its
    // centre is at 120. Finding the right note takes the width, which is why metrics are passed.
    text(120 - 3 * 7, trChordName, transposable, "Gmaj7#5");   // 42 wide: its left end nearest the first note
    text(140 - 3 * 2, trChordName, 0, "D7");
    const SixPerChar metrics;
    AttachChordSymbols(score.Stave(1), score.FontTable, &metrics);
    EXPECT_EQ(NoteChordSymbolText(score.Stave(1), 100), "");
    EXPECT_EQ(NoteChordSymbolText(score.Stave(1), 120), "\"Gmaj7#5\"");
    EXPECT_EQ(NoteChordSymbolText(score.Stave(1), 140), "\"D7\"");
}

// ---------------------------------------------------------------------------
// Lyric hyphens

class LyricHyphens : public ObjectCreation {
protected:
    void SetUp() override
    {
        ObjectCreation::SetUp();
        SetTextMetrics(&metrics_);
    }
    void TearDown() override
    {
        // The metrics are a member of the fixture, so the pointer has to be unregistered before
        // the object goes away.
        SetTextMetrics(nullptr);
        ObjectCreation::TearDown();
    }
    TScoreObject& Lyric(const char* text, int x, int y, int font = 2)
    {
        TScoreObject& o = Append(1, otPageText, x);
        o.y = y;
        o.piece.text = text;
        o.piece.font = std::uint8_t(font);
        return o;
    }
    SixPerChar metrics_;
};

TEST_F(LyricHyphens, HyphensBecomeObjectsBetweenSyllables)
{
    Lyric("Hal-", 100, 200);
    Lyric("le", 160, 202);
    Lyric("lu-", 300, 200);
    Lyric("-", 400, 200);
    Lyric("ia-", 500, 250);
    Lyric("x", 560, 250, 3);   // another font: not the next syllable

    // The syllable at y 202 still counts as the line of 200. "Hal" ends at 100 + 18 = 118, and a
    // 6-wide hyphen centred between 118 and 160 starts at 136. The lone "-" stays as it is but
    // serves as the next text for "lu".
    SeparateLyricHyphens(score, score.Stave(1));
    ASSERT_EQ(score.Stave(1).nobj, 9);
    EXPECT_EQ(Obj(1).piece.text.str(), "Hal");
    EXPECT_EQ(Obj(3).piece.text.str(), "lu");
    EXPECT_EQ(Obj(4).piece.text.str(), "-");
    struct Hyphen {
        int x, y;
    };
    // Centred between the end of a syllable and the next text of its line
    // in its font; 10 after the last one.
    const Hyphen expected[] = {{(118 + 160) / 2 - 3, 200}, {(312 + 400) / 2 - 3, 200}, {512 + 10, 250}};
    for (int k = 0; k < 3; ++k) {
        const TScoreObject& h = Obj(7 + k);
        EXPECT_EQ(h.typ, otFulltext);
        EXPECT_EQ(h.fulltext.fstr.str(), "-");
        EXPECT_EQ(h.fulltext.ffnt, 2);
        EXPECT_EQ(Val(h.x), Val(expected[k].x)) << k;
        EXPECT_EQ(Val(h.y), Val(expected[k].y)) << k;
    }
}

// A text of several pieces (a title of more than ten letters) is no
// syllable: a piece that happens to end in a hyphen stays as it is, and the
// chain whole.
TEST_F(LyricHyphens, AChainedTextKeepsItsHyphenAndItsPieces)
{
    TScoreObject& head = Lyric("Long road-", 100, 10, 1);
    TScoreObject& rest = Lyric("to a mill", 0, 0, 1);
    head.piece.link = 2;
    rest.piece.tatt = std::uint8_t(1u << tfContinuation);
    Lyric("next", 400, 10, 1);

    // The head ends in a hyphen and has a text of its font further right on its line, so the chain
    // is what keeps it from being split.
    SeparateLyricHyphens(score, score.Stave(1));
    EXPECT_EQ(score.Stave(1).nobj, 3);
    EXPECT_EQ(JoinedObjectTextOf(score.Stave(1), 1), "Long road-to a mill");
}

TEST_F(LyricHyphens, FullStaveKeepsItsHyphens)
{
    // The notes leave one place, which the syllable takes. With no room for a hyphen object the
    // text must keep its hyphen, or the hyphen would be lost.
    for (int k = 0; k < AddLimit - 1; ++k)
        AddNote(10 + k, 100, 0, stemUp);
    Lyric("Hal-", 300, 200);
    SeparateLyricHyphens(score, score.Stave(1));
    EXPECT_EQ(score.Stave(1).nobj, AddLimit);
    EXPECT_EQ(Obj(AddLimit).piece.text.str(), "Hal-");
}

// ---------------------------------------------------------------------------
// Settings and small helpers

TEST_F(ObjectCreation, ResetScoreSettingsKeepsTheFileHeaderFields)
{
    // Fields first get values other than the defaults, so that a reset and a kept field can be
    // told apart. progver, fileversion, pulse and neaten1 outlast the call; tempo goes from 90
    // back to 120.
    TScoreSettings s;
    s.description = "d";
    s.title = "t";
    s.maker = "m";
    s.textFormat = s.savedText = s.bagpipe = s.boxedbarnums = s.playgracenotes = true;
    s.barnumtype = 3;
    s.tempo = 90;
    s.startpage = 7;
    s.pnpos = 1;
    s.textLines[2] = "abc";
    s.spin = 1;
    s.progver = "6.0";
    s.fileversion = 601;
    s.pulse = 4;
    s.neaten1 = 2;
    ResetScoreSettings(s);
    EXPECT_EQ(s.description + s.title + s.maker + s.textLines[2], "");
    EXPECT_FALSE(s.textFormat || s.savedText || s.bagpipe || s.boxedbarnums || s.playgracenotes);
    EXPECT_EQ(s.barnumtype, 0);
    EXPECT_EQ(s.barnumfreq, 5);
    EXPECT_EQ(s.tempo, 120);
    EXPECT_EQ(s.startpage, 1);
    EXPECT_EQ(s.pnpos, 4);
    EXPECT_TRUE(s.pnpg1);
    EXPECT_EQ(s.spin, 0);
    EXPECT_EQ(s.progver, "6.0");
    EXPECT_EQ(s.fileversion, 601);
    EXPECT_EQ(s.pulse, 4);
    EXPECT_EQ(s.neaten1, 2);
}

TEST(ObjectCreationHelpers, FavouriteFontByUse)
{
    std::vector<std::string> usedFor(16);
    usedFor[2] = "LYRICS";
    usedFor[5] = "lyrics";
    // The result counts from 1: the first match, at position 2, gives 3, and case is ignored. 0
    // means no entry fits.
    EXPECT_EQ(FindNameTableIndex("lyrics", usedFor), 3);
    EXPECT_EQ(FindNameTableIndex("Title", usedFor), 0);

    std::int32_t x = -5, y = 500;
    // The rectangle reads left, top, right, bottom, so x may run from 0 to 100 and y from 10 to
    // 200.
    ClampPointToRect(Rect{0, 10, 100, 200}, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 200);
}

// ---------------------------------------------------------------------------
// Curves that were ties

class CurvesToTiesTest : public ObjectCreation {
protected:
    // A three-point curve from (x1, y) over (middle, y - 10) to (x2, y).
    void AddCurve(int x1, int x2, int y)
    {
        // Points link to their neighbours by index, with 0 at both ends: after three existing
        // objects they are 4, 5 and 6, and point 5 has left 4 and right 6.
        const int first = score.Stave(1).nobj + 1;
        const int xs[] = {x1, (x1 + x2) / 2, x2};
        const int ys[] = {y, y - 10, y};
        for (int k = 0; k < 3; ++k) {
            TScoreObject& o = Append(1, otCurve, xs[k]);
            o.y = ys[k];
            o.curve.c_lf = std::uint8_t(k > 0 ? first + k - 1 : 0);
            o.curve.c_rt = std::uint8_t(k < 2 ? first + k + 1 : 0);
        }
    }
    int Count(TObjectType type)
    {
        int n = 0;
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            n += Obj(i).typ == type;
        return n;
    }
    // Gives 0 when there is no such note, an index no object has since they count from 1. Where
    // several notes share the x, it returns the first stored.
    int NoteAtX(int x)
    {
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (Obj(i).typ == otNote && Obj(i).x == x)
                return i;
        return 0;
    }
};

TEST_F(CurvesToTiesTest, CurveBetweenNotesOfOnePitchBecomesATie)
{
    AddNote(100, 100, 0, stemUp);
    AddNote(200, 100, 0, stemUp);
    AddNote(200, 90, 2, stemUp);
    // The curve's ends lie 2 inside the notes. Both notes at 200 are equally near, so pitch
    // decides which one is tied.
    AddCurve(102, 198, 96);
    PackStave(score, session, 1, true);

    EXPECT_EQ(CurvesToTies(score, session, 1, false), 1);
    EXPECT_EQ(Count(otCurve), 0);
    // Notes are found by position, not by the order they were added, since the stave has been
    // packed and has lost the curve's points. Two notes stand at 200, so the loop asks for the
    // pitch too.
    const int a = NoteAtX(100);
    int b = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (Obj(i).typ == otNote && Obj(i).x == 200 && Obj(i).note.p == 0)
            b = i;
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(Obj(a).note.t_rt, b);
    EXPECT_EQ(Obj(b).note.t_lf, a);
    EXPECT_EQ(Obj(b).note.t_ov, 1);   // the curve rose from its first point
}

TEST_F(CurvesToTiesTest, NoteOfThePitchBetweenKeepsTheCurve)
{
    AddNote(100, 100, 0, stemUp);
    AddNote(150, 100, 0, stemUp);
    AddNote(200, 100, 0, stemUp);
    // The ends match as before, but the note at 150 has the same pitch, and a tie from 100 to 200
    // would skip it. The curve keeps its three points and the result is 0.
    AddCurve(102, 198, 96);
    PackStave(score, session, 1, true);

    EXPECT_EQ(CurvesToTies(score, session, 1, false), 0);
    EXPECT_EQ(Count(otCurve), 3);
    ASSERT_NE(NoteAtX(100), 0);
    EXPECT_EQ(Obj(NoteAtX(100)).note.t_rt, 0);
}

} // namespace
