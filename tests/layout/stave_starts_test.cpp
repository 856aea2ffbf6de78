/*
 * Checks the functions that lay out and measure the beginning of a stave: adding clef, key and
 * time signature, flagging line-start objects, dropping repeated keys, announcing a key change at
 * the end of the previous system, and finding where the start area and the space above end. Each
 * test builds staves through the fixture, calls one function, and reads the stave's object array
 * back. That array is numbered from 1 to nobj in the order of insertion, which need not be the
 * order of x.
 */
#include "layout/stave_starts.h"

#include "layout/neaten.h"
#include "model/horizontal_measures.h"
#include "layout/windowed_notes_fixture.h"
#include "model/packing.h"
#include "model/signature_widths.h"
#include "model/stave_bytes.h"
#include "model/symbols.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Serves both as a test's input and as its result. The defaulted comparison lets whole vectors of
// objects be compared, by type and x alone.
struct Seen {
    int type;
    int x;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Objects(const Score& score, int stave)
{
    std::vector<Seen> seen;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= s.nobj; ++i)
        seen.push_back({s.objects[i].typ, s.objects[i].x});
    return seen;
}

// The upper number sits in the low byte and the lower one in the next: 3/4 gives 3 + 4 * 256 =
// 1027. A packed value of 0 means no time signature.
std::uint32_t PackedTime(int top, int bot) { return std::uint32_t(top) | std::uint32_t(bot) << 8; }

class StaveStarts : public WindowedNotesTest {
protected:
    void SetUp() override
    {
        WindowedNotesTest::SetUp();
        // Set after the base set-up, so this value stands whatever the base does.
        UndoDepth = INT32_MAX;
    }
};

TEST_F(StaveStarts, AStartHasAClefAndTheKeyAndTimeSignatureThereAre)
{
    struct Case {
        const char* name;
        int key;
        std::uint32_t time;
        std::vector<int> types;
    };
    // Key 9 means no key signature object at all, whereas key 0, C major, still gets one. The
    // order of the types is also the order from left to right, which the loop below checks through
    // x.
    const Case cases[] = {
        {"no key (9), 4/4", 9, PackedTime(4, 4), {otClef, otTimesig}},
        {"two sharps, 3/4", 2, PackedTime(3, 4), {otClef, otKeysig, otTimesig}},
        {"three flats, no time", -3, 0, {otClef, otKeysig}},
        {"C major, 6/8", 0, PackedTime(6, 8), {otClef, otKeysig, otTimesig}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeOneStave(200, 30, 780);
        int musicStart = 0;

        AddStaveStart(score.Stave(1), ckBass, c.key, c.time, 1, musicStart);

        std::vector<int> types;
        int previousX = 0;
        for (const Seen& seen : Objects(score, 1)) {
            types.push_back(seen.type);
            EXPECT_GT(seen.x, previousX);
            previousX = seen.x;
        }
        EXPECT_EQ(types, c.types);
        const TStave& s = score.Stave(1);
        // The clef stands 20 right of the 30 the stave was made with.
        EXPECT_EQ(Val(s.objects[1].x), 50);
        EXPECT_EQ(s.objects[1].clef.clef, ckBass);
        EXPECT_EQ(s.objects[1].sy, ClefCode(s.objects[1].clef));
        for (int i = 1; i <= s.nobj; ++i)
            EXPECT_EQ(Val(s.objects[i].y), 200);
        // After the loop previousX holds the x of the last start object, so music must begin
        // strictly right of it and not before the end of the measured start area.
        EXPECT_GT(musicStart, previousX);
        EXPECT_GE(musicStart, StaveStartAreaEnd(s, 10));
    }
}

TEST_F(StaveStarts, TheKeySignatureStandsTheClefGapRightOfTheClef)
{
    MakeOneStave(200, 30, 780);
    int musicStart = 0;

    AddStaveStart(score.Stave(1), ckTreble, 2, PackedTime(4, 4), 2, musicStart);

    // An object's x is not its left edge: the symbol's metrics are offset by 20 for clef and key
    // and by 17 for the time signature. The clef's right edge is therefore 50 + right - 20.
    const int clefEnd = 50 + LayoutSymbolMetrics(ClefCode(score.Stave(1).objects[1].clef)).right - 20;
    // Solved for x, so that the key's left edge, x + left - 20, falls exactly one gap after the
    // clef's end. If left were 24, x would be 4 less than clefEnd plus the gap.
    const int keyX = clefEnd + SpacingGap(ckFirstClef, ckFirstKey, 2) - (LayoutSymbolMetrics(46).left - 20);
    EXPECT_EQ(score.Stave(1).objects[2].x, keyX);
    // Starts again from the key's left edge, adds the width of two sharps and 21, then takes off
    // the time symbol's own left offset.
    EXPECT_EQ(Val(score.Stave(1).objects[3].x), keyX + (LayoutSymbolMetrics(46).left - 20) + KeySignatureWidth(2) + 21
                                         - (LayoutSymbolMetrics(12).left - 17));
}

TEST_F(StaveStarts, AFullStaveTakesNoMoreStartObjects)
{
    MakeOneStave(200, 30, 780);
    // Leaves exactly one free place below AddLimit. The clef, which comes first, takes it, and the
    // key and time signature are dropped without passing the limit.
    for (int k = 0; k < AddLimit - 1; ++k)
        AddNote(1, 100 + k, 0);
    int musicStart = 0;

    AddStaveStart(score.Stave(1), ckTreble, 2, PackedTime(4, 4), 1, musicStart);

    EXPECT_EQ(score.Stave(1).nobj, AddLimit);
    EXPECT_EQ(score.Stave(1).objects[AddLimit].typ, otClef);
}

TEST_F(StaveStarts, LineStartMarksGoToTheStartSignaturesAndTheTextsOfTheLine)
{
    MakeOneStave(200, 30, 780);
    // Taken before the Append, so it is the index the new object is about to get.
    const int name = score.Stave(1).nobj + 1;
    Append(1, otPageText, 5);                                   // left of the clef: the line's
    const int clef = AddClef(1, 50, ckTreble);
    const int key = AddKey(1, 70, 2);
    const int time = AddTime(1, 90, 4, 4);
    TScoreObject& immobile = Append(1, otPageText, 300);
    // A page text carries its immobility as a bit in tatt, while the full text below carries it as
    // the object flag oaImmobile. Both kinds must end up marked.
    immobile.piece.tatt = 1 << tfImmobile;
    const int immobileText = score.Stave(1).nobj;
    TScoreObject& piece = Append(1, otFulltext, 310);
    piece.set(oaImmobile);
    const int immobileFull = score.Stave(1).nobj;
    const int note = AddNote(1, 120, 0);
    score.Stave(1).objects[note].set(oaLinestart);                    // a note keeps its flag
    const int laterClef = AddClef(1, 200, ckBass);
    score.Stave(1).objects[laterClef].set(oaLinestart);              // later clefs keep theirs
    const int laterKey = AddKey(1, 220, 3);
    // This key follows a note, so it is no start signature, and the flag set here must be cleared.
    // The plain text and the line below lose theirs too.
    score.Stave(1).objects[laterKey].set(oaLinestart);
    TScoreObject& text = Append(1, otPageText, 250);
    text.set(oaLinestart);
    const int plainText = score.Stave(1).nobj;
    Append(1, otLine, 260).set(oaLinestart);
    const int line = score.Stave(1).nobj;

    MarkLinestartObjects(score.Stave(1));

    const std::vector<std::pair<int, bool>> expected = {
        {name, true},          {clef, true},      {key, true},         {time, true},
        {immobileText, true},  {immobileFull, true}, {note, true},     {laterClef, true},
        {laterKey, false},     {plainText, false}, {line, false},
    };
    for (const auto& [index, on] : expected)
        EXPECT_EQ(score.Stave(1).objects[index].has(oaLinestart), on) << "object " << index;
}

TEST_F(StaveStarts, DoubledStartKeysAndRepeatedKeysGo)
{
    struct Case {
        const char* name;
        std::vector<Seen> objects;   // keys (type 1, x) and notes (type 5, x)
        std::vector<int> keys;       // their ks in order
        int removed;
        std::vector<Seen> after;
    };
    // Two keys before the first note count as doubled even when they differ: 2 at x 40 stays and
    // -1 at x 60 goes. After music a key goes only when it repeats the one in force, so in 2, 2, 0
    // the key at 200 goes and the one at 300 stays.
    const Case cases[] = {
        {"two keys before the music", {{otKeysig, 40}, {otKeysig, 60}, {otNote, 100}}, {2, -1}, 1,
         {{otKeysig, 40}, {otNote, 100}}},
        {"2 sharps, 2 sharps, none", {{otKeysig, 40}, {otNote, 100}, {otKeysig, 200}, {otNote, 250},
                                      {otKeysig, 300}, {otNote, 350}},
         {2, 2, 0}, 1, {{otKeysig, 40}, {otNote, 100}, {otNote, 250}, {otKeysig, 300}, {otNote, 350}}},
        {"a key that changes stays", {{otKeysig, 40}, {otNote, 100}, {otKeysig, 200}}, {2, 3}, 0,
         {{otKeysig, 40}, {otNote, 100}, {otKeysig, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeOneStave(200, 30, 780);
        // Advances only on key objects, so a case needs as many entries in keys as it has objects
        // of type otKeysig.
        std::size_t k = 0;
        for (const Seen& o : c.objects)
            if (o.type == otKeysig)
                AddKey(1, o.x, c.keys[k++]);
            else
                AddNote(1, o.x, 0);

        EXPECT_EQ(RemoveDuplicateStartKeys(score, 1), c.removed);
        // The stave is packed before its objects are read, so the comparison sees the array as
        // packing leaves it.
        PackStave(score, session, 1, true);

        EXPECT_EQ(Objects(score, 1), c.after);
    }
}

// Two systems of one stave each, D major then F major.
class CourtesyKeys : public StaveStarts {
protected:
    // Each stave gets clef, key, note and bar line as objects 1 to 4, the indices the tests rely
    // on. A secondKey of 2 repeats the first system's key, and -1 makes a change.
    void Build(int secondKey)
    {
        MakeSystemStaves({1, 1}, 30, 780);
        score.Stave(1).sy = 100;
        score.Stave(2).sy = 300;
        for (int n = 1; n <= 2; ++n) {
            AddClef(n, 50, ckTreble);
            AddKey(n, 70, n == 1 ? 2 : secondKey);
            AddNote(n, 200, 0);
            AddBar(n, 760);
            for (int i = 1; i <= score.Stave(n).nobj; ++i)
                score.Stave(n).objects[i].y = score.Stave(n).sy;
        }
        UndoOpen();
    }
    int Courtesy(EditTransaction& edit) { return AddCourtesyKeySigs(score, edit, 1, score.NStaves); }
};

TEST_F(CourtesyKeys, AKeyChangeAtTheNextSystemIsAnnouncedAfterTheLastBarLine)
{
    Build(-1);
    const int barEdge = ObjectRightEdge(score, 1, 4, false);
    const auto before = StaveBytes(score);

    int added = 0;
    {
        // The inner block ends the edit before the checks and before the Undo further down.
        EditTransaction edit(score, session, UndoScope::Staves(1, score.NStaves));
        added = Courtesy(edit);
    }

    EXPECT_EQ(added, 1);
    ASSERT_EQ(score.Stave(1).nobj, 5);
    const TScoreObject& key = score.Stave(1).objects[5];
    EXPECT_EQ(key.typ, otKeysig);
    EXPECT_EQ(key.keysig.ks, -1);
    EXPECT_EQ(key.keysig.nat, 1);
    EXPECT_EQ(Val(key.y), 100);
    // Justified: the sign, which stood 20 right of the bar line beyond the
    // stave's right end, is drawn back inside it with the music before it.
    EXPECT_GT(barEdge + 20, 780);
    EXPECT_LE(ObjectRightEdge(score, 1, 5, false), 780);
    EXPECT_GT(ObjectRightEdge(score, 1, 5, false), 760);
    // The bar line has moved left from 760 while the clef stays at 50, so the room for the key
    // comes from the music and not from the stave's start.
    EXPECT_LT(score.Stave(1).objects[4].x, 760);
    EXPECT_GT(Val(key.x), Val(score.Stave(1).objects[4].x));
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 50);
    // The last system is left alone.
    EXPECT_EQ(score.Stave(2).nobj, 4);
    EXPECT_EQ(score.Stave(2).objects[4].x, 760);

    Undo(score, session);
    EXPECT_EQ(StaveBytes(score), before);
}

TEST_F(CourtesyKeys, NothingIsAddedWithoutAChangeOrWhenAKeyEndsTheStave)
{
    struct Case {
        const char* name;
        int secondKey;
        bool endsWithKey;
    };
    const Case cases[] = {
        {"same key", 2, false},
        {"already announced", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Build ends with UndoOpen, so the undo state is closed before each case builds its score
        // anew.
        UndoClose();
        FreshScore();
        Build(c.secondKey);
        if (c.endsWithKey)
            AddKey(1, 700, -1, true);
        // Taken after the extra key is added, so the comparison covers just the courtesy call and
        // the commit.
        const auto before = StaveBytes(score);

        EditTransaction edit(score, session, UndoScope::Staves(1, score.NStaves));
        EXPECT_EQ(Courtesy(edit), 0);
        edit.Commit();

        EXPECT_EQ(StaveBytes(score), before);
    }
}

TEST_F(StaveStarts, TheStartAreaEndsAfterTheSignatures)
{
    struct Case {
        const char* name;
        std::vector<Seen> objects;
        int expected;
    };
    const int width2 = KeySignatureWidth(2);
    // The end is measured from the last thing that bounds the start: the time signature at 110
    // gives 130, a clef alone at 50 gives 70. With a bar line after the key, it is the bar line's
    // x of 120 that counts, not the key's 70. An empty stave gives 0.
    const Case cases[] = {
        {"empty", {}, 0},
        {"clef, key and time: after the time signature", {{otClef, 50}, {otKeysig, 70}, {otTimesig, 110}, {otNote, 150}},
         110 + 20},
        {"clef then a note: the clef's end", {{otClef, 50}, {otNote, 150}}, 70},
        {"clef and key then a bar line", {{otClef, 50}, {otKeysig, 70}, {otBarline, 120}},
         120 + LayoutSymbolWidth(NoSymbol) + 10},
        {"key alone", {{otKeysig, 70}}, 70 + width2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeOneStave(200, 30, 780);
        for (const Seen& o : c.objects) {
            // Clefs and bar lines are appended with NoSymbol as their symbol, which is why the bar
            // line case expects the width of NoSymbol.
            if (o.type == otKeysig)
                AddKey(1, o.x, 2);
            else if (o.type == otTimesig)
                AddTime(1, o.x, 4, 4);
            else if (o.type == otNote)
                AddNote(1, o.x, 0);
            else
                Append(1, TObjectType(o.type), o.x).sy = NoSymbol;
        }
        EXPECT_EQ(StaveStartAreaEnd(score.Stave(1), 10), c.expected);
    }
}

TEST_F(StaveStarts, TheTopAboveAStaveFollowsTheNotesInTheRange)
{
    MakeOneStave(200, 30, 780);
    const int up = AddNote(1, 100, 4, durCrotchet, stemUp);
    // The y values are set by hand so that the expected tops follow from them and not from the
    // pitch given to AddNote.
    score.Stave(1).objects[up].y = 190;
    const int down = AddNote(1, 150, 6, durCrotchet, stemDown);
    score.Stave(1).objects[down].y = 150;
    const int rest = AddRest(1, 200);
    score.Stave(1).objects[rest].y = 170;

    struct Case {
        int x1, x2;
        int expected;
    };
    // Smaller y is higher, and the highest reach in the range wins. On the stave at 200 an empty
    // range gives 200 - 36 = 164, the stem-up note 190 - 28 = 162, the stem-down note 150 - 6 =
    // 144 and the rest 170 - 16 = 154. The range 120 to 90 is given backwards on purpose and must
    // still find the note at 100.
    const Case cases[] = {
        {300, 400, 164},       // no note: 36 above the line
        {120, 90, 162},        // the stem-up note reaches 28 above its head
        {140, 160, 144},       // a stem-down note only 6
        {190, 210, 154},       // a rest 16
        {0, 500, 144},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaveTopAbove(score.Stave(1), c.x1, c.x2), c.expected) << c.x1 << ".." << c.x2;
}

} // namespace
