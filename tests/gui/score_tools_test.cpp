// The Tools menu's whole-score commands reach their engines: each is one
// undo step that gives the staves back, and one that changes nothing, is
// refused or fails leaves no undo entry and the score as it was.
#include "gui/score_window_fixture.h"

#include "dialogs/random_tune_dialog.h"
#include "dialogs/tidy_tools_dialog.h"
#include "model/debug_options.h"
#include "model/frame.h"
#include "model/horizontal_measures.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/services.h"
#include "model/stave_bytes.h"
#include "model/strings.h"
#include "model/undo_ring.h"
#include "platform/paths.h"
#include "render/gui/text_metrics.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_tools.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Opens small scores built in memory and turns their staves into byte images, so that a test can
// take one image before a command and compare it with those after the command and after the undo.
class ScoreToolsTest : public ScoreWindowFileTest {
protected:
    ScoreToolsTest() : ScoreWindowFileTest("score_tools_test", 2) {}

    // Each system of the built score has two staves, so Open(2) gives staves 1 to 4. The brace is
    // set on stave 1 alone, and the returned reference is good only as long as the window lives.
    TMDIChild& Open(int systems, bool braced = false)
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, systems);
        score.Stave(1).brace = braced ? 1 : 0;
        return OpenScoreInMemory(score, session, "tools.scv");
    }

    // The staves' bytes, the unused object slots left out: packing leaves
    // what it squeezed out behind the last object, which no one reads.
    static ScoreImage Take(const Score& score)
    {
        // The stave count is part of the image, so a stave added or lost shows up as a difference
        // too.
        ScoreImage image{score.NStaves, {}};
        for (int n = 1; n <= score.NStaves; ++n) {
            // Works on a copy, because clearing the unused slots in the score itself would change
            // what the test is watching. Objects are numbered from 1, so the first unused slot is
            // nobj + 1.
            TStave copy = score.Stave(n);
            for (int i = copy.nobj + 1; i < ObjectSlots; ++i)
                ClearObject(copy.objects[i]);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&copy);
            image.bytes.emplace_back(bytes, bytes + sizeof(TStave));
        }
        return image;
    }

    // Takes the newest step back as the user does.
    void UndoOnce()
    {
        // The answer has to be waiting before the command runs, because the command does not
        // return to the test while it asks.
        boxes_.Answer(mrOK);
        window_->acUndoExecute();
    }
};

TEST_F(ScoreToolsTest, TheToolsMenuHoldsTheCommands)
{
    TMDIChild& window = Open(2);
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
    } commands[] = {
        {"acTidyTools", "Tidy Tools", "Alt+F6"},
        {"acHuntthepiano", "Hunt the Piano", ""},
        {"miDeleteoffscreenobjects2", "Delete off-screen objects", ""},
        {"miSeparateHyphensinLyrics", "Separate Hyphens in Lyrics", ""},
        {"miCompressFontlist", "Compress Font list", ""},
        {"miPagecoverage", "Page coverage information", ""},
        {"midiagnostic", "Diagnostic", ""},
        {"acReflow", "Reflow Music", "Ctrl+F7"},
        {"miStrongRepaginate", "Strong Repaginate", "Ctrl+Shift+F5"},
        {"acErrorReport", "Error Report", ""},
        {"acStyleCheck", "Style Check", ""},
    };
    for (const auto& c : commands) {
        const ScoreCommand* command = window.Commands().Find(c.name);
        // Stops the test on a missing command, since the checks below read through the pointer.
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_EQ(command->caption, c.caption);
        EXPECT_EQ(command->shortcut, c.shortcut);
        // The menu is matched with its mnemonic ampersand, which the captions in the table do not
        // carry.
        EXPECT_EQ(command->menu, "&Tools");
    }
}

TEST_F(ScoreToolsTest, HuntThePianoBracesTheContinuationOrReportsAndLeavesNoTrace)
{
    struct Case {
        int systems;
        bool braced;
        int answer;
        int errorId;   // 0: the hunt succeeds
    };
    // Three braced systems are hunted through or cancelled. A single system has no continuation to
    // brace and ends in 3102, and a score without a brace ends in 3101 even though it has a second
    // system.
    const Case cases[] = {
        {3, true, mrOK, 0},
        {3, true, mrCancel, 0},
        {1, true, mrOK, 3102},
        {2, false, mrOK, 3101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.systems) + (c.braced ? " braced" : "") + " answer " + std::to_string(c.answer));
        TMDIChild& window = Open(c.systems, c.braced);
        const ScoreImage before = Take(window.EditedScore());
        const int undo = UndoCount;
        boxes_.Answer(c.answer);
        ASSERT_TRUE(window.Commands().Run("acHuntthepiano"));
        ASSERT_FALSE(boxes_.messages().empty());
        // The question comes first in every case, including those that are refused after it has
        // been answered with OK.
        EXPECT_EQ(boxes_.messages()[0].text, LoadStr(3100));
        const bool hunted = c.answer == mrOK && c.errorId == 0;
        EXPECT_EQ(boxes_.texts(MessageKind::Error),
                  c.errorId ? std::vector<std::string>{LoadStr(c.errorId)} : std::vector<std::string>{});
        EXPECT_EQ(window.Modified(), hunted);
        if (!hunted) {
            EXPECT_EQ(Take(window.EditedScore()), before);
            EXPECT_EQ(UndoCount, undo);
        } else {
            // With two staves to a system, stave 3 is the first stave of the second system, the
            // place where the brace of stave 1 is carried on.
            EXPECT_TRUE(window.EditedScore().Stave(3).brace);
            EXPECT_NE(Take(window.EditedScore()), before);
            UndoOnce();
            EXPECT_EQ(Take(window.EditedScore()), before);
        }
        // Closes this case's window before the next one is opened. The reference window dangles
        // from here on, so nothing in the loop may use it after this line.
        delete window_.data();
    }
}

TEST_F(ScoreToolsTest, DeletingOffPaperObjectsCountsThemAndIsOneStep)
{
    TMDIChild& window = Open(2);
    Score& score = window.EditedScore();
    // Nothing off the paper: the step is taken back.
    int undo = UndoCount;
    boxes_.Answer(mrYes);
    ASSERT_TRUE(window.Commands().Run("miDeleteoffscreenobjects2"));
    EXPECT_EQ(boxes_.texts(MessageKind::Information), (std::vector<std::string>{"No objects found off-screen"}));
    // A step that removed nothing must not stay in the ring, or the user's next undo would appear
    // to do nothing.
    EXPECT_EQ(UndoCount, undo);
    EXPECT_FALSE(window.Modified());

    // Declined: nothing happens.
    const int objects[] = {score.Stave(2).nobj, score.Stave(3).nobj};
    // One far right, after the last object, and one far left, before the
    // first: the staves stay in the order packing leaves.
    small_score::Append(score, 2, otClef, 30000);
    TStave& third = score.Stave(3);
    // Moves objects 1 to nobj up by one slot to free slot 1. The ranges overlap, so the copy has
    // to run from the end; a forward copy would overwrite objects not yet moved. The count is
    // raised only afterwards, because the bounds use the old one.
    std::copy_backward(third.objects + 1, third.objects + third.nobj + 1, third.objects + third.nobj + 2);
    ++third.nobj;
    // Slot 1 still holds a copy of the former first object, so it is wiped before the clef is put
    // there.
    ClearObject(third.objects[1]);
    third.objects[1].typ = otClef;
    third.objects[1].x = -30000;
    third.objects[1].y = third.sy;
    ASSERT_TRUE(InPackingOrder(score.Stave(2)));
    ASSERT_TRUE(InPackingOrder(third));
    const ScoreImage before = Take(window.EditedScore());
    // Drops the messages collected so far, so that the list compared after the deletion holds only
    // the new one.
    boxes_.clear();
    boxes_.Answer(mrNo);
    ASSERT_TRUE(window.Commands().Run("miDeleteoffscreenobjects2"));
    EXPECT_EQ(Take(window.EditedScore()), before);
    EXPECT_EQ(UndoCount, undo);

    boxes_.Answer(mrYes);
    ASSERT_TRUE(window.Commands().Run("miDeleteoffscreenobjects2"));
    // One object from each of the two staves. The counts below must then be those noted before the
    // clefs were added.
    EXPECT_EQ(boxes_.texts(MessageKind::Information), (std::vector<std::string>{"2 objects removed."}));
    EXPECT_EQ(score.Stave(2).nobj, objects[0]);
    EXPECT_EQ(score.Stave(3).nobj, objects[1]);
    EXPECT_TRUE(window.Modified());
    UndoOnce();
    EXPECT_EQ(Take(window.EditedScore()), before);
}

TEST_F(ScoreToolsTest, TidyToolsRemembersTheChoiceAndACancelOrNoChangeLeavesNoStep)
{
    TMDIChild& window = Open(2);
    window.ChangeSettings().TidyRange = trThisSystem;
    window.ChangeSettings().TidyActions = 0x7FFFFFFF;
    const ScoreImage before = Take(window.EditedScore());
    const int undo = UndoCount;

    // Cancelled: the dialog came preset, nothing changes.
    int shownRange = -1;
    std::int32_t shownOperations = 0;
    // The callback takes the place of showing the dialog: it reads or sets the controls and
    // returns the result as a user's click would. The cast holds because TidyTools passes its own
    // TformTidy.
    EXPECT_FALSE(TidyTools(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<TformTidy&>(dialog);
        shownRange = form.GetRange();
        shownOperations = form.GetOperations();
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(shownRange, trThisSystem);
    // Only the five lowest bits of the preset come back, 1 + 2 + 4 + 8 + 16 = 31, so the dialog
    // drops bits for which it has no operation.
    EXPECT_EQ(shownOperations, 31);
    EXPECT_EQ(Take(window.EditedScore()), before);
    EXPECT_EQ(UndoCount, undo);

    // Full bars need no rests: nothing changes, the step is taken back.
    EXPECT_TRUE(TidyTools(window.Context(), [](QDialog& dialog) {
        auto& form = static_cast<TformTidy&>(dialog);
        form.SetOperations(toFullBarRests);
        form.SetRange(trWholeScore);
        return int(QDialog::Accepted);
    }));
    // The choice is stored when the dialog is accepted, whether or not the score changes
    // afterwards.
    EXPECT_EQ(window.Settings().TidyRange, trWholeScore);
    EXPECT_EQ(window.Settings().TidyActions, toFullBarRests);
    EXPECT_EQ(boxes_.texts(MessageKind::Information),
              (std::vector<std::string>{"No full bar rests added and 0 rests removed for staves 1 to 4."}));
    EXPECT_EQ(Take(window.EditedScore()), before);
    // Still the count from before both runs, so neither the cancelled nor the fruitless one has
    // left an entry.
    EXPECT_EQ(UndoCount, undo);
    EXPECT_FALSE(window.Modified());
}

// Every tidy operation over the whole song: the "rit." typed a little left
// of the first note of its last system stays over that note, clear of the
// "D.C. al Fine" over the third beat. Justifying that short system from the
// page's edge stretches it nearly threefold; a word that kept only its own
// scaled x would fall behind its note and be left there by the start.
TEST_F(ScoreToolsTest, TidyingTheWholeScoreKeepsEachWordOverItsNote)
{
    // Texts measured in their fonts, as the program measures them.
    struct Metrics {
        QtTextMetrics qt;
        // Installing in the constructor and removing in the destructor also covers a failed
        // ASSERT, which returns from the test at once.
        Metrics() { SetTextMetrics(&qt); }
        ~Metrics() { SetTextMetrics(nullptr); }
    } metrics;
    const std::filesystem::path song = std::filesystem::path(platform::ResourceFolder()).parent_path() / "tests" / "data"
                                       / "newcomer" / "voice_and_b_flat_clarinet_song_two_verses_chords_dc_al_fine.scv";
    const std::filesystem::path file = folder_ / "song.scv";
    // The test works on a copy in its own folder, so the song in the test data cannot be altered
    // through the window.
    std::filesystem::copy_file(song, file);
    window_ = OpenScoreWindow(nullptr, settings_, file.string(), file.string(), {});
    // Loading may still be going on when the window is returned, so the score is read only after
    // this wait.
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    Score& score = window_->EditedScore();
    // Returns the index of the first stave text with this beginning, or 0 for none, which cannot
    // be mistaken for an object since they count from 1. rfind with position 0 can match only at
    // the very start, so it works as a prefix test.
    const auto textStartingWith = [&score](int stave, const std::string& start) {
        const TStave& st = score.Stave(stave);
        for (int i = 1; i <= st.nobj; ++i)
            if (ObjectKind(st.objects[i].typ).staveText && JoinedObjectText(score, stave, i).rfind(start, 0) == 0)
                return i;
        return 0;
    };
    const auto firstNote = [&score](int stave) {
        const TStave& st = score.Stave(stave);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote)
                return i;
        return 0;
    };
    // The voice stave of the last system holds both words.
    int voice = 0;
    // The search ends at the first stave that holds both words, because voice is then no longer 0.
    for (int n = 1; n <= score.NStaves && !voice; ++n)
        if (textStartingWith(n, "rit.") && textStartingWith(n, "D.C."))
            voice = n;
    ASSERT_NE(voice, 0);
    // The stave's first note; packing may give it another index.
    int note = firstNote(voice);
    ASSERT_NE(note, 0);
    // Left and right edge of a text in score units. The right edge comes from the measured width,
    // which is why the metrics are installed before this is used.
    const auto span = [&](int i) {
        const int x = score.Stave(voice).objects[i].x;
        return std::pair<int, int>(x, x + TextObjectWidth(score, voice, i));
    };
    // note is captured by reference, so after the tidying this follows the index that is looked up
    // anew.
    const auto overNote = [&](int i) {
        const int x = score.Stave(voice).objects[note].x;
        return span(i).first <= x && x <= span(i).second;
    };
    // Two texts are clear when one ends before the other begins, in either order. Touching counts
    // as clear: 100..140 and 140..200 pass, 100..141 and 140..200 do not.
    const auto clear = [&](int a, int b) { return span(a).second <= span(b).first || span(b).second <= span(a).first; };
    // Both conditions must hold beforehand, so that a failure further down can be put down to the
    // tidying.
    ASSERT_TRUE(overNote(textStartingWith(voice, "rit.")));
    ASSERT_TRUE(clear(textStartingWith(voice, "rit."), textStartingWith(voice, "D.C.")));

    boxes_.clear();
    // Calls the operations directly, without the dialog, with all five flags and from stave 1 to
    // the last.
    ASSERT_TRUE(RunTidyOperations(score, window_->Session(),
                                  toFullBarRests | toSystemStarts | toJustify | toNoteAlignment | toStems, 1,
                                  score.NStaves, window_->Settings().LineLengthSetting));
    // Indices from before the run may point at other objects now, so both words and the note are
    // searched again.
    const int rit = textStartingWith(voice, "rit.");
    const int dc = textStartingWith(voice, "D.C.");
    note = firstNote(voice);
    EXPECT_TRUE(overNote(rit)) << "rit. " << span(rit).first << ".." << span(rit).second << ", its note at "
                               << int(score.Stave(voice).objects[note].x);
    EXPECT_TRUE(clear(rit, dc)) << "rit. " << span(rit).first << ".." << span(rit).second << ", D.C. al Fine "
                                << span(dc).first << ".." << span(dc).second;
}

TEST_F(ScoreToolsTest, TidyingAnEmptyBarIsOneUndoStep)
{
    TMDIChild& window = Open(2);
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // The second bar of stave 2 loses its notes.
    TStave& stave = score.Stave(2);
    // Marks the notes beyond x = 400 as nothing. They keep their slots until the packing below
    // squeezes them out.
    for (int i = 1; i <= stave.nobj; ++i)
        if (stave.objects[i].typ == otNote && stave.objects[i].x > 400)
            stave.objects[i].typ = otNothing;
    PackStave(score, session, 2, true);
    // Taken after the packing, so the undo has to lead back to the stave with the empty bar and
    // not to the one that still had its notes.
    const ScoreImage before = Take(window.EditedScore());
    ASSERT_TRUE(RunTidyOperations(score, session, toFullBarRests, 1, 2, window.Settings().LineLengthSetting));
    // One bar was emptied, so one rest is expected. Staves 1 and 2 are the first system, and the
    // second is left out of the range.
    EXPECT_EQ(boxes_.texts(MessageKind::Information),
              (std::vector<std::string>{"1 full bar rest added and 0 rests removed for staves 1 to 2."}));
    EXPECT_TRUE(window.Modified());
    EXPECT_NE(Take(window.EditedScore()), before);
    UndoOnce();
    EXPECT_EQ(Take(window.EditedScore()), before);
}

TEST_F(ScoreToolsTest, PageCoverageAndFontCompressionReport)
{
    TMDIChild& window = Open(2);
    // Compress Font list is a programmer's item, offered in a window made
    // with debug option + (opening a score clears the options).
    EXPECT_FALSE(window.Commands().Run("miCompressFontlist"));
    settings_.DebugOptions.set('+');
    // Has to run again after the option is set, so that the commands on offer match it and
    // Compress Font list can be run below.
    HideUnofferedCommands(window.Commands());
    ASSERT_TRUE(window.Commands().Run("miPagecoverage"));
    const std::vector<std::string> plain = boxes_.texts(MessageKind::Plain);
    // Makes sure there is a message before its text is read.
    ASSERT_EQ(plain.size(), 1u);
    // regex_match must cover the whole text and allows exactly one decimal: "2.4%" fits, "2.45%"
    // does not.
    EXPECT_TRUE(std::regex_match(plain[0], std::regex("Black usage [0-9]+\\.[0-9]% of page including margins\\.")))
        << plain[0];
    const double coverage = PageInkCoverage(window.Context());
    // The coverage is a percentage. A page with two short systems has some ink on it, but far less
    // than a twentieth of its area.
    EXPECT_GT(coverage, 0.0);
    EXPECT_LT(coverage, 5.0);

    boxes_.clear();
    const ScoreImage before = Take(window.EditedScore());
    ASSERT_TRUE(window.Commands().Run("miCompressFontlist"));
    ASSERT_EQ(boxes_.texts(MessageKind::Plain).size(), 1u);
    EXPECT_TRUE(std::regex_match(boxes_.texts(MessageKind::Plain)[0], std::regex("[0-9]+ fonts remain")));
    // Compressing the fonts may change the font list but not a byte of the staves.
    EXPECT_EQ(Take(window.EditedScore()), before);
}

} // namespace

namespace {

TEST_F(ScoreToolsTest, ARandomTuneIsAClefAnEmptyKeyAndQuaversBeamedInFours)
{
    TMDIChild& window = Open(2);
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // Not on a stave that holds something.
    session.CurStave = 1;
    bool asked = false;
    // The flag shows that the refusal comes before the dialog: accepting it would have set asked
    // to true.
    EXPECT_FALSE(GenerateRandomTune(window.Context(), [&](QDialog&) {
        asked = true;
        return int(QDialog::Accepted);
    }));
    EXPECT_FALSE(asked);

    struct Case {
        int length;
        int complexity;
        int clef;
    };
    // Eight quavers fill two beam groups, six leave a last group of two, and 32 is the length the
    // dialog opens with.
    for (const Case& c : {Case{8, 3, 0}, Case{6, 0, 1}, Case{32, 2, 0}}) {
        SCOPED_TRACE(c.length);
        // Setting the count to 0 is enough to empty the stave. The old objects stay in their
        // slots, but Take clears those in its copy.
        score.Stave(2).nobj = 0;
        session.CurStave = 2;
        const ScoreImage before = Take(window.EditedScore());
        // Clears the mark left by the round before, so that the check after the tune speaks for
        // this round.
        window.SetModified(false);
        ASSERT_TRUE(GenerateRandomTune(window.Context(), [&](QDialog& dialog) {
            auto& form = static_cast<TRandmusic&>(dialog);
            // The same presets are expected in every round, although the rounds before chose other
            // values, so the dialog does not remember them.
            EXPECT_EQ(form.GetComplexity(), 2);
            EXPECT_EQ(form.GetLength(), 32);
            EXPECT_EQ(form.clefGroup()->ItemIndex(), 0) << "the dialog opens on Treble";
            form.lengthBox()->setValue(c.length);
            form.complexityBox()->setCurrentIndex(c.complexity);
            form.clefGroup()->SetItemIndex(c.clef);
            return int(QDialog::Accepted);
        }));
        const TStave& s = score.Stave(2);
        // The clef and the key signature take slots 1 and 2, and the notes follow from slot 3: a
        // length of 8 gives 10 objects.
        ASSERT_EQ(s.nobj, c.length + 2);
        EXPECT_EQ(s.objects[1].typ, otClef);
        EXPECT_EQ(s.objects[1].clef.clef, c.clef == 1 ? ckBass : ckTreble);
        EXPECT_EQ(s.objects[1].x, s.minx + 25);
        EXPECT_EQ(s.objects[2].typ, otKeysig);
        EXPECT_EQ(s.objects[2].keysig.ks, 0);
        EXPECT_EQ(s.objects[2].x, s.minx + 50);
        for (int k = 0; k < c.length; ++k) {
            const TScoreObject& note = s.objects[k + 3];
            EXPECT_EQ(note.typ, otNote);
            EXPECT_EQ(note.note.d, 4);
            EXPECT_EQ(note.note.s, stemUp);
            EXPECT_EQ(note.x, s.minx + 20 * k + 60);
            // Beam links hold the slot of the neighbouring note, and 0 where there is none. Note k
            // sits in slot k + 3, so its left neighbour is in k + 2: for k = 1 that is slot 3,
            // while k = 4 starts a new group and has 0.
            EXPECT_EQ(note.note.b_lf, k % 4 == 0 ? 0 : k + 2) << k;
            // The right link ends at every fourth note and also at the last one. With six notes, k
            // = 4 points to slot 8, and k = 5 has 0 although its group is not full.
            EXPECT_EQ(note.note.b_rt, k % 4 == 3 || k + 1 == c.length ? 0 : k + 4) << k;
        }
        EXPECT_TRUE(window.Modified());
        // One undo must remove clef, key and all notes together and give back the emptied stave.
        UndoOnce();
        EXPECT_EQ(Take(window.EditedScore()), before);
    }
}

} // namespace
