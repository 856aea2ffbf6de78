/*
 * Checks the score information dialog and its font-change button against a small score built by
 * hand in memory. A test makes the dialog on that score and calls FormActivate, which fills the
 * labels and the font list that the later steps read. To change a font, the caret is put on a line
 * of the list and the button clicked; a runner handed in beforehand takes the place of showing the
 * font-change dialog, so nothing waits for a user.
 */
#include "dialogs/change_font_dialog.h"
#include "dialogs/score_information_dialog.h"

#include "model/object_kinds.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/text_objects.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <string>

namespace {

// The program's units the printer's measures are shown in.
constexpr int Inches = 0;

class ScoreInformationDialogTest : public testing::Test {
protected:
    // Page-level texts in font 2; stave 1 (joined to 2) with 3 objects, a
    // text in font 2 among them; stave 2 empty; stave 3 alone on page 2.
    void SetUp() override
    {
        score.FontTable[0] = TFont{"Arial", 9, 0, 1};
        score.FontTable[1] = TFont{"Times New Roman", 12, fsBold, 1};
        score.FontTable[2] = TFont{"Courier New", 10, fsItalic, 1};
        AllocateStave(score, 0);
        for (int n = 1; n <= 3; ++n) {
            TStave& s = AllocateStave(score, n);
            s.pagen = std::uint16_t(n == 3 ? 2 : 1);
            s.lines = 5;
        }
        score.NStaves = 3;
        // Joins stave 1 to stave 2, so the three staves make two systems, the larger of two
        // staves; the system figures expected below rest on this.
        score.Stave(1).join = 1;
        Text(0, 2, otHeadertext);
        Append(1, otClef);
        Append(1, otNote);
        Text(1, 2, otPageText);
        score.PageCount = 2;
        score.ScoreFileName = "/scores/suite.scv";
        score.ScoreSettings.spacing = 3;
        score.ScoreSettings.pulse = 4;
        score.PageLayout = TPageRecord{8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0.25, 0.25, 1, 0};
    }
    TScoreObject& Append(int stave, TObjectType type)
    {
        TStave& s = score.Stave(stave);
        // Objects count from 1: the counter goes up first and then indexes, so nobj is also the
        // index of the last object.
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        return o;
    }
    void Text(int stave, int font, TObjectType type)
    {
        TScoreObject& o = Append(stave, type);
        SetTextOf(o, "Tempo");
        *TextBytesOf(o).font = std::uint8_t(font);
    }
    static std::string Shown(const TInfoForm& info, const char* name)
    {
        return info.label(name)->text().toStdString();
    }
    static void PutCaretOnLine(TInfoForm& info, int line)
    {
        QTextCursor cursor(info.memofont()->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right);
        info.memofont()->setTextCursor(cursor);
    }

    Score score;
    EditSession session;
    // Built on session, so it must be declared after it. The dialog gets the same session, which
    // is how its changes show in Modified().
    ScoreWindow window_{session};
    RecordingMessageBoxes boxes_;
};

TEST_F(ScoreInformationDialogTest, DocumentFiguresOfTheScore)
{
    TInfoForm info(score, session, Inches);
    info.FormActivate();
    // The four objects are the header text on stave 0 and the clef, note and text on stave 1. The
    // page width in millimetres is 8.5 * 25.4 = 215.9.
    const struct {
        const char* label;
        const char* text;
    } expected[] = {
        {"labfilename", "/scores/suite.scv"},
        {"LabUserNum", "Creator not known"},
        {"LabFileVer", "File version not known"},
        {"labdatestamp", "Date stamp: none"},
        {"labProgver", "Program version: "},
        {"labNstaves", "      3"},
        {"labNsystems", "      2"},
        {"labNPages", "      2"},
        {"labheadfoot", "      1"},
        {"labNobjects", "      4"},
        {"Labmaxobjects", "  3"},
        {"labonstave", "on stave 1"},
        {"labNfonts", "      3"},
        {"labfilesize2", "      2"},   // (591 + 328 + 210 + 384) div 1024 + 1
        {"Label28", "Kb (est)"},
        {"labmaxstaves", "  2"},
        {"labmaxstavesonpage", "  2"},
        {"labstaveonpage", "on page 1"},
        {"Labmaxsystems", "  1"},
        {"labmaxsysonpage", "on page 1"},
        {"labspacing", "Normal"},
        {"labpulse", "Crotchet"},
        {"LabFacing", "Yes"},
        {"labPageWidth", "8.500"},
        {"labPageWidthMm", "215.9"},
        {"Labprintname", "No printer defined"},
        {"LabPght", ""},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Shown(info, e.label), e.text) << e.label;
    EXPECT_EQ(info.memofont()->toPlainText().toStdString(),
              "Font   0: Arial, size 9, Normal.     Usage count =   0  (Bar number font)\n"
              "Font   1: Times New Roman, size 12, Bold.     Usage count =   0\n"
              "Font   2: Courier New, size 10, Italic.     Usage count =   2");
    EXPECT_TRUE(score.FontsInUse.test(1));
    EXPECT_FALSE(info.FontsChanged());
}

TEST_F(ScoreInformationDialogTest, ChangingAFontMarksTheScoreModifiedOnlyWhenItChanged)
{
    struct Case {
        const char* what;
        int size;          // 0: the font dialog is cancelled
        int result;
        bool changed;
    };
    // Only an accepted dialog with a font that differs may mark the score. The second case answers
    // with the size 10 already there; the last chooses 14 but ends with 3, which is not Accepted,
    // so 10 must stay.
    const Case cases[] = {
        {"OK with another size", 14, QDialog::Accepted, true},
        {"OK with the font as it was", 10, QDialog::Accepted, false},
        {"font dialog cancelled, then OK", 0, QDialog::Accepted, false},
        {"Abort after choosing", 14, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves size 14 in the table and the score modified, so both are put back
        // before each case.
        score.FontTable[2] = TFont{"Courier New", 10, fsItalic, 1};
        window_.SetModified(false);
        TInfoForm info(score, session, Inches);
        info.FormActivate();
        std::string panel;
        info.SetChangeFontRunner([&](TChangefont& dialog) {
            EXPECT_EQ(dialog.Slot(), 2);
            panel = dialog.panel()->text().toStdString();
            // Stands in for the font picker. On a cancel it has already written size 0 into the
            // font, yet the table must keep 10, so the font counts only when the answer is true.
            dialog.SetFontQuestion([&c](QWidget*, TFont& font) {
                font.size = c.size;
                return c.size != 0;
            });
            dialog.bbfontsClick();
            return c.result;
        });
        PutCaretOnLine(info, 2);
        info.sbchangeClick();
        EXPECT_EQ(panel, "Font 2: Courier New, size 10, Italic");
        EXPECT_EQ(score.FontTable[2].size, c.changed ? c.size : 10);
        EXPECT_EQ(window_.Modified(), c.changed);
        EXPECT_EQ(info.FontsChanged(), c.changed);
        // The list refilled after a change names no bar-number font.
        EXPECT_EQ(info.memofont()->toPlainText().contains("Bar number font"), !c.changed);
    }
}

TEST_F(ScoreInformationDialogTest, ChangeWithoutAFontLineExplainsAndChangesNothing)
{
    TInfoForm info(score, session, Inches);
    info.FormActivate();
    info.memofont()->setPlainText("Creator: nobody\n" + info.memofont()->toPlainText());
    bool asked = false;
    info.SetChangeFontRunner([&](TChangefont&) {
        asked = true;
        return int(QDialog::Accepted);
    });
    PutCaretOnLine(info, 0);
    info.sbchangeClick();
    EXPECT_FALSE(asked);
    EXPECT_EQ(boxes_.texts(MessageKind::Plain),
              std::vector<std::string>{
                  "Click on one of the fonts listed and then press this box to change that font definition."});
    EXPECT_FALSE(window_.Modified());
}

} // namespace
