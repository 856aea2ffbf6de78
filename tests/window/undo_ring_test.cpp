#include "model/undo_ring.h"

#include "layout/pagination.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "model/stave_moves.h"
#include "model/score_window.h"
#include "support/full_disk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kExhausted = "Undo depth exceeded. Cannot undo.";
const std::string kUndoOff = "Undo is off: depth set at 0.\n\nCannot undo.";

class RecordingWindow : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    void SetUndoEnabled(bool enabled) override { undoEnabled = enabled; }
    bool AllocatePageImage() override
    {
        ++allocations;
        return true;
    }
    bool undoEnabled = false;
    int allocations = 0;
};

// Every stave record, byte for byte, with the number of staves.
struct ScoreImage {
    int staves = 0;
    std::vector<std::vector<std::uint8_t>> records;
};

ScoreImage TakeImage(const Score& score)
{
    ScoreImage image;
    image.staves = score.NStaves;
    for (int n = 1; n <= score.NStaves; ++n) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(score.Staves[n].get());
        image.records.emplace_back(bytes, bytes + sizeof(TStave));
    }
    return image;
}

void ExpectScore(const Score& score, const ScoreImage& image)
{
    ASSERT_EQ(score.NStaves, image.staves);
    for (int n = 1; n <= score.NStaves; ++n) {
        ASSERT_TRUE(score.Staves[n]) << "stave " << n;
        EXPECT_EQ(std::memcmp(score.Staves[n].get(), image.records[std::size_t(n - 1)].data(), sizeof(TStave)), 0)
            << "stave " << n << " differs";
    }
    EXPECT_FALSE(score.Staves[score.NStaves + 1]) << "a stave beyond the score is left";
}

class UndoRingTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        UndoDepth = INT32_MAX;
    }
    void TearDown() override
    {
        UndoClose();
        UndoDepth = INT32_MAX;
        ScoreTest::TearDown();
    }

    // count staves of a few notes each, the first two forming a system,
    // packed and paginated, and a fresh ring.
    void MakeScore(int count)
    {
        MakeStaves(count);
        if (count >= 2)
            Join({1});
        for (int n = 1; n <= count; ++n) {
            TStave& s = score.Stave(n);
            s.sy = 60 + 120 * (n - 1);
            s.miny = s.sy - 40;
            s.maxy = s.sy + 40;
            s.minx = 20;
            s.maxx = 700;
            s.sname = "Stave " + std::to_string(n);
            for (int k = 0; k < 4; ++k) {
                TScoreObject& o = Append(n, otNote, 100 + 50 * k);
                o.y = s.sy;
                o.note.d = 3;
                o.note.p = std::int8_t(k + n);
            }
            PackStave(score, session, n, true);
        }
        score.PageLayout.width = 8.5;
        score.PageLayout.height = 11;
        score.PageLayout.leftMargin = score.PageLayout.rightMargin = 0.75;
        score.StaveSize = 0.3;
        session.CurStave = 1;
        session.InsertX = 150;
        PaginateActive(score, session);
        UndoOpen();
        boxes.clear();
        window.SetModified(false);
    }

    void Edit(int n)
    {
        TStave& s = score.Stave(n);
        s.objects[1].note.p = std::int8_t(s.objects[1].note.p + 7);
        s.sname = "edited";
        s.join = std::uint8_t(!s.join);
    }

    // The first note of stave n beamed, as quavers, down to the second note
    // of the stave below: the links point at each other's index.
    void BeamDownToTheStaveBelow(int n)
    {
        TNoteData& above = score.Stave(n).objects[1].note;
        TNoteData& below = score.Stave(n + 1).objects[2].note;
        above.d = below.d = durQuaver;
        above.b_rt = 2;
        above.bodn = true;
        below.b_lf = 1;
        below.b_bup = true;
    }

    void DeleteStave(int n)
    {
        score.Staves[n].reset();
        for (int k = n; k < score.NStaves; ++k)
            score.Staves[k] = std::move(score.Staves[k + 1]);
        --score.NStaves;
    }

    void InsertStavesAfter(int n, int count)
    {
        for (int k = score.NStaves; k > n; --k)
            score.Staves[k + count] = std::move(score.Staves[k]);
        for (int k = n + 1; k <= n + count; ++k) {
            AllocateStave(score, k);
            score.Stave(k).sname = "new";
        }
        score.NStaves = std::uint16_t(score.NStaves + count);
    }

    std::vector<std::string> Warnings() const { return boxes.texts(MessageKind::WarnOnce); }

    RecordingMessageBoxes boxes;
    RecordingWindow window{session};
};

// Each kind of save, followed by the change it covers: one undo step puts
// every stave back byte for byte, however many records the save wrote.
TEST_F(UndoRingTest, EveryKindRestoresTheStavesInOneStep)
{
    struct Case {
        const char* what;
        std::function<void()> saveAndChange;
        int records;
    };
    const Case cases[] = {
        {"kind 1, one stave", [this] { UndoSaveStave(score, session, 2, ukStave); Edit(2); }, 1},
        {"kind 5, the stave and the next", [this] { UndoSaveStave(score, session, 2, ukStaveAndNext); Edit(2); Edit(3); }, 2},
        {"kind 5 on the last stave", [this] { UndoSaveStave(score, session, 4, ukStaveAndNext); Edit(4); }, 1},
        {"kind 6, a range", [this] { UndoSaveRange(score, session, 2, ukRange, 3); Edit(2); Edit(3); Edit(4); }, 3},
        {"kind 6 through UndoSaveInsert", [this] { UndoSaveInsert(score, session, 1, 3, ukRange); Edit(1); Edit(3); }, 3},
        {"kind 6 for the system", [this] { UndoSaveSystem(score, session, 2); Edit(1); Edit(2); }, 2},
        {"kind 2, the last stave deleted", [this] { UndoSaveStave(score, session, 4, ukDelete); DeleteStave(4); }, 1},
        {"kind 2, a middle stave deleted",
         [this] {
             UndoSaveStave(score, session, 3, ukStave);
             UndoSaveRange(score, session, 2, ukDelete, 2);
             DeleteStave(2);
             Edit(2);
         },
         2},
        {"kind 3, staves inserted",
         [this] {
             UndoSaveRange(score, session, 2, ukInsert, 2);
             InsertStavesAfter(2, 2);
             for (int n = 5; n <= score.NStaves; ++n)
                 MoveStaveBy(score, n, 300);
             Edit(2);
         },
         2},
        {"kind 4, staves moved down", [this] { UndoSaveStave(score, session, 2, ukMoveBelow); for (int n = 2; n <= 4; ++n) MoveStaveBy(score, n, 250); }, 1},
        {"kind 9, the whole score", [this] { UndoSaveStave(score, session, -1, ukWholeScore9); DeleteStave(1); DeleteStave(1); Edit(1); }, 5},
        {"kind 10, staves added", [this] { UndoSaveRange(score, session, 1, ukWholeScore, 4); InsertStavesAfter(4, 3); Edit(2); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeScore(4);
        ScoreImage before = TakeImage(score);
        c.saveAndChange();
        EXPECT_EQ(UndoCount, c.records);
        Undo(score, session);
        ExpectScore(score, before);
        EXPECT_EQ(UndoCount, 0);
        EXPECT_TRUE(Warnings().empty());
        UndoClose();
    }
}

// A step gives back exactly what it saved and touches nothing else: the
// current stave is not packed after it, where an edit in place left a
// chord's notes out of packing order (the upper note after the lower one).
TEST_F(UndoRingTest, AStaveStepGivesBackTheStaveAsSavedAndLeavesTheCurrentStave)
{
    for (const int edited : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "stave " << edited << " saved and edited, stave 1 current");
        FreshScore();
        MakeScore(2);
        TStave& current = score.Stave(1);
        current.objects[2].x = current.objects[1].x;
        current.objects[2].note.p = std::int8_t(current.objects[1].note.p + 3);
        current.objects[2].y = current.sy - 4 * current.objects[2].note.p;
        const ScoreImage before = TakeImage(score);
        UndoSaveStave(score, session, edited, ukStave);
        Edit(edited);
        Undo(score, session);
        ExpectScore(score, before);
        UndoClose();
    }
}

// Kind 8 repaginates after restoring through the pagination the caller
// supplies, which saves the whole score once more: a second step takes the
// repagination back. The silent rollback supplies none.
TEST_F(UndoRingTest, AllStavesKindLeavesTheRepaginationAsANewEntry)
{
    MakeScore(5);
    ScoreImage before = TakeImage(score);
    UndoSaveRange(score, session, 1, ukAllStaves, score.NStaves);
    EXPECT_EQ(UndoCount, 5);
    for (int n = 1; n <= 5; ++n)
        Edit(n);
    int stave = 0;
    bool restored = false;
    int paginations = 0;
    UndoStep(score, session, stave, restored, true, [&] {
        ++paginations;
        PaginateActive(score, session);
    });
    ExpectScore(score, before);
    EXPECT_EQ(paginations, 1);
    EXPECT_EQ(UndoCount, 6);   // the repagination's whole-score save
    Undo(score, session);
    ExpectScore(score, before);
    EXPECT_EQ(UndoCount, 0);

    UndoSaveRange(score, session, 1, ukAllStaves, score.NStaves);
    for (int n = 1; n <= 5; ++n)
        Edit(n);
    Undo(score, session);
    ExpectScore(score, before);
    EXPECT_EQ(UndoCount, 0);   // nothing repaginated
}

TEST_F(UndoRingTest, StepRestoresPageGeometryCursorAndStaveSizeExactly)
{
    MakeScore(3);
    const TPageRecord page = score.PageLayout;
    session.CurStave = 2;
    session.InsertX = -1234;
    UndoSaveStave(score, session, 3, ukStave);
    score.PageLayout.width = 11;
    score.PageLayout.landscape = 1;
    score.StaveSize = 0.25;
    session.CurStave = 1;
    session.InsertX = 40000;
    Edit(3);

    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, true, {});
    EXPECT_TRUE(restored);
    EXPECT_EQ(stave, 3);
    EXPECT_EQ(score.PageLayout, page);
    EXPECT_EQ(score.StaveSize, 0.3);   // not rounded through single precision
    EXPECT_EQ(session.CurStave, 2);
    EXPECT_EQ(session.InsertX, -1234);
    EXPECT_EQ(window.allocations, 1);   // the usable width changed
}

TEST_F(UndoRingTest, WholeScoreSaveRaisesTheDepthForItsRecords)
{
    UndoDepth = 2;
    MakeScore(5);
    ScoreImage before = TakeImage(score);
    UndoSaveStave(score, session, 1, ukStave);
    UndoSaveRange(score, session, 1, ukWholeScore, score.NStaves);
    EXPECT_EQ(UndoDepth, 7);   // write position 1 + 5 staves + the range record
    for (int n = 1; n <= 5; ++n)
        Edit(n);
    Undo(score, session);
    ExpectScore(score, before);
    EXPECT_TRUE(Warnings().empty());
}

// Four single-stave edits in a ring of three: three come back newest first,
// the oldest slot now holds a newer record and is reported as gone.
TEST_F(UndoRingTest, RingWrapsAroundAndReportsOverwrittenEntries)
{
    UndoDepth = 3;
    MakeScore(4);
    ScoreImage before = TakeImage(score);
    for (int n = 1; n <= 4; ++n) {
        UndoSaveStave(score, session, n, ukStave);
        Edit(n);
    }
    ScoreImage edited = TakeImage(score);
    EXPECT_EQ(UndoCount, 4);
    for (int n = 4; n >= 2; --n) {
        Undo(score, session);
        EXPECT_EQ(std::memcmp(score.Staves[n].get(), before.records[std::size_t(n - 1)].data(), sizeof(TStave)), 0) << n;
    }
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(UndoAvailable());

    int stave = 0;
    bool restored = true;
    UndoStep(score, session, stave, restored, true, {});
    EXPECT_FALSE(restored);
    EXPECT_EQ(std::memcmp(score.Staves[1].get(), edited.records[0].data(), sizeof(TStave)), 0);
    EXPECT_EQ(UndoCount, 0);
    EXPECT_FALSE(UndoAvailable());
    EXPECT_FALSE(window.undoEnabled);
    Undo(score, session);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{kExhausted, kExhausted}));
}

TEST_F(UndoRingTest, WarningsAreForUsersBelowLevelFour)
{
    MakeScore(1);
    boxes.WarnOnceOptions()->UserLevel = 4;
    Undo(score, session);
    EXPECT_TRUE(boxes.messages().empty());
    boxes.WarnOnceOptions()->UserLevel = 3;
    Undo(score, session);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{kExhausted}));
}

TEST_F(UndoRingTest, DepthZeroSwitchesUndoOff)
{
    UndoDepth = 0;
    MakeScore(2);
    EXPECT_EQ(UndoFileName(), "");
    UndoSaveStave(score, session, 1, ukStave);
    UndoSaveRange(score, session, 1, ukWholeScore, 2);
    UndoSaveInsert(score, session, 1, 2, ukRange);
    EXPECT_EQ(UndoCount, 0);
    Undo(score, session);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{kUndoOff}));
}

TEST_F(UndoRingTest, SavesWriteTheirRecordsOnly)
{
    MakeScore(3);
    UndoSaveStave(score, session, 2, ukMarker);
    EXPECT_EQ(UndoCount, 0);
    UndoSaveStave(score, session, 4, ukStave);   // beyond the score
    EXPECT_EQ(UndoCount, 0);
    UndoSaveRange(score, session, 1, ukStave, 3);   // only the record of stave 1
    EXPECT_EQ(UndoCount, 1);
    UndoSaveRange(score, session, 2, ukRange, 5);   // staves 2 and 3 exist
    EXPECT_EQ(UndoCount, 3);
    EXPECT_TRUE(window.undoEnabled);
    EXPECT_FALSE(window.Modified());
    UndoSaveStave(score, session, 1, ukStave, true);
    EXPECT_TRUE(window.Modified());
}

// A range of kind 1 makes each stave a step of its own, first the newest.
TEST_F(UndoRingTest, InsertSaveOfKindOneGivesSeparateSteps)
{
    MakeScore(3);
    ScoreImage before = TakeImage(score);
    UndoSaveInsert(score, session, 1, 3, ukStave);
    for (int n = 1; n <= 3; ++n)
        Edit(n);
    for (int n = 1; n <= 3; ++n) {
        int stave = 0;
        bool restored = false;
        UndoStep(score, session, stave, restored, true, {});
        EXPECT_EQ(stave, n);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(std::memcmp(score.Staves[k].get(), before.records[std::size_t(k - 1)].data(), sizeof(TStave)) == 0,
                      k <= n)
                << "after step " << n << ", stave " << k;
    }
}

// The object in hand stands unfinished in the current stave's last slot:
// an edit made meanwhile (System - Page Break After with an accidental in
// hand, say) saves the stave without it, so that its undo step, taken once
// Esc has dropped what was in hand, never gives it back as a placed object.
TEST_F(UndoRingTest, AnEditWhileAnObjectIsInHandSavesTheStaveWithoutIt)
{
    MakeScore(2);
    session.CurStave = 1;
    const int stored = score.Stave(1).nobj;
    const int pitch = score.Stave(1).objects[1].note.p;
    Append(1, otAccidental, 300);
    session.ObjectPending = true;
    {
        EditTransaction edit(score, session, UndoScope::Staves(1, 2));
        Edit(1);
        edit.Repaint(1);
    }
    ASSERT_EQ(score.Stave(1).nobj, stored + 1) << "the slot stays while the object is in hand";
    // Esc drops the object in hand, then Undo takes the edit back.
    ClearObject(score.Stave(1).objects[score.Stave(1).nobj]);
    --score.Stave(1).nobj;
    session.ObjectPending = false;
    Undo(score, session);
    EXPECT_EQ(score.Stave(1).nobj, stored);
    EXPECT_EQ(score.Stave(1).objects[1].note.p, pitch);
    EXPECT_NE(score.Stave(1).objects[stored].typ, otAccidental);
}

// Packing a stave renumbers the links of the notes that its beams join on
// the stave below: an edit of the one stave (a line drawn before the beam)
// saves the stave below with it, and its undo step gives both back.
TEST_F(UndoRingTest, AnEditOfAStaveSavesTheStavesItsBeamsJoin)
{
    MakeScore(2);
    BeamDownToTheStaveBelow(1);
    const ScoreImage before = TakeImage(score);
    {
        EditTransaction edit(score, session, UndoScope::Stave(1));
        Append(1, otLine, 40);
        edit.Changed(1);
    }
    ASSERT_EQ(score.Stave(2).objects[2].note.b_lf, 2) << "packing followed the beam to the stave below";
    Undo(score, session);
    ExpectScore(score, before);
}

// A step of several staves packs them once all are back: packed while the
// stave above still held the edit (or nothing, in a whole-score step), the
// stave below would lose its note's beam link back up as damaged, and the
// note above would beam on to whatever later took that note's place.
TEST_F(UndoRingTest, AStepOfSeveralStavesKeepsTheBeamsBetweenThem)
{
    struct Case {
        const char* what;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"kind 5, the stave and the next", [this] { UndoSaveStave(score, session, 2, ukStaveAndNext); }},
        {"kind 6, a range", [this] { UndoSaveRange(score, session, 1, ukRange, 3); }},
        {"kind 8, all staves", [this] { UndoSaveRange(score, session, 1, ukAllStaves, score.NStaves); }},
        {"kind 9, the whole score", [this] { UndoSaveStave(score, session, -1, ukWholeScore9); }},
        {"kind 10, the whole score", [this] { UndoSaveRange(score, session, 1, ukWholeScore, score.NStaves); }},
    };
    for (const Case& c : cases) {
        for (int current : {2, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", the caret on stave " + std::to_string(current));
            FreshScore();
            MakeScore(3);
            BeamDownToTheStaveBelow(2);
            session.CurStave = std::uint16_t(current);
            const ScoreImage before = TakeImage(score);
            c.save();
            ClearBeamOn(score.Stave(2).objects[1].note);
            ClearBeamBack(score.Stave(3).objects[2].note);
            Undo(score, session);
            ExpectScore(score, before);
            UndoClose();
        }
    }
}

TEST_F(UndoRingTest, DiscardDropsTheNewestRecords)
{
    MakeScore(3);
    ScoreImage before = TakeImage(score);
    UndoSaveStave(score, session, 1, ukStave);
    Edit(1);
    UndoSaveRange(score, session, 2, ukRange, 2);
    UndoDiscard(2);
    EXPECT_EQ(UndoCount, 1);
    UndoSaveStave(score, session, 3, ukStave);   // takes the discarded slots' place
    Edit(3);
    Undo(score, session);
    Undo(score, session);
    ExpectScore(score, before);
    UndoDiscard(5);   // more than there are
    EXPECT_EQ(UndoCount, 0);
    EXPECT_EQ(UndoWritePos, 0);
}

TEST_F(UndoRingTest, RingFileIsPrivateAndRemovedOnClose)
{
    MakeScore(2);
    const std::string name = UndoFileName();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(std::filesystem::path(name).parent_path(), std::filesystem::path(std::getenv("SCORVANE_DATA_DIR")));
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    UndoSaveStave(score, session, 1, ukStave);
    UndoSaveStave(score, session, 2, ukStave);
    EXPECT_EQ(std::filesystem::file_size(name), 2 * UndoRecordSize);

    UndoOpen();   // a fresh ring: the old file goes
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_NE(UndoFileName(), name);
    EXPECT_EQ(UndoCount, 0);
    const std::string second = UndoFileName();
    UndoClose();
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(UndoFileName(), "");
    Undo(score, session);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{kExhausted}));
}

// A child program that opens a ring of its own and says its name; with
// `killed` it is then killed at once, else it runs until told to end.
struct RingChild {
    pid_t pid = -1;
    std::string ring;
    int go = -1;   // written to: the child ends

    static RingChild Start(bool killed)
    {
        int named[2];
        int told[2];
        if (::pipe(named) != 0 || ::pipe(told) != 0)
            std::abort();
        RingChild child;
        child.pid = ::fork();
        if (child.pid == 0) {
            ::close(named[0]);
            ::close(told[1]);
            UndoOpen();
            const std::string name = UndoFileName() + "\n";
            if (::write(named[1], name.data(), name.size()) != ssize_t(name.size()))
                ::_exit(2);
            if (killed)
                ::raise(SIGKILL);
            char c;
            while (::read(told[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);   // the ring is left, as a crash would leave it
        }
        ::close(named[1]);
        ::close(told[0]);
        char c;
        while (::read(named[0], &c, 1) == 1 && c != '\n')
            child.ring += c;
        ::close(named[0]);
        child.go = told[1];
        if (killed)
            child.End();
        return child;
    }
    void End()
    {
        ::close(go);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
};

// A killed run leaves its ring file behind; the next start removes it, and
// the rings of programs still running (this one's own among them) stay.
TEST_F(UndoRingTest, RingsLeftByProgramsThatAreGoneAreRemovedAtStart)
{
    namespace fs = std::filesystem;
    UndoClose();
    const fs::path folder = std::getenv("SCORVANE_DATA_DIR");
    RingChild killed = RingChild::Start(true);
    RingChild running = RingChild::Start(false);
    MakeScore(2);
    const std::string own = UndoFileName();
    // One of an older version, which held no lock; a link of a ring's name
    // and a file of another name, which are not rings.
    const fs::path older = folder / "SCVundo-0lder0";
    const fs::path link = folder / "SCVundo-link00";
    const fs::path other = folder / "SCVother-file0";
    std::ofstream(older) << "ring";
    std::ofstream(other) << "other";
    fs::create_symlink(other, link);
    for (const std::string& ring : {killed.ring, running.ring, own})
        ASSERT_TRUE(fs::exists(ring)) << ring;
    EXPECT_EQ(fs::path(killed.ring).parent_path(), folder);

    EXPECT_EQ(RemoveAbandonedUndoFiles(), 2);
    EXPECT_FALSE(fs::exists(killed.ring));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(running.ring));
    EXPECT_TRUE(fs::exists(own));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(other));

    // Once the other program has gone, its ring goes at the next start.
    running.End();
    EXPECT_EQ(RemoveAbandonedUndoFiles(), 1);
    EXPECT_FALSE(fs::exists(running.ring));
    EXPECT_TRUE(fs::exists(own));
    UndoSaveStave(score, session, 1, ukStave);
    EXPECT_EQ(UndoCount, 1);
    fs::remove(link);
    fs::remove(other);
}

// A step that cannot read one of its records restores nothing at all and
// leaves the ring as it was.
TEST_F(UndoRingTest, FailedReadRestoresNothing)
{
    struct Case {
        const char* what;
        std::function<void(int fd)> damage;
    };
    const Case cases[] = {
        {"an older record of the step has a bad kind",
         [](int fd) {
             std::uint8_t bad = 0;
             ASSERT_EQ(::pwrite(fd, &bad, 1, offsetof(TUndoHeader, kind)), 1);
         }},
        {"the newest record is cut short",
         [](int fd) { ASSERT_EQ(::ftruncate(fd, off_t(UndoRecordSize * 2 + 100)), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeScore(3);
        UndoSaveRange(score, session, 1, ukRange, 3);
        for (int n = 1; n <= 3; ++n)
            Edit(n);
        const TPageRecord page = score.PageLayout;
        ScoreImage edited = TakeImage(score);
        int fd = ::open(UndoFileName().c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        c.damage(fd);
        ::close(fd);
        session.CurStave = 3;
        EXPECT_THROW(Undo(score, session), std::system_error);
        ExpectScore(score, edited);
        EXPECT_EQ(session.CurStave, 3);
        EXPECT_EQ(score.PageLayout, page);
        EXPECT_EQ(UndoCount, 3);
        EXPECT_EQ(UndoWritePos, 3);
        EXPECT_FALSE(window.undoReplay);
        UndoClose();
    }
}

// A save whose write fails is dropped whole; the ring goes on working.
TEST_F(UndoRingTest, FailedWriteLeavesTheRingAsItWas)
{
    MakeScore(3);
    ScoreImage before = TakeImage(score);
    UndoSaveStave(score, session, 1, ukStave);
    Edit(1);

    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = rlim_t(UndoRecordSize * 2 + 10);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(UndoSaveRange(score, session, 1, ukRange, 3), std::system_error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(UndoCount, 1);
    EXPECT_EQ(UndoWritePos, 1);
    EXPECT_TRUE(window.undoEnabled);
    UndoSaveStave(score, session, 2, ukStave);
    Edit(2);
    Undo(score, session);
    Undo(score, session);
    ExpectScore(score, before);
}

// A disk that fills up under the ring: the edit goes on without its record,
// undo is switched off for the rest of the run and the ring file goes; the
// user is told once, with the reason.
TEST_F(UndoRingTest, AFullDiskSwitchesUndoOffOnceAndEditsGoOn)
{
    MakeScore(3);
    UndoSaveStave(score, session, 1, ukStave);
    Edit(1);
    const std::string ring = UndoFileName();
    ASSERT_EQ(FillDiskUnder(ring), 1);

    const int pitch = score.Stave(2).objects[1].note.p;
    EXPECT_NO_THROW({
        EditTransaction edit(score, session, UndoScope::Staves(1, 3));
        Edit(2);
        edit.Changed(2);
    });
    EXPECT_EQ(score.Stave(2).objects[1].note.p, pitch + 7);
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(UndoDepth, 0);
    EXPECT_EQ(UndoCount, 0);
    EXPECT_FALSE(window.undoEnabled);
    EXPECT_EQ(UndoFileName(), "");
    EXPECT_FALSE(fs::exists(ring));
    const std::vector<std::string> told = boxes.texts(MessageKind::Warning);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Cannot write the undo file: No space left on device.", 0), 0u) << told[0];

    // Later edits, and a score opened later, go without a ring and without
    // a word.
    EXPECT_NO_THROW(UndoSaveRange(score, session, 1, ukRange, 3));
    UndoOpen();
    EXPECT_EQ(UndoFileName(), "");
    EXPECT_NO_THROW(UndoSaveStave(score, session, 3, ukStave));
    EXPECT_EQ(boxes.texts(MessageKind::Warning).size(), 1u);
}

TEST(UndoDepthSetting, TheRingTakesTheOptionsUndoSetting)
{
    for (auto [setting, depth] : {std::pair{INT32_MAX, INT32_MAX}, {25, 25}, {-3, 0}}) {
        FrameSettings settings;
        settings.UndoDepthSetting = setting;
        LoadUndoDepth(settings);
        EXPECT_EQ(UndoDepth, depth) << setting;
    }
    UndoDepth = INT32_MAX;
}

} // namespace
