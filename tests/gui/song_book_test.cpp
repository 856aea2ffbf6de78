// A song book of three songs in one score (tests/data/song_book.scv), worked
// on as a user works on it: C major 4/4 with a repeat, G major 3/4 with a
// pickup, F major 6/8 on a page of its own; each with its title above its
// first system and three verses under the notes, a page break after the
// second song, a header and page numbers.
#include "gui/score_window_fixture.h"

#include "dialogs/layout_change_dialog.h"
#include "dialogs/reflow_dialog.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "model/services.h"
#include "platform/paths.h"
#include "render/gui/text_metrics.h"
#include "playback/performance_timing.h"
#include "widgets/radio_group.h"
#include "window/gui/page_layout_commands.h"
#include "window/gui/reflow_choice.h"
#include "window/gui/reflow_command.h"

#include <QLabel>
#include <QTest>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SongBookTest : public ScoreWindowFileTest {
protected:
    SongBookTest() : ScoreWindowFileTest("song_book_test", 3) {}

    // Texts measured as the program measures them.
    void SetUp() override
    {
        ScoreWindowFileTest::SetUp();
        SetTextMetrics(&metrics_);
    }
    void TearDown() override
    {
        ScoreWindowFileTest::TearDown();
        SetTextMetrics(nullptr);
    }
    QtTextMetrics metrics_;

    // The song book copied to the test's folder and opened in a window.
    TMDIChild& Open()
    {
        const fs::path source = fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / "song_book.scv";
        const fs::path file = folder_ / "song_book.scv";
        fs::copy_file(source, file, fs::copy_options::overwrite_existing);
        window_ = OpenScoreWindow(nullptr, settings_, file.string(), file.string(), {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }

    static std::vector<int> Pages(const Score& score)
    {
        std::vector<int> pages;
        for (int s = 1; s <= score.NStaves; ++s)
            pages.push_back(score.Stave(s).pagen);
        return pages;
    }

    // The words of the three verses under each note, in score order: each
    // verse's line lies 44, 64 and 84 below its stave, and a word stands
    // under a note when it reaches across the middle of the note's head.
    using Verses = std::vector<std::array<std::string, 3>>;
    static Verses WordsUnderNotes(const Score& score)
    {
        Verses words;
        for (int s = 1; s <= score.NStaves; ++s) {
            const TStave& st = score.Stave(s);
            std::vector<int> notes;
            for (int i = 1; i <= st.nobj; ++i)
                if (st.objects[i].typ == otNote && !st.objects[i].note.rest)
                    notes.push_back(st.objects[i].x);
            std::sort(notes.begin(), notes.end());
            for (int x : notes) {
                std::array<std::string, 3> under;
                for (int i = 1; i <= st.nobj; ++i) {
                    const TScoreObject& o = st.objects[i];
                    if (o.typ != otFulltext || o.fulltext.fstr.view() == "-")
                        continue;
                    for (int verse = 0; verse < 3; ++verse)
                        if (std::abs(o.y - (st.sy + 44 + 20 * verse)) < 3 && o.x <= x + 5
                            && o.x + TextObjectWidth(score, s, i) >= x + 5)
                            under[std::size_t(verse)] = std::string(o.fulltext.fstr.view());
                }
                words.push_back(under);
            }
        }
        return words;
    }

    // The first word of the first verse on stave s.
    static std::string FirstWord(const Score& score, int s)
    {
        const Verses words = WordsUnderNotes(score);
        int before = 0;
        for (int n = 1; n < s; ++n)
            for (int i = 1; i <= score.Stave(n).nobj; ++i)
                before += score.Stave(n).objects[i].typ == otNote && !score.Stave(n).objects[i].note.rest;
        return std::size_t(before) < words.size() ? words[std::size_t(before)][0] : "";
    }

    // The stave whose first verse holds the word.
    static int StaveOfWord(const Score& score, const std::string& word)
    {
        for (int s = 1; s <= score.NStaves; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (const TScoreObject& o = score.Stave(s).objects[i];
                    o.typ == otFulltext && o.fulltext.fstr.view() == word && o.y - score.Stave(s).sy < 50)
                    return s;
        return 0;
    }

    // The page layout services of the window, the layout change answered
    // with the reflow and the reflow dialog with its preselected row; what
    // the dialog showed is kept.
    PageLayoutServices ReflowServices(TMDIChild& window)
    {
        PageLayoutServices services;
        services.exec = [](QDialog& d) {
            if (auto* change = dynamic_cast<TLayoutchange*>(&d)) {
                change->Activate();
                change->SetChoice(lcReflow);
            }
            return int(QDialog::Accepted);
        };
        services.reflow = [this, &window](int targetWidth) {
            Score& score = window.EditedScore();
            auto chooser = [this, &window](const ReflowChoiceRequest& request) {
                return ChooseReflowRow(request, &window, [this](QDialog& d) {
                    auto& dialog = dynamic_cast<TReflow&>(d);
                    shownInfo_ = dialog.infoLabel()->text().toStdString();
                    shownRows_.clear();
                    for (const QString& row : dialog.rowGroup()->Items())
                        shownRows_.push_back(row.toStdString());
                    preselected_ = dialog.rowGroup()->ItemIndex();
                    return int(QDialog::Accepted);
                });
            };
            WindowReflowQuestions questions(&window, chooser, [](QDialog&) { return int(QDialog::Rejected); });
            ReflowRequest request;
            request.last = score.NStaves;
            request.oldStaveSize = request.newStaveSize = score.StaveSize;
            request.targetWidth = targetWidth;
            request.lineLength = settings_.LineLengthSetting;
            return ReflowScore(score, window.Session(), request, questions, PerformanceTiming());
        };
        return services;
    }

    std::string shownInfo_;
    std::vector<std::string> shownRows_;
    int preselected_ = -1;
};

// Ctrl+Shift+F5 keeps the page break after the second song: the songs'
// systems stay on page 1 and the third song opens page 2, as Ctrl+F5 has it.
TEST_F(SongBookTest, StrongRepaginateKeepsThePageBreakAfterTheSecondSong)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    ASSERT_EQ(score.NStaves, 6);
    ASSERT_TRUE(score.Stave(4).pagebreak);
    const std::vector<int> pages = {1, 1, 1, 1, 2, 2};
    EXPECT_EQ(Pages(score), pages);

    boxes_.AnswerText("30");
    QTest::keyClick(&window, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(boxes_.texts(MessageKind::Information), (std::vector<std::string>{"Page count is now 2"}));
    EXPECT_EQ(Pages(score), pages);
    EXPECT_EQ(score.PageCount, 2);

    QTest::keyClick(&window, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(Pages(score), pages);
}

// The first song's first system ends with the bar that opens its repeat:
// Move last bar down takes the repeat start with that bar to the start of
// the next system, and the first system ends with a plain bar line.
TEST_F(SongBookTest, MoveLastBarDownTakesTheRepeatStartAlong)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    auto styles = [&score](int stave) {
        std::vector<int> v;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otBarline)
                v.push_back(score.Stave(stave).objects[i].barline.btyp);
        return v;
    };
    auto firstNoteX = [&score](int stave) {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otNote)
                return int(score.Stave(stave).objects[i].x);
        return 0;
    };
    ASSERT_EQ(styles(1), (std::vector<int>{blNormal, blNormal, blNormal, blRepeatStart, blNormal}));
    ASSERT_EQ(styles(2), (std::vector<int>{blNormal, blNormal, blRepeatEnd}));

    window.SetCurrentStave(1);
    window.UpdateActionStates();
    ASSERT_TRUE(window.Commands().Run("acMoveLastDown"));

    EXPECT_EQ(styles(1), (std::vector<int>{blNormal, blNormal, blNormal, blNormal}));
    const std::vector<int> second = styles(2);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(second.front(), blRepeatStart);
    EXPECT_EQ(second.back(), blRepeatEnd);
    int start = 0;
    for (int i = 1; i <= score.Stave(2).nobj; ++i)
        if (score.Stave(2).objects[i].typ == otBarline && score.Stave(2).objects[i].barline.btyp == blRepeatStart)
            start = score.Stave(2).objects[i].x;
    EXPECT_LT(start, firstNoteX(2));
}

// The stave size goes from 0.27" to 0.35" with a reflow: the dialog offers
// the six systems the book has now, preselected; every verse stays under
// its notes, every title over its song and within the page, the end of
// the first song and the page break after the second stay where they were.
TEST_F(SongBookTest, AReflowAtALargerStaveSizeKeepsTheSongsWhole)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    const Verses before = WordsUnderNotes(score);
    ASSERT_EQ(before.size(), 72u);
    ASSERT_EQ(before.front(), (std::array<std::string, 3>{"Ring", "Wake", "Sing"}));

    ApplyLayoutChange(window.Context(), true, 0, 0.35, 0.27, ReflowServices(window));

    EXPECT_EQ(shownInfo_, "Currently there are 6 systems");
    ASSERT_GE(preselected_, 0);
    ASSERT_LT(std::size_t(preselected_), shownRows_.size());
    const std::string& row = shownRows_[std::size_t(preselected_)];
    EXPECT_NE(row.find("(6 systems) [*]"), std::string::npos) << row;
    EXPECT_DOUBLE_EQ(score.StaveSize, 0.35);
    EXPECT_EQ(WordsUnderNotes(score), before);

    const int width = int(UsableWidthPixels(score, score.PageLayout, score.StaveSize));
    const struct {
        const char* title;   // a word of it
        const char* firstWord;
    } songs[] = {{"Morning", "Ring"}, {"Little", "The"}, {"Hopping", "Hop"}};
    for (const auto& song : songs) {
        SCOPED_TRACE(song.title);
        int found = 0;
        for (int s = 1; s <= score.NStaves; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (const TScoreObject& o = score.Stave(s).objects[i];
                    o.typ == otFulltext && o.fulltext.fstr.view().find(song.title) != std::string_view::npos) {
                    ++found;
                    EXPECT_EQ(FirstWord(score, s), song.firstWord) << "over its song's first system";
                    EXPECT_LT(o.y, score.Stave(s).sy);
                    EXPECT_GE(o.x, score.Stave(s).minx);
                    EXPECT_LE(o.x + TextObjectWidth(score, s, i), width) << "within the page";
                }
        EXPECT_EQ(found, 1);
    }
    const int endOfFirst = StaveOfWord(score, "home.");
    const int endOfSecond = StaveOfWord(score, "quay.");
    ASSERT_GT(endOfFirst, 0);
    ASSERT_GT(endOfSecond, endOfFirst);
    for (int s = 1; s <= score.NStaves; ++s) {
        EXPECT_EQ(score.Stave(s).endsec != 0, s == endOfFirst) << s;
        EXPECT_EQ(score.Stave(s).pagebreak != 0, s == endOfSecond) << s;
        EXPECT_LE(score.Stave(s).maxx, width) << s;
    }
    EXPECT_EQ(score.Stave(endOfSecond + 1).pagen, score.Stave(endOfSecond).pagen + 1);
}

// No to the question of the signature changes between the songs stops the
// stave size change too, and says so: the book stays as it was.
TEST_F(SongBookTest, DecliningTheSignatureQuestionSaysTheSizeStays)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    const auto bytes = StaveBytes(score);
    boxes_.Answer(mrNo);
    ApplyLayoutChange(window.Context(), true, 0, 0.35, 0.27, ReflowServices(window));
    EXPECT_TRUE(shownRows_.empty()) << "no layout was offered";
    const std::vector<std::string> told = boxes_.texts(MessageKind::Information);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("The music has not been reflowed, and nothing has been changed.", 0), 0u) << told[0];
    EXPECT_DOUBLE_EQ(score.StaveSize, 0.27);
    EXPECT_EQ(StaveBytes(score), bytes);
}

} // namespace
