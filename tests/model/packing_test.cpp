/*
 * Builds small staves of music, packs them and checks what comes out: the order of the objects,
 * which of them stay, and that beams, ties, curves and text chains still join the same objects.
 * Packing moves objects, so a link, which is a stored index, has to be renumbered with them. The
 * tests therefore tag objects through the fixture, find them again by tag afterwards and compare
 * the stored index with the place found. Later tests feed in damaged links and duplicates, and
 * several pack twice to show that a second run changes no byte.
 */
#include "model/packing.h"

#include "model/frame.h"
#include "model/object_queries.h"
#include "model/primitives.h"

#include "packing_fixture.h"
#include "support/field_value.h"

#include <string>
#include <vector>

namespace {

// Names one link field each, so that tables of cases can pick a field as data. LinkOf reads the
// field for a given value, and the lambda setLink in the damaged-loops test writes it; a new
// enumerator needs a case in both.
enum class Link { BeamOn, BeamBack, TieOn, TieBack, CurveOn, CurveBack, TextLink, FullLink };

// Gives the raw stored number, not an object: 0 for no link, 255 for a tie over a system break,
// otherwise an index. For a cross-stave beam that index counts in the partner's stave, so the
// caller must know which stave to search. The object's type has to suit the link, since note,
// curve and text links are read from different type data.
int LinkOf(const TScoreObject& o, Link link)
{
    switch (link) {
    case Link::BeamOn: return o.note.b_rt;
    case Link::BeamBack: return o.note.b_lf;
    case Link::TieOn: return o.note.t_rt;
    case Link::TieBack: return o.note.t_lf;
    case Link::CurveOn: return o.curve.c_rt;
    case Link::CurveBack: return o.curve.c_lf;
    case Link::TextLink: return o.piece.link;
    case Link::FullLink: return o.fulltext.flink;
    }
    return -1;
}

// Negative so that it cannot clash with a tag; the music here uses tags from 1 up.
constexpr int kAcrossBreak = -1;   // the expected link is 255
// Tags start at 1, which leaves 0 free to mean an unlinked end, the same value the link field
// itself then holds.
constexpr int kNone = 0;

// One expected link: from the object tagged fromTag on stave, through the field link, to the
// object tagged toTag on toStave. Tags stand in for indexes because the indexes differ before and
// after packing, so one table serves both checks.
struct LinkRow {
    const char* what;
    int stave;
    int fromTag;
    Link link;
    int toStave;
    int toTag;   // kAcrossBreak for 255, kNone for no link
};

// Each link of the music below, by the tags of the objects at its ends.
const LinkRow kLinks[] = {
    {"beam start on", 1, 2, Link::BeamOn, 1, 1},
    {"beam middle back", 1, 1, Link::BeamBack, 1, 2},
    {"beam middle on", 1, 1, Link::BeamOn, 1, 3},
    {"beam end back", 1, 3, Link::BeamBack, 1, 1},
    {"beam start back", 1, 2, Link::BeamBack, 1, kNone},
    {"tie on", 1, 5, Link::TieOn, 1, 4},
    {"tie back", 1, 4, Link::TieBack, 1, 5},
    {"tie into the next system", 1, 6, Link::TieOn, 1, kAcrossBreak},
    {"tie from the previous system", 1, 7, Link::TieBack, 1, kAcrossBreak},
    {"curve first on", 1, 9, Link::CurveOn, 1, 8},
    {"curve middle back", 1, 8, Link::CurveBack, 1, 9},
    {"curve middle on", 1, 8, Link::CurveOn, 1, 10},
    {"curve last back", 1, 10, Link::CurveBack, 1, 8},
    {"curve last on", 1, 10, Link::CurveOn, 1, kNone},
    {"page text chain", 1, 11, Link::TextLink, 1, 12},
    {"full text chain", 1, 13, Link::FullLink, 1, 14},
    {"beam down to the next stave", 1, 15, Link::BeamOn, 2, 16},
    {"beam back up from the next stave", 2, 16, Link::BeamBack, 1, 15},
    {"beam up to the stave above", 2, 17, Link::BeamOn, 1, 18},
    {"beam back down from the stave below", 1, 18, Link::BeamBack, 2, 17},
    {"beam on the second stave", 2, 20, Link::BeamOn, 2, 19},
    {"beam back on the second stave", 2, 19, Link::BeamBack, 2, 20},
};

// Adds to the tagged staves of the base fixture a piece of music holding every kind of link in the
// enum, and a check of that music against kLinks.
class Packing : public StaveTest {
protected:
    // Music whose objects are appended out of order, with deleted objects
    // among them, so that packing both squeezes and sorts both staves.
    void BuildLinkedMusic()
    {
        // Stave 1 gets 18 objects, two of them blank, and stave 2 gets five, one of them blank.
        // References returned by the helpers are used after later appends, so this relies on
        // appending not to move objects already there.
        MusicStaves(2);
        Append(1, otNothing, 5);
        TScoreObject& mid = Quaver(1, 300, 1);
        TScoreObject& start = Quaver(1, 200, 2, 1);
        Append(1, otNothing, 7);
        TScoreObject& end = Quaver(1, 400, 3, 2);
        // Beam stores indexes, so both notes must have been appended before the call. In slots the
        // beam runs 3, 2, 5 (x 200, 300, 400), which sorting has to turn into ascending ones.
        Beam(1, start, 1, mid);
        Beam(1, mid, 1, end);

        TScoreObject& tieEnd = Quaver(1, 500, 4);
        TScoreObject& tieStart = Quaver(1, 450, 5);
        Tie(1, tieStart, tieEnd);
        // A tie over a system break has no partner on this stave. The marker is no index, so
        // renumbering must pass it by.
        Quaver(1, 600, 6).note.t_rt = CrossSystemTie;
        Quaver(1, 100, 7).note.t_lf = CrossSystemTie;

        TScoreObject& c8 = Tagged(1, otCurve, 700, 8);
        TScoreObject& c10 = Tagged(1, otCurve, 750, 10);
        TScoreObject& c9 = Tagged(1, otCurve, 650, 9);
        // The points are appended in the order 8, 10, 9 but linked by rising x: 650, 700, 750.
        // Packing then has to renumber this chain without changing who follows whom; a chain out
        // of x order has a test of its own.
        c9.curve.c_rt = std::uint8_t(Index(c8, 1));
        c8.curve.c_lf = std::uint8_t(Index(c9, 1));
        c8.curve.c_rt = std::uint8_t(Index(c10, 1));
        c10.curve.c_lf = std::uint8_t(Index(c8, 1));

        TScoreObject& tail = Piece(1, otPageText, 0, 12, "tail", true);
        // The head's text is ten characters long on purpose: packing ends the chain of a page text
        // piece that is shorter, as a later test shows with "short", and the link to the tail
        // would be lost.
        TScoreObject& head = Piece(1, otPageText, 50, 11, "0123456789", false);
        head.piece.link = std::uint8_t(Index(tail, 1));
        TScoreObject& ftail = Piece(1, otFulltext, 0, 14, "more", true);
        TScoreObject& fhead = Piece(1, otFulltext, 60, 13, "words", false);
        fhead.fulltext.flink = std::uint8_t(Index(ftail, 1));

        Append(2, otNothing, 1);
        TScoreObject& up17 = Quaver(2, 900, 17);
        TScoreObject& low16 = Quaver(2, 820, 16);
        TScoreObject& high15 = Quaver(1, 800, 15);
        TScoreObject& high18 = Quaver(1, 950, 18);
        // One beam goes down and one goes up between the staves. Their ends hold indexes into the
        // other stave, so packing either stave must also correct numbers stored in its neighbour.
        Beam(1, high15, 2, low16);
        Beam(2, up17, 1, high18);
        TScoreObject& b19 = Quaver(2, 80, 19);
        TScoreObject& b20 = Quaver(2, 30, 20);
        Beam(2, b20, 2, b19);
    }

    // Looks both ends up by tag and compares the stored link with the partner's present index,
    // which makes it valid before and after packing. The ASSERT leaves just this helper when a tag
    // is gone, since reading a link from a missing object would tell nothing.
    void ExpectLinks(const char* when)
    {
        for (const LinkRow& row : kLinks) {
            SCOPED_TRACE(std::string(when) + ": " + row.what);
            ASSERT_NE(Find(row.stave, row.fromTag), 0);
            const int link = LinkOf(At(row.stave, row.fromTag), row.link);
            if (row.toTag == kAcrossBreak)
                EXPECT_EQ(link, 255);
            else if (row.toTag == kNone)
                EXPECT_EQ(link, 0);
            else
                EXPECT_EQ(link, Find(row.toStave, row.toTag));
        }
    }
};

} // namespace

// Runs the same music with either stave packed first, because a cross-stave beam must survive
// whichever side moves before the other. The links are also checked before packing, so that a
// mistake in the music is not blamed on packing.
TEST_F(Packing, KeepsEveryLinkOnItsObjectAndASecondPackingChangesNothing)
{
    for (bool lowerFirst : {false, true}) {
        SCOPED_TRACE(lowerFirst ? "stave 2 packed first" : "stave 1 packed first");
        FreshScore();
        BuildLinkedMusic();
        ExpectLinks("built");

        PackStave(score, session, lowerFirst ? 2 : 1, true);
        PackStave(score, session, lowerFirst ? 1 : 2, true);
        ExpectLinks("packed");
        // The blanks are squeezed out: 18 slots less two on stave 1, five less one on stave 2.
        EXPECT_EQ(score.Stave(1).nobj, 16);
        EXPECT_EQ(score.Stave(2).nobj, 4);
        EXPECT_TRUE(InPackingOrder(1));
        EXPECT_TRUE(InPackingOrder(2));

        // Compares the raw bytes of the whole stave, which catches changes that the link and order
        // checks would miss.
        const auto first = Bytes(1);
        const auto second = Bytes(2);
        PackStave(score, session, 1, true);
        PackStave(score, session, 2, true);
        EXPECT_TRUE(Bytes(1) == first);
        EXPECT_TRUE(Bytes(2) == second);
    }
}

// With debug option G set, packing leaves the blank object in place, so the count stays at 2.
// StaveRefresh does not squeeze it out either, yet it still brings the vertical extents up to
// date: 62 to 125 around a middle line at 100.
TEST_F(Packing, EmptyStaveAndDebugOptionG)
{
    MusicStaves(1);
    const auto empty = Bytes(1);
    PackStave(score, session, 1, true);
    EXPECT_TRUE(Bytes(1) == empty);

    Append(1, otNothing, 10);
    Quaver(1, 20, 1);
    session.Window().ownOptions.DebugOptions.set('G');
    PackStave(score, session, 1, true);
    EXPECT_EQ(score.Stave(1).nobj, 2);   // untouched
    StaveRefresh(score, session, 1);
    EXPECT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(Val(score.Stave(1).miny), 100 - 38);   // but the extents are recomputed
    EXPECT_EQ(Val(score.Stave(1).maxy), 100 + 25);

    PackStave(score, session, 0, true);   // no page-level stave allocated: nothing happens
    PackStave(score, session, 5, true);   // beyond NStaves
}

// The sort key is not always the plain x. The accidental at 109 goes before the note at 100, and
// the objects at 218 and 204 count as 198 and 199, so both land before the note at 200.
TEST_F(Packing, SortsByPackingOrder)
{
    MusicStaves(1);
    Quaver(1, 100, 1);
    Tagged(1, otAccidental, 109, 2);          // 9 right of the note: first
    Tagged(1, otBarline, 204, 3).barline.btyp = blRepeatEnd;   // counts as 199
    Tagged(1, otSymbol, 218, 4).sy = 146;     // octave mark counts as 198
    Quaver(1, 200, 5);
    Tagged(1, otSymbol, 300, 6).y = 120;      // equal x: the higher one first
    Tagged(1, otSymbol, 300, 7).y = 110;
    Tagged(1, otSymbol, 400, 8).sy = 1;       // equal x, y and data: order kept
    Tagged(1, otSymbol, 400, 9).sy = 2;
    TScoreObject& late = Tagged(1, otBarline, 500, 10);   // equal up to the data
    late.barline.btyp = blDouble;
    late.barline.bind = 2;
    late.barline.fbn = 5;
    TScoreObject& early = Tagged(1, otBarline, 500, 11);
    early.barline.bind = 2;
    early.barline.fbn = 3;

    PackStave(score, session, 1, true);
    std::vector<int> tags;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        tags.push_back(score.Stave(1).objects[i].spare);
    // Read as tags: 2 and 1 are the accidental and its note, 4, 3, 5 follow from keys 198, 199,
    // 200, and 7 precedes 6 because y 110 is above 120. Tags 8 and 9 stay as appended, and 11
    // precedes 10 through its bar line data.
    EXPECT_EQ(tags, (std::vector<int>{2, 1, 4, 3, 5, 7, 6, 8, 9, 11, 10}));
}

TEST_F(Packing, DropsWhatCannotStay)
{
    struct Row {
        const char* what;
        TObjectType type;
        int x;
        // Null leaves the object as Tagged made it; the rows use that to test a kind whose data is
        // still empty, such as a hairpin without width.
        void (*set)(TScoreObject&);
        bool kept;
    };
    // The stave runs from x 0 to 2000. Notes must lie within it, both ends included, so 2000 stays
    // while 2001 and -1 go. A line has more room on the left: -100 stays and -101 goes.
    const Row rows[] = {
        {"blank", otNothing, 10, nullptr, false},
        {"tie object", otTie, 10, nullptr, false},
        {"reflow marker bar line", otBarline, 10, [](TScoreObject& o) { o.barline.btyp = 9; }, false},
        {"final bar line", otBarline, 10, [](TScoreObject& o) { o.barline.btyp = blFinal; }, true},
        {"lone curve point", otCurve, 10, nullptr, false},
        {"empty hairpin", otHairpin, 10, nullptr, false},
        {"hairpin", otHairpin, 10, [](TScoreObject& o) { o.hairpin.hwid = 30; }, true},
        {"empty hairpin end", otHairpinend, 10, nullptr, false},
        {"invalid shape", otDrawobject, 10, [](TScoreObject& o) { o.draw.dtyp = 4; }, false},
        {"ellipse", otDrawobject, 10, [](TScoreObject& o) { o.draw.dtyp = 3; }, true},
        {"line at -101", otLine, -101, nullptr, false},
        {"line at -100", otLine, -100, nullptr, true},
        {"note at the right end", otNote, 2000, nullptr, true},
        {"note one past the right end", otNote, 2001, nullptr, false},
        {"note one before the left end", otNote, -1, nullptr, false},
    };
    // A fresh score for each row keeps the cases apart; the tag 1 is reused, and finding it
    // afterwards means the object was kept.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FreshScore();
        MusicStaves(1);
        TScoreObject& o = Tagged(1, row.type, row.x, 1);
        if (row.set)
            row.set(o);
        PackStave(score, session, 1, true);
        EXPECT_EQ(Find(1, 1) != 0, row.kept);
    }
}

// MusicStaves joins stave 1 to stave 2, which makes stave 1 the top of the system. The bar line on
// stave 2 survives the PackStave call made here and goes with StaveRefresh, while the one on stave
// 1 survives the refresh.
TEST_F(Packing, BarLinesBelongToTheTopStaveOfASystem)
{
    MusicStaves(2);
    Tagged(2, otBarline, 100, 1);
    PackStave(score, session, 2, false);
    EXPECT_NE(Find(2, 1), 0);
    StaveRefresh(score, session, 2);
    EXPECT_EQ(Find(2, 1), 0);

    Tagged(1, otBarline, 100, 2);
    StaveRefresh(score, session, 1);
    EXPECT_NE(Find(1, 2), 0);
}

// Stave 1 is narrowed to x 100 to 500, so the notes at 501 and 99 fall just outside. When they go,
// the notes they were tied or beamed to must lose those links, or they would point at whatever
// object takes the slot.
TEST_F(Packing, NoteOutsideTheStaveIsDroppedAndItsPartnersUnlinked)
{
    MusicStaves(2);
    score.Stave(1).minx = 100;
    score.Stave(1).maxx = 500;
    TScoreObject& a = Quaver(1, 450, 1);
    TScoreObject& beyond = Quaver(1, 501, 2);   // one pixel past the end
    Beam(1, a, 1, beyond);
    Tie(1, a, beyond);
    TScoreObject& before = Quaver(1, 99, 3);    // one pixel before the start
    TScoreObject& d = Quaver(1, 200, 4);
    Tie(1, before, d);
    Quaver(1, 300, 5).note.t_rt = CrossSystemTie;
    TScoreObject& e = Quaver(1, 150, 6);
    Beam(1, e, 1, d);
    // The note before the start is also beamed down to stave 2. Its beam
    // partner there has the index of note d here, whose own beam must stay.
    Quaver(2, 40, 7);
    Quaver(2, 60, 8);
    Quaver(2, 80, 9);
    TScoreObject& low = Quaver(2, 520, 10);
    Beam(1, before, 2, low);
    // Guards the setup: both d on stave 1 and low on stave 2 have index 4. Code that cleared the
    // partner by index without heeding the cross-stave flag would cut the beam from e to d
    // instead.
    ASSERT_EQ(before.note.b_rt, Index(d, 1));

    PackStave(score, session, 1, true);
    // The notes tagged 1, 4, 5 and 6 remain.
    EXPECT_EQ(score.Stave(1).nobj, 4);
    EXPECT_EQ(Find(1, 2), 0);
    EXPECT_EQ(Find(1, 3), 0);
    EXPECT_EQ(At(1, 1).note.t_rt, 0);
    EXPECT_EQ(At(1, 1).note.b_rt, 0);
    EXPECT_EQ(At(1, 4).note.t_lf, 0);
    EXPECT_EQ(At(1, 4).note.b_lf, Find(1, 6));
    // The marker for a tie into the next system names no dropped partner, so it has to stay.
    EXPECT_EQ(At(1, 5).note.t_rt, 255);
    // Packing stave 1 reaches into stave 2 here: low itself stays, but its beam partner is gone,
    // so both its link and its flag for a beam from above are cleared.
    EXPECT_EQ(low.note.b_lf, 0);
    EXPECT_EQ(low.note.b_bup, 0);
}

TEST_F(Packing, DamagedLoopsAreCutAndEveryWalkEnds)
{
    // Walks along a link from every object of the stave; each must end
    // within nobj steps.
    auto walksEnd = [this](Link link) {
        // A walk leaves the loop when the link is 0 or beyond nobj, as 255 is here. Without a
        // cycle it can visit at most nobj objects, so more steps prove one: with two objects
        // linked to each other the count reaches 3 and the answer is false.
        const TStave& s = score.Stave(1);
        for (int start = 1; start <= s.nobj; ++start) {
            int k = start;
            int steps = 0;
            while (k >= 1 && k <= s.nobj && steps <= s.nobj) {
                k = LinkOf(s.objects[k], link);
                ++steps;
            }
            if (steps > s.nobj)
                return false;
        }
        return true;
    };
    struct Row {
        const char* what;
        TObjectType type;
        Link on;
        Link back;
    };
    // Text pieces have one link field for a chain, so their rows name it twice; setting and
    // checking it a second time does no harm.
    const Row rows[] = {
        {"two notes beamed to each other", otNote, Link::BeamOn, Link::BeamBack},
        {"two notes tied to each other", otNote, Link::TieOn, Link::TieBack},
        {"two curve points linked to each other", otCurve, Link::CurveOn, Link::CurveBack},
        {"two page text pieces linked to each other", otPageText, Link::TextLink, Link::TextLink},
        {"two full texts linked to each other", otFulltext, Link::FullLink, Link::FullLink},
    };
    // The writing counterpart of LinkOf. Links are stored in a byte, hence the cast.
    auto setLink = [](TScoreObject& o, Link link, int v) {
        const auto b = std::uint8_t(v);
        switch (link) {
        case Link::BeamOn: o.note.b_rt = b; break;
        case Link::BeamBack: o.note.b_lf = b; break;
        case Link::TieOn: o.note.t_rt = b; break;
        case Link::TieBack: o.note.t_lf = b; break;
        case Link::CurveOn: o.curve.c_rt = b; break;
        case Link::CurveBack: o.curve.c_lf = b; break;
        case Link::TextLink: o.piece.link = b; break;
        case Link::FullLink: o.fulltext.flink = b; break;
        }
    };
    for (const Row& row : rows) {
        // Three ways to meet the loop: packing alone, deleting one partner first, and checking the
        // text chains first. Deletion follows links to tell the partners, so it too must come to
        // an end on a loop.
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(std::string(row.what) + (variant == 0   ? ", packed"
                                                  : variant == 1 ? ", first deleted"
                                                                 : ", text chains checked"));
            FreshScore();
            MusicStaves(1);
            TScoreObject& a = Tagged(1, row.type, 100, 1);
            TScoreObject& b = Tagged(1, row.type, 200, 2);
            for (TScoreObject* o : {&a, &b}) {
                o->note.d = durQuaver;   // harmless on the other types: overwritten below
                // Ten characters keep packing from ending the chain for being too short, so that
                // the loop really is there to be walked.
                if (row.type == otPageText)
                    o->piece.text = "0123456789";
            }
            if (row.type == otFulltext) {
                a.fulltext.fstr = "words";
                b.fulltext.fstr = "more words";
                b.fulltext.fatt = 1u << tfContinuation;
            }
            if (row.type == otPageText)
                b.piece.tatt = 1u << tfContinuation;
            // The two objects are the first on a fresh stave, so their indexes are 1 and 2. Each
            // one names the other both as its next and as its previous partner.
            setLink(a, row.on, 2);
            setLink(b, row.on, 1);
            setLink(a, row.back, 2);
            setLink(b, row.back, 1);

            if (variant == 1)
                DeleteObject(score, 1, 1);
            else if (variant == 2)
                CheckStaveTextChains(score, 1);
            // The text joined afterwards is thrown away: what counts is that the call returns,
            // even where packing has left a text loop standing.
            PackStave(score, session, 1, true);
            (void)JoinedObjectTextOf(score.Stave(1), 1);
            // Packing cuts beam, tie and curve loops; text loops are cut when
            // the text chains are checked on loading.
            if (row.type == otNote || row.type == otCurve || variant == 2) {
                EXPECT_TRUE(walksEnd(row.on));
                EXPECT_TRUE(walksEnd(row.back));
            }
        }
    }
}

// Puts one kind of damage on each pair of notes, well apart in x, and packs once. Apart from the
// tremolo pair 3 and 4, the notes tagged 1 to 11 must end without links or cross-stave flags.
TEST_F(Packing, RepairsInconsistentBeamsAndTies)
{
    MusicStaves(2);
    // Crotchets are not beamed...
    TScoreObject& c1 = Quaver(1, 100, 1);
    TScoreObject& c2 = Quaver(1, 120, 2);
    c1.note.d = c2.note.d = durCrotchet;
    Beam(1, c1, 1, c2);
    // ...unless the second note carries a beam tremolo.
    TScoreObject& m1 = Quaver(1, 200, 3);
    TScoreObject& m2 = Quaver(1, 220, 4);
    m1.note.d = m2.note.d = durMinim;
    Beam(1, m1, 1, m2);
    // The mark sits on the second note of the pair, and it is what allows two minims to keep their
    // beam.
    m2.note.btrem = 1;
    m2.note.tbars = 2;
    // A partner at the same x is a chord member.
    TScoreObject& s1 = Quaver(1, 300, 5, 1);
    TScoreObject& s2 = Quaver(1, 300, 6, 3);
    Beam(1, s1, 1, s2);
    // A link the partner does not return.
    TScoreObject& t1 = Quaver(1, 400, 7);
    TScoreObject& t2 = Quaver(1, 420, 8);
    // Here t1 names t2 as its tie partner while t2 names t1 as its beam partner. Neither link is
    // answered by its opposite, so both are dropped.
    t1.note.t_rt = std::uint8_t(Index(t2, 1));
    t2.note.b_lf = std::uint8_t(Index(t1, 1));
    // Links to itself, and to the stave above the first.
    TScoreObject& self = Quaver(1, 500, 9);
    self.note.b_rt = std::uint8_t(Index(self, 1));
    self.note.t_lf = std::uint8_t(Index(self, 1));
    TScoreObject& up = Quaver(1, 600, 10);
    up.note.b_lf = 1;
    up.note.b_bup = 1;
    // A cross-stave partner without the matching flag.
    TScoreObject& down = Quaver(1, 700, 11);
    TScoreObject& under = Quaver(2, 720, 12);
    Beam(1, down, 2, under);
    // Index and x are right, but without this flag under claims a partner on its own stave, so
    // down's link is not returned and goes.
    under.note.b_bup = 0;
    // Tremolo strokes that the value already shows.
    TScoreObject& trem = Quaver(1, 800, 13);
    // A semiquaver has two beams of its own, which would hide two tremolo bars, so the bars and
    // the strem flag are both reset to 0.
    trem.note.d = durSemiquaver;
    trem.note.tbars = 2;
    trem.note.strem = 1;

    PackStave(score, session, 1, true);
    for (int tag = 1; tag <= 11; ++tag) {
        SCOPED_TRACE(tag);
        const TNoteData& n = At(1, tag).note;
        const bool beamKept = tag == 3 || tag == 4;
        // Links and flags are checked together, because a flag left behind would send a later link
        // to the wrong stave.
        EXPECT_EQ(n.b_lf != 0 || n.b_rt != 0, beamKept);
        EXPECT_EQ(n.t_lf | n.t_rt, 0);
        EXPECT_EQ(n.b_bup | n.b_bdn | n.boup | n.bodn, 0);
    }
    EXPECT_EQ(At(1, 4).note.b_lf, Find(1, 3));
    EXPECT_EQ(At(1, 13).note.tbars, 0);
    EXPECT_EQ(At(1, 13).note.strem, 0);
}

// Some kinds hold a flag twice, in the common attributes and in their own data. Packing brings the
// copies together from either side: the line starts with its own bit, the drawing and the full
// text with the attribute. Kinds that cannot be Global, here the note and the header text, lose
// the attribute.
TEST_F(Packing, KeepsCopiesOfTheGlobalBitAndTextFlagsEqual)
{
    MusicStaves(1);
    Quaver(1, 10, 1).set(oaGlobal);
    Tagged(1, otLine, 20, 2).line.lglobal = 1;
    Tagged(1, otDrawobject, 30, 3).set(oaGlobal);
    TScoreObject& curve = Tagged(1, otCurve, 40, 4);
    TScoreObject& curve2 = Tagged(1, otCurve, 50, 5);
    curve.curve.c_rt = std::uint8_t(Index(curve2, 1));
    curve2.curve.c_lf = std::uint8_t(Index(curve, 1));
    TScoreObject& text = Piece(1, otPageText, 60, 6, "t", false);
    // One flag is set in the text's own bits and another in the attributes. Both must be in tatt
    // afterwards, so neither side may simply overwrite the other.
    text.piece.tatt = 1u << tfImmobile;
    text.set(oaTransposable);
    Piece(1, otHeadertext, 70, 7, "h", false).set(oaGlobal);
    TScoreObject& cont = Piece(1, otFulltext, 80, 8, "c", true);
    // A continuation piece has no place of its own: packing moves it from (80,555) to x 0 and the
    // stave's middle line.
    cont.y = 555;
    Piece(1, otFulltext, 90, 9, "f", false).set(oaGlobal);

    PackStave(score, session, 1, true);
    EXPECT_FALSE(At(1, 1).has(oaGlobal));
    EXPECT_TRUE(At(1, 2).has(oaGlobal));
    EXPECT_EQ(At(1, 3).draw.dglobal & 1, 1);
    EXPECT_EQ(At(1, 4).curve.cgrad, 90);
    EXPECT_EQ(At(1, 6).piece.tatt, (1u << tfImmobile) | (1u << tfTransposable));
    EXPECT_TRUE(At(1, 6).has(oaImmobile));
    EXPECT_FALSE(At(1, 7).has(oaGlobal));
    EXPECT_EQ(Val(At(1, 8).x), 0);
    EXPECT_EQ(Val(At(1, 8).y), Val(score.Stave(1).sy));
    EXPECT_EQ(At(1, 9).fulltext.fatt & 1, 1);
}

// "short" does not fill its ten characters, so nothing can follow it. The link is cut, and the
// continuation, now without a head, is dropped too, which leaves one object.
TEST_F(Packing, ShortPageTextPieceEndsItsChain)
{
    MusicStaves(1);
    TScoreObject& head = Piece(1, otPageText, 10, 1, "short", false);
    TScoreObject& tail = Piece(1, otPageText, 0, 2, "tail", true);
    head.piece.link = std::uint8_t(Index(tail, 1));
    PackStave(score, session, 1, true);
    EXPECT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(At(1, 1).piece.link, 0);
}

TEST_F(Packing, RelinksACurveChainInXOrderWithoutMovingItsPoints)
{
    MusicStaves(1);
    TScoreObject& a = Tagged(1, otCurve, 100, 1);
    TScoreObject& b = Tagged(1, otCurve, 300, 2);
    TScoreObject& c = Tagged(1, otCurve, 200, 3);
    // Chain order a, b, c: x 100, 300, 200.
    a.curve.c_rt = 2;
    b.curve.c_lf = 1;
    b.curve.c_rt = 3;
    c.curve.c_lf = 2;

    PackStave(score, session, 1, true);
    ASSERT_TRUE(InPackingOrder(1));
    // Sorting by x puts the tags in the order 1, 3, 2. The chain must now run the same way,
    // forwards and backwards, with 0 at both ends.
    const int ia = Find(1, 1), ib = Find(1, 2), ic = Find(1, 3);
    EXPECT_EQ(score.Stave(1).objects[ia].curve.c_rt, ic);
    EXPECT_EQ(score.Stave(1).objects[ic].curve.c_rt, ib);
    EXPECT_EQ(score.Stave(1).objects[ib].curve.c_rt, 0);
    EXPECT_EQ(score.Stave(1).objects[ib].curve.c_lf, ic);
    EXPECT_EQ(score.Stave(1).objects[ic].curve.c_lf, ia);
    EXPECT_EQ(score.Stave(1).objects[ia].curve.c_lf, 0);

    const auto once = Bytes(1);
    PackStave(score, session, 1, true);
    EXPECT_TRUE(Bytes(1) == once);
}

// Counts the calls made to the frame. Packing stave 1 while stave 2 is current must not touch the
// status line; packing stave 2 must do so once.
TEST_F(Packing, UpdatesTheStatusLineForTheCurrentStave)
{
    struct CountingFrame : FrameServices {
        int shown = 0;
        void ShowStaveInfo() override { ++shown; }
    } frame;
    SetFrame(&frame);
    MusicStaves(2);
    session.CurStave = 2;
    PackStave(score, session, 1, true);
    EXPECT_EQ(frame.shown, 0);
    PackStave(score, session, 2, true);
    EXPECT_EQ(frame.shown, 1);
    // The frame is a local object, so it has to be unregistered before it goes out of scope. The
    // checks above are EXPECT, not ASSERT, so a failure still gets here.
    SetFrame(nullptr);
}

// ---------------------------------------------------------------------------
// Duplicates

TEST_F(Packing, ThreeIdenticalNotesGiveTwoReportLinesAndLeaveOne)
{
    // The bar line at x 20 puts the rest into bar 2, and the treble clef makes the middle line a
    // B, which is how the report names the notes.
    MusicStaves(1);
    Tagged(1, otClef, 10, 1).clef.clef = ckTreble;
    Tagged(1, otBarline, 20, 2);
    for (int tag = 3; tag <= 5; ++tag)
        Quaver(1, 100, tag);
    Tagged(1, otAccidental, 200, 6).accidental.atyp = -1;
    Tagged(1, otAccidental, 201, 7).accidental.atyp = -1;
    Tagged(1, otLine, 300, 8);
    Tagged(1, otLine, 300, 9).y += 1;

    std::vector<std::string> lines;
    // Two of the three notes, one accidental and one line make 4. The first of each group stays.
    // The last note is still reported as Object 5 after 4 has been deleted, so deleting does not
    // shift the indexes during the search.
    EXPECT_EQ(FindDuplicateObjects(score, 1, true, true, &lines, 0), 4);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Stave  1, Object  4, bar 2, Note: B Quaver",
                         "Stave  1, Object  5, bar 2, Note: B Quaver",
                         "Stave  1, bar 2, Accidental: B Flat",
                         "Stave  1, position (300,101) type = Line",
                     }));
    EXPECT_NE(Find(1, 3), 0);
    EXPECT_EQ(Find(1, 4), 0);
    EXPECT_EQ(Find(1, 5), 0);
    EXPECT_EQ(Find(1, 7), 0);

    // Without deleting, every pair counts; without a report, none.
    FreshScore();
    MusicStaves(1);
    for (int tag = 1; tag <= 3; ++tag)
        Quaver(1, 100, tag);
    // With nothing deleted, three equal notes form the pairs 1-2, 1-3 and 2-3. The next call
    // returns 0 for want of a report but still deletes.
    EXPECT_EQ(FindDuplicateObjects(score, 1, false, true), 3);
    EXPECT_EQ(FindDuplicateObjects(score, 1, true, false), 0);
    EXPECT_EQ(Find(1, 2), 0);

    // Packing drops duplicates without a word.
    Tagged(1, otClef, 50, 4);
    Tagged(1, otClef, 51, 5);
    PackStave(score, session, 1, true);
    // One of the three notes and one of the two clefs are left, the blanks having been squeezed
    // out.
    EXPECT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(Find(1, 5), 0);
}

// Places two objects of one type at the same spot, lets each row alter them and asks whether they
// count as duplicates. The search is called directly, without packing, which would first drop
// things like an empty hairpin or a lone curve point.
TEST_F(Packing, DuplicatePairs)
{
    struct Row {
        const char* what;
        TObjectType type;
        void (*first)(TScoreObject&);
        void (*second)(TScoreObject&);
        bool duplicate;
    };
    auto none = [](TScoreObject&) {};
    // Positions and line ends may differ by one pixel but not by two. Beyond that each kind has
    // its own idea of what matters: naturals do not count in a key, nor does the height field in a
    // circle, though it does in a rectangle.
    const Row rows[] = {
        {"clefs of one kind a pixel apart", otClef, none, [](TScoreObject& o) { o.x += 1; }, true},
        {"clefs two pixels apart", otClef, none, [](TScoreObject& o) { o.x += 2; }, false},
        {"clefs two pixels apart in y", otClef, none, [](TScoreObject& o) { o.y += 2; }, false},
        {"clefs of different kinds", otClef, none, [](TScoreObject& o) { o.clef.clef = ckBass; }, false},
        {"page texts alike", otPageText, [](TScoreObject& o) { o.piece.text = "x"; },
         [](TScoreObject& o) { o.piece.text = "x"; }, false},
        {"3/4 numbered and 3/4 single figure", otTimesig,
         [](TScoreObject& o) { o.timesig.top = 3, o.timesig.bot = 4; },
         [](TScoreObject& o) { o.timesig.top = 3, o.timesig.bot = 4, o.timesig.spec = 1; }, true},
        {"common and cut time", otTimesig, [](TScoreObject& o) { o.timesig.spec = 1; },
         [](TScoreObject& o) { o.timesig.spec = 2; }, true},
        {"3/4 and 6/8", otTimesig, [](TScoreObject& o) { o.timesig.top = 3, o.timesig.bot = 4; },
         [](TScoreObject& o) { o.timesig.top = 6, o.timesig.bot = 8; }, false},
        {"keys differing only in naturals", otKeysig, [](TScoreObject& o) { o.keysig.ks = 2; },
         [](TScoreObject& o) { o.keysig.ks = 2, o.keysig.nat = 1; }, true},
        {"minim and crotchet of one pitch", otNote, [](TScoreObject& o) { o.note.d = durMinim; },
         [](TScoreObject& o) { o.note.d = durCrotchet; }, true},
        {"crotchet and quaver of one pitch", otNote, [](TScoreObject& o) { o.note.d = durCrotchet; },
         [](TScoreObject& o) { o.note.d = durQuaver; }, false},
        {"automatic stem takes the other's", otNote, [](TScoreObject& o) { o.note.s = stemAuto; },
         [](TScoreObject& o) { o.note.s = stemDown; }, true},
        {"lines ending a pixel apart", otLine, [](TScoreObject& o) { o.line.relx = 50; },
         [](TScoreObject& o) { o.line.relx = 51, o.line.rely = -1; }, true},
        {"lines ending two pixels apart", otLine, none, [](TScoreObject& o) { o.line.rely = 2; }, false},
        {"rows of one glyph and count", otSymbolRow, [](TScoreObject& o) { o.sy = 7; },
         [](TScoreObject& o) { o.sy = 7; }, true},
        {"rows of different counts", otSymbolRow, none, [](TScoreObject& o) { o.row.rep = 3; }, false},
        {"hairpins of another height", otHairpin, none, [](TScoreObject& o) { o.hairpin.high = 3; }, false},
        {"circles alike but for Global", otDrawobject, [](TScoreObject& o) { o.draw.p1x = 5; },
         [](TScoreObject& o) { o.draw.p1x = 5, o.draw.dglobal = 1; }, true},
        {"rectangles of other heights", otDrawobject, [](TScoreObject& o) { o.draw.dtyp = 2; },
         [](TScoreObject& o) { o.draw.dtyp = 2, o.draw.p1y = 4; }, false},
        {"circles with the height field apart", otDrawobject, none,
         [](TScoreObject& o) { o.draw.p1y = 4; }, true},
        {"curve points", otCurve, none, none, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FreshScore();
        MusicStaves(1);
        row.first(Tagged(1, row.type, 100, 1));
        row.second(Tagged(1, row.type, 100, 2));
        // Two objects make one pair, so the count is 1 or 0; nothing is deleted.
        EXPECT_EQ(FindDuplicateObjects(score, 1, false, true), row.duplicate ? 1 : 0);
    }
}

TEST_F(Packing, TimeSignatureComparisons)
{
    // Packs a signature into one word, with top in the lowest byte, bot in the next and spec in
    // the highest: 3/4 with spec 0 gives 0x00000403.
    auto sig = [](int top, int bot, int spec) {
        return std::uint32_t(top) | std::uint32_t(bot) << 8 | std::uint32_t(spec) << 24;
    };
    // A signature with 0 for top and bottom agrees with whatever figures the other has, while two
    // different sets of figures do not agree.
    EXPECT_TRUE(TimeSigsCompatible(sig(3, 4, 0), sig(0, 0, 1)));
    EXPECT_TRUE(TimeSigsCompatible(sig(0, 0, 0), sig(6, 8, 0)));
    EXPECT_FALSE(TimeSigsCompatible(sig(3, 4, 0), sig(6, 8, 0)));
    // The shared spec of 2 is enough here despite the different figures; a shared spec of 0 is
    // not.
    EXPECT_TRUE(SameTimeSigOrKind(sig(3, 4, 2), sig(6, 8, 2)));
    EXPECT_FALSE(SameTimeSigOrKind(sig(3, 4, 0), sig(6, 8, 0)));
    EXPECT_TRUE(SameTimeSig(sig(3, 4, 1), sig(3, 4, 0)));
    EXPECT_TRUE(SameWordPair(0x00050003, 0x00050003));
    // The low halves agree and the high ones are 5 and 4, so both halves must match.
    EXPECT_FALSE(SameWordPair(0x00050003, 0x00040003));
}
