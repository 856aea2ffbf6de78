#include "model/musical_state.h"

#include "notes_fixture.h"

#include <climits>
#include <vector>

namespace {

class MusicalState : public NotesTest {};

} // namespace

// ---------------------------------------------------------------------------
// Clefs

TEST_F(MusicalState, ClefInForceAtAnX)
{
    MakeStaves(2);
    AddClef(1, 30, ckBass);
    AddNote(1, 100, 0);
    AddClef(1, 200, ckAlto);
    AddNote(1, 240, 0);

    struct Case {
        int x, clef;
    };
    const Case cases[] = {{0, ckNone}, {30, ckNone}, {31, ckBass}, {150, ckBass},
                          {200, ckBass}, {201, ckAlto}, {5000, ckAlto}};
    for (const Case& c : cases)
        EXPECT_EQ(ClefInForceAt(score, score.Stave(1), c.x), c.clef) << "x " << c.x;
    EXPECT_EQ(ClefInForceAtOrTreble(score, score.Stave(1), 30), ckTreble);
    EXPECT_EQ(ClefInForceAtOrTreble(score, score.Stave(1), 31), ckBass);

    // A stave without clefs.
    AddNote(2, 100, 0);
    EXPECT_EQ(ClefInForceAt(score, score.Stave(2), 500), ckNone);
    EXPECT_EQ(ClefInForceAtOrTreble(score, score.Stave(2), 500), ckTreble);
}

TEST_F(MusicalState, LetterNearestTheCurrentPosition)
{
    struct Case {
        int clef;
        char letter;
        int current, lines;
        bool bagpipe;
        int expected;
    };
    const Case cases[] = {
        {ckTreble, 'B', 0, 5, false, 0},
        {ckTreble, 'G', 0, 5, false, -2},
        {ckTreble, 'g', 0, 5, false, -2},
        {ckTreble, 'C', 0, 5, false, 1},
        {ckTreble, 'C', 6, 5, false, 8},
        {ckTreble, 'E', -6, 5, false, -4},
        {ckTreble, 'D', -2, 5, false, -5},   // four away: the octave below
        {ckTreble, 'A', 20, 5, false, 20},
        {ckBass, 'D', 0, 5, false, 0},
        {ckBass, 'G', 0, 5, false, 3},
        {ckAlto, 'C', 0, 5, false, 0},
        {ckTenor, 'A', 5, 5, false, 7},
        {ckTreble, 'G', 40, 1, false, 40},   // one-line stave
        {ckTreble, 'E', -10, 5, true, 3},    // bagpipe B..F: no octave search
        {ckTreble, 'G', 0, 5, true, -2},
    };
    for (const Case& c : cases) {
        score.ScoreSettings.bagpipe = c.bagpipe;
        EXPECT_EQ(NearestOctavePitch(score, c.clef, c.letter, c.current, c.lines), c.expected)
            << "clef " << c.clef << " letter " << c.letter << " current " << c.current;
    }
}

TEST_F(MusicalState, FirstAndLastClefs)
{
    MakeStaves(2);
    const int first = AddClef(1, 30, ckTenor);
    score.Stave(1).objects[first].clef.oct8dn = 1;
    AddNote(1, 100, 0);
    const int change = AddClef(1, 200, ckBass);
    score.Stave(1).objects[change].clef.csize = 1;

    EXPECT_EQ(GetStaveClef(score, 1), PackClef({ckTenor, 0, 0, 1}));
    EXPECT_EQ(GetStaveLastClef(score, 1), PackClef({ckBass, 1, 0, 0}));
    EXPECT_EQ(LastClefOfStave(score, score.Stave(1)), GetStaveLastClef(score, 1));
    EXPECT_EQ(GetStaveClef(score, 2), NoClef);
    EXPECT_EQ(GetStaveLastClef(score, 2), NoClef);
    EXPECT_EQ(GetStaveClef(score, 3), NoClef);
}

TEST_F(MusicalState, SetStaveStartClef)
{
    MakeStaves(2);
    const int opening = AddClef(1, 30, ckTreble);
    score.Stave(1).objects[opening].clef.csize = 1;
    AddNote(1, 100, 0);
    const int later = AddClef(1, 200, ckBass);

    SetStaveStartClef(score, 1, PackClef({ckAlto, 1, 1, 0}));
    EXPECT_EQ(GetStaveClef(score, 1), PackClef({ckAlto, 0, 1, 0}));   // always full size
    EXPECT_EQ(score.Stave(1).objects[later].clef.clef, ckBass);

    // A clef after the first note is no opening clef.
    AddNote(2, 20, 0);
    const int afterNote = AddClef(2, 30, ckTreble);
    SetStaveStartClef(score, 2, PackClef({ckBass, 0, 0, 0}));
    EXPECT_EQ(score.Stave(2).objects[afterNote].clef.clef, ckTreble);
}

// ---------------------------------------------------------------------------
// Key signatures

TEST_F(MusicalState, KeysAtStartAndEnd)
{
    MakeStaves(4);
    const int k1 = AddKey(1, 30, 2);
    AddNote(1, 100, 0);
    const int k2 = AddKey(1, 200, -3, true);
    score.Stave(1).objects[k2].keysig.third = 0;

    EXPECT_EQ(FindStartKey(score, 1), (StartKey{2, k1}));
    EXPECT_EQ(StaveStartKey(score, 1), 2);
    const FoundKey last = FindKeySig(score, 1);
    EXPECT_EQ(last.index, k2);
    EXPECT_EQ(last.key, (KeyRecord{-3, 1, 0}));
    EXPECT_EQ(StaveKeySig(score, 1), -3);

    // No key signature: the default key record.
    EXPECT_EQ(FindKeySig(score, 2).index, 0);
    EXPECT_EQ(FindKeySig(score, 2).key, (KeyRecord{0, 0, 1}));
    EXPECT_EQ(FindStartKey(score, 2), (StartKey{0, 0}));

    // A key signature after a bar line is no opening key, but setting the
    // opening key still reaches it when no note comes first.
    AddBar(3, 20);
    const int k3 = AddKey(3, 30, 4);
    EXPECT_EQ(FindStartKey(score, 3), (StartKey{0, 0}));
    SetStaveStartKey(score, 3, -1);
    EXPECT_EQ(score.Stave(3).objects[k3].keysig.ks, -1);

    AddNote(4, 20, 0);
    const int k4 = AddKey(4, 30, 4);
    EXPECT_EQ(FindStartKey(score, 4), (StartKey{0, 0}));
    SetStaveStartKey(score, 4, -1);
    EXPECT_EQ(score.Stave(4).objects[k4].keysig.ks, 4);
}

TEST(Keys, TransposeKeyOneSemitone)
{
    const int up[15] = {0, 1, 2, 3, 4, 5, -6, -5, -4, -3, -2, -1, 0, 1, 2};
    const int down[15] = {-2, -1, 0, 1, 2, 3, 4, 5, 6, -5, -4, -3, -2, -1, 0};
    for (int ks = -7; ks <= 7; ++ks) {
        EXPECT_EQ(TransposeKey(ks, 1), up[ks + 7]) << "ks " << ks;
        EXPECT_EQ(TransposeKey(ks, -1), down[ks + 7]) << "ks " << ks;
        EXPECT_EQ(TransposeKey(ks, 0), ks);
    }
}

TEST(Keys, TransposeKeyEdgeCases)
{
    struct Case {
        int ks, steps, result;
    };
    const Case cases[] = {
        {0, 1, -5}, {-1, 1, -6}, {1, -1, 6},
        {7, 12, -5},    // twelve up does not bring back seven sharps
        {9, 3, 9},      // outside -7..7: unchanged
        {-8, -1, -8},
        {0, 2, 2},      // C to D
        {0, -2, -2},    // C to B flat
        {0, 256 + 2, 2},   // steps is a signed byte
        {0, 255, 5},       // -1
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransposeKey(c.ks, c.steps), c.result) << c.ks << " by " << c.steps;

    KeyRecord key{};
    SetTransposedKey(2, key, 0x00010100u | std::uint8_t(std::int8_t(-1)));
    EXPECT_EQ(key, (KeyRecord{1, 1, 1}));
}

// ---------------------------------------------------------------------------
// Time signatures

TEST_F(MusicalState, StaveTimeSignatures)
{
    MakeStaves(3);
    AddClef(1, 20, ckTreble);
    AddTime(1, 40, 3, 4);
    AddNote(1, 100, 0);
    AddTime(1, 200, 6, 8);
    AddNote(1, 300, 0);

    EXPECT_EQ(StaveTimeSig(score, 1, 4, 4), PackTimeSig(3, 4));
    EXPECT_EQ(StaveTimeSigBefore(score, 1, 0, 0, INT_MAX), PackTimeSig(6, 8));
    EXPECT_EQ(StaveTimeSigBefore(score, 1, 0, 0, 200), PackTimeSig(3, 4));
    EXPECT_EQ(StaveTimeSigBefore(score, 1, 0, 0, 40), PackTimeSig(0, 0));
    EXPECT_EQ(LastTimeSigBefore(score, score.Stave(1), 2, 2, 201), PackTimeSig(6, 8));

    // A stave that starts with a note has no opening time signature.
    AddNote(2, 30, 0);
    AddTime(2, 40, 2, 4);
    EXPECT_EQ(StaveTimeSig(score, 2, 4, 4), PackTimeSig(4, 4));
    EXPECT_EQ(StaveTimeSig(score, 3, 4, 4), PackTimeSig(4, 4));
    EXPECT_EQ(StaveTimeSig(score, 9, 5, 4), PackTimeSig(5, 4));
    EXPECT_EQ(StaveTimeSigBefore(score, 9, 5, 4, 100), PackTimeSig(5, 4));

    score.Stave(1).objects[2].timesig.spec = 1;
    EXPECT_EQ(StaveTimeSig(score, 1, 4, 4), PackTimeSig(3, 4, 0, 1));
}

TEST_F(MusicalState, TimeSigInForceAtAcrossStavesAndSystems)
{
    // Three systems of Violin over Cello; the third system has only a
    // Cello, which continues the part by name.
    MakeStaves(5);
    Join({1, 3});
    for (int n : {1, 3})
        Name(n, "Violin");
    for (int n : {2, 4, 5})
        Name(n, "Cello");
    AddTime(1, 40, 3, 4);
    AddNote(1, 100, 0);
    AddTime(1, 300, 2, 4);
    AddNote(2, 100, 0);
    AddTime(2, 350, 6, 8);
    AddNote(3, 100, 0);
    AddNote(4, 100, 0);
    AddNote(5, 100, 0);

    struct Case {
        const char* name;
        int stave, x;
        std::uint32_t ts;
    };
    const Case cases[] = {
        {"before the first", 1, 40, 0},
        {"just after the first", 1, 41, PackTimeSig(3, 4)},
        {"after the change", 1, 301, PackTimeSig(2, 4)},
        {"the change itself does not count", 1, 300, PackTimeSig(3, 4)},
        {"the part in the previous system", 3, 50, PackTimeSig(2, 4)},
        {"the lower part keeps its own", 4, 50, PackTimeSig(6, 8)},
        {"a part that skips a system", 5, 50, PackTimeSig(6, 8)},
        // Staves of its own system are not looked at.
        {"the lower stave before its own", 2, 200, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeSigInForceAt(score, c.stave, c.x), c.ts) << c.name;

    // The part links were built on the way.
    EXPECT_EQ(score.Stave(4).prevPartStave, 2);
    EXPECT_EQ(score.Stave(5).prevPartStave, 4);
}

TEST_F(MusicalState, TimeSigInForceAtFallsBackToStavesAbove)
{
    // Two systems of two staves; only stave 1 has a time signature.
    MakeStaves(4);
    Join({1, 3});
    Name(1, "Piano");
    Name(3, "Piano");
    score.Stave(3).brace = 1;   // the piano's braced stave is no continuation
    AddTime(1, 40, 5, 4);
    EXPECT_EQ(TimeSigInForceAt(score, 3, 100), PackTimeSig(5, 4));   // any stave above
    EXPECT_EQ(TimeSigInForceAt(score, 4, 100), PackTimeSig(5, 4));
    EXPECT_EQ(TimeSigInForceAt(score, 9, 100), 0u);
}

TEST_F(MusicalState, TimeSigInForceAtPrefersTheSameNameAboveTheSystem)
{
    // The first system is unnamed, so parts are linked by position, but the
    // later systems name their staves in another order. The Horn of the
    // third system follows the Tuba's chain (8 <- 5 <- 2), which has no time
    // signature; the Horn above it (4) comes before the nearer Oboe (6).
    MakeStaves(9);
    Join({1, 2, 4, 5, 7, 8});
    const char* names[] = {"", "", "", "Horn", "Tuba", "Oboe", "Oboe", "Horn", "Tuba"};
    for (int n = 1; n <= 9; ++n)
        Name(n, names[n - 1]);
    AddTime(4, 40, 5, 8);
    AddTime(6, 40, 7, 8);
    EXPECT_EQ(TimeSigInForceAt(score, 8, 100), PackTimeSig(5, 8));
    EXPECT_EQ(TimeSigInForceAt(score, 7, 100), PackTimeSig(5, 8));   // its chain 7 <- 4
    EXPECT_EQ(TimeSigInForceAt(score, 9, 100), PackTimeSig(7, 8));   // its chain 9 <- 6
    Name(8, "Trumpet");
    EXPECT_EQ(TimeSigInForceAt(score, 8, 100), PackTimeSig(7, 8));   // the nearest above
}

TEST_F(MusicalState, TimeSigInForceAtWithoutAnyIsZero)
{
    MakeStaves(4);
    Join({1, 3});
    for (int n = 1; n <= 4; ++n)
        AddNote(n, 100, 0);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(TimeSigInForceAt(score, n, 200), 0u);
}

TEST_F(MusicalState, TimeSigInForceAtSurvivesLoopingPartLinks)
{
    MakeStaves(2);
    Join({1});
    // Damaged links that lead round in a circle.
    score.Stave(1).prevPartStave = 2;
    score.Stave(2).prevPartStave = 1;
    EXPECT_EQ(TimeSigInForceAt(score, 2, 100), 0u);
}

TEST_F(MusicalState, FindTimeSigBack)
{
    MakeStaves(6);
    Join({1, 3, 5});
    AddTime(2, 40, 9, 8);
    EXPECT_EQ(FindTimeSigBack(score, 6, 2), PackTimeSig(9, 8));
    EXPECT_EQ(FindTimeSigBack(score, 5, 2), PackTimeSig(0, 0));
    EXPECT_EQ(FindTimeSigBack(score, 2, 2), PackTimeSig(9, 8));
    EXPECT_EQ(FindTimeSigBack(score, 6, 0), PackTimeSig(0, 0));   // no endless loop
}

TEST(TimeSigs, IsCompoundTime)
{
    struct Case {
        std::uint32_t ts;
        bool compound;
    };
    const Case cases[] = {
        {PackTimeSig(6, 8), true},         {PackTimeSig(9, 4), true},
        {PackTimeSig(12, 8), true},        {PackTimeSig(3, 8), true},
        {PackTimeSig(3, 16), true},        {PackTimeSig(0, 4), true},
        {PackTimeSig(3, 4), false},        {PackTimeSig(3, 2), false},
        {PackTimeSig(2, 4), false},        {PackTimeSig(4, 4), false},
        {PackTimeSig(6, 8, 0, 1), false},  {PackTimeSig(6, 8, 1, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCompoundTime(c.ts), c.compound) << TimeSigTop(c.ts) << "/" << TimeSigBot(c.ts);
}
