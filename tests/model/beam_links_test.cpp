/*
 * Checks how beams and ties are followed from note to note through the links stored in the notes
 * themselves. A beam link is a slot number (b_rt forwards, b_lf back) plus flags that send it to
 * the stave above or below; a tie link is a slot number or CrossSystemTie, which leads to the same
 * part's stave in the neighbouring system. The tests write links straight into the note records,
 * call one function, and compare its result or read the records back, so both ends of a link must
 * be set before the call.
 */
#include "model/beam_links.h"

#include "notes_fixture.h"

namespace {

class BeamLinks : public NotesTest {
protected:
    // Beams (s1, a) on to (s2, b), setting the cross-stave flags.
    void CrossBeam(int s1, int a, int s2, int b)
    {
        // A slot number alone doesn't name a stave, so the flags below have to agree with it. They
        // reach one stave up or down at most: s2 must be s1 or a direct neighbour. With s1 equal
        // to s2 they are all cleared.
        N(s1, a).b_rt = std::uint8_t(b);
        N(s1, a).bodn = s2 == s1 + 1;
        N(s1, a).boup = s2 == s1 - 1;
        N(s2, b).b_lf = std::uint8_t(a);
        N(s2, b).b_bup = s2 == s1 + 1;
        N(s2, b).b_bdn = s2 == s1 - 1;
    }
};

// Two systems of two staves, Flute over Oboe in the first and Oboe over a
// differently written Flute in the second.
class TiesAcrossSystems : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        MakeStaves(4);
        Join({1, 3});
        Name(1, "Flute");
        Name(2, "Oboe");
        Name(3, "Oboe");
        // The spaces and capitals differ from stave 1's name on purpose: the two must still be
        // taken as the same part.
        Name(4, "  FLUTE ");
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Beams

TEST_F(BeamLinks, SpansFollowTheChainAcrossStaves)
{
    MakeStaves(4);
    const int a = AddNote(1, 100, 0);
    const int b = AddNote(2, 120, 0);
    const int c = AddNote(3, 140, 0);
    const int d = AddNote(2, 160, 0);
    CrossBeam(1, a, 2, b);
    CrossBeam(2, b, 3, c);
    // The chain runs down over staves 1, 2 and 3 and then back up to 2, so its last stave is not
    // its lowest and a span can't be read off the two end notes.
    CrossBeam(3, c, 2, d);

    EXPECT_EQ(BeamOnStave(score, 1, a), 2);
    EXPECT_EQ(BeamBackStave(score, 2, b), 1);
    EXPECT_EQ(BeamOnStave(score, 3, c), 2);
    EXPECT_EQ(BeamBackStave(score, 2, d), 3);
    // The last note has no link onwards, so the answer is its own stave rather than 0.
    EXPECT_EQ(BeamOnStave(score, 2, d), 2);

    // The span is the same from whichever note the walk starts, so it has to go both back and on.
    for (auto [s, i] : {std::pair{1, a}, {2, b}, {3, c}, {2, d}})
        EXPECT_EQ(BeamStaveSpan(score, s, i), (StaveSpan{1, 3})) << s << "/" << i;
    EXPECT_EQ(StaveBeamSpan(score, 2), (StaveSpan{1, 3}));
    // Stave 4 has no notes, and an unbeamed stave spans just itself.
    EXPECT_EQ(StaveBeamSpan(score, 4), (StaveSpan{4, 4}));

    // Minims and rests are not beamed.
    N(2, b).d = durMinim;
    // The links are still in place; the note's own length is enough to reduce the span to its
    // stave.
    EXPECT_EQ(BeamStaveSpan(score, 2, b), (StaveSpan{2, 2}));
    N(2, b).d = durCrotchet;
    EXPECT_EQ(BeamStaveSpan(score, 2, b), (StaveSpan{1, 3}));
    N(2, b).rest = 1;
    EXPECT_EQ(BeamStaveSpan(score, 2, b), (StaveSpan{2, 2}));
}

TEST_F(BeamLinks, WalksEndOnDamagedChains)
{
    MakeStaves(1);
    const int a = AddNote(1, 100, 0), b = AddNote(1, 120, 0);
    Beam(1, a, b);
    // This closes the chain into a ring, a to b to a, in which a walk that waits for an empty link
    // would not end.
    Beam(1, b, a);
    EXPECT_EQ(BeamStaveSpan(score, 1, a), (StaveSpan{1, 1}));
    SetBeamChainFlat(score, 1, a, true);
    EXPECT_TRUE(N(1, a).flatb && N(1, b).flatb);

    // A link to a slot beyond the stave's objects, or off the score.
    N(1, b).b_rt = 200;
    // The slot is 0 but the flag still points above stave 1, to a stave 0 that doesn't exist.
    N(1, a).b_lf = 0;
    N(1, a).b_bup = 1;
    EXPECT_EQ(BeamStaveSpan(score, 1, a), (StaveSpan{1, 1}));
}

TEST_F(BeamLinks, SetBeamChainFlatFromAnyNote)
{
    MakeStaves(2);
    const int a = AddNote(1, 100, 0), b = AddNote(1, 120, 0), c = AddNote(2, 140, 0);
    const int other = AddNote(1, 200, 0);
    Beam(1, a, b);
    CrossBeam(1, b, 2, c);
    Beam(1, other, AddNote(1, 220, 0));

    // Starting from the last note, the call has to go back through b on stave 1 to reach a.
    SetBeamChainFlat(score, 2, c, true);
    EXPECT_TRUE(N(1, a).flatb);
    EXPECT_TRUE(N(1, b).flatb);
    EXPECT_FALSE(N(2, c).flatb);   // the last note has no beam on
    EXPECT_FALSE(N(1, other).flatb);
    SetBeamChainFlat(score, 1, b, false);
    EXPECT_FALSE(N(1, a).flatb || N(1, b).flatb);
}

TEST_F(BeamLinks, UnbeamNoteCutsBothSides)
{
    MakeStaves(2);
    const int a = AddNote(1, 100, 0), b = AddNote(1, 120, 0), c = AddNote(2, 140, 0);
    Beam(1, a, b);
    CrossBeam(1, b, 2, c);
    // Cutting out the middle note must also clear the neighbours' links to it, along with the
    // cross-stave flag on c, or they would point at a note that no longer points back.
    UnbeamNote(score, 1, b);
    EXPECT_EQ(N(1, a).b_rt, 0);
    EXPECT_EQ(N(2, c).b_lf, 0);
    EXPECT_EQ(N(2, c).b_bup, 0);
    EXPECT_EQ(N(1, b).b_lf + N(1, b).b_rt + N(1, b).bodn, 0);

    Beam(1, a, b);
    N(1, b).rest = 1;   // a rest is left alone
    UnbeamNote(score, 1, b);
    EXPECT_EQ(N(1, a).b_rt, b);
}

// Two notes count as linked here when they make up a whole beam by themselves. Adding a third note
// turns both AreBeamLinked and BeamLinkDangling false, though the links between a and b are
// unchanged.
TEST_F(BeamLinks, PairsOfTwoNotes)
{
    MakeStaves(2);
    const int a = AddNote(1, 100, 0), b = AddNote(1, 120, 0), c = AddNote(1, 140, 0);
    const int low = AddNote(2, 160, 0);
    Beam(1, a, b);
    EXPECT_TRUE(AreBeamLinked(score, 1, a, 1, b));
    EXPECT_TRUE(AreBeamLinked(score, 1, b, 1, a));
    EXPECT_TRUE(BeamLinkDangling(score, 1, a));
    EXPECT_TRUE(BeamLinkDangling(score, 1, b));
    EXPECT_FALSE(BeamLinkDangling(score, 1, c));

    Beam(1, b, c);   // three notes now
    EXPECT_FALSE(AreBeamLinked(score, 1, a, 1, b));
    EXPECT_FALSE(AreBeamLinked(score, 1, b, 1, c));
    EXPECT_FALSE(BeamLinkDangling(score, 1, a));
    EXPECT_FALSE(BeamLinkDangling(score, 1, b));

    UnbeamNote(score, 1, a);
    CrossBeam(1, b, 2, low);   // b -> low replaces b -> c
    // CrossBeam overwrote b's forward link but left c pointing back at b, so that stale half is
    // cleared by hand.
    N(1, c).b_lf = 0;
    EXPECT_TRUE(AreBeamLinked(score, 1, b, 2, low));
    EXPECT_TRUE(AreBeamLinked(score, 2, low, 1, b));
    EXPECT_FALSE(AreBeamLinked(score, 1, b, 1, low));   // the flag leads down, not here
}

TEST(Beams, NoteShowsFlag)
{
    struct Case {
        const char* name;
        int d;
        bool rest, beamed, tail, shows;
    };
    const Case cases[] = {
        {"quaver", durQuaver, false, false, true, true},
        {"crotchet", durCrotchet, false, false, true, false},
        {"rest", durQuaver, true, false, true, false},
        {"beamed", durSemiquaver, false, true, true, false},
        {"layout shows no tail", durQuaver, false, false, false, false},
    };
    for (const Case& c : cases) {
        TNoteData n{};
        n.d = std::uint8_t(c.d);
        n.rest = c.rest;
        // Any slot other than 0 means beamed; the 4 refers to no real note, as there is no score
        // here.
        n.b_rt = c.beamed ? 4 : 0;
        n.showTail = c.tail;
        EXPECT_EQ(NoteShowsFlag(n), c.shows) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Ties across systems

TEST_F(TiesAcrossSystems, PartStavesByNameAndBrace)
{
    // Parts are matched by name and not by position: the Flute is first in one system and second
    // in the other, so stave 1 leads to 4 and not to 3.
    EXPECT_EQ(NextSystemStave(score, 1), 4);
    EXPECT_EQ(NextSystemStave(score, 2), 3);
    EXPECT_EQ(PrevSystemStave(score, 4), 1);
    EXPECT_EQ(PrevSystemStave(score, 3), 2);
    EXPECT_EQ(PrevSystemStave(score, 1), 0);   // first system
    EXPECT_EQ(NextSystemStave(score, 3), 0);   // last system
    EXPECT_EQ(NextSystemStave(score, 0), 0);
    EXPECT_EQ(NextSystemStave(score, 9), 0);

    // The names still agree, but a brace on stave 4 alone is enough to break the match with stave
    // 1.
    score.Stave(4).brace = 1;
    EXPECT_EQ(NextSystemStave(score, 1), 0);
    // With no stave of that name in the first system the answer is 0, with no fallback to a stave
    // by position.
    Name(3, "Cor anglais");
    EXPECT_EQ(PrevSystemStave(score, 3), 0);
}

TEST_F(TiesAcrossSystems, PrevSystemHasPitch)
{
    AddNote(1, 100, 4);
    AddNote(1, NoteSpec{120, 6, durQuaver, stemUp, true});
    EXPECT_EQ(PrevSystemHasPitch(score, 4, 4), 255);
    EXPECT_EQ(PrevSystemHasPitch(score, 4, 6), 0);   // a rest
    // Stave 1 has no system before it, so the note of pitch 4 on stave 1 itself doesn't count.
    EXPECT_EQ(PrevSystemHasPitch(score, 1, 4), 0);
}

TEST_F(TiesAcrossSystems, FindTiePartner)
{
    const int from = AddNote(1, 600, 2);
    N(1, from).t_rt = CrossSystemTie;
    const int first = AddNote(4, 100, 2);
    N(4, first).t_lf = CrossSystemTie;
    const int second = AddNote(4, 100, 2, durQuaver, stemDown);
    N(4, second).t_lf = CrossSystemTie;
    AddNote(4, 140, 2);   // not tied from the previous system

    TiePartner p = FindTiePartnerNextSystem(score, 1, from);
    EXPECT_EQ(p.stave, 4);
    // Both notes at 100 have the right pitch and a tie from the previous system; the later slot
    // wins.
    EXPECT_EQ(p.index, second);
    EXPECT_EQ(p.data.s, stemDown);

    // A tie on the same stave.
    const int a = AddNote(4, 200, 5), b = AddNote(4, 240, 5);
    // Here t_rt holds a slot on the same stave, and b is found through it although b's own t_lf is
    // not set.
    N(4, a).t_rt = std::uint8_t(b);
    p = FindTiePartnerNextSystem(score, 4, a);
    EXPECT_EQ(p.stave, 4);
    EXPECT_EQ(p.index, b);

    EXPECT_EQ(FindTiePartnerNextSystem(score, 4, b).stave, 0);   // untied
    N(1, from).p = 3;                                      // no note of that pitch
    EXPECT_EQ(FindTiePartnerNextSystem(score, 1, from).index, 0);
}

TEST_F(TiesAcrossSystems, UntieNoteAcrossTheBreak)
{
    const int from = AddNote(1, 600, 2);
    const int to = AddNote(4, 100, 2);
    N(1, from).t_rt = CrossSystemTie;
    N(4, to).t_lf = CrossSystemTie;
    const int on = AddNote(4, 140, 2);
    N(4, to).t_rt = std::uint8_t(on);
    N(4, on).t_lf = std::uint8_t(to);

    // The note is tied on both sides, across the break to stave 1 and along stave 4, and both
    // partners must lose their end.
    UntieNote(score, 4, to);
    EXPECT_EQ(N(1, from).t_rt, 0);
    EXPECT_EQ(N(4, on).t_lf, 0);
    EXPECT_EQ(N(4, to).t_lf + N(4, to).t_rt, 0);

    // Tied into the next system, whose partner has been deleted: only the
    // note itself changes.
    N(1, from).t_rt = CrossSystemTie;
    const int other = AddNote(4, 180, 2);
    // This note has the right pitch and a tie on its left, but that tie comes from a slot on its
    // own stave, so it must not be taken for the partner.
    N(4, other).t_lf = 7;
    UntieNote(score, 1, from);
    EXPECT_EQ(N(1, from).t_rt, 0);
    EXPECT_EQ(N(4, other).t_lf, 7);

    // Linking from the previous system writes the last note of that pitch.
    const int last = AddNote(1, 650, 2);
    LinkTieFromPrevSystem(score, 4, 2, 255);
    EXPECT_EQ(N(1, last).t_rt, 255);
    EXPECT_EQ(N(1, from).t_rt, 0);
}
