// A song book of three songs in one score (tests/data/song_book.scv), worked
// on as a user works on it: C major 4/4 with a repeat, G major 3/4 with a
// pickup, F major 6/8 on a page of its own; each with its title above its
// first system and three verses under the notes, a page break after the
// second song, a header and page numbers.
#include "gui/score_window_fixture.h"

#include "model/groups.h"
#include "model/undo_ring.h"
#include "platform/paths.h"

#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SongBookTest : public ScoreWindowFileTest {
protected:
    SongBookTest() : ScoreWindowFileTest("song_book_test", 3) {}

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

} // namespace
