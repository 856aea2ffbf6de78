/*
 * Checks that the chord layouts kept for a stave equal ones computed afresh, and that they are
 * made again only when something the layout reads has changed. The kept layouts live in the one
 * cache that StaveGeometries() returns, which outlasts a test, so the set-up empties it before
 * building the stave. LayoutsMade() is the probe: a test reads the count, acts, asks the cache
 * again and compares. The last tests cover two users of the layouts, the beam points and the
 * fields written back into the note records.
 */
#include "layout/stave_geometry.h"

#include "layout/beam_geometry.h"
#include "model/notes_fixture.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int StaveY = 300;

class StaveGeometryTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        // Without this, a layout kept by an earlier test could answer the first request, and the
        // counts below would be off.
        StaveGeometries().ForgetAll();
        MakeOneStave(StaveY, 25, 700);
        // A chord with a second, a dotted note, and two quavers beamed.
        AddNote(1, 100, 0, durCrotchet, stemUp);
        AddNote(1, 100, 1, durCrotchet, stemUp);
        AddNote(1, 140, 3, durCrotchet, stemDown);
        N(1, 3).dots = 1;
        const int a = AddNote(1, 180, 2, durQuaver, stemUp);
        const int b = AddNote(1, 220, 4, durQuaver, stemUp);
        Beam(1, a, b);
    }

    // The chord layout of every note of stave 1 made afresh.
    std::vector<TNoteGeometry> Fresh(LayoutTarget target)
    {
        // One slot per object number, so out[i] belongs to object i. Slots of rests and other
        // objects keep their default values.
        std::vector<TNoteGeometry> out(static_cast<std::size_t>(ObjectSlots));
        const TStave& st = score.Stave(1);
        // Notes sharing an x are one chord, so the chord at 100 is laid out twice, once for note 1
        // and once for note 2, with the same result.
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote && !st.objects[i].note.rest)
                ComputeChordGeometry(score, 1, st.objects[i].x, target, out);
        return out;
    }

    void ExpectSame(const TStaveGeometry& kept, const std::vector<TNoteGeometry>& fresh)
    {
        // Runs over every object, so an added bar must have default geometry in the kept layout
        // too.
        for (int i = 1; i <= score.Stave(1).nobj; ++i) {
            SCOPED_TRACE(testing::Message() << "note " << i);
            ExpectSameGeometry(kept.Note(i), fresh[std::size_t(i)]);
        }
    }
};

TEST_F(StaveGeometryTest, KeptLayoutIsTheFreshOneForEachTargetAndIsMadeOnce)
{
    TStaveGeometryCache& cache = StaveGeometries();
    for (LayoutTarget target : {LayoutTarget::Screen, LayoutTarget::Preview, LayoutTarget::Print}) {
        const long before = cache.LayoutsMade();
        const TStaveGeometry* g = cache.Of(score, 1, target);
        ASSERT_NE(g, nullptr);
        ExpectSame(*g, Fresh(target));
        // Asking again for an unchanged stave must give the same object, not an equal copy.
        EXPECT_EQ(cache.Of(score, 1, target), g);
        EXPECT_EQ(cache.LayoutsMade(), before + 1);
    }
    // Print moves the stem of a stem-down note a pixel left.
    EXPECT_EQ(Val(cache.Of(score, 1, LayoutTarget::Print)->Note(3).stemStart.x),
              cache.Of(score, 1, LayoutTarget::Screen)->Note(3).stemStart.x - 1);
    EXPECT_EQ(cache.Of(score, 99, LayoutTarget::Screen), nullptr);
}

TEST_F(StaveGeometryTest, AChangeToWhatLayoutReadsLaysTheStaveOutAgain)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        // Whether the change must cause another layout.
        bool again;
    };
    const Case cases[] = {
        {"pitch", [this] { N(1, 2).p = 3; }, true},
        {"stem", [this] { N(1, 3).s = stemUp; }, true},
        {"value", [this] { N(1, 1).d = durSemibreve; }, true},
        {"x", [this] { score.Stave(1).objects[3].x = 100; }, true},
        {"beam link", [this] { N(1, 5).b_lf = 0; }, true},
        {"stave moved", [this] { score.Stave(1).sy += 40; }, true},
        {"stave made small", [this] { score.Stave(1).size = 1; }, true},
        {"stave lines", [this] { score.Stave(1).lines = 1; }, true},
        {"head moved", [this] { score.Stave(1).objects[2].y += 4; }, true},
        {"note added", [this] { AddNote(1, 260, -2, durMinim, stemDown); }, true},
        {"layout fields", [this] { N(1, 1).validated = 0; N(1, 1).headX = 7; N(1, 2).stemEnd = {}; }, false},
        {"object other than a note", [this] { AddBar(1, 300); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        // Called by hand so that each case starts from the same five notes and an empty cache.
        SetUp();
        TStaveGeometryCache& cache = StaveGeometries();
        // Fills the cache before the count is read, so that only a layout caused by the change is
        // counted.
        cache.Of(score, 1, LayoutTarget::Screen);
        const long before = cache.LayoutsMade();
        c.change();
        const TStaveGeometry* g = cache.Of(score, 1, LayoutTarget::Screen);
        EXPECT_EQ(cache.LayoutsMade(), before + (c.again ? 1 : 0));
        // Compared even where no new layout is due: the kept one must still be right.
        ExpectSame(*g, Fresh(LayoutTarget::Screen));
    }
}

TEST_F(StaveGeometryTest, APassChecksEachStaveOnceAndForgettingDropsWhatIsKept)
{
    TStaveGeometryCache& cache = StaveGeometries();
    {
        // The pass lasts until the closing brace; the next request after it reads the stave again.
        const TGeometryPass pass;
        // A copy, so the expected value can't follow a change in the kept layout.
        const TNoteGeometry before = cache.Of(score, 1, LayoutTarget::Screen)->Note(2);
        // Drawing changes nothing, so within the pass the stave is not read
        // again.
        N(1, 2).p = 5;
        EXPECT_EQ(cache.Of(score, 1, LayoutTarget::Screen)->Note(2).y, before.y);
    }
    // Pitch 5 lies five steps of 4 pixels above the stave's y: 300 - 20 = 280.
    EXPECT_EQ(cache.Of(score, 1, LayoutTarget::Screen)->Note(2).y, StaveY - 5 * 4);

    long made = cache.LayoutsMade();
    // The stave itself is unchanged here, so only the forgetting can cause the new layout.
    cache.Forget(1);
    cache.Of(score, 1, LayoutTarget::Screen);
    EXPECT_EQ(cache.LayoutsMade(), ++made);
    cache.ForgetAll();
    cache.Of(score, 1, LayoutTarget::Screen);
    EXPECT_EQ(cache.LayoutsMade(), ++made);
}

TEST_F(StaveGeometryTest, BeamPointsComeFromTheKeptChordLayout)
{
    TPoint32 beam{}, tail{};
    BeamPointsOf(score, 1, 4, LayoutTarget::Screen, beam, tail);
    // Read after the first call, which may have to lay the stave out. The two calls that follow
    // must not.
    const long made = StaveGeometries().LayoutsMade();
    TPoint32 again{}, tailAgain{};
    BeamPointsOf(score, 1, 5, LayoutTarget::Screen, again, tailAgain);
    BeamPointsOf(score, 1, 4, LayoutTarget::Screen, again, tailAgain);
    EXPECT_EQ(StaveGeometries().LayoutsMade(), made);
    EXPECT_EQ(again.y, beam.y);
    // Guards against both points merely keeping their initial zero.
    EXPECT_NE(beam.y, 0);
}

TEST_F(StaveGeometryTest, RecordsAreLaidOutOnlyWhenTheStaveChanged)
{
    // A chord whose beam link sits on its inner note: laying out the
    // records moves it onto the stem-end note.
    const int low = AddNote(1, 400, 0, durQuaver, stemUp);
    const int high = AddNote(1, 400, 4, durQuaver, stemUp);
    const int next = AddNote(1, 440, 2, durQuaver, stemUp);
    Beam(1, low, next);

    EXPECT_TRUE(LayOutStaveRecords(score, 1));
    // With the stem up the beam joins at the top note, so the link leaves pitch 0 for pitch 4, and
    // the next note's back link follows it.
    EXPECT_EQ(N(1, low).b_rt, 0);
    EXPECT_EQ(N(1, high).b_rt, next);
    EXPECT_EQ(N(1, next).b_lf, high);
    const TStaveGeometry& kept = *StaveGeometries().Of(score, 1, LayoutTarget::Screen);
    for (int i = 1; i <= score.Stave(1).nobj; ++i) {
        SCOPED_TRACE(testing::Message() << "note " << i);
        EXPECT_TRUE(N(1, i).validated);
        EXPECT_EQ(Val(N(1, i).headX), Val(kept.Note(i).headX));
        EXPECT_EQ(N(1, i).wrongSide, kept.Note(i).wrongSide);
        EXPECT_EQ(Val(N(1, i).stemEnd.y), Val(kept.Note(i).stemEnd.y));
    }

    const TStave laidOut = score.Stave(1);
    EXPECT_FALSE(LayOutStaveRecords(score, 1));
    EXPECT_EQ(std::memcmp(&laidOut, &score.Stave(1), sizeof(TStave)), 0);

    // An edit that clears a note's mark, or one that changes a pitch, is
    // laid out again.
    N(1, 1).validated = 0;
    // A cleared mark alone is enough here, whereas the cache ignores that field.
    EXPECT_TRUE(LayOutStaveRecords(score, 1));
    N(1, 2).p = -3;
    EXPECT_TRUE(LayOutStaveRecords(score, 1));
    // Pitches 0 and -3 no longer form a second, so neither head has to cross the stem.
    EXPECT_FALSE(N(1, 2).wrongSide);
    EXPECT_FALSE(LayOutStaveRecords(score, 1));
}

} // namespace
