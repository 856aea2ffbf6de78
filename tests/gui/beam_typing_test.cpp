// Quavers beamed by keys as the help teaches, on automatic stems: a note in
// hand and Backspace beams it to the note just before, whichever side of
// the middle line either stands, and the beam group takes one stem.
#include "gui/typing_fixture.h"

#include <string>
#include <vector>

namespace {

class BeamTypingTest : public TypingTest {
protected:
    BeamTypingTest() : TypingTest("beam_typing_test") {}
};

TEST_F(BeamTypingTest, BackspaceBeamsToTheNoteJustBefore)
{
    struct Case {
        const char* what;
        int stave;           // of the Piano template
        std::string keys;    // typed there; "\b" beams the note in hand back
    };
    const Case cases[] = {
        {"a tune over the middle line", 1, "5g b\b d\b b\b / a c\b a\b f\b / "},
        {"left-hand broken chords", 2, "5c e\b g\b e c\b e\b / c e\b g\b e c\b e\b / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewScore("Piano");
        if (c.stave == 2) {
            Key(Qt::Key_PageDown);
            Key(Qt::Key_Home);
        }
        Type(c.keys);
        const TStave& st = window_->EditedScore().Stave(c.stave);
        // What each note typed should be beamed back to: the note typed just
        // before it, or nothing where no Backspace followed its letter.
        std::vector<bool> beamed;
        for (std::size_t k = 0; k < c.keys.size(); ++k)
            if (c.keys[k] >= 'a' && c.keys[k] <= 'g')
                beamed.push_back(k + 1 < c.keys.size() && c.keys[k + 1] == '\b');
        std::vector<int> notes;
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote)
                notes.push_back(i);
        ASSERT_EQ(notes.size(), beamed.size());
        for (std::size_t k = 0; k < notes.size(); ++k) {
            SCOPED_TRACE(k);
            const TNoteData& n = st.objects[notes[k]].note;
            EXPECT_EQ(n.b_lf, beamed[k] ? notes[k - 1] : 0);
            if (beamed[k]) {
                EXPECT_EQ(n.s, st.objects[notes[k - 1]].note.s) << "one stem for the beam group";
            }
            const bool next = k + 1 < notes.size() && beamed[k + 1];
            EXPECT_EQ(n.b_rt, next ? notes[k + 1] : 0);
        }
        window_->SetModified(false);
        delete window_.data();
    }
}

} // namespace
