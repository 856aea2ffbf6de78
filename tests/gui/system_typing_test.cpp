// Systems added with System > New System and typed into by keys, as a
// hymn or a choir piece is written stave by stave: the bars are numbered
// by the music of every stave of the system.
#include "gui/typing_fixture.h"

#include "model/recording_boxes.h"

#include <string>
#include <vector>

namespace {

class SystemTypingTest : public TypingTest {
protected:
    SystemTypingTest() : TypingTest("system_typing_test") {}

    // The numbers the bar lines of the stave carry, in order.
    std::vector<int> BarNumbers(int stave)
    {
        std::vector<int> numbers;
        const TStave& st = window_->EditedScore().Stave(stave);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otBarline)
                numbers.push_back(st.objects[i].barline.bn);
        return numbers;
    }
    // Page Down and Home: the caret at the start of the stave below.
    void StaveBelow()
    {
        Key(Qt::Key_PageDown);
        Key(Qt::Key_Home);
    }
};

// A system of two staves added with New System whose lower stave is typed
// first, or alone (a descant silent for a verse): its bar lines go on the
// top stave and number on from the system before, and Bar > Renumber
// barlines keeps them so.
TEST_F(SystemTypingTest, BarsOfANewSystemNumberOnWhicheverStaveHoldsTheirMusic)
{
    const std::string bars = "4c d e f / g a b c / c d e f / g a b c / ";
    struct Case {
        const char* what;
        bool topTypedAfter;
    };
    const Case cases[] = {
        {"the top stave left silent", false},
        {"the top stave typed after the lower one", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMDIChild& window = NewScore("Piano");
        Type(bars);
        StaveBelow();
        Type(bars);
        const std::vector<int> first = BarNumbers(1);
        ASSERT_EQ(first.size(), 4u);

        ASSERT_TRUE(window.Commands().Run("acNewsystem"));
        ASSERT_EQ(window.Session().CurStave, 3);
        StaveBelow();
        ASSERT_EQ(window.Session().CurStave, 4);
        Type(bars);
        if (c.topTypedAfter) {
            Key(Qt::Key_PageUp);
            Key(Qt::Key_Home);
            Type(bars);
        }
        const int last = first.back();
        const std::vector<int> following = {last + 1, last + 2, last + 3, last + 4};
        EXPECT_EQ(BarNumbers(3), following);
        EXPECT_EQ(window.EditedScore().Stave(3).sbarn, last);

        ASSERT_TRUE(window.Commands().Run("acRenBars"));
        EXPECT_EQ(BarNumbers(1), first);
        EXPECT_EQ(BarNumbers(3), following) << "after Renumber barlines";
        window.SetModified(false);
        delete window_.data();
    }
}

} // namespace
