#include "layout/reflow.h"

#include "layout/windowed_notes_fixture.h"
#include "layout/x_to_time.h"
#include "model/groups.h"
#include "model/musical_state.h"
#include "model/part_links.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/services.h"
#include "model/stave_bytes.h"
#include "model/systems.h"
#include "model/text_objects.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

class NoUpbeats : public XToTimeQuery {
public:
    double UpbeatTimeAfter(Score&, const EditSession&, int, int, int, bool) const override { return 0; }
};

// Answers the reflow's questions from a script and records what it was
// told. A question with no answer queued is answered Yes; the choice row
// comes from `row` (0: Abort), or from `pick` when it is set.
class ScriptedQuestions : public ReflowQuestions {
public:
    void Refuse(const std::string& text) override { refusals.push_back(text); }
    bool Ask(ReflowQuestion question, const std::string& text) override
    {
        asked.push_back(question);
        askedTexts.push_back(text);
        if (std::find(declined.begin(), declined.end(), question) != declined.end())
            return false;
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    int ChooseRow(const ReflowChoiceRequest& request) override
    {
        ++choices;
        lastRequest = request;
        return pick ? pick(request) : row;
    }
    void Inform(const std::string& text) override { informed.push_back(text); }
    std::vector<int> ChooseTitlesToFix(const std::vector<std::string>& lines) override
    {
        titleLines = lines;
        return titlesToMark;
    }

    std::deque<bool> answers;
    std::vector<ReflowQuestion> declined;   // always answered No
    int row = 1;
    std::function<int(const ReflowChoiceRequest&)> pick;
    std::vector<int> titlesToMark;

    std::vector<std::string> refusals;
    std::vector<ReflowQuestion> asked;
    std::vector<std::string> askedTexts;
    std::vector<std::string> informed;
    std::vector<std::string> titleLines;
    ReflowChoiceRequest lastRequest;
    int choices = 0;
};

// What a part holds, read in score order over every system: each note as
// (pitch, duration, rest), whether it is tied on to the next note of its
// part, and the beams as pairs of note numbers.
struct PartMusic {
    std::vector<std::tuple<int, int, bool>> notes;
    std::vector<bool> tiedOn;
    std::vector<std::pair<int, int>> beams;
    bool operator==(const PartMusic&) const = default;
};

std::vector<PartMusic> ReadParts(const Score& score)
{
    const int perSystem = GetStaveGroup(score, 1).last;
    std::vector<PartMusic> parts{std::size_t(perSystem)};
    for (int t = 0; t < perSystem; ++t) {
        PartMusic& part = parts[std::size_t(t)];
        for (int s = t + 1; s <= score.NStaves; s += perSystem) {
            const TStave& st = score.Stave(s);
            std::vector<int> number(ObjectSlots, -1);
            for (int i = 1; i <= st.nobj; ++i)
                if (st.objects[i].typ == otNote) {
                    number[i] = int(part.notes.size());
                    const TNoteData& n = st.objects[i].note;
                    part.notes.emplace_back(n.p, n.d, n.rest != 0);
                    part.tiedOn.push_back(false);
                }
            for (int i = 1; i <= st.nobj; ++i) {
                if (number[i] < 0)
                    continue;
                const TNoteData& n = st.objects[i].note;
                if (n.t_rt == CrossSystemTie)
                    part.tiedOn[std::size_t(number[i])] = true;
                else if (n.t_rt != 0) {
                    // A tie within the stave reaches the very next note of
                    // the part, which ties back.
                    EXPECT_EQ(number[n.t_rt], number[i] + 1) << "stave " << s << " note " << i;
                    EXPECT_EQ(st.objects[n.t_rt].note.t_lf, i);
                    part.tiedOn[std::size_t(number[i])] = true;
                }
                if (n.b_rt != 0 && !n.boup && !n.bodn) {
                    part.beams.emplace_back(number[i], number[n.b_rt]);
                    EXPECT_EQ(st.objects[n.b_rt].note.b_lf, i);
                }
            }
        }
    }
    return parts;
}

int CountSystems(const Score& score)
{
    int count = 0;
    for (int s = 1; s <= score.NStaves; s = GetStaveGroup(score, s).last + 1)
        ++count;
    return count;
}

int CountType(const Score& score, int type)
{
    int count = 0;
    for (int s = 1; s <= score.NStaves; ++s)
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            count += score.Stave(s).objects[i].typ == type;
    return count;
}

class Reflow : public WindowedNotesTest {
protected:
    void SetUp() override
    {
        WindowedNotesTest::SetUp();
        UndoOpen();
    }

    // systems of two staves ("Upper", "Lower") from 20 to 600, each system
    // 300 pixels below the one before; `bars` bars in each system, with
    // eight quavers a bar on the upper stave (the first two beamed) and
    // four crotchets on the lower, a treble and a bass clef at the start and a
    // time signature in the first system. The last note of every bar of
    // the upper stave is tied to the first of the next bar, across the
    // system break too.
    void MakeScore(int systems, int bars)
    {
        MakeSystemStaves(std::vector<int>(std::size_t(systems), 2), 20, 600);
        int n = 1;
        for (int sys = 0; sys < systems; ++sys) {
            for (int k = 0; k < 2; ++k, ++n) {
                score.Stave(n).sy = 300 * sys + 100 * k + 60;
                Name(n, k == 0 ? "Upper" : "Lower");
                AddClef(n, 40, k == 0 ? ckTreble : ckBass);
                if (sys == 0)
                    AddTime(n, 70, 4, 4);
            }
            const int top = n - 2;
            const int width = (600 - 110) / bars;
            for (int b = 0; b < bars; ++b) {
                const int x0 = 110 + width * b;
                int first = 0, previous = 0;
                for (int k = 0; k < 8; ++k) {
                    const int x = x0 + 12 + (width - 20) * k / 8;
                    const int i = AddNote(top, x, (sys * 7 + b * 3 + k) % 9 - 4, durQuaver);
                    if (k % 2 == 0)
                        AddNote(top + 1, x, -((b + k) % 5), durCrotchet, stemDown);
                    if (k == 0)
                        first = i;
                    if (k == 1)
                        Beam(top, first, i);
                    previous = i;
                }
                // The bar's last note is tied on (TiePartsUpper).
                score.Stave(top).objects[previous].note.p = 4;
                AddBar(top, x0 + width);
            }
            for (int k = 0; k < 2; ++k)
                StaveRefresh(score, session, top + k);
        }
        TiePartsUpper();
        // As a loaded score stands: systems listed, parts linked.
        BuildSystemList(score);
        LinkPartStaves(score);
    }

    // Sparse music that a close density packs tightly: systems of two
    // staves from 20 to 840, three bars of two crotchets each, 220 pixels
    // wide; a treble and a bass clef, the key signature `key` (none when
    // out of -7..7) after them, and 2/4 in the first system (and 3/4 in
    // system `threeFour`, counted from 0).
    void MakeSparseScore(int systems, int key, int threeFour = -1)
    {
        MakeSystemStaves(std::vector<int>(std::size_t(systems), 2), 20, 840);
        for (int n = 1; n <= score.NStaves; ++n) {
            const int sys = (n - 1) / 2;
            score.Stave(n).sy = 230 * sys + 90 * ((n - 1) % 2) + 90;
            Name(n, n % 2 ? "Upper" : "Lower");
            AddClef(n, 26, n % 2 ? ckTreble : ckBass);
            if (key >= -7 && key <= 7)
                AddKey(n, 40, key);
            if (sys == 0)
                AddTime(n, 60, 2, 4);
            if (sys == threeFour)
                AddTime(n, 60, 3, 4);
            for (int b = 0; b < 3; ++b) {
                AddNote(n, 104 + 220 * b, (sys + b) % 5 - 4, durCrotchet);
                AddNote(n, 184 + 220 * b, (sys + b) % 5 - 3, durCrotchet);
                if (n % 2)
                    AddBar(n, 274 + 220 * b);
            }
            StaveRefresh(score, session, n);
        }
        BuildSystemList(score);
        LinkPartStaves(score);
    }

    // Every upper stave: the first note of every bar but the score's first
    // is given pitch 4 and tied back to the previous note.
    void TiePartsUpper()
    {
        const int perSystem = 2;
        int previousStave = 0, previousNote = 0;
        for (int s = 1; s <= score.NStaves; s += perSystem) {
            TStave& st = score.Stave(s);
            bool afterBar = false;
            for (int i = 1; i <= st.nobj; ++i) {
                TScoreObject& o = st.objects[i];
                if (o.typ == otBarline)
                    afterBar = true;
                if (o.typ != otNote)
                    continue;
                if ((afterBar || (i == FirstNote(st) && previousStave != 0)) && previousNote != 0) {
                    o.note.p = 4;
                    if (previousStave == s) {
                        o.note.t_lf = std::uint8_t(previousNote);
                        st.objects[previousNote].note.t_rt = std::uint8_t(i);
                    } else {
                        o.note.t_lf = CrossSystemTie;
                        score.Stave(previousStave).objects[previousNote].note.t_rt = CrossSystemTie;
                    }
                }
                afterBar = false;
                previousStave = s;
                previousNote = i;
            }
        }
    }
    int FirstNote(const TStave& st)
    {
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote)
                return i;
        return 0;
    }

    int Run(ScriptedQuestions& questions, int width = 600)
    {
        ReflowRequest request;
        request.first = 1;
        request.last = score.NStaves;
        request.oldStaveSize = request.newStaveSize = score.StaveSize;
        request.targetWidth = width;
        RecordingMessageBoxes boxes;
        return ReflowScore(score, session, request, questions, NoUpbeats());
    }

    // The rows the reflow offers the score as it stands, which Abort leaves
    // as it was.
    ReflowChoiceRequest OfferedRows(int width = 600)
    {
        ScriptedQuestions probe;
        probe.row = 0;
        EXPECT_EQ(Run(probe, width), -1);
        return probe.lastRequest;
    }

    // Staves and count as they stand.
    struct Image {
        int count;
        std::vector<std::vector<std::uint8_t>> bytes;
        bool operator==(const Image&) const = default;
    };
    Image Take() { return {score.NStaves, StaveBytes(score)}; }
};

TEST_F(Reflow, EveryDensityKeepsTheNotesTheirOrderTiesAndBeams)
{
    MakeScore(3, 3);
    const std::vector<PartMusic> before = ReadParts(score);
    ASSERT_EQ(before[0].notes.size(), 72u);

    // Each row in turn, on a fresh copy of the score.
    const std::vector<double> ratios = OfferedRows().ratios;
    ASSERT_GE(ratios.size(), 3u);
    for (std::size_t row = 1; row <= ratios.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        TearDown();
        SetUp();
        MakeScore(3, 3);
        ScriptedQuestions questions;
        questions.row = int(row);
        ASSERT_EQ(Run(questions), int(row));
        EXPECT_TRUE(questions.refusals.empty());
        EXPECT_EQ(CountSystems(score) * 2, score.NStaves);
        EXPECT_EQ(ReadParts(score), before);
        EXPECT_EQ(CountType(score, otBarline), 9) << "every bar keeps its bar line, no marker is left";
        for (int s = 1; s <= score.NStaves; ++s)
            EXPECT_LE(score.Stave(s).nobj, AddLimit);
    }
}

// Every stave of every new system opens with its clef, then its key and
// time signatures, and only then the music, at every density; with and
// without a key signature written in the score (a score without one gets
// an empty one before the bars move).
TEST_F(Reflow, EverySystemOpensWithClefKeyAndTimeBeforeTheMusic)
{
    struct Case {
        const char* name;
        int key;
    };
    const Case cases[] = {{"no key signature", 99}, {"two sharps", 2}, {"three flats", -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSparseScore(5, c.key);
        const std::size_t rows = OfferedRows(840).ratios.size();
        for (std::size_t row = 1; row <= rows; ++row) {
            SCOPED_TRACE(std::string(c.name) + ", row " + std::to_string(row));
            TearDown();
            SetUp();
            MakeSparseScore(5, c.key);
            ScriptedQuestions questions;
            questions.row = int(row);
            ASSERT_EQ(Run(questions, 840), int(row));
            for (int s = 1; s <= score.NStaves; ++s) {
                SCOPED_TRACE("stave " + std::to_string(s));
                // x of the first clef, key and time signature and of the
                // first note; each signature before any note.
                int clef = 0, keysig = 0, time = 0, note = 0;
                const TStave& st = score.Stave(s);
                for (int i = 1; i <= st.nobj && !note; ++i) {
                    const TScoreObject& o = st.objects[i];
                    int* slot = o.typ == otClef ? &clef : o.typ == otKeysig ? &keysig
                                : o.typ == otTimesig ? &time : o.typ == otNote ? &note : nullptr;
                    if (slot && !*slot)
                        *slot = o.x;
                }
                ASSERT_GT(clef, 0);
                ASSERT_GT(note, 0);
                EXPECT_GT(keysig, clef);
                if (s <= 2) {
                    EXPECT_GT(time, keysig) << "the first system states the time";
                    EXPECT_GT(note, time);
                } else {
                    EXPECT_EQ(time, 0) << "later systems state no time";
                    EXPECT_GT(note, keysig);
                }
                int after = 0;
                for (int i = 1; i <= st.nobj; ++i)
                    if ((st.objects[i].typ == otTimesig || st.objects[i].typ == otClef) && st.objects[i].x > note)
                        ++after;
                EXPECT_EQ(after, 0) << "no clef or time signature follows the music: none changes";
            }
        }
        TearDown();
        SetUp();
    }
}

// A time change at an old system break is announced by a courtesy sign
// after the last bar line of the system before. Once the reflow puts both
// systems' bars on one line, the courtesy sign and the new system's own
// signature met side by side; the change is now written once, at every
// density.
TEST_F(Reflow, ATimeChangeAtAnOldBreakIsWrittenOnce)
{
    MakeSparseScore(5, 2, 2);
    const std::size_t rows = OfferedRows().ratios.size();
    ASSERT_GE(rows, 1u);
    for (std::size_t row = 1; row <= rows; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        TearDown();
        SetUp();
        MakeSparseScore(5, 2, 2);
        ScriptedQuestions questions;
        questions.row = int(row);
        ASSERT_EQ(Run(questions), int(row));
        for (int part = 1; part <= 2; ++part) {
            SCOPED_TRACE("part " + std::to_string(part));
            // Time signatures of the part line by line, and whether music
            // came between each and the one before on its line (a courtesy
            // sign at a line's end rightly repeats the next line's).
            int threeFour = 0, repeats = 0;
            for (int s = part; s <= score.NStaves; s += 2) {
                const TStave& st = score.Stave(s);
                std::uint32_t previous = 0;
                for (int i = 1; i <= st.nobj; ++i) {
                    const TScoreObject& o = st.objects[i];
                    if (o.typ == otNote) {
                        previous = 0;
                    } else if (o.typ == otTimesig) {
                        const std::uint32_t time = PackTimeSig(o.timesig);
                        threeFour += o.timesig.top == 3;
                        repeats += time == previous;
                        previous = time;
                    }
                }
            }
            EXPECT_EQ(repeats, 0) << "no time signature repeats the one just before it";
            EXPECT_GE(threeFour, 1) << "the change to 3/4 is kept";
        }
    }
}

TEST_F(Reflow, TheRowsCountSystemsAndMarkTheCurrentLayout)
{
    MakeScore(3, 3);
    ScriptedQuestions questions;
    questions.row = 0;
    EXPECT_EQ(Run(questions), -1);
    const ReflowChoiceRequest& request = questions.lastRequest;
    EXPECT_EQ(request.info, "Currently there are 3 systems");
    ASSERT_FALSE(request.rows.empty());
    ASSERT_EQ(request.rows.size(), request.ratios.size());
    EXPECT_LE(request.rows.size(), 16u);
    int marked = 0;
    for (std::size_t r = 0; r < request.rows.size(); ++r) {
        const bool current = request.rows[r].find(" [*]") != std::string::npos;
        marked += current;
        if (current) {
            EXPECT_EQ(request.selected, int(r));
        }
        EXPECT_GE(request.ratios[r], 0.299);
        EXPECT_LE(request.ratios[r], 0.761);
        if (r > 0) {
            EXPECT_GT(request.ratios[r], request.ratios[r - 1]);
        }
    }
    EXPECT_LE(marked, 1);
    EXPECT_NE(request.rows.front().find("% ("), std::string::npos);
}

TEST_F(Reflow, AbandoningLeavesTheScoreByteForByte)
{
    struct Case {
        const char* what;
        int row;                   // 0 aborts; -1 picks the current layout
        std::deque<bool> answers;
    };
    const Case cases[] = {
        {"Abort in the dialog", 0, {}},
        {"No to the same number of systems", -1, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakeScore(3, 3);
        const Image before = Take();
        const int undoCount = UndoCount;
        ScriptedQuestions questions;
        questions.answers = c.answers;
        if (c.row >= 0)
            questions.row = c.row;
        else
            questions.pick = [](const ReflowChoiceRequest& r) { return r.selected + 1; };
        EXPECT_EQ(Run(questions), -1);
        EXPECT_EQ(Take(), before);
        EXPECT_EQ(UndoCount, undoCount) << "no undo step is left behind";
    }
}

// The object in hand is dropped as the reflow begins, as the score window
// drops it (its reserved slot goes): abandoned, the reflow gives back the
// score without the slot, not the slot without its object.
TEST_F(Reflow, AbandonedWithAnObjectInHandGivesBackNoReservedSlot)
{
    struct DroppingWindow : RepaintRecorder {
        using RepaintRecorder::RepaintRecorder;
        void DropObjectInHand() override
        {
            TStave& stave = score->Stave(session->CurStave);
            ClearObject(stave.objects[stave.nobj]);
            --stave.nobj;
            session->ObjectPending = false;
        }
        Score* score = nullptr;
        EditSession* session = nullptr;
    };
    MakeScore(3, 3);
    const Image before = Take();
    DroppingWindow window{session};
    window.score = &score;
    window.session = &session;
    window.SetPageImageSize(800, 1100);
    session.CurStave = 1;
    TScoreObject& slot = *AppendObject(score.Stave(1));
    slot.typ = otBarline;
    slot.x = 300;
    session.ObjectPending = true;
    ScriptedQuestions questions;
    questions.row = 0;
    EXPECT_EQ(Run(questions), -1);
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(Take(), before);
}

TEST_F(Reflow, OneUndoStepRestoresTheScoreByteForByte)
{
    // More systems than before (the first row) and fewer (the last).
    for (bool last : {false, true}) {
        SCOPED_TRACE(last ? "fewer systems" : "more systems");
        TearDown();
        SetUp();
        MakeScore(3, 3);
        const Image before = Take();
        ScriptedQuestions questions;
        questions.pick = [last](const ReflowChoiceRequest& r) { return last ? int(r.rows.size()) : 1; };
        ASSERT_GT(Run(questions), 0);
        EXPECT_EQ(CountSystems(score) > 3, !last);
        ASSERT_NE(Take(), before);
        int stave = 0;
        bool restored = false;
        UndoStep(score, session, stave, restored, false, {});
        EXPECT_TRUE(restored);
        EXPECT_EQ(Take(), before);
    }
}

TEST_F(Reflow, RefusalsChangeNothing)
{
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::deque<bool> answers;
        const char* said;
    };
    const Case cases[] = {
        {"a system without bar lines",
         [this] {
             TStave& st = score.Stave(3);
             for (int i = 1; i <= st.nobj; ++i)
                 if (st.objects[i].typ == otBarline)
                     st.objects[i].typ = otNothing;
             StaveRefresh(score, session, 3);
         },
         {}, "There is at least one stave with no barlines on it."},
        {"systems of different sizes", [this] { score.Stave(4).join = 1; }, {},
         "I cannot reflow in this case. All the systems must contain the same number of staves."},
        {"No to different stave names", [this] { score.Stave(3).sname = "Flute"; }, {false},
         "While all systems are the same size, some of the staves within them have different stave names."},
        {"No to objects on the wrong stave",
         [this] {
             TScoreObject& text = Append(1, otPageText, 300);
             text.y = score.Stave(2).sy + 10;
             text.piece.text = "dolce";
             StaveRefresh(score, session, 1);
         },
         {false}, "There are objects which appear to be attached to the wrong stave."},
        {"a note off the right end of its stave",
         [this] { Append(3, otNote, 640).y = score.Stave(3).sy; },   // packing would drop it
         {}, "There is an illegal note off the right of stave 3. You will need to fix this to proceed."},
        {"No to ragged left edges", [this] { score.Stave(5).minx = -35; score.Stave(6).minx = -35; }, {false},
         "The left edges of the work are rather ragged (not at the same position)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakeScore(3, 3);
        c.spoil();
        const Image before = Take();
        const int undoCount = UndoCount;
        ScriptedQuestions questions;
        questions.answers = c.answers;
        EXPECT_EQ(Run(questions), -1);
        EXPECT_EQ(questions.choices, 0);
        std::vector<std::string> said = questions.refusals;
        said.insert(said.end(), questions.askedTexts.begin(), questions.askedTexts.end());
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind(c.said, 0), 0u) << said[0];
        EXPECT_EQ(Take(), before);
        EXPECT_EQ(UndoCount, undoCount);
    }
}

// No to fixing the signature changes between systems stops the reflow, and
// says so: a No there reads as "go on without them".
TEST_F(Reflow, DecliningToFixTheSignatureChangesSaysItStopped)
{
    MakeSparseScore(3, 99, 1);   // 3/4 from the second system, unannounced
    const Image before = Take();
    const int undoCount = UndoCount;
    ScriptedQuestions questions;
    questions.declined = {ReflowQuestion::SystemChanges};
    EXPECT_EQ(Run(questions, 840), -1);
    EXPECT_EQ(questions.asked, std::vector<ReflowQuestion>{ReflowQuestion::SystemChanges});
    EXPECT_EQ(questions.choices, 0);
    ASSERT_EQ(questions.informed.size(), 1u);
    EXPECT_EQ(questions.informed[0].rfind("The music has not been reflowed, and nothing has been changed.", 0), 0u)
        << questions.informed[0];
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(UndoCount, undoCount);
}

TEST_F(Reflow, ABarTooWideForAnySystemLeavesTheScoreAndSaysWhy)
{
    MakeScore(2, 3);
    const Image before = Take();
    ScriptedQuestions questions;
    // A page much narrower than one bar at any density: refused before
    // any choice is offered.
    EXPECT_EQ(Run(questions, 150), -1);
    EXPECT_EQ(questions.choices, 0);
    ASSERT_EQ(questions.refusals.size(), 1u);
    EXPECT_NE(questions.refusals[0].find("more than a system holds"), std::string::npos) << questions.refusals[0];
    EXPECT_EQ(Take(), before);
}

TEST_F(Reflow, BarsCarryTheirSlotsFromTheFullestStave)
{
    MakeScore(1, 2);
    // The lower stave's first bar gets many more objects than the upper.
    for (int k = 0; k < 30; ++k)
        AddNote(2, 120 + k * 3, 0, durSemiquaver, stemDown);
    StaveRefresh(score, session, 2);
    TBarInfoArray bars;
    ASSERT_EQ(BuildSystemBarInfo(score, session.Window().PageImageWidth(), 1, bars, false), 2);
    EXPECT_GE(bars[0].slotCount, 34);
    EXPECT_GE(bars[1].slotCount, 4);
    EXPECT_LT(bars[1].slotCount, 10);
    EXPECT_LT(bars[0].startX, bars[0].barlineX);
    EXPECT_EQ(bars[1].startX, bars[0].barlineX + 1);
    EXPECT_GT(bars[0].minWidth, 0);
}

TEST_F(Reflow, MusicAfterASystemsLastBarLineTravelsToo)
{
    MakeScore(3, 3);
    // The middle system ends without a bar line after its last bar.
    TStave& top = score.Stave(3);
    for (int i = top.nobj; i >= 1; --i)
        if (top.objects[i].typ == otBarline) {
            top.objects[i].typ = otNothing;
            break;
        }
    StaveRefresh(score, session, 3);
    const std::vector<PartMusic> before = ReadParts(score);
    for (int row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        TearDown();
        SetUp();
        MakeScore(3, 3);
        TStave& again = score.Stave(3);
        for (int i = again.nobj; i >= 1; --i)
            if (again.objects[i].typ == otBarline) {
                again.objects[i].typ = otNothing;
                break;
            }
        StaveRefresh(score, session, 3);
        ScriptedQuestions questions;
        questions.row = row;
        ASSERT_EQ(Run(questions), row);
        EXPECT_EQ(ReadParts(score), before);
        EXPECT_EQ(CountType(score, otBarline), 8);
    }
}

// A hairpin and a line across the first bar line are cut there for the
// move and are one again when both bars land in one system; a slur across
// it stays cut in two at the bar line, each piece a curve of its own.
TEST_F(Reflow, SpannersAreCutAtBarLinesAndJoinedAgain)
{
    MakeScore(3, 3);
    TScoreObject& hairpin = Append(1, otHairpin, 200);
    hairpin.y = score.Stave(1).sy + 40;
    hairpin.hairpin.hwid = 150;
    hairpin.hairpin.high = 8;
    hairpin.hairpin.deep = 1;
    TScoreObject& line = Append(1, otLine, 190);
    line.y = score.Stave(1).sy - 50;
    line.line.relx = 170;
    line.line.rely = 0;
    line.line.ldep = 1;
    const int firstPoint = score.Stave(1).nobj + 1;
    for (int k = 0; k < 3; ++k) {
        TScoreObject& point = Append(1, otCurve, 180 + 60 * k);
        point.y = score.Stave(1).sy - 30 - (k == 1 ? 12 : 0);
        point.curve.cdep = 1;
        point.curve.c_lf = std::uint8_t(k == 0 ? 0 : firstPoint + k - 1);
        point.curve.c_rt = std::uint8_t(k == 2 ? 0 : firstPoint + k + 1);
    }
    StaveRefresh(score, session, 1);
    ScriptedQuestions questions;
    // The closest spacing: the first system keeps its three bars.
    questions.pick = [](const ReflowChoiceRequest& r) { return int(r.rows.size()); };
    ASSERT_GT(Run(questions), 0);
    ASSERT_EQ(GetStaveGroup(score, 1).last, 2);
    EXPECT_EQ(CountType(score, otHairpin), 1);
    EXPECT_EQ(CountType(score, otLine), 1);
    const TStave& top = score.Stave(1);
    int heads = 0, points = 0;
    for (int i = 1; i <= top.nobj; ++i) {
        const TScoreObject& o = top.objects[i];
        if (o.typ == otHairpin) {
            EXPECT_GE(o.hairpin.hwid, 140);
        }
        if (o.typ == otLine) {
            EXPECT_GE(o.line.relx, 160);
        }
        if (o.typ == otCurve) {
            ++points;
            heads += o.curve.c_lf == 0;
        }
    }
    EXPECT_EQ(heads, 2) << "the slur is cut at the bar line";
    EXPECT_GE(points, 5);
}

TEST_F(Reflow, RaggedLeftEndsAreLinedUpAfterTheFirstSystem)
{
    MakeScore(3, 3);
    score.Stave(5).minx = score.Stave(6).minx = -35;
    ScriptedQuestions questions;
    questions.pick = [](const ReflowChoiceRequest& r) { return int(r.rows.size()); };
    ASSERT_GT(Run(questions), 0);
    EXPECT_EQ(questions.asked.front(), ReflowQuestion::RaggedLeftEdges);
    EXPECT_EQ(questions.informed,
              std::vector<std::string>{"Left ends of all staves have been set to the leftmost (except system 1)"});
    EXPECT_EQ(Val(score.Stave(1).minx), 20);
    for (int s = GetStaveGroup(score, 1).last + 1; s <= score.NStaves; ++s)
        EXPECT_EQ(Val(score.Stave(s).minx), -35) << s;
}

TEST_F(Reflow, TitlesMarkedImmobileStayOnTheFirstStave)
{
    MakeScore(3, 3);
    TScoreObject& title = Append(1, otPageText, 250);
    title.y = -40;
    title.role = 2;
    title.piece.text = "Sonata";
    StaveRefresh(score, session, 1);
    ScriptedQuestions questions;
    questions.titlesToMark = {0};
    questions.pick = [](const ReflowChoiceRequest& r) { return int(r.rows.size()); };
    ASSERT_GT(Run(questions), 0);
    EXPECT_EQ(questions.titleLines, std::vector<std::string>{"Sonata"});
    int found = 0;
    for (int s = 1; s <= score.NStaves; ++s)
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            if (o.typ == otPageText && o.piece.text.view() == "Sonata") {
                ++found;
                EXPECT_EQ(s, 1);
                EXPECT_EQ(o.x, 250);
                EXPECT_TRUE(o.piece.tatt & 2) << "marked immobile";
            }
        }
    EXPECT_EQ(found, 1);
}

TEST_F(Reflow, ImmobileObjectsOfTheLastStaveEndOnTheNewLastStave)
{
    MakeScore(3, 3);
    TScoreObject& fine = Append(6, otPageText, 500);
    fine.y = score.Stave(6).sy + 40;
    fine.piece.text = "Fine";
    fine.set(oaImmobile);
    StaveRefresh(score, session, 6);
    ScriptedQuestions questions;
    questions.pick = [](const ReflowChoiceRequest& r) { return int(r.rows.size()); };
    ASSERT_GT(Run(questions), 0);
    int found = 0;
    for (int s = 1; s <= score.NStaves; ++s)
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            if (o.typ == otPageText && o.piece.text.view() == "Fine") {
                ++found;
                EXPECT_EQ(s, int(score.NStaves));
                EXPECT_EQ(Val(o.y), score.Stave(s).sy + 40);
            }
        }
    EXPECT_EQ(found, 1);
}

TEST_F(Reflow, DecliningToMoveImmobileTextRollsBack)
{
    MakeScore(3, 3);
    TScoreObject& text = Append(4, otPageText, 300);
    text.piece.text = "pizz.";
    text.piece.tatt = 2;
    StaveRefresh(score, session, 4);
    const Image before = Take();
    const int undoCount = UndoCount;
    ScriptedQuestions questions;
    questions.declined = {ReflowQuestion::ImmobileText};
    EXPECT_EQ(Run(questions), -1);
    ASSERT_FALSE(questions.askedTexts.empty());
    EXPECT_EQ(questions.askedTexts.back().rfind("There is Immobile text on stave 4.", 0), 0u)
        << questions.askedTexts.back();
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(UndoCount, undoCount);
}

// Texts 7 pixels a character wide.
class SevenPixelMetrics : public TextMetrics {
public:
    int TextWidth(const TFont&, std::string_view text) const override { return 7 * int(text.size()); }
};

// Songs of one-stave systems from 20 to 600, 160 apart: each system opens
// with a treble clef (and 2/4 in the first), and holds `bars` bars 125 wide
// of two crotchets, each note with its syllable centred 44 under it. The
// notes of song k (from 1) all have pitch k, so that a system tells its song.
class SongReflow : public Reflow {
protected:
    void SetUp() override
    {
        Reflow::SetUp();
        SetTextMetrics(&metrics_);
        // As in the program, the page is as wide as the systems and a
        // margin of 5.
        window_.SetPageImageSize(605, 1100);
    }
    void TearDown() override
    {
        SetTextMetrics(nullptr);
        Reflow::TearDown();
    }

    void Songs(const std::vector<int>& systemsPerSong, int bars, const std::string& syllable = "la")
    {
        int total = 0;
        for (int systems : systemsPerSong)
            total += systems;
        MakeSystemStaves(std::vector<int>(std::size_t(total), 1), 20, 600);
        int n = 1;
        for (std::size_t song = 0; song < systemsPerSong.size(); ++song)
            for (int k = 0; k < systemsPerSong[song]; ++k, ++n) {
                score.Stave(n).sy = 160 * (n - 1) + 100;
                Name(n, "Voice");
                AddClef(n, 26, ckTreble);
                if (n == 1)
                    AddTime(n, 50, 2, 4);
                for (int b = 0; b < bars; ++b) {
                    const int x0 = 90 + 125 * b;
                    for (int x : {x0 + 25, x0 + 80}) {
                        AddNote(n, x, int(song) + 1, durCrotchet);
                        AddText(n, x + 5 - 7 * int(syllable.size()) / 2, score.Stave(n).sy + 44, syllable, trLyrics);
                    }
                    AddBar(n, x0 + 120);
                }
                StaveRefresh(score, session, n);
            }
        BuildSystemList(score);
    }

    TScoreObject& AddText(int stave, int x, int y, const std::string& text, int role = trNotAllocated)
    {
        TScoreObject& o = Append(stave, otFulltext, x);
        o.y = y;
        o.fulltext.fstr = text;
        o.role = std::uint8_t(role);
        o.align = role == trLyrics ? taCentre : taLeft;
        return o;
    }

    // The song of each new stave, read from its notes (0 for a stave that
    // mixes songs).
    std::vector<int> SongOfStaves()
    {
        std::vector<int> songs;
        for (int s = 1; s <= score.NStaves; ++s) {
            int song = -1;
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (const TScoreObject& o = score.Stave(s).objects[i]; o.typ == otNote)
                    song = song == -1 || song == o.note.p ? o.note.p : 0;
            songs.push_back(song);
        }
        return songs;
    }

    // Where the text reads `text`: (stave, x, y above the stave's y) of each.
    std::vector<std::tuple<int, int, int>> Find(const std::string& text)
    {
        std::vector<std::tuple<int, int, int>> found;
        for (int s = 1; s <= score.NStaves; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (const TScoreObject& o = score.Stave(s).objects[i];
                    o.typ == otFulltext && o.fulltext.fstr.view() == text)
                    found.emplace_back(s, Val(o.x), score.Stave(s).sy - o.y);
        return found;
    }

    static int Densest(const ReflowChoiceRequest& request) { return int(request.rows.size()); }

    SevenPixelMetrics metrics_;
};

// A page break or an end of section after a song, or a title over the next
// one, keeps the songs apart even at the densest row, which would fill
// the first song's system with the second; the page break and the end of
// section stay after the first song's last bar and go to no other system.
TEST_F(SongReflow, ASectionKeepsItsSystemsAtEveryDensity)
{
    struct Case {
        const char* what;
        bool pageBreak, sectionEnd, title;
        std::vector<int> songs;   // of the new staves
    };
    const Case cases[] = {
        {"nothing between the songs", false, false, false, {0}},
        {"a page break", true, false, false, {1, 2}},
        {"an end of section", false, true, false, {1, 2}},
        {"a title over the second song", false, false, true, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        UndoOpen();
        Songs({1, 2}, 2);
        score.Stave(1).pagebreak = c.pageBreak;
        score.Stave(1).endsec = c.sectionEnd;
        if (c.title) {
            AddText(2, 250, score.Stave(2).sy - 60, "Song Two Here");
            StaveRefresh(score, session, 2);
        }
        ScriptedQuestions questions;
        questions.pick = Densest;
        ASSERT_GT(Run(questions), 0);
        EXPECT_EQ(SongOfStaves(), c.songs);
        for (int s = 1; s <= score.NStaves; ++s) {
            EXPECT_EQ(score.Stave(s).pagebreak != 0, c.pageBreak && s == 1) << s;
            EXPECT_EQ(score.Stave(s).endsec != 0, c.sectionEnd && s == 1) << s;
        }
        if (c.pageBreak) {
            EXPECT_EQ(Val(score.Stave(2).pagen), 2);
        }
        UndoClose();
    }
}

// A heading stays over the system it heads, as far above it and where it
// stood across it, and the system keeps its start; a text over one note
// goes with its bar.
TEST_F(SongReflow, HeadingsStayOverTheirSystems)
{
    struct Case {
        const char* what;
        int x, above;
        const char* text;
        int role;
        bool immobile;
        bool heading;
    };
    const Case cases[] = {
        {"a title centred over the system", 250, 60, "Song Two Here", trNotAllocated, false, true},
        {"a text marked immobile", 30, 40, "Gently", trNotAllocated, true, true},
        {"an author at the right", 480, 40, "A. Writer", trAuthor, false, true},
        {"a chord name over a note", 113, 40, "G7", trNotAllocated, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        UndoOpen();
        Songs({2, 2}, 2);
        TScoreObject& text = AddText(3, c.x, score.Stave(3).sy - c.above, c.text, c.role);
        if (c.immobile)
            text.fulltext.fatt = 1u << tfImmobile;
        StaveRefresh(score, session, 3);
        ScriptedQuestions questions;
        int stood = 0;   // its x as the layout is chosen
        questions.pick = [&](const ReflowChoiceRequest& request) {
            stood = std::get<1>(Find(c.text).at(0));
            return Densest(request);
        };
        ASSERT_GT(Run(questions), 0);
        const auto found = Find(c.text);
        ASSERT_EQ(found.size(), 1u);
        const auto [stave, x, above] = found.front();
        EXPECT_EQ(above, c.above);
        const std::vector<int> songs = SongOfStaves();
        if (c.heading) {
            // The new system that opens the second song, where it stood.
            EXPECT_EQ(songs, (std::vector<int>{1, 2}));
            EXPECT_EQ(stave, 2);
            EXPECT_EQ(x, stood);
        } else {
            // Over the second song's first bar, wherever that went.
            EXPECT_EQ(songs, (std::vector<int>{0}));
            EXPECT_EQ(stave, 1);
        }
        UndoClose();
    }
}

// On a narrower width the centred title stays centred over its system.
TEST_F(SongReflow, ACentredTitleStaysCentredOnANewWidth)
{
    Songs({1, 2}, 2);
    AddText(2, 265, score.Stave(2).sy - 60, "Song Two Here");   // 91 wide, centred at 310
    StaveRefresh(score, session, 2);
    ScriptedQuestions questions;
    int stood = 0;   // its middle as the layout is chosen
    questions.pick = [&](const ReflowChoiceRequest& request) {
        stood = std::get<1>(Find("Song Two Here").at(0)) + 91 / 2;
        return Densest(request);
    };
    ASSERT_GT(Run(questions, 480), 0);
    const auto found = Find("Song Two Here");
    ASSERT_EQ(found.size(), 1u);
    // As far across the system from 20 to 480 as it stood across 20 to 600.
    EXPECT_NEAR(std::get<1>(found.front()) + 91 / 2, 20 + (stood - 20) * 460 / 580, 1);
}

// At every row the syllables of a line keep apart and under their notes
// (the middle of the head at least 10 inside the word), however close the
// density sets the notes.
TEST_F(SongReflow, LyricsKeepTheirWidthAtEveryRow)
{
    Songs({3}, 4, "lovely");   // 42 pixels under notes 55 and 70 apart
    const std::vector<std::string> rows = OfferedRows().rows;
    ASSERT_GE(rows.size(), 1u);
    for (std::size_t row = 1; row <= rows.size(); ++row) {
        SCOPED_TRACE(rows[row - 1]);
        FreshScore();
        UndoClose();
        UndoOpen();
        Songs({3}, 4, "lovely");
        ScriptedQuestions questions;
        questions.row = int(row);
        ASSERT_GT(Run(questions), 0);
        for (int s = 1; s <= score.NStaves; ++s) {
            std::vector<int> texts, notes;
            for (int i = 1; i <= score.Stave(s).nobj; ++i) {
                const TScoreObject& o = score.Stave(s).objects[i];
                if (o.typ == otFulltext)
                    texts.push_back(o.x);
                else if (o.typ == otNote)
                    notes.push_back(o.x);
            }
            std::sort(texts.begin(), texts.end());
            std::sort(notes.begin(), notes.end());
            ASSERT_EQ(texts.size(), notes.size()) << s;
            for (std::size_t k = 0; k < texts.size(); ++k) {
                if (k > 0) {
                    EXPECT_LE(texts[k - 1] + 42, texts[k]) << "stave " << s;
                }
                // Under its note: across the middle of the note's head.
                EXPECT_LE(texts[k] + 10, notes[k] + 5) << "stave " << s;
                EXPECT_GE(texts[k] + 42 - 10, notes[k] + 5) << "stave " << s;
            }
        }
    }
}

TEST(ReflowCounting, BarsFillSystemsByWidthAndBySlots)
{
    // Widths 100 each at density 1, four bars.
    TBarInfoArray bars(4);
    for (TBarInfo& bar : bars) {
        bar.minWidth = 100;
        bar.slotCount = 10;
    }
    struct Case {
        double ratio;
        int first, later;
        int slots;
        int systems;
        std::vector<int> tops;
    };
    const Case cases[] = {
        {1.0, 400, 400, 10, 1, {1, 1, 1, 1}},
        {1.0, 250, 200, 10, 2, {1, 1, 3, 3}},
        {0.5, 250, 200, 10, 4, {1, 3, 5, 7}},        // 200 each: one a system
        {1.0, 1000, 1000, 120, 2, {1, 1, 3, 3}},     // 5 + 2 x 120 fits 250, a third does not
        {1.0, 50, 50, 10, 4, {1, 3, 5, 7}},          // each too wide: a system of its own
    };
    for (const Case& c : cases) {
        for (TBarInfo& bar : bars)
            bar.slotCount = std::uint16_t(c.slots);
        EXPECT_EQ(CountSystemsForRatio(bars, 2, c.first, c.later, c.ratio), c.systems);
        std::vector<int> tops;
        for (const TBarInfo& bar : bars)
            tops.push_back(bar.newSystemStave);
        EXPECT_EQ(tops, c.tops);
        int bad = -1;
        EXPECT_EQ(BarsFitSystems(bars, c.first, c.later, c.ratio, bad), c.first >= 100 / c.ratio);
    }
    // A bar of 250 slots can never share a stave with a system's start.
    bars[2].slotCount = 250;
    int bad = -1;
    CountSystemsForRatio(bars, 2, 1000, 1000, 1.0);
    EXPECT_FALSE(BarsFitSystems(bars, 1000, 1000, 1.0, bad));
    EXPECT_EQ(bad, 2);
}

TEST(ReflowCounting, SpacingStyleFollowsTheDensity)
{
    const std::pair<double, int> cases[] = {{0.3, 2}, {0.499, 2}, {0.5, 1}, {0.549, 1}, {0.55, 0}, {0.75, 0}};
    for (auto [ratio, style] : cases)
        EXPECT_EQ(SpacingStyleForRatio(ratio), style) << ratio;
}

// The layout the score has now is offered whenever some density keeps its
// number of systems, even where that number never changes.
TEST(ReflowCounting, TheCurrentNumberOfSystemsAlwaysHasItsRow)
{
    // Two bars that share one system at every density.
    TBarInfoArray bars(2);
    for (TBarInfo& bar : bars) {
        bar.minWidth = 20;
        bar.systemTop = 1;
        bar.startX = 100;
        bar.barlineX = 600;
    }
    ReflowChoices choices;
    const int current = BuildReflowChoices(bars, 1, 1, 600, 600, choices);
    ASSERT_EQ(current, 0);
    EXPECT_EQ(choices.systemCounts, std::vector<int>{1});
    EXPECT_EQ(choices.texts, std::vector<std::string>{"30% (1 systems) [*]"});
}

TEST(ReflowCounting, ManyRowsAreThinnedAroundTheCurrentOne)
{
    // Bars whose count of systems changes at nearly every percent.
    TBarInfoArray bars(60);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        bars[i].minWidth = 20 + int(i % 7);
        bars[i].systemTop = 1;
        bars[i].startX = 100;
        bars[i].barlineX = 600;
    }
    ReflowChoices choices;
    const int current = BuildReflowChoices(bars, 1, 10, 600, 600, choices);
    EXPECT_LE(choices.texts.size(), 16u);
    ASSERT_EQ(choices.texts.size(), choices.systemCounts.size());
    if (current >= 0) {
        EXPECT_EQ(choices.systemCounts[std::size_t(current)], 10);
        EXPECT_NE(choices.texts[std::size_t(current)].find(" [*]"), std::string::npos);
    }
    for (std::size_t r = 1; r < choices.systemCounts.size(); ++r)
        EXPECT_LE(choices.systemCounts[r], choices.systemCounts[r - 1]);
}

} // namespace
