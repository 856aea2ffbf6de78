// Chords typed by keys as the help teaches: a note letter, Enter to place it
// without moving on, the next letter joins it. A key that gives the chord
// something the chord has already gives it once.
#include "gui/typing_fixture.h"

#include <string>
#include <vector>

namespace {

class ChordTypingTest : public TypingTest {
protected:
    ChordTypingTest() : TypingTest("chord_typing_test") {}
};

TEST_F(ChordTypingTest, DotsTypedOnEachNoteOfAChordCountOnce)
{
    struct Case {
        const char* what;
        std::string keys;   // a minim chord b d f, placed by the last Space
        int dots;           // of every note of the chord
    };
    const Case cases[] = {
        {"a dot after each note", "3b.\nd.\nf. ", 1},
        {"a dot after the first note only", "3b.\nd\nf ", 1},
        {"two dots on the first note, one after each other", "3b..\nd.\nf. ", 1},
        {"two dots typed on the last note", "3b.\nd\nf.. ", 2},
        {"no dot", "3b\nd\nf ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewScore();
        window_->ChangeSettings().ThreeDots = true;
        Type(c.keys);
        ASSERT_FALSE(window_->Session().ObjectPending);
        const TStave& st = window_->EditedScore().Stave(1);
        std::vector<int> dots;
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote)
                dots.push_back(st.objects[i].note.dots);
        EXPECT_EQ(dots, std::vector<int>(3, c.dots));
        window_->SetModified(false);
        delete window_.data();
    }
}

} // namespace
