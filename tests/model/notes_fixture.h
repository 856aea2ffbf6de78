/*
 * Puts notes, clefs, signatures and bar lines on a test score by appending them to a stave. The
 * Add functions return the stave's object count after the append, which is the new object's index
 * because numbering starts at 1. Tests pass that index to N to change a note's fields, or to Beam
 * to link two notes.
 */
#pragma once

// Builders for notes and signatures on the staves of a ScoreTest score.

#include "score_fixture.h"

#include "model/chord_layout.h"
#include "model/score.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

class NotesTest : public ScoreTest {
protected:
    // Tests fill this by position, as in NoteSpec{200, 0, durSemibreve, stemUp, true}. The first
    // four members are all int, so swapping two of them would still compile and quietly change
    // those notes.
    struct NoteSpec {
        int x = 0;
        int p = 0;
        int d = durQuaver;
        int s = stemUp;
        bool rest = false;
    };

    // Appends a note and returns its index.
    int AddNote(int stave, NoteSpec spec)
    {
        TScoreObject& o = Append(stave, otNote, spec.x);
        o.note.p = std::int8_t(spec.p);
        o.note.d = std::uint8_t(spec.d);
        o.note.s = std::uint8_t(spec.s);
        o.note.rest = spec.rest;
        return score.Stave(stave).nobj;
    }
    int AddNote(int stave, int x, int p, int d = durQuaver, int s = stemUp)
    {
        return AddNote(stave, NoteSpec{x, p, d, s, false});
    }
    int AddRest(int stave, int x, int d = durCrotchet)
    {
        return AddNote(stave, NoteSpec{x, 0, d, stemUp, true});
    }
    int AddClef(int stave, int x, int kind)
    {
        Append(stave, otClef, x).clef.clef = std::uint8_t(kind);
        return score.Stave(stave).nobj;
    }
    int AddKey(int stave, int x, int ks, bool nat = false)
    {
        TScoreObject& o = Append(stave, otKeysig, x);
        o.keysig.ks = std::int8_t(ks);
        o.keysig.nat = nat;
        o.keysig.third = 1;
        return score.Stave(stave).nobj;
    }
    int AddTime(int stave, int x, int top, int bot)
    {
        TScoreObject& o = Append(stave, otTimesig, x);
        o.timesig.top = std::uint8_t(top);
        o.timesig.bot = std::uint8_t(bot);
        return score.Stave(stave).nobj;
    }
    int AddBar(int stave, int x)
    {
        Append(stave, otBarline, x);
        return score.Stave(stave).nobj;
    }
    TNoteData& N(int stave, int index) { return score.Stave(stave).objects[index].note; }
    // Beams a to b on one stave.
    void Beam(int stave, int a, int b)
    {
        // The link is stored on both notes, right on the first and left on the second. A longer
        // beam takes one call per neighbouring pair: Beam(1, 2), then Beam(2, 3) for three notes.
        N(stave, a).b_rt = std::uint8_t(b);
        N(stave, b).b_lf = std::uint8_t(a);
    }
    void Name(int stave, const char* name) { score.Stave(stave).sname = name; }
};

// Every laid-out position of two note geometries is the same.
inline void ExpectSameGeometry(const TNoteGeometry& a, const TNoteGeometry& b)
{
    // EXPECT rather than ASSERT lets the comparison go on after a mismatch, so one run reports
    // each field that differs.
    EXPECT_EQ(a.laidOut, b.laidOut);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.headX, b.headX);
    EXPECT_EQ(a.wrongSide, b.wrongSide);
    EXPECT_EQ(a.stem, b.stem);
    EXPECT_EQ(a.showTail, b.showTail);
    EXPECT_EQ(a.headEnd, b.headEnd);
    EXPECT_EQ(a.markerStem, b.markerStem);
    EXPECT_EQ(Val(a.stemStart.x), Val(b.stemStart.x));
    EXPECT_EQ(Val(a.stemStart.y), Val(b.stemStart.y));
    EXPECT_EQ(Val(a.stemEnd.x), Val(b.stemEnd.x));
    EXPECT_EQ(Val(a.stemEnd.y), Val(b.stemEnd.y));
    EXPECT_EQ(Val(a.dot.x), Val(b.dot.x));
    EXPECT_EQ(Val(a.dot.y), Val(b.dot.y));
}
