// Chords typed higher and higher on a stave near the top of the page, as a
// lute part climbs: a note whose head would stand above the page is refused
// with a word in the status line, every note typed stays on the paper, and
// the score saved, closed and opened again asks nothing and keeps them all.
#include "gui/status_line_recorder.h"
#include "gui/typing_fixture.h"

#include "model/score.h"
#include "window/gui/pending_object.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class NotesAtThePageEdgeTest : public TypingTest {
protected:
    NotesAtThePageEdgeTest() : TypingTest("notes_at_the_page_edge_test") {}

    // The notes of stave 1, by x and pitch.
    std::vector<std::pair<int, int>> Notes()
    {
        std::vector<std::pair<int, int>> notes;
        const TStave& stave = window_->EditedScore().Stave(1);
        for (int i = 1; i <= stave.nobj; ++i)
            if (stave.objects[i].typ == otNote && !stave.objects[i].note.rest)
                notes.emplace_back(stave.objects[i].x, stave.objects[i].note.p);
        return notes;
    }
};

TEST_F(NotesAtThePageEdgeTest, ClimbingChordsStopAtThePageTopAndAllComeBackOnOpening)
{
    TMDIChild& window = NewScore();
    StatusLineShown status;
    // Crotchet chords F A C, each an octave above the one before, key by
    // key until a letter is refused.
    Type("4");
    int keys = 0;
    char refused = 0;
    const std::string chord = "f\na\nc\t";
    while (!refused && keys < 30 * int(chord.size())) {
        const char key = chord[std::size_t(keys++) % chord.size()];
        Type(std::string(1, key));
        if (!status.shown.empty())
            refused = key;
    }
    ASSERT_EQ(status.shown, NoteOffThePaper) << "after " << keys << " keys";
    EXPECT_EQ(refused, 'f') << "the F above the third chord's C";
    const int pageHeight = window.PageImageHeight();
    const TStave& stave = window.EditedScore().Stave(1);
    for (int i = 1; i <= stave.nobj; ++i) {
        SCOPED_TRACE(i);
        const TScoreObject& o = stave.objects[i];
        if (o.typ == otNote) {
            EXPECT_TRUE(o.y >= 0 && o.y <= pageHeight) << o.y;
        }
    }

    // The letter again is refused again and changes nothing; the next key
    // takes the word back.
    const std::vector<std::pair<int, int>> typed = Notes();
    ASSERT_GE(typed.size(), 6u);
    Key(Qt::Key_Escape);
    EXPECT_EQ(status.shown, "");
    Type(std::string(1, refused));
    EXPECT_EQ(Notes(), typed);
    EXPECT_EQ(status.shown, NoteOffThePaper);
    Type("a\nc ");
    EXPECT_EQ(status.shown, "");
    const std::vector<std::pair<int, int>> all = Notes();
    EXPECT_EQ(all.size(), typed.size() + 2) << "a lower chord goes on";

    // Saved, closed and opened again: nothing to ask, every note there.
    const std::string file = (folder_ / "lute.scv").string();
    chooser_.answer = file;
    ASSERT_TRUE(window.Commands().Run("FileSaveItem"));
    ASSERT_FALSE(window.Modified());
    delete window_.data();
    boxes_.clear();
    window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    EXPECT_TRUE(boxes_.texts().empty()) << boxes_.texts().front();
    EXPECT_EQ(Notes(), all);
}

} // namespace
