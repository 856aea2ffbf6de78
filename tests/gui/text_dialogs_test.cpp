/*
 * Checks the text information, text attributes and favourite fonts dialogs by filling them,
 * working their controls and reading the answers back. In the attributes dialog a set of presets
 * goes in and comes out through single getters and through Answers, with a "no change" value where
 * several texts differ. The favourite fonts dialog writes straight into the shared settings, so
 * its tests look there as well as at the labels. Font dialogs are replaced by callbacks and
 * message boxes by a recorder, whose answers have to be queued before the action that asks.
 */
#include "dialogs/favourite_fonts_dialog.h"
#include "dialogs/text_attributes_dialog.h"
#include "dialogs/text_info_dialog.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/text_objects.h"
#include "window/text_commands.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

// The captions of a group's radio buttons.
QStringList Items(const QGroupBox* group)
{
    // The captions come in the order in which findChildren meets the buttons, and the tests
    // compare that order too.
    QStringList items;
    for (const QRadioButton* button : group->findChildren<QRadioButton*>())
        items << button->text();
    return items;
}

// In the yes/no fields 1 is yes, 0 is no and 2 stands for texts that differ. Only boxed varies
// between the tests, the rest being one fixed set; each entry of lines is one text.
textcmd::TTextAttributePresets Presets(std::vector<std::string> lines, int boxed = 0)
{
    textcmd::TTextAttributePresets p;
    p.global = 1;
    p.immobile = 0;
    p.transposable = 0;
    p.boxed = boxed;
    p.role = trLyrics;
    p.align = taCentre;
    p.lines = std::move(lines);
    p.font = TFont{"Arial", 14, fsBold, 1};
    return p;
}

} // namespace

// No two labels get the same value, so a value that landed in the wrong label would be noticed.
TEST(TextInformationDialog, EachLabelShowsItsOwnValue)
{
    TTextinfo dialog;
    EXPECT_EQ(dialog.windowTitle(), "Text Information");
    // The score keeps one byte per character, here E9 for the accented e, and TextSpace between
    // words. The label must show real Unicode letters and ordinary spaces.
    dialog.SetText(std::string("Caf\xE9") + TextSpace + "au" + TextSpace + "lait");
    dialog.SetAttributes("Global, Boxed");
    dialog.SetFontName("Arial (B)");
    dialog.SetFontSize(14);
    dialog.SetFunction(trChordName);
    dialog.SetAlignment("Right");
    dialog.SetObjectCount(3);
    struct Case {
        const char* label;
        const char* shown;
    };
    const Case cases[] = {
        {"atext", "Caf\u00e9 au lait"}, {"aattributes", "Global, Boxed"}, {"afontname", "Arial (B)"},
        {"fontsize", "14"},            {"afunction", "Chord name"},      {"align", "Right"},
        {"aobjectcount", "3"},
    };
    for (const Case& c : cases) {
        // An unknown label name gives null, so the test has to stop here before the next line uses
        // it.
        ASSERT_NE(dialog.valueLabel(c.label), nullptr) << c.label;
        EXPECT_EQ(dialog.valueLabel(c.label)->text(), QString::fromUtf8(c.shown)) << c.label;
    }
}

// The first constructor argument is the number of texts. A single text cannot differ from itself,
// so its groups offer no third item, and its memo needs no scroll bar.
TEST(TextAttributesDialog, OneTextHasYesNoGroupsAndOneLine)
{
    TTextAttDialog dialog(1, 0);
    dialog.Preset(Presets({"Sonata in G"}));
    EXPECT_EQ(dialog.windowTitle(), "Text Attributes and font");
    for (const char* name : {"rgTranspose", "rgImmobile", "rgboxed", "rgGlobal"}) {
        ASSERT_NE(dialog.group(name), nullptr) << name;
        EXPECT_EQ(Items(dialog.group(name)), (QStringList{"Yes", "No"})) << name;
    }
    EXPECT_EQ(dialog.memo()->toPlainText(), "Sonata in G");
    EXPECT_EQ(dialog.memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(dialog.GetGlobal(), 1);
    EXPECT_EQ(dialog.GetBoxed(), 0);
    // The memo shows the texts in the first one's font.
    EXPECT_EQ(dialog.memo()->font().pointSize(), 14);
    EXPECT_TRUE(dialog.memo()->font().bold());
}

TEST(TextAttributesDialog, SeveralTextsKeepNoChangeWhereTheyDiffer)
{
    TTextAttDialog dialog(3, 0);
    // The 2 says that the texts differ in being boxed. It must select the third item and come back
    // unchanged, so that accepting the dialog does not level the texts.
    dialog.Preset(Presets({"one", "two", "three"}, 2));
    EXPECT_EQ(Items(dialog.group("rgboxed")), (QStringList{"Yes", "No", "No change"}));
    EXPECT_EQ(dialog.GetBoxed(), 2);
    EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(dialog.memo()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// Item numbers and values run differently, so each item is tested both ways: a click must give its
// value, and setting that value must check the same item again.
TEST(TextAttributesDialog, TriStateItemsAndValues)
{
    TTextAttDialog dialog(2, 0);
    // The button group is found as a child of the group box, and its ids are the item numbers from
    // 0.
    QButtonGroup* group = dialog.group("rgTranspose")->findChild<QButtonGroup*>();
    ASSERT_NE(group, nullptr);
    // Item 0 "Yes" is 1, item 1 "No" is 0, item 2 "No change" is 2.
    const int values[] = {1, 0, 2};
    for (int item = 0; item < 3; ++item) {
        group->button(item)->click();
        EXPECT_EQ(dialog.GetTransposable(), values[item]) << item;
        dialog.SetTransposable(values[item]);
        EXPECT_EQ(group->checkedId(), item) << item;
    }
}

// A list with nothing selected has row -1, which must never get out as a role or an alignment.
// Every such case has to answer with the "no change" value instead.
TEST(TextAttributesDialog, AnUntouchedListAnswersNoChangeNeverNoItem)
{
    struct Case {
        int presetRole;
        int presetAlign;
        int pickRole;    // -1: the list is left alone
        int pickAlign;
        int role;
        int align;
    };
    // The bytes 255 match no row, so they leave the lists unselected just like mixed texts. In the
    // last case a row picked by hand takes the place of "no change".
    const Case cases[] = {
        {trNoChange, textcmd::AlignNoChange, -1, -1, trNoChange, textcmd::AlignNoChange},   // mixed
        {trTitle, taRight, -1, -1, trTitle, taRight},                                      // shared
        {255, 255, -1, -1, trNoChange, textcmd::AlignNoChange},                            // unknown bytes
        {trNoChange, textcmd::AlignNoChange, trLyrics, taLeft, trLyrics, taLeft},         // chosen
    };
    for (const Case& c : cases) {
        TTextAttDialog dialog(2, 0);
        textcmd::TTextAttributePresets p = Presets({"a", "b"});
        p.role = c.presetRole;
        p.align = c.presetAlign;
        dialog.Preset(p);
        // The constant itself is used as the row number, so the list has to keep its rows in the
        // order of the role constants; the alignment list works the same way.
        if (c.pickRole >= 0)
            dialog.functionList()->setCurrentRow(c.pickRole);
        if (c.pickAlign >= 0)
            dialog.alignmentList()->setCurrentRow(c.pickAlign);
        EXPECT_EQ(dialog.GetTextFunction(), c.role) << c.presetRole;
        EXPECT_EQ(dialog.GetAlignment(), c.align) << c.presetAlign;
        // Answers is a second way to the same choices and must agree with the getters.
        EXPECT_EQ(dialog.Answers().role, c.role);
        EXPECT_EQ(dialog.Answers().align, c.align);
    }
    // Here no presets are given and the rows are cleared by hand, so the answer cannot come from a
    // remembered preset.
    TTextAttDialog dialog(2, 0);
    dialog.alignmentList()->setCurrentRow(-1);
    dialog.functionList()->setCurrentRow(-1);
    EXPECT_EQ(dialog.GetTextFunction(), trNoChange);
    EXPECT_EQ(dialog.GetAlignment(), textcmd::AlignNoChange);
}

// Pressing the font button ticks "alter font" even if the font dialog is then cancelled. Only the
// font itself depends on the confirmation.
TEST(TextAttributesDialog, ChangeFontTicksAlterFontAndACancelKeepsTheFont)
{
    struct Case {
        bool confirmed;
        const char* name;
        int size;
    };
    for (const Case& c : {Case{false, "Arial", 14}, Case{true, "Georgia", 20}}) {
        TTextAttDialog dialog(1, 0);
        dialog.Preset(Presets({"text"}));
        int asked = 0;
        dialog.SetFontQuestion([&](QWidget*, TFont& font) {
            ++asked;
            EXPECT_EQ(font.name, "Arial");
            // The font is overwritten in both cases, also when the callback then returns false.
            // The dialog must therefore drop the change on a cancel: Arial 14 stays, where a
            // confirmation gives Georgia 20.
            font = TFont{"Georgia", 20, fsItalic, 1};
            return c.confirmed;
        });
        EXPECT_FALSE(dialog.AlterFontOnExit());
        EXPECT_FALSE(dialog.Answers().font);
        dialog.findChild<QPushButton*>("bbFont")->click();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(dialog.AlterFontOnExit());
        EXPECT_EQ(dialog.GetFontName(), c.name);
        EXPECT_EQ(dialog.GetFontSize(), c.size);
        // Answers carries a font only once the tick is set, so its presence is checked before it
        // is used.
        ASSERT_TRUE(dialog.Answers().font);
        EXPECT_EQ(dialog.Answers().font->name, c.name);
    }
}

// The score stores a sharp inside a text as character 27 and a flat as 29, while the memo shows
// the real signs. "F", 27, "m7" is shown with a sharp sign and must be read back as the same
// bytes.
TEST(TextAttributesDialog, LinesKeepInlineAccidentalsAndRefuseForeignCharacters)
{
    RecordingMessageBoxes boxes;
    TTextAttDialog dialog(2, 0);
    dialog.Preset(Presets({std::string("F") + char(27) + "m7", "Caf\xE9"}));
    EXPECT_EQ(dialog.memo()->toPlainText(), QString::fromUtf8("F\u266Fm7\nCaf\u00e9"));
    EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{std::string("F") + char(27) + "m7", "Caf\xE9"}));

    // Enter adds no line.
    dialog.memo()->moveCursor(QTextCursor::End);
    // Each line of the memo belongs to one text. An added line would have no text to go to, so the
    // count must stay at 2.
    QTest::keyClick(dialog.memo(), Qt::Key_Return);
    EXPECT_EQ(dialog.GetLines().size(), 2u);

    // A character the score cannot keep: told, and the dialog stays.
    dialog.memo()->setPlainText(QString::fromUtf8("B\u266Dm\nna\u00efve \u0416"));
    dialog.show();
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Rejected is also the result of a dialog that has not been closed yet, so the result alone
    // would not show that it stays open.
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes.texts().size(), 1u);
    // The message has to name the offending character, so the user can find it.
    EXPECT_NE(boxes.texts()[0].find("\u0416"), std::string::npos);

    dialog.memo()->setPlainText(QString::fromUtf8("B\u266Dm\nna\u00efve"));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A hex escape runs on through all the hex digits that follow it. It ends here because v is
    // not one; a letter from a to f would have to start a new literal.
    EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{std::string("B") + char(29) + "m", "na\xEFve"}));
}

// ---------------------------------------------------------------------------
// Favourite fonts

namespace {

// Fills all sixteen favourite fonts alike but for slot 4. Slots are numbered from 1 and the array
// from 0, so slot 4 is FavouriteFonts[3].
class FavouriteFontsDialog : public testing::Test {
protected:
    void SetUp() override
    {
        for (int slot = 1; slot <= 16; ++slot)
            settings.FavouriteFonts[std::size_t(slot - 1)] = {TFont{"Times New Roman", 12, 0, 1}, "Font " + std::to_string(slot)};
        settings.FavouriteFonts[3] = {TFont{"Arial", 16, fsBold, 1}, "Instrument name"};
    }
    Score score;
    EditSession session;
    FrameSettings settings;
    RecordingMessageBoxes boxes_;
};

} // namespace

// Mode 0 chooses and mode 1 edits. Only editing shows OK, since in choosing the click on a font
// closes the dialog itself. The terminology changes the spelling of the heading and nothing else.
TEST_F(FavouriteFontsDialog, HeadingAndInstructionFollowTheModeAndWording)
{
    struct Case {
        int mode;
        int terminology;
        const char* heading;
        const char* instruction;
        bool ok;
    };
    const Case cases[] = {
        {0, 0, "Select Favourite font", "Click a font to select", false},
        {0, 1, "Select Favorite font", "Click a font to select", false},
        {1, 0, "Edit Favourite font", "Click a font title to edit, right-click to change its title", true},
        {1, 1, "Edit Favorite font", "Click a font title to edit, right-click to change its title", true},
    };
    for (const Case& c : cases) {
        settings.Terminology = std::uint8_t(c.terminology);
        Tfavfontform dialog(score, session, settings);
        dialog.SetMode(c.mode);
        EXPECT_EQ(dialog.heading()->text(), c.heading);
        EXPECT_EQ(dialog.instruction()->text(), c.instruction);
        EXPECT_EQ(dialog.okButton()->isVisibleTo(&dialog), c.ok);
    }
    Tfavfontform dialog(score, session, settings);
    EXPECT_EQ(dialog.slotText(4)->text(), "Instrument name");
    EXPECT_EQ(dialog.slotText(4)->font().pointSize(), 16);
    EXPECT_EQ(dialog.slotLetter(9)->text(), "&J");
    EXPECT_EQ(dialog.slotLetter(16)->text(), "&R");
}

TEST_F(FavouriteFontsDialog, ALeftClickChoosesAndClosesARightClickDoesNot)
{
    Tfavfontform dialog(score, session, settings);
    dialog.SetMode(Tfavfontform::ChooseMode);
    dialog.show();
    // Queued so that a title question raised by the right click would be cancelled and leave the
    // slot as it was.
    boxes_.Answer(mrCancel);
    QTest::mouseClick(dialog.slotText(4), Qt::RightButton);
    EXPECT_TRUE(dialog.isVisible());
    // Slots start at 1, so 0 means that none has been chosen.
    EXPECT_EQ(dialog.ChosenSlot(), 0);
    QTest::mouseClick(dialog.slotText(4), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenSlot(), 4);
    EXPECT_EQ(dialog.WorkFont().name, "Arial");
}

// A title has at most 32 characters, loses the spaces around it and gets a stock text if nothing
// is left, so five spaces become "No name given".
TEST_F(FavouriteFontsDialog, TitlesAreCutTrimmedAndNeverEmpty)
{
    struct Case {
        std::string answer;
        std::string title;
    };
    const Case cases[] = {
        {std::string(40, 'x'), std::string(32, 'x')},
        {"   Lyrics  ", "Lyrics"},
        {"     ", "No name given"},
    };
    Tfavfontform dialog(score, session, settings);
    dialog.SetMode(Tfavfontform::EditMode);
    for (const Case& c : cases) {
        boxes_.AnswerText(c.answer);
        dialog.RenameSlot(2);
        // The new title is in the settings at once, without waiting for OK, and the label is
        // updated with it.
        EXPECT_EQ(settings.FavouriteFonts[1].usedFor, c.title);
        EXPECT_EQ(dialog.slotText(2)->text().toStdString(), c.title);
    }
    // A cancelled question keeps the title.
    boxes_.Answer(mrCancel);
    dialog.RenameSlot(2);
    EXPECT_EQ(settings.FavouriteFonts[1].usedFor, "No name given");
}

TEST_F(FavouriteFontsDialog, LettersOpenTheFontDialogOfTheirSlotInEditingMode)
{
    EXPECT_EQ(Tfavfontform::SlotOfLetter('a'), 1);
    EXPECT_EQ(Tfavfontform::SlotOfLetter('H'), 8);
    EXPECT_EQ(Tfavfontform::SlotOfLetter('K'), 10);
    EXPECT_EQ(Tfavfontform::SlotOfLetter('R'), 16);
    EXPECT_EQ(Tfavfontform::SlotOfLetter('I'), 0);
    EXPECT_EQ(Tfavfontform::SlotOfLetter('O'), 0);

    Tfavfontform dialog(score, session, settings);
    dialog.SetMode(Tfavfontform::EditMode);
    std::vector<int> asked;
    // Notes the size each question starts from, then hands back a new one that depends on how many
    // were asked: 31 after the first and 32 after the second.
    dialog.SetFontQuestion([&](QWidget*, TFont& font) {
        asked.push_back(font.size);
        font = TFont{"Georgia", 30 + int(asked.size()), 0, 1};
        return true;
    });
    QTest::keyClick(&dialog, Qt::Key_I);   // no slot named yet
    EXPECT_TRUE(asked.empty());
    // K is slot 10, which is index 9 in the settings.
    QTest::keyClick(&dialog, Qt::Key_K);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(settings.FavouriteFonts[9].font.name, "Georgia");
    EXPECT_EQ(settings.FavouriteFonts[9].font.size, 31);
    QTest::keyClick(&dialog, Qt::Key_I);   // repeats slot 10
    ASSERT_EQ(asked.size(), 2u);
    // The second question starts from 31, not from the 12 of SetUp, so the repeat goes to the same
    // slot and sees the font stored there.
    EXPECT_EQ(asked[1], 31);
    // Without a score open nothing was asked.
    EXPECT_TRUE(boxes_.texts().empty());

    // In choosing mode a letter changes no font.
    dialog.SetMode(Tfavfontform::ChooseMode);
    QTest::keyClick(&dialog, Qt::Key_A);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(FavouriteFontsDialog, WithAScoreOpenAChangedFontOffersToChangeTheScore)
{
    // Set before the dialog is built. This flag makes the difference from the test above, where
    // changing a font raised no question.
    settings.ScoreWindowExists = true;
    Tfavfontform dialog(score, session, settings);
    dialog.SetMode(Tfavfontform::EditMode);
    dialog.SetFontQuestion([](QWidget*, TFont& font) {
        font.size = 22;
        return true;
    });
    // No refuses only the change to the score; the favourite itself still gets its new size, 22 in
    // place of 16.
    boxes_.Answer(mrNo);
    dialog.ClickSlot(4);
    EXPECT_EQ(dialog.ChosenSlot(), 4);
    EXPECT_EQ(settings.FavouriteFonts[3].font.size, 22);
    ASSERT_EQ(boxes_.texts().size(), 1u);
    EXPECT_NE(boxes_.texts()[0].find("change all uses of this font"), std::string::npos);
    // A cancelled font dialog asks nothing.
    dialog.SetFontQuestion([](QWidget*, TFont&) { return false; });
    dialog.ClickSlot(4);
    // The recorder is not cleared in between, so a count still at 1 means that no second question
    // came.
    EXPECT_EQ(boxes_.texts().size(), 1u);
}
