// A note's size changed after it was typed, by the 0 key on the note under
// the pointer or by its attributes dialog: everything that follows from the
// size follows the change, and neatening spaces the note by its value.
#include "gui/typing_fixture.h"

#include "dialogs/note_attributes_dialog.h"
#include "model/horizontal_measures.h"
#include "model/symbols.h"
#include "window/gui/attribute_dialogs.h"

#include <QDialog>

#include <functional>
#include <string>

namespace {

class NoteSizeTest : public TypingTest {
protected:
    NoteSizeTest() : TypingTest("note_size_test") {}

    int Left(int i) { return ObjectLeftEdge(window_->EditedScore(), 1, i, true); }
    int Right(int i) { return ObjectRightEdge(window_->EditedScore(), 1, i, true); }
    std::uint8_t NormalGlyph(int i)
    {
        const TNoteData& n = Obj(1, i).note;
        return NoteSymbol(n.d, n.s, 0);
    }
};

// A dotted quaver and a semiquaver typed as small notes (10 pixels apart, as
// grace notes go) and made normal with 0, one after the other: they take
// the glyphs of normal notes; the first leaves the small notes' beam, and
// Backspace on the second beams them again. Bar > Neaten spaces them as the
// same pair typed normal, the dot clear of the next head.
TEST_F(NoteSizeTest, ZeroMakesSmallNotesNormalAndNeatenSpacesThemByTheirValues)
{
    TMDIChild& window = NewScore();
    Type("05c 6d\b ");           // small: a quaver and a semiquaver beamed back to it
    Type("04e f g 5c. 6d\b 4e f g a b ");   // normal notes, among them the same pair
    ASSERT_EQ(window.EditedScore().Stave(1).nobj, 12);
    ASSERT_EQ(Obj(1, 2).x - Obj(1, 1).x, 10);
    ASSERT_EQ(Obj(1, 1).note.nsize, 1);

    PointAt(1, 1);
    Type("0.");
    EXPECT_EQ(Obj(1, 1).note.b_rt, 0) << "a normal note is no longer beamed to a small one";
    PointAt(1, 2);
    Type("0\b");
    for (int i : {1, 2}) {
        EXPECT_EQ(Obj(1, i).note.nsize, 0) << i;
        EXPECT_EQ(Obj(1, i).sy, NormalGlyph(i)) << "the glyph of a normal note, note " << i;
    }
    EXPECT_EQ(Obj(1, 1).note.dots, 1);
    EXPECT_EQ(Obj(1, 1).note.b_rt, 2) << "two notes of one size beam together again";
    EXPECT_EQ(Obj(1, 2).note.b_lf, 1);

    ASSERT_TRUE(window.Commands().Run("NeatenBars"));
    EXPECT_LT(Right(1), Left(2)) << "the dot and the heads clear of each other";
    // Rounding the spacing and the fit to the system's end leaves a pixel
    // or two either way.
    EXPECT_NEAR(Obj(1, 2).x - Obj(1, 1).x, Obj(1, 7).x - Obj(1, 6).x, 2) << "spaced as the pair typed normal";
}

// A grace note of a beamed pair made normal, by the 0 key or by its
// attributes dialog, leaves the grace notes' beam: a beam joins notes of
// one size. The pair made normal together in the dialog stays beamed.
TEST_F(NoteSizeTest, ANoteMadeNormalLeavesTheBeamOfTheSmallNotes)
{
    const auto normalInDialog = [](QDialog& d) {
        dynamic_cast<TNoteAttForm&>(d).SetSize(0);
        return int(QDialog::Accepted);
    };
    struct Case {
        const char* how;
        std::function<void()> change;
        bool bothChanged;
    };
    const Case cases[] = {
        {"0 on the second",
         [this] {
             PointAt(1, 2);
             Type("0");
         },
         false},
        {"the second's attributes dialog",
         [this, &normalInDialog] {
             PointAt(1, 2);
             EXPECT_TRUE(EditProperties(window_->Context(), normalInDialog));
         },
         false},
        {"both selected, one dialog",
         [this, &normalInDialog] {
             ShiftClick(1, 1);
             ShiftClick(1, 2);
             EXPECT_TRUE(AlterSelectedAttributes(window_->Context(), normalInDialog));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        NewScore();
        Type("06g 7a\b 04b c ");
        ASSERT_EQ(Obj(1, 1).note.b_rt, 2);
        c.change();
        EXPECT_EQ(Obj(1, 2).note.nsize, 0);
        EXPECT_EQ(Obj(1, 2).sy, NormalGlyph(2));
        EXPECT_EQ(Obj(1, 1).note.nsize, c.bothChanged ? 0 : 1);
        EXPECT_EQ(Obj(1, 1).note.b_rt, c.bothChanged ? 2 : 0);
        EXPECT_EQ(Obj(1, 2).note.b_lf, c.bothChanged ? 1 : 0);
        window_->SetModified(false);
        delete window_.data();
    }
}

} // namespace
