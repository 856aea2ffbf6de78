/*
 * Checks the tidying of systems: rests for empty bars, system starts set at fixed gaps, key
 * signatures inserted after the clef, and brackets for first-time and second-time bars. Each test
 * builds its staves on the shared fixture, runs the operation and reads the result back through
 * FirstOf, RestXs or saved object indices. Many expected positions are built from measured symbol
 * extents, so they follow the size of the symbols. Tests that loop over cases start each one from
 * a fresh score.
 */
#include "layout/system_tidy.h"

#include "layout/bar_numbers.h"
#include "layout/neaten.h"
#include "layout/stave_starts.h"
#include "layout/x_to_time.h"
#include "model/frame.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/notes_fixture.h"
#include "model/object_kinds.h"
#include "model/services.h"
#include "model/stave_bytes.h"
#include "model/stave_scans.h"
#include "model/symbols.h"
#include "model/text_objects.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Every system starts with music of `upbeat` quarter notes before its first
// bar line.
class UpbeatTimes : public XToTimeQuery {
public:
    explicit UpbeatTimes(double upbeat) : upbeat_(upbeat) {}
    double UpbeatTimeAfter(Score&, const EditSession&, int, int, int, bool) const override { return upbeat_; }

private:
    double upbeat_;
};

class SystemTidy : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        score.ScoreSettings.fullbarrest = durSemibreve;
    }
    std::vector<int> RestXs(int stave)
    {
        std::vector<int> xs;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otNote && score.Stave(stave).objects[i].note.rest)
                xs.push_back(score.Stave(stave).objects[i].x);
        return xs;
    }
    // The result points into the stave's own object array, so fetch it again after a call that
    // inserts or moves objects. Rests count as otNote too, so the first otNote may be a rest; null
    // means the stave has no object of that type.
    const TScoreObject* FirstOf(int stave, TObjectType type)
    {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == type)
                return &score.Stave(stave).objects[i];
        return nullptr;
    }

    FrameSettings settings;
};

// Two staves, bars [clef..200], [200..400], [400..600]: stave 1 has notes in
// the first two, stave 2 a note in the first and a crotchet rest in the
// second.
TEST_F(SystemTidy, EmptyBarsGetOneCentredWholeBarRest)
{
    MakeSystemStaves({2}, 20, 620);
    score.Stave(1).sy = 100;
    score.Stave(2).sy = 200;
    AddClef(1, 40, ckTreble);
    AddNote(1, 100, 0, durCrotchet);
    AddBar(1, 200);
    AddNote(1, 250, 0, durCrotchet);
    AddBar(1, 400);
    AddBar(1, 600);
    AddClef(2, 40, ckBass);
    AddNote(2, 100, 0, durCrotchet);
    AddRest(2, 300);

    int removed = 0;
    // Stave 2 has no bar lines of its own; its bars come from the top stave. Its crotchet rest is
    // removed and replaced by a whole-bar rest midway between 200 and 400, and the bar from 400 to
    // 600 gets one on both staves at 500: three added, one removed.
    EXPECT_EQ(FillEmptyBarsWithRests(score, session, UpbeatTimes(0), 1, 2, removed), 3);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(RestXs(1), (std::vector<int>{500}));
    EXPECT_EQ(RestXs(2), (std::vector<int>{300, 500}));
    for (int i = 1; i <= score.Stave(2).nobj; ++i) {
        const TScoreObject& o = score.Stave(2).objects[i];
        if (o.typ != otNote || !o.note.rest)
            continue;
        // Checking the length also proves that the rest at 300 is the new one, since the crotchet
        // rest stood at the same x.
        EXPECT_EQ(o.note.d, durSemibreve);
        EXPECT_EQ(o.note.s, stemDown);
        EXPECT_EQ(o.note.p, 0);
        EXPECT_EQ(Val(o.note.dm), 0x0101);
        EXPECT_EQ(Val(o.y), 200);
        EXPECT_EQ(o.sy, NoteSymbol(durSemibreve, stemDown, 0));
        EXPECT_FALSE(o.has(oaTemporary));
    }
}

TEST_F(SystemTidy, EmptyBarsAreNotFilledWhereThereAreNoBars)
{
    struct Case {
        const char* name;
        bool barlines;
        double upbeat;
        int filled;
    };
    const Case cases[] = {
        {"a top stave without bar lines", false, 0, 0},
        {"an empty first bar that is an upbeat", true, 1.0, 0},
        {"an empty first bar that is a full bar", true, 0, 1},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeSystemStaves({2}, 20, 620);
        // With one line the rest's position differs from the 0 expected in the test before: -2
        // puts it below the line.
        score.Stave(2).lines = 1;
        AddClef(1, 40, ckTreble);
        AddTime(1, 60, 4, 4);
        AddNote(1, 100, 0, durCrotchet);
        if (c.barlines) {
            AddBar(1, 200);
            AddNote(1, 250, 0, durCrotchet);
            AddBar(1, 400);
        }
        // At 300 the note lies in the second bar, 200 to 400, so the first bar is the only empty
        // one on this stave.
        AddNote(2, 300, 0, durCrotchet);
        const auto before = StaveBytes(score);
        int removed = 0;
        EXPECT_EQ(FillEmptyBars(score, session, UpbeatTimes(c.upbeat), 1, 2, true, removed), c.filled) << c.name;
        if (!c.barlines) {
            EXPECT_EQ(StaveBytes(score), before) << c.name;
        }
        if (c.filled == 0) {
            EXPECT_FALSE(FirstOf(2, otNote)->note.rest) << c.name;
            continue;
        }
        const TScoreObject* rest = FirstOf(2, otNote);
        ASSERT_TRUE(rest && rest->note.rest) << c.name;
        EXPECT_EQ(rest->note.p, -2) << "under the line of a one-line stave";
        EXPECT_TRUE(rest->has(oaTemporary)) << c.name;
    }
}

// A sparse system: the clef goes 20 pixels in, the key and time signatures
// follow at the broad gaps and the music is fitted in after them.
TEST_F(SystemTidy, SystemStartsAreAlignedAtTheGapsOfTheirDensity)
{
    struct Case {
        const char* name;
        bool key, time;
        int keyX = 50, timeX = 90, noteX = 150;
    };
    const Case cases[] = {
        {"clef only", false, false},
        {"clef and key signature", true, false},
        {"clef, key and time signature", true, true},
        {"clef and time signature", false, true},
        // The time signature's new place lies right of where the music
        // began: it must not travel with the music.
        {"a crowded start opening up", true, true, 42, 48, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeSystemStaves({2}, 20, 620);
        score.Stave(1).sy = 100;
        score.Stave(2).sy = 200;
        for (int s = 1; s <= 2; ++s) {
            AddClef(s, 30, ckTreble);
            if (c.key)
                AddKey(s, c.keyX, s == 1 ? 1 : 4);   // of different widths
            if (c.time)
                AddTime(s, c.timeX, 3, 4);
            AddNote(s, c.noteX, 0, durCrotchet);
            AddNote(s, 300, 0, durCrotchet);
        }
        AddBar(1, 610);
        // The widest extents over both staves, taken before the call. The two key signatures
        // differ in width, but the system needs one x for both staves, so the wider one has to set
        // the gap.
        int CR = 0, KL = 0, KR = 0, TL = 0, TR = 0;
        for (int s = 1; s <= 2; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i) {
                const TScoreObject& o = score.Stave(s).objects[i];
                const int right = ObjectRightEdge(score, s, i, false) - o.x;
                if (o.typ == otClef)
                    CR = std::max(CR, right);
                if (o.typ == otKeysig)
                    KL = std::max(KL, ObjectLeftExtent(score, s, i)), KR = std::max(KR, right);
                if (o.typ == otTimesig)
                    TL = std::max(TL, ObjectLeftExtent(score, s, i)), TR = std::max(TR, right);
            }
        // The last three objects of stave 1 are the first note, the second note and the bar line,
        // so nobj - 2 is the first note.
        const int ML = ObjectLeftExtent(score, 1, score.Stave(1).nobj - 2);
        const int C = 40;
        // Gaps run from the right edge of one symbol to the left edge of the next. With CR = 18,
        // KL = 0 and KR = 10, for example, K is 40 + 18 + 9 = 67, and TL = 0 then gives T = 67 +
        // 10 + 21 = 98.
        const int K = C + CR + 9 + KL;
        const int T = c.key ? K + KR + 21 + TL : C + CR + 9 + TL;
        const int S = (c.time ? T + TR + 22 : c.key ? K + KR + 30 : C + CR + 32) + ML;

        EXPECT_EQ(AlignSystemStart(score, session, 1, settings.LineLengthSetting), 1);
        for (int s = 1; s <= 2; ++s) {
            EXPECT_EQ(Val(FirstOf(s, otClef)->x), C);
            if (c.key) {
                EXPECT_EQ(Val(FirstOf(s, otKeysig)->x), K);
            }
            if (c.time) {
                EXPECT_EQ(Val(FirstOf(s, otTimesig)->x), T);
            }
            EXPECT_NEAR(FirstOf(s, otNote)->x, S, 1) << "the music starts at S";
        }
        EXPECT_NEAR(FirstOf(1, otBarline)->x, 610, 1) << "the right end stays";
    }
}

// A word that reaches back over the first note moves with it when the
// start is aligned, and stays under (or over) it: a lyric, and a "rit."
// typed over the note a little left of it. Left behind, the "rit." would
// stand after the note, and the justification that follows would carry it
// on over a later beat.
TEST_F(SystemTidy, TheFirstWordGoesWithItsNoteWhenTheStartIsAligned)
{
    // A fixed 7 pixels per character makes the word widths, and so their overlap with the note at
    // 150, independent of the fonts installed.
    struct SevenPixels : TextMetrics {
        int TextWidth(const TFont&, std::string_view text) const override { return 7 * int(text.size()); }
    } metrics;
    // metrics is local to this test, so the pointer has to be withdrawn before the end. An ASSERT
    // inside the loop would return early and leave it set.
    SetTextMetrics(&metrics);
    const struct {
        const char* text;
        int x;   // 150 is the note's
        int y;   // the stave's middle line is at 100
        TTextRole role;
        TTextAlign align;
    } cases[] = {
        {"Morning", 134, 144, trLyrics, taCentre},   // 49 wide, from 134 to 183
        {"rit.", 140, 50, trTempoWord, taLeft},      // 28 wide, from 140 to 168
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FreshScore();
        MakeOneStave(100, 20, 620);
        AddClef(1, 30, ckTreble);
        const int note = AddNote(1, 150, 0, durCrotchet);
        AddNote(1, 300, 0, durCrotchet);
        AddBar(1, 610);
        TScoreObject& word = Append(1, otFulltext, c.x);
        word.y = c.y;
        word.fulltext.fstr = c.text;
        word.role = c.role;
        word.align = c.align;
        const int text = score.Stave(1).nobj;

        EXPECT_EQ(AlignSystemStart(score, session, 1, settings.LineLengthSetting), 1);
        const int x = score.Stave(1).objects[note].x;
        // Guards the next check, which would also pass if nothing had moved.
        EXPECT_LT(x, 150) << "the start closed up";
        // The word keeps its distance from the note: 16 for the lyric and 10 for the other. With
        // the note at 100 they would stand at 84 and 90, give or take one pixel.
        EXPECT_NEAR(score.Stave(1).objects[text].x, x - (150 - c.x), 1);
    }
    SetTextMetrics(nullptr);
}

// The bracket of a first-time bar that opens the system stands before the
// bar's first note: aligning the start carries it along with that note, so
// that the bar is still the one under it (playback leaves out on the second
// time through the notes from the bracket on).
TEST_F(SystemTidy, TheFirstTimeBracketGoesWithItsBarWhenTheStartIsAligned)
{
    MakeOneStave(100, 20, 620);
    AddClef(1, 30, ckTreble);
    AddKey(1, 55, -1);
    ASSERT_TRUE(AddTimeBar(score, 1, 120, 300, 12, "Times New Roman", "1", tbFirstTime));
    // AddTimeBar appends the bracket line first and the number second, so they are the last two
    // objects at this point. The notes and bar lines added later come after them and leave both
    // indices valid.
    const int bracket = score.Stave(1).nobj - 1;
    const int number = score.Stave(1).nobj;
    const int note = AddNote(1, 170, 0, durCrotchet);
    const int repeatEnd = AddBar(1, 300);
    score.Stave(1).objects[repeatEnd].barline.btyp = blRepeatEnd;
    AddNote(1, 400, 0, durCrotchet);
    AddBar(1, 610);

    EXPECT_EQ(AlignSystemStart(score, session, 1, settings.LineLengthSetting), 1);
    const TStave& st = score.Stave(1);
    const int opens = VoltaBracketX(score, 1, bracket);
    EXPECT_LT(opens, 122) << "the start closed up";
    EXPECT_LT(opens, Val(st.objects[number].x));
    EXPECT_LT(Val(st.objects[number].x), Val(st.objects[note].x)) << "the bar's note stays under its bracket";
    // relx is the bracket's length, 178 before the call, from 122 to 300. It has to be adapted
    // when the two ends of the bar move by different amounts.
    EXPECT_NEAR(opens + st.objects[bracket].line.relx, Val(st.objects[repeatEnd].x), 1) << "which ends at the repeat end";
}

TEST_F(SystemTidy, InsertKeySignature)
{
    MakeSystemStaves({2}, 20, 620);
    score.Stave(1).sy = 100;
    score.Stave(2).sy = 200;
    AddClef(1, 30, ckTreble);
    const int note = AddNote(1, 100, 0, durCrotchet);
    AddNote(1, 620, 0, durCrotchet);
    AddClef(2, 30, ckBass);
    AddNote(2, 100, 0, durCrotchet);
    // Worked out from the top stave before anything is inserted; the key added later to the bass
    // stave is expected at the same x.
    const int x = AfterClefX(score, 1) + 20;

    ASSERT_TRUE(InsertKeySignature(score, session, 1));
    const TScoreObject* key = FirstOf(1, otKeysig);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->x, x);
    EXPECT_EQ(Val(key->y), 100);
    EXPECT_EQ(key->sy, 44);
    EXPECT_EQ(key->keysig.ks, 0);
    EXPECT_GT(FirstOf(2, otNote)->x, 100) << "the gap opens on every stave of the system";
    (void)note;

    const auto once = StaveBytes(score);
    EXPECT_FALSE(InsertKeySignature(score, session, 1)) << "a stave that starts with a key signature";
    EXPECT_EQ(StaveBytes(score), once);

    ASSERT_TRUE(InsertKeySignature(score, session, 2));
    EXPECT_EQ(FirstOf(2, otKeysig)->x, x) << "a lower stave's key stands with the system's";

    FreshScore();
    MakeOneStave(100, 20, 620);
    AddClef(1, 30, ckTreble);
    while (score.Stave(1).nobj < AddLimit)
        AddNote(1, 100 + score.Stave(1).nobj, 0, durCrotchet);
    EXPECT_FALSE(InsertKeySignature(score, session, 1)) << "a full stave";
    EXPECT_EQ(FirstOf(1, otKeysig), nullptr);

    FreshScore();
    MakeOneStave(100, 20, 620);
    // The pipe style decides the new key: the ordinary stave above got ks 0, this one gets 2.
    score.Stave(1).pipeStyle = BagpipePipeStyle;
    AddClef(1, 30, ckTreble);
    AddNote(1, 100, 1, durCrotchet);
    ASSERT_TRUE(InsertKeySignature(score, session, 1));
    EXPECT_EQ(FirstOf(1, otKeysig)->keysig.ks, 2) << "a bagpipe stave's C still sounds C sharp";
}

// The top stave of a system whose lower stave has a key signature already:
// its own goes at that x, and no further gap opens.
TEST_F(SystemTidy, InsertKeySignatureBesideTheSystemsKey)
{
    MakeSystemStaves({2}, 20, 620);
    score.Stave(1).sy = 100;
    score.Stave(2).sy = 200;
    AddClef(1, 30, ckTreble);
    AddNote(1, 100, 0, durCrotchet);
    AddClef(2, 30, ckBass);
    AddKey(2, 70, 2);
    AddNote(2, 100, 0, durCrotchet);

    ASSERT_TRUE(InsertKeySignature(score, session, 1));
    ASSERT_TRUE(FirstOf(1, otKeysig));
    EXPECT_EQ(FirstOf(1, otKeysig)->x, 70);
    // Notes on both staves are checked, since a gap opened for the key would push them along on
    // each, as the test before shows.
    EXPECT_EQ(Val(FirstOf(1, otNote)->x), 100);
    EXPECT_EQ(Val(FirstOf(2, otNote)->x), 100);
}

} // namespace

namespace {

// Puts a bracket over 100 to 300 for each kind and checks both new objects, the line and its
// number. Between the kinds only wend and the number's text are expected to differ. The fixture is
// visible here because an unnamed namespace opened again in the same source is the same namespace.
TEST_F(SystemTidy, TimeBarsOverTheirBars)
{
    struct Case {
        int kind;
        int legs;
    };
    for (const Case& c : {Case{tbFirstTime, 6}, Case{tbSecondTime, 2}}) {
        FreshScore();
        MakeOneStave(100, 20, 620);
        AddNote(1, 150, 6, durCrotchet);
        AddNote(1, 250, 0, durCrotchet);
        // Measured before the bracket exists, so that the bracket cannot count towards the top
        // itself. The note at position 6 lies within the range and can raise it.
        const int top = StaveTopAbove(score.Stave(1), 100, 300);

        ASSERT_TRUE(AddTimeBar(score, 1, 100, 300, 12, "Times New Roman", c.kind == tbFirstTime ? "1" : "2", c.kind));
        ASSERT_EQ(score.Stave(1).nobj, 4);
        const TScoreObject& line = score.Stave(1).objects[3];
        EXPECT_EQ(line.typ, otLine);
        EXPECT_EQ(Val(line.x), 102);
        EXPECT_EQ(Val(line.y), top - 5);
        // The bracket still ends at the x passed in: 102 + 198 = 300, so the 2 pixels left free at
        // the start shorten it.
        EXPECT_EQ(line.line.relx, 198);
        EXPECT_EQ(line.line.rely, 0);
        EXPECT_EQ(line.line.ldep, 1);
        EXPECT_EQ(line.line.ltyp, 0);
        EXPECT_EQ(line.line.leg, 15);
        EXPECT_EQ(line.line.legdir, 1);
        EXPECT_EQ(line.line.wend, c.legs);
        const TScoreObject& number = score.Stave(1).objects[4];
        EXPECT_EQ(number.typ, otFulltext);
        EXPECT_EQ(number.x, 106);
        EXPECT_EQ(number.y, top - 5);
        EXPECT_EQ(number.role, trRepeatNum);
        EXPECT_EQ(std::string(ObjectKind(otFulltext).text(number)), c.kind == tbFirstTime ? "1" : "2");
        // ffnt is an index into the score's font table, so name and size are read there and not
        // from the object.
        EXPECT_EQ(score.FontTable[number.fulltext.ffnt].name, "Times New Roman");
        EXPECT_EQ(score.FontTable[number.fulltext.ffnt].size, 12);
    }

    // Room for both objects is needed.
    for (const int present : {248, 249}) {
        FreshScore();
        MakeOneStave(100, 20, 620);
        while (score.Stave(1).nobj < present)
            AddNote(1, 100 + score.Stave(1).nobj, 0, durCrotchet);
        // With 248 objects the line and the number make 250 and are accepted; with 249 they would
        // make 251, so the call is refused as a whole.
        EXPECT_EQ(AddTimeBar(score, 1, 100, 300, 12, "Arial", "1", tbFirstTime), present == 248) << present;
    }
}

} // namespace
